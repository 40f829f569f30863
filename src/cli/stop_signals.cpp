#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

namespace inhibition::cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

struct sigaction previous[std::size(kStopSignals)];

extern "C" void NoteStopSignal(int signal) { received.store(signal); }

}  // namespace

StopSignals::StopSignals() {
  received.store(0);
  struct sigaction noting {};
  noting.sa_handler = NoteStopSignal;
  sigemptyset(&noting.sa_mask);
  // Restart interrupted reads and writes; the next such signal ends the
  // program as it would without us.
  noting.sa_flags = SA_RESTART | SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    // A signal that the program was started ignoring stays ignored: a parent
    // (a script, nohup) meant it so.
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &noting, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &previous[i], nullptr);
  }
}

int StopSignals::Received() const { return received.load(); }

int ReportStopped(std::ostream& err, int signal) {
  err << "inhibition-sim: stopped by " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << '\n';
  return 128 + signal;
}

}  // namespace inhibition::cli
