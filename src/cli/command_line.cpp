/*
 * Carries a parsed command line through one run, a series or a replay, and turns the outcome into
 * an exit status. RunCommandLine parses the options, settles the decimal separator and has
 * ParametersPass try the parameter texts before a command opens its output. The command then opens
 * its files, runs while watching StopSignals, flushes what it wrote and reports on the error
 * stream. Usage, draws and output errors are thrown up to RunCommandLine, whereas a failed
 * reaction comes back inside the result and is reported after the flush.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/plain_numbers.h"
#include "cli/progress_bar.h"
#include "cli/replay.h"
#include "cli/series_runner.h"
#include "cli/session_ports.h"
#include "cli/stop_signals.h"
#include "model/error_box_text.h"
#include "model/errors.h"
#include "series/reaction_session.h"

namespace inhibition::cli {
namespace {

constexpr std::string_view kProgram = "inhibition-sim: ";

// The check that the first click runs, with the window's messages. A value
// beyond the largest double fails it too: its error is printed in their turn.
// The window's creation runs here first, so a separator under which it fails
// stops the run before any worker repeats it.
bool ParametersPass(const Options& options, std::string_view decimalSeparator, std::ostream& err) {
  StreamReporter reporter(err);
  try {
    ReactionSession session({.input = options.parameterTexts,
                             .reporter = reporter,
                             .keeping = PointKeeping::StartOnly},
                            std::string(decimalSeparator));
    return session.CheckParameters(reporter);
  } catch (const ApplicationError& error) {
    err << ErrorBoxWords(error) << '\n';
    return false;
  }
}

// Opening empties an existing file, so call this after the checks that can still refuse the run.
// Binary mode keeps line ends as they are written on every platform.
std::ofstream OpenForWriting(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  if (!file) {
    throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
  }
  return file;
}

// A stream's failure bits stay set, so this one test also catches an earlier write that failed.
// Without it a full disk would pass for success, because closing a file in its destructor reports
// nothing.
void Conclude(std::ostream& out, const char* what) {
  if (!out.flush()) {
    throw OutputError(std::string("could not write the ") + what);
  }
}

// hardware_concurrency gives 0 when the number is unknown, and the maximum turns that into one
// worker.
unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// With no reactions there is nothing to average, so the statistics are left out. The seed is
// printed in either case, as a run seeded by the clock could not be repeated without it.
void WriteSummary(std::ostream& err, const ReactionTimeSummary& summary, std::uint32_t seed) {
  err << "reactions: " << summary.count << '\n';
  if (summary.count > 0) {
    err << "mean reaction time: " << RoundTrip(summary.mean) << '\n'
        << "standard deviation: " << RoundTrip(summary.StandardDeviation()) << '\n'
        << "minimum: " << RoundTrip(summary.minimum) << '\n'
        << "maximum: " << RoundTrip(summary.maximum) << '\n'
        << "stationary mean: " << RoundTrip(summary.stationaryMean) << '\n';
  }
  err << "seed: " << seed << '\n';
}

int RunSeriesCommand(const Options& options, std::string_view decimalSeparator,
                     const Console& console) {
  // The two paths are compared before either is opened, since opening would already have emptied
  // the file.
  RefuseSharedOutput(options.outputPath, options.tracePath);
  std::ofstream outputFile;
  std::ofstream traceFile;
  if (options.outputPath) outputFile = OpenForWriting(*options.outputPath);
  if (options.tracePath) traceFile = OpenForWriting(*options.tracePath);
  std::ostream& csv = options.outputPath ? outputFile : console.out;
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  const SeriesRunSettings settings{options.seriesCount, options.reactionsPerSeries,
                                   options.jobs.value_or(DefaultJobs()), SeededDraws(seed),
                                   options.maxPasses};
  std::optional<ProgressBar> bar;
  const StopSignals stopSignals;
  SeriesOutputs outputs{csv, options.tracePath ? &traceFile : nullptr, {},
                        [&stopSignals] { return stopSignals.Received() != 0; }};
  if (console.errIsTerminal) {
    // Both factors are 64 bits wide before they are multiplied: 100000 series of 100000 reactions
    // make 10000000000, which 32 bits cannot hold.
    bar.emplace(console.err, std::uint64_t{settings.seriesCount} *
                                 static_cast<std::uint64_t>(settings.reactionsPerSeries));
    outputs.progress = [&bar](std::uint64_t done, std::int64_t runningPasses) {
      bar->Show(done, ProgressBar::Clock::now(), runningPasses);
    };
  }
  const SeriesRunResult result =
      RunSeries(options.parameterTexts, decimalSeparator, settings, outputs);
  // Flushed before the summary, so that a failed write throws and no summary is printed for an
  // incomplete file.
  Conclude(csv, "CSV");
  if (options.tracePath) Conclude(traceFile, "trace");
  bar.reset();
  WriteSummary(console.err, result.summary, seed);
  // Tested before the failure, so a run that has both is reported as stopped.
  if (result.stopped) return ReportStopped(console.err, stopSignals.Received());
  if (result.failure) {
    // The index counts from 0 and the message from 1: index 0 is printed as series 1.
    console.err << "series " << result.failure->seriesIndex + std::uint64_t{1} << ", reaction "
                << result.failure->reaction << ": " << result.failure->message << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

std::vector<double> ReadDrawsFrom(const std::string& path, std::istream& standardInput) {
  if (path == "-") {
    return ReadDraws(standardInput);
  }
  std::ifstream file(path);
  if (!file) {
    throw UsageError("cannot read '" + path + "': " + std::strerror(errno));
  }
  return ReadDraws(file);
}

int RunReplayCommand(const Options& options, std::string_view decimalSeparator,
                     const Console& console) {
  // The draws are read to the end before the output is opened, so unreadable draws leave an
  // existing output file as it was.
  std::vector<double> draws = ReadDrawsFrom(options.drawsPath, console.in);
  std::ofstream outputFile;
  if (options.outputPath) outputFile = OpenForWriting(*options.outputPath);
  std::ostream& out = options.outputPath ? outputFile : console.out;
  const StopSignals stopSignals;
  // The callback ends a replay by throwing. ReactionAbandoned has to be caught in this function,
  // since RunCommandLine has no handler for it.
  const PassBudget passes{options.maxPasses, [&stopSignals](std::int64_t) {
                            if (stopSignals.Received() != 0) throw ReactionAbandoned{};
                          }};
  ReplayOutcome outcome;
  try {
    outcome = Replay(options.parameterTexts, decimalSeparator, draws, options.startLevel, out,
                     passes);
  } catch (const ReactionAbandoned&) {
    Conclude(out, "output");
    return ReportStopped(console.err, stopSignals.Received());
  }
  Conclude(out, "output");
  if (outcome.failure) {
    console.err << *outcome.failure << '\n';
    return kExitFailed;
  }
  if (outcome.unusedDraws > 0) {
    console.err << kProgram << "draws left unused: " << outcome.unusedDraws << '\n';
  }
  return kExitOk;
}

}  // namespace

int RunCommandLine(std::span<const std::string> arguments, const Console& console) {
  Options options;
  try {
    options = ParseOptions(arguments);
  } catch (const UsageError& error) {
    console.err << kProgram << error.what() << " (see inhibition-sim --help)\n";
    return kExitUsage;
  }
  if (options.help) {
    console.out << HelpText();
    return kExitOk;
  }
  const std::string decimalSeparator =
      options.decimalSeparator.value_or(console.localeDecimalSeparator);
  if (!ParametersPass(options, decimalSeparator, console.err)) {
    return kExitUsage;
  }
  try {
    return options.command == Command::Series
               ? RunSeriesCommand(options, decimalSeparator, console)
               : RunReplayCommand(options, decimalSeparator, console);
  } catch (const UsageError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitUsage;
  } catch (const DrawsError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitUsage;
  } catch (const OutputError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitFailed;
  }
}

// Adopts the locale of the user's environment for the whole process, which also changes how C
// functions such as printf and strtod treat the decimal separator. The text is copied into the
// returned string because later locale calls may overwrite localeconv's buffer.
std::string LocaleDecimalSeparator() {
  std::setlocale(LC_ALL, "");
  const char* point = std::localeconv()->decimal_point;
  return point != nullptr && *point != '\0' ? point : ".";
}

}  // namespace inhibition::cli
