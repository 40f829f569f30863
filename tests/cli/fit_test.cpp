// fit: the command that estimates parameters from observed reaction times.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/commands.h"
#include "study/stats/autocorrelation.h"
#include "support/short_fit.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using ::testing::HasSubstr;
using testing::RunTool;
using ::testing::StartsWith;

// Drives the fit command from command line to output, checking the row's columns, the notices on
// standard error, the exit status and the plot. The fixture first makes data.csv with the series
// command, and the tests add options to one short fit of it. Columns are mostly read by position,
// and the first test pins the header those positions rest on. The stop by a signal needs a process
// of its own; the other runs go through RunTool. A table of refused inputs and a check of the plot
// against the printed row close the file.
class FitCommand : public testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Two series of 150 make the 300 reactions that later tests expect in the row and in the
    // memory refusal. The fixed seed keeps the data the same from run to run.
    const testing::Run series = RunTool(
        {"series", "--seed", "3", "--series", "2", "--reactions", "150", "--output", Data()});
    // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no fit is tried
    // on missing data.
    ASSERT_EQ(series.status, kExitOk) << series.err;
  }
  std::string Data() const { return Path("data.csv").string(); }
  // SetUp does not create this file, so a test that finds it absent knows that the tool wrote
  // nothing.
  std::string Output() const { return Path("fit.csv").string(); }

  // A short fit of two parameters to the data.
  std::vector<std::string> ShortFit(const std::string& jobs) const {
    std::vector<std::string> arguments = testing::ShortFitArguments(Data());
    // The jobs go at the end, which leaves the positions of the shared arguments as they were; the
    // test of bounds below replaces one by its index.
    arguments.insert(arguments.end(), {"--jobs", jobs});
    return arguments;
  }
};

TEST_F(FitCommand, WritesOneRowWhateverTheJobs) {
  const testing::Run one = RunTool(ShortFit("1"));
  ASSERT_EQ(one.status, kExitOk) << one.err;
  const testing::Run two = RunTool(ShortFit("2"));
  ASSERT_EQ(two.status, kExitOk) << two.err;
  EXPECT_EQ(one.out, two.out);
  // An ordinary fit says nothing on standard error, so a notice such as the one for an estimate at
  // a bound would show up here.
  EXPECT_EQ(one.err, "");
  const std::vector<std::string> lines = one.OutLines();
  ASSERT_EQ(lines.size(), 2u);
  // The exact header fixes the order of the columns. The tests here pick fields by index, so a
  // column inserted before the end shifts their numbers too.
  EXPECT_EQ(lines[0],
            "A,a1,a0,c1,c0,M,y0,free,objective,g2,dependence_term,lag1_data,lag1_model,reactions,"
            "simulated_reactions,evaluations,seed,status,at_bound,k,g2_aic,g2_bic,starts,"
            "start_gap,start_spread,start_tolerance,objective_jitter,time_scale,fitted");
  const std::vector<std::string> fields = testing::Fields(lines[1]);
  ASSERT_EQ(fields.size(), 29u);
  EXPECT_EQ(fields[0], "5");  // fixed texts as they were: the model's own time scale
  EXPECT_EQ(fields[5], "10");
  EXPECT_EQ(fields[7], "a0 c0");
  // Two series of 150 reactions.
  EXPECT_EQ(fields[13], "300");
  // The polishing search's 27 copies of the two sessions: at least four times
  // --simulations.
  EXPECT_EQ(fields[14], "8100");
  EXPECT_EQ(fields[16], "5");
  EXPECT_EQ(fields[19], "2");  // k
  // The criterion adds 2k to G², and k is 2 here, hence the 4. The comparison has no tolerance, so
  // both printed numbers must carry enough digits for the sum to come out exactly.
  EXPECT_EQ(std::stod(fields[20]), std::stod(fields[9]) + 4);
  EXPECT_EQ(fields[22], "8");  // the default starts
  // The agreement of the starts: the search objective's jitter, at least 1.
  EXPECT_GE(std::stod(fields[25]), 1);
  EXPECT_GT(std::stod(fields[26]), 0);  // the objective's jitter
  EXPECT_EQ(fields[27], "1");           // time scale
  EXPECT_EQ(fields[28], "quantiles-and-dependence");
}

