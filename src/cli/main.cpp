// inhibition-sim: series, sweeps, replays, summaries and fits of the
// inhibition model from the command line. See inhibition-sim --help.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const inhibition::cli::Console console{std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) != 0,
                                         inhibition::cli::LocaleDecimalSeparator()};
  return inhibition::cli::RunCommandLine(arguments, console);
}
