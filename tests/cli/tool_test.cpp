// inhibition-sim run as a program: exit statuses, files, standard streams.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/commands.h"
#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using testing::Fields;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace fs = std::filesystem;

using testing::ReadFile;

// Every run writes over the same "in", "out" and "err", so Out() and Err() tell only of the latest
// Start; a test that compares runs has to copy the text before it starts the next one.
class Tool : public testing::ScratchFolder {
 protected:
  // Runs the program with `arguments` (shell words) and `input` on standard
  // input; returns its exit status. Its output goes to files "out" and "err".
  int Start(const std::string& arguments, const std::string& input = "") {
    // The temporary stream is closed at the end of this statement, so the shell finds the input
    // complete. Without `input` the file is empty and the program reads end of file at once, not
    // the test runner's own standard input.
    std::ofstream(Path("in")) << input;
    // The words go to the shell unquoted, which is what splits them, so a path among them must
    // hold no spaces or shell characters. LC_ALL=C keeps the language of messages the same on
    // every machine.
    const std::string command = "LC_ALL=C " + std::string(INHIBITION_SIM_PATH) + " " + arguments +
                                " <" + Path("in").string() + " >" + Path("out").string() + " 2>" +
                                Path("err").string();
    const int status = std::system(command.c_str());
    // -1 is no exit status, so a shell that could not be started or was killed fails every
    // comparison with an expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return File("out"); }
  std::string Err() const { return File("err"); }
};

TEST_F(Tool, SameSeedGivesTheSameBytesWhateverTheJobs) {
  std::string csv, trace, summary;
  // One job comes first because its run is the reference for the others. Eight jobs are more than
  // the six series, so having more jobs than series is covered too.
  for (const int jobs : {1, 2, 3, 8}) {
    const std::string traceFile = Path("trace" + std::to_string(jobs)).string();
    ASSERT_EQ(Start("series --seed 4711 --series 6 --reactions 1100 --jobs " +
                    std::to_string(jobs) + " --trace " + traceFile),
              kExitOk);
    if (jobs == 1) {
      csv = Out();
      trace = ReadFile(traceFile);
      summary = Err();
      continue;
    }
    EXPECT_EQ(Out(), csv) << jobs << " jobs";
    EXPECT_EQ(ReadFile(traceFile), trace) << jobs << " jobs";
    EXPECT_EQ(Err(), summary) << jobs << " jobs";
  }
  EXPECT_THAT(summary, HasSubstr("reactions: 6600\n"));
  EXPECT_THAT(summary, HasSubstr("seed: 4711\n"));
  // A neighbouring seed has to change the rows; otherwise the equalities above would also hold for
  // a program that ignores its seed.
  ASSERT_EQ(Start("series --seed 4712 --series 6 --reactions 1100"), kExitOk);
  EXPECT_NE(Out(), csv);
}

TEST_F(Tool, WithoutSeedTheClockSeedIsPrintedAndRepeatsTheRun) {
  ASSERT_EQ(Start("series --series 2 --reactions 50"), kExitOk);
  const std::string csv = Out();
  std::smatch seed;
  // The match keeps iterators into this string, so it must be a named copy that lives until
  // seed[1] is read below.
  const std::string err = Err();
  ASSERT_TRUE(std::regex_search(err, seed, std::regex("seed: ([0-9]+)\n")));
  ASSERT_EQ(Start("series --series 2 --reactions 50 --seed " + seed[1].str()), kExitOk);
  EXPECT_EQ(Out(), csv);
}

TEST_F(Tool, CsvHasOneRowPerReactionChainedWithinEachSeries) {
  ASSERT_EQ(Start("series --seed 3 --series 3 --reactions 4 --y0 -2.5"), kExitOk);
  std::vector<std::string> lines = testing::Run::Lines(Out());
  ASSERT_EQ(lines.size(), 1u + 3 * 4);
  EXPECT_EQ(lines[0] + "\n", kCsvHeader);
  // The pattern takes a sign, a fraction and an exponent but no words, so "inf" or "nan" in a row
  // fails the match.
  const std::string number = "-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?";
  std::vector<std::string> previous;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_THAT(lines[i], MatchesRegex("[0-9]+,[0-9]+," + number + "," + number + "," + number +
                                       ",[0-9]+," + number));
    const std::vector<std::string> row = Fields(lines[i]);
    const int reaction = static_cast<int>((i - 1) % 4) + 1;
    EXPECT_EQ(row[0], std::to_string((i - 1) / 4 + 1));
    EXPECT_EQ(row[1], std::to_string(reaction));
    // Each series starts at y0; each later reaction where the one before completed.
    EXPECT_EQ(row[3], reaction == 1 ? "-2.5" : previous[4]);
    EXPECT_GE(ParseNumber(row[2]).value(), 5.0);  // at least A
    EXPECT_EQ(row[6], "10");
    // Every number reads back as the same double.
    for (const std::size_t field : {2u, 3u, 4u}) {
      // Comparing the text and not the value also pins the spelling: the field must be exactly
      // what RoundTrip writes for that double.
      EXPECT_EQ(RoundTrip(ParseNumber(row[field]).value()), row[field]);
    }
    previous = row;
  }
  // MatchesRegex has to match the whole text, so a line added to the summary, dropped or moved
  // fails here. The 12 is 3 series of 4 reactions.
  EXPECT_THAT(Err(), MatchesRegex("reactions: 12\nmean reaction time: [^\n]+\nstandard deviation: "
                                  "[^\n]+\nminimum: [^\n]+\nquantile 0.1: [^\n]+\nquantile "
                                  "0.3: [^\n]+\nquantile 0.5: [^\n]+\nquantile 0.7: [^\n]+\n"
                                  "quantile 0.9: [^\n]+\nmaximum: [^\n]+\nstationary mean: "
                                  "10\nseed: 3\n"));
}

