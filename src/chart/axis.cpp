/*
 * Checks each axis end against the other and marks a redraw only on a change.
 */
#include "chart/axis.h"

namespace inhibition {

void Axis::SetMinimum(double value) {
  // Moving 0..25 to 30..40 must raise the maximum first, since 30 > 25 throws.
  if (value > maximum_) {
    throw AxisRangeError(kAxisMinimumRefusal);
  }
  if (value != minimum_) {
    minimum_ = value;
    redraw_->Mark();
  }
}

void Axis::SetMaximum(double value) {
  if (value < minimum_) {
    throw AxisRangeError(kAxisMaximumRefusal);
  }
  if (value != maximum_) {
    maximum_ = value;
    redraw_->Mark();
  }
}

}  // namespace inhibition
