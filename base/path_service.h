#ifndef BASE_PATH_SERVICE_H_
#define BASE_PATH_SERVICE_H_

#include "base/files/file_path.h"

namespace base {

// Keys for PathService::Get.
enum BasePathKey {
  DIR_CURRENT = 1,  // the current directory; looked up afresh every time
  EXE_FOLDER = 2,   // the folder of the running executable, no trailing separator
  EXE_FILE = 5,     // the running executable's full path
};

// Looks up well-known paths by key. Answers are cached for the life of the
// lookup object, which is made on first use and destroyed by the current
// AtExitManager (without one it lives until the process ends).
class PathService {
 public:
  // Fills |path| and returns true when the key is known and its answer can be
  // had; returns false otherwise (|path| is then left alone). An answer with a
  // parent reference ("..") is made absolute first, and counts as no answer if
  // that fails. Thread-safe.
  static bool Get(int key, FilePath* path);

  // Makes |key| answer |path| from now on, ahead of the providers. Nothing in
  // the launcher does this; it lets a caller pin a path. Returns false for
  // DIR_CURRENT, which is never cached or overridden.
  static bool Override(int key, const FilePath& path);
};

}  // namespace base

#endif  // BASE_PATH_SERVICE_H_
