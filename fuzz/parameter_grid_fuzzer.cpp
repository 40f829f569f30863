// The grid of a sweep: any value of a parameter option, with any separator,
// gives its texts (a range's within the points a sweep takes) or is refused
// with a GridError; a grid of any seven values gives each of its points.
//
// Input: one byte whose value modulo 4, plus 1, is the separator's length,
// the separator, then the options' values, each ended by a zero byte (the
// last by the input's end); the first value alone goes to AxisTexts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "study/common/parameter_texts.h"
#include "study/runs/parameter_grid.h"

namespace {

using inhibition::study::GridError;

void ReadAxis(std::string_view value, std::string_view separator) {
  try {
    if (inhibition::study::AxisTexts("--c1", value, separator).size() >
        inhibition::study::kMostGridPoints) {
      std::abort();
    }
  } catch (const GridError&) {
  }
}

void ReadGrid(std::string_view values, std::string_view separator) {
  inhibition::study::ParameterTexts texts;
  for (const inhibition::ParameterId id : inhibition::kParameterOrder) {
    const std::size_t end = values.find('\0');
    texts.Set(id, std::string(values.substr(0, end)));
    if (end == std::string_view::npos) break;
    values.remove_prefix(end + 1);
  }
  try {
    const inhibition::study::ParameterGrid grid(texts, separator);
    if (grid.PointCount() == 0 || grid.PointCount() > inhibition::study::kMostGridPoints) {
      std::abort();
    }
    grid.Point(0);
    grid.Point(grid.PointCount() - 1);
  } catch (const GridError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t separatorSize = 1 + data[0] % 4;
  if (size < 1 + separatorSize) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view separator = bytes.substr(1, separatorSize);
  const std::string_view values = bytes.substr(1 + separatorSize);
  ReadAxis(values.substr(0, values.find('\0')), separator);
  ReadGrid(values, separator);
  return 0;
}
