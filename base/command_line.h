#ifndef BASE_COMMAND_LINE_H_
#define BASE_COMMAND_LINE_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// A parsed command line: the program, the switches and the plain arguments.
//
// Switch syntax: an element that starts with "--", "-" or "/" (the first of
// these that matches) and is longer than that prefix. The name is the text up
// to the first "=" and the value the text after it (empty without "="). Names
// are stored narrowed to 8 bits and lower-cased, without prefix; the last value
// given for a name wins. A bare "--" ends switch parsing: it and everything
// after it are plain arguments.
//
// One instance describes the process (InitFromProcess/Current); others can be
// built from any text, which is how the parsing is tested.
class ProcessCommandLine {
 public:
  using SwitchMap = std::map<std::string, std::wstring>;

  // Splits |command_line| as CommandLineToArgvW does after trimming it; a
  // text that is empty after trimming gives an empty command line (no
  // program). Only a text with quotes after the program name is handed to
  // CommandLineToArgvW itself (see SplitWithoutQuotes).
  static ProcessCommandLine FromString(std::wstring_view command_line);

  // Splits |text| into |argv| as CommandLineToArgvW does and returns true when
  // it holds no quote after the program name, the only kind of text whose
  // rules are this simple: the program is the text up to the first blank or
  // tab, or, when it starts with a quote, up to the next quote; after it,
  // runs of blanks and tabs separate the arguments, and backslashes are
  // plain characters. Returns false for any other text (|argv| is then
  // unspecified). Spares the launcher the shell library at an ordinary start.
  static bool SplitWithoutQuotes(std::wstring_view text, std::vector<std::wstring>* argv);

  // Builds from an already split argument vector (program first).
  explicit ProcessCommandLine(const std::vector<std::wstring>& argv);
  ProcessCommandLine() = default;

  // Creates the process command line from GetCommandLineW() and returns true;
  // when it already exists, keeps it and returns false. The object lives until
  // the process ends. Not thread-safe: called once at start-up.
  static bool InitFromProcess();

  // The process command line; InitFromProcess must have run.
  static const ProcessCommandLine& Current();

  bool SwitchPresent(std::string_view name) const;
  // The value of the switch, or the empty string when it is absent.
  std::wstring SwitchValue(std::string_view name) const;

  const std::wstring& program() const { return program_; }
  const SwitchMap& switches() const { return switches_; }
  // Program, then the switches (lower-cased names with their prefix and
  // "=value" when the value is not empty), then the plain arguments.
  const std::vector<std::wstring>& argv() const { return argv_; }
  // The plain arguments only, in order.
  std::vector<std::wstring> GetArgs() const;

 private:
  void AppendSwitch(std::wstring_view prefix, const std::string& name, const std::wstring& value);

  std::wstring program_;
  SwitchMap switches_;
  std::vector<std::wstring> argv_;
  // Index in argv_ where the next switch goes: after the program and the
  // switches so far, ahead of the plain arguments.
  size_t begin_args_ = 1;
};

}  // namespace base

#endif  // BASE_COMMAND_LINE_H_
