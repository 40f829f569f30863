// The mouse gestures of a chart: zoom, reset and scroll, with saved scales.

#include "chart/chart_gestures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace inhibition {
namespace {

// A plot area on which the upper chart's ranges (0 to 26 and 0 to 25, widened
// by 4 pixels) get 10 pixels a unit: x = 50 + 10 v, y = 274 - 10 v.
constexpr PixelRect kArea{46, 20, 314, 278};

// Flags and ends of both axes at one moment. Comparing two of these tells whether a gesture left
// the scales alone, changed them or brought them back.
struct Ranges {
  AxisSnapshot bottom;
  AxisSnapshot left;
  // Exact equality, also for the double ends: untouched or restored scales must have the very same
  // values, not merely close ones.
  bool operator==(const Ranges&) const = default;
};

Ranges RangesOf(const Chart& chart) {
  const auto of = [](const Axis& axis) {
    return AxisSnapshot{axis.Flags, axis.Minimum(), axis.Maximum()};
  };
  return {of(chart.BottomAxis()), of(chart.LeftAxis())};
}

// Owns a chart and the gestures working on it. The tests send mouse events in pixels of kArea and
// read the axes afterwards, so the expected values follow from the mapping handed over by the last
// Draw().
class Gestures : public ::testing::Test {
 protected:
  // Draws once, because a press is refused until the gestures have a mapping. The initialisers use
  // chart_ and not the parameter, which is empty after the move.
  explicit Gestures(std::unique_ptr<Chart> chart = MakeReactionTimeChart())
      : chart_(std::move(chart)), gestures_(*chart_) {
    Draw();
  }

  // What a drawing does for the gestures.
  void Draw() {
    // The automatic ends come first, so that the mapping is made from ends that fit the present
    // data.
    chart_->ComputeAutomaticEnds();
    gestures_.Drawn(MapPlot(*chart_, kArea));
  }

  // A whole left drag with the redraw after it, so that a second drag is measured on the scales
  // the first one left.
  void LeftDrag(PixelPoint from, PixelPoint to) {
    gestures_.Press(MouseButton::Left, from);
    gestures_.Move(to);
    gestures_.Release(MouseButton::Left, to);
    Draw();
  }

