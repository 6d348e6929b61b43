#include "base/path_service.h"

#include <windows.h>

#include <cstdlib>
#include <map>

#include "base/at_exit.h"
#include "base/synchronization/lock.h"

namespace base {

namespace {

constexpr DWORD kPathBufferChars = MAX_PATH;

using ProviderFunc = bool (*)(int key, FilePath* result);

// Answers the keys that follow from other keys.
bool GeneralPathProvider(int key, FilePath* result) {
  if (key != EXE_FOLDER) return false;
  FilePath exe;
  if (!PathService::Get(EXE_FILE, &exe)) return false;
  *result = exe.DirName();
  return true;
}

// Answers the keys that come straight from Windows.
bool WindowsPathProvider(int key, FilePath* result) {
  if (key != EXE_FILE) return false;
  wchar_t buffer[kPathBufferChars];
  DWORD length = GetModuleFileNameW(nullptr, buffer, kPathBufferChars);
  // A result that fills the buffer has been cut short: no answer is better
  // than the path of some other file.
  if (length == 0 || length >= kPathBufferChars) return false;
  *result = FilePath(std::wstring_view(buffer, length));
  return true;
}

constexpr ProviderFunc kProviders[] = {GeneralPathProvider, WindowsPathProvider};

struct PathData {
  Lock lock;
  std::map<int, FilePath> cache;
  std::map<int, FilePath> overrides;
  bool cache_disabled = false;
};

// Made once by whichever thread gets there first; latecomers wait for it.
enum : LONG { kNotMade = 0, kMaking = 1, kMade = 2 };
volatile LONG g_state = kNotMade;
PathData* g_path_data = nullptr;

void DestroyPathData(void*) {
  delete g_path_data;
  g_path_data = nullptr;
  InterlockedExchange(&g_state, kNotMade);
}

PathData* GetPathData() {
  LONG previous = InterlockedCompareExchange(&g_state, kMaking, kNotMade);
  if (previous == kNotMade) {
    g_path_data = new PathData();
    AtExitManager::RegisterCallback(DestroyPathData, nullptr);
    InterlockedExchange(&g_state, kMade);
  } else {
    while (InterlockedCompareExchange(&g_state, kMade, kMade) != kMade) Sleep(0);
  }
  return g_path_data;
}

bool CurrentDirectory(FilePath* path) {
  wchar_t buffer[kPathBufferChars];
  DWORD length = GetCurrentDirectoryW(kPathBufferChars, buffer);
  if (length == 0 || length >= kPathBufferChars) return false;
  *path = FilePath(std::wstring_view(buffer, length));
  return true;
}

// Resolves "." and ".." components into an absolute path.
bool MakeAbsolute(FilePath* path) {
  wchar_t buffer[kPathBufferChars];
  if (!_wfullpath(buffer, path->value().c_str(), kPathBufferChars)) return false;
  *path = FilePath(buffer);
  return true;
}

}  // namespace

bool PathService::Get(int key, FilePath* path) {
  if (key == DIR_CURRENT) return CurrentDirectory(path);

  PathData* data = GetPathData();
  {
    AutoLock hold(data->lock);
    if (!data->cache_disabled) {
      auto cached = data->cache.find(key);
      if (cached != data->cache.end()) {
        *path = cached->second;
        return true;
      }
    }
    auto overridden = data->overrides.find(key);
    if (overridden != data->overrides.end()) {
      *path = overridden->second;
      return true;
    }
  }

  // Providers may call Get themselves, so they run without the lock.
  FilePath answer;
  bool answered = false;
  for (ProviderFunc provider : kProviders) {
    if (provider(key, &answer)) {
      answered = true;
      break;
    }
  }
  if (!answered || answer.empty()) return false;
  if (answer.ReferencesParent() && !MakeAbsolute(&answer)) return false;

  {
    AutoLock hold(data->lock);
    if (!data->cache_disabled) data->cache[key] = answer;
  }
  *path = answer;
  return true;
}

bool PathService::Override(int key, const FilePath& path) {
  if (key == DIR_CURRENT) return false;
  PathData* data = GetPathData();
  AutoLock hold(data->lock);
  data->overrides[key] = path;
  // A cached answer would otherwise hide the override.
  data->cache.erase(key);
  return true;
}

}  // namespace base
