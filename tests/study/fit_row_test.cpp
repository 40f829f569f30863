/*
 * Checks the CSV row that FitCsvRow writes for a fit by splitting it at its commas and comparing
 * fields by position. A fixture holds one settled estimate of a0 and c0, which each test may
 * replace or pair with a bootstrap result before it asks for the row. No search or simulation
 * runs, so the expected texts follow from the numbers set here.
 */
#include "study/fit/fit_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inhibition::study {
namespace {

// Splits a row without quoted fields at its commas.
std::vector<std::string> FieldsOf(const std::string& row) {
  // Starting with one empty field keeps empty columns, the last one too: "a,,b" and a line end
  // give "a", "" and "b".
  std::vector<std::string> fields(1);
  for (const char c : row.substr(0, row.size() - 1)) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Two sessions of 30 times.
ObservedTimes SomeData() {
  ObservedTimes data{{{}, {}}};
  // Even i go to the first session and odd i to the second; the times run from 5 to 15, the least
  // matching the fixture's leastTime.
  for (int i = 0; i < 60; ++i) data.sessions[i % 2].push_back(5 + (i * 7) % 11);
  return data;
}

class FitRow : public ::testing::Test {
 protected:
  FitRow() {
    settings_.free = FreeParameters(ParseFreeParameters("a0,c0"), {}, {.leastTime = 5, .m = 10});
    estimate_.values = {1.5, 0.5};
    estimate_.score = {.g2 = 3, .lag1 = 0.25, .dependenceTerm = 4, .objective = 7};
    estimate_.evaluations = 12;
  }

  std::vector<std::string> Fields(const BootstrapResult* bootstrap = nullptr) const {
    const FitRun run{settings_, {&target_, 1}, estimate_, bootstrap};
    return FieldsOf(FitCsvRow(run));
  }

  ObservedTimes data_ = SomeData();
  // Built from data_, so it must stay declared after it: members are initialised in order of
  // declaration.
  FitTarget target_{data_};
  FitSettings settings_;
  FitEstimate estimate_;
};

// objective, g2, dependence_term, lag1_model.
// objective, g2, dependence_term, lag1_model, g2_aic, g2_bic, start_gap, start_spread,
// start_tolerance, objective_jitter
constexpr std::size_t kScoreFields[] = {8, 9, 10, 12, 20, 21, 23, 24, 25, 26};
constexpr std::size_t kStatus = 17;

TEST_F(FitRow, GivesTheScoreOfAnEstimate) {
  const std::vector<std::string> fields = Fields();
  EXPECT_EQ(fields[8], "7");
  EXPECT_EQ(fields[9], "3");
  EXPECT_EQ(fields[10], "4");
  EXPECT_EQ(fields[12], "0.25");
  EXPECT_EQ(fields[kStatus], "converged");
}

// A fit stopped before its first evaluation has no score, not a perfect one.
TEST_F(FitRow, LeavesTheScoreEmptyWithoutAnEvaluation) {
  estimate_ = FitEstimate{};
  estimate_.status = FitStatus::Stopped;
  const std::vector<std::string> fields = Fields();
  for (const std::size_t field : kScoreFields) EXPECT_EQ(fields[field], "") << field;
  EXPECT_NE(fields[11], "");  // the data's lag 1
  EXPECT_EQ(fields[kStatus], "stopped");
}

TEST_F(FitRow, TellsTheBootstrapsSpreadsAndWhetherItWasStopped) {
  struct Case {
    const char* name;
    BootstrapResult bootstrap;
    std::string status;
    std::string firstSpread;  // a0_se
  };
  const std::vector<ParameterSpread> spreads = {{0.125, 1.25, 1.75}, {0.25, 0.25, 0.75}};
  const Case cases[] = {
      {"whole", {spreads, 5, 0, false}, "converged", "0.125"},
      {"stopped", {spreads, 3, 0, true}, "stopped", "0.125"},
      {"one refit has no spread", {spreads, 1, 4, false}, "converged", ""},
      {"none refitted", {{{}, {}}, 0, 0, true}, "stopped", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> fields = Fields(&c.bootstrap);
    // Stops the case before the indexing below, whose last place is 35.
    ASSERT_EQ(fields.size(), 36u);
    EXPECT_EQ(fields[kStatus], c.status);
    // With one replicate the field is empty although the spreads hold 0.125: the count decides.
    EXPECT_EQ(fields[29], c.firstSpread);
    EXPECT_EQ(fields[35], std::to_string(c.bootstrap.replicates));
  }
}

}  // namespace
}  // namespace inhibition::study
