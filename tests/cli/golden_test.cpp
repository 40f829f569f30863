// Bytes pinned: small runs of every command against outputs kept in
// tests/golden/, so that a change to the model, the seeds, the draws or the
// texts that alters any published result fails here first. A kept output is
// rewritten only on purpose, by running its case's command line. The
// inputs of summarize and fit are kept outputs of series.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using testing::ReadFile;
using testing::RunTool;

const std::string kGolden = INHIBITION_GOLDEN_DIR;

struct GoldenCase {
  std::string name;
  std::vector<std::string> arguments;  // "@/" stands for the scratch folder
  std::string input;
  std::string out;                 // the golden file of standard output, or empty for none
  std::string err;                 // the golden file of standard error, or empty for none
  std::vector<std::string> files;  // written into the scratch folder, each with its golden file
};

class Golden : public testing::ScratchFolder, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Golden, OutputIsByteForByteAsKept) {
  const GoldenCase& golden = GetParam();
  std::vector<std::string> arguments;
  for (std::string argument : golden.arguments) {
    if (argument.starts_with("@/")) argument = Path(argument.substr(2)).string();
    arguments.push_back(argument);
  }
  const testing::Run run = RunTool(arguments, golden.input);
  EXPECT_EQ(run.out, golden.out.empty() ? "" : ReadFile(kGolden + "/" + golden.out));
  if (!golden.err.empty()) {
    EXPECT_EQ(run.err, ReadFile(kGolden + "/" + golden.err));
  }
  for (const std::string& file : golden.files) {
    EXPECT_EQ(File(file), ReadFile(kGolden + "/" + file)) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Golden,
    ::testing::Values(
        GoldenCase{"SeriesWithTraceAndSummary",
                   {"series", "--series", "3", "--reactions", "20", "--seed", "2024", "--jobs", "2",
                    "--output", "@/series.csv", "--trace", "@/series-trace.txt", "--summary",
                    "@/series-summary.csv"},
                   "",
                   "",
                   "series-stderr.txt",
                   {"series.csv", "series-trace.txt", "series-summary.csv"}},
        GoldenCase{"SeriesOfExtremeTextsUnderAComma",
                   {"series", "--series", "2",    "--reactions", "10",
                    "--seed", "7",        "--A",  "2,5",         "--a1",
                    "0,75",   "--c0",     "0,5",  "--c1",        "1e-3",
                    "--M",    "1e6",      "--y0", "-3",          "--decimal-separator",
                    ","},
                   "",
                   "series-extreme.csv",
                   "",
                   {}},
        GoldenCase{"SweepWithFailingPoints",
                   {"sweep", "--c1", "0.25,1,1e3", "--M", "0.5:10.5:5", "--y0", "-3,9", "--series",
                    "2", "--reactions", "30", "--seed", "2024", "--jobs", "2"},
                   "",
                   "sweep.csv",
                   "sweep-stderr.txt",
                   {}},
        GoldenCase{"ReplayOfTheWorkedExample",
                   {"replay", "--draws", "-"},
                   "0.03125\n0.25\n0x1p-5\n0.25\n",
                   "replay.txt",
                   "",
                   {}},
        GoldenCase{"ReplayFromAStartAboveM",
                   {"replay", "--draws", "-", "--start", "9.5", "--a1", "2", "--M", "9"},
                   "0.5\n0.25\n0.7\n0.1\n0.9\n0.3\n0.99\n0.01\n",
                   "replay-above-M.txt",
                   "",
                   {}},
        GoldenCase{"SummarizeOfTwoRunsTogether",
                   {"summarize", kGolden + "/series.csv", kGolden + "/series-extreme.csv",
                    "--summary", "@/summarize.csv"},
                   "",
                   "summarize.txt",
                   "",
                   {"summarize.csv"}},
        // A fit of a few evaluations on few simulations, with its bootstrap and
        // plot; the data on standard input, since the plot names its source.
        GoldenCase{"ShortFitWithBootstrapAndPlot",
                   {"fit",
                    "--data",
                    "-",
                    "--free",
                    "a0,c0",
                    "--bounds",
                    "a0=0.3:3,c0=0.1:2",
                    "--seed",
                    "5",
                    "--evaluations",
                    "30",
                    "--simulations",
                    "300",
                    "--bootstrap",
                    "2",
                    "--jobs",
                    "2",
                    "--output",
                    "@/fit.csv",
                    "--plot",
                    "@/fit-plot.svg"},
                   ReadFile(kGolden + "/series.csv"),
                   "",
                   "fit-stderr.txt",
                   {"fit.csv", "fit-plot.svg"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace inhibition::cli
