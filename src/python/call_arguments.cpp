/*
 * Turns the arguments of a Python call into checked C++ values, or leaves by a C++ exception that
 * reaches the caller as a Python one. Number arguments funnel through WholeIn, which holds them to
 * an inclusive range before the callers narrow them. Parameters become texts first, by
 * ParameterTextsOf, and are judged together later in RefuseReportedTexts. Messages that quote a
 * caller's text pass through Escaped and then Decoded, so odd bytes in it can't break the raising
 * itself. No state is kept between calls, but the Python API used throughout needs the GIL held.
 */
#include "call_arguments.h"

#include <algorithm>
#include <cmath>

#include "model/parameters.h"
#include "model/round_trip_text.h"
#include "series/reaction_series.h"
#include "study/common/data_text.h"
#include "study/common/parameter_check.h"
#include "study/engine/precision.h"

namespace inhibition::python {
namespace {

// A message with its control characters as \xNN.
std::string Escaped(std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : message) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test below 0x20
    // and index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // A newline, 0x0A, becomes the four characters \x0a. Bytes from 0x80 on are kept, for
      // Decoded to read as UTF-8.
      escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Malformed UTF-8 turns into backslash escapes instead of a UnicodeDecodeError that would replace
// the intended message.
py::str Decoded(std::string_view text) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "backslashreplace"));
}

// Takes text that is already escaped, so a caller can keep line breaks of its own. PyErr_SetObject
// takes its own reference, so the temporary string may die before the throw.
[[noreturn]] void RaiseEscaped(PyObject* type, std::string_view escaped) {
  PyErr_SetObject(type, Decoded(escaped).ptr());
  throw py::error_already_set();
}

}  // namespace

py::str MessageText(std::string_view message) { return Decoded(Escaped(message)); }

void Raise(PyObject* type, std::string_view message) { RaiseEscaped(type, Escaped(message)); }

Draws RealNumbers(const char* name, const py::handle& values, std::string_view takes) {
  const py::array given = py::array::ensure(values);
  // Looked at before the conversion to Draws, while the array still has the caller's own element
  // type.
  if (given && given.dtype().kind() == 'c') {
    throw py::type_error(std::string(name) +
                         " takes real numbers, not complex ones: their imaginary parts would be "
                         "lost");
  }
  Draws numbers = Draws::ensure(values);
  // None needs its own test, since NumPy converts it to a NaN when asked for floats.
  if (values.is_none() || !numbers) {
    throw py::type_error(std::string(name) + " takes " + std::string(takes) + ", not " +
                         py::repr(values).cast<std::string>());
  }
  return numbers;
}

void RefuseNul(std::string_view name, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    Raise(PyExc_ValueError,
          std::string(name) +
              " holds a NUL character, which no text of the tool takes: " + study::Quoted(text));
  }
}

std::string ToolText(const char* name, const py::handle& text) {
  std::string tool = text.cast<std::string>();
  RefuseNul(name, tool);
  return tool;
}

std::string SeparatorOf(const std::optional<std::string>& given) {
  if (!given) return ".";
  if (!study::IsDecimalSeparator(*given)) {
    Raise(PyExc_ValueError,
          "decimal_separator needs one character other than a digit, a sign, E or a blank, not " +
              study::Quoted(*given));
  }
  return *given;
}

std::string ParameterText(const py::handle& value, const std::string& separator) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Must precede the integer branch: bool is a subclass of int, so True would pass there as a
  // whole number.
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error("a parameter takes a number or a text, not True or False");
  }
  // Whole numbers, NumPy's included, are written from their exact digits: 9007199254740993, which
  // is 2^53 + 1, would end in 2 after a trip through double.
  if (PyIndex_Check(value.ptr()) != 0)
    return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())))
        .cast<std::string>();
  // A complex number, whose imaginary part a float would drop, is refused as
  // float() refuses it.
  const py::module_ numbers = py::module_::import("numbers");
  const bool complex = py::isinstance(value, numbers.attr("Complex")) &&
                       !py::isinstance(value, numbers.attr("Real"));
  if (complex || (PyFloat_Check(value.ptr()) == 0 && !py::hasattr(value, "__float__"))) {
    throw py::type_error("a parameter takes a number or a text, not " +
                         py::repr(value).cast<std::string>());
  }
  return study::ValueText(value.cast<double>(), separator);
}

