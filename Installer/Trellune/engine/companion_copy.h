// The companion program the uninstaller hands over to: "Ambrisel.exe" beside
// it, which the installer puts there as a byte copy of the uninstaller. The
// uninstaller starts it elevated, so it is started only once it is proven to
// be that copy: a copy of the uninstaller run from a folder the user can
// write (a download folder) would otherwise start whatever the user, or
// malware running as the user, put beside it.
#ifndef TRELLUNE_ENGINE_COMPANION_COPY_H_
#define TRELLUNE_ENGINE_COMPANION_COPY_H_

#include <string>

#include "engine/file_handle.h"

// What the companion check found.
enum class CompanionCheck {
  kCopy,           // a plain file at the path asked for, byte for byte the
                   // running program
  kMissing,        // nothing of that name
  kNotACopy,       // its bytes differ from the running program's
  kNotAPlainFile,  // a folder, a link, or a file that the path reaches
                   // through a link
  kUnreadable,     // it, or the running program's own file, cannot be opened
                   // or read, or the running program's file is not the one
                   // it was started from
};

// Holds the companion and the running program's own file open while the
// companion is started, so that the file started is the file compared.
class CompanionCopy {
 public:
  CompanionCopy() = default;
  CompanionCopy(const CompanionCopy&) = delete;
  CompanionCopy& operator=(const CompanionCopy&) = delete;

  // Opens |path| (a full path) and the running program's own file, both
  // without write or delete sharing, checks that the own file is the image
  // the process runs and that |path| is a plain file at that very path, and
  // compares the two byte for byte. On kCopy both stay open until the object
  // goes: nobody can then write, rename or delete either file, and Windows
  // refuses to rename a folder that holds an open file, so a program started
  // from |path| meanwhile is the compared copy. On any other result nothing
  // stays open.
  CompanionCheck Open(const std::wstring& path);

 private:
  FileHandle own_;
  FileHandle companion_;
};

// Words for the log. Never null.
const wchar_t* DescribeCompanionCheck(CompanionCheck check);

#endif  // TRELLUNE_ENGINE_COMPANION_COPY_H_
