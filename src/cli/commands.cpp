/*
 * Turns the tool's arguments into one command's run and an exit status. RunCommandLine hands them
 * to RunArguments, which parses them and maps thrown errors to a line and a status; RunOptions
 * then answers help or checks the parameter texts, and RunCommand picks the function for the
 * command. Those functions share a pattern: check the named files together, read the input, let
 * the study layer compute, write the rows, and choose the status last. Options and Console are
 * passed down by const reference, and a StopSignals object local to the running command is polled
 * through callbacks, so an interrupted run can still write what it has. Settings, callbacks and
 * progress bars refer to locals of the command, so the order of declarations matters.
 */
#include "cli/commands.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "cli/options.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"
#include "cli/stop_signals.h"
#include "model/errors.h"
#include "series/error_box_text.h"
#include "series/reaction_session.h"
#include "study/common/data_text.h"
#include "study/common/input_file.h"
#include "study/common/output_error.h"
#include "study/common/parameter_check.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "study/engine/seeds.h"
#include "study/engine/series_runner.h"
#include "study/experiment/experiment_groups.h"
#include "study/experiment/experiment_rows.h"
#include "study/fit/fit.h"
#include "study/fit/fit_data.h"
#include "study/fit/fit_request.h"
#include "study/fit/fit_row.h"
#include "study/fit/fit_space.h"
#include "study/formats/summarize_rows.h"
#include "study/formats/summary_text.h"
#include "study/requests/request_limits.h"
#include "study/runs/replay.h"
#include "study/runs/sweep_runner.h"
#include "study/stats/distribution.h"
#include "study/svg/fit_plot.h"
#include "study/svg/histogram_svg.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

constexpr std::string_view kProgram = "inhibition-sim: ";

// Writes a line of messages as a terminal may show it: the texts that the
// parameters' messages repeat may hold control bytes and bytes of no UTF-8.
void WriteLine(std::ostream& err, std::string_view line) { err << PrintableText(line) << '\n'; }

// Writes the tool's line about what ended it; returns the exit status.
int Refuse(std::ostream& err, std::string_view message, int status) {
  // The status is just passed through. A caller that wants the line but no exit, such as
  // NoteFullStops or a failed group in RunFitByCommand, gives 0 and drops the result.
  WriteLine(err, std::string(kProgram) + std::string(message));
  return status;
}

// After texts that failed under a decimal separator other than ".": names
// the parameters whose texts have "." (the start texts of c1 and c0 have)
// and the option that reads them.
void NoteFullStops(const Options& options, std::string_view decimalSeparator, std::ostream& err) {
  // With "." as the separator, a full stop in a text is not the mismatch that this note explains.
  if (decimalSeparator == ".") return;
  std::vector<std::string_view> labels;
  for (const ParameterId id : kParameterOrder) {
    if (options.parameterTexts.Text(id).find('.') != std::string::npos) {
      labels.push_back(ParameterLabel(id));
    }
  }
  if (labels.empty()) return;
  std::string named(labels.front());
  // Joins the labels as a sentence does. With A, B and C, i = 1 adds ", B" and i = 2, the last,
  // adds " and C": "A, B and C". Two labels give "A and B", and one is left as it is.
  for (std::size_t i = 1; i < labels.size(); ++i) {
    named += (i + 1 == labels.size() ? " and " : ", ") + std::string(labels[i]);
  }
  Refuse(err,
         named + (labels.size() == 1 ? " has a text" : " have texts") +
             " with '.' while the decimal separator is " + Quoted(decimalSeparator) +
             (options.decimalSeparator ? "" : ", the locale's") +
             ": --decimal-separator . reads them",
         0);
}

// The check that the first click runs, with the window's messages, before
// any worker repeats it.
bool ParametersPass(const Options& options, std::string_view decimalSeparator, std::ostream& err) {
  const CheckedTexts checked = CheckTexts(options.parameterTexts, decimalSeparator);
  // Messages are written whether or not the check passed, and without the program's prefix; a
  // failure alone adds the note about full stops.
  for (const std::string& message : checked.messages) WriteLine(err, message);
  if (!checked.passed) NoteFullStops(options, decimalSeparator, err);
  return checked.passed;
}

