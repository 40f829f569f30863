// The trace view at its capacity: one click on "Start Reaction Time" whose
// reaction fills the view until a line no longer fits (the error box, closed
// at once, says "RichEdit line insertion error."), timed from the click until
// the view has been painted with its last line. Also the process's peak
// resident memory (VmHWM), window and all.
//
//   build/bench/trace_view_bench
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <string>

#include "support/window_probes.h"
#include "ui/main_window.h"

namespace inhibition::bench {
namespace {

using testing::ConstantDraws;
using testing::PaintCounter;

// Peak resident memory of the process in MiB.
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void BM_ClickUntilFullTraceViewPainted(benchmark::State& state) {
  MainWindow window;
  ConstantDraws draws;
  window.UseDraws(draws);
  window.Edit(ParameterId::Acrit)->setText("1e9");
  window.showMaximized();
  QTimer closeErrorBox;
  closeErrorBox.callOnTimeout([] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  closeErrorBox.start(1);
  PaintCounter viewport(*window.traceView->viewport());
  QCoreApplication::processEvents();

  for (auto _ : state) {
    const int paintsBefore = viewport.paints;
    window.startReactionButton->click();
    while (viewport.paints == paintsBefore) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  const QString text = window.traceView->toPlainText();
  state.counters["lines"] = static_cast<double>(text.count('\n') + 1);
  state.counters["characters"] = static_cast<double>(text.size() + 1);
  state.counters["capacity"] = static_cast<double>(kTraceViewCapacity);
  state.counters["peak_MiB"] = PeakMemoryMiB();
}
BENCHMARK(BM_ClickUntilFullTraceViewPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace inhibition::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
