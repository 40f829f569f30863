#pragma once

// inhibition-sim's work from its arguments to its exit status, with the
// standard streams passed in.

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace inhibition::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a reaction error, or an output not written
inline constexpr int kExitUsage = 2;   // usage, unreadable draws, or a failed parameter check

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // shows the progress bar of long runs
  std::string localeDecimalSeparator = ".";
};

// Runs the arguments after the program's name; returns the exit status.
int RunCommandLine(std::span<const std::string> arguments, const Console& console);

// The decimal separator of the user's locale, as the window uses it: sets the
// C locale from the environment and reads its decimal point; "." when the
// locale has none.
std::string LocaleDecimalSeparator();

}  // namespace inhibition::cli
