#include "base/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

namespace base {
namespace {

using Args = std::vector<std::wstring>;
using Switches = ProcessCommandLine::SwitchMap;

TEST(CommandLineTest, ParsesSwitchesAndArguments) {
  struct Case {
    const wchar_t* command_line;
    Switches switches;
    Args args;
  } cases[] = {
      // Every prefix sets the same, lower-cased switch; the value keeps case.
      {L"p.exe --recover-version=1.2", {{"recover-version", L"1.2"}}, {}},
      {L"p.exe -Recover-Version=1.2", {{"recover-version", L"1.2"}}, {}},
      {L"p.exe /RECOVER-VERSION=1.2", {{"recover-version", L"1.2"}}, {}},
      {L"p.exe --Mode=Fast", {{"mode", L"Fast"}}, {}},
      // Only the first "=" separates name and value.
      {L"p.exe --a=b=c", {{"a", L"b=c"}}, {}},
      {L"p.exe --flag --empty=", {{"flag", L""}, {"empty", L""}}, {}},
      // The last value given wins, whatever prefix it came with.
      {L"p.exe -x=1 /X=2 --x=3", {{"x", L"3"}}, {}},
      // Prefixes alone are plain arguments.
      {L"p.exe - /", {}, {L"-", L"/"}},
      // A bare "--" ends switches: it and all later elements are arguments.
      {L"p.exe --a=1 plain -- --b=2 /c", {{"a", L"1"}}, {L"plain", L"--", L"--b=2", L"/c"}},
      // Quoting is the shell's rule; the value keeps inner spaces.
      {L"p.exe \"--dir=C:\\Program Files\\x\" \"two words\"", {{"dir", L"C:\\Program Files\\x"}},
       {L"two words"}},
      // Elements are trimmed of white space.
      {L"p.exe \" --t=v \"", {{"t", L"v"}}, {}},
      {L"  p.exe  ", {}, {}},
  };
  for (const Case& c : cases) {
    ProcessCommandLine line = ProcessCommandLine::FromString(c.command_line);
    EXPECT_EQ(L"p.exe", line.program()) << c.command_line;
    EXPECT_EQ(c.switches, line.switches()) << c.command_line;
    EXPECT_EQ(c.args, line.GetArgs()) << c.command_line;
  }
}

// The split without the shell library gives what the system's own
// CommandLineToArgvW gives, and leaves to it every text it cannot split so.
TEST(CommandLineTest, SplitsAsTheSystemDoes) {
  const struct {
    const wchar_t* text;
    bool without_quotes;
  } cases[] = {
      {L"p.exe", true},
      {L"C:\\Program Files\\Pomerix\\Pomerix.exe", true},
      {L"\"C:\\Program Files\\Pomerix\\Pomerix.exe\" --recover-version=1.2 plain", true},
      {L"\"C:\\a b\\p.exe\"--x=1\t\ty   z\\ \\\\w\\", true},
      {L"\"C:\\no closing quote\\p.exe --x", true},
      {L"\"\" a", true},
      {L"p.exe a\tb\r\nc", true},
      {L"p.exe \"two words\" x", false},
      {L"p.exe a\\\"b \\\\\"c d\"", false},
      {L"\"p.exe\" \"\"\"x\"\"\"", false},
      {L"p\"q r\".exe s", false},
  };
  for (const auto& c : cases) {
    int count = 0;
    wchar_t** system = CommandLineToArgvW(c.text, &count);
    ASSERT_NE(nullptr, system) << c.text;
    const Args expected(system, system + count);
    LocalFree(system);
    Args argv;
    EXPECT_EQ(c.without_quotes, ProcessCommandLine::SplitWithoutQuotes(c.text, &argv)) << c.text;
    if (c.without_quotes) {
      EXPECT_EQ(expected, argv) << c.text;
    }
    EXPECT_EQ(expected, ProcessCommandLine::FromString(c.text).argv()) << c.text;
  }
}

TEST(CommandLineTest, RebuiltArgvPutsSwitchesAheadOfArguments) {
  ProcessCommandLine line = ProcessCommandLine::FromString(L"p.exe first /Alpha=One -- --late -B");
  EXPECT_EQ(Args({L"p.exe", L"/alpha=One", L"first", L"--", L"--late", L"-B"}), line.argv());
  line = ProcessCommandLine::FromString(L"p.exe one -Flag two --v=1");
  EXPECT_EQ(Args({L"p.exe", L"-flag", L"--v=1", L"one", L"two"}), line.argv());
}

TEST(CommandLineTest, LooksUpNamesWithoutRegardToCase) {
  ProcessCommandLine line = ProcessCommandLine::FromString(L"p.exe --Recover-Version=abc");
  EXPECT_TRUE(line.SwitchPresent("recover-version"));
  EXPECT_TRUE(line.SwitchPresent("RECOVER-VERSION"));
  EXPECT_EQ(L"abc", line.SwitchValue("Recover-Version"));
  EXPECT_FALSE(line.SwitchPresent("recover"));
  EXPECT_EQ(L"", line.SwitchValue("missing"));
}

TEST(CommandLineTest, EmptyTextGivesEmptyCommandLine) {
  for (const wchar_t* text : {L"", L" \t "}) {
    ProcessCommandLine line = ProcessCommandLine::FromString(text);
    EXPECT_EQ(L"", line.program());
    EXPECT_TRUE(line.switches().empty());
    EXPECT_TRUE(line.argv().empty());
  }
}

TEST(CommandLineTest, InitFromProcessOnlyOnce) {
  EXPECT_TRUE(ProcessCommandLine::InitFromProcess());
  const ProcessCommandLine* first = &ProcessCommandLine::Current();
  const std::wstring program = first->program();
  EXPECT_EQ(ProcessCommandLine::FromString(GetCommandLineW()).program(), program);
  EXPECT_FALSE(program.empty());
  EXPECT_FALSE(ProcessCommandLine::InitFromProcess());
  EXPECT_EQ(first, &ProcessCommandLine::Current());
  EXPECT_EQ(program, ProcessCommandLine::Current().program());
}

}  // namespace
}  // namespace base
