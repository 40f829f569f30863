/*
 * Runs a reaction and, only when it has run, puts its time, marker and mean on the charts under
 * the current number. A refused run keeps the number for the next attempt, though the marker is
 * already cleared by then.
 */
#include "series/reaction_series.h"

#include <chrono>

namespace inhibition {

bool ReactionSeries::StartReaction(ReactionContext& context, const SeriesDisplay& display) {
  display.marker.Clear();
  context.state.WTerm = 0;
  context.state.DTerm = 0;
  if (!RunReaction(context, ReactionNumber)) {
    return false;
  }
  const double number = static_cast<double>(ReactionNumber);
  ReactionPoint = {number, context.state.XValue};
  display.reactionTimes.AddXY(ReactionPoint.x, ReactionPoint.y);
  MarkerPoint = {context.state.XValue, 0.0};
  display.marker.AddXY(MarkerPoint.x, MarkerPoint.y);
  MeanPoint = {number, context.state.StationaryMean};
  display.means.AddXY(MeanPoint.x, MeanPoint.y);
  ++ReactionNumber;
  return true;
}

void ReactionSeries::BeginNewSeries(const SeriesDisplay& display) {
  ReactionNumber = 1;
  display.reactionTimes.Clear();
  display.means.Clear();
}

std::uint32_t ClockSeed() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Flooring to days gives the last UTC midnight, so the count stays below 86,400,000 and fits 32
  // bits.
  const auto sinceMidnight = now - floor<days>(now);
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(sinceMidnight).count());
}

}  // namespace inhibition