// Writes what `out` holds back; throws OutputError naming `what`, and why
// when the system says, when it cannot.
void Conclude(std::ostream& out, const char* what) {
  // Cleared so that a value left by an earlier call is not given as the reason. The stream keeps
  // its failed state, so a write that failed before this point is caught here too; errno may then
  // still be 0, and the message goes without a reason.
  errno = 0;
  if (!out.flush()) {
    throw OutputError(std::string("could not write the ") + what +
                      (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
  }
}

// A file written as a stream of lines (rows, trace lines), or standard
// output when no path is given. A write that fails leaves whole lines.
class StreamedFile {
 public:
  StreamedFile(const std::optional<std::string>& path, std::ostream& standardOutput)
      : path_(path), standardOutput_(standardOutput) {
    // The file is opened on construction, which is why the commands that use this type call
    // CheckFiles before they make one. Without a path, file_ stays unopened and Stream() gives the
    // other stream.
    if (path_) file_ = OpenForWriting(*path_);
  }
  std::ostream& Stream() { return path_ ? file_ : standardOutput_; }
  // Writes what the stream holds back; throws OutputError naming `what` when
  // it cannot.
  void Conclude(const char* what) { cli::Conclude(Stream(), what); }
  // After a failed write: closes the file and cuts what it holds after its
  // last whole line.
  void CutToWholeLines() {
    // What has gone to standard output cannot be taken back, so there is nothing to cut.
    if (!path_) return;
    // Closed before the cut, so that nothing the stream still buffers reaches the file after it.
    file_.close();
    cli::CutToWholeLines(*path_);
  }

 private:
  std::optional<std::string> path_;
  // Not owned, so it must outlive this object. It need not be the real standard output:
  // RunSeriesCommand passes a string stream for a trace that was not asked for.
  std::ostream& standardOutput_;
  std::ofstream file_;
};

// Runs `run`; when a write fails, the streamed files are cut to whole lines
// before the error goes on.
template <typename Run>
auto CuttingToWholeLines(std::initializer_list<StreamedFile*> files, const Run& run) {
  // `run` must include the final Conclude calls, because buffered lines may fail to be written
  // only at the flush. Other exceptions pass through with the files untouched.
  try {
    return run();
  } catch (const OutputError&) {
    // Each listed file is cut, not just the one whose write failed, since the error does not say
    // which stream it came from in a form this code reads.
    for (StreamedFile* file : files) file->CutToWholeLines();
    throw;
  }
}

void MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories reports no error for a folder that already exists, so an existing folder is
  // accepted and its contents stay.
  if (error || !std::filesystem::is_directory(path)) {
    throw UsageError("cannot make the folder '" + path +
                     "': " + (error ? error.message() : "not a folder"));
  }
}

// A cause other than Input gives the failed status, so a cause added to StudyError later lands
// there unless it is handled here.
int ExitStatus(StudyError::Cause cause) {
  return cause == StudyError::Cause::Input ? kExitUsage : kExitFailed;
}

// Builds a table of one header line and one row, each ended by a newline, as a complete text,
// because WriteWholeFile takes its contents in one piece.
std::string SummaryCsv(const DistributionSummary& summary) {
  std::string text(kSummaryCsvHeader);
  text += '\n';
  AppendSummaryFields(text, summary);
  text += '\n';
  return text;
}

// The parameter texts, and the seed that the reactions drew with.
std::string RunDescription(const ParameterInput& texts, std::uint32_t seed) {
  std::string line;
  for (const ParameterId id : kParameterOrder) {
    // The texts appear as they were given, not as parsed numbers. Each pair ends with a space, so
    // the seed follows directly: "A=1 B=2 (seed 7)" for labels A and B.
    line += std::string(ParameterLabel(id)) + "=" + texts.Text(id) + " ";
  }
  return line + "(seed " + std::to_string(seed) + ")";
}

void WriteHistogram(const std::string& path, std::span<double> times,
                    const DistributionSummary& summary, const std::string& title,
                    const std::string& subtitle) {
  // Drawn in memory first, so an error during the layout or the drawing comes before the file is
  // touched.
  std::ostringstream svg;
  WriteHistogramSvg(svg,
                    LayOutHistogram(times, summary.moments.stationaryMean, summary.moments.Mean()),
                    title, subtitle);
  WriteWholeFile(path, svg.str(), "histogram");
}

std::string TimesTitle(std::uint64_t count) {
  return "Distribution of " + std::to_string(count) + " reaction times";
}

// Standard output as a file that the command writes, named for messages by
// what it carries there.
NamedFile StandardOutputFor(const char* what) {
  return NamedFile{.option = what, .path = "", .use = NamedFile::Use::StandardOutput};
}

// The rows' file, standard output when none is given.
NamedFile RowsFile(const Options& options, NamedFile::Use use = NamedFile::Use::Write) {
  // `use` applies to a named file; standard output keeps its own use. The default suits commands
  // that stream rows as they arrive, while a fit passes WriteWhole because its rows are written in
  // one go at the end.
  return options.outputPath
             ? NamedFile{.option = "--output", .path = *options.outputPath, .use = use}
             : StandardOutputFor("the CSV");
}

void AddIfGiven(std::vector<NamedFile>& files, const char* option,
                const std::optional<std::string>& path,
                NamedFile::Use use = NamedFile::Use::Write) {
  if (path) files.push_back({.option = option, .path = *path, .use = use});
}

int RunSeriesCommand(const Options& options, std::string_view decimalSeparator,
                     const Console& console) {
  std::vector<NamedFile> files = {RowsFile(options)};
  AddIfGiven(files, "--trace", options.tracePath);
  AddIfGiven(files, "--summary", options.summaryPath, NamedFile::Use::WriteWhole);
  AddIfGiven(files, "--histogram", options.histogramPath, NamedFile::Use::WriteWhole);
  // The files are listed and checked together before the StreamedFile objects below open the first
  // of them. A new output option of this command belongs in the list above this call.
  CheckFiles(files);
  StreamedFile csv(options.outputPath, console.out);
  // Stands in for the trace file when --trace is absent, so that Conclude and the cutting treat
  // both files alike. Nothing is written to it, as outputs.trace is then null. It is declared
  // before `trace`, which keeps a reference to it.
  std::ostringstream noTrace;
  StreamedFile trace(options.tracePath, noTrace);
  // Without --seed the clock gives one. The same value feeds the draws and the series seeds and is
  // printed after the run, so that the run can be repeated with --seed.
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  // A shard runs its own block of the series. The block's first series goes into the settings
  // along with its size, so the runner knows where in the whole run the block lies.
  const ShardBlock block = BlockOf(options.seriesCount, options.shard);
  const SeriesRunSettings settings{.seriesCount = block.size,
                                   .reactionsPerSeries = options.reactionsPerSeries,
                                   .jobs = options.jobs.value_or(DefaultJobs()),
                                   .draws = SeededDraws(seed),
                                   .maxPasses = options.maxPasses,
                                   .maxSeconds = options.maxSeconds,
                                   .firstSeries = block.first,
                                   .precision = options.precision,
                                   .seeds = SeriesSeeds(seed)};
  // Declared before `outputs`, whose progress callback refers to it. It stays empty when standard
  // error is not a terminal, and the callback is then left unset.
  std::optional<ProgressBar> bar;
  const StopSignals stopSignals;
  // Shard 1 alone writes the header, so the shards' outputs joined in order have a single one.
  // stopRequested refers to stopSignals, which therefore has to be declared first.
  SeriesOutputs outputs{.csv = csv.Stream(),
                        .trace = options.tracePath ? &trace.Stream() : nullptr,
                        .withHeader = options.shard.index == 1,
                        .stopRequested = [&stopSignals] { return stopSignals.Received() != 0; }};
  if (console.errIsTerminal) {
    // The series count is widened before the multiplication, so the product is taken in 64 bits:
    // 100000 series of 50000 reactions make 5000000000, more than 32 bits can hold.
    bar.emplace(console.err, std::uint64_t{settings.seriesCount} *
                                 static_cast<std::uint64_t>(settings.reactionsPerSeries));
    outputs.progress = [&bar](std::uint64_t done, std::int64_t runningPasses) {
      bar->Show(done, ProgressBar::Clock::now(), runningPasses);
    };
  }
  SeriesRunResult result = CuttingToWholeLines({&csv, &trace}, [&] {
    SeriesRunResult run = RunSeries(options.parameterTexts, decimalSeparator, settings, outputs);
    csv.Conclude("CSV");
    trace.Conclude("trace");
    return run;
  });
  // The bar is ended before the summary lines, since both go to standard error.
  bar.reset();
  const DistributionSummary summary = WithQuantiles(result.summary, result.reactionTimes);
  WriteSummaryLines(console.err, summary);
  console.err << "seed: " << seed << '\n';
  // Reached after a stop or a failed reaction as well: the summary and the histogram then describe
  // the reactions that the result holds, and the status is settled afterwards.
  if (options.summaryPath) WriteWholeFile(*options.summaryPath, SummaryCsv(summary), "summary");
  if (options.histogramPath) {
    WriteHistogram(*options.histogramPath, result.reactionTimes, summary,
                   TimesTitle(summary.moments.count), RunDescription(options.parameterTexts, seed));
  }
  // Tested before the failure, so a run that was both stopped and failed is reported as stopped.
  if (result.stopped) return ReportStopped(console.err, stopSignals.Received());
  if (result.failure) {
    WriteLine(console.err, result.failure->Line());
    return kExitFailed;
  }
  return kExitOk;
}

int RunReplayCommand(const Options& options, std::string_view decimalSeparator,
                     const Console& console) {
  const std::vector<NamedFile> files = {
      {.option = "--draws", .path = options.drawsPath, .use = NamedFile::Use::Read},
      RowsFile(options)};
  CheckFiles(files);
  std::vector<double> draws;
  ReadInput(options.drawsPath, &console.in,
            [&draws](std::istream& in, const std::string&) { draws = ReadDraws(in); });
  // Opened after the draws have been read, so an exception while reading them ends the command
  // before the output file is opened.
  std::ofstream outputFile;
  if (options.outputPath) outputFile = OpenForWriting(*options.outputPath);
  std::ostream& out = options.outputPath ? outputFile : console.out;
  const StopSignals stopSignals;
  const ReplayLimits limits{
      .maxPasses = options.maxPasses,
      .maxSeconds = options.maxSeconds,
      .stopRequested = [&stopSignals] { return stopSignals.Received() != 0; }};
  ReplayText text(out);
  ReplayOutcome outcome;
  try {
    outcome =
        Replay(options.parameterTexts, decimalSeparator, draws, options.startLevel, text, limits);
  } catch (const ReactionAbandoned&) {
    // What was written before the reaction was abandoned is flushed first, so the output keeps the
    // part that was replayed.
    Conclude(out, "output");
    return ReportStopped(console.err, stopSignals.Received());
  }
  Conclude(out, "output");
  // The output is flushed before this, so a failed write of the text is reported ahead of a failed
  // reaction.
  if (outcome.failure) {
    WriteLine(console.err, *outcome.failure);
    return kExitFailed;
  }
  // Leftover draws are worth a note but are no error: the status stays kExitOk.
  if (outcome.unusedDraws > 0) {
    console.err << kProgram << "draws left unused: " << outcome.unusedDraws << '\n';
  }
  return kExitOk;
}

// Draws each point's histogram in DIR/point-P.svg, P padded to the width of
// the grid's last point number so that the files sort in grid order.
std::function<void(const PointOutcome&)> PointHistograms(const std::filesystem::path& dir,
                                                         const ParameterGrid& grid,
                                                         std::uint32_t seed) {
  // The width comes from the whole grid, not from this shard's block, so files that several shards
  // put in one folder still sort together.
  const std::size_t digits = std::to_string(grid.PointCount()).size();
  // The grid is captured by reference and must outlive the returned function; RunSweepCommand
  // declares it first. The folder, the seed and the width are copied.
  return [dir, &grid, seed, digits](const PointOutcome& done) {
    std::string number = std::to_string(done.point + 1);
    // done.point counts from 0 and the file numbers from 1. In a grid of 120 points the width is
    // 3, so point 6 becomes "7", gets two zeros and is written to point-007.svg. The subtraction
    // cannot wrap, as the number is at most the point count.
    number.insert(0, digits - number.size(), '0');
    // The subtitle carries the point's own seed from PointSeed, not the sweep's, so it names the
    // seed that belongs to the drawn reactions.
    WriteHistogram(
        (dir / ("point-" + number + ".svg")).string(), done.reactionTimes, done.summary,
        "Point " + std::to_string(done.point + 1) + ": " + TimesTitle(done.summary.moments.count),
        RunDescription(grid.Point(done.point), PointSeed(seed, done.point)));
  };
}

int RunSweepCommand(const Options& options, std::string_view decimalSeparator,
                    const Console& console) {
  std::vector<NamedFile> files = {RowsFile(options)};
  AddIfGiven(files, "--histograms", options.histogramsDir, NamedFile::Use::Folder);
  CheckFiles(files);
  const ParameterGrid grid(options.parameterTexts, decimalSeparator);
  const ShardBlock points = BlockOf(grid.PointCount(), options.shard);
  // Checks the size of this shard's block rather than of the whole grid, so a large sweep can be
  // split. It runs before the folder is made and the CSV is opened.
  CheckSweepSize(points.size, options.seriesCount);
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  // Left empty when no histograms are asked for, and handed to the sweep as it is.
  std::function<void(const PointOutcome&)> histograms;
  if (options.histogramsDir) {
    MakeFolder(*options.histogramsDir);
    histograms = PointHistograms(*options.histogramsDir, grid, seed);
  }
  StreamedFile csv(options.outputPath, console.out);
  const SweepSettings settings{.seriesPerPoint = options.seriesCount,
                               .reactionsPerSeries = options.reactionsPerSeries,
                               .jobs = options.jobs.value_or(DefaultJobs()),
                               .seed = seed,
                               .maxPasses = options.maxPasses,
                               .maxSeconds = options.maxSeconds,
                               .points = points,
                               .precision = options.precision};
  const StopSignals stopSignals;
  SweepOutputs outputs{.csv = csv.Stream(),
                       .withHeader = options.shard.index == 1,
                       .pointDone = std::move(histograms),
                       .stopRequested = [&stopSignals] { return stopSignals.Received() != 0; }};
  std::optional<ProgressBar> bar;
  if (console.errIsTerminal) {
    bar.emplace(console.err, points.size, ProgressBar::Clock::now(), "points");
    outputs.progress = [&bar](std::uint64_t done) { bar->Show(done); };
  }
  const SweepResult result = CuttingToWholeLines({&csv}, [&] {
    const SweepResult sweep = RunSweep(grid, decimalSeparator, settings, outputs);
    csv.Conclude("CSV");
    return sweep;
  });
  bar.reset();
  console.err << "points: " << result.pointsWritten << '\n'
              << "points that failed: " << result.pointsFailed << '\n'
              << "seed: " << seed << '\n';
  if (result.stopped) return ReportStopped(console.err, stopSignals.Received());
  // A failed point does not end the sweep by an error here: it is counted, the counts and the seed
  // are printed, and the status tells of it at the end.
  if (result.pointsFailed == 0) return kExitOk;
  // RunOptions does not check a sweep's texts beforehand, so this note comes after points have
  // failed. It adds nothing if the separator is "." or no text has a full stop.
  NoteFullStops(options, decimalSeparator, console.err);
  return kExitFailed;
}

int RunSummarizeCommand(const Options& options, const Console& console) {
  std::vector<NamedFile> files;
  for (const std::string& path : options.rowsPaths) {
    files.push_back({.option = "FILE", .path = path, .use = NamedFile::Use::Read});
  }
  files.push_back(StandardOutputFor("the summary"));
  AddIfGiven(files, "--summary", options.summaryPath, NamedFile::Use::WriteWhole);
  CheckFiles(files);
  // One object collects the rows of the files in the order given, so the result is a single
  // summary over all of them, not one for each file.
  ReadRows rows;
  for (const std::string& path : options.rowsPaths) {
    ReadInput(path, &console.in, [&rows](std::istream& in, const std::string& name) {
      ReadSeriesRows(in, name, rows);
    });
  }
  const DistributionSummary summary = Summarize(rows.reactionTimes, rows.stationaryMean);
  // The summary is this command's product and goes to standard output. RunSeriesCommand writes the
  // same lines to standard error, because its standard output may be carrying the CSV.
  WriteSummaryLines(console.out, summary);
  Conclude(console.out, "summary");
  if (options.summaryPath) WriteWholeFile(*options.summaryPath, SummaryCsv(summary), "summary");
  return kExitOk;
}

// The names of the --data inputs, as messages and the plot give them.
std::vector<std::string> DataNames(const Options& options) {
  std::vector<std::string> names;
  for (const std::string& path : options.dataPaths) names.push_back(InputName(path));
  return names;
}

ObservedTimes ReadObservedData(const Options& options, const DataColumns& columns,
                               std::istream& standardInput) {
  ObservedFiles files = ReadObservedFiles(options.dataPaths, columns, &standardInput);
  // Applied before the count check, so that CheckEnoughTimes sees the data with the short times
  // already unscored.
  if (options.minTime) files.times.UnscoreShorterThan(*options.minTime);
  CheckEnoughTimes(files.times, files.names);
  // The times are a member of a local object, which a plain return would copy; the move avoids
  // copying the data.
  return std::move(files.times);
}

FitSettings FitSettingsFor(const Options& options, std::string_view decimalSeparator,
                           const ObservedTimes& data, std::uint32_t seed) {
  // The settings depend on the data as well as on the options, so a grouped fit calls this through
  // a callback with the times it is given, while decimal separator and seed stay the same for all
  // groups.
  FitRequest request;
  request.free = options.freeList;
  request.bounds = options.boundsList;
  request.texts = options.parameterTexts;
  request.timeScale = options.timeScale;
  request.simulation.decimalSeparator = decimalSeparator;
  request.simulation.seed = seed;
  request.simulation.jobs = options.jobs.value_or(DefaultJobs());
  // A fit has a limit of its own, fitMaxPasses; the other commands that simulate use maxPasses.
  request.simulation.maxPasses = options.fitMaxPasses;
  request.simulation.precision = options.precision;
  request.simulations = options.simulations;
  request.evaluations = options.evaluations;
  request.starts = options.starts;
  request.objective = *FitObjectiveNamed(options.objectiveName);
  return study::FitSettingsFor(request, data);
}

std::string BestNote(double best) {
  // snprintf cuts a value too long for the buffer and still ends the text. The value is rounded to
  // three places: 12.34567 gives "best objective 12.346" where the locale's decimal point is ".".
  char text[64];
  std::snprintf(text, sizeof text, "best objective %.3f", best);
  return text;
}

std::optional<BootstrapResult> RunBootstrap(const Options& options,
                                            std::span<const FitCondition> conditions,
                                            const FitSettings& settings,
                                            const FitEstimate& estimate, const Console& console,
                                            const std::function<bool()>& stopRequested) {
  // Nothing comes back both when no bootstrap was asked for and when there is no estimate to start
  // from. A caller that must tell the two apart looks at bootstrapReplicates, as RunFitByCommand
  // does.
  if (options.bootstrapReplicates == 0 || !estimate.Estimated()) return std::nullopt;
  std::optional<ProgressBar> bar;
  std::function<void(std::uint32_t)> progress;
  if (console.errIsTerminal) {
    bar.emplace(console.err, options.bootstrapReplicates, ProgressBar::Clock::now(),
                "bootstrap replicates");
    progress = [&bar](std::uint32_t done) { bar->Show(done); };
  }
  return Bootstrap(conditions, settings, estimate, options.bootstrapReplicates, progress,
                   stopRequested);
}

void WriteFitPlot(const std::string& path, const std::vector<std::string>& dataNames,
                  const ObservedTimes& data, const FitRun& run) {
  // Sets the scored part of the observed sessions against sessions computed from the estimate, so
  // the estimate must hold values; both callers test that before they call.
  const FitPicture picture = LayOutFitPicture(data.ScoredPart(data.sessions),
                                              FittedSessions(data, run.settings, run.estimate));
  std::ostringstream svg;
  WriteFitPictureSvg(svg, picture, CaptionOf(run, dataNames));
  WriteWholeFile(path, svg.str(), "plot");
}

// What the fit of one data set gave: the estimate and, when asked for, its bootstrap.
struct FitOutcome {
  FitEstimate estimate;
  std::optional<BootstrapResult> bootstrap;
};

// Fits `data`, with a progress bar on a terminal, bootstraps the estimate
// when asked to, and tells on standard error what the fit notices: sessions
// of one time, parameters at a bound. `lead` comes before each note, and
// before the bar's note of the best objective.
FitOutcome FitAndBootstrap(const Options& options, std::span<const FitCondition> conditions,
                           const FitSettings& settings, const Console& console,
                           const std::function<bool()>& stopRequested, const std::string& lead) {
  // These notes are written before the bar exists, so they do not run into it on the terminal.
  for (const FitCondition& condition : conditions) {
    if (const std::optional<std::string> note = OneTimeSessionsNote(condition.data)) {
      console.err << kProgram << lead << *note << '\n';
    }
  }
  FitCallbacks callbacks{.stopRequested = stopRequested};
  std::optional<ProgressBar> bar;
  if (console.errIsTerminal) {
    bar.emplace(console.err, settings.evaluations, ProgressBar::Clock::now(), "evaluations");
    // Refers to `bar` and `lead`, which both outlive the call of Fit. The note is set before Show,
    // so the bar is drawn with the best objective that belongs to this count.
    callbacks.progress = [&bar, &lead](std::uint64_t done, double best) {
      bar->Note(lead + BestNote(best));
      bar->Show(done);
    };
  }
  FitOutcome outcome{.estimate = Fit(conditions, settings, callbacks), .bootstrap = std::nullopt};
  // The fit's bar has to go before RunBootstrap starts one of its own on the same stream, and
  // before the notes below.
  bar.reset();
  outcome.bootstrap =
      RunBootstrap(options, conditions, settings, outcome.estimate, console, stopRequested);
  if (outcome.estimate.Estimated()) {
    // The option names are passed in because the study layer words the notes, while the names
    // belong to the command line.
    for (const std::string& note : AtBoundNotes(settings, outcome.estimate,
                                                {.bounds = "--bounds", .minTime = "--min-time"})) {
      console.err << kProgram << lead << note << '\n';
    }
  }
  return outcome;
}

// The data files and the rows' file of a fit.
std::vector<NamedFile> FitFiles(const Options& options) {
  std::vector<NamedFile> files;
  for (const std::string& path : options.dataPaths) {
    files.push_back({.option = "--data", .path = path, .use = NamedFile::Use::Read});
  }
  files.push_back(RowsFile(options, NamedFile::Use::WriteWhole));
  return files;
}

void WriteFitRows(const Options& options, const std::string& rows, const Console& console) {
  if (options.outputPath) {
    WriteWholeFile(*options.outputPath, rows, "CSV");
  } else {
    console.out << rows;
    Conclude(console.out, "CSV");
  }
}

std::function<bool()> StopRequestedBy(const StopSignals& stopSignals) {
  // The returned function keeps a reference, so it must not be used after the command's
  // StopSignals object is gone.
  return [&stopSignals] { return stopSignals.Received() != 0; };
}

// --vary only with --condition, and a joint fit not plotted.
void CheckJointOptions(const Options& options) {
  if (options.varyList && !options.conditionColumn) {
    throw UsageError("--vary names the parameters that differ by --condition: name --condition");
  }
  if (options.conditionColumn && options.plotPath) {
    throw UsageError("--plot draws one data set's fit: a joint fit over --condition is not drawn");
  }
}

// fit --by or --condition: each group of the data fitted on its own, one
// after another, with every group checked before the first is fitted; a row
// a group, under one header (shard 1's), each group's plot in a file of its
// own.
int RunFitByCommand(const Options& options, std::string_view decimalSeparator,
                    const Console& console) {
  std::vector<NamedFile> files = FitFiles(options);
  CheckFiles(files);
  DataColumns read = options.dataColumns;
  // The condition column has to be read along with the --by columns, but it is added to a copy:
  // `columns` below stays the --by list, which names the groups and heads the rows, while
  // conditions are told apart within a group.
  if (options.conditionColumn) read.by.push_back(*options.conditionColumn);
  const ObservedTimes data = ReadObservedData(options, read, console.in);
  for (const std::string& warning : data.warnings) console.err << kProgram << warning << '\n';
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  const std::vector<std::string>& columns = options.dataColumns.by;
  const std::vector<ParameterId> varying = options.varyList
                                               ? ParseParameterList(*options.varyList, "--vary")
                                               : std::vector<ParameterId>{};
  const std::vector<ConditionGroup> groups = PrepareFitGroups(
      data, columns, options.conditionColumn, varying, [&](const ObservedTimes& times) {
        return FitSettingsFor(options, decimalSeparator, times, seed);
      });
  // The shard is cut after all groups have been prepared. Each shard therefore numbers the groups
  // alike, and a group that is refused is refused in each of them, whichever block it falls in.
  const ShardBlock block = BlockOf(static_cast<std::uint32_t>(groups.size()), options.shard);
  const auto plotPath = [&](std::size_t group) {
    return GroupPlotPath(*options.plotPath, group + 1, groups.size());
  };
  // The plots' paths need the number of groups, which is known only once the data has been read.
  // So the files are checked a second time, with the plots of this shard's groups added, before
  // the first fit starts.
  if (options.plotPath) {
    for (std::size_t group = block.first; group < block.first + block.size; ++group) {
      files.push_back(
          {.option = "--plot", .path = plotPath(group), .use = NamedFile::Use::WriteWhole});
    }
    CheckFiles(files);
  }
  const StopSignals stopSignals;
  const std::function<bool()> stopRequested = StopRequestedBy(stopSignals);
  const bool bootstrapped = options.bootstrapReplicates > 0;
  // The header is formed from the first group's settings and from whether a bootstrap was asked
  // for, not from whether one succeeded. GroupCsvRow must give the same columns for each group.
  std::string rows = options.shard.index == 1
                         ? GroupCsvHeader(columns, groups.front().settings, bootstrapped)
                         : "";
  bool failed = false;
  for (std::size_t number = block.first; number < block.first + block.size; ++number) {
    const ConditionGroup& group = groups[number];
    const std::string name = GroupName(columns, group.group);
    // Groups count from 1 over the whole data, not over the shard: index 4 of 12 gives "group 5 of
    // 12 (...): ".
    const std::string lead = "group " + std::to_string(number + 1) + " of " +
                             std::to_string(groups.size()) + " (" + name + "): ";
    const std::vector<FitCondition> conditions = ConditionsOf(group);
    const FitOutcome outcome =
        FitAndBootstrap(options, conditions, group.settings, console, stopRequested, lead);
    const BootstrapResult noBootstrap = NoBootstrap(group.settings);
    // Three cases: a bootstrap that ran is used; one that was asked for but gave nothing is
    // replaced by noBootstrap, so the row keeps the columns that the header promises; a null
    // pointer means that none was asked for. noBootstrap is a named local because `run` may point
    // to it until the end of this round.
    const BootstrapResult* bootstrap = outcome.bootstrap ? &*outcome.bootstrap
                                       : bootstrapped    ? &noBootstrap
                                                         : nullptr;
    // One target for each condition, in the same order. The vector is declared before `run`, which
    // is built on it and used below.
    std::vector<FitTarget> targets;
    for (const FitCondition& condition : conditions) {
      targets.emplace_back(condition.data, group.settings.objective);
    }
    const FitRun run{group.settings, targets, outcome.estimate, bootstrap};
    rows += GroupCsvRow(group.group, run);
    if (options.plotPath && !outcome.estimate.values.empty()) {
      std::vector<std::string> names = DataNames(options);
      // The group's name goes after the last input's name, so with a.csv and b.csv the plot names
      // "a.csv" and "b.csv (...)". The list is made afresh for each group, or the names would pile
      // up.
      names.back() += " (" + name + ")";
      WriteFitPlot(plotPath(number), names, group.group.times, run);
    }
    if (outcome.estimate.status == FitStatus::Failed) {
      // A failed group does not end the loop. Its row has already been added, the remaining groups
      // are still fitted, and the failure shows in the final status.
      Refuse(console.err, lead + outcome.estimate.FailureLine(), 0);
      failed = true;
    }
    // Tested after the row and the plot, so the group during which the signal came still has its
    // row; the groups after it get none.
    if (stopSignals.Received() != 0) break;
  }
  // The rows are written once, after the loop, and also after a stop or a failed group. As in the
  // other commands, a stop then outranks a failure in the status.
  WriteFitRows(options, rows, console);
  if (stopSignals.Received() != 0) return ReportStopped(console.err, stopSignals.Received());
  return failed ? kExitFailed : kExitOk;
}

int RunFitCommand(const Options& options, std::string_view decimalSeparator,
                  const Console& console) {
  CheckJointOptions(options);
  // --condition alone takes this way too, even without --by, because a joint fit needs the data
  // prepared as groups with conditions.
  if (!options.dataColumns.by.empty() || options.conditionColumn) {
    return RunFitByCommand(options, decimalSeparator, console);
  }
  if (options.shard.count > 1) {
    throw UsageError(
        "--shard cuts the groups of --by into blocks: fit a whole data set, or name --by");
  }
  std::vector<NamedFile> files = FitFiles(options);
  AddIfGiven(files, "--plot", options.plotPath, NamedFile::Use::WriteWhole);
  CheckFiles(files);
  const ObservedTimes data = ReadObservedData(options, options.dataColumns, console.in);
  for (const std::string& warning : data.warnings) console.err << kProgram << warning << '\n';
  const std::uint32_t seed = options.seed ? *options.seed : ClockSeed();
  const FitSettings settings = FitSettingsFor(options, decimalSeparator, data, seed);
  // Needs the settings, since it takes the number of simulations from them, and comes before the
  // fit begins.
  CheckFitMemory(data, settings.simulations);
  const StopSignals stopSignals;
  // The whole data set is passed as a single condition without a name, so that FitAndBootstrap
  // serves this fit and the grouped one alike.
  const FitCondition whole[] = {{.name = "", .data = data}};
  const FitOutcome outcome =
      FitAndBootstrap(options, whole, settings, console, StopRequestedBy(stopSignals), "");
  const FitEstimate& estimate = outcome.estimate;
  const FitTarget target(data, settings.objective);
  const FitRun run{
      settings, {&target, 1}, estimate, outcome.bootstrap ? &*outcome.bootstrap : nullptr};
  // Written whatever became of the fit, so a stopped or failed one leaves a row as well. The plot
  // needs estimated values and is skipped without them.
  WriteFitRows(options, FitCsvHeader(run) + FitCsvRow(run), console);
  if (options.plotPath && !estimate.values.empty())
    WriteFitPlot(*options.plotPath, DataNames(options), data, run);
  if (stopSignals.Received() != 0) return ReportStopped(console.err, stopSignals.Received());
  if (estimate.status == FitStatus::Failed)
    return Refuse(console.err, estimate.FailureLine(), kExitFailed);
  return kExitOk;
}

int RunCommand(const Options& options, std::string_view decimalSeparator, const Console& console) {
  switch (options.command) {
    case Command::Series:
      return RunSeriesCommand(options, decimalSeparator, console);
    case Command::Sweep:
      return RunSweepCommand(options, decimalSeparator, console);
    case Command::Replay:
      return RunReplayCommand(options, decimalSeparator, console);
    case Command::Summarize:
      return RunSummarizeCommand(options, console);
    case Command::Fit:
      return RunFitCommand(options, decimalSeparator, console);
  }
  // Reached if the command is none of the enumerators. The switch has no default, which lets a
  // compiler warn when a new command lacks a case.
  return kExitUsage;
}

// Runs what the options ask for: the help, or the command after the check
// of its parameter texts.
int RunOptions(const Options& options, const Console& console) {
  // Help comes before the check of the texts, so it is shown even when the parameter texts would
  // not pass.
  if (options.help != Options::Help::None) {
    console.out << HelpText(options);
    Conclude(console.out, "help");
    return kExitOk;
  }
  // The option outranks the locale's separator. The string is a local of this function, which
  // stays alive while the command uses views of it.
  const std::string decimalSeparator =
      options.decimalSeparator.value_or(console.localeDecimalSeparator);
  // A sweep checks the texts of each of its points.
  const bool checksTexts = options.command == Command::Series ||
                           options.command == Command::Replay || options.command == Command::Fit;
  // Summarize skips the check because RunCommand hands it no separator and it simulates nothing
  // from the texts.
  if (checksTexts && !ParametersPass(options, decimalSeparator, console.err)) {
    return kExitUsage;
  }
  return RunCommand(options, decimalSeparator, console);
}

int RunArguments(std::span<const std::string> arguments, const Console& console) {
  Options options;
  // Parsing has a try block of its own, so the pointer to --help is added to errors in the
  // arguments and not to those that a command throws later.
  try {
    options = ParseOptions(arguments);
  } catch (const UsageError& error) {
    return Refuse(console.err, std::string(error.what()) + " (see inhibition-sim --help)",
                  kExitUsage);
  }
  // Errors that end a command: one line, and the status their cause gives.
  try {
    return RunOptions(options, console);
  } catch (const StudyError& error) {
    return Refuse(console.err, error.what(), ExitStatus(error.cause()));
  } catch (const std::bad_alloc&) {
    return Refuse(console.err, kOutOfMemoryMessage, kExitFailed);
  }
}

}  // namespace

int RunCommandLine(std::span<const std::string> arguments, const Console& console) {
  // The last resort: a failure that no layer foresaw ends the tool in one
  // line too, not through std::terminate.
  try {
    return RunArguments(arguments, console);
  } catch (const std::exception& error) {
    return Refuse(console.err, std::string("unexpected error: ") + error.what(), kExitFailed);
  }
}

std::string LocaleDecimalSeparator() {
  // Changes the locale of the whole process, so the decimal point that snprintf writes, as in
  // BestNote, follows it too. setlocale may race with threads that use the locale, so this should
  // be called before others are started.
  std::setlocale(LC_ALL, "");
  const char* point = std::localeconv()->decimal_point;
  // localeconv's text belongs to the C library and may be overwritten by later calls, so it is
  // returned as a string of its own. A null or empty separator becomes ".".
  return point != nullptr && *point != '\0' ? point : ".";
}

}  // namespace inhibition::cli
