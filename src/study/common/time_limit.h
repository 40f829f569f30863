#pragma once

// A wall-clock limit on one reaction, checked where the pass budget checks
// its passes. Unlike the pass limit, where it ends a reaction depends on the
// machine and its load.

#include <chrono>
#include <optional>
#include <stdexcept>

namespace inhibition::study {

// A reaction that ran longer than its limit; its text is the tool's own.
class TimeLimitError : public std::runtime_error {
 public:
  explicit TimeLimitError(double seconds);
};

class ReactionTimeLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // No limit without `seconds`.
  explicit ReactionTimeLimit(std::optional<double> seconds) : seconds_(seconds) {}

  // At the start of each reaction.
  void Start() {
    if (seconds_) start_ = Clock::now();
  }
  // Throws TimeLimitError once the reaction has run longer than the limit.
  void Check() const;

 private:
  std::optional<double> seconds_;
  Clock::time_point start_;
};

}  // namespace inhibition::study
