/*
 * Turns the arguments of Python calls into the values the study code works with, and refuses bad
 * ones by throwing pybind11's value_error or type_error, which reach Python as ValueError and
 * TypeError. Parameters travel as text: keyword arguments are matched to parameter labels, each
 * value is turned into text by a function the caller supplies, and the collected texts can then be
 * put through the study's own check. Numbers and option names are checked directly. The same
 * decimal separator has to serve both for writing the texts and for checking them.
 */
#include "call_arguments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "model/parameters.h"
#include "model/round_trip_text.h"
#include "series/reaction_series.h"
#include "study/data_text.h"
#include "study/parameter_check.h"
#include "study/series_runner.h"

namespace inhibition::python {
namespace {

// As many as the command line's --jobs takes.
constexpr std::int64_t kMostJobs = 1024;

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

}  // namespace

// Without an argument the separator is a point; a given one is returned unchanged once it passes
// the study's test.
std::string SeparatorOf(const std::optional<std::string>& given) {
  if (!given) return ".";
  if (!study::IsDecimalSeparator(*given)) {
    throw py::value_error(
        "decimal_separator needs one character other than a digit, a sign, E or a blank, not " +
        study::Quoted(*given));
  }
  return *given;
}

// A text passes through untouched, so the separator is put only into numbers converted here.
std::string ParameterText(const py::handle& value, const std::string& separator) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Python's bool is a subclass of int, so this test must come before the integer branch, which
  // would otherwise take True as 1.
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error("a parameter takes a number or a text, not True or False");
  }
  // Integers, and objects with __index__, are written by Python itself, so a large one keeps all
  // its digits instead of being rounded to a double. PyNumber_Index returns a new reference, which
  // reinterpret_steal takes over.
  if (PyIndex_Check(value.ptr()) != 0)
    return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())))
        .cast<std::string>();
  if (PyFloat_Check(value.ptr()) == 0 && !py::hasattr(value, "__float__")) {
    throw py::type_error("a parameter takes a number or a text, not " +
                         py::repr(value).cast<std::string>());
  }
  std::string text = RoundTrip(value.cast<double>());
  // With "," as separator, a text of 0.5 becomes 0,5.
  if (const std::size_t point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, separator);
  }
  return text;
}

study::ParameterTexts ParameterTextsOf(
    const py::kwargs& parameters, const std::function<std::string(const py::handle&)>& textOf) {
  study::ParameterTexts texts;
  for (const auto& [name, value] : parameters) {
    const std::string label = name.cast<std::string>();
    // The match is exact, including case.
    const auto id = std::find_if(kParameterOrder.begin(), kParameterOrder.end(),
                                 [&](ParameterId id) { return ParameterLabel(id) == label; });
    if (id == kParameterOrder.end()) {
      throw py::type_error("unexpected keyword argument " + study::Quoted(label) +
                           ": the parameters are A, a1, a0, c1, c0, M and y0");
    }
    texts.Set(*id, textOf(value));
  }
  return texts;
}

void CheckWhole(const char* name, std::int64_t value, std::int64_t least, std::int64_t most) {
  if (value < least || value > most) {
    throw py::value_error(std::string(name) + " needs a whole number from " +
                          std::to_string(least) + " to " + std::to_string(most) + ", not " +
                          std::to_string(value));
  }
}

study::Precision PrecisionOf(const std::string& precision) {
  if (precision == "extended") return study::Precision::Extended;
  if (precision == "double") return study::Precision::Double;
  throw py::value_error("precision needs \"extended\" or \"double\", not " +
                        study::Quoted(precision));
}

void CheckReactionLimits(std::int64_t maxPasses, std::optional<double> maxSeconds,
                         study::Precision precision) {
  CheckWhole("max_passes", maxPasses, 1, std::numeric_limits<std::int64_t>::max());
  if (maxSeconds && precision == study::Precision::Double) {
    throw py::value_error(
        "max_seconds times the window's reactions, in extended precision only: with "
        "precision=\"double\", max_passes bounds a reaction");
  }
  // Written as a negated condition so that NaN, for which every comparison is false, is refused
  // along with zero, negatives and infinity.
  if (maxSeconds && !(*maxSeconds > 0 && std::isfinite(*maxSeconds))) {
    throw py::value_error("max_seconds needs a number of seconds above 0 such as 90, not " +
                          RoundTrip(*maxSeconds));
  }
}

RunShape RunShapeOf(std::int64_t series, std::int64_t reactions, std::optional<std::int64_t> seed,
                    std::optional<std::int64_t> jobs, const std::string& precision) {
  // The largest 32-bit value, so the casts of series and seed below lose nothing.
  constexpr std::int64_t kMostSeeds = std::numeric_limits<std::uint32_t>::max();
  CheckWhole("series", series, 1, kMostSeeds);
  CheckWhole("reactions", reactions, 1, std::numeric_limits<std::int32_t>::max());
  if (seed) CheckWhole("seed", *seed, 0, kMostSeeds);
  if (jobs) CheckWhole("jobs", *jobs, 1, kMostJobs);
  // hardware_concurrency may return 0 when the count is unknown, hence at least one job. The limit
  // of kMostJobs applies only to a number the caller gave.
  return RunShape{.series = static_cast<std::uint32_t>(series),
                  .reactions = reactions,
                  .seed = seed ? static_cast<std::uint32_t>(*seed) : ClockSeed(),
                  .jobs = jobs ? static_cast<unsigned>(*jobs)
                               : std::max(1u, std::thread::hardware_concurrency()),
                  .precision = PrecisionOf(precision)};
}

void RefuseReportedTexts(const study::ParameterTexts& texts, const std::string& separator) {
  const study::CheckedTexts checked = study::CheckTexts(texts, separator);
  if (!checked.messages.empty()) throw py::value_error(Joined(checked.messages));
  // Reached when the check failed without a message, so that a failure is still raised.
  if (!checked.passed) throw py::value_error("the parameters failed their check");
}

}  // namespace inhibition::python
