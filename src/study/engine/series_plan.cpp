/*
 * Gives workers chunks whose room is reserved up front, so that filling one seldom allocates.
 */
#include "study/engine/series_plan.h"

namespace inhibition::study {

SeriesChunk RoomyChunk(SeriesPipeline& pipeline, const SeriesPlan& plan) {
  // A row mostly takes under 96 bytes.
  constexpr std::size_t kRowBytesPerChunk = kReactionsPerChunk * 96;
  SeriesChunk chunk = pipeline.SpareChunk();
  // Reserves 1024 * 96 = 98304 bytes, which costs nothing when a spare already has them.
  if (plan.withRows) chunk.rows.reserve(kRowBytesPerChunk);
  if (plan.withRowValues) chunk.values.reserve(kReactionsPerChunk);
  chunk.figures.reserve(kReactionsPerChunk);
  return chunk;
}

}  // namespace inhibition::study
