/*
 * Drives the progress bar with made-up times and reads what it wrote from a string stream, so no
 * test has to wait. A bar gets its total and start time when built, then a count and the current
 * time with each call to Show. Those times decide whether it draws, and its destructor wipes what
 * was drawn.
 */
#include "cli/progress_bar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace inhibition::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(ProgressBar, AppearsAfterASecondRedrawsTenTimesASecondAndIsWipedAtTheEnd) {
  std::ostringstream terminal;
  const ProgressBar::Clock::time_point start{};
  {
    // The inner block ends the bar's life before the last check, which looks for the wipe: back to
    // the line's start, then erase to its end.
    ProgressBar bar(terminal, 1000, start);
    bar.Show(100, start + 999ms);
    EXPECT_EQ(terminal.str(), "");
    bar.Show(250, start + 1s);
    EXPECT_THAT(terminal.str(), HasSubstr("] 25% 250/1000 reactions"));
    const std::string once = terminal.str();
    // Only 50 ms after the last drawing, so nothing is written; at 1100 ms the 100 ms are full.
    bar.Show(300, start + 1050ms);
    EXPECT_EQ(terminal.str(), once);
    bar.Show(1000, start + 1100ms);
    EXPECT_THAT(terminal.str(), HasSubstr("[########################################] 100% "));
  }
  EXPECT_THAT(terminal.str(), ::testing::EndsWith("\r\x1b[K"));
}

TEST(ProgressBar, AReactionRunningForASecondShowsItsPasses) {
  std::ostringstream terminal;
  const ProgressBar::Clock::time_point start{};
  ProgressBar bar(terminal, 10, start);
  bar.Show(3, start + 500ms, 65536);
  // The second counts from the last change of the count, at 500 ms, not from the start.
  bar.Show(3, start + 1200ms, 131072);  // no row for 0.7 s: not yet
  EXPECT_THAT(terminal.str(), ::testing::EndsWith("3/10 reactions\x1b[K"));
  bar.Show(3, start + 1500ms, 4194304);
  EXPECT_THAT(terminal.str(),
              ::testing::EndsWith("3/10 reactions, next reaction at 4194304 passes\x1b[K"));
  bar.Show(4, start + 1600ms, 65536);  // a row came: the passes are those of a new reaction
  EXPECT_THAT(terminal.str(), ::testing::EndsWith("4/10 reactions\x1b[K"));
}

TEST(ProgressBar, QuickRunLeavesNoTrace) {
  std::ostringstream terminal;
  {
    ProgressBar bar(terminal, 10, {});
    // Nothing was drawn, so the destructor must not write its wipe either.
    bar.Show(10, ProgressBar::Clock::time_point{} + 200ms);
  }
  EXPECT_EQ(terminal.str(), "");
}

TEST(ProgressBar, CountsItsOwnUnit) {
  std::ostringstream terminal;
  const ProgressBar::Clock::time_point start{};
  ProgressBar bar(terminal, 8, start, "points");
  bar.Show(2, start + 2s);
  EXPECT_THAT(terminal.str(), HasSubstr("] 25% 2/8 points"));
}

}  // namespace
}  // namespace inhibition::cli
