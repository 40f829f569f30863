/*
 * Moves either end of an axis, refusing to cross the other end, though they may meet, and marks a
 * redraw only for a changed value.
 */
#include "ui/chart/axis.h"

namespace inhibition {

void Axis::SetMinimum(double value) {
  if (value > Maximum) {
    throw AxisRangeError(kAxisMinimumRefusal);
  }
  if (value != Minimum) {
    Minimum = value;
    redraw_->Mark();
  }
}

void Axis::SetMaximum(double value) {
  if (value < Minimum) {
    throw AxisRangeError(kAxisMaximumRefusal);
  }
  if (value != Maximum) {
    Maximum = value;
    redraw_->Mark();
  }
}

}  // namespace inhibition