TEST_F(Tool, OutputOptionWritesTheFileAndNothingToStandardOutput) {
  ASSERT_EQ(Start("series --seed 1 --reactions 5 --output " + Path("rows.csv").string()), kExitOk);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(testing::Run::Lines(ReadFile(Path("rows.csv"))).size(), 6u);
}

TEST_F(Tool, FailedCheckExitsWithTwoAndCreatesNoFile) {
  // M = 0 breaks two rules at once, and both are reported, one line each. Both output files are
  // named so that their absence shows the checks come before any file is opened.
  EXPECT_EQ(Start("series --M 0 --output " + Path("rows.csv").string() + " --trace " +
                  Path("trace").string()),
            kExitUsage);
  EXPECT_EQ(Err(), "M less then or equal to 0\nY0 larger then M\n");
  EXPECT_FALSE(fs::exists(Path("rows.csv")));
  EXPECT_FALSE(fs::exists(Path("trace")));
}

// Two outputs that name one file are refused before anything is written:
// the file keeps what it held. "@" stands for the test's folder.
struct SharedOutput {
  const char* name;
  std::string outputs;
  // False marks the pairs that look alike but must still run, such as the null device named twice.
  bool refused;
};

class ToolOutputs : public Tool, public ::testing::WithParamInterface<SharedOutput> {};