study::ParameterTexts ParameterTextsOf(
    const py::kwargs& parameters, const std::function<std::string(const py::handle&)>& textOf) {
  study::ParameterTexts texts;
  for (const auto& [name, value] : parameters) {
    const std::string label = name.cast<std::string>();
    // Labels match exactly, case included, so "a1" and "A1" are different names.
    const auto id = std::find_if(kParameterOrder.begin(), kParameterOrder.end(),
                                 [&](ParameterId id) { return ParameterLabel(id) == label; });
    if (id == kParameterOrder.end()) {
      Raise(PyExc_TypeError, "unexpected keyword argument " + study::Quoted(label) +
                                 ": the parameters are A, a1, a0, c1, c0, M and y0");
    }
    texts.Set(*id, textOf(value));
  }
  return texts;
}

std::int64_t WholeIn(const char* name, const WholeNumber& value, study::WholeRange range) {
  int overflow = 0;
  const long long whole = PyLong_AsLongLongAndOverflow(value.value.ptr(), &overflow);
  // -1 is both a valid value and the error return, so the pending exception tells them apart. An
  // integer too big for 64 bits, such as 2^63, sets overflow without an exception and gets the
  // range message below.
  if (whole == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  if (overflow != 0 || whole < range.least || whole > range.most) {
    throw py::value_error(std::string(name) + " needs " + study::WholeRangeText(range) + ", not " +
                          py::str(value.value).cast<std::string>());
  }
  return whole;
}

std::uint32_t SeedOf(const std::optional<SeedArgument>& seed) {
  if (!seed) return ClockSeed();
  py::object whole = seed->value;
  // Anything but an int is asked for a draw through its integers method, as a NumPy Generator
  // offers, which advances that generator. The upper bound there is exclusive, hence the + 1.
  if (!py::isinstance<py::int_>(whole)) whole = whole.attr("integers")(0, study::kSeeds.most + 1);
  return static_cast<std::uint32_t>(WholeIn("seed", {py::int_(whole)}, study::kSeeds));
}

study::Precision PrecisionOf(const std::string& precision) {
  if (precision == "extended") return study::Precision::Extended;
  if (precision == "double") return study::Precision::Double;
  Raise(PyExc_ValueError,
        "precision needs \"extended\" or \"double\", not " + study::Quoted(precision));
}

std::int64_t PassLimitOf(const WholeNumber& maxPasses, std::optional<double> maxSeconds,
                         study::Precision precision) {
  const std::int64_t passes = WholeIn("max_passes", maxPasses, study::kPassLimits);
  if (maxSeconds && precision == study::Precision::Double) {
    throw py::value_error(
        study::MaxSecondsInDoubleRefusal("max_seconds", "precision=\"double\"", "max_passes"));
  }
  // Written as a negated condition so that NaN, for which every comparison is false, is refused
  // along with zero, negatives and infinity.
  if (maxSeconds && !(*maxSeconds > 0 && std::isfinite(*maxSeconds))) {
    throw py::value_error("max_seconds needs " + std::string(study::kMaxSecondsText) + ", not " +
                          RoundTrip(*maxSeconds));
  }
  // The seconds are checked here but not returned; the caller still holds them.
  return passes;
}

RunShape RunShapeOf(const WholeNumber& series, const WholeNumber& reactions,
                    const std::optional<WholeNumber>& jobs, const std::string& precision) {
  // Braced initializers run in order, so with several bad arguments the first of series,
  // reactions, jobs and precision is the one reported.
  return RunShape{
      .series = static_cast<std::uint32_t>(WholeIn("series", series, study::kSeriesCounts)),
      .reactions = WholeIn("reactions", reactions, study::kReactionCounts),
      .jobs = JobsOf(jobs),
      .precision = PrecisionOf(precision)};
}

unsigned JobsOf(const std::optional<WholeNumber>& jobs) {
  return jobs ? static_cast<unsigned>(WholeIn("jobs", *jobs, study::kJobCounts))
              : study::DefaultJobs();
}

void RefuseReportedTexts(const study::ParameterTexts& texts, const std::string& separator) {
  const study::CheckedTexts checked = study::CheckTexts(texts, separator);
  // One message a line, each escaped on its own.
  std::string lines;
  for (const std::string& message : checked.messages) {
    if (!lines.empty()) lines += '\n';
    // A line break inside a message becomes \x0a, so the real breaks in the result are those
    // between messages. Raise would escape these too, which is why RaiseEscaped is called below.
    lines += Escaped(message);
  }
  if (!lines.empty()) RaiseEscaped(PyExc_ValueError, lines);
  // Reached when the check fails without giving a message, so that a failure can't pass silently.
  if (!checked.passed) throw py::value_error("the parameters failed their check");
}

}  // namespace inhibition::python
