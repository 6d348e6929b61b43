/*
 * Tests for the install-folder guard: ClassifyInstallFolder judges path text against a fixed set
 * of protected folders, FullLongPath gives the canonical spelling, and CheckInstallFolder and
 * RemoveInstallFolder act on real scratch folders. A folder must pass the text verdict, hold the
 * product's executable as a file or be the uninstaller's own folder, and be the same object as the
 * program folder, so no link or other spelling can redirect a removal. Where a call names no
 * program folder, the test binary's own folder (GetModuleFolder) plays it, so scratch folders are
 * refused there.
 */
#include "engine/install_folder_guard.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "engine/process_launch.h"
#include "engine/testing/removal_test_support.h"

namespace {

using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::ScratchFolder;
using removal_testing::WriteTestFile;
using Verdict = InstallFolderVerdict;

// Whether |folder| passes when it is also the folder the uninstaller runs
// from, so that only the folder's own checks decide.
bool IsAccepted(const std::wstring& folder) {
  // |opened| is required even when only the verdict matters; the guard fills it with the folder's
  // open handle only on acceptance.
  VerifiedFolder opened;
  return CheckInstallFolder(folder, folder, &opened) == Verdict::kAccepted;
}

// Fixed folders rather than the running machine's, so the classification cases get the same
// verdicts on any system.
ProtectedFolders SampleFolders() {
  ProtectedFolders folders;
  // Everything at or below this folder gets kWindowsFolder, matched by whole component:
  // C:\Windows\System32\... is refused, but C:\WindowsApps\... and C:\Windows.old2\... are
  // accepted.
  folders.windows = L"C:\\Windows";
  // A prefix: the root itself and each folder directly under it get kUserProfile (C:\Users and
  // C:\Users\<name>), while deeper folders such as a profile's AppData\Local\<product> pass unless
  // listed as exact.
  folders.profile_roots = {L"C:\\Users\\"};
  // Refused only as the very folder, ignoring case and a trailing separator; a child such as
  // C:\Program Files\<product> is accepted.
  folders.exact = {
      L"C:\\Program Files",           L"C:\\Program Files (x86)",
      L"C:\\ProgramData",             L"C:\\Users\\ann\\Desktop",
      L"C:\\Users\\ann\\Documents",   L"C:\\Users\\ann\\AppData\\Local",
      L"C:\\Users\\ann\\AppData\\Roaming",
      L"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu",
      L"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
      L"D:\\Profiles\\ann",
  };
  return folders;
}

TEST(InstallFolderGuardTest, ClassifiesFolders) {
  // Each verdict with the paths that must get it.
  struct VerdictCases {
    Verdict verdict;
    std::vector<const wchar_t*> paths;
  } cases[] = {
      {Verdict::kEmpty, {L""}},
      {Verdict::kRelative,
       {L"Pomerix", L"C:Pomerix", L"\\Pomerix", L"C:\\Program Files\\Pomerix\\..\\..",
        L"C:\\Program Files\\.", L"C:\\Program Files\\Pomerix. "}},
      {Verdict::kRoot, {L"C:\\", L"c:/", L"C:\\\\", L"\\\\?\\D:\\"}},
      {Verdict::kDeviceOrShare,
       {L"\\\\server", L"\\\\server\\share", L"\\\\server\\share\\", L"\\\\?\\UNC\\server\\share",
        L"\\\\.\\C:\\ProgramData", L"//./C:/Tools/Pomerix",
        L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\Pomerix",
        L"\\\\?\\Volume{26a21bda-a627-11d7-9931-806e6f6e6963}\\Pomerix",
        L"\\\\?\\UNC\\localhost\\C$\\Tools\\Pomerix", L"\\\\localhost\\C$\\Program Files\\Pomerix",
        L"\\\\127.0.0.1\\c$\\Pomerix", L"\\??\\C:\\Tools\\Pomerix", L"\\\\server\\share\\Pomerix"}},
      {Verdict::kWindowsFolder,
       {L"C:\\Windows", L"c:\\WINDOWS\\", L"C:\\Windows\\System32\\Pomerix",
        L"\\\\?\\C:\\Windows\\Temp", L"C:/Windows/SysWOW64"}},
      {Verdict::kUserProfile, {L"C:\\Users", L"C:\\Users\\ann", L"C:\\users\\Public\\"}},
      {Verdict::kProtected,
       {L"C:\\Program Files", L"C:\\PROGRAM FILES\\", L"C:\\Program Files (x86)",
        L"C:\\ProgramData", L"C:\\Users\\ann\\Desktop", L"C:\\Users\\ann\\Documents\\",
        L"C:\\Users\\ann\\AppData\\Local", L"C:\\Users\\ann\\AppData\\Roaming",
        L"C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
        L"D:\\Profiles\\ann"}},
      {Verdict::kAccepted,
       {L"C:\\Program Files\\Pomerix", L"C:\\Program Files (x86)\\Pomerix\\",
        L"C:\\Users\\ann\\AppData\\Local\\Pomerix", L"C:\\Users\\ann\\Desktop\\Pomerix",
        L"C:\\WindowsApps\\Pomerix", L"C:\\Windows.old2\\Pomerix", L"D:\\Pomerix",
        L"\\\\?\\C:\\Program Files\\Pomerix"}},
  };
  const ProtectedFolders folders = SampleFolders();
  for (const VerdictCases& c : cases) {
    for (const wchar_t* path : c.paths) {
      // Compared as int so gtest can print both values on failure; the streamed path and expected
      // verdict name the failing case.
      EXPECT_EQ(static_cast<int>(c.verdict), static_cast<int>(ClassifyInstallFolder(path, folders)))
          << path << " (expected: " << DescribeGuardVerdict(c.verdict) << ")";
    }
  }
}

TEST(InstallFolderGuardTest, CanonicalFormIsFullLongAndWithoutTrailingSeparator) {
  ScratchFolder scratch;
  const std::wstring folder = scratch.Child(L"Long Folder Name");
  ASSERT_TRUE(MakeFolders(folder + L"\\sub"));
  // The "..\" step is folded away and the trailing separator dropped, leaving the folder itself.
  EXPECT_EQ(folder, FullLongPath(folder + L"\\sub\\..\\"));
  EXPECT_EQ(folder, FullLongPath(folder + L"/./"));
  // Short names may be off on the volume; the check runs only when a distinct 8.3 form exists, and
  // FullLongPath must expand it back.
  wchar_t short_form[MAX_PATH] = {};
  if (::GetShortPathNameW(folder.c_str(), short_form, MAX_PATH) &&
      std::wstring(short_form) != folder) {
    EXPECT_EQ(folder, FullLongPath(short_form));
  }
  // A drive root keeps its separator, since "C:" alone names the current folder on drive C.
  EXPECT_EQ(L"C:\\", FullLongPath(L"C:\\"));
  EXPECT_EQ(L"", FullLongPath(L""));
}

// The folders of the running system are refused in whatever spelling the
// settings file uses.
TEST(InstallFolderGuardTest, RefusesThisSystemsFolders) {
  // The folders of the running system, unlike SampleFolders.
  const ProtectedFolders folders = LookUpProtectedFolders();
  ASSERT_FALSE(folders.windows.empty());
  const int kShellFolders[] = {
      CSIDL_WINDOWS,       CSIDL_SYSTEM,        CSIDL_PROGRAM_FILES, CSIDL_COMMON_APPDATA,
      CSIDL_PROFILE,       CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL,   CSIDL_LOCAL_APPDATA,
      CSIDL_APPDATA,       CSIDL_STARTMENU,     CSIDL_PROGRAMS,      CSIDL_COMMON_PROGRAMS,
  };
  for (int csidl : kShellFolders) {
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, 0, path))) << csidl;
    // A trailing separator is the other spelling that must still be refused.
    std::wstring spelled = std::wstring(path) + L"\\";
    // Only "not accepted" is required, since a shell folder may fall under the profile, Windows or
    // exact rule depending on the machine.
    EXPECT_NE(static_cast<int>(Verdict::kAccepted),
              static_cast<int>(ClassifyInstallFolder(FullLongPath(spelled), folders)))
        << path;
    EXPECT_FALSE(IsAccepted(spelled)) << path;
  }
  EXPECT_FALSE(IsAccepted(L"C:\\"));
  // The folders added for downloads, media, the public profile and the
  // temporary files.
  const KNOWNFOLDERID* const kKnownFolders[] = {&FOLDERID_Downloads, &FOLDERID_Public,
                                                &FOLDERID_PublicDownloads, &FOLDERID_PublicMusic};
  for (const KNOWNFOLDERID* id : kKnownFolders) {
    PWSTR path = nullptr;
    // KF_FLAG_DONT_VERIFY yields the path even if the folder does not exist; a folder the system
    // cannot report is skipped, and CoTaskMemFree accepts the null left behind.
    if (SUCCEEDED(::SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) {
      EXPECT_FALSE(IsAccepted(path)) << path;
    }
    ::CoTaskMemFree(path);
  }
  wchar_t temp[MAX_PATH + 1] = {};
  // GetTempPathW returns a path with a trailing separator and possibly short names; FullLongPath
  // makes it comparable with the long-form folders.
  ASSERT_NE(0u, ::GetTempPathW(MAX_PATH + 1, temp));
  EXPECT_NE(static_cast<int>(Verdict::kAccepted),
            static_cast<int>(ClassifyInstallFolder(FullLongPath(temp), folders)));
}

