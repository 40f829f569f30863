// inhibition-sim at its edges: files named twice or where nothing can be
// written, full files, memory and threads running out, signals, and inputs
// of any bytes.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/commands.h"
#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"
#include "study/runs/sweep_runner.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using ::testing::EndsWith;
using testing::Fields;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunTool;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// The program run through the shell, "@" in the words standing for the
// test's folder; standard output and error go to files "out" and "err".
class Edges : public testing::ScratchFolder {
 protected:
  std::string Here(std::string words) const {
    for (std::size_t at; (at = words.find('@')) != std::string::npos;) {
      words.replace(at, 1, dir_.string());
    }
    return words;
  }
  // `before` runs in the shell first (limits, traps), `output` takes
  // standard output; returns the exit status.
  int Start(const std::string& arguments, const std::string& before = "",
            const std::string& output = ">@/out") {
    const std::string command = "cd " + dir_.string() + " && (" + before + " LC_ALL=C exec " +
                                INHIBITION_SIM_PATH + " " + Here(arguments) + " </dev/null 2>" +
                                Path("err").string() + " " + Here(output) + ")";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return File("out"); }
  std::string Err() const { return File("err"); }

  // `text` ends with a whole line and, unless `fields` is 0, every line
  // after the header is a CSV row of that many fields.
  static void ExpectWholeRows(const std::string& text, std::size_t fields) {
    if (text.empty()) return;
    EXPECT_EQ(text.back(), '\n');
    if (fields == 0) return;
    const std::vector<std::string> lines = testing::Run::Lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_EQ(Fields(lines[i]).size(), fields) << "line " << i + 1 << ": " << lines[i];
    }
  }
};

// Two outputs, or an input and an output, that are one file: refused before
// anything is opened, the file keeping what it held.
struct SharedFile {
  const char* name;
  std::string arguments;
  std::string message;  // after "inhibition-sim: "
};

class SharedFiles : public Edges, public ::testing::WithParamInterface<SharedFile> {};

