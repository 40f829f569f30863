#include "study/engine/series_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "study/common/data_text.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "study/engine/seeds.h"
#include "study/formats/csv_rows.h"
#include "support/reaction_rig.h"
#include "support/text_fields.h"

namespace inhibition::study {
namespace {

using testing::Fields;
using testing::Lines;

std::vector<std::string> Rows(const std::string& csv) {
  std::vector<std::string> lines = Lines(csv);
  EXPECT_EQ(lines.front() + "\n", kCsvHeader);
  lines.erase(lines.begin());
  return lines;
}

double Number(const std::string& text) { return ParseNumber(text).value(); }

// The trace file cut into its reactions: header line -> the lines after it.
std::map<std::string, std::vector<std::string>> TraceBlocks(const std::string& trace) {
  std::map<std::string, std::vector<std::string>> blocks;
  std::vector<std::string>* block = nullptr;
  for (const std::string& line : Lines(trace)) {
    if (line.starts_with("# ")) {
      block = &blocks[line];
    } else {
      EXPECT_NE(block, nullptr) << line;
      block->push_back(line);
    }
  }
  return blocks;
}

std::string TraceHeader(int series, int reaction) {
  return "# series " + std::to_string(series) + ", reaction " + std::to_string(reaction);
}

TEST(SeriesRun, EachSeriesIsTheWindowClickedAfterItsCreation) {
  constexpr std::uint32_t kSeed = 2024;
  constexpr int kReactions = 40;
  std::ostringstream csv, trace;
  const SeriesRunResult result =
      RunSeries(ParameterTexts{}, ".", {2, kReactions, 2, SeededDraws(kSeed)}, {csv, &trace, {}});
  ASSERT_FALSE(result.failure);
  const std::vector<std::string> rows = Rows(csv.str());
  ASSERT_EQ(rows.size(), 2u * kReactions);
  const auto blocks = TraceBlocks(trace.str());

  // The first series draws what the window draws when seeded with the run's seed.
  for (const std::uint32_t windowSeed : {kSeed, SeriesSeed(kSeed, 1)}) {
    const int series = windowSeed == kSeed ? 1 : 2;
    inhibition::testing::ReactionRig rig;
    MersenneUniformSource generator(windowSeed);
    for (int i = 0; i < 100'000; ++i) rig.draws.Add(generator.NextUniform());
    for (int reaction = 1; reaction <= kReactions; ++reaction) {
      ASSERT_TRUE(rig.Click());
      const std::vector<std::string> row = Fields(rows[(series - 1) * kReactions + reaction - 1]);
      ASSERT_EQ(row.size(), 7u);
      EXPECT_EQ(row[0], std::to_string(series));
      EXPECT_EQ(row[1], std::to_string(reaction));
      EXPECT_EQ(Number(row[2]), rig.reactionTimes.Ys().back());
      EXPECT_EQ(Number(row[3]), rig.path.Ys().front());
      EXPECT_EQ(Number(row[4]), rig.state.CarryY);
      EXPECT_EQ(row[5], std::to_string(rig.state.N));
      EXPECT_EQ(Number(row[6]), rig.means.Ys().back());
      EXPECT_EQ(blocks.at(TraceHeader(series, reaction)), rig.trace.lines);
    }
  }
}

// The program's generator until `good` draws are out, then zeros: a zero
// draw for a D step is a division by zero.
class ZerosAfter : public UniformSource {
 public:
  ZerosAfter(std::uint32_t seed, int good) : generator_(seed), good_(good) {}
  double NextUniform() override { return good_-- > 0 ? generator_.NextUniform() : 0.0; }

 private:
  MersenneUniformSource generator_;
  int good_;
};

TEST(SeriesRun, FailedReactionEndsTheRunAfterEveryRowBeforeIt) {
  constexpr std::uint32_t kSeed = 9;
  const DrawsForSeries failingSecond = [](std::uint32_t series) -> std::unique_ptr<UniformSource> {
    if (series == 1) return std::make_unique<ZerosAfter>(SeriesSeed(kSeed, 1), 60);
    return SeededDraws(kSeed)(series);
  };
  std::ostringstream csv, trace;
  const SeriesRunResult result =
      RunSeries(ParameterTexts{}, ".", {4, 30, 3, failingSecond}, {csv, &trace, {}});
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->seriesIndex, 1u);
  EXPECT_GT(result.failure->reaction, 1);
  EXPECT_EQ(result.failure->message, "Floating point division by zero.");

  const std::vector<std::string> rows = Rows(csv.str());
  EXPECT_EQ(rows.size(), 30u + result.failure->reaction - 1);
  EXPECT_EQ(result.summary.count, rows.size());
  EXPECT_EQ(Fields(rows.back())[0], "2");
  // The rows kept are those of the same run without the failure.
  std::ostringstream whole;
  RunSeries(ParameterTexts{}, ".", {4, 30, 1, SeededDraws(kSeed)}, {whole, nullptr, {}});
  const std::vector<std::string> wholeRows = Rows(whole.str());
  EXPECT_EQ(rows, std::vector<std::string>(wholeRows.begin(), wholeRows.begin() + rows.size()));
  // The trace ends with what the failing reaction showed.
  const std::string lastHeader = TraceHeader(2, result.failure->reaction);
  EXPECT_TRUE(TraceBlocks(trace.str()).contains(lastHeader));
  EXPECT_EQ(trace.str().rfind("# "), trace.str().find(lastHeader));
}

// A run without trace lines steps several series in turn on each thread;
// with them, each series runs on a session of its own, as the window. Both
// must give the same bytes, failures included.
struct SteppedInTurnCase {
  const char* name;
  std::map<ParameterId, const char*> texts;
  const char* failure = nullptr;  // the message that ends the run, if one does
  std::int64_t maxPasses = kUnlimitedPasses;
  int goodDraws = -1;  // when set, the second series draws zeros after these
};

class SteppedInTurn : public ::testing::TestWithParam<SteppedInTurnCase> {};

TEST_P(SteppedInTurn, GiveTheRowsAndFailureOfTheWindowsReactions) {
  const SteppedInTurnCase& c = GetParam();
  ParameterTexts texts;
  for (const auto& [id, text] : c.texts) texts.Set(id, text);
  constexpr std::uint32_t kSeed = 31;
  const DrawsForSeries draws = [&c](std::uint32_t series) -> std::unique_ptr<UniformSource> {
    if (series == 1 && c.goodDraws >= 0) {
      return std::make_unique<ZerosAfter>(SeriesSeed(kSeed, 1), c.goodDraws);
    }
    return SeededDraws(kSeed)(series);
  };
  const SeriesRunSettings settings{.seriesCount = 7,
                                   .reactionsPerSeries = 300,
                                   .jobs = 2,
                                   .draws = draws,
                                   .maxPasses = c.maxPasses};
  std::ostringstream inTurn, window, trace;
  const SeriesRunResult stepped = RunSeries(texts, ".", settings, {inTurn});
  const SeriesRunResult clicked = RunSeries(texts, ".", settings, {window, &trace});
  EXPECT_EQ(inTurn.str(), window.str());
  EXPECT_EQ(stepped.reactionTimes, clicked.reactionTimes);
  ASSERT_EQ(clicked.failure.has_value(), c.failure != nullptr);
  ASSERT_EQ(stepped.failure.has_value(), clicked.failure.has_value());
  if (clicked.failure) {
    EXPECT_EQ(clicked.failure->message, c.failure);
    EXPECT_EQ(stepped.failure->seriesIndex, clicked.failure->seriesIndex);
    EXPECT_EQ(stepped.failure->reaction, clicked.failure->reaction);
    EXPECT_EQ(stepped.failure->message, clicked.failure->message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SteppedInTurn,
    ::testing::Values(
        SteppedInTurnCase{"StartTexts", {}},
        SteppedInTurnCase{"PowersNearOne", {{ParameterId::C1, "1e4"}}},
        SteppedInTurnCase{"PowersNearZero", {{ParameterId::C1, "1e-4"}}},
        SteppedInTurnCase{"StartFarBelow", {{ParameterId::Y0, "-1e3"}, {ParameterId::A0, "3"}}},
        SteppedInTurnCase{"UnreadableTextKeepsItsValue", {{ParameterId::A1, "abc"}}},
        SteppedInTurnCase{
            "CheckFails", {{ParameterId::Acrit, "0"}}, "the parameters failed their check"},
        SteppedInTurnCase{
            "TextBeyondTheLargestDouble", {{ParameterId::M, "1e999"}}, "Floating point overflow."},
        SteppedInTurnCase{"StationaryMeanOverflows",
                          {{ParameterId::A1, "1e300"}, {ParameterId::A0, "1e-300"}},
                          "Floating point overflow."},
        SteppedInTurnCase{"DivisionByZeroMidSeries",
                          {},
                          "Floating point division by zero.",
                          kUnlimitedPasses,
                          501},
        SteppedInTurnCase{
            "PassLimitMidSeries", {}, "the reaction did not complete within 8 passes", 8}),
    [](const auto& info) { return std::string(info.param.name); });

// Workers given the seeds of the series' generators seed them side by side,
// sixteen at a time and across the groups' ends: the same draws as the
// generators made one by one, in either precision and on one job or two.
TEST(SeriesRun, GeneratorsSeededSideBySideDrawAsThoseSeededOneByOne) {
  constexpr std::uint32_t kSeed = 8;
  for (const Precision precision : {Precision::Extended, Precision::Double}) {
    for (const unsigned jobs : {1u, 2u}) {
      SeriesRunSettings settings{.seriesCount = 37,
                                 .reactionsPerSeries = 20,
                                 .jobs = jobs,
                                 .draws = SeededDraws(kSeed),
                                 .firstSeries = 5,
                                 .precision = precision};
      std::ostringstream oneByOne, sideBySide;
      RunSeries(ParameterTexts{}, ".", settings, {oneByOne});
      settings.seeds = SeriesSeeds(kSeed);
      RunSeries(ParameterTexts{}, ".", settings, {sideBySide});
      EXPECT_EQ(sideBySide.str(), oneByOne.str()) << jobs << " jobs";
    }
  }
}

// What a plan's series gave: their rows as CSV text, in order, and the
// failure that ended the run.
struct PlanRun {
  std::string rows;
  std::optional<ReactionFailure> failure;
};

PlanRun RunPlan(const SeriesPlan& plan, std::uint32_t seriesCount) {
  SeriesPipeline pipeline(seriesCount, kHeldBackLimit);
  const std::vector<std::jthread> workers = StartSeriesWorkers(plan, ".", 2, pipeline);
  const StopOnExit stopOnExit{pipeline};
  PlanRun run;
  for (std::uint32_t series = 0; series < seriesCount && !run.failure; ++series) {
    for (bool finished = false; !finished;) {
      SeriesPipeline::Taken taken = pipeline.Take(series, std::chrono::milliseconds(100));
      for (const SeriesChunk& chunk : taken.chunks) run.rows += chunk.rows;
      finished = taken.finished;
      if (finished) run.failure = taken.failure;
    }
  }
  return run;
}

// Fits draw each reaction from a generator of its own, and give series of
// different lengths: stepped in turn, such series give what sessions give.
TEST(SteppedInTurn, ReactionsWithGeneratorsOfTheirOwnAreTheWindows) {
  for (const std::int64_t maxPasses : {kUnlimitedPasses, std::int64_t{8}}) {
    SeriesPlan plan{
        .texts = [](std::uint32_t) { return ParameterTexts{}; },
        .draws = SeededDraws(1),
        .reactionsOf = [](std::uint32_t series) { return std::int64_t{40} + 13 * series; },
        .reactionSeed = 1,
        .maxPasses = maxPasses};
    const PlanRun stepped = RunPlan(plan, 9);
    plan.withTrace = true;  // each series on a session
    const PlanRun clicked = RunPlan(plan, 9);
    EXPECT_EQ(stepped.rows, clicked.rows) << maxPasses;
    ASSERT_EQ(clicked.failure.has_value(), maxPasses != kUnlimitedPasses);
    ASSERT_EQ(stepped.failure.has_value(), clicked.failure.has_value());
    if (clicked.failure) {
      EXPECT_EQ(stepped.failure->seriesIndex, clicked.failure->seriesIndex);
      EXPECT_EQ(stepped.failure->reaction, clicked.failure->reaction);
      EXPECT_EQ(stepped.failure->message, clicked.failure->message);
    }
  }
}

// The program's generator that, once `gate` draws are out, holds back the
// next until `open` is set (or ten seconds have passed).
class GatedDraws : public UniformSource {
 public:
  GatedDraws(std::int64_t gate, const std::atomic<bool>& open) : gate_(gate), open_(open) {}
  double NextUniform() override {
    if (gate_-- == 0) {
      for (int wait = 0; wait < 10'000 && !open_; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return generator_.NextUniform();
  }

 private:
  MersenneUniformSource generator_{3};
  std::int64_t gate_;
  const std::atomic<bool>& open_;
};

// With a1 = 1e100 a reaction cannot reach A in practice: its passes show on
// the progress while it runs, and the pass limit ends it.
TEST(SeriesRun, ALongReactionShowsItsPassesUntilThePassLimitEndsIt) {
  ParameterTexts texts;
  texts.Set(ParameterId::A1, "1e100");
  std::atomic<bool> passesSeen = false;
  const DrawsForSeries gated = [&passesSeen](std::uint32_t) {
    return std::make_unique<GatedDraws>(2 * 2 * kPassesPerCheckpoint + 1, passesSeen);
  };
  std::vector<std::int64_t> shown;
  std::ostringstream csv;
  const SeriesRunResult result = RunSeries(texts, ".", {1, 5, 1, gated, 3 * kPassesPerCheckpoint},
                                           {csv, nullptr, [&](std::uint64_t, std::int64_t passes) {
                                              shown.push_back(passes);
                                              if (passes == 2 * kPassesPerCheckpoint)
                                                passesSeen = true;
                                            }});
  EXPECT_TRUE(passesSeen);
  EXPECT_EQ(shown.back(), 0);  // gone once the series has ended
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->reaction, 1);
  EXPECT_EQ(result.failure->message, "the reaction did not complete within " +
                                         std::to_string(3 * kPassesPerCheckpoint) + " passes");
  EXPECT_EQ(csv.str(), kCsvHeader);
}

// Counts what is written to it and raises a flag at the first byte.
class WatchedOutput : public std::streambuf {
 public:
  std::atomic<bool> written = false;

 protected:
  int overflow(int c) override {
    written = true;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    written = true;
    return count;
  }
};

// The draws hold back in the middle of a reaction until its first trace
// lines have reached the file: they do not wait for the reaction's end.
TEST(SeriesRun, TraceLinesReachTheirFileWhileTheReactionRuns) {
  ParameterTexts texts;
  texts.Set(ParameterId::A1, "1e100");
  WatchedOutput traceFile;
  std::ostream trace(&traceFile);
  const DrawsForSeries gated = [&traceFile](std::uint32_t) {
    return std::make_unique<GatedDraws>(2 * 20'000, traceFile.written);
  };
  std::ostringstream csv;
  const SeriesRunResult result = RunSeries(texts, ".", {1, 1, 1, gated, 30'000}, {csv, &trace, {}});
  EXPECT_TRUE(traceFile.written);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->message, "the reaction did not complete within 30000 passes");
}

TEST(SeriesRun, SummaryCoversEveryRowInOrder) {
  std::ostringstream csv;
  const SeriesRunResult result =
      RunSeries(ParameterTexts{}, ".", {3, 1500, 2, SeededDraws(5)}, {csv, nullptr, {}});
  ReactionTimeSummary expected;
  std::vector<double> times;
  for (const std::string& row : Rows(csv.str())) {
    expected.Add(Number(Fields(row)[2]), Number(Fields(row)[6]));
    times.push_back(Number(Fields(row)[2]));
  }
  EXPECT_EQ(result.reactionTimes, times);
  EXPECT_EQ(result.summary.count, 4500u);
  EXPECT_NEAR(result.summary.Mean(), expected.Mean(), 1e-9);
  EXPECT_NEAR(result.summary.StandardDeviation(), expected.StandardDeviation(), 1e-9);
  EXPECT_EQ(result.summary.minimum, expected.minimum);
  EXPECT_EQ(result.summary.maximum, expected.maximum);
  EXPECT_EQ(result.summary.stationaryMean, 10);
}

TEST(CsvRow, WholeNumbersGoPastThirtyTwoBits) {
  std::string row;
  AppendCsvRow(row, ReactionRow{.series = 4294967296,
                                .reaction = 2147483648,
                                .reactionTime = 7.5,
                                .startLevel = -0.25,
                                .completionLevel = 1e300,
                                .passes = 9223372036854775807,
                                .stationaryMean = 10});
  EXPECT_EQ(row, "4294967296,2147483648,7.5,-0.25,1e+300,9223372036854775807,10\n");
}

// The texts a writer copies from the row before are those of the same
// numbers: a level of -0 after one of 0 is written anew.
TEST(CsvRowWriter, WritesEachRowAsAppendCsvRowDoes) {
  const std::vector<ReactionRow> rows = {
      {1, 1, 7.5, 5, 6.25, 3, 10},   {1, 2, 8, 6.25, 0.0, 2, 10}, {1, 3, 9, -0.0, -0.0, 1, 10},
      {1, 4, 9, 0.0, 1e-300, 1, 10}, {2, 1, 1, 5, 5.5, 1, 20},    {2, 2, 1, 5.5, 5.5, 1, 10}};
  CsvRowWriter writer;
  std::string written, appended;
  for (const ReactionRow& row : rows) {
    writer.Append(written, row);
    AppendCsvRow(appended, row);
  }
  EXPECT_EQ(written, appended);
  EXPECT_NE(appended.find("1,3,9,-0,-0,1,10\n1,4,9,0,1e-300,1,10\n"), std::string::npos);
}

TEST(ReactionTimeSummary, MergedPiecesMatchOnePass) {
  const std::vector<double> times = {7.5, 12.25, 9, 30.5, 5.125, 11, 8.75};
  ReactionTimeSummary whole, first, second;
  for (std::size_t i = 0; i < times.size(); ++i) {
    whole.Add(times[i], 10);
    (i < 3 ? first : second).Add(times[i], 10);
  }
  first.Merge(second);
  EXPECT_EQ(first.count, whole.count);
  EXPECT_NEAR(first.Mean(), whole.Mean(), 1e-12);
  EXPECT_NEAR(first.StandardDeviation(), whole.StandardDeviation(), 1e-12);
  EXPECT_EQ(first.minimum, 5.125);
  EXPECT_EQ(first.maximum, 30.5);
  // Sample standard deviation of 1, 2, 3, 4.
  ReactionTimeSummary four;
  for (double t : {1, 2, 3, 4}) four.Add(t, 0);
  EXPECT_NEAR(four.StandardDeviation(), 1.2909944487358056, 1e-15);
}

// Reaction times whose squares lie beyond the largest double: the summary
// stays finite wherever the true mean and spread are, added one by one,
// merged from pieces or summarised when kept.
struct ExtremeTimes {
  const char* name;
  std::vector<double> times;
  double mean;
  double standardDeviation;
};

class ReactionTimeSummaryOfExtremes : public ::testing::TestWithParam<ExtremeTimes> {};

TEST_P(ReactionTimeSummaryOfExtremes, IsFiniteWhereverTheTrueValuesAre) {
  const ExtremeTimes& c = GetParam();
  ReactionTimeSummary whole;
  for (const double time : c.times) whole.Add(time, 10);
  EXPECT_DOUBLE_EQ(whole.Mean(), c.mean);
  EXPECT_DOUBLE_EQ(whole.StandardDeviation(), c.standardDeviation);
  const ReactionTimeSummary kept = ReactionTimeSummary::Of(c.times, 10);
  EXPECT_DOUBLE_EQ(kept.Mean(), c.mean);
  EXPECT_DOUBLE_EQ(kept.StandardDeviation(), c.standardDeviation);
  for (std::size_t cut = 1; cut < c.times.size(); ++cut) {
    ReactionTimeSummary first, second;
    for (std::size_t i = 0; i < c.times.size(); ++i) (i < cut ? first : second).Add(c.times[i], 10);
    first.Merge(second);
    EXPECT_DOUBLE_EQ(first.Mean(), c.mean) << "cut at " << cut;
    EXPECT_DOUBLE_EQ(first.StandardDeviation(), c.standardDeviation) << "cut at " << cut;
  }
}

constexpr double kLargest = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    Times, ReactionTimeSummaryOfExtremes,
    ::testing::Values(
        ExtremeTimes{"HugeAndZero", {3.0e273, 0}, 1.5e273, 2.1213203435596424e273},
        ExtremeTimes{"ZeroThenHuge", {0, 3.0e273}, 1.5e273, 2.1213203435596424e273},
        ExtremeTimes{"LargestAndZero", {kLargest, 0}, kLargest / 2, kLargest / std::sqrt(2.0)},
        ExtremeTimes{"LargestTwice", {kLargest, kLargest}, kLargest, 0},
        ExtremeTimes{"TinyBesideHuge", {1e-300, 2e300, 4e300}, 2e300, 2e300},
        ExtremeTimes{"ScaleRisesLate", {1, 2, 3, 1e200, 1e300}, 2e299, 4.47213595499958e299},
        ExtremeTimes{"OrdinaryTimes", {7.5, 12.25, 9, 30.5}, 14.8125, 10.64458978386047}),
    [](const auto& info) { return std::string(info.param.name); });

// The true spread of the largest double and its negative is beyond the largest
// double: infinity is then the right answer.
TEST(ReactionTimeSummary, SpreadBeyondTheLargestDoubleIsInfinite) {
  ReactionTimeSummary summary;
  summary.Add(kLargest, 0);
  summary.Add(-kLargest, 0);
  EXPECT_EQ(summary.Mean(), 0);
  EXPECT_EQ(summary.StandardDeviation(), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace inhibition::study
