#pragma once

// What a call of the module gives, read as the command line reads its
// options: parameter texts, the decimal separator and the shape of a run.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/requests/request_limits.h"

namespace inhibition::python {

namespace py = pybind11;

// A whole number as Python gives it, of any size: the call checks its range,
// so that one too large for 64 bits is refused as any other out of range.
struct WholeNumber {
  py::object value;
};

// A seed as given: a whole number, or a numpy.random.Generator to draw one
// from.
struct SeedArgument {
  py::object value;
};

// A message whole, as Python shows a text in its repr: control characters
// (a NUL among them) as \xNN, bytes that are not UTF-8 likewise. A terminal
// shows it as it is, and nothing is cut at a NUL.
py::str MessageText(std::string_view message);
// Raises `type` with MessageText(message).
[[noreturn]] void Raise(PyObject* type, std::string_view message);

// A text argument `name` as the tool takes it (RefuseNul).
std::string ToolText(const char* name, const py::handle& text);

// Numbers as the study takes them.
using Draws = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The numbers of the argument `name` as doubles. Refuses, with TypeError,
// complex numbers, whose imaginary parts a conversion would drop, and what
// is not numbers, saying what `name` takes.
Draws RealNumbers(const char* name, const py::handle& values,
                  std::string_view takes = "an array of numbers");

// Refuses, with ValueError, a text of the argument `name` holding a NUL
// character, which no text of the command line can hold.
void RefuseNul(std::string_view name, std::string_view text);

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

// The whole number of the option `name`; ValueError for one outside
// `range`.
std::int64_t WholeIn(const char* name, const WholeNumber& value, study::WholeRange range);

// The seed given, or the time of day in milliseconds for none; a generator
// gives the next whole number it draws below 2^32. Drawn last, once the call's
// other arguments are accepted, so that a refused call leaves the generator
// as it was.
std::uint32_t SeedOf(const std::optional<SeedArgument>& seed);

// The pass limit of a reaction; refuses, with ValueError, limits that the
// command line refuses: passes from 1, seconds above 0 and only in extended
// precision.
std::int64_t PassLimitOf(const WholeNumber& maxPasses, std::optional<double> maxSeconds,
                         study::Precision precision);

// The shape of a run of series, as the options of series and sweep give it.
struct RunShape {
  std::uint32_t series = 1;
  std::int64_t reactions = 100;
  unsigned jobs = 1;
  study::Precision precision = study::Precision::Extended;
};

// Reads and checks the run's options; a job for each core when none is
// given. Throws ValueError as the command line refuses.
RunShape RunShapeOf(const WholeNumber& series, const WholeNumber& reactions,
                    const std::optional<WholeNumber>& jobs, const std::string& precision);

// The jobs given, or one for each core.
unsigned JobsOf(const std::optional<WholeNumber>& jobs);

// The precision named "extended" or "double"; ValueError for any other name.
study::Precision PrecisionOf(const std::string& precision);

// Refuses texts whose check reports anything: a ValueError whose text is the
// check's messages, one a line, and whose `messages` lists them.
void RefuseReportedTexts(const study::ParameterTexts& texts, const std::string& separator);

}  // namespace inhibition::python

namespace pybind11::detail {

// Any object with __index__ (int, numpy's integers), kept as Python's int.
template <>
struct type_caster<inhibition::python::WholeNumber> {
  PYBIND11_TYPE_CASTER(inhibition::python::WholeNumber, const_name("int"));
  bool load(handle source, bool) {
    if (PyFloat_Check(source.ptr()) != 0 || PyIndex_Check(source.ptr()) == 0) return false;
    value.value = reinterpret_steal<object>(PyNumber_Index(source.ptr()));
    if (!value.value) throw error_already_set();
    return true;
  }
  static handle cast(const inhibition::python::WholeNumber& number, return_value_policy, handle) {
    return number.value.inc_ref();
  }
};

template <>
struct type_caster<inhibition::python::SeedArgument> {
  PYBIND11_TYPE_CASTER(inhibition::python::SeedArgument,
                       const_name("int | numpy.random.Generator"));
  bool load(handle source, bool convert) {
    make_caster<inhibition::python::WholeNumber> whole;
    if (whole.load(source, convert)) {
      value.value = cast_op<inhibition::python::WholeNumber&>(whole).value;
      return true;
    }
    const object generator = module_::import("numpy.random").attr("Generator");
    if (!isinstance(source, generator)) return false;
    value.value = reinterpret_borrow<object>(source);
    return true;
  }
  static handle cast(const inhibition::python::SeedArgument& seed, return_value_policy, handle) {
    return seed.value.inc_ref();
  }
};

}  // namespace pybind11::detail
