#pragma once

#include <cstdint>

#include "model/chart_ports.h"
#include "model/reaction.h"

namespace inhibition {

struct Point {
  double x = 0;
  double y = 0;
};

// The three series that record a reaction series on the charts.
struct SeriesDisplay {
  PointSeriesPort& reactionTimes;  // Series2: (reaction number, reaction time)
  PointSeriesPort& marker;         // Series3: (reaction time, 0) of the latest
  PointSeriesPort& means;          // Series4: (reaction number, stationary mean)
};

// Numbers the reactions of the current series and records each on the charts.
class ReactionSeries {
 public:
  // "Start Reaction Time": clears the marker, simulates one reaction and, when
  // the parameters passed, records it and counts it. Returns whether it ran.
  // An error from the reaction passes through and records nothing.
  bool StartReaction(ReactionContext& context, const SeriesDisplay& display);

  // "Begin new RT series": the next reaction is number 1 and starts at Y0.
  void BeginNewSeries(const SeriesDisplay& display);

  std::int64_t ReactionNumber = 1;  // number of the next recorded reaction; never wraps
  Point ReactionPoint;
  Point MarkerPoint;
  Point MeanPoint;
};

// The seed the generator gets when the window is created: the UTC time of day
// in milliseconds since midnight.
std::uint32_t ClockSeed();

}  // namespace inhibition
