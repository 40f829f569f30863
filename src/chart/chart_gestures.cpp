#include "chart/chart_gestures.h"

#include <algorithm>
#include <cstdlib>

#include "model/floating_point.h"

namespace inhibition {

namespace {

constexpr int kDragThreshold = 16;
constexpr long double kNarrowestRange = 0.001L;

AxisSnapshot SnapshotOf(const Axis& axis) { return {axis.Flags, axis.Minimum(), axis.Maximum()}; }

void PutBack(Axis& axis, const AxisSnapshot& snapshot) {
  axis.Flags = snapshot.flags;
  axis.Place(snapshot.minimum, snapshot.maximum);
}

// A range that a gesture gives: its ends no longer follow the data.
void SetRange(Axis& axis, long double low, long double high) {
  const double minimum = Stored(low);
  axis.Place(minimum, Stored(high));
  axis.Flags = {};
}

// A zoomed range narrower than the narrowest is widened upwards.
void ZoomTo(Axis& axis, long double low, long double high) {
  SetRange(axis, low, high);
  if (static_cast<long double>(axis.Maximum()) - axis.Minimum() < kNarrowestRange) {
    axis.Place(axis.Minimum(), Stored(axis.Maximum() + kNarrowestRange));
  }
}

void Shift(Axis& axis, long double by) { SetRange(axis, axis.Minimum() + by, axis.Maximum() + by); }

PixelRect Between(PixelPoint a, PixelPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void SavedScales::SaveIfEmpty(const Chart& chart) {
  if (Empty()) snapshot_ = Snapshot{SnapshotOf(chart.BottomAxis()), SnapshotOf(chart.LeftAxis())};
}

void SavedScales::Restore(Chart& chart) {
  if (Empty()) return;
  PutBack(chart.BottomAxis(), snapshot_->bottom);
  PutBack(chart.LeftAxis(), snapshot_->left);
  snapshot_.reset();
}

DragOutcome DecideDrag(PixelPoint press, PixelPoint release) {
  const int dx = release.x - press.x;
  const int dy = release.y - press.y;
  if (std::abs(dx) <= kDragThreshold || std::abs(dy) <= kDragThreshold) return DragOutcome::Nothing;
  return dx > 0 && dy > 0 ? DragOutcome::Zoom : DragOutcome::Reset;
}

void ClickTracker::Press(MouseButton button, PixelPoint at) {
  if (pressed_) {
    still_ = false;  // a second button: no click
    return;
  }
  pressed_ = button;
  at_ = at;
  still_ = true;
}

void ClickTracker::Move(PixelPoint to) {
  if (to != at_) still_ = false;
}

bool ClickTracker::Release(MouseButton button, PixelPoint at) {
  if (pressed_ != button) return false;
  pressed_.reset();
  return still_ && at == at_;
}

bool ChartGestures::Press(MouseButton button, PixelPoint at) {
  if (state_ != GestureState::Idle || button == MouseButton::Other || !StartsGesture(at)) {
    return false;
  }
  anchor_ = pointer_ = at;
  state_ = button == MouseButton::Left ? GestureState::Zooming : GestureState::Scrolling;
  return state_ == GestureState::Zooming;
}

bool ChartGestures::Move(PixelPoint to) {
  switch (state_) {
    case GestureState::Zooming:
      pointer_ = to;
      return true;
    case GestureState::Scrolling:
      if (!mapping_->area.Contains(to)) {
        state_ = GestureState::Idle;
        return false;
      }
      if (to == anchor_) return false;
      ScrollTo(to);
      return true;
    case GestureState::Idle:
      break;
  }
  return false;
}

bool ChartGestures::Release(MouseButton button, PixelPoint at) {
  if (state_ == GestureState::Scrolling) {
    state_ = GestureState::Idle;
    return false;
  }
  if (state_ != GestureState::Zooming || button != MouseButton::Left) return false;
  state_ = GestureState::Idle;
  switch (DecideDrag(anchor_, at)) {
    case DragOutcome::Zoom:
      Zoom(Between(anchor_, at));
      break;
    case DragOutcome::Reset:
      saved_.Restore(*chart_);
      break;
    case DragOutcome::Nothing:
      break;
  }
  return true;  // the rubber band disappears
}

std::optional<PixelRect> ChartGestures::RubberBand() const {
  if (state_ != GestureState::Zooming) return std::nullopt;
  return Between(anchor_, pointer_);
}

// Inside the plot area or close beside the left or the bottom axis line. The
// series are drawn clipped to the plot area, so their lines and points lie
// inside it.
bool ChartGestures::StartsGesture(PixelPoint at) const {
  if (!mapping_) return false;
  const PixelRect& area = mapping_->area;
  const PixelRect withGrip{area.left - kAxisGrip, area.top, area.right, area.bottom + kAxisGrip};
  return withGrip.Contains(at);
}

void ChartGestures::Zoom(const PixelRect& band) {
  saved_.SaveIfEmpty(*chart_);
  const PlotMapping& mapping = *mapping_;
  ZoomTo(chart_->BottomAxis(), mapping.x.ToValue(band.left), mapping.x.ToValue(band.right));
  ZoomTo(chart_->LeftAxis(), mapping.y.ToValue(band.bottom), mapping.y.ToValue(band.top));
}

// The content follows the pointer: each axis that the move crosses shifts by
// the value under the last position minus the value under the new one.
void ChartGestures::ScrollTo(PixelPoint to) {
  saved_.SaveIfEmpty(*chart_);
  const PlotMapping& mapping = *mapping_;
  if (to.x != anchor_.x) {
    Shift(chart_->BottomAxis(), mapping.x.ToValue(anchor_.x) - mapping.x.ToValue(to.x));
  }
  if (to.y != anchor_.y) {
    Shift(chart_->LeftAxis(), mapping.y.ToValue(anchor_.y) - mapping.y.ToValue(to.y));
  }
  anchor_ = to;
}

}  // namespace inhibition
