// The uninstaller's parsed command line: every argument, the program path
// included, split into a key and a value at "=".
#ifndef TRELLUNE_ENGINE_COMMAND_LINE_SWITCHES_H_
#define TRELLUNE_ENGINE_COMMAND_LINE_SWITCHES_H_

#include <map>
#include <string>
#include <vector>

class CommandLineSwitches {
 public:
  CommandLineSwitches();
  ~CommandLineSwitches();

  // Fills the map from the process command line (GetCommandLineW). When the
  // argument vector cannot be obtained the map stays as it was.
  void Parse();

  // Adds one argument: "word" gives key "word" with an empty value,
  // "word=value" gives key "word" with value "value", "word=" gives "word"
  // with an empty value; empty arguments and arguments of three or more
  // "="-separated pieces are ignored. A key already present keeps its first
  // value. Parse() calls this for every argument.
  void AddArgument(const std::wstring& argument);

  // True when some stored key equals |key| ignoring letter case.
  bool Has(const std::wstring& key) const;

  // The value stored under |key| (exact, case-sensitive key), or empty.
  std::wstring GetValue(const std::wstring& key) const;

  // Empties the map.
  void Clear();

  const std::map<std::wstring, std::wstring>& switches() const { return switches_; }

  // Cuts |argument| at every "=" after appending one "=": "a" gives {"a"},
  // "a=b" gives {"a", "b"}, "a=" gives {"a", ""}, "a==b" gives {"a", "", "b"}.
  static std::vector<std::wstring> SplitPieces(const std::wstring& argument);

 private:
  std::map<std::wstring, std::wstring> switches_;
};

#endif  // TRELLUNE_ENGINE_COMMAND_LINE_SWITCHES_H_
