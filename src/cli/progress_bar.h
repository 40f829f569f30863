#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace inhibition::cli {

// A one-line progress bar for a terminal. It appears only once the run has
// taken a second, redraws at most ten times a second, and is wiped when done.
// When no reaction has been counted for a second while one is running, it
// also shows that reaction's passes.
class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts `total` reactions, or the given unit.
  ProgressBar(std::ostream& terminal, std::uint64_t total, Clock::time_point start = Clock::now(),
              std::string_view unit = "reactions")
      : terminal_(terminal), total_(total), unit_(unit), start_(start), doneSince_(start) {}
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `done` reactions of the total; `runningPasses` of the reaction running
  // (0: none worth showing).
  void Show(std::uint64_t done, Clock::time_point now = Clock::now(),
            std::int64_t runningPasses = 0);
  // A text shown after the count from the next drawing on, such as the best
  // result so far.
  void Note(std::string note) { note_ = std::move(note); }

 private:
  std::ostream& terminal_;
  std::uint64_t total_;
  std::string_view unit_;
  Clock::time_point start_;
  Clock::time_point drawn_{};
  bool shown_ = false;
  std::uint64_t done_ = 0;
  Clock::time_point doneSince_;  // when done_ last changed
  std::string note_;
};

}  // namespace inhibition::cli
