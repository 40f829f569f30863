/*
 * Checks how series computed by several workers are handed to one writer in series order. Workers
 * claim a series, add chunks and finish it, while the writer takes the chunks of one series at a
 * time. The tests cover waiting when too much output is held back, what a failure or a stop ends,
 * the reuse of places by later series, and the reuse of written chunks. Calls that may block run
 * on threads of their own; the rest use a limit high enough to go through on one thread.
 */
#include "study/engine/series_pipeline.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>

namespace inhibition::study {
namespace {

using namespace std::chrono_literals;

// Fills the rows and leaves trace and times empty, for tests that follow only the order of chunks.
SeriesChunk Chunk(std::string rows) { return SeriesChunk{std::move(rows), "", {}}; }

TEST(SeriesPipeline, WorkerAheadWaitsWhileOutputHeldBackExceedsTheLimit) {
  SeriesPipeline pipeline(2, 0);
  ASSERT_EQ(pipeline.ClaimSeries(), 0u);
  ASSERT_EQ(pipeline.ClaimSeries(), 1u);
  ASSERT_TRUE(pipeline.Add(1, Chunk("1,1\n")));
  // The limit is 0: the first chunk went in while nothing was held back, and now it is itself over
  // the limit. Launching with async matters, as a deferred call would not start and wait_for would
  // not report a timeout. The future is declared after the pipeline, so its thread is joined
  // before the pipeline is destroyed.
  auto ahead = std::async(std::launch::async, [&] { return pipeline.Add(1, Chunk("1,2\n")); });
  EXPECT_EQ(ahead.wait_for(50ms), std::future_status::timeout);

  // The series being written never waits.
  ASSERT_TRUE(pipeline.Add(0, Chunk("0,1\n")));
  pipeline.Finish(0, std::nullopt);
  const SeriesPipeline::Taken first = pipeline.Take(0, 1s);
  ASSERT_EQ(first.chunks.size(), 1u);
  EXPECT_EQ(first.chunks[0].rows, "0,1\n");
  EXPECT_TRUE(first.finished);
  // Finishing and taking series 0 does not release the worker; it goes on once the writer asks for
  // series 1.
  EXPECT_EQ(ahead.wait_for(50ms), std::future_status::timeout);

  // Once its series is being written, the waiting worker goes on.
  std::vector<std::string> second;
  // One Take may return the first chunk alone or both, depending on when the worker wakes, so
  // chunks are gathered until two are there.
  while (second.size() < 2) {
    for (const SeriesChunk& chunk : pipeline.Take(1, 1s).chunks) second.push_back(chunk.rows);
  }
  EXPECT_TRUE(ahead.get());
  EXPECT_EQ(second, (std::vector<std::string>{"1,1\n", "1,2\n"}));
}

TEST(SeriesPipeline, FailureLeavesNoLaterSeriesWanted) {
  SeriesPipeline pipeline(5, 1 << 20);
  for (std::uint32_t series = 0; series < 3; ++series) ASSERT_EQ(pipeline.ClaimSeries(), series);
  // Series 1 fails while 0 is still open. Series 2 and the unclaimed 3 and 4 are no longer wanted,
  // but 0 comes before the failure and must still be written whole.
  pipeline.Finish(1, ReactionFailure{1, 3, "Floating point overflow."});
  EXPECT_FALSE(pipeline.Add(2, Chunk("2,1\n")));
  EXPECT_EQ(pipeline.ClaimSeries(), std::nullopt);
  EXPECT_TRUE(pipeline.Add(0, Chunk("0,1\n")));
  pipeline.Finish(0, std::nullopt);
  EXPECT_TRUE(pipeline.Take(0, 1s).finished);
  const SeriesPipeline::Taken failed = pipeline.Take(1, 1s);
  EXPECT_TRUE(failed.finished);
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(failed.failure->reaction, 3);
}

TEST(SeriesPipeline, StopEndsWaitingWorkers) {
  SeriesPipeline pipeline(3, 0);
  ASSERT_EQ(pipeline.ClaimSeries(), 0u);
  ASSERT_EQ(pipeline.ClaimSeries(), 1u);
  ASSERT_TRUE(pipeline.Add(1, Chunk("1,1\n")));
  auto ahead = std::async(std::launch::async, [&] { return pipeline.Add(1, Chunk("1,2\n")); });
  // Series 2 is still unclaimed, so expecting no series means that claiming waits too while output
  // is over the limit. Either thread may also start after Stop, with the same answers, so no sleep
  // is needed.
  auto claim = std::async(std::launch::async, [&] { return pipeline.ClaimSeries(); });
  pipeline.Stop();
  EXPECT_FALSE(ahead.get());
  EXPECT_EQ(claim.get(), std::nullopt);
}

// Series claimed far ahead of the one being written keep their own chunks,
// ends and failures, also where the places of series written serve later
// ones.
TEST(SeriesPipeline, SeriesClaimedFarAheadKeepTheirOwnOutput) {
  constexpr std::uint32_t kSeries = 100;
  // GoOn keeps later series wanted after a failure; otherwise series 3 would end the run.
  SeriesPipeline pipeline(2 * kSeries, 1 << 20, AfterFailure::GoOn);
  // Series 100 apart never both fail: 3 does, but 103 % 7 is 5. A failure left behind in a reused
  // place would therefore show.
  const auto fails = [](std::uint32_t series) { return series % 7 == 3; };
  for (std::uint32_t first = 0; first < 2 * kSeries; first += kSeries) {
    const std::uint32_t end = first + kSeries;
    for (std::uint32_t series = first; series < end; ++series) {
      ASSERT_EQ(pipeline.ClaimSeries(), series);
    }
    // Counts down from end - 1 to first. The test comes before the decrement, so the unsigned
    // counter also stops correctly when first is 0.
    for (std::uint32_t series = end; series-- > first;) {
      ASSERT_TRUE(pipeline.Add(series, Chunk(std::to_string(series))));
    }
    for (std::uint32_t series = first; series < end; ++series) {
      const SeriesPipeline::Taken taken = pipeline.Take(series, 1s);
      EXPECT_FALSE(taken.finished) << series;
      ASSERT_EQ(taken.chunks.size(), 1u) << series;
      EXPECT_EQ(taken.chunks[0].rows, std::to_string(series));
      // The chunk was taken before the end was known, so a second Take must bring the end and any
      // failure without repeating the chunk.
      pipeline.Finish(series, fails(series) ? std::optional(ReactionFailure{series, series, "m"})
                                            : std::nullopt);
      const SeriesPipeline::Taken ended = pipeline.Take(series, 1s);
      EXPECT_TRUE(ended.finished) << series;
      EXPECT_TRUE(ended.chunks.empty()) << series;
      ASSERT_EQ(ended.failure.has_value(), fails(series)) << series;
      if (ended.failure) {
        EXPECT_EQ(ended.failure->reaction, series);
      }
    }
  }
}

// Workers fill written chunks again, emptied, in the room they grew; a chunk
// beyond the room kept for spares is let go.
TEST(SeriesPipeline, HandsBackWrittenChunksEmptyWithTheirRoom) {
  SeriesPipeline pipeline(1, 1 << 20);
  // With no spares yet the chunk is a new one. Its capacity is compared with that of a fresh
  // string, which need not be 0.
  EXPECT_EQ(pipeline.SpareChunk().rows.capacity(), SeriesChunk{}.rows.capacity());
  std::vector<SeriesChunk> written;
  written.push_back(SeriesChunk{std::string(100'000, 'r'), "trace\n", {1, 3}});
  // This chunk alone fills the room for spares, so it cannot be kept beside the first.
  written.push_back(Chunk(std::string(kSpareBytes, 'r')));
  pipeline.Recycle(std::move(written));
  const SeriesChunk spare = pipeline.SpareChunk();
  EXPECT_TRUE(spare.rows.empty());
  EXPECT_TRUE(spare.trace.empty());
  EXPECT_TRUE(spare.times.empty());
  EXPECT_GE(spare.rows.capacity(), 100'000u);
  EXPECT_GE(spare.times.capacity(), 2u);
  EXPECT_LT(pipeline.SpareChunk().rows.capacity(), 100'000u);  // no other was kept
}

}  // namespace
}  // namespace inhibition::study
