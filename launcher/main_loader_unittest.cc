#include "launcher/main_loader.h"

#include <gtest/gtest.h>

namespace main_loader {
namespace {

TEST(MainLoaderTest, IsValidVersion) {
  struct Case {
    std::wstring text;
    bool expected;
  } cases[] = {
      {L"1", true},
      {L"0", true},
      {L"1.2", true},
      {L"2.0.7.1651", true},
      {L"65535.0.65535", true},
      {L" 1 . 2 ", true},  // pieces are trimmed
      {L"\t3\n", true},
      {L"", false},
      {L" ", false},
      {L".", false},
      {L"1.", false},
      {L".1", false},
      {L"1..2", false},
      {L"00", false},
      {L"01.2", false},
      {L"1.02", false},
      {L"+1", false},
      {L"-1", false},
      {L"65536", false},
      {L"4294967296", false},
      {L"abc", false},
      {L"1.2a", false},
      {L"1 2", false},
      {L"..\\evil", false},
      {L"1\\2", false},
      {L"1/2", false},
      {L"C:\\x", false},
      // Characters whose low byte is a digit or a dot are not digits or dots.
      {L"1.\u0132", false},     // low byte '2'
      {L"1\u012E2", false},     // low byte '.'
      {L"\uFF11", false},       // fullwidth one
      {L"1\u00A0", false},      // wide white space is not trimmed away
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsValidVersion(c.text)) << "\"" << std::string(c.text.begin(), c.text.end()) << "\"";
}

TEST(MainLoaderTest, VersionFolderIsInsideTheExecutableFolder) {
  EXPECT_EQ(L"C:\\Program Files\\Pomerix\\1.2\\Framework.dll",
            VersionedLibraryFile(L"C:\\Program Files\\Pomerix", L"1.2"));
  EXPECT_EQ(L"C:\\1.2\\Framework.dll", VersionedLibraryFile(L"C:\\", L"1.2"));
}

}  // namespace
}  // namespace main_loader