// Every other trial chained but not scored, the G² alone fitted: the row
// counts the scored reactions, and its objective is the G².
TEST_F(FitCommand, ScoredTrialsAndTheQuantilesAlone) {
  std::ifstream rows(Data());
  std::string text;
  std::string line;
  std::getline(rows, line);
  // The header gains the column that --scored names below.
  text = line + ",ok\n";
  // Rows count from 0 after the header: even ones get 1 and odd ones 0, so 150 of the 300 are
  // scored.
  for (int row = 0; std::getline(rows, line); ++row) text += line + (row % 2 ? ",0\n" : ",1\n");
  // Opening the file for writing empties it, so this has to follow the loop that has read it to
  // the end.
  std::ofstream(Data(), std::ios::binary) << text;
  std::vector<std::string> arguments = ShortFit("2");
  arguments.insert(arguments.end(),
                   {"--scored", "ok", "--objective", "quantiles", "--starts", "1"});
  const testing::Run run = RunTool(arguments);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> fields = testing::Fields(run.OutLines().at(1));
  EXPECT_EQ(fields[13], "150");
  // Compared as text: without the dependence term the objective must be printed exactly as the G²
  // is.
  EXPECT_EQ(fields[8], fields[9]);
  EXPECT_EQ(fields[22], "1");
  EXPECT_EQ(fields[28], "quantiles");
}

// An estimate at a bound is named in the row and on standard error.
TEST_F(FitCommand, AnEstimateAtABoundIsNamed) {
  std::vector<std::string> arguments = ShortFit("2");
  // The seventh argument is the value of the bounds, so this line depends on the order in which
  // ShortFitArguments lists its options. The range 3 to 4 leaves out the value near 1, which
  // pushes the estimate against the lower end.
  arguments[6] = "a0=3:4,c0=0.1:2";  // a0 is about 1 in the data
  const testing::Run run = RunTool(arguments);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // Field 18 is at_bound. c0 has a range that does not stop it, so a0 stands there alone.
  EXPECT_EQ(testing::Fields(run.OutLines().at(1))[18], "a0");
  EXPECT_THAT(run.err, StartsWith("inhibition-sim: a0 = 3 is at its lower bound 3: the data may "
                                  "want it beyond; widen its range with --bounds a0=LOW:HIGH, "
                                  "or fix it\n"));
}

// Double precision simulates the same reactions to rounding: its fit is the
// same whatever the jobs, and lands where the extended one does.
TEST_F(FitCommand, DoublePrecisionFitsWhatExtendedFits) {
  // Captures the fixture to reach ShortFit, so that the two runs differ in their jobs and nothing
  // else.
  const auto doubleFit = [this](const std::string& jobs) {
    std::vector<std::string> arguments = ShortFit(jobs);
    arguments.insert(arguments.end(), {"--precision", "double"});
    return RunTool(arguments);
  };
  const testing::Run one = doubleFit("1");
  ASSERT_EQ(one.status, kExitOk) << one.err;
  const testing::Run two = doubleFit("2");
  ASSERT_EQ(two.status, kExitOk) << two.err;
  // Between numbers of jobs the bytes must agree; between precisions, below, closeness is enough.
  EXPECT_EQ(one.out, two.out);
  const testing::Run extended = RunTool(ShortFit("2"));
  ASSERT_EQ(extended.status, kExitOk) << extended.err;
  const std::vector<std::string> narrow = testing::Fields(one.OutLines().at(1));
  const std::vector<std::string> wide = testing::Fields(extended.OutLines().at(1));
  for (const std::size_t field : {2u, 4u}) {  // a0, c0
    // The tolerance is 1 % of the extended estimate: for an a0 of 1 the two may differ by 0.01.
    // Rounding can lead the searches along slightly different paths, so equal text is not asked
    // for.
    EXPECT_NEAR(std::stod(narrow[field]), std::stod(wide[field]), 0.01 * std::stod(wide[field]));
  }
}

