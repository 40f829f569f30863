// The tool's command line and its draw reader: any arguments are read or
// refused with a usage error, any input is read as draws or refused, and a
// replay of the draws read from standard input runs to its end. Runs that
// would write files or could run long (series) are parsed, not run.
//
// Input: the arguments after the program's name, each ended by a zero byte;
// what follows the last zero byte is standard input.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "study/runs/replay.h"

namespace {

// Passes a fuzzed replay may run: enough for every draw an input can hold.
constexpr std::int64_t kMostPasses = 100'000;

bool SafeToRun(const inhibition::cli::Options& options) {
  return options.command == inhibition::cli::Command::Replay && options.drawsPath == "-" &&
         !options.outputPath && options.help == inhibition::cli::Options::Help::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos;) {
    arguments.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  const std::string input(bytes);

  std::istringstream draws(input);
  try {
    inhibition::study::ReadDraws(draws);
  } catch (const inhibition::study::DrawsError&) {
  }

  inhibition::cli::Options options;
  try {
    options = inhibition::cli::ParseOptions(arguments);
  } catch (const inhibition::cli::UsageError&) {
    return 0;
  }
  if (!SafeToRun(options)) return 0;
  arguments.push_back("--max-passes=" + std::to_string(kMostPasses));
  std::istringstream in(input);
  std::ostringstream out, err;
  inhibition::cli::RunCommandLine(arguments, {in, out, err});
  return 0;
}
