// Installs the crash-dump filter during static initialisation, before the
// program's entry point runs. Linked into the program itself (not through a
// static library, where nothing would pull this file in).
#include <exception>

#include "wizard/crash_dump.h"

namespace {

const bool g_crash_dump_installed = (InstallCrashDumpFilter(), true);

}  // namespace

// The C++ runtime's own terminate handler, defined here in its place: it is
// the handler std::terminate uses until InstallCrashDumpFilter runs (other
// files' static initialisation may come first) and whenever a caller restores
// the default with std::set_terminate(nullptr). The runtime's version prints
// the exception's demangled type and aborts, past the filter; replacing it
// also keeps the runtime's demangler (some 45 KB) out of the program.
void __gnu_cxx::__verbose_terminate_handler() { RaiseUncaughtCppException(); }
