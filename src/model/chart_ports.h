#pragma once

namespace inhibition {

// What the model needs of a chart's point series: clearing it and adding a
// point (x, y). The series keeps x ascending; a point whose x equals that of
// points already present goes after them. Neither operation draws.
class PointSeriesPort {
 public:
  virtual ~PointSeriesPort() = default;
  virtual void Clear() = 0;
  virtual void AddXY(double x, double y) = 0;
};

// What the model needs of a chart axis: setting its ends one at a time. A
// Minimum above the current Maximum, or a Maximum below the current Minimum,
// is refused with an ApplicationError and leaves the axis unchanged.
class AxisPort {
 public:
  virtual ~AxisPort() = default;
  virtual void SetMinimum(double value) = 0;
  virtual void SetMaximum(double value) = 0;
};

}  // namespace inhibition
