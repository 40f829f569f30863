#include "cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "cli/distribution_summary.h"
#include "cli/options.h"
#include "cli/plain_numbers.h"
#include "cli/progress_bar.h"
#include "cli/replay.h"
#include "cli/series_runner.h"
#include "cli/session_ports.h"
#include "cli/summarize.h"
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

std::ofstream OpenForWriting(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  if (!file) {
    throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
  }
  return file;
}

void Conclude(std::ostream& out, const char* what) {
  if (!out.flush()) {
    throw OutputError(std::string("could not write the ") + what);
  }
}

unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

void WriteSummaryCsv(std::ostream& out, const DistributionSummary& summary) {
  std::string text(kSummaryCsvHeader);
  text += '\n';
  AppendSummaryFields(text, summary);
  text += '\n';
  out << text;
  Conclude(out, "summary");
}

int RunSeriesCommand(const Options& options, std::string_view decimalSeparator,
                     const Console& console) {
  std::ofstream outputFile;
  std::ofstream traceFile;
  std::ofstream summaryFile;
  if (options.outputPath) outputFile = OpenForWriting(*options.outputPath);
  if (options.tracePath) traceFile = OpenForWriting(*options.tracePath);
  if (options.summaryPath) summaryFile = OpenForWriting(*options.summaryPath);
  std::ostream& csv = options.outputPath ? outputFile : console.out;
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  const ShardBlock block = BlockOf(options.seriesCount, options.shard);
  const SeriesRunSettings settings{.seriesCount = block.size,
                                   .reactionsPerSeries = options.reactionsPerSeries,
                                   .jobs = options.jobs.value_or(DefaultJobs()),
                                   .draws = SeededDraws(seed),
                                   .firstSeries = block.first};
  std::optional<ProgressBar> bar;
  SeriesOutputs outputs{.csv = csv,
                        .trace = options.tracePath ? &traceFile : nullptr,
                        .withHeader = options.shard.index == 1};
  if (console.errIsTerminal) {
    bar.emplace(console.err, std::uint64_t{settings.seriesCount} *
                                 static_cast<std::uint64_t>(settings.reactionsPerSeries));
    outputs.progress = [&bar](std::uint64_t done) { bar->Show(done); };
  }
  SeriesRunResult result = RunSeries(options.parameterTexts, decimalSeparator, settings, outputs);
  Conclude(csv, "CSV");
  if (options.tracePath) Conclude(traceFile, "trace");
  bar.reset();
  const DistributionSummary summary =
      Summarize(std::move(result.reactionTimes), result.summary.stationaryMean);
  WriteSummaryLines(console.err, summary);
  console.err << "seed: " << seed << '\n';
  if (options.summaryPath) WriteSummaryCsv(summaryFile, summary);
  if (result.failure) {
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
  std::vector<double> draws = ReadDrawsFrom(options.drawsPath, console.in);
  std::ofstream outputFile;
  if (options.outputPath) outputFile = OpenForWriting(*options.outputPath);
  std::ostream& out = options.outputPath ? outputFile : console.out;
  const ReplayOutcome outcome =
      Replay(options.parameterTexts, decimalSeparator, std::move(draws), options.startLevel, out);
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

int RunSummarizeCommand(const Options& options, const Console& console) {
  ReadRows rows;
  for (const std::string& path : options.rowsPaths) {
    if (path == "-") {
      ReadSeriesRows(console.in, "standard input", rows);
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      throw UsageError("cannot read '" + path + "': " + std::strerror(errno));
    }
    ReadSeriesRows(file, path, rows);
  }
  std::ofstream summaryFile;
  if (options.summaryPath) summaryFile = OpenForWriting(*options.summaryPath);
  const DistributionSummary summary = Summarize(std::move(rows.reactionTimes), rows.stationaryMean);
  WriteSummaryLines(console.out, summary);
  Conclude(console.out, "summary");
  if (options.summaryPath) WriteSummaryCsv(summaryFile, summary);
  return kExitOk;
}

int RunCommand(const Options& options, std::string_view decimalSeparator,
               const Console& console) {
  switch (options.command) {
    case Command::Series:
      return RunSeriesCommand(options, decimalSeparator, console);
    case Command::Replay:
      return RunReplayCommand(options, decimalSeparator, console);
    case Command::Summarize:
      return RunSummarizeCommand(options, console);
  }
  return kExitUsage;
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
  if (options.command != Command::Summarize &&
      !ParametersPass(options, decimalSeparator, console.err)) {
    return kExitUsage;
  }
  try {
    return RunCommand(options, decimalSeparator, console);
  } catch (const UsageError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitUsage;
  } catch (const DrawsError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitUsage;
  } catch (const RowsError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitUsage;
  } catch (const OutputError& error) {
    console.err << kProgram << error.what() << '\n';
    return kExitFailed;
  }
}

std::string LocaleDecimalSeparator() {
  std::setlocale(LC_ALL, "");
  const char* point = std::localeconv()->decimal_point;
  return point != nullptr && *point != '\0' ? point : ".";
}

}  // namespace inhibition::cli
