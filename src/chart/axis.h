#pragma once

#include "chart/redraw_flag.h"
#include "model/chart_ports.h"
#include "model/errors.h"

namespace inhibition {

inline constexpr const char* kAxisMinimumRefusal = "Axis Minimum Value must be <= Maximum";
inline constexpr const char* kAxisMaximumRefusal = "Axis Maximum Value must be >= Minimum";

// A refused axis end.
class AxisRangeError : public ApplicationError {
 public:
  using ApplicationError::ApplicationError;
};

// Whether each end of an axis follows the data at every drawing.
struct AxisFlags {
  bool Automatic = false;
  bool AutomaticMinimum = false;
  bool AutomaticMaximum = false;

  bool MinimumFollowsData() const { return Automatic || AutomaticMinimum; }
  bool MaximumFollowsData() const { return Automatic || AutomaticMaximum; }
  bool operator==(const AxisFlags&) const = default;
};

// An axis range. The program sets its ends one at a time; setting an end
// never changes the flags. An automatic end holds the value computed at the
// latest drawing.
class Axis : public AxisPort {
 public:
  Axis(double minimum, double maximum, AxisFlags flags, RedrawFlag& redraw)
      : Flags(flags), minimum_(minimum), maximum_(maximum), redraw_(&redraw) {}

  // Refused with AxisRangeError when above the current Maximum.
  void SetMinimum(double value) override;
  // Refused with AxisRangeError when below the current Minimum.
  void SetMaximum(double value) override;

  // Both ends as given, unchecked and without marking the chart for redrawing:
  // what the chart's own drawing and its mouse gestures do to an axis.
  void Place(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }

  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }

  AxisFlags Flags;

 private:
  double minimum_;
  double maximum_;
  RedrawFlag* redraw_;
};

}  // namespace inhibition
