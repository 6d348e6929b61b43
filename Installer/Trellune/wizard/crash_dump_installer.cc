// Installs the crash-dump filter during static initialisation, before the
// program's entry point runs. Linked into the program itself (not through a
// static library, where nothing would pull this file in).
#include "wizard/crash_dump.h"

namespace {

const bool g_crash_dump_installed = (InstallCrashDumpFilter(), true);

}  // namespace
