// Which Windows release the uninstaller runs on, and how wide the processor
// architecture of the machine is, as short names for the uninstall report.
#ifndef TRELLUNE_REPORT_SYSTEM_VERSION_H_
#define TRELLUNE_REPORT_SYSTEM_VERSION_H_

#include <atomic>
#include <cstdint>
#include <string>

// The Windows releases the report tells apart. The numeric values are part of
// the record's meaning and stay fixed.
enum OsKind : int {
  kOsUnknown = 0,        // 5.0, below 5, 7 to 9
  kOsWinXp = 1,          // 5.1
  kOsWin2003 = 2,        // 5.2 and higher 5.x
  kOsWinVista = 3,       // 6.0 workstation
  kOsWinServer2008 = 4,  // 6.x server (any product type but workstation)
  kOsWin7 = 5,           // 6.1 workstation
  kOsWin8 = 6,           // 6.2 and higher 6.x workstation
  kOsWin10 = 7,          // 10.x, any product type
  kOsNewerThan10 = 8,    // above 10; reported as unknown
};

// Classifies a release from its version numbers and product type (the
// wProductType of OSVERSIONINFOEXW; 1 is VER_NT_WORKSTATION). Pure.
OsKind ClassifyOs(uint32_t major, uint32_t minor, uint8_t product_type);

// The report's name for |kind|: "window-xp" ... "window-10", or "Unknow" for
// kOsUnknown, kOsNewerThan10 and any value outside the enum. Pure.
std::wstring OsKindName(OsKind kind);

// True when a wProcessorArchitecture value names a 64-bit architecture. Only
// AMD64 (9) and IA64 (6) count; everything else, ARM64 included, is 32-bit.
// Pure.
bool IsArchitecture64(uint16_t processor_architecture);

// The report's OS text: OsKindName(kind) followed by "_64" or "_32". Pure.
std::wstring FormatOsName(OsKind kind, bool native_64);

// The process-wide record of the running release, made on first use from
// what Windows reports and never destroyed or changed afterwards.
class CSystemVersion {
 public:
  // The published record; the first caller(s) create it. Safe from any thread:
  // concurrent first callers may each build one, exactly one is published and
  // the others are deleted at once. Never null.
  static const CSystemVersion* Get();

  OsKind kind() const { return kind_; }

 private:
  explicit CSystemVersion(OsKind kind) : kind_(kind) {}

  // Reads the version numbers from GetVersionExW, then lets ntdll's
  // RtlGetNtVersionNumbers replace major and minor (it is not subject to the
  // compatibility shims that make GetVersionExW lie to unmanifested programs).
  static OsKind QueryRunningKind();

  static std::atomic<const CSystemVersion*> instance_;
  const OsKind kind_;
};

// The running release and native architecture, e.g. L"window-10_64" or
// L"Unknow_32". Any thread.
std::wstring GetOsName();

// 64 when the machine's native architecture is 64-bit (asked afresh on every
// call, not the process's own architecture), otherwise 32. Any thread.
int GetNativeBits();

#endif  // TRELLUNE_REPORT_SYSTEM_VERSION_H_
