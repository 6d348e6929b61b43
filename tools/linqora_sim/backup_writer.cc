/*
 * Builds the texts of a simulated device backup in memory, then writes them as files. PlistWriter
 * appends indented lines to one string that starts with the XML head and an open root dictionary,
 * tracks nesting in depth_ and closes what is still open in Finish. The three property-list
 * builders and the one-page SQLite image feed WriteBackupFiles, which makes the folder, takes the
 * time once and writes, empties or deletes each file as the settings ask.
 */
#include "tools/linqora_sim/backup_writer.h"

#include <windows.h>

#include <cstdio>

namespace linqora_sim {

namespace {

// Leaves the root dictionary open; Finish writes its closing tag, and depth_ starts at 1 to indent
// the entries under it.
constexpr char kPlistHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n";

// Writes the low |width| bytes of |value|, most significant first, over bytes already present;
// 4096 with width 2 gives 0x10 then 0x00.
void PutBigEndian(std::string* bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    (*bytes)[offset + i] = static_cast<char>((value >> (8 * (width - 1 - i))) & 0xFF);
}

// Makes |folder| and its missing parents. A path of drive or share roots is
// taken as existing.
bool MakeFolders(const std::string& folder) {
  if (folder.empty())
    return false;
  DWORD attributes = GetFileAttributesA(folder.c_str());
  // A plain file standing where the folder should be answers false instead of going on.
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // For "C:\a\b" the parent "C:\a" is made first; its own parent "C:" ends in a colon and is taken
  // as existing, and a cut at position 0 leaves no parent to make.
  const size_t cut = folder.find_last_of("/\\");
  if (cut != std::string::npos && cut > 0) {
    const std::string parent = folder.substr(0, cut);
    if (parent.back() != ':' && !MakeFolders(parent))
      return false;
  }
  // A folder made by someone else between the check and this call still counts as success.
  return CreateDirectoryA(folder.c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  // Empty content skips WriteFile, so the file is only created or truncated to zero bytes.
  const bool ok = content.empty() ||
                  (WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
                             &written, nullptr) &&
                   written == content.size());
  // The handle is closed before |ok| is looked at, so it is closed whether or not the write
  // worked.
  return CloseHandle(file) && ok;
}

// A random-looking but stable backup identifier derived from the device's.
std::string BackupUuid(const std::string& identifier) {
  // A 32-bit xor-then-multiply hash over the bytes, so the same identifier always gives the same
  // text.
  uint32_t hash = 2166136261u;
  for (unsigned char c : identifier)
    hash = (hash ^ c) * 16777619u;
  char text[40];
  // Groups of 8, 4, 4, 4 and 12 hex digits make 36 characters, which fit |text|; the third and
  // fourth groups start with the fixed digits 4 and A, and the last is the hash times a constant
  // cut to 48 bits.
  std::snprintf(text, sizeof(text), "%08X-%04X-4%03X-A%03X-%012llX",
                static_cast<unsigned>(hash), static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFF), static_cast<unsigned>((hash >> 8) & 0xFFF),
                (static_cast<unsigned long long>(hash) * 0x9E3779B1ULL) & 0xFFFFFFFFFFFFULL);
  return text;
}

}  // namespace

PlistWriter::PlistWriter() : text_(kPlistHead) {}

void PlistWriter::AddLine(const std::string& line) {
  text_.append(static_cast<size_t>(depth_), '\t');
  text_ += line;
  text_ += '\n';
}

void PlistWriter::AddKey(const std::string& key) {
  AddLine("<key>" + XmlEscape(key) + "</key>");
}

void PlistWriter::AddString(const std::string& key, const std::string& value) {
  AddKey(key);
  AddLine("<string>" + XmlEscape(value) + "</string>");
}

void PlistWriter::AddBool(const std::string& key, bool value) {
  AddKey(key);
  AddLine(value ? "<true/>" : "<false/>");
}

void PlistWriter::AddInteger(const std::string& key, int64_t value) {
  AddKey(key);
  AddLine("<integer>" + std::to_string(value) + "</integer>");
}

void PlistWriter::AddDate(const std::string& key, const std::string& iso_time) {
  AddKey(key);
  AddLine("<date>" + XmlEscape(iso_time) + "</date>");
}

void PlistWriter::BeginDict(const std::string& key) {
  AddKey(key);
  AddLine("<dict>");
  // The key and the opening tag sit at the outer depth; entries added after this go one tab
  // deeper.
  ++depth_;
}

void PlistWriter::EndDict() {
  // The root dictionary cannot be closed here, so surplus calls do nothing.
  if (depth_ <= 1)
    return;
  --depth_;
  AddLine("</dict>");
}

// Closes nested dictionaries one by one, then the root; the text is moved out, leaving the writer
// empty.
std::string PlistWriter::Finish() {
  while (depth_ > 1)
    EndDict();
  text_ += "</dict>\n</plist>\n";
  return std::move(text_);
}