TEST_F(FitCommand, BootstrapAddsSpreadColumns) {
  std::vector<std::string> arguments = ShortFit("2");
  // With --output the table goes to a file, so the lines are read from there and not from the
  // run's standard output.
  arguments.insert(arguments.end(), {"--bootstrap", "3", "--output", Output()});
  const testing::Run run = RunTool(arguments);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = testing::Run::Lines(File("fit.csv"));
  ASSERT_EQ(lines.size(), 2u);
  // The free parameters follow in the order a0, c0, with three columns apiece, and the number of
  // replicates closes the row.
  EXPECT_THAT(lines[0],
              ::testing::EndsWith(
                  ",fitted,a0_se,a0_low,a0_high,c0_se,c0_low,c0_high,bootstrap_replicates"));
  EXPECT_EQ(testing::Fields(lines[1]).back(), "3");
}

// The number of threads of a process, from /proc.
int Threads(pid_t process) {
  // Linux describes a running process in this file, one "Name: value" to a line.
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    // "Threads:" has 8 characters, and stoi skips the blank space that follows: "Threads:\t3"
    // gives 3.
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  // Reached when the file cannot be opened or has no such line. The caller takes 0 as not yet
  // started and goes on waiting.
  return 0;
}

TEST_F(FitCommand, SigintEndsWithTheBestEstimateSoFarMarkedAsStopped) {
  if (testing::kSignalsHeldBack) GTEST_SKIP() << testing::kSignalsHeldBackReason;
  // The tool runs as a child process, since the signal would otherwise strike the test program
  // itself. A million evaluations keep the fit busy long enough to be interrupted.
  const pid_t child = testing::SpawnTool(
      INHIBITION_SIM_PATH,
      {"fit", "--data", Data(), "--seed", "1", "--evaluations", "1000000", "--jobs", "2"},
      Path("out"), Path("err"));
  // Workers run once the fit has begun, with its signals noted.
  for (int wait = 0; wait < 30'000 && Threads(child) < 2; ++wait) {  // a guard against a hang
    // One millisecond a turn and at most 30,000 turns: the wait ends after about half a minute
    // even if no second thread appears.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGINT);
  int status = 0;
  // Blocks until the child has ended, so its two output files are complete when they are read
  // below.
  waitpid(child, &status, 0);
  // True for a process that exited by itself and false for one killed by the signal. Without this
  // check the exit status read next would have no meaning.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal";
  // The shell's convention for an end by a signal: SIGINT is 2, so the status is 130.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_EQ(File("err"), "inhibition-sim: stopped by SIGINT\n");
  const std::vector<std::string> lines = testing::Run::Lines(File("out"));
  // The stopped fit still prints its header and a complete row; field 17 is the status.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(testing::Fields(lines[1]).at(17), "stopped");
}

TEST_F(FitCommand, BootstrapOfZeroIsNone) {
  std::vector<std::string> arguments = ShortFit("2");
  arguments.insert(arguments.end(), {"--bootstrap", "0"});
  const testing::Run run = RunTool(arguments);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The header ends where a fit without --bootstrap ends, with no spread columns and no count of
  // replicates.
  EXPECT_THAT(run.OutLines().at(0), ::testing::EndsWith(",time_scale,fitted"));
}

// --simulations far beyond memory would never finish: refused at once.
TEST_F(FitCommand, SimulationsBeyondMemoryAreRefused) {
  const testing::Run run =
      RunTool({"fit", "--data", Data(), "--simulations", "4294967296", "--output", Output()});
  EXPECT_EQ(run.status, kExitUsage);
  // The start and the end of the message are checked apart, because the amounts of memory between
  // them are left open. The 300 is the fixture's two series.
  EXPECT_THAT(run.err, StartsWith("inhibition-sim: a fit of 300 times simulating at least "
                                  "4294967296 reactions an evaluation would hold about "));
  EXPECT_THAT(run.err, ::testing::EndsWith(" of memory here: simulate fewer\n"));
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

// 100 times from 5 to 14, the 51st replaced by `time`.
std::string HundredTimesWith(const std::string& time) {
  std::string data = "reaction_time\n";
  for (int i = 0; i < 100; ++i) data += (i == 50 ? time : std::to_string(5 + i % 10)) + "\n";
  return data;
}

// A refused run: what is added to the command line, the data it reads and the one line it must
// print. The name ends the test's name, so two cases may not share one.
struct Refusal {
  const char* name;
  std::vector<std::string> arguments;  // after fit --data DATA
  std::string data;                    // replaces the series' rows when not empty
  std::string message;                 // the line on standard error, DATA for the file
};

// Inherits the fixture, so valid data are in place before each case and a case replaces them just
// when it is about the data.
class FitRefusal : public FitCommand, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FitRefusal, ExitsWithUsageAndWritesNothing) {
  // The temporary stream closes at the end of the statement, so the new rows are on disk before
  // the tool runs.
  if (!GetParam().data.empty()) std::ofstream(Data(), std::ios::binary) << GetParam().data;
  std::vector<std::string> arguments = {"fit", "--data", Data(), "--output", Output()};
  // The case's arguments come last. NoSuchFile relies on this: it gives --data a second time, and
  // the message shows that the later value counts.
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const testing::Run run = RunTool(arguments);
  EXPECT_EQ(run.status, kExitUsage);
  // A refusal leaves standard output empty, with no header printed ahead of the error.
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(Output()));
  std::string message = GetParam().message;
  if (const std::size_t at = message.find("DATA"); at != std::string::npos) {
    message.replace(at, 4, Data());
  }
  // The whole of standard error is compared, so an extra line or a missing newline fails the case.
  EXPECT_EQ(run.err, message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    FitCommand, FitRefusal,
    ::testing::Values(
        Refusal{"UnknownFree",
                {"--free", "A,b"},
                "",
                "inhibition-sim: --free: 'b' is not a parameter (A, a1, a0, c1, c0, M, y0)"},
        Refusal{"RepeatedFree", {"--free", "c1,c1"}, "", "inhibition-sim: --free names 'c1' twice"},
        Refusal{"ScaledFourFree",
                {"--free", "y0,M,a0,a1"},
                "",
                "inhibition-sim: --free: a1, a0, M and y0 scale together (multiplying all four "
                "by one factor leaves every reaction time unchanged), so at most three of them "
                "may be free: fix one"},
        Refusal{"BoundsOfAFixedParameter",
                {"--bounds", "M=1:20"},
                "",
                "inhibition-sim: --bounds: 'M' is not free; add it to --free or leave its bounds "
                "out"},
        Refusal{"BoundsReversed",
                {"--bounds", "c1=2:1"},
                "",
                "inhibition-sim: --bounds: 'c1=2:1' is not name=low:high with numbers low < "
                "high, such as c1=0.01:100"},
        Refusal{"BoundsAtZero",
                {"--bounds", "c0=0:1"},
                "",
                "inhibition-sim: --bounds: 'c0=0:1': c0 must stay above 0"},
        Refusal{"BoundsWithoutRange",
                {"--bounds", "A"},
                "",
                "inhibition-sim: --bounds: 'A' is not name=low:high, such as c1=0.01:100"},
        Refusal{"FixedTextFailsItsCheck", {"--y0", "11"}, "", "Y0 larger then M"},
        Refusal{"MissingColumn",
                {"--column", "rt"},
                "",
                "inhibition-sim: DATA:1: the header has no column 'rt'"},
        Refusal{"NotANumber",
                {},
                "reaction_time\n1\n2,5\n",
                "inhibition-sim: DATA:3: a row has 2 fields where the header has 1"},
        Refusal{"NegativeTime",
                {},
                "reaction_time\n-1\n",
                "inhibition-sim: DATA:2: reaction_time is not above 0 (no reaction is shorter "
                "than A, which is above 0): '-1'"},
        Refusal{"ZeroTimeScale",
                {"--time-scale", "0"},
                "",
                "inhibition-sim: --time-scale: needs a factor above 0 such as 0.03, not '0' (see "
                "inhibition-sim --help)"},
        Refusal{"UnknownObjective",
                {"--objective", "g2"},
                "",
                "inhibition-sim: --objective: g2 not in {quantiles-and-dependence,quantiles} (see "
                "inhibition-sim --help)"},
        Refusal{"TimeBeyondTheStatistics",
                {},
                HundredTimesWith("1e150"),
                "inhibition-sim: DATA:52: reaction_time is above 1e60, beyond what a fit's "
                "statistics can hold: '1e150'"},
        Refusal{"LargestTime",
                {},
                HundredTimesWith("1e308"),
                "inhibition-sim: DATA:52: reaction_time is above 1e60, beyond what a fit's "
                "statistics can hold: '1e308'"},
        Refusal{"OneBootstrapReplicate",
                {"--bootstrap", "1"},
                "",
                "inhibition-sim: --bootstrap: needs 0 (no bootstrap) or a whole number from 2 "
                "to 4294967295, not '1' (see inhibition-sim --help)"},
        Refusal{"TooFew",
                {},
                "reaction_time\n1\n2\n",
                "inhibition-sim: DATA: 2 reaction times; a fit needs at least 50"},
        Refusal{"NoSuchFile",
                {"--data", "/nonexistent/d.csv"},
                "",
                "inhibition-sim: cannot read '/nonexistent/d.csv': No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from an empty scratch folder and not from FitCommand, since its test makes a data set of
// its own.
class FitPlotFile : public testing::ScratchFolder {};

// The command's plot: well-formed, titled with the data's name, captioned
// with the row's objective and its parts, and with both series of
// autocorrelations.
TEST_F(FitPlotFile, IsWellFormedSvgWithTheRowsDiagnostics) {
  const std::string data = Path("data.csv").string();
  ASSERT_EQ(
      testing::RunTool({"series", "--seed", "4", "--reactions", "300", "--output", data}).status,
      kExitOk);
  const std::string plot = Path("fit.svg").string();
  // One free parameter, 20 evaluations and 1000 simulations keep the fit short; the picture is
  // under test here, not the quality of the estimate.
  const testing::Run run =
      testing::RunTool({"fit", "--data", data, "--free", "c0", "--seed", "2", "--evaluations", "20",
                        "--simulations", "1000", "--plot", plot});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // xmllint exits with 0 for a well-formed document and prints nothing with --noout. It must be
  // installed where the tests run, or this check fails.
  EXPECT_EQ(std::system(("xmllint --noout " + plot).c_str()), 0);
  const std::string svg = File("fit.svg");
  // The scratch folder's path is longer than the title takes.
  EXPECT_THAT(svg, HasSubstr(">Fit to 300 reaction times of …/data.csv</text>"));
  EXPECT_THAT(svg, HasSubstr("class=\"model-distribution\""));
  // Without --output the row still goes to standard output when a plot is asked for, which lets
  // the picture be compared with it.
  const std::vector<std::string> header = testing::Fields(run.OutLines().at(0));
  const std::vector<std::string> row = testing::Fields(run.OutLines().at(1));
  // Looks a column up by name. For an unknown name the index is the header's length, which at()
  // rejects by throwing when the row is no longer than the header.
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    return row.at(static_cast<std::size_t>(at - header.begin()));
  };
  char line[160];
  // Builds the expected caption from the row's own numbers, rounded to four significant digits:
  // 12.3456 becomes 12.35.
  std::snprintf(line, sizeof line, ">objective %.4g = G² %.4g + dependence term %.4g</text>",
                std::stod(column("objective")), std::stod(column("g2")),
                std::stod(column("dependence_term")));
  EXPECT_THAT(svg, HasSubstr(line));
  const std::string status = column("status");
  // Takes the status up to its first colon, so details after it need not appear in the same form.
  // With no colon, find gives npos and substr keeps the whole text.
  EXPECT_THAT(svg, HasSubstr(">status: " + status.substr(0, status.find(':'))));
  // One marker for each lag compared, in the data's series and likewise in the model's, so a lag
  // left out of either changes the count.
  EXPECT_EQ(testing::Occurrences(svg, "class=\"data-autocorrelation\""), study::kComparedLags);
  EXPECT_EQ(testing::Occurrences(svg, "class=\"model-autocorrelation\""), study::kComparedLags);
}

}  // namespace
}  // namespace inhibition::cli
