#pragma once

// The parameter texts of a sweep: for each parameter one text, a list of
// texts or a range of numbers, and the grid of every combination.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/parameters.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "study/common/study_error.h"

namespace inhibition::study {

inline constexpr std::uint64_t kMostGridPoints = 1'000'000;

// A list or range that cannot be read; what() is one line naming the option.
class GridError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// The texts that one option's value stands for:
// - "start:stop:step": the numbers start + i * step from start to stop
//   inclusive, each computed exactly from the decimal digits and written in
//   the shortest text that reads back as its double, with the decimal
//   separator; start, stop and step are written as parameter texts are;
// - else a list, its texts separated by "," or, when the decimal separator is
//   ",", by ";"; a value without a separator is one text, taken as it is.
// Throws GridError for an empty text in a list, a range that is not three
// numbers, a step of 0 or one that leads away from stop, and a range of more
// than kMostGridPoints values.
std::vector<std::string> AxisTexts(std::string_view option, std::string_view value,
                                   std::string_view decimalSeparator);

// Every combination of the parameters' texts, the last parameter (y0)
// changing fastest.
class ParameterGrid {
 public:
  // Reads each parameter's value by AxisTexts; throws GridError for a bad one
  // and for a grid of more than kMostGridPoints points.
  ParameterGrid(const ParameterInput& values, std::string_view decimalSeparator);

  std::uint32_t PointCount() const { return pointCount_; }
  // The texts of the point with index `point`, from 0.
  ParameterTexts Point(std::uint32_t point) const;

 private:
  std::array<std::vector<std::string>, kParameterOrder.size()> axes_;
  std::uint32_t pointCount_ = 1;
};

}  // namespace inhibition::study
