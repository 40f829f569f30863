// The histogram pictures that the commands write: well-formed SVG, drawn by
// an SVG renderer with the red line where it belongs.

#include "study/svg/histogram_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <set>

#include "cli/commands.h"
#include "study/formats/csv_rows.h"
#include "study/stats/distribution.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using testing::RunTool;

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The result is zero when the command succeeded. Its error stream joins standard output, so a
// tool's complaint shows up beside the test's own.
int Shell(const std::string& command) { return std::system((command + " 2>&1").c_str()); }

// The pixels of a PNG file as RGBA rows.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  // Rows lie one after another at four bytes a pixel, so the caller must keep x and y inside the
  // bitmap. The bounds leave room for shades of red at a blended edge; alpha is not looked at.
  bool IsRed(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
  }
};

// On failure the bitmap comes back with width and height 0, which the caller must check before
// asking for a pixel.
Bitmap ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Bitmap bitmap;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return bitmap;
  // The format must be set between the two reads: PNG_IMAGE_SIZE computes the buffer from it, and
  // the second read converts the pixels to it.
  image.format = PNG_FORMAT_RGBA;
  bitmap.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bitmap.rgba.data(), 0, nullptr) == 0) return {};
  bitmap.width = static_cast<int>(image.width);
  bitmap.height = static_cast<int>(image.height);
  return bitmap;
}

class HistogramFile : public testing::ScratchFolder {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no test goes on
    // without its tools.
    ScratchFolder::SetUp();
    // A check left out is no check passed: without its tools the test fails.
    if (!HaveTool("xmllint") || !HaveTool("rsvg-convert")) {
      FAIL() << "xmllint and rsvg-convert are needed (scripts/setup.sh installs them)";
    }
  }
};

TEST_F(HistogramFile, IsWellFormedAndRendersTheRedLineAtTheStationaryMeansColumn) {
  // A stationary mean of 7.5 (A = 5, a1 / a0 = 0.5); short series that start
  // at the ceiling keep the sample mean away from it.
  const testing::Run run = RunTool(
      {"series", "--seed", "4", "--series", "2", "--reactions", "30", "--a1", "0.5", "--y0", "10",
       "--output", Path("rows.csv").string(), "--histogram", Path("times.svg").string()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(Shell("xmllint --noout " + Path("times.svg").string()), 0);
  ASSERT_EQ(
      Shell("rsvg-convert " + Path("times.svg").string() + " -o " + Path("times.png").string()), 0);

  std::vector<double> times;
  for (const std::string& line : testing::Run::Lines(File("rows.csv"))) {
    // The header constant ends in a line break, which the split lines have lost.
    if (line + "\n" != kCsvHeader) times.push_back(ParseCsvRow(line).reactionTime);
  }
  const DistributionSummary summary = Summarize(times, 7.5);
  // The layout is computed again from the written rows, so the expected column does not come from
  // the picture under test.
  const HistogramPicture picture = LayOutHistogram(times, 7.5, summary.moments.Mean());
  const int column = PixelColumn(picture, 7.5);
  // If both means shared a column, the search for red could not tell at which of them the line
  // stands.
  ASSERT_NE(column, PixelColumn(picture, summary.moments.Mean()));

  const Bitmap bitmap = ReadPng(Path("times.png").string());
  // With equal sizes, a pixel of the layout is the same pixel of the bitmap, and the loops below
  // need no scaling.
  ASSERT_EQ(bitmap.width, kHistogramWidth);
  ASSERT_EQ(bitmap.height, kHistogramHeight);
  const PixelRect& area = picture.mapping.area;
  std::set<int> redColumns;
  int redInColumn = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      if (!bitmap.IsRed(x, y)) continue;
      redColumns.insert(x);
      if (x == column) ++redInColumn;
    }
  }
  // Comparing whole sets fails for a missing line as well as for red in a second column.
  EXPECT_EQ(redColumns, std::set<int>{column});
  // The area has bottom - top + 1 rows, edges included, so one row may lack red.
  EXPECT_GE(redInColumn, area.bottom - area.top);
}

TEST_F(HistogramFile, SweepDrawsOneForEachPoint) {
  const testing::Run run =
      RunTool({"sweep", "--seed", "6", "--c1", "0.25,0.5", "--M", "10:40:10", "--reactions", "100",
               "--histograms", Path("pictures").string()});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // Two values of c1 times the four of M (10, 20, 30, 40) make eight points. The eighth has the
  // last value of both, whichever of them varies faster.
  for (int point = 1; point <= 8; ++point) {
    const std::string file = Path("pictures/point-" + std::to_string(point) + ".svg").string();
    EXPECT_EQ(Shell("xmllint --noout " + file), 0) << file;
  }
  EXPECT_THAT(File("pictures/point-8.svg"), ::testing::HasSubstr("c1=0.5 c0=0.5 M=40 y0=5"));
}

}  // namespace
}  // namespace inhibition::cli
