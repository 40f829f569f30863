// Painting the inhibition chart after a long reaction: a path of about two
// million points, drawn into an image of the chart's size (593 x 145) as the
// window paints it, whole, zoomed and scrolled. Target: at most 16 ms a paint.
//
//   build/bench/chart_paint_bench
//
// Runs headless: main sets QT_QPA_PLATFORM to offscreen before it creates the
// application.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>

#include "bench/bench_rig.h"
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
