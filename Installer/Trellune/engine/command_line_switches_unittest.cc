/*
 * Checks CommandLineSwitches in five ways. A table of single arguments is compared with the one
 * entry, or none, that each leaves behind. Has is checked for case-blind matching, and the map for
 * case-sensitive keys that keep their first value. SplitPieces is checked on its own, and Parse
 * against this test process's real command line.
 */
#include "engine/command_line_switches.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// One argument and what it leaves in the switches: one key with its value,
// or nothing at all.
struct ArgumentCase {
  const wchar_t* argument;
  bool stored;
  const wchar_t* key;
  const wchar_t* value;
};
// The helper builds a case that must leave exactly one entry with this key and value.
ArgumentCase Stored(const wchar_t* argument, const wchar_t* key, const wchar_t* value) {
  return {argument, true, key, value};
}
// Key and value stay null because the loop stops at the emptiness check before reading them.
ArgumentCase Ignored(const wchar_t* argument) { return {argument, false, nullptr, nullptr}; }

TEST(CommandLineSwitchesTest, ArgumentsBecomeKeysAndValues) {
  // "=value" splits into {"", "value"}, which is two pieces, so it is stored under an empty key.
  // "unstall==" becomes "unstall===" after the appended "=", which yields {"unstall", "", ""}.
  const ArgumentCase cases[] = {
      Stored(L"unstall", L"unstall", L""),
      Stored(L"UNSTALL", L"UNSTALL", L""),
      Stored(L"unstall=1", L"unstall", L"1"),
      Stored(L"unstall=", L"unstall", L""),
      Stored(L"C:\\Program Files\\Pomerix\\Sweepora.exe",
             L"C:\\Program Files\\Pomerix\\Sweepora.exe", L""),
      Stored(L"=value", L"", L"value"),
      Ignored(L"unstall==x"),  // three pieces
      Ignored(L"a=b=c"),       // three pieces
      Ignored(L"unstall=="),   // three pieces
      Ignored(L""),
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.argument);
    // A fresh object for each case, so the size check sees only this argument's entry.
    CommandLineSwitches switches;
    switches.AddArgument(c.argument);
    if (!c.stored) {
      EXPECT_TRUE(switches.switches().empty());
      continue;
    }
    // ASSERT rather than EXPECT, so that begin() is never dereferenced on an empty map.
    ASSERT_EQ(1u, switches.switches().size());
    EXPECT_EQ(c.key, switches.switches().begin()->first);
    EXPECT_EQ(c.value, switches.switches().begin()->second);
  }
}

TEST(CommandLineSwitchesTest, HasIgnoresCaseAndValues) {
  CommandLineSwitches switches;
  switches.AddArgument(L"UnStAlL=yes");
  EXPECT_TRUE(switches.Has(L"unstall"));
  EXPECT_TRUE(switches.Has(L"UNSTALL"));
  // Has looks only at the map's keys; "yes" is stored as a value.
  EXPECT_FALSE(switches.Has(L"yes"));      // values are not keys
  EXPECT_FALSE(switches.Has(L"unstal"));   // no prefix match
  EXPECT_FALSE(switches.Has(L"unstall2"));
}

TEST(CommandLineSwitchesTest, RepeatedKeyKeepsFirstValueAndKeysAreCaseSensitive) {
  CommandLineSwitches switches;
  switches.AddArgument(L"mode=first");
  switches.AddArgument(L"mode=second");
  // The std::map keys compare case-sensitively, so "MODE" becomes a second key rather than a
  // repeat of "mode", giving two entries.
  switches.AddArgument(L"MODE=third");
  EXPECT_EQ(L"first", switches.GetValue(L"mode"));
  EXPECT_EQ(L"third", switches.GetValue(L"MODE"));
  EXPECT_EQ(2u, switches.switches().size());
}

TEST(CommandLineSwitchesTest, SplitPiecesCutsAtEveryEquals) {
  using Pieces = std::vector<std::wstring>;
  EXPECT_EQ(Pieces({L"a"}), CommandLineSwitches::SplitPieces(L"a"));
  EXPECT_EQ(Pieces({L"a", L"b"}), CommandLineSwitches::SplitPieces(L"a=b"));
  EXPECT_EQ(Pieces({L"a", L""}), CommandLineSwitches::SplitPieces(L"a="));
  EXPECT_EQ(Pieces({L"a", L"", L"b"}), CommandLineSwitches::SplitPieces(L"a==b"));
}

// Parse reads this very process's command line, the program path included.
TEST(CommandLineSwitchesTest, ParseReadsProcessCommandLine) {
  // Splits the command line independently of Parse to learn argv[0], the program path, which Parse
  // stores as a key with an empty value.
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(nullptr, argv);
  std::wstring program = argv[0];
  LocalFree(argv);

  CommandLineSwitches switches;
  switches.Parse();
  EXPECT_TRUE(switches.Has(program));
  // This holds only while the test runner is started without an "unstall" argument.
  EXPECT_FALSE(switches.Has(L"unstall"));
}

}  // namespace
