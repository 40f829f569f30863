#pragma once

#include <optional>

#include "chart/chart.h"
#include "chart/plot_mapping.h"

namespace inhibition {

// One axis as a snapshot keeps it.
struct AxisSnapshot {
  AxisFlags flags;
  double minimum = 0;
  double maximum = 0;
  bool operator==(const AxisSnapshot&) const = default;
};

// A chart's saved scales: empty, or both axes as they were before the first
// zoom or scroll shift.
class SavedScales {
 public:
  bool Empty() const { return !snapshot_; }
  // Takes the snapshot unless one is held: later gestures keep the first.
  void SaveIfEmpty(const Chart& chart);
  // Puts the snapshot back, flags included, and empties the slot; without a
  // snapshot, changes nothing.
  void Restore(Chart& chart);

 private:
  struct Snapshot {
    AxisSnapshot bottom;
    AxisSnapshot left;
  };
  std::optional<Snapshot> snapshot_;
};

enum class MouseButton { Left, Right, Other };
enum class GestureState { Idle, Zooming, Scrolling };
enum class DragOutcome { Nothing, Zoom, Reset };

// What releasing the left button does after a drag from press to release:
// nothing for a drag of 16 pixels or less in either direction, a zoom for
// one towards the lower right, a reset for any other.
DragOutcome DecideDrag(PixelPoint press, PixelPoint release);

// Tells a click from a drag: a click is a button released where it was
// pressed, with the pointer nowhere else and no other button pressed in
// between.
class ClickTracker {
 public:
  void Press(MouseButton button, PixelPoint at);
  void Move(PixelPoint to);
  // Whether releasing the button ends a click of it.
  bool Release(MouseButton button, PixelPoint at);

 private:
  std::optional<MouseButton> pressed_;
  PixelPoint at_;
  bool still_ = false;
};

// A chart's mouse gestures: a left drag zooms or resets, a right drag scrolls
// the content along with the pointer. Pixels are mapped to values as the
// latest drawing mapped them; before the first drawing no gesture starts.
class ChartGestures {
 public:
  // How far beside the left and the bottom axis line a press still starts a
  // gesture.
  static constexpr int kAxisGrip = 4;

  explicit ChartGestures(Chart& chart) : chart_(&chart) {}

  // Called by every drawing with the mapping it used.
  void Drawn(const PlotMapping& mapping) { mapping_ = mapping; }
  const std::optional<PlotMapping>& LatestMapping() const { return mapping_; }

  // Each returns whether the chart must be repainted.
  bool Press(MouseButton button, PixelPoint at);
  bool Move(PixelPoint to);
  bool Release(MouseButton button, PixelPoint at);

  // What a reset drag does, without the drag.
  void ResetScales() { saved_.Restore(*chart_); }

  GestureState State() const { return state_; }
  // While zooming: the rectangle between the press point and the pointer.
  std::optional<PixelRect> RubberBand() const;
  const SavedScales& Saved() const { return saved_; }

 private:
  bool StartsGesture(PixelPoint at) const;
  void Zoom(const PixelRect& band);
  void ScrollTo(PixelPoint to);

  Chart* chart_;
  std::optional<PlotMapping> mapping_;
  SavedScales saved_;
  GestureState state_ = GestureState::Idle;
  PixelPoint anchor_;   // zooming: the press point; scrolling: the last position
  PixelPoint pointer_;  // zooming: the latest pointer position
};

}  // namespace inhibition
