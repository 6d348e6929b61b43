#include "base/command_line.h"

#include <windows.h>

#include <algorithm>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"
#include "base/win/shell32_functions.h"

namespace base {

namespace {

constexpr std::wstring_view kSwitchPrefixes[] = {L"--", L"-", L"/"};
constexpr std::wstring_view kSwitchTerminator = L"--";
constexpr wchar_t kValueSeparator = L'=';
// What separates the arguments of a command line.
constexpr std::wstring_view kArgumentBlanks = L" \t";

// Length of the switch prefix of |arg|, or 0 when |arg| is not a switch. Only
// the first prefix that matches is considered.
size_t SwitchPrefixLength(std::wstring_view arg) {
  for (std::wstring_view prefix : kSwitchPrefixes) {
    if (arg.substr(0, prefix.size()) == prefix) return arg.size() > prefix.size() ? prefix.size() : 0;
  }
  return 0;
}

ProcessCommandLine* g_current = nullptr;

}  // namespace

ProcessCommandLine::ProcessCommandLine(const std::vector<std::wstring>& argv) {
  if (argv.empty()) return;
  program_ = TrimWhitespace(argv[0]);
  argv_.push_back(program_);
  bool parse_switches = true;
  for (size_t i = 1; i < argv.size(); ++i) {
    std::wstring arg = TrimWhitespace(argv[i]);
    if (arg == kSwitchTerminator) parse_switches = false;
    size_t prefix_length = parse_switches ? SwitchPrefixLength(arg) : 0;
    if (prefix_length == 0) {
      argv_.push_back(arg);
      continue;
    }
    std::wstring_view body = std::wstring_view(arg).substr(prefix_length);
    size_t equals = body.find(kValueSeparator);
    std::wstring_view name = body.substr(0, equals);
    std::wstring value = equals == std::wstring_view::npos ? std::wstring() : std::wstring(body.substr(equals + 1));
    AppendSwitch(std::wstring_view(arg).substr(0, prefix_length), ToLowerASCII(WideToASCII(name)), value);
  }
}

void ProcessCommandLine::AppendSwitch(std::wstring_view prefix, const std::string& name,
                                      const std::wstring& value) {
  switches_[name] = value;
  std::wstring element(prefix.empty() ? kSwitchPrefixes[0] : prefix);
  for (char c : name) element.push_back(static_cast<unsigned char>(c));
  if (!value.empty()) {
    element.push_back(kValueSeparator);
    element.append(value);
  }
  argv_.insert(argv_.begin() + static_cast<std::ptrdiff_t>(begin_args_), element);
  ++begin_args_;
}

ProcessCommandLine ProcessCommandLine::FromString(std::wstring_view command_line) {
  std::wstring trimmed = TrimWhitespace(command_line);
  if (trimmed.empty()) return ProcessCommandLine();
  std::vector<std::wstring> argv;
  if (SplitWithoutQuotes(trimmed, &argv)) return ProcessCommandLine(argv);
  win::CommandLineToArgvWFunction split = win::ShellCommandLineToArgvW();
  int count = 0;
  wchar_t** args = split ? split(trimmed.c_str(), &count) : nullptr;
  // A failed split leaves the command line empty, as for an empty text.
  if (!args) return ProcessCommandLine();
  argv.assign(args, args + count);
  LocalFree(args);
  return ProcessCommandLine(argv);
}

bool ProcessCommandLine::SplitWithoutQuotes(std::wstring_view text,
                                            std::vector<std::wstring>* argv) {
  // The program: up to the closing quote when it is quoted, else up to the
  // first blank. The arguments start right after it.
  size_t end;
  size_t rest;
  if (!text.empty() && text[0] == L'"') {
    end = text.find(L'"', 1);
    rest = end == std::wstring_view::npos ? text.size() : end + 1;
    if (end == std::wstring_view::npos) end = text.size();
    argv->assign(1, std::wstring(text.substr(1, end - 1)));
  } else {
    end = std::min(text.find_first_of(kArgumentBlanks), text.size());
    rest = end;
    argv->assign(1, std::wstring(text.substr(0, end)));
    if (argv->front().find(L'"') != std::wstring::npos) return false;
  }
  // Quotes anywhere else, with the backslashes before them, follow rules of
  // their own: those are left to the system.
  std::wstring_view arguments = text.substr(rest);
  if (arguments.find(L'"') != std::wstring_view::npos) return false;
  // Without them, blanks and tabs separate the arguments and every other
  // character is taken as it is.
  size_t at = 0;
  while ((at = arguments.find_first_not_of(kArgumentBlanks, at)) != std::wstring_view::npos) {
    size_t stop = std::min(arguments.find_first_of(kArgumentBlanks, at), arguments.size());
    argv->emplace_back(arguments.substr(at, stop - at));
    at = stop;
  }
  return true;
}

bool ProcessCommandLine::InitFromProcess() {
  if (g_current) return false;
  g_current = new ProcessCommandLine(FromString(GetCommandLineW()));
  return true;
}

const ProcessCommandLine& ProcessCommandLine::Current() {
  return *g_current;
}

bool ProcessCommandLine::SwitchPresent(std::string_view name) const {
  return switches_.count(ToLowerASCII(name)) != 0;
}

std::wstring ProcessCommandLine::SwitchValue(std::string_view name) const {
  auto it = switches_.find(ToLowerASCII(name));
  return it == switches_.end() ? std::wstring() : it->second;
}

std::vector<std::wstring> ProcessCommandLine::GetArgs() const {
  if (argv_.size() <= begin_args_) return {};
  return std::vector<std::wstring>(argv_.begin() + static_cast<std::ptrdiff_t>(begin_args_), argv_.end());
}

}  // namespace base
