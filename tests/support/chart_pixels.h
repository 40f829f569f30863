#pragma once

#include <QPoint>

#include "chart/line_reduction.h"
#include "chart/plot_mapping.h"

namespace inhibition::testing {

// The pixel of a value pair as a painting that used the mapping placed it.
inline QPoint PixelOf(const PlotMapping& mapping, double x, double y) {
  return QPoint(static_cast<int>(SnapToPixel(mapping.x.ToPixel(x))),
                static_cast<int>(SnapToPixel(mapping.y.ToPixel(y))));
}

}  // namespace inhibition::testing
