/*
 * Keeps the process-wide source settings in one heap-allocated SourceState that is never freed.
 * Every read goes either to a file under the configured folder or to a member of the in-memory ZIP
 * archive, chosen by the current type. The setters only store into that state. ReadFile checks the
 * type on each call, so switching the type redirects later reads without reloading anything.
 */
#include "toolkit/resource_source.h"

#include <memory>

#include "engine/util/scoped_win.h"
#include "engine/util/text_encoding.h"
#include "toolkit/zip_reader.h"

namespace {

// The process-wide source settings. Plain function-local state: it is only
// touched on the UI thread (see header).
struct SourceState {
  HINSTANCE instance = nullptr;
  UILIB_RESOURCETYPE type = UILIB_RESOURCETYPE::UILIB_FILE;
  std::wstring folder;
  toolkit::ZipReader archive;
};

SourceState& State() {
  static SourceState* state = new SourceState();  // lives for the whole run
  return *state;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  // Files above the archive's member size limit are refused, so both sources share one bound.
  bool ok = GetFileSizeEx(file.get(), &size) && size.QuadPart <= toolkit::ZipReader::kMaxMemberSize;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without any ReadFile call, and a short read counts as failure.
    ok = bytes->empty() ||
         (::ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
          read == bytes->size());
  }
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace

void CResourceSource::SetInstance(HINSTANCE instance) { State().instance = instance; }

HINSTANCE CResourceSource::GetInstance() {
  return State().instance != nullptr ? State().instance : GetModuleHandleW(nullptr);
}

void CResourceSource::SetResourceType(UILIB_RESOURCETYPE type) { State().type = type; }

UILIB_RESOURCETYPE CResourceSource::GetResourceType() { return State().type; }

void CResourceSource::SetResourcePath(const std::wstring& folder) {
  std::wstring path = folder;
  // "skin" becomes "skin\\", while "skin/" and an empty folder are kept as they are.
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  State().folder = path;
}

const std::wstring& CResourceSource::GetResourcePath() { return State().folder; }

void CResourceSource::SetResourceZip(const void* data, uint32_t size) {
  State().archive.Close();
  State().archive.Open(data, size);  // failure leaves an empty source
}

bool CResourceSource::ReadFile(const std::wstring& name, std::string* bytes) {
  bytes->clear();
  if (name.empty()) return false;
  SourceState& state = State();
  if (state.type == UILIB_RESOURCETYPE::UILIB_ZIPMEMORY) {
    // Archive member names use '/' and UTF-8, so "img\\bg.png" is looked up as "img/bg.png".
    std::wstring member = name;
    for (wchar_t& c : member) {
      if (c == L'\\') c = L'/';
    }
    return state.archive.Read(WideToUtf8(member), bytes);
  }
  return ReadWholeFile(state.folder + name, bytes);
}