TEST(InstallFolderGuardTest, AcceptsOnlyAFolderHoldingTheProductOrTheUninstaller) {
  ScratchFolder scratch;
  const std::wstring empty = scratch.Child(L"empty");
  const std::wstring product = scratch.Child(L"product");
  const std::wstring decoy = scratch.Child(L"decoy");
  ASSERT_TRUE(MakeFolders(empty));
  ASSERT_TRUE(MakeFolders(product));
  // A folder bearing the executable's name must not count: the product's executable has to be a
  // file.
  ASSERT_TRUE(MakeFolders(decoy + L"\\Pomerix.exe"));  // A folder, not the program.
  ASSERT_TRUE(WriteTestFile(product + L"\\Pomerix.exe"));

  EXPECT_FALSE(IsAccepted(empty));
  EXPECT_FALSE(IsAccepted(decoy));
  EXPECT_TRUE(IsAccepted(product));
  // This test program plays the running uninstaller: it counts in its own
  // folder only, never in a folder further up.
  const std::wstring own_folder = GetModuleFolder();
  // Accepted without any product executable, because it is the folder this program runs from.
  EXPECT_TRUE(IsAccepted(own_folder));
  // Drops the last component to get the parent folder.
  const std::wstring parent = own_folder.substr(0, own_folder.find_last_of(L'\\'));
  VerifiedFolder opened;
  // The one-argument form takes the module folder as program folder; the parent holds no product
  // executable, so its own check refuses it with kNotProductFolder.
  EXPECT_EQ(static_cast<int>(Verdict::kNotProductFolder),
            static_cast<int>(CheckInstallFolder(parent, &opened)))
      << parent;
}

