/*
 * Draws the bar over itself on one terminal line, with Show deciding at each call whether a redraw
 * is due.
 */
#include "cli/progress_bar.h"

#include <string>

namespace inhibition::cli {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kWidth = 40;

}  // namespace

ProgressBar::~ProgressBar() {
  if (shown_) {
    terminal_ << "\r\x1b[K" << std::flush;  // back to the line's start, then erase it
  }
}

void ProgressBar::Show(std::uint64_t done, Clock::time_point now, std::int64_t runningPasses) {
  // Comes before the early return, so the time of the last change stays right even when nothing is
  // drawn.
  if (done != done_) {
    done_ = done;
    doneSince_ = now;
  }
  if (now - start_ < kQuietStart || (shown_ && now - drawn_ < kRedrawInterval)) {
    return;
  }
  const double share = total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
  // Both casts round down: 3 of 8 is 0.375, giving 15 marks, 25 dots and 37%. An empty total
  // counts as complete, which avoids dividing by zero.
  const int filled = static_cast<int>(share * kWidth);
  terminal_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
            << static_cast<int>(share * 100) << "% " << done << '/' << total_ << ' ' << unit_;
  if (!note_.empty()) terminal_ << ", " << note_;
  if (runningPasses > 0 && now - doneSince_ >= kQuietStart) {
    terminal_ << ", next reaction at " << runningPasses << " passes";
  }
  terminal_ << "\x1b[K" << std::flush;  // erase what a longer text left
  shown_ = true;
  drawn_ = now;
}

}  // namespace inhibition::cli
