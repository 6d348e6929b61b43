// What the elevated uninstaller does before anything else runs in it: it
// narrows where libraries are loaded from and removes from its environment
// what would make its libraries write files, read configuration or load code.
//
// The uninstaller runs elevated, but its environment is built from the
// user's own HKCU\Environment, and a copy of it may be started from a folder
// the user can write (a download folder), where Windows looks for a library
// before the system folder unless told otherwise. The program imports only
// libraries that Windows always takes from the system folder (the known
// DLLs); everything else is loaded later by full system-folder path (see
// engine/deferred_imports.h). These calls cover what loaded libraries load
// on their own later.
#ifndef TRELLUNE_ENGINE_STARTUP_PROCESS_HARDENING_H_
#define TRELLUNE_ENGINE_STARTUP_PROCESS_HARDENING_H_

#include <windows.h>

// The environment variables removed at start-up, each naming a file or a
// folder that a library the program links would write, read or load code
// from: libcurl's TLS key log (SSLKEYLOGFILE, which it appends every session
// secret to); OpenSSL's configuration file and its includes, its provider and
// engine folders, its default certificate file and folder, its random seed
// file and its certificate-transparency log list; and the curl tool's own
// certificate and configuration settings, which libcurl as built here does
// not read, removed all the same in case a later build does. Proxy settings
// (http_proxy, HTTPS_PROXY, ALL_PROXY, NO_PROXY) stay: some users reach the
// internet only through one, and the certificate check still protects the
// report.
constexpr const wchar_t* kScrubbedEnvironmentVariables[] = {
    L"SSLKEYLOGFILE",  L"OPENSSL_CONF",  L"OPENSSL_CONF_INCLUDE", L"OPENSSL_MODULES",
    L"OPENSSL_ENGINES", L"SSL_CERT_FILE", L"SSL_CERT_DIR",         L"RANDFILE",
    L"CTLOG_FILE",     L"CURL_CA_BUNDLE", L"CURL_HOME",
};

// Which of the library-search restrictions the system offered.
struct LibrarySearchRestriction {
  // SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) took effect: a
  // library named without a folder, by this program or any library in it, is
  // looked for in the system folder only (Windows 8, and 7 with KB2533623).
  bool system_folder_only = false;
  // SetDllDirectoryW(L"") took effect: the current folder is out of the
  // search (Windows XP SP1 and later).
  bool current_folder_removed = false;
};

// Restricts where libraries are looked for, as far as the system allows.
// Both functions are looked up at run time, so that a system without them
// still starts the program. Safe before the C runtime has started: uses
// nothing but the kernel.
LibrarySearchRestriction RestrictLibrarySearch();

// Removes every variable of kScrubbedEnvironmentVariables from the process's
// environment block and from the C runtime's copies of it (narrow and wide),
// which the libraries read through getenv. Child processes inherit the
// cleaned environment. Safe before the program's own C runtime start-up has
// run (the runtime library itself is initialised by then).
void ScrubEnvironment();

#endif  // TRELLUNE_ENGINE_STARTUP_PROCESS_HARDENING_H_
