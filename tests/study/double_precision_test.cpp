// Both precisions over the same draws: the double-precision batch tells the
// story of the extended one reaction by reaction.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/engine/series_runner.h"
#include "study/formats/csv_rows.h"
#include "support/term_path_comparison.h"

namespace inhibition::study {
namespace {

using testing::ComparedParameterSet;
using testing::DrawShape;
using testing::ShapedDraws;

constexpr double kAgreement = 1e-9;  // relative, of every reaction time

struct RunRows {
  std::map<std::uint32_t, std::vector<ReactionRow>> bySeries;  // from 0, in the whole run
  std::optional<ReactionFailure> failure;
};

// The series of the set from `first` on, until the first failure.
RunRows Run(const ComparedParameterSet& set, Precision precision, std::uint32_t first,
            std::uint32_t seriesCount, std::int64_t reactions) {
  ParameterTexts texts;
  for (const ParameterId id : kParameterOrder) texts.Set(id, set.texts[static_cast<int>(id)]);
  const DrawShape shape = set.shape;
  const SeriesRunSettings settings{.seriesCount = seriesCount - first,
                                   .reactionsPerSeries = reactions,
                                   .jobs = 1,
                                   .draws =
                                       [shape](std::uint32_t series) {
                                         return std::make_unique<ShapedDraws>(shape, series + 1);
                                       },
                                   .maxPasses = 1'000'000,
                                   .firstSeries = first,
                                   .precision = precision};
  std::ostringstream csv;
  const SeriesRunResult result = RunSeries(texts, ".", settings, {csv});
  RunRows rows;
  std::istringstream lines(csv.str());
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    const ReactionRow row = ParseCsvRow(line);
    rows.bySeries[static_cast<std::uint32_t>(row.series - 1)].push_back(row);
  }
  rows.failure = result.failure;
  return rows;
}

struct Tally {
  std::uint64_t compared = 0;  // reactions whose times were compared
  std::uint64_t flipped = 0;   // reactions whose completion fell on the other side of A
  std::uint64_t errors = 0;    // series that both precisions ended with the same error
  // Series that overflowed sooner in double precision: an intermediate value
  // of a formula, which extended precision holds, lay beyond the largest double.
  std::uint64_t soonerOverflows = 0;
  std::vector<std::string> disagreements;
};

bool OverflowedSooner(const std::optional<ReactionFailure>& extended,
                      const std::optional<ReactionFailure>& narrow) {
  return narrow && narrow->message == "Floating point overflow." &&
         (!extended || narrow->reaction < extended->reaction);
}

// One series of both runs, up to its first flipped completion: after that
// the series draws differently in the two precisions.
void CompareSeries(const std::vector<ReactionRow>& extended, const std::vector<ReactionRow>& narrow,
                   const std::optional<ReactionFailure>& extendedFailure,
                   const std::optional<ReactionFailure>& narrowFailure, std::uint32_t series,
                   Tally& tally) {
  const auto say = [&](const std::string& what) {
    if (tally.disagreements.size() < 5)
      tally.disagreements.push_back("series " + std::to_string(series) + ": " + what);
  };
  for (std::size_t i = 0; i < std::min(extended.size(), narrow.size()); ++i) {
    if (extended[i].passes != narrow[i].passes) {
      ++tally.flipped;
      return;
    }
    ++tally.compared;
    const double e = extended[i].reactionTime;
    const double d = narrow[i].reactionTime;
    if (!(std::fabs(d - e) <= kAgreement * std::fabs(e))) {
      std::ostringstream text;
      text.precision(17);
      text << "reaction " << i + 1 << ": " << e << " against " << d;
      say(text.str());
    }
  }
  if (OverflowedSooner(extendedFailure, narrowFailure)) {
    ++tally.soonerOverflows;
    return;
  }
  if (extended.size() != narrow.size())
    say("rows " + std::to_string(extended.size()) + " against " + std::to_string(narrow.size()));
  if (extendedFailure.has_value() != narrowFailure.has_value())
    return say("only one precision failed");
  if (!extendedFailure) return;
  ++tally.errors;
  if (extendedFailure->reaction != narrowFailure->reaction ||
      extendedFailure->message != narrowFailure->message) {
    say("failed at reaction " + std::to_string(extendedFailure->reaction) + " with " +
        extendedFailure->message + ", against " + std::to_string(narrowFailure->reaction) +
        " with " + narrowFailure->message);
  }
}

// A run ends at its first failed series: the next run goes on after it.
Tally ComparePrecisions(const ComparedParameterSet& set, std::uint32_t seriesCount,
                        std::int64_t reactions) {
  Tally tally;
  for (std::uint32_t first = 0; first < seriesCount;) {
    const RunRows extended = Run(set, Precision::Extended, first, seriesCount, reactions);
    const RunRows narrow = Run(set, Precision::Double, first, seriesCount, reactions);
    std::uint32_t last = seriesCount - 1;
    if (extended.failure) last = std::min(last, extended.failure->seriesIndex);
    if (narrow.failure) last = std::min(last, narrow.failure->seriesIndex);
    for (std::uint32_t series = first; series <= last; ++series) {
      const auto failureOf = [series](const RunRows& rows) {
        return rows.failure && rows.failure->seriesIndex == series ? rows.failure : std::nullopt;
      };
      const auto rowsOf = [series](const RunRows& rows) {
        const auto found = rows.bySeries.find(series);
        return found == rows.bySeries.end() ? std::vector<ReactionRow>{} : found->second;
      };
      CompareSeries(rowsOf(extended), rowsOf(narrow), failureOf(extended), failureOf(narrow),
                    series, tally);
    }
    first = last + 1;
  }
  return tally;
}

struct DifferentialCase {
  ComparedParameterSet set;
  std::uint32_t series;
  std::int64_t reactions;
  // In the formula of WTerm, (1 / A1) * (M - Y) may lie beyond the largest
  // double while (1 - draw^q) times it does not: extended precision holds
  // it, double precision overflows sooner.
  bool reachBeyondDouble = false;
};

void PrintTo(const DifferentialCase& c, std::ostream* out) { *out << c.set.name; }

class BothPrecisions : public ::testing::TestWithParam<DifferentialCase> {};

// Every reaction time agrees to 1e-9 relative, and every error comes at the
// same reaction with the same message. Where a completion comparison
// Asom >= A flips, the reactions differ in their passes, and so do the draws
// of the rest of their series: such a series is compared up to the flip.
// Flips need an Asom within a few rounding errors of A, so they are rare.
TEST_P(BothPrecisions, TellTheSameStoryReactionByReaction) {
  const DifferentialCase& c = GetParam();
  const Tally tally = ComparePrecisions(c.set, c.series, c.reactions);
  std::string where;
  for (const std::string& disagreement : tally.disagreements) where += disagreement + "\n";
  EXPECT_TRUE(tally.disagreements.empty()) << where;
  EXPECT_LE(tally.flipped, tally.compared / 10'000 + 1) << "flipped completions";
  // A set that ends in errors ends its series early.
  if (!c.set.endsInErrors) {
    EXPECT_GE(tally.compared, std::uint64_t{c.series} * c.reactions / 2);
  }
  EXPECT_EQ(tally.errors + tally.soonerOverflows > 0, c.set.endsInErrors)
      << tally.errors << " series ended in an error";
  if (c.reachBeyondDouble) {
    EXPECT_LT(tally.soonerOverflows, tally.errors / 4) << "series that overflowed sooner";
  } else {
    EXPECT_EQ(tally.soonerOverflows, 0u);
  }
}

// Over 100,000 reactions in all; fewer of the exact exponents, whose
// extended powers often take the C library's slower path.
std::vector<DifferentialCase> DifferentialCases() {
  std::vector<DifferentialCase> cases;
  for (const ComparedParameterSet& set : testing::ComparedParameterSets()) {
    if (set.startLevel > 0) continue;  // a series never starts above M: y0 <= M
    const std::string_view name = set.name;
    const bool exact = name == "ExponentOne" || name == "ExponentTwo" || name == "ExponentHalf";
    cases.push_back({set, exact ? 10u : 25u, exact ? 200 : 400, name == "OverflowingW"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sets, BothPrecisions, ::testing::ValuesIn(DifferentialCases()),
                         [](const auto& info) { return std::string(info.param.set.name); });

}  // namespace
}  // namespace inhibition::study
