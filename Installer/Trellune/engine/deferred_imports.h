// System libraries that the uninstaller binds at their first call instead of
// at process start.
//
// The network (ws2_32), the certificate store (crypt32), the random source
// (bcrypt) and the profile folders (userenv) are needed only once an uninstall
// runs, for its removal steps and its report; loading them with the program
// costs the wizard's first frame several milliseconds for nothing. Drawing
// (gdiplus) and crash dumps (dbghelp) are here for where they are loaded
// from: the program runs elevated and may be started from a folder the user
// can write, where Windows looks for a statically imported library first
// unless it is a known DLL, which these are not. Every deferred library is
// loaded by its full system-folder path.
//
// The uninstaller program links deferred_imports.cc, which defines the import
// slots ("__imp_" symbols) of these functions itself, so that the linker takes
// them from there and not from the libraries' import libraries: callers, the
// linked network and crypto libraries included, call through the slot as
// before. Each slot first holds a stub with the function's own signature; the
// stub loads the library from the system folder, stores the function's
// address in the slot and calls it, so that later calls go straight there.
//
// A library or function that cannot be bound (a broken system: these
// libraries ship with every Windows) raises kDeferredImportFailure, which the
// crash-dump filter records like any other fault (the dump itself then
// cannot be written); a static import would have kept the program from
// starting at all.
#ifndef TRELLUNE_ENGINE_DEFERRED_IMPORTS_H_
#define TRELLUNE_ENGINE_DEFERRED_IMPORTS_H_

#include <windows.h>

#include <stddef.h>

// The exception code raised when a deferred function cannot be bound.
constexpr DWORD kDeferredImportFailure = 0xE0DE1001;

// The deferred libraries; the program's import table names none of them.
constexpr const wchar_t* kDeferredLibraries[] = {L"bcrypt.dll",  L"crypt32.dll", L"dbghelp.dll",
                                                 L"gdiplus.dll", L"userenv.dll", L"ws2_32.dll"};

// One deferred function: its library, its name and its import slot, which
// holds the stub until the first call and the function from then on.
struct DeferredImport {
  const wchar_t* library;
  const char* function;
  void** slot;
};

// Every deferred function of the program, |*count| of them. Only the
// uninstaller program and the tests of this file link the table.
const DeferredImport* DeferredImportTable(size_t* count);

// Loads |import|'s library from the system folder (it stays loaded) and
// returns its function's address; null when the library or the function is
// missing. The slot is left as it is.
void* LookUpDeferredImport(const DeferredImport& import);

// LookUpDeferredImport, then stores the address in the slot, which is then
// final; returns the address. Safe on any thread: concurrent binders store the
// same address. On failure raises kDeferredImportFailure (non-continuable)
// and does not return.
void* BindDeferredImport(const DeferredImport& import);

#endif  // TRELLUNE_ENGINE_DEFERRED_IMPORTS_H_
