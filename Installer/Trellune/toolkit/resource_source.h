// Where the toolkit reads its layout files, pictures and resource list from:
// a folder on disk or a ZIP archive held in memory. One source serves the
// whole process; it is set up on the UI thread before any window is created
// and read on that thread only.
#ifndef TRELLUNE_TOOLKIT_RESOURCE_SOURCE_H_
#define TRELLUNE_TOOLKIT_RESOURCE_SOURCE_H_

#include <windows.h>

#include <cstdint>
#include <string>

enum class UILIB_RESOURCETYPE {
  UILIB_FILE = 1,       // files in the resource folder
  UILIB_ZIPMEMORY = 2,  // members of the in-memory archive
};

class CResourceSource {
 public:
  // The program's module; windows register their classes with it. Must be
  // called before any window is created (GetModuleHandle(null) is used when
  // it never was).
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();

  static void SetResourceType(UILIB_RESOURCETYPE type);
  static UILIB_RESOURCETYPE GetResourceType();

  // Folder the file source reads from; a trailing separator is added when
  // missing. Ignored while the archive is the source.
  static void SetResourcePath(const std::wstring& folder);
  static const std::wstring& GetResourcePath();

  // Hands over the in-memory archive: |data| is not copied and must stay
  // alive and unchanged while it is the source (the program keeps it for the
  // whole run). Null or empty data, or bytes that are no ZIP archive, leave
  // an empty source in which every read fails.
  static void SetResourceZip(const void* data, uint32_t size);

  // Reads the resource |name| (a relative path; '\\' and '/' both separate)
  // from the current source into |bytes|. Returns false, with |bytes| empty,
  // when it is missing or cannot be read.
  static bool ReadFile(const std::wstring& name, std::string* bytes);
};

#endif  // TRELLUNE_TOOLKIT_RESOURCE_SOURCE_H_
