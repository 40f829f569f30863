#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace inhibition::cli {

// A one-line progress bar for a terminal. It appears only once the run has
// taken a second, redraws at most ten times a second, and is wiped when done.
class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts `total` reactions, or the given unit.
  ProgressBar(std::ostream& terminal, std::uint64_t total, Clock::time_point start = Clock::now(),
              std::string_view unit = "reactions")
      : terminal_(terminal), total_(total), unit_(unit), start_(start) {}
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Show(std::uint64_t done, Clock::time_point now = Clock::now());

 private:
  std::ostream& terminal_;
  std::uint64_t total_;
  std::string_view unit_;
  Clock::time_point start_;
  Clock::time_point drawn_{};
  bool shown_ = false;
};

}  // namespace inhibition::cli
