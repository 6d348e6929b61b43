#ifndef BASE_ENVIRONMENT_H_
#define BASE_ENVIRONMENT_H_

#include <string_view>

namespace base {

// Access to the process environment, which child processes inherit. Names and
// values are UTF-8 and are stored as wide text.
class ProcessEnvironment {
 public:
  ProcessEnvironment() = default;
  ProcessEnvironment(const ProcessEnvironment&) = delete;
  ProcessEnvironment& operator=(const ProcessEnvironment&) = delete;

  // Sets |name| to |value| and returns whether Windows accepted it. An empty
  // value sets the variable to the empty string; it does not remove it.
  bool SetVariable(std::string_view name, std::string_view value);
};

}  // namespace base

#endif  // BASE_ENVIRONMENT_H_