// A link anywhere along the path is refused on the object, whatever the text
// says; so is a folder named through a device form.
TEST(InstallFolderGuardTest, RefusesAFolderReachedThroughALinkOrADevicePath) {
  ScratchFolder scratch;
  const std::wstring real = scratch.Child(L"real");
  ASSERT_TRUE(MakeFolders(real + L"\\product"));
  ASSERT_TRUE(WriteTestFile(real + L"\\product\\Pomerix.exe"));
  ASSERT_TRUE(WriteTestFile(real + L"\\product\\data.bin"));
  // Links are made through the host's file system; without a Unix path for the scratch folder the
  // test cannot build one.
  if (removal_testing::UnixPathOf(real).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";
  const std::wstring junction = scratch.Child(L"j");
  // A relative link placed beside the target, so the junction's own text shows no sign of "real".
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("real", junction));

  VerifiedFolder opened;
  EXPECT_EQ(static_cast<int>(Verdict::kThroughLink),
            static_cast<int>(CheckInstallFolder(junction + L"\\product", &opened)));
  // A link as the folder itself is refused as well as one on a parent component.
  EXPECT_EQ(static_cast<int>(Verdict::kThroughLink),
            static_cast<int>(CheckInstallFolder(junction, &opened)));
  EXPECT_EQ(static_cast<int>(Verdict::kDeviceOrShare),
            static_cast<int>(CheckInstallFolder(L"\\\\.\\" + real + L"\\product", &opened)));
  // substr(2) drops the drive letter and colon, naming the same folder through the local admin
  // share.
  EXPECT_EQ(static_cast<int>(Verdict::kDeviceOrShare),
            static_cast<int>(CheckInstallFolder(
                L"\\\\localhost\\C$" + real.substr(2) + L"\\product", &opened)));
  RemovalOutcome outcome;
  EXPECT_EQ(static_cast<int>(Verdict::kThroughLink),
            static_cast<int>(RemoveInstallFolder(junction + L"\\product\\", &outcome)));
  // The refused removal has left the real files in place.
  EXPECT_TRUE(PathExists(real + L"\\product\\data.bin"));
  // The real folder itself passes, as the uninstaller's own folder.
  EXPECT_EQ(static_cast<int>(Verdict::kAccepted),
            static_cast<int>(
                CheckInstallFolder(real + L"\\product", real + L"\\product", &opened)));
  // Releases the folder opened by the acceptance before the next check.
  opened = VerifiedFolder();  // closes it
  // The uninstaller's own folder reached through a link is not taken for the
  // folder the link leads to.
  EXPECT_EQ(static_cast<int>(Verdict::kNotProgramFolder),
            static_cast<int>(
                CheckInstallFolder(real + L"\\product", junction + L"\\product", &opened)));
  removal_testing::RemoveUnixLink(junction);
}

