// The functions of the system's accessibility library (oleacc.dll) and of
// its string allocator (oleaut32.dll) that a skinned window needs to answer
// screen readers. They are bound at the first request of a reader, not
// imported: most runs of a program never meet one, and a library in the
// import table is loaded before the first frame.
#ifndef TRELLUNE_TOOLKIT_OLEACC_LIBRARY_H_
#define TRELLUNE_TOOLKIT_OLEACC_LIBRARY_H_

#include <windows.h>

#include <oleacc.h>

namespace toolkit {

struct OleaccLibrary {
  decltype(&::LresultFromObject) lresult_from_object;
  decltype(&::CreateStdAccessibleObject) create_std_accessible_object;
  decltype(&::SysAllocString) sys_alloc_string;
};

// Loads both libraries from the system folder by full path at the first
// call (they stay loaded) and returns their functions; null, at this and
// every later call, when one is missing.
const OleaccLibrary* GetOleaccLibrary();

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_OLEACC_LIBRARY_H_
