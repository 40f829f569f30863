#pragma once

// What a call of the module gives, read as the command line reads its
// options: parameter texts, the decimal separator and the shape of a run.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "study/parameter_texts.h"
#include "study/series_runner.h"

namespace inhibition::python {

namespace py = pybind11;

// The decimal separator of the parameter texts: "." when none is given.
// Throws ValueError for one that the tool refuses.
std::string SeparatorOf(const std::optional<std::string>& given);

// The text that a parameter's value stands for: a text as it is, a whole
// number as its digits, any other number as the shortest text that reads
// back as it, with `separator` for its decimal point. Throws TypeError for
// anything else.
std::string ParameterText(const py::handle& value, const std::string& separator);

// The parameters given by their labels (A, a1, a0, c1, c0, M, y0), each
// value turned into a text by `textOf`; those not given keep their start
// texts. Throws TypeError for a name that is no parameter's label.
study::ParameterTexts ParameterTextsOf(const py::kwargs& parameters,
                                       const std::function<std::string(const py::handle&)>& textOf);

// Refuses, with ValueError, a whole number of the option `name` outside
// [least, most].
void CheckWhole(const char* name, std::int64_t value, std::int64_t least, std::int64_t most);

// Refuses, with ValueError, limits of a reaction that the command line
// refuses: passes from 1, seconds above 0 and only in extended precision.
void CheckReactionLimits(std::int64_t maxPasses, std::optional<double> maxSeconds,
                         study::Precision precision);

// The shape of a run of series, as the options of series and sweep give it.
struct RunShape {
  std::uint32_t series = 1;
  std::int64_t reactions = 100;
  std::uint32_t seed = 0;
  unsigned jobs = 1;
  study::Precision precision = study::Precision::Extended;
};

// Reads and checks the run's options; the clock's seed and a job for each
// core when none is given. Throws ValueError as the command line refuses.
RunShape RunShapeOf(std::int64_t series, std::int64_t reactions, std::optional<std::int64_t> seed,
                    std::optional<std::int64_t> jobs, const std::string& precision);

// The precision named "extended" or "double"; ValueError for any other name.
study::Precision PrecisionOf(const std::string& precision);

// Refuses texts whose check reports anything: a ValueError whose text is the
// check's messages, one a line, and whose `messages` lists them.
void RefuseReportedTexts(const study::ParameterTexts& texts, const std::string& separator);

}  // namespace inhibition::python