TEST(InstallFolderGuardTest, RemoveInstallFolderRemovesOnlyAcceptedFolders) {
  ScratchFolder scratch;
  const std::wstring stranger = scratch.Child(L"stranger");
  const std::wstring product = scratch.Child(L"product");
  ASSERT_TRUE(MakeFolders(stranger + L"\\docs"));
  ASSERT_TRUE(WriteTestFile(stranger + L"\\docs\\letter.txt"));
  ASSERT_TRUE(MakeFolders(product + L"\\skin"));
  ASSERT_TRUE(WriteTestFile(product + L"\\Pomerix.exe"));
  ASSERT_TRUE(WriteTestFile(product + L"\\skin\\main.xml"));

  RemovalOutcome outcome;
  EXPECT_EQ(static_cast<int>(Verdict::kNotProductFolder),
            static_cast<int>(RemoveInstallFolder(stranger + L"\\", stranger, &outcome)));
  EXPECT_EQ(static_cast<int>(Verdict::kEmpty),
            static_cast<int>(RemoveInstallFolder(L"", product, &outcome)));
  // Not the folder this program runs from.
  EXPECT_EQ(static_cast<int>(Verdict::kNotProgramFolder),
            static_cast<int>(RemoveInstallFolder(product + L"\\", &outcome)));
  EXPECT_TRUE(PathExists(product + L"\\skin\\main.xml"));
  // A ".." spelling is accepted and the folder removed.
  EXPECT_EQ(static_cast<int>(Verdict::kAccepted),
            static_cast<int>(RemoveInstallFolder(product + L"\\skin\\..\\", product, &outcome)));
  // The folder is now gone, so the same call reports kMissing.
  EXPECT_EQ(static_cast<int>(Verdict::kMissing),
            static_cast<int>(RemoveInstallFolder(product, product, &outcome)));

  EXPECT_TRUE(PathExists(stranger + L"\\docs\\letter.txt"));
  EXPECT_FALSE(PathExists(product));
}

// The settings name the install folder, but only the folder the running
// uninstaller was installed in (it and its companion) is removed: the same
// object in whatever spelling, never another folder that also looks like the
// product's.
TEST(InstallFolderGuardTest, AcceptsTheInstallPathOnlyWhenItIsTheProgramsOwnFolder) {
  ScratchFolder scratch;
  const std::wstring product = scratch.Child(L"Pomerix");
  const std::wstring vendor = scratch.Child(L"Vendor");
  for (const std::wstring& folder : {product, vendor}) {
    ASSERT_TRUE(MakeFolders(folder + L"\\sub"));
    ASSERT_TRUE(WriteTestFile(folder + L"\\Pomerix.exe"));
  }
  // When the call fails, short_form stays empty and that case falls back to the plain path.
  wchar_t short_form[MAX_PATH] = {};
  ::GetShortPathNameW(product.c_str(), short_form, MAX_PATH);
  struct Case {
    std::wstring install_path;
    std::wstring program_folder;
    Verdict verdict;
  } cases[] = {
      {product, product, Verdict::kAccepted},
      {product + L"\\", product, Verdict::kAccepted},
      {product + L"\\sub\\..", product + L"\\", Verdict::kAccepted},
      {L"\\\\?\\" + product, product, Verdict::kAccepted},
      {short_form[0] ? std::wstring(short_form) : product, product, Verdict::kAccepted},
      {product, vendor, Verdict::kNotProgramFolder},
      {vendor, product, Verdict::kNotProgramFolder},
      {product, product + L"\\sub", Verdict::kNotProgramFolder},
      {product + L"\\sub", product, Verdict::kNotProductFolder},  // its own verdict first
      {product, scratch.Child(L"missing"), Verdict::kNotProgramFolder},
      {product, L"", Verdict::kNotProgramFolder},
      {product, L"\\\\.\\" + product, Verdict::kNotProgramFolder},
      {scratch.Child(L"missing"), product, Verdict::kNotProgramFolder},
  };
  for (const Case& c : cases) {
    VerifiedFolder opened;
    EXPECT_EQ(static_cast<int>(c.verdict),
              static_cast<int>(CheckInstallFolder(c.install_path, c.program_folder, &opened)))
        << c.install_path << " run from " << c.program_folder;
    // The handle is filled only on acceptance, so every refusal leaves |opened| invalid.
    EXPECT_EQ(c.verdict == Verdict::kAccepted, opened.handle.is_valid()) << c.install_path;
  }
  // Without a program folder named: this test program's own folder, which
  // is neither of the two.
  VerifiedFolder opened;
  EXPECT_EQ(static_cast<int>(Verdict::kNotProgramFolder),
            static_cast<int>(CheckInstallFolder(product, &opened)));
  EXPECT_EQ(static_cast<int>(Verdict::kAccepted),
            static_cast<int>(CheckInstallFolder(GetModuleFolder(), &opened)));
}

}  // namespace
