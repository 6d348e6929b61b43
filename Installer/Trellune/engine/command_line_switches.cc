/*
 * Turns the process's command line into a key-to-value map. Parse asks Windows to split the line
 * into arguments. AddArgument cuts each argument at "=" through SplitPieces and stores it only
 * when there are one or two pieces. Has walks every key without regard to case, while GetValue
 * uses the map's exact lookup, so a key that Has finds may still give GetValue an empty result.
 */
#include "engine/command_line_switches.h"

#include <windows.h>
#include <shellapi.h>

#include "engine/util/scoped_win.h"

CommandLineSwitches::CommandLineSwitches() = default;
CommandLineSwitches::~CommandLineSwitches() = default;

void CommandLineSwitches::Parse() {
  int count = 0;
  // CommandLineToArgvW returns one block that must be freed with LocalFree. Its first entry is the
  // program path, which therefore also becomes a key.
  ScopedLocalMem<LPWSTR> argv(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv)
    return;
  for (int i = 0; i < count; ++i) {
    if (argv.get()[i])
      AddArgument(argv.get()[i]);
  }
}

void CommandLineSwitches::AddArgument(const std::wstring& argument) {
  if (argument.empty())
    return;
  std::vector<std::wstring> pieces = SplitPieces(argument);
  // For example, "a=b" splits into {"a", "b"} and is stored as "a" with value "b", while "a=b=c"
  // splits into three pieces and is dropped.
  if (pieces.size() == 1)
    switches_.emplace(pieces[0], std::wstring());
  else if (pieces.size() == 2)
    switches_.emplace(pieces[0], pieces[1]);
  // emplace keeps the first value of a repeated key; other counts are noise.
}

bool CommandLineSwitches::Has(const std::wstring& key) const {
  for (const auto& entry : switches_) {
    // Both lengths are passed, so "unstal" never matches "unstall". TRUE makes the comparison
    // ignore letter case.
    if (CompareStringOrdinal(entry.first.c_str(), static_cast<int>(entry.first.size()),
                             key.c_str(), static_cast<int>(key.size()), TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

std::wstring CommandLineSwitches::GetValue(const std::wstring& key) const {
  auto it = switches_.find(key);
  return it == switches_.end() ? std::wstring() : it->second;
}

void CommandLineSwitches::Clear() {
  switches_.clear();
}

std::vector<std::wstring> CommandLineSwitches::SplitPieces(const std::wstring& argument) {
  // The appended "=" closes the last piece, so "a=" ends with an empty piece
  // and "a" is one piece.
  const std::wstring text = argument + L'=';
  std::vector<std::wstring> pieces;
  size_t start = 0;
  // Tracing "a=b": the text "a=b=" has "=" at 1 and 3, giving "a" and then "b". After that, start
  // is 4 and no further "=" is found.
  for (size_t pos = text.find(L'='); pos != std::wstring::npos; pos = text.find(L'=', start)) {
    pieces.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return pieces;
}
