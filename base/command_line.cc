#include "base/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "base/strings/string_util.h"
#include "base/strings/utf_string_conversions.h"

namespace base {

namespace {

constexpr std::wstring_view kSwitchPrefixes[] = {L"--", L"-", L"/"};
constexpr std::wstring_view kSwitchTerminator = L"--";
constexpr wchar_t kValueSeparator = L'=';

// Length of the switch prefix of `arg`, or 0 when `arg` is not a switch. Only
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
  int count = 0;
  wchar_t** args = CommandLineToArgvW(trimmed.c_str(), &count);
  // A failed split leaves the command line empty, as for an empty text.
  if (!args) return ProcessCommandLine();
  std::vector<std::wstring> argv(args, args + count);
  LocalFree(args);
  return ProcessCommandLine(argv);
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
