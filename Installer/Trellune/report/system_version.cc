#include "report/system_version.h"

#include <windows.h>

#include "engine/util/scoped_win.h"

namespace {

constexpr uint8_t kWorkstation = 1;  // VER_NT_WORKSTATION

typedef void(WINAPI* GetNativeSystemInfoFn)(LPSYSTEM_INFO);
typedef void(WINAPI* RtlGetNtVersionNumbersFn)(DWORD*, DWORD*, DWORD*);

// The machine's architecture: GetNativeSystemInfo sees through WOW64, so the
// 32-bit uninstaller on 64-bit Windows still learns the machine is 64-bit.
// Systems older than XP lack it; GetSystemInfo answers there instead.
uint16_t QueryNativeArchitecture() {
  SYSTEM_INFO info = {};
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  auto native = kernel ? reinterpret_cast<GetNativeSystemInfoFn>(
                             GetProcAddress(kernel, "GetNativeSystemInfo"))
                       : nullptr;
  if (native)
    native(&info);
  else
    GetSystemInfo(&info);
  return info.wProcessorArchitecture;
}

}  // namespace

OsKind ClassifyOs(uint32_t major, uint32_t minor, uint8_t product_type) {
  if (major == 5) {
    if (minor == 0) return kOsUnknown;
    return minor == 1 ? kOsWinXp : kOsWin2003;
  }
  if (major == 6) {
    if (product_type != kWorkstation) return kOsWinServer2008;
    if (minor == 0) return kOsWinVista;
    return minor == 1 ? kOsWin7 : kOsWin8;
  }
  if (major == 10) return kOsWin10;
  if (major > 10) return kOsNewerThan10;
  return kOsUnknown;
}

std::wstring OsKindName(OsKind kind) {
  switch (kind) {
    case kOsWinXp: return L"window-xp";
    case kOsWin2003: return L"window-2003";
    case kOsWinVista: return L"window-vista";
    case kOsWinServer2008: return L"window-server-2008";
    case kOsWin7: return L"window-7";
    case kOsWin8: return L"window-8";
    case kOsWin10: return L"window-10";
    default: return L"Unknow";
  }
}

bool IsArchitecture64(uint16_t processor_architecture) {
  return processor_architecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         processor_architecture == PROCESSOR_ARCHITECTURE_IA64;
}

std::wstring FormatOsName(OsKind kind, bool native_64) {
  return OsKindName(kind) + (native_64 ? L"_64" : L"_32");
}

std::atomic<const CSystemVersion*> CSystemVersion::instance_{nullptr};

OsKind CSystemVersion::QueryRunningKind() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);  // 284: the extended structure
  // A failure leaves every number at zero, which classifies as unknown.
  GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
  DWORD major = info.dwMajorVersion;
  DWORD minor = info.dwMinorVersion;

  ScopedLibrary ntdll(LoadLibraryW(L"ntdll.dll"));
  if (ntdll) {
    auto numbers = reinterpret_cast<RtlGetNtVersionNumbersFn>(
        GetProcAddress(ntdll.get(), "RtlGetNtVersionNumbers"));
    if (numbers) {
      DWORD build = 0;
      numbers(&major, &minor, &build);
      build &= 0xFFFF;  // the high bits flag checked/free builds
    }
  }
  // The product type is only known from GetVersionExW.
  return ClassifyOs(major, minor, info.wProductType);
}

const CSystemVersion* CSystemVersion::Get() {
  const CSystemVersion* current = instance_.load(std::memory_order_acquire);
  if (current) return current;
  auto* fresh = new CSystemVersion(QueryRunningKind());
  const CSystemVersion* expected = nullptr;
  if (instance_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
    return fresh;
  // Another thread published first; its record is as good as ours.
  delete fresh;
  return expected;
}

std::wstring GetOsName() {
  return FormatOsName(CSystemVersion::Get()->kind(),
                      IsArchitecture64(QueryNativeArchitecture()));
}

int GetNativeBits() {
  return IsArchitecture64(QueryNativeArchitecture()) ? 64 : 32;
}
