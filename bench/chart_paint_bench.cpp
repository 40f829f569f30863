// Painting the inhibition chart after a long reaction: a path of about two
// million points, drawn into an image of the chart's size (593 x 145) as the
// window paints it, whole, zoomed and scrolled. Target: at most 16 ms a paint.
// Then with the pointer resting on the path, its tooltip naming the nearest
// point, or in empty space beside it: each paint follows a pointer move and a
// tooltip event (far more often than the window system sends them), and
// should cost at most 10 % more than a paint alone. The hovering alone is
// timed too.
//
//   build/bench/chart_paint_bench
//
// Runs headless: main sets QT_QPA_PLATFORM to offscreen before it creates the
// application.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>
#include <memory>

#include "bench/bench_rig.h"
#include "support/chart_pixels.h"
#include "ui/interactive_chart.h"

namespace inhibition::bench {
namespace {

// Chart1 with the path of one reaction of the start parameters but for an A
// of two million, and its marker, as the window records them.
class PaintRig {
 public:
  PaintRig() : widget_(*inhibition_) {
    widget_.resize(image_.size());
    ReactionState state;
    ModelParameters parameters;
    parameters.A1 = 1;
    testing::TypedTexts texts;
    texts.Set(ParameterId::Acrit, "2000000");
    testing::RecordingReporter reporter;
    MersenneUniformSource draws(12345);
    ReactionContext context{parameters,
                            texts,
                            reporter,
                            ".",
                            state,
                            draws,
                            ReactionDisplay{nullptr,
                                            inhibition_->Series(0),
                                            inhibition_->BottomAxis(),
                                            inhibition_->LeftAxis(),
                                            reactionTime_->BottomAxis(),
                                            reactionTime_->LeftAxis(),
                                            {}}};
    RunReaction(context, 1);
    inhibition_->Series(1).AddXY(state.XValue, 0);
    Paint();
    whole_ = {inhibition_->BottomAxis().Minimum(), inhibition_->BottomAxis().Maximum()};
  }

  void Paint() { widget_.render(&image_); }

  // The time axis from a fraction to a fraction of the reaction's range; the
  // inhibition axis as a zoom leaves it, no longer following the data.
  void ShowTimes(double from, double to) {
    const double width = whole_.maximum - whole_.minimum;
    inhibition_->BottomAxis().Place(whole_.minimum + from * width, whole_.minimum + to * width);
    inhibition_->LeftAxis().Flags = {};
  }

  std::size_t Points() const { return inhibition_->Series(0).Count(); }

  // The pixel of the path's middle point, as the latest painting placed it.
  QPoint MiddleOfThePath() {
    const PointSeries& path = inhibition_->Series(0);
    const std::size_t middle = path.Count() / 2;
    return testing::PixelOf(*widget_.LatestMapping(), path.Xs()[middle], path.Ys()[middle]);
  }

  // What the window system sends while the pointer rests there: a move
  // without a button, then the tooltip event. Returns whether a tip shows (a
  // tip hides only a moment after it is told to).
  bool Hover(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget_.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget_, &move);
    QHelpEvent help(QEvent::ToolTip, at, widget_.mapToGlobal(at));
    QApplication::sendEvent(&widget_, &help);
    return QToolTip::isVisible();
  }

 private:
  struct Range {
    double minimum = 0;
    double maximum = 0;
  };
  std::unique_ptr<Chart> inhibition_ = MakeInhibitionChart();
  std::unique_ptr<Chart> reactionTime_ = MakeReactionTimeChart();
  QImage image_{593, 145, QImage::Format_RGB32};
  InteractiveChart widget_;
  Range whole_;
};

PaintRig& Rig() {
  static PaintRig rig;
  return rig;
}

void PaintShowing(benchmark::State& state, double from, double to) {
  PaintRig& rig = Rig();
  rig.ShowTimes(from, to);
  for (auto _ : state) {
    rig.Paint();
  }
  state.counters["points"] = static_cast<double>(rig.Points());
}

void BM_PaintWhole(benchmark::State& state) { PaintShowing(state, 0, 1); }
BENCHMARK(BM_PaintWhole)->Unit(benchmark::kMillisecond);

void BM_PaintZoomed(benchmark::State& state) { PaintShowing(state, 0.2, 0.25); }
BENCHMARK(BM_PaintZoomed)->Unit(benchmark::kMillisecond);

// Scrolled left by half the range: half the plot area holds no time.
void BM_PaintScrolled(benchmark::State& state) { PaintShowing(state, -0.5, 0.5); }
BENCHMARK(BM_PaintScrolled)->Unit(benchmark::kMillisecond);

// The whole path with the pointer resting on its middle point (argument 0),
// or in empty space 40 pixels above it (-40), where no tip shows.
void BM_PaintWholeHovered(benchmark::State& state) {
  PaintRig& rig = Rig();
  rig.ShowTimes(0, 1);
  rig.Paint();
  const QPoint at = rig.MiddleOfThePath() + QPoint(0, static_cast<int>(state.range(0)));
  if (!rig.Hover(at) && state.range(0) == 0) state.SkipWithError("no tooltip on the path");
  for (auto _ : state) {
    rig.Hover(at);
    rig.Paint();
  }
  state.counters["points"] = static_cast<double>(rig.Points());
}
BENCHMARK(BM_PaintWholeHovered)->Arg(0)->Arg(-40)->Unit(benchmark::kMillisecond);

// The pointer's move and its tooltip alone, at the same places.
void BM_HoverWhole(benchmark::State& state) {
  PaintRig& rig = Rig();
  rig.ShowTimes(0, 1);
  rig.Paint();
  const QPoint at = rig.MiddleOfThePath() + QPoint(0, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(rig.Hover(at));
}
BENCHMARK(BM_HoverWhole)->Arg(0)->Arg(-40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace inhibition::bench

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
