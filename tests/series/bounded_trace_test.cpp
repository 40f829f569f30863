#include "series/bounded_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/errors.h"

namespace inhibition {
namespace {

struct FillCase {
  const char* name;
  std::size_t capacity;
  std::vector<std::string> lines;
  std::size_t fitting;  // how many of the lines are taken before one fails
};

class BoundedTraceFill : public ::testing::TestWithParam<FillCase> {};

// Each line takes its characters and one for its break; the first line that
// does not fit fails with the trace view's message and leaves the lines
// before it as they were.
TEST_P(BoundedTraceFill, TakesLinesUpToTheCapacity) {
  const FillCase& c = GetParam();
  BoundedTrace trace(c.capacity);
  std::string expected;
  std::size_t used = 0;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    if (i < c.fitting) {
      trace.AppendLine(c.lines[i]);
      expected += (i == 0 ? "" : "\n") + c.lines[i];
      used = trace.Used();
      continue;
    }
    try {
      trace.AppendLine(c.lines[i]);
      FAIL() << "line " << i << " was taken";
    } catch (const ApplicationError& error) {
      EXPECT_STREQ(error.what(), "RichEdit line insertion error");
    }
    EXPECT_EQ(trace.Used(), used);
  }
  EXPECT_EQ(trace.Text(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedTraceFill,
    ::testing::Values(FillCase{"NoRoom", 0, {""}, 0},
                      FillCase{"EmptyLineTakesItsBreak", 1, {"", "x"}, 1},
                      FillCase{"ExactFit", 8, {"abc", "abc"}, 2},
                      FillCase{"OneShort", 7, {"abc", "abc"}, 1},
                      FillCase{"LongLineFailsFirst", 100, {std::string(100, 'x')}, 0},
                      FillCase{"MultiByteCharacterCountsOnce", 4, {"1\u066B5"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedTrace, CountsEveryCharacterAndItsBreak) {
  BoundedTrace trace(100);
  trace.AppendLine("N=1");
  trace.AppendLine("\u00e9t\u00e9");
  EXPECT_EQ(trace.Used(), 4u + 4u);
  EXPECT_EQ(trace.Text(), "N=1\n\u00e9t\u00e9");
}

TEST(BoundedTrace, ClearFreesTheCapacity) {
  BoundedTrace trace(4);
  trace.AppendLine("abc");
  trace.Clear();
  EXPECT_EQ(trace.Used(), 0u);
  EXPECT_EQ(trace.Text(), "");
  trace.AppendLine("xyz");
  EXPECT_EQ(trace.Text(), "xyz");
}

}  // namespace
}  // namespace inhibition
