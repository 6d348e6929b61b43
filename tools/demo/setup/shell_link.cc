/*
 * Creates and reads shortcut files through the shell's COM link object, releasing each interface
 * it obtained when the function returns. CreateShellLink sets path, arguments, working folder and
 * description, then saves through the link's file interface; ReadShellLinkTarget loads through
 * that interface and reads the raw path back.
 */
#include "tools/demo/setup/shell_link.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

namespace demo_setup {

namespace {

// Releases a COM interface when the scope ends.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Copies are barred so that one interface is never released twice.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_) ptr_->Release();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  // Gives creation and query calls the slot to fill; it overwrites without releasing, so call it
  // only on an empty holder.
  void** receive() { return reinterpret_cast<void**>(&ptr_); }

 private:
  T* ptr_ = nullptr;
};

// "C:\a\b.exe" gives "C:\a", "C:\b.exe" gives "C:", and a path with no separator gives an empty
// string.
std::wstring FolderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

HRESULT CreateShellLink(const std::wstring& link_path, const std::wstring& target,
                        const std::wstring& arguments, const std::wstring& description) {
  ComPtr<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.receive());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = link->SetPath(target.c_str()))) return hr;
  if (FAILED(hr = link->SetArguments(arguments.c_str()))) return hr;
  if (FAILED(hr = link->SetWorkingDirectory(FolderOf(target).c_str()))) return hr;
  if (FAILED(hr = link->SetDescription(description.c_str()))) return hr;
  ComPtr<IPersistFile> file;
  if (FAILED(hr = link->QueryInterface(IID_IPersistFile, file.receive()))) return hr;
  // TRUE makes the saved file the object's current file; a setter that failed earlier means no
  // file is written at all.
  return file->Save(link_path.c_str(), TRUE);
}

HRESULT ReadShellLinkTarget(const std::wstring& link_path, std::wstring* target) {
  ComPtr<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.receive());
  if (FAILED(hr)) return hr;
  ComPtr<IPersistFile> file;
  if (FAILED(hr = link->QueryInterface(IID_IPersistFile, file.receive()))) return hr;
  if (FAILED(hr = file->Load(link_path.c_str(), STGM_READ))) return hr;
  wchar_t path[MAX_PATH] = {};
  // SLGP_RAWPATH answers the stored path without expanding environment variables; on any failure
  // |target| is left as it was.
  if (FAILED(hr = link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH))) return hr;
  *target = path;
  return S_OK;
}

}  // namespace demo_setup
