#include "launcher/main_loader.h"

#include <memory>

#include "base/command_line.h"
#include "base/environment.h"
#include "base/files/file_path.h"
#include "base/logging.h"
#include "base/path_service.h"
#include "base/strings/string_number_conversions.h"
#include "base/strings/string_split.h"
#include "base/strings/utf_string_conversions.h"
#include "base/win/registry.h"
#include "launcher/install_util.h"

namespace {

constexpr wchar_t kMainLibraryFile[] = L"Framework.dll";
constexpr char kEntryExport[] = "QuorvelMain";
constexpr char kRelaunchExport[] = "RelaunchChromeBrowserWithNewCommandLineIfNeeded";
constexpr char kVersionSwitch[] = "recover-version";
constexpr char kVersionVariable[] = "RECOVER_VERSION";
constexpr wchar_t kVersionVariableWide[] = L"RECOVER_VERSION";
// A value of this many characters or more counts as not set.
constexpr DWORD kVersionVariableChars = 128;
constexpr wchar_t kVersionValue[] = L"pv";
constexpr wchar_t kOldVersionValue[] = L"opv";
// While this file exists an update is staged and "opv" names the version that
// is still running. The name is appended to the folder text as it stands.
constexpr wchar_t kStagedUpdateFile[] = L"Pomerix.exe";
constexpr uint32_t kMaxVersionPiece = 65535;

// The library's entry: runs the application and returns its result.
using EntryFunc = int(__cdecl*)(HINSTANCE instance);
using RelaunchFunc = void(__cdecl*)();

// Loads |file| so that its own dependencies are found in its folder first.
// The altered search order is taken from the path itself, which must
// therefore be absolute; anything else is refused.
HMODULE LoadFromAbsolutePath(const std::wstring& file) {
  if (!base::FilePath(file).IsAbsolute()) return nullptr;
  return LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The value of RECOVER_VERSION when it holds 1 to 127 characters; empty when
// it is unset, empty or longer.
std::wstring EnvironmentVersion() {
  wchar_t buffer[kVersionVariableChars];
  DWORD length = GetEnvironmentVariableW(kVersionVariableWide, buffer, kVersionVariableChars);
  if (length == 0 || length >= kVersionVariableChars) return std::wstring();
  return std::wstring(buffer, length);
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

namespace main_loader {

bool IsValidVersion(const std::wstring& version) {
  // Narrowing keeps only the low byte, which would let non-ASCII characters
  // pass as digits or dots; such text is not a version.
  for (wchar_t c : version) {
    if (c > 0x7F) return false;
  }
  std::vector<std::string> pieces =
      base::SplitString(base::WideToASCII(version), '.', base::WhitespaceHandling::TRIM_WHITESPACE);
  if (pieces.empty()) return false;
  for (const std::string& piece : pieces) {
    uint32_t value;
    if (!base::StringToUint(piece, &value) || value > kMaxVersionPiece) return false;
    if (piece.size() > 1 && piece[0] == '0') return false;
  }
  return true;
}

std::wstring VersionedLibraryFile(const std::wstring& exe_folder, const std::wstring& version) {
  return base::FilePath(exe_folder).Append(version).Append(kMainLibraryFile).value();
}

}  // namespace main_loader

MainDllLoader::MainDllLoader() = default;

MainDllLoader::~MainDllLoader() = default;

void MainDllLoader::BeforeEntry(const std::wstring& library_path) {}

int MainDllLoader::AfterEntry(int entry_result, const std::wstring& library_path) {
  return entry_result;
}

int MainDllLoader::LaunchMainLibrary(HINSTANCE instance) {
  std::wstring version;
  std::wstring library_path;
  library_ = LoadMainLibrary(&version, &library_path);
  if (!library_) return 2;

  // The library and whatever it starts learn which version they belong to.
  auto environment = std::make_unique<base::ProcessEnvironment>();
  environment->SetVariable(kVersionVariable, base::WideToUTF8(version));

  BeforeEntry(library_path);

  auto entry = reinterpret_cast<EntryFunc>(GetProcAddress(library_, kEntryExport));
  if (!entry) return 1;
  return AfterEntry(entry(instance), library_path);
}

void MainDllLoader::CallRelaunchExport() {
  auto relaunch =
      library_ ? reinterpret_cast<RelaunchFunc>(GetProcAddress(library_, kRelaunchExport)) : nullptr;
  if (!relaunch) {
    LOG(ERROR) << "Could not find exported function " << kRelaunchExport;
    return;
  }
  relaunch();
}

HMODULE MainDllLoader::LoadMainLibrary(std::wstring* version, std::wstring* library_path) {
  base::FilePath exe_folder_path;
  base::PathService::Get(base::EXE_FOLDER, &exe_folder_path);
  const std::wstring exe_folder = exe_folder_path.value();

  // A library beside the executable wins over every version source.
  SetCurrentDirectoryW(exe_folder.c_str());
  *library_path = exe_folder_path.Append(kMainLibraryFile).value();
  if (HMODULE library = LoadFromAbsolutePath(*library_path)) return library;

  std::wstring version_text;
  const base::ProcessCommandLine& command_line = base::ProcessCommandLine::Current();
  if (command_line.SwitchPresent(kVersionSwitch)) {
    // A switch that is present decides alone, even when its value is bad.
    version_text = command_line.SwitchValue(kVersionSwitch);
    if (!main_loader::IsValidVersion(version_text)) {
      LOG(ERROR) << "Invalid command line version: " << version_text;
      return nullptr;
    }
  } else {
    version_text = EnvironmentVersion();
    if (!version_text.empty() && !main_loader::IsValidVersion(version_text)) {
      LOG(ERROR) << "Invalid environment version: " << version_text;
      version_text.clear();
    }
    if (version_text.empty()) {
      version_text = ReadInstalledVersion(exe_folder);
      if (version_text.empty()) {
        LOG(ERROR) << "Could not get QuorvelMain DLL version.";
        return nullptr;
      }
      // The per-user key is writable by the user; its text must not be able
      // to point the loader outside the installation.
      if (!main_loader::IsValidVersion(version_text)) {
        LOG(ERROR) << "Invalid registry version: " << version_text;
        return nullptr;
      }
    }
  }

  *version = version_text;
  *library_path = main_loader::VersionedLibraryFile(exe_folder, version_text);
  SetCurrentDirectoryW(exe_folder_path.Append(version_text).value().c_str());
  HMODULE library = LoadFromAbsolutePath(*library_path);
  if (!library) LOG(ERROR) << "Failed to load RecoverMain DLL from " << *library_path;
  return library;
}

std::wstring MainDllLoader::ReadInstalledVersion(const std::wstring& exe_folder) {
  HKEY root = install_util::InstalledForCurrentUser(exe_folder) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  base::win::RegistryKey key(root, VersionKeyPath().c_str(), KEY_QUERY_VALUE);
  if (!key.Valid()) return std::wstring();
  std::wstring version;
  if (FileExists(exe_folder + kStagedUpdateFile) && key.ReadValue(kOldVersionValue, &version) == ERROR_SUCCESS)
    return version;
  version.clear();
  if (key.ReadValue(kVersionValue, &version) != ERROR_SUCCESS) return std::wstring();
  return version;
}

std::wstring RecoverDllLoader::VersionKeyPath() {
  return std::wstring();
}
