// Path forming and the completeness check of a device backup folder.
//
// A complete backup folder holds four non-empty files: "Manifest.db",
// "Info.plist", "Manifest.plist" and "Status.plist". Paths are narrow (ANSI
// code page) texts joined with "/" and limited to the 4096-character buffers
// the library has always worked with; a path that does not fit is refused,
// never cut short.

#ifndef BACKUP_BACKUP_CHECK_H_
#define BACKUP_BACKUP_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace coffrel {

// Room for a path, terminating zero included.
constexpr size_t kPathBufferSize = 4096;

// The files of a complete backup, in the order they are checked.
constexpr const char* kBackupFileNames[] = {"Manifest.db", "Info.plist",
                                            "Manifest.plist", "Status.plist"};

// Sets |*joined| to |head| + "/" + |tail| and answers true when that text and
// its terminating zero fit into kPathBufferSize characters; otherwise answers
// false and leaves |*joined| alone.
bool JoinBackupPath(const std::string& head, const std::string& tail,
                    std::string* joined);

// True when |identifier| can name one sub-folder of the backup folder: not
// empty, not "." or "..", and without separators, drive colons or control
// characters. The identifier comes from the device, so it must not be able to
// point the backup path anywhere else.
bool IsPlainFolderName(const std::string& identifier);

// True when every file named by kBackupFileNames can be joined to
// |backup_path| within the buffer size (see JoinBackupPath).
bool BackupFilePathsFit(const std::string& backup_path);

// The full size of a file from the two halves of its directory entry.
uint64_t CombineFileSize(uint32_t high, uint32_t low);

// Answers true when each of kBackupFileNames, in order, exists in
// |backup_path| and has a non-zero size in its directory entry. The first file
// that is missing, empty (a folder of that name counts as empty) or whose path
// does not fit ends the check with false. Only reads the file system.
bool CheckBackupFiles(const std::string& backup_path);

}  // namespace coffrel

#endif  // BACKUP_BACKUP_CHECK_H_
