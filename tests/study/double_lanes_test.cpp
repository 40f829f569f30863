// The double-precision batch on every vector unit that the program has code
// for and this processor runs: the same reactions, whatever the unit's lanes.

#include "study/engine/double_lanes.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/engine/seeds.h"
#include "study/engine/series_runner.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

// Sets of texts that reach the vector unit's edges: the start texts, a tiny
// exponent (powers near 1) and a huge one (powers near 0).
std::vector<ReactionRow> DoubleRows(const char* c1) {
  ParameterTexts texts;
  texts.Set(ParameterId::C1, c1);
  std::ostringstream csv;
  RunSeries(texts, ".",
            {.seriesCount = 21,
             .reactionsPerSeries = 40,
             .jobs = 2,
             .draws = SeededDraws(5),
             .precision = Precision::Double},
            {csv});
  std::vector<ReactionRow> rows;
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) rows.push_back(ParseCsvRow(line));
  return rows;
}

// Highway's logarithm and exponential may differ in their last bits from
// one unit to another (fused multiply-adds or not); nothing else does.
TEST(DoubleLanes, EveryVectorUnitRunsTheSameReactions) {
  for (const char* c1 : {"0.5", "1e4", "1e-4"}) {
    const std::vector<ReactionRow> chosen = DoubleRows(c1);
    for (const std::int64_t target : DoubleVectorUnits()) {
      const ScopedDoubleVectorUnit only(target);
      const std::vector<ReactionRow> rows = DoubleRows(c1);
      ASSERT_EQ(rows.size(), chosen.size()) << hwy::TargetName(target);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].passes, chosen[i].passes) << hwy::TargetName(target) << " row " << i;
        EXPECT_NEAR(rows[i].reactionTime, chosen[i].reactionTime, 1e-13 * chosen[i].reactionTime)
            << hwy::TargetName(target) << " row " << i;
      }
    }
  }
}

}  // namespace
}  // namespace inhibition::study
