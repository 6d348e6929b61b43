// GDI+ as the toolkit includes it: the flat C++ wrapper of the Windows SDK
// headers, plus the one-time start of the library.
#ifndef TRELLUNE_TOOLKIT_GDIPLUS_INCLUDE_H_
#define TRELLUNE_TOOLKIT_GDIPLUS_INCLUDE_H_

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

namespace toolkit {

// Starts GDI+ once per process (later calls do nothing). It is never shut
// down: pictures and fonts cached for the run are GDI+ objects, and the
// process end releases the library. Returns false when GDI+ cannot start;
// painting then draws nothing.
bool EnsureGdiplus();

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_GDIPLUS_INCLUDE_H_