TEST_P(SharedFiles, AreRefusedWithNothingTouched) {
  std::ofstream(Path("kept")) << "kept\n";
  fs::create_symlink(Path("kept"), Path("soft"));
  fs::create_symlink(Path("new"), Path("dangling"));
  EXPECT_EQ(Start(GetParam().arguments), kExitUsage);
  EXPECT_EQ(Err(), "inhibition-sim: " + Here(GetParam().message) + "\n");
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(File("kept"), "kept\n");
  EXPECT_FALSE(fs::exists(Path("new")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SharedFiles,
    ::testing::Values(
        SharedFile{"SummaryOverRows", "series --output @/kept --summary @/kept",
                   "--output and --summary name the same file '@/kept'"},
        SharedFile{"HistogramOverRows", "series --output @/new --histogram @/new",
                   "--output and --histogram name the same file '@/new'"},
        SharedFile{"SummaryOverTrace", "series --output @/one --trace @/new --summary @/new",
                   "--trace and --summary name the same file '@/new'"},
        SharedFile{"SummaryOverHistogram",
                   "series --output @/one --summary @/kept --histogram "
                   "@/soft",
                   "--summary and --histogram name the same file '@/soft'"},
        SharedFile{"SummaryToStandardOutputWithTheRows", "series --summary /dev/stdout",
                   "--summary names standard output, where the CSV goes: '/dev/stdout'"},
        SharedFile{"DanglingLinkToTheTrace", "series --output @/dangling --trace @/new",
                   "--output and --trace name the same file '@/new'"},
        SharedFile{"DanglingLinkToTheRows", "series --output @/new --summary @/dangling",
                   "--output and --summary name the same file '@/dangling'"},
        SharedFile{"SummarizeOverItsInput", "summarize @/kept --summary @/soft",
                   "FILE and --summary name the same file '@/soft'"},
        SharedFile{"SweepRowsWhereTheHistogramsFolderGoes",
                   "sweep --output @/new --histograms @/new",
                   "--output and --histograms name the same file '@/new'"},
        SharedFile{"ReplayOverItsDraws", "replay --draws @/kept --output @/soft",
                   "--draws and --output name the same file '@/soft'"},
        SharedFile{"SummarizeOneInputTwice", "summarize @/kept @/soft",
                   "FILE names one file twice: '@/soft'"},
        SharedFile{"SummarizeStandardInputTwice", "summarize - /dev/stdin",
                   "FILE names one file twice: '/dev/stdin'"},
        SharedFile{"FitOneDataFileTwice", "fit --data @/kept @/kept",
                   "--data names one file twice: '@/kept'"},
        SharedFile{"FitPlotOverItsRow", "fit --data @/kept --output @/new --plot @/dangling",
                   "--output and --plot name the same file '@/dangling'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that cannot be written, named after others that can: the others,
// there before, keep what they held.
struct UnwritablePath {
  const char* name;
  std::string arguments;
  std::string message;
};

class UnwritablePaths : public Edges, public ::testing::WithParamInterface<UnwritablePath> {};

TEST_P(UnwritablePaths, AreRefusedBeforeAnyFileIsOpened) {
  std::ofstream(Path("rows.csv")) << "kept\n";
  std::ofstream(Path("trace")) << "kept\n";
  std::ofstream(Path("file")) << "kept\n";
  EXPECT_EQ(Start(GetParam().arguments), kExitUsage);
  EXPECT_EQ(Err(), "inhibition-sim: " + Here(GetParam().message) + "\n");
  EXPECT_EQ(File("rows.csv"), "kept\n");
  EXPECT_EQ(File("trace"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritablePaths,
    ::testing::Values(
        UnwritablePath{"HistogramInAMissingFolder",
                       "series --output @/rows.csv --trace @/trace --histogram /nonexistent/x.svg",
                       "cannot write '/nonexistent/x.svg': No such file or directory"},
        UnwritablePath{"SummaryUnderAFile", "series --output @/rows.csv --summary @/file/s.csv",
                       "cannot write '@/file/s.csv': Not a directory"},
        UnwritablePath{"SummaryIntoAFolder",
                       "series --output @/rows.csv --trace @/trace --summary @",
                       "cannot write '@': Is a directory"},
        UnwritablePath{"HistogramsUnderAFile", "sweep --output @/rows.csv --histograms @/file/dir",
                       "cannot make the folder '@/file/dir': not a folder"},
        UnwritablePath{"SummaryOnTheFullDevice",
                       "series --output @/rows.csv --trace @/trace --summary /dev/full",
                       "cannot write '/dev/full': No space left on device"},
        UnwritablePath{"FitRowOnTheFullDevice", "fit --data @/file --output /dev/full",
                       "cannot write '/dev/full': No space left on device"},
        UnwritablePath{"SummaryToADescriptorNotOpen",
                       "series --output @/rows.csv --trace @/trace --summary /dev/fd/999",
                       "cannot write '/dev/fd/999': Bad file descriptor"},
        UnwritablePath{"HistogramToStandardInput",
                       "series --output @/rows.csv --trace @/trace --histogram /dev/fd/0",
                       "cannot write '/dev/fd/0': Bad file descriptor"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the superuser may write /proc/version, and no one may make a file
// beside it: refused before the run, which would write --output first.
TEST_F(Edges, FileThatCannotBeReplacedIsRefusedBeforeTheRun) {
  std::ofstream(Path("rows.csv")) << "kept\n";
  EXPECT_EQ(Start("series --seed 1 --reactions 3 --output @/rows.csv --summary /proc/version"),
            kExitUsage);
  EXPECT_THAT(Err(), StartsWith("inhibition-sim: cannot write '/proc/version'"));
  EXPECT_EQ(File("rows.csv"), "kept\n");
}

// Outputs named by the paths of the tool's own streams go to those streams,
// after what their files hold, never in place of those files.
struct StreamPath {
  const char* name;
  std::string arguments;
  std::string output;  // the shell's redirection of standard output
  std::string stream;  // "out" or "err"
  std::string start;   // of what the stream's file holds at the end
  std::string end;
};

class StreamPaths : public Edges, public ::testing::WithParamInterface<StreamPath> {};

TEST_P(StreamPaths, AreWrittenToTheirStreams) {
  std::ofstream(Path("out")) << "kept\n";
  std::ofstream data(Path("data.csv"));
  data << "reaction_time\n";
  for (int time = 0; time < 60; ++time) data << 8 + time % 7 << '\n';
  data.close();
  EXPECT_EQ(Start(GetParam().arguments, "", GetParam().output), kExitOk) << Err();
  const std::string held = File(GetParam().stream);
  EXPECT_THAT(held, StartsWith(GetParam().start));
  EXPECT_THAT(held, EndsWith(GetParam().end));
  EXPECT_THAT(Err(), ::testing::Not(HasSubstr("inhibition-sim:")));
}

const std::string kSummaryRow =
    "3,11.147168610909903,2.8703584629269723,9.254794034290775,9.351204102931598,"
    "9.544024240213243,9.73684437749489,11.62205359487455,13.507262812254211,14.449867420944042,"
    "10\n";

INSTANTIATE_TEST_SUITE_P(
    Paths, StreamPaths,
    ::testing::Values(
        StreamPath{"SummaryToAppendedStandardOutput",
                   "series --seed 1 --reactions 3 --output @/rows.csv --summary /dev/stdout",
                   ">>@/out", "out", "kept\ncount,mean,", kSummaryRow},
        StreamPath{"SummaryThroughAPipe",
                   "series --seed 1 --reactions 3 --output @/rows.csv --summary /dev/fd/1",
                   "| cat >>@/out", "out", "kept\ncount,mean,", kSummaryRow},
        StreamPath{"HistogramToStandardError",
                   "series --seed 1 --reactions 3 --output @/rows.csv --histogram /dev/stderr",
                   ">@/out", "err", "reactions: 3\n", "</svg>\n"},
        StreamPath{"RowsToAppendedStandardOutput",
                   "series --seed 1 --reactions 3 --output /proc/self/fd/1", ">>@/out", "out",
                   "kept\nseries,reaction,", ",10\n"},
        StreamPath{"FitRowToAppendedStandardOutput",
                   "fit --data @/data.csv --seed 1 --evaluations 2 --simulations 50 --output "
                   "/dev/stdout",
                   ">>@/out", "out", "kept\nA,a1,", "\n"},
        StreamPath{"RowsToStandardOutputByADash", "series --seed 1 --reactions 3 --output -",
                   ">>@/out", "out", "kept\nseries,reaction,", ",10\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edges, HelpThatCannotBeWrittenSaysSoAndFails) {
  EXPECT_EQ(Start("--help", "", ">/dev/full"), kExitFailed);
  EXPECT_EQ(Err(), "inhibition-sim: could not write the help: No space left on device\n");
}

TEST_F(Edges, NullDeviceTakesEveryOutput) {
  EXPECT_EQ(Start("series --seed 1 --reactions 3 --output /dev/null --trace /dev/null --summary "
                  "/dev/null --histogram /dev/null"),
            kExitOk)
      << Err();
}

TEST_F(Edges, SummaryAndHistogramAreWrittenWholeInPlaceOfWhatWasThere) {
  std::ofstream(Path("summary.csv")) << "old\n";
  ASSERT_EQ(Start("series --seed 1 --reactions 30 --summary @/summary.csv --histogram @/h.svg"),
            kExitOk);
  EXPECT_THAT(File("summary.csv"), StartsWith("count,mean,"));
  EXPECT_THAT(File("h.svg"), EndsWith("</svg>\n"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("summary.csv", "h.svg", "out", "err"));
}

// A streamed output that cannot take more: the rows written are whole, the
// error says why, and the files written whole at the end keep what they held.
struct FullOutput {
  const char* name;
  std::string arguments;
  std::string before;  // in the shell, before the program starts
  std::string file;    // the streamed file, "" for standard output
  std::size_t fields;
  std::string message;
};

class FullOutputs : public Edges, public ::testing::WithParamInterface<FullOutput> {};

TEST_P(FullOutputs, LeaveWholeRowsAndSaySo) {
  std::ofstream(Path("summary.csv")) << "old\n";
  EXPECT_EQ(Start(GetParam().arguments, GetParam().before), kExitFailed);
  EXPECT_THAT(Err(), EndsWith("inhibition-sim: " + GetParam().message + "\n"));
  ExpectWholeRows(GetParam().file.empty() ? Out() : File(GetParam().file), GetParam().fields);
  EXPECT_EQ(File("summary.csv"), "old\n");
  EXPECT_FALSE(fs::exists(Path("h.svg")));
}

// A file size limit cuts every write past it, as a full disk does; the
// signal it sends is ignored so that the write fails instead.
const std::string kFileLimit = "trap '' XFSZ; ulimit -f 16;";

INSTANTIATE_TEST_SUITE_P(
    Outputs, FullOutputs,
    ::testing::Values(
        FullOutput{"RowsOnAFullDevice",
                   "series --seed 1 --reactions 100 --output /dev/full --summary @/summary.csv", "",
                   "", 7, "could not write the CSV: No space left on device"},
        FullOutput{"RowsPastAFileLimit",
                   "series --seed 1 --series 3 --reactions 2000 --jobs 2 --output @/rows.csv "
                   "--summary @/summary.csv --histogram @/h.svg",
                   kFileLimit, "rows.csv", 7, "could not write the CSV: File too large"},
        FullOutput{"TracePastAFileLimit",
                   "series --seed 1 --reactions 2000 --output /dev/null --trace @/trace "
                   "--summary @/summary.csv",
                   kFileLimit, "trace", 0, "could not write the trace: File too large"},
        FullOutput{"SweepRowsPastAFileLimit",
                   "sweep --seed 1 --y0 0:9:0.01 --reactions 2 --output @/rows.csv", kFileLimit,
                   "rows.csv", 30, "could not write the CSV: File too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// The system refusing memory or threads: one line, status 1, whole rows.
struct Starved {
  const char* name;
  std::string arguments;
  std::string before;
  std::string message;  // the start of the last line, after "inhibition-sim: "
};

class StarvedRuns : public Edges, public ::testing::WithParamInterface<Starved> {};

// AddressSanitizer and ThreadSanitizer map terabytes of shadow memory as the
// program starts, which no limit of the address space leaves them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif

TEST_P(StarvedRuns, EndInOneLine) {
  if (kShadowMemory && GetParam().before.find("ulimit -v") != std::string::npos) {
    GTEST_SKIP() << "a sanitizer's shadow memory cannot be mapped under a limit of the address "
                    "space";
  }
  EXPECT_EQ(Start(GetParam().arguments, GetParam().before), kExitFailed);
  const std::vector<std::string> lines = testing::Run::Lines(Err());
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), StartsWith("inhibition-sim: " + GetParam().message));
  ExpectWholeRows(Out(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StarvedRuns,
    ::testing::Values(
        // The trace lines' chunks run the workers out of memory soon after
        // the rows' room is taken.
        Starved{"MemoryInTheWorkers",
                "series --series 4 --reactions 1000000 --jobs 2 --trace /dev/null",
                "ulimit -v 80000;", "not enough memory"},
        Starved{"ThreadsForTheJobs", "series --series 64 --reactions 10 --jobs 64",
                "ulimit -v 300000;", "cannot start 64 jobs: "},
        Starved{"MoreReactionTimesThanMemoryAddresses",
                "series --series 4294967295 --reactions 2147483647", "", "not enough memory"},
        Starved{"MoreReactionTimesAtASweepPoint",
                "sweep --series 4294967295 --reactions 2147483647", "", "not enough memory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the program with the words given, "@" for the test's folder; sends
// `signal` once the file `watched` holds more than `bytes` bytes, and
// returns the wait status. `before` runs in the shell first.
int RunUntilSignalled(const fs::path& dir, const std::string& words, const std::string& before,
                      const fs::path& watched, std::uintmax_t bytes, int signal) {
  std::string command = before + " exec " + std::string(INHIBITION_SIM_PATH) + " " + words;
  for (std::size_t at; (at = command.find('@')) != std::string::npos;) {
    command.replace(at, 1, dir.string());
  }
  std::vector<std::string> argvWords = {"/bin/sh", "-c", command};
  std::vector<char*> argv;
  for (std::string& word : argvWords) argv.push_back(word.data());
  argv.push_back(nullptr);
  fs::remove(watched);  // what an earlier run wrote would send the signal too soon
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&files, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  for (int wait = 0; wait < 30'000; ++wait) {  // a guard against a hang, not a time limit
    std::error_code missing;
    if (fs::file_size(watched, missing) > bytes && !missing) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

class StoppedSweep : public Edges, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedSweep, EndsOnWholeRowsWithItsSummaryLines) {
  if (testing::kSignalsHeldBack) GTEST_SKIP() << testing::kSignalsHeldBackReason;
  const int signal = GetParam();
  const int status =
      RunUntilSignalled(dir_, "sweep --seed 1 --y0 0:9:0.0001 --reactions 50 --jobs 2", "",
                        Path("out"), kSweepCsvHeader.size(), signal);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  const std::vector<std::string> rows = testing::Run::Lines(Out());
  ASSERT_GE(rows.size(), 2u);
  ExpectWholeRows(Out(), 30);
  EXPECT_EQ(Err(), "points: " + std::to_string(rows.size() - 1) +
                       "\npoints that failed: 0\nseed: 1\ninhibition-sim: stopped by " +
                       (signal == SIGINT ? "SIGINT" : "SIGTERM") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedSweep, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Int" : "Term"; });

// A Ctrl-C meant for a parent script that started the tool ignoring it.
TEST_F(Edges, IgnoredInterruptStaysIgnored) {
  for (const char* command : {"series --seed 1 --series 2 --jobs 2 --reactions 100000",
                              "sweep --seed 1 --series 2 --jobs 2 --reactions 100000"}) {
    const int status = RunUntilSignalled(dir_, command, "trap '' INT;", Path("out"),
                                         kSweepCsvHeader.size() / 2, SIGINT);
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), kExitOk) << command << ": " << Err();
    EXPECT_THAT(Err(), ::testing::Not(HasSubstr("stopped"))) << command;
  }
}

// Lines of rows that summarize refuses: quoted short and escaped.
struct BadRows {
  const char* name;
  std::string input;
  std::string message;
};

class RefusedRows : public ::testing::TestWithParam<BadRows> {};

TEST_P(RefusedRows, AreQuotedShortAndEscaped) {
  const testing::Run run = RunTool({"summarize", "-"}, GetParam().input);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: standard input:" + GetParam().message + "\n");
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedRows,
    ::testing::Values(
        BadRows{"TerminalControlBytes", "x\x1b]0;title\x07,1,2,3,4,5,6\n",
                "1: series is not a whole number from 1: 'x\\x1b]0;title\\x07'"},
        BadRows{"LongField", "1,1," + std::string(100, '9') + "x,3,4,5,6\n",
                "1: reaction_time is not a number: '" + std::string(40, '9') + "...'"},
        BadRows{"LineBeyondAKibibyte", "\n" + std::string(5000, 'a'),
                "2: a line longer than 1024 bytes: " + std::string(40, 'a') + "..."},
        BadRows{"Backslashes", "1,1,\\1,3,4,5,6\n", "1: reaction_time is not a number: '\\\\1'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedRows, AnEndlessLineIsRefusedAfterItsFirstKibibyte) {
  const testing::Run run = RunTool({"summarize", "/dev/zero"});
  EXPECT_EQ(run.status, kExitUsage);
  std::string excerpt;
  for (int i = 0; i < 40; ++i) excerpt += "\\x00";
  EXPECT_EQ(run.err,
            "inhibition-sim: /dev/zero:1: a line longer than 1024 bytes: " + excerpt + "...\n");
}

// The texts of a run reach the histogram's subtitle as well-formed XML.
struct SubtitleText {
  const char* name;
  std::string a1;
  std::string shown;  // in the subtitle
};

class HistogramSubtitles : public Edges, public ::testing::WithParamInterface<SubtitleText> {};

TEST_P(HistogramSubtitles, AreEscapedAndValidUtf8) {
  const testing::Run run = RunTool({"series", "--seed", "1", "--reactions", "20", "--a1",
                                    GetParam().a1, "--histogram", Path("h.svg").string()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::string svg = File("h.svg");
  EXPECT_THAT(svg, HasSubstr(">A=5 a1=" + GetParam().shown + " a0=1 "));
  for (std::string_view rest = svg; !rest.empty();) {
    const std::size_t length = Utf8SequenceLength(rest);
    ASSERT_NE(length, 0u) << "invalid UTF-8 at byte " << svg.size() - rest.size();
    ASSERT_TRUE(length > 1 || rest.front() == '\n' || rest.front() >= 0x20)
        << "control byte at " << svg.size() - rest.size();
    rest.remove_prefix(length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HistogramSubtitles,
    ::testing::Values(SubtitleText{"ControlByte", "\x01", "\\x01"},
                      SubtitleText{"Markup", "<b>&amp;\"", "&lt;b&gt;&amp;amp;&quot;"},
                      SubtitleText{"InvalidUtf8", "\xc3(\xff", "\\xC3(\\xFF"},
                      SubtitleText{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
                      SubtitleText{"NonCharacter", "\xef\xbf\xbf", "\\xEF\\xBF\\xBF"},
                      SubtitleText{"ValidUtf8", "\xc3\xa9\xe2\x82\xac", "\xc3\xa9\xe2\x82\xac"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Edges, HistogramLegendShowsTheSampleMeanInSixDigits) {
  const testing::Run run =
      RunTool({"series", "--seed", "1", "--reactions", "3", "--histogram", Path("h.svg").string()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_THAT(run.err, HasSubstr("mean reaction time: 11.147168610909903\n"));
  EXPECT_THAT(File("h.svg"), HasSubstr(">sample mean 11.1472</text>"));
}

TEST(TimeLimit, EndsAReactionThatRunsLongerWithItsOwnError) {
  // a1 = 1e100 keeps the level far from A: the reaction would not complete.
  const testing::Run run = RunTool(
      {"series", "--seed", "1", "--reactions", "2", "--a1", "1e100", "--max-seconds", "0.01"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_THAT(
      run.err,
      EndsWith("series 1, reaction 1: the reaction did not complete within 0.01 seconds\n"));
  EXPECT_EQ(run.out, kCsvHeader);
}

}  // namespace
}  // namespace inhibition::cli
