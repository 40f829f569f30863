#pragma once

// The command line of inhibition-sim.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "study/common/parameter_texts.h"
#include "study/common/shard.h"
#include "study/common/stream_ports.h"
#include "study/common/study_error.h"
#include "study/engine/precision.h"
#include "study/engine/run_limits.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"
#include "study/fit/fit_data.h"

namespace inhibition::cli {

enum class Command { Series, Sweep, Replay, Summarize, Fit };

// Passes a reaction may begin unless --max-passes says otherwise.
using study::kDefaultMaxPasses;

struct Options {
  Command command = Command::Series;
  // --help: the overview of the commands, or the help of the one named first.
  enum class Help { None, Overview, OfCommand };
  Help help = Help::None;
  study::ParameterTexts parameterTexts;
  std::optional<std::string> decimalSeparator;      // none: the locale's
  std::optional<std::string> outputPath;            // none: standard output, also for "-"
  std::int64_t maxPasses = kDefaultMaxPasses;       // series, sweep, replay; fit: fitMaxPasses
  std::optional<double> maxSeconds = std::nullopt;  // none: no wall-clock limit
  study::Precision precision =
      study::Precision::Extended;  // series, sweep, fit; replay: extended only
  // series
  std::uint32_t seriesCount = 1;          // also sweep: at each point
  std::int32_t reactionsPerSeries = 100;  // also sweep
  std::optional<std::uint32_t> seed;      // also sweep and fit; none: from the clock
  std::optional<unsigned> jobs;           // also sweep and fit; none: one per core
  std::optional<std::string> tracePath;
  std::optional<std::string> summaryPath;    // series, summarize: the summary as CSV
  study::Shard shard;                        // series, sweep, fit --by: the block to run
  std::optional<std::string> histogramPath;  // series: an SVG histogram
  std::optional<std::string> histogramsDir;  // sweep: an SVG histogram of each point
  // replay
  std::string drawsPath;             // "-": standard input
  std::optional<double> startLevel;  // none: from y0
  // summarize
  std::vector<std::string> rowsPaths;  // "-": standard input
  // fit
  std::vector<std::string> dataPaths;  // "-": standard input
  study::DataColumns dataColumns;
  std::string freeList = std::string(study::kDefaultFreeParameters);
  std::optional<std::string> boundsList;
  std::uint64_t simulations = study::kDefaultFitSimulations;
  std::uint32_t evaluations = study::kDefaultFitEvaluations;
  std::int64_t fitMaxPasses = study::kDefaultFitMaxPasses;
  std::uint32_t bootstrapReplicates = 0;
  std::optional<std::string> plotPath;
  std::uint32_t starts = study::kDefaultFitStarts;
  std::optional<double> timeScale;  // none: the data's
  std::string objectiveName{study::FitObjectiveName(study::FitObjective::QuantilesAndDependence)};
  std::optional<double> minTime;  // times below it are chained but not scored
  // A column whose texts are conditions fitted jointly, and the free
  // parameters (a list such as "c1,c0") that take a value in each; the
  // others are shared.
  std::optional<std::string> conditionColumn;
  std::optional<std::string> varyList;
};

// A command line that cannot be run, or a file named in it that cannot be
// used; what() is one line.
class UsageError : public study::StudyErrorOf<study::StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// Reads the arguments after the program's name. "--help" anywhere asks for
// the help alone: that of the command when the arguments start with one, else
// the overview.
Options ParseOptions(std::span<const std::string> arguments);

// The help that `options` ask for: the overview of the commands, a line each,
// or one command's help, generated from its options' descriptions.
std::string HelpText(const Options& options);

}  // namespace inhibition::cli