std::string XmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Works byte by byte; bytes of multi-byte UTF-8 characters never equal these five, so they pass
  // through unchanged.
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

std::string MakeInfoPlist(const DeviceIdentity& device, const std::string& iso_time) {
  PlistWriter plist;
  plist.AddString("Device Name", device.name);
  plist.AddString("Display Name", device.name);
  // The same identifier gives the same text here and in the Status list that WriteBackupFiles
  // writes.
  plist.AddString("GUID", BackupUuid(device.identifier));
  plist.AddDate("Last Backup Date", iso_time);
  plist.AddString("Product Name", device.device_class);
  plist.AddString("Product Type", device.product_type);
  plist.AddString("Product Version", device.product_version);
  plist.AddString("Serial Number", device.serial_number);
  plist.AddString("Target Identifier", device.identifier);
  plist.AddString("Target Type", "Device");
  plist.AddString("Unique Identifier", device.identifier);
  return plist.Finish();
}

std::string MakeManifestPlist(const DeviceIdentity& device, const std::string& iso_time) {
  PlistWriter plist;
  plist.AddDate("Date", iso_time);
  plist.AddBool("IsEncrypted", false);
  plist.BeginDict("Lockdown");
  plist.AddString("DeviceName", device.name);
  plist.AddString("ProductType", device.product_type);
  plist.AddString("ProductVersion", device.product_version);
  plist.AddString("SerialNumber", device.serial_number);
  plist.AddString("UniqueDeviceID", device.identifier);
  // Closed before the remaining keys so that they land in the root dictionary again.
  plist.EndDict();
  plist.AddString("SystemDomainsVersion", "24.0");
  plist.AddString("Version", "10.0");
  plist.AddBool("WasPasscodeSet", true);
  return plist.Finish();
}

std::string MakeStatusPlist(const std::string& backup_uuid, const std::string& iso_time) {
  PlistWriter plist;
  plist.AddString("BackupState", "new");
  plist.AddDate("Date", iso_time);
  plist.AddBool("IsFullBackup", true);
  plist.AddString("SnapshotState", "finished");
  plist.AddString("UUID", backup_uuid);
  plist.AddString("Version", "3.3");
  return plist.Finish();
}

std::string MakeEmptySqliteDatabase() {
  // One page: the 100-byte database header followed by the empty leaf page of
  // the schema table.
  constexpr uint32_t kPageSize = 4096;
  std::string page(kPageSize, '\0');
  // The explicit length 16 keeps the trailing NUL, which a constructor taking only the literal
  // would stop at.
  page.replace(0, 16, std::string("SQLite format 3\0", 16));
  PutBigEndian(&page, 16, kPageSize, 2);
  page[18] = 1;  // file format write version: legacy journal
  page[19] = 1;  // file format read version
  page[21] = 64; // maximum embedded payload fraction
  page[22] = 32; // minimum embedded payload fraction
  page[23] = 32; // leaf payload fraction
  PutBigEndian(&page, 24, 1, 4);        // file change counter
  PutBigEndian(&page, 28, 1, 4);        // database size in pages
  PutBigEndian(&page, 44, 4, 4);        // schema format number
  PutBigEndian(&page, 56, 1, 4);        // text encoding: UTF-8
  PutBigEndian(&page, 92, 1, 4);        // version-valid-for: the change counter
  PutBigEndian(&page, 96, 3040001, 4);  // writer's library version number
  page[100] = 0x0D;                     // table b-tree leaf page, no cells
  PutBigEndian(&page, 105, kPageSize, 2);  // cell content area starts at the end
  return page;
}

std::string CurrentIsoTime() {
  SYSTEMTIME now;
  // GetSystemTime answers UTC, matching the Z suffix; the 20 characters fit the buffer.
  GetSystemTime(&now);
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return text;
}

bool WriteBackupFiles(const std::string& target_folder, const DeviceIdentity& device,
                      const BackupSettings& settings) {
  if (!MakeFolders(target_folder))
    return false;
  // Taken once so that all three lists carry the same time.
  const std::string now = CurrentIsoTime();
  const struct {
    const char* name;
    std::string content;
  } files[] = {
      {"Info.plist", MakeInfoPlist(device, now)},
      {"Manifest.plist", MakeManifestPlist(device, now)},
      {"Status.plist", MakeStatusPlist(BackupUuid(device.identifier), now)},
      {"Manifest.db", MakeEmptySqliteDatabase()},
  };
  for (const auto& file : files) {
    const std::string path = target_folder + "/" + file.name;
    // Checked before the empty setting, so a file named in both is deleted; a failed delete is not
    // treated as an error.
    if (settings.missing_file == file.name) {
      // A fault left over from an earlier backup must not hide the gap.
      DeleteFileA(path.c_str());
      continue;
    }
    const bool empty = settings.empty_file == file.name;
    // A write failure stops the loop, leaving files written earlier in place.
    if (!WriteWholeFile(path, empty ? std::string() : file.content))
      return false;
  }
  return true;
}

}  // namespace linqora_sim
