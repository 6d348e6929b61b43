#include "engine/command_line_switches.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(CommandLineSwitchesTest, ArgumentsBecomeKeysAndValues) {
  struct Case {
    const wchar_t* argument;
    bool stored;
    const wchar_t* key;
    const wchar_t* value;
  } cases[] = {
      {L"unstall", true, L"unstall", L""},
      {L"UNSTALL", true, L"UNSTALL", L""},
      {L"unstall=1", true, L"unstall", L"1"},
      {L"unstall=", true, L"unstall", L""},
      {L"C:\\Program Files\\Pomerix\\Sweepora.exe", true,
       L"C:\\Program Files\\Pomerix\\Sweepora.exe", L""},
      {L"=value", true, L"", L"value"},
      {L"unstall==x", false, nullptr, nullptr},   // three pieces
      {L"a=b=c", false, nullptr, nullptr},        // three pieces
      {L"unstall==", false, nullptr, nullptr},    // three pieces
      {L"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    CommandLineSwitches switches;
    switches.AddArgument(c.argument);
    if (!c.stored) {
      EXPECT_TRUE(switches.switches().empty());
      continue;
    }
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
  EXPECT_FALSE(switches.Has(L"yes"));      // values are not keys
  EXPECT_FALSE(switches.Has(L"unstal"));   // no prefix match
  EXPECT_FALSE(switches.Has(L"unstall2"));
}

TEST(CommandLineSwitchesTest, RepeatedKeyKeepsFirstValueAndKeysAreCaseSensitive) {
  CommandLineSwitches switches;
  switches.AddArgument(L"mode=first");
  switches.AddArgument(L"mode=second");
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
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(nullptr, argv);
  std::wstring program = argv[0];
  LocalFree(argv);

  CommandLineSwitches switches;
  switches.Parse();
  EXPECT_TRUE(switches.Has(program));
  EXPECT_FALSE(switches.Has(L"unstall"));
}

}  // namespace
