#include "engine/deferred_imports.h"

// The system headers declare every function below as imported; their
// declarations give each stub its exact signature.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <bcrypt.h>
#include <userenv.h>
#include <wincrypt.h>

#include <string>

namespace {

// Stub and stack size of a __stdcall function type. The stub has the
// function's own signature, so the caller's and the callee's view of the
// stack stay the same; the argument bytes are the "@N" of the function's
// import symbol, checked against the table below at compile time.
template <typename Function>
struct Stdcall;

template <typename Result, typename... Arguments>
struct Stdcall<Result(__stdcall*)(Arguments...)> {
  static constexpr size_t kArgumentBytes = (size_t{0} + ... + ((sizeof(Arguments) + 3) / 4 * 4));

  template <const DeferredImport& kImport>
  static Result __stdcall Stub(Arguments... arguments) {
    using Function = Result(__stdcall*)(Arguments...);
    return reinterpret_cast<Function>(BindDeferredImport(kImport))(arguments...);
  }
};

}  // namespace

// The deferred functions: library, function and its arguments' bytes on the
// stack. The list is what the uninstaller's code and its linked network and
// crypto libraries import from these libraries; the program's import test
// fails when a new one is missing here.
#define POMERIX_DEFERRED_IMPORTS(X)                     \
  X(L"bcrypt.dll", BCryptGenRandom, 16)                 \
  X(L"crypt32.dll", CertCloseStore, 8)                  \
  X(L"crypt32.dll", CertEnumCertificatesInStore, 8)     \
  X(L"crypt32.dll", CertFreeCertificateContext, 4)      \
  X(L"crypt32.dll", CertGetEnhancedKeyUsage, 16)        \
  X(L"crypt32.dll", CertGetIntendedKeyUsage, 16)        \
  X(L"crypt32.dll", CertOpenSystemStoreA, 8)            \
  X(L"userenv.dll", GetProfilesDirectoryW, 8)           \
  X(L"userenv.dll", GetUserProfileDirectoryW, 12)       \
  X(L"ws2_32.dll", WSACleanup, 0)                       \
  X(L"ws2_32.dll", WSACloseEvent, 4)                    \
  X(L"ws2_32.dll", WSACreateEvent, 0)                   \
  X(L"ws2_32.dll", WSAEnumNetworkEvents, 12)            \
  X(L"ws2_32.dll", WSAEventSelect, 12)                  \
  X(L"ws2_32.dll", WSAGetLastError, 0)                  \
  X(L"ws2_32.dll", WSAIoctl, 36)                        \
  X(L"ws2_32.dll", WSAResetEvent, 4)                    \
  X(L"ws2_32.dll", WSASetLastError, 4)                  \
  X(L"ws2_32.dll", WSAStartup, 8)                       \
  X(L"ws2_32.dll", WSAWaitForMultipleEvents, 20)        \
  X(L"ws2_32.dll", __WSAFDIsSet, 8)                     \
  X(L"ws2_32.dll", accept, 12)                          \
  X(L"ws2_32.dll", bind, 12)                            \
  X(L"ws2_32.dll", closesocket, 4)                      \
  X(L"ws2_32.dll", connect, 12)                         \
  X(L"ws2_32.dll", freeaddrinfo, 4)                     \
  X(L"ws2_32.dll", getaddrinfo, 16)                     \
  X(L"ws2_32.dll", gethostbyaddr, 12)                   \
  X(L"ws2_32.dll", gethostbyname, 4)                    \
  X(L"ws2_32.dll", getpeername, 12)                     \
  X(L"ws2_32.dll", getservbyname, 8)                    \
  X(L"ws2_32.dll", getservbyport, 8)                    \
  X(L"ws2_32.dll", getsockname, 12)                     \
  X(L"ws2_32.dll", getsockopt, 20)                      \
  X(L"ws2_32.dll", htonl, 4)                            \
  X(L"ws2_32.dll", htons, 4)                            \
  X(L"ws2_32.dll", inet_addr, 4)                        \
  X(L"ws2_32.dll", inet_ntoa, 4)                        \
  X(L"ws2_32.dll", ioctlsocket, 12)                     \
  X(L"ws2_32.dll", listen, 8)                           \
  X(L"ws2_32.dll", ntohs, 4)                            \
  X(L"ws2_32.dll", recv, 16)                            \
  X(L"ws2_32.dll", select, 20)                          \
  X(L"ws2_32.dll", send, 16)                            \
  X(L"ws2_32.dll", setsockopt, 20)                      \
  X(L"ws2_32.dll", shutdown, 8)                         \
  X(L"ws2_32.dll", socket, 12)

// The slots carry the import symbols' exact names, "__imp__<name>@<bytes>",
// which is what code declared with the system headers calls through. Code
// built without the import declarations (the network library's) calls
// "_<name>@<bytes>" directly, which an import library answers with a jump
// through the slot; each function gets that jump here too, so that no part
// of the import library is linked. Its own section lets the link drop an
// unused one.
#define POMERIX_DECLARE_SLOT(library, function, bytes)                            \
  extern "C" void* deferred_slot_##function asm("__imp__" #function "@" #bytes); \
  asm(".section .text$deferred_" #function ",\"x\"\n"                            \
      ".globl _" #function "@" #bytes "\n"                                       \
      "_" #function "@" #bytes ":\n"                                             \
      "\tjmp *__imp__" #function "@" #bytes "\n"                                 \
      ".text\n");
POMERIX_DEFERRED_IMPORTS(POMERIX_DECLARE_SLOT)

namespace {

#define POMERIX_DEFINE_ENTRY(library, function, bytes)                                     \
  static_assert(Stdcall<decltype(&::function)>::kArgumentBytes == (bytes),                 \
                #function " takes another number of argument bytes");                      \
  constexpr DeferredImport kImport_##function = {library, #function, &deferred_slot_##function};
POMERIX_DEFERRED_IMPORTS(POMERIX_DEFINE_ENTRY)

#define POMERIX_TABLE_ROW(library, function, bytes) kImport_##function,
const DeferredImport kTable[] = {POMERIX_DEFERRED_IMPORTS(POMERIX_TABLE_ROW)};

}  // namespace

// Each slot starts at its stub; the static_cast checks that the stub has the
// declared function's exact type, calling convention included.
#define POMERIX_DEFINE_SLOT(library, function, bytes)                   \
  void* deferred_slot_##function = reinterpret_cast<void*>(             \
      static_cast<decltype(&::function)>(                               \
          &Stdcall<decltype(&::function)>::Stub<kImport_##function>));
POMERIX_DEFERRED_IMPORTS(POMERIX_DEFINE_SLOT)

const DeferredImport* DeferredImportTable(size_t* count) {
  *count = sizeof(kTable) / sizeof(kTable[0]);
  return kTable;
}

void* LookUpDeferredImport(const DeferredImport& import) {
  // From the system folder only, never from the program's folder or the
  // search path. The library stays loaded for the life of the process, as a
  // static import would.
  wchar_t system_folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return nullptr;
  const std::wstring path = std::wstring(system_folder, length) + L"\\" + import.library;
  HMODULE module = LoadLibraryW(path.c_str());
  return module ? reinterpret_cast<void*>(GetProcAddress(module, import.function)) : nullptr;
}

void* BindDeferredImport(const DeferredImport& import) {
  void* address = LookUpDeferredImport(import);
  if (!address)
    RaiseException(kDeferredImportFailure, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  InterlockedExchangePointer(import.slot, address);
  return address;
}
