// The row of a joint fit over conditions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "study/fit/fit.h"
#include "study/fit/fit_row.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

// A row's fields, its line break left out.
std::vector<std::string> FieldsOf(const std::string& row) {
  return ReadCsvFields(std::string_view(row).substr(0, row.size() - 1));
}

// A joint fit's row: the varying parameter's usual column empty, its value
// in each condition's column, the counts and the criteria's n summed over
// the conditions, and no lag-1 autocorrelations (one for each condition).
TEST(JointFitRow, GivesEachConditionsValueAndSumsTheCounts) {
  ObservedTimes data{{{}, {}}};  // two sessions of 30 times
  for (int i = 0; i < 60; ++i) data.sessions[i % 2].push_back(5 + (i * 7) % 11);
  FitSettings settings;
  settings.free = FreeParameters(ParseFreeParameters("a0,c0"), {}, {.leastTime = 5, .m = 10});
  FitEstimate estimate;
  estimate.score = {.g2 = 3, .lag1 = 0.25, .dependenceTerm = 4, .objective = 7};
  settings.free = JointFree(settings.free, {ParameterId::C0}, {"speed", "accuracy"});
  estimate.values = {1.5, 0.5, 0.25};
  estimate.texts = ConditionTexts(settings, estimate.values, "");
  const std::vector<FitTarget> targets = {FitTarget(data), FitTarget(data)};
  const FitRun run{settings, targets, estimate, nullptr};
  const std::vector<std::string> header = FieldsOf(FitCsvHeader(run));
  const std::vector<std::string> fields = FieldsOf(FitCsvRow(run));
  ASSERT_EQ(fields.size(), header.size());
  const auto field = [&](const std::string& name) {
    const auto place = std::find(header.begin(), header.end(), name);
    EXPECT_NE(place, header.end()) << name;
    return fields[static_cast<std::size_t>(place - header.begin())];
  };
  EXPECT_EQ(field("a0"), "1.5");
  EXPECT_EQ(field("c0"), "");
  EXPECT_EQ(field("c0[speed]"), "0.5");
  EXPECT_EQ(field("c0[accuracy]"), "0.25");
  EXPECT_EQ(field("free"), "a0 c0[speed] c0[accuracy]");
  EXPECT_EQ(field("k"), "3");
  EXPECT_EQ(field("reactions"), "120");
  EXPECT_EQ(field("lag1_data"), "");
  EXPECT_EQ(field("lag1_model"), "");
  const InformationCriteria criteria = CriteriaOf(3, 3, 120);
  EXPECT_EQ(std::stod(field("g2_bic")), criteria.bic);
}

}  // namespace
}  // namespace inhibition::study