  // Must stay declared before gestures_, whose initialiser dereferences it: members are
  // initialised in the order of their declaration.
  std::unique_ptr<Chart> chart_;
  ChartGestures gestures_;
};

TEST_F(Gestures, ZoomGivesEachAxisTheValuesUnderTheRubberBandEdges) {
  // Columns 100 and 217 give (100 - 50) / 10 = 5 and 16.7. Pixel rows count downwards, so row 100
  // gives the smaller value, (274 - 100) / 10 = 17.4, and row 40 gives 23.4.
  LeftDrag({100, 40}, {217, 100});

  EXPECT_DOUBLE_EQ(chart_->BottomAxis().Minimum(), 5);
  EXPECT_DOUBLE_EQ(chart_->BottomAxis().Maximum(), 16.7);
  EXPECT_DOUBLE_EQ(chart_->LeftAxis().Minimum(), 17.4);  // under the lower edge
  EXPECT_DOUBLE_EQ(chart_->LeftAxis().Maximum(), 23.4);
  EXPECT_EQ(chart_->BottomAxis().Flags, AxisFlags{});
  EXPECT_FALSE(gestures_.Saved().Empty());
  EXPECT_EQ(gestures_.State(), GestureState::Idle);
}

// Drags after a first zoom, so that a reset shows.
struct DragCase {
  const char* name;
  PixelPoint from;
  PixelPoint to;
  DragOutcome outcome;
};

class LeftDrags : public Gestures, public ::testing::WithParamInterface<DragCase> {};

TEST_P(LeftDrags, ZoomResetOrDoNothing) {
  const Ranges original = RangesOf(*chart_);
  // Zooms to 1 to 25 across and 1.4 to 24.4 upwards, so that the drag under test can be seen to
  // keep, change or undo a zoom.
  LeftDrag({60, 30}, {300, 260});
  const Ranges zoomed = RangesOf(*chart_);

  LeftDrag(GetParam().from, GetParam().to);

  // DecideDrag gets only the two pixels, so its verdict is checked apart from what the drag did to
  // the chart.
  EXPECT_EQ(DecideDrag(GetParam().from, GetParam().to), GetParam().outcome);
  switch (GetParam().outcome) {
    case DragOutcome::Nothing:
      EXPECT_EQ(RangesOf(*chart_), zoomed);
      break;
    case DragOutcome::Zoom:
      // Must differ from both: a zoom within a zoom is neither ignored nor a return to the first
      // ranges.
      EXPECT_NE(RangesOf(*chart_), zoomed);
      EXPECT_NE(RangesOf(*chart_), original);
      break;
    case DragOutcome::Reset:
      EXPECT_EQ(RangesOf(*chart_), original);
      EXPECT_TRUE(gestures_.Saved().Empty());
      break;
  }
}

// A zoom needs more than 16 pixels both to the right and down: 16 in one direction does nothing
// however long the other is, while 17 by 60 zooms. Long drags to the left or upwards reset, even
// if only one of the two directions is reversed.
INSTANTIATE_TEST_SUITE_P(
    Table, LeftDrags,
    ::testing::Values(DragCase{"Sideways16", {100, 40}, {116, 100}, DragOutcome::Nothing},
                      DragCase{"Down16", {100, 40}, {200, 56}, DragOutcome::Nothing},
                      DragCase{"Click", {100, 40}, {100, 40}, DragOutcome::Nothing},
                      DragCase{"LowerRight17", {100, 40}, {117, 100}, DragOutcome::Zoom},
                      DragCase{"LowerLeft", {200, 100}, {150, 150}, DragOutcome::Reset},
                      DragCase{"UpperRight", {200, 100}, {260, 60}, DragOutcome::Reset},
                      DragCase{"UpperLeft", {200, 100}, {100, 30}, DragOutcome::Reset},
                      DragCase{
                          "EndingOutsideTheChart", {200, 100}, {-50, 400}, DragOutcome::Reset}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gestures, ResetWithoutSavedScalesChangesNothing) {
  const Ranges before = RangesOf(*chart_);
  LeftDrag({200, 100}, {150, 150});
  EXPECT_EQ(RangesOf(*chart_), before);
}

TEST_F(Gestures, NarrowZoomRaisesTheUpperEndByOneThousandth) {
  chart_->BottomAxis().Place(chart_->BottomAxis().Minimum(), 0.0026);  // 0.00001 a pixel
  chart_->LeftAxis().Place(chart_->LeftAxis().Minimum(), 0.0025);
  // Hands over the new mapping. With the old one, at 10 pixels a unit, the 20 pixels of the drag
  // would cover 2 units instead of 0.0002.
  Draw();

  LeftDrag({100, 40}, {120, 60});

  // The band covers 20 * 0.00001 = 0.0002, and the added 0.001 makes 0.0012. The lower end stays
  // at (100 - 50) * 0.00001 = 0.0005, so only the upper one is raised.
  EXPECT_NEAR(chart_->BottomAxis().Maximum() - chart_->BottomAxis().Minimum(), 0.0012, 1e-12);
  EXPECT_NEAR(chart_->LeftAxis().Maximum() - chart_->LeftAxis().Minimum(), 0.0012, 1e-12);
  EXPECT_NEAR(chart_->BottomAxis().Minimum(), 0.0005, 1e-12);
}

TEST_F(Gestures, RubberBandSpansPressAndPointerWhileZooming) {
  gestures_.Press(MouseButton::Left, {100, 40});
  gestures_.Move({20, 300});  // anywhere, also outside the chart
  // The pointer is left of the press and below it, so the corners are sorted into left, top,
  // right, bottom. The band is not cut at the plot area, which ends at 46 on the left and 278
  // below.
  EXPECT_EQ(gestures_.RubberBand(), (PixelRect{20, 40, 100, 300}));
  gestures_.Release(MouseButton::Left, {20, 300});
  EXPECT_EQ(gestures_.RubberBand(), std::nullopt);
}

struct PressCase {
  const char* name;
  PixelPoint at;
  bool starts;
};

class Presses : public Gestures, public ::testing::WithParamInterface<PressCase> {};

TEST_P(Presses, StartAGestureOnlyInThePlotAreaOrBesideTheAxisLines) {
  for (const MouseButton button : {MouseButton::Left, MouseButton::Right}) {
    // New gestures for each button: one that is already running would block the second press.
    ChartGestures gestures(*chart_);
    gestures.Drawn(MapPlot(*chart_, kArea));
    gestures.Press(button, GetParam().at);
    EXPECT_EQ(gestures.State() != GestureState::Idle, GetParam().starts);
  }
}

// The edge pixels belong to the plot area, and a strip of 4 pixels to its left and below it starts
// gestures too: column 42 does and 41 does not, row 282 does and 283 does not. The right side has
// no such strip, so 315 is outside.
INSTANTIATE_TEST_SUITE_P(Table, Presses,
                         ::testing::Values(PressCase{"Inside", {200, 100}, true},
                                           PressCase{"TopLeftCorner", {46, 20}, true},
                                           PressCase{"BesideLeftAxis", {46 - 4, 100}, true},
                                           PressCase{"FartherLeft", {46 - 5, 100}, false},
                                           PressCase{"BelowBottomAxis", {200, 278 + 4}, true},
                                           PressCase{"FartherBelow", {200, 278 + 5}, false},
                                           PressCase{"OnTheTitle", {200, 8}, false},
                                           PressCase{"RightOfThePlot", {315, 100}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a call of Drawn() there is no mapping from pixels to values, so even a press at a place
// inside kArea is refused.
TEST(GesturesBeforeDrawing, StartNothing) {
  const auto chart = MakeReactionTimeChart();
  ChartGestures gestures(*chart);
  EXPECT_FALSE(gestures.Press(MouseButton::Left, {200, 100}));
  EXPECT_EQ(gestures.State(), GestureState::Idle);
}

TEST_F(Gestures, FurtherPressesStartNothingWhileAGestureRuns) {
  gestures_.Press(MouseButton::Left, {100, 40});
  gestures_.Press(MouseButton::Right, {150, 60});
  // A zoom ends only with the button that began it, so this release leaves the state alone.
  gestures_.Release(MouseButton::Right, {150, 60});
  EXPECT_EQ(gestures_.State(), GestureState::Zooming);
  gestures_.Release(MouseButton::Left, {200, 140});
  EXPECT_FALSE(gestures_.Saved().Empty());  // the left drag zoomed
}

TEST_F(Gestures, RightDragMovesTheContentWithThePointer) {
  gestures_.Press(MouseButton::Right, {200, 150});
  EXPECT_TRUE(gestures_.Move({170, 150}));  // 30 pixels left: 3 units

  // The content follows the pointer, so dragging to the left raises both ends: 0 to 26 becomes 3
  // to 29.
  EXPECT_DOUBLE_EQ(chart_->BottomAxis().Minimum(), 3);
  EXPECT_DOUBLE_EQ(chart_->BottomAxis().Maximum(), 29);
  EXPECT_EQ(chart_->LeftAxis().Minimum(), 0);

  EXPECT_FALSE(gestures_.Move({170, 150}));  // no move, no shift
  gestures_.Move({170, 170});                // 20 pixels down, before any redrawing
  EXPECT_DOUBLE_EQ(chart_->LeftAxis().Minimum(), 2);
  EXPECT_DOUBLE_EQ(chart_->LeftAxis().Maximum(), 27);
  // Still 3: the 30 pixels already scrolled are not applied a second time by the later move.
  EXPECT_DOUBLE_EQ(chart_->BottomAxis().Minimum(), 3);
}

TEST_F(Gestures, ScrollEndsWhenThePointerLeavesThePlotArea) {
  gestures_.Press(MouseButton::Right, {300, 150});
  // Column 314 is the last one of the plot area, so this move still scrolls; 315 ends the gesture.
  gestures_.Move({314, 150});
  const Ranges atEdge = RangesOf(*chart_);

  EXPECT_FALSE(gestures_.Move({315, 150}));
  EXPECT_EQ(gestures_.State(), GestureState::Idle);
  // Back inside without a new press: the scroll must not resume.
  gestures_.Move({250, 150});
  EXPECT_EQ(RangesOf(*chart_), atEdge);
}

TEST_F(Gestures, AnyReleaseEndsTheScroll) {
  gestures_.Press(MouseButton::Right, {200, 150});
  // Unlike a zoom, which ignores the release of the other button, a scroll ends here with the left
  // one.
  gestures_.Release(MouseButton::Left, {200, 150});
  EXPECT_EQ(gestures_.State(), GestureState::Idle);
  EXPECT_TRUE(gestures_.Saved().Empty());  // nothing shifted, nothing saved
}

class InhibitionGestures : public Gestures {
 protected:
  // The base class has already drawn the chart without these points. The second Draw() lets the
  // automatic lower end follow them to 2, the smaller y, and renews the mapping.
  InhibitionGestures() : Gestures(MakeInhibitionChart()) {
    chart_->Series(0).AddXY(0, 5);
    chart_->Series(0).AddXY(3, 2);
    chart_->LeftAxis().SetMaximum(10);
    Draw();
  }
};

TEST_F(InhibitionGestures, ZoomZoomResetBringsBackTheFirstSnapshotWithItsFlags) {
  const Ranges original = RangesOf(*chart_);
  ASSERT_EQ(chart_->LeftAxis().Minimum(), 2);

  LeftDrag({60, 30}, {300, 260});
  // The second zoom must not replace the saved snapshot, or the reset would only return to the
  // first zoom.
  LeftDrag({100, 60}, {250, 200});
  // Lies below the old minimum, so an end that still followed the data would drop to -1 at the
  // next drawing.
  chart_->Series(0).AddXY(4, -1);
  Draw();
  EXPECT_GT(chart_->LeftAxis().Minimum(), 2);  // a zoomed end no longer follows
  // Up and to the left is a reset. The original lower end was 2, but its automatic flag comes back
  // too, and the Draw() within LeftDrag then computes -1. This is why the left axis is compared
  // field by field below.
  LeftDrag({250, 200}, {100, 60});

  const Ranges reset = RangesOf(*chart_);
  EXPECT_EQ(reset.bottom, original.bottom);
  EXPECT_EQ(reset.left.flags, original.left.flags);
  EXPECT_EQ(reset.left.maximum, original.left.maximum);
  EXPECT_EQ(reset.left.minimum, -1);  // follows the data again
}

TEST_F(InhibitionGestures, SidewaysScrollLeavesTheLowerEndFollowingTheData) {
  gestures_.Press(MouseButton::Right, {200, 150});
  gestures_.Move({180, 150});
  gestures_.Release(MouseButton::Right, {180, 150});

  // Only the axis that moved gets fixed ends; the left one was not shifted and keeps its flag.
  EXPECT_EQ(chart_->BottomAxis().Flags, AxisFlags{});
  EXPECT_EQ(chart_->LeftAxis().Flags, (AxisFlags{.AutomaticMinimum = true}));
}

TEST_F(InhibitionGestures, ResetScalesDoesWhatAResetDragDoes) {
  const Ranges original = RangesOf(*chart_);
  gestures_.ResetScales();  // nothing saved: nothing changes
  EXPECT_EQ(RangesOf(*chart_), original);

  LeftDrag({60, 30}, {300, 260});
  gestures_.Press(MouseButton::Right, {200, 150});
  gestures_.Move({180, 170});
  gestures_.Release(MouseButton::Right, {180, 170});
  // One reset undoes the zoom and the scroll, as the scroll did not overwrite what the zoom had
  // saved. No Draw() follows, so the restored ends themselves must equal the original ones.
  gestures_.ResetScales();

  EXPECT_EQ(RangesOf(*chart_), original);
  EXPECT_TRUE(gestures_.Saved().Empty());
}

// A right click opens a chart's menu; a right drag scrolls it.
struct ClickCase {
  const char* name;
  // Pointer positions between the press and the release, in order.
  std::vector<PixelPoint> moves;
  PixelPoint release;
  bool click;
};

class RightClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(RightClicks, AreReleasedWhereTheyWerePressedWithoutMovingAway) {
  const PixelPoint press{200, 100};
  ClickTracker clicks;
  clicks.Press(MouseButton::Right, press);
  for (const PixelPoint to : GetParam().moves) clicks.Move(to);
  EXPECT_EQ(clicks.Release(MouseButton::Right, GetParam().release), GetParam().click);
}

// The place of the release counts even without a move before it, and a move away spoils the click
// even if the pointer returns. A move reported on the pressed pixel does no harm.
INSTANTIATE_TEST_SUITE_P(
    Table, RightClicks,
    ::testing::Values(ClickCase{"Still", {}, {200, 100}, true},
                      ClickCase{"MoveToTheSamePixel", {{200, 100}}, {200, 100}, true},
                      ClickCase{"ReleasedAPixelAway", {}, {201, 100}, false},
                      ClickCase{"DraggedAwayAndBack", {{230, 100}, {200, 100}}, {200, 100}, false},
                      ClickCase{"DraggedAway", {{170, 100}}, {170, 100}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClickTracker, CountsOnlyTheButtonPressedFirstAndNoChord) {
  ClickTracker clicks;
  clicks.Press(MouseButton::Right, {10, 10});
  EXPECT_FALSE(clicks.Release(MouseButton::Left, {10, 10}));  // never pressed
  EXPECT_TRUE(clicks.Release(MouseButton::Right, {10, 10}));
  EXPECT_FALSE(clicks.Release(MouseButton::Right, {10, 10}));  // already released

  // Once both buttons are down together, neither release is a click, not even that of the button
  // pressed first.
  clicks.Press(MouseButton::Right, {10, 10});
  clicks.Press(MouseButton::Left, {10, 10});
  EXPECT_FALSE(clicks.Release(MouseButton::Left, {10, 10}));
  EXPECT_FALSE(clicks.Release(MouseButton::Right, {10, 10}));

  clicks.Press(MouseButton::Right, {10, 10});  // a fresh click after the chord
  EXPECT_TRUE(clicks.Release(MouseButton::Right, {10, 10}));
}

}  // namespace
}  // namespace inhibition
