#pragma once

#include <cstdint>
#include <string>

namespace inhibition {

// The simulation state of a reaction. It lives as long as the window: CarryY
// links the reactions of a series, the rest is rewritten by each reaction.
struct ReactionState {
  double Y = 0;               // current inhibition level
  double YBegin = 0;          // Y at the start of the current step
  double YEnd = 0;            // Y at its end; for the completing W step, at completion
  double WTerm = 0;           // duration of the current W step (cut back at completion)
  double DTerm = 0;           // duration of the current D step
  double WDraw = 0;           // uniform draw of the current W step
  double DDraw = 0;           // uniform draw of the current D step
  double Asom = 0;            // accumulated W time, never cut back
  double XValue = 0;          // elapsed time; at the end, the reaction time
  double YValue = 0;          // y of the latest trace point
  std::int64_t N = 0;         // passes begun in this reaction; 64 bits, so never wraps
  std::int32_t K = 0;         // kind of the latest step: 0 none, 1 W, 2 D
  double CarryY = 0;          // level at which the latest reaction completed
  double StationaryMean = 0;  // A1 / A0 * Acrit + Acrit
  double TimeAxisMax = 0;     // twice the stationary mean
  std::string LogLine;        // the trace line being built
};

}  // namespace inhibition
