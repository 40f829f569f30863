// The README's figures of the fit are those it runs with: each statement
// below is built from the constants it retells, and a change of a constant
// fails here until the README says it too. (The help texts and the Python
// docstrings are built from the constants themselves.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"
#include "study/fit/fit_objective.h"
#include "study/fit/fit_space.h"
#include "study/formats/summary_text.h"
#include "study/stats/autocorrelation.h"
#include "study/stats/distribution.h"
#include "support/tool_rig.h"

namespace inhibition::study {
namespace {

using std::to_string;

// The README with every run of blanks and line breaks as one blank, as
// Markdown reads it.
std::string ReadmeProse() {
  std::string prose;
  for (const char c : testing::ReadFile(INHIBITION_README_PATH)) {
    // Tabs and carriage returns are not blanks here and stay in the prose, so a phrase with one of
    // them between its words is not found.
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      prose += c;
    } else if (!prose.empty() && prose.back() != ' ') {
      // A blank is added only after a non-blank, so leading blanks vanish and a run of them gives
      // one: "a", a space, a line break, two spaces and "b" become "a b". A line break is written
      // as a space too, which lets a statement match wherever the README wraps its lines.
      prose += ' ';
    }
  }
  // Blanks at the end of the README still leave one behind, which a substring search does not
  // mind.
  return prose;
}

// One phrase the README must hold. The name becomes the suffix of its test, so GoogleTest needs it
// unique and made of letters and digits.
struct Statement {
  std::string name;
  // Must be written as ReadmeProse leaves the text: single spaces, no line breaks, Markdown marks
  // such as backticks kept. Two spaces in a row here could not match.
  std::string text;
};

class ReadmeOfTheFit : public ::testing::TestWithParam<Statement> {};

TEST_P(ReadmeOfTheFit, SaysWhatTheConstantsSay) {
  // Static, so the README is read and folded once in a test process, by the first case to run, and
  // shared by the later ones.
  static const std::string prose = ReadmeProse();
  // The match is case-sensitive and may be anywhere. A pass shows that the phrase is there, not
  // that no other sentence gives another figure.
  EXPECT_THAT(prose, ::testing::HasSubstr(GetParam().text));
}

// The words around a figure tie it to its constant, and what follows it can matter: without the
// comma that ends ComparedLags, a constant of 1 would be found in "lags 1 to 10,". Some constants
// stand in several statements, kDependenceReplicates in three, so one change can fail several
// cases.
INSTANTIATE_TEST_SUITE_P(
    Statements, ReadmeOfTheFit,
    ::testing::Values(
        Statement{"DefaultSimulations", "at least `--simulations` reactions (default " +
                                            to_string(kDefaultFitSimulations) + ")"},
        Statement{"QuantileLevels",
                  "cut at the data's quantiles " + QuantileLevelsText() + ", and one below"},
        Statement{"ComparedLags", "r of reaction times within a session at lags 1 to " +
                                      to_string(kComparedLags) + ","},
        Statement{"PlottedLags", "autocorrelations within sessions at lags 1 to " +
                                     to_string(kComparedLags) +
                                     ", those the dependence term compares"},
        Statement{"Starts",
                  "`--starts` independent starts (default " + to_string(kDefaultFitStarts) + ")"},
        Statement{"Exploring", "explore on 1 / " + to_string(kExploringSimulationsDivisor) +
                                   " of `--simulations`"},
        Statement{"GlobalShare", "(" + PercentText(kGlobalShare) + " of `--evaluations`, default " +
                                     to_string(kDefaultFitEvaluations) + " a start)"},
        Statement{"Refined", "The best " + to_string(kRefinedStarts) +
                                 " starts are refined on all the simulations by Subplex and its "
                                 "restarts (up to " +
                                 PercentText(kPolishEvaluationsShare) +
                                 " of `--evaluations` each)"},
        Statement{"StartsAgreement",
                  "with " + to_string(kJitterSeeds) +
                      " more simulation seeds: its standard deviation over the " +
                      to_string(kJitterSeeds + 1) + ", or " + RoundTrip(kStartsAgreement) +
                      " where that is more, is `start_tolerance`"},
        Statement{"MaxPasses",
                  "`--max-passes` (default " + to_string(kDefaultFitMaxPasses) + ") passes"},
        Statement{"Polish", "polishing Subplex from there on " +
                                to_string(kPolishSimulationsFactor) +
                                " times the simulations (up to " +
                                PercentText(kPolishEvaluationsShare) + " of `--evaluations` more)"},
        Statement{"DependenceStatistics",
                  "autocorrelations at lags 1 to " + to_string(kDependenceLags) +
                      " and the correlations of each time with the squared deviations 1 to " +
                      to_string(kCrossLags) + " reactions before and after it, all " +
                      to_string(kDependenceStatistics) + " weighed by their covariance over " +
                      to_string(kDependenceReplicates) + " data sets"},
        Statement{"WeighingSets",
                  "polish's " + to_string(kDependenceReplicates) + " weighing data sets"},
        Statement{"Memory", to_string(kPolishSimulationsFactor) +
                                " times `--simulations` while polishing, or " +
                                to_string(kDependenceReplicates) + " copies of the data"},
        Statement{"AtBound",
                  "estimate lies within " + PercentText(kAtBoundShare) + " of its range"},
        Statement{"FreeByDefault", "`--free` names the estimated parameters (default `" +
                                       std::string(kDefaultFreeParameters) + "`)"},
        Statement{"FewestReplicates",
                  "or at least " + to_string(kFewestBootstrapReplicates) + ": one refit"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace inhibition::study