TEST_P(ToolOutputs, NamingOneFileTwiceIsRefused) {
  std::ofstream(Path("kept")) << "kept\n";
  // The hard link is the same file under a second name and the symbolic link leads to it, so
  // comparing the paths as text would find neither.
  fs::create_hard_link(Path("kept"), Path("hard"));
  fs::create_symlink(Path("kept"), Path("soft"));
  std::string outputs = GetParam().outputs;
  // Each search starts again from the front, so the loop ends only because the folder's own path
  // holds no '@'.
  for (std::size_t at; (at = outputs.find('@')) != std::string::npos;) {
    outputs.replace(at, 1, dir_.string());
  }
  const int status = Start("series --seed 1 --reactions 2 " + outputs);
  // An accepted pair only has to run to the end; the checks below are for refusals, where nothing
  // may have been touched.
  if (!GetParam().refused) {
    EXPECT_EQ(status, kExitOk) << Err();
    return;
  }
  EXPECT_EQ(status, kExitUsage);
  EXPECT_THAT(Err(), ::testing::AnyOf(
                         ::testing::StartsWith("inhibition-sim: --output and --trace name the "
                                               "same file '"),
                         ::testing::StartsWith("inhibition-sim: --trace names standard output, "
                                               "where the CSV goes: '/dev/stdout'")));
  EXPECT_EQ(testing::Run::Lines(Err()).size(), 1u);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(ReadFile(Path("kept")), "kept\n");
  // In the NewFile cases neither path exists beforehand, so the clash has to be found without
  // creating the file to compare it.
  EXPECT_FALSE(fs::exists(Path("new")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ToolOutputs,
    ::testing::Values(
        SharedOutput{"NewFile", "--output @/new --trace @/new", true},
        SharedOutput{"NewFileByAnotherPath", "--output @/new --trace @/./sub/../new", true},
        SharedOutput{"ExistingFile", "--trace @/kept --output @/kept", true},
        SharedOutput{"HardLink", "--output @/kept --trace @/hard", true},
        SharedOutput{"SymbolicLink", "--output @/soft --trace @/kept", true},
        SharedOutput{"TraceToStandardOutput", "--trace /dev/stdout", true},
        SharedOutput{"DifferentFiles", "--output @/one --trace @/two", false},
        SharedOutput{"NullDeviceTwice", "--output /dev/null --trace /dev/null", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A run stopped by a signal once a file has bytes in it.
struct StoppedRun {
  const char* name;
  int signal;
  std::vector<std::string> arguments;  // "@" stands for the test's folder
  // This is a plain name inside the test's folder, without the "@" that the arguments use.
  const char* watched;                 // the file whose first bytes start the signal
};

class StoppedTool : public Tool, public ::testing::WithParamInterface<StoppedRun> {
 protected:
  // Starts the program with standard output and error to "out" and "err",
  // sends the signal once the watched file holds more than a header, and
  // returns the wait status.
  int RunUntilSignalled() {
    std::vector<std::string> words;
    for (std::string word : GetParam().arguments) {
      // Only a leading "@" is replaced, and Path adds the separator, so the word is "@trace" here
      // where ToolOutputs writes "@/new".
      if (word.starts_with("@")) word = Path(word.substr(1)).string();
      words.push_back(word);
    }
    // Start would block until the program ended, so the program is spawned instead and its process
    // id kept for the signal.
    const pid_t child = testing::SpawnTool(INHIBITION_SIM_PATH, words, Path("out"), Path("err"));
    const fs::path watched = Path(GetParam().watched);
    for (int wait = 0; wait < 30'000; ++wait) {  // a guard against a hang, not a time limit
      std::error_code missing;
      // On an error file_size returns the largest value of its type, which would pass as a big
      // file; `missing` is therefore tested too, after the call has set it. More bytes than the
      // CSV header means that at least part of a row has arrived.
      if (fs::file_size(watched, missing) > kCsvHeader.size() && !missing) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The signal is sent even when the wait ran out after some 30 seconds, so a program that wrote
    // nothing is still told to stop before waitpid blocks on it.
    kill(child, GetParam().signal);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

TEST_P(StoppedTool, EndsOnWholeRowsWithTheSummaryOfWhatItWrote) {
  if (testing::kSignalsHeldBack) GTEST_SKIP() << testing::kSignalsHeldBackReason;
  const int status = RunUntilSignalled();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
  const std::vector<std::string> rows = testing::Run::Lines(Out());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0] + "\n", kCsvHeader);
  EXPECT_EQ(Out().back(), '\n');
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(Fields(rows[i]).size(), 7u) << rows[i];
    EXPECT_EQ(Fields(rows[i])[1], std::to_string(i));
  }
  EXPECT_THAT(Err(), HasSubstr("reactions: " + std::to_string(rows.size() - 1) + "\n"));
  EXPECT_THAT(Err(), ::testing::EndsWith(GetParam().signal == SIGINT
                                             ? "inhibition-sim: stopped by SIGINT\n"
                                             : "inhibition-sim: stopped by SIGTERM\n"));
  if (fs::exists(Path("trace"))) {
    const std::string trace = ReadFile(Path("trace"));
    EXPECT_EQ(trace.back(), '\n');
    EXPECT_THAT(trace, ::testing::StartsWith("# series 1, reaction 1\nN=     1 K=     1 "));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, StoppedTool,
    ::testing::Values(StoppedRun{"ManyRowsInterrupted",
                                 SIGINT,
                                 {"series", "--seed", "1", "--series", "4", "--reactions",
                                  "100000000", "--jobs", "2"},
                                 "out"},
                      StoppedRun{"ManyRowsTerminated",
                                 SIGTERM,
                                 {"series", "--seed", "2", "--reactions", "100000000"},
                                 "out"},
                      // A reaction that cannot reach A in practice, its trace lines on the way.
                      StoppedRun{"InALongTracedReaction",
                                 SIGINT,
                                 {"series", "--seed", "3", "--reactions", "3", "--a1", "1e100",
                                  "--trace", "@trace"},
                                 "trace"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tool, ReplayReadsDrawsFromStandardInputOrAFile) {
  // The draws are two values, each spelled in hexadecimal and in decimal: 0x1p-5 is 0.03125 and
  // 0x1p-2 is 0.25. Both spellings must be read.
  const std::string draws = "0x1p-5\n0.25\n0.03125\n0x1p-2\n";
  ASSERT_EQ(Start("replay --draws -", draws), kExitOk);
  const std::string fromInput = Out();
  EXPECT_THAT(fromInput, HasSubstr("\nreaction_time,7.77258872223978"));
  std::ofstream(Path("draws")) << draws;
  // Standard input is empty this time, so equal output shows that the draws came from the file.
  ASSERT_EQ(Start("replay --draws " + Path("draws").string()), kExitOk);
  EXPECT_EQ(Out(), fromInput);
}

TEST_F(Tool, ExitStatusTellsWhatWentWrong) {
  EXPECT_EQ(Start("--help"), kExitOk);
  EXPECT_THAT(Out(), HasSubstr("Usage: inhibition-sim"));
  // A draw of 0 is a readable number that fails only in the calculation, hence kExitFailed. The
  // 1e400 below is beyond the range of a double and is refused as an argument, hence kExitUsage.
  EXPECT_EQ(Start("replay --draws -", "0.5\n0\n"), kExitFailed);
  EXPECT_EQ(Err(), "Floating point division by zero.\n");
  EXPECT_EQ(Start("series --bogus"), kExitUsage);
  EXPECT_EQ(Start("series --c1 1e400"), kExitUsage);
  EXPECT_EQ(Err(), "Floating point overflow.\n");
  // No progress bar when standard error is not a terminal.
  EXPECT_EQ(Start("series --seed 1 --reactions 3"), kExitOk);
  // A progress bar redraws its line with carriage returns, so not one may appear in the file.
  EXPECT_EQ(Err().find('\r'), std::string::npos);
}

TEST_F(Tool, SweepAndSummarizeTellTheirOutcomeByExitStatus) {
  EXPECT_EQ(Start("sweep --seed 1 --c1 0.5,0 --reactions 5"), kExitFailed);
  // The point that failed still has its row: the header and two points make three lines, though
  // the exit status reports the failure.
  EXPECT_EQ(testing::Run::Lines(Out()).size(), 3u);
  EXPECT_EQ(Err(), "points: 2\npoints that failed: 1\nseed: 1\n");
  // The range starts at 10, past its end at 1, and is refused before even the header is written.
  EXPECT_EQ(Start("sweep --seed 1 --M 10:1:1"), kExitUsage);
  EXPECT_EQ(Out(), "");
  ASSERT_EQ(Start("series --seed 1 --reactions 5 --output " + Path("rows.csv").string()), kExitOk);
  EXPECT_EQ(Start("summarize -", ReadFile(Path("rows.csv"))), kExitOk);
  EXPECT_THAT(Out(), ::testing::StartsWith("reactions: 5\n"));
  EXPECT_EQ(Start("summarize " + Path("rows.csv").string() + " -", "1,2\n"), kExitUsage);
  EXPECT_EQ(Err(),
            "inhibition-sim: standard input:1: a row has 7 fields (series,reaction,"
            "reaction_time,start_level,completion_level,passes,stationary_mean), not 2\n");
}

}  // namespace
}  // namespace inhibition::cli
