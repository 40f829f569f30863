#pragma once

// What the module's calls return: numpy arrays that own the numbers made
// without the GIL, and the result classes of results.py.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "study/formats/csv_rows.h"
#include "study/runs/replay.h"
#include "study/runs/sweep_runner.h"
#include "study/stats/distribution.h"

namespace inhibition::python {

namespace py = pybind11;

// A name known at compile time, as a template's argument.
template <std::size_t kSize>
struct TypeName {
  // Implicit: the argument is written as a string literal.
  constexpr TypeName(const char (&name)[kSize]) { std::copy_n(name, kSize, text); }
  char text[kSize];
};

// A Python object of a kind that signatures name `kName`, as help() shows
// them.
template <TypeName kName>
class NamedObject : public py::object {
 public:
  using py::object::object;
  explicit NamedObject(py::object object) : py::object(std::move(object)) {}
  static bool check_(py::handle handle) { return handle.ptr() != nullptr; }
};

using SummaryObject = NamedObject<"inhibition.Summary">;
using SeriesResultObject = NamedObject<"inhibition.SeriesResult">;
using ReplayResultObject = NamedObject<"inhibition.ReplayResult">;
using FitResultObject = NamedObject<"inhibition.FitResult">;
using SweepRows = NamedObject<"dict[str, numpy.ndarray]">;
// What fit returns: a FitResult, or with `by` the groups' rows as a table.
using FitOutcomeObject = NamedObject<"inhibition.FitResult | dict[str, numpy.ndarray]">;
using TimesLike = NamedObject<"numpy.typing.ArrayLike">;
using FitData = NamedObject<"numpy.typing.ArrayLike | pandas.DataFrame | str | os.PathLike">;

// Runs results.py in a namespace of its own named as `module`, and adds its
// result classes, and the warning FitWarning, to `module`.
void AddResultClasses(py::module_& module);

// The class `name` of results.py.
py::object ResultClass(const char* name);

// An instance of the result class `name`, given its fields.
py::object MakeResult(const char* name, const py::dict& fields);

// A numpy array that takes over `values`, without copying them.
template <typename Number>
py::array_t<Number> ArrayOf(std::vector<Number>&& values) {
  auto owned = std::make_unique<std::vector<Number>>(std::move(values));
  const py::capsule owner(owned.get(),
                          [](void* kept) { delete static_cast<std::vector<Number>*>(kept); });
  std::vector<Number>& kept = *owned.release();
  return py::array_t<Number>(static_cast<py::ssize_t>(kept.size()), kept.data(), owner);
}

// The names of a CSV header's columns, in order.
std::vector<std::string> ColumnNames(std::string_view header);

// A stream buffer that drops what it is given.
class DroppingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// An output that drops what it is given: where a run writes text that a
// call takes as values instead.
class DiscardedText : private DroppingBuffer, public std::ostream {
 public:
  DiscardedText() : std::ostream(static_cast<DroppingBuffer*>(this)) {}
};

// The summary of reaction times as the module shows it: NaN for every
// figure of no reactions.
struct Summary {
  std::uint64_t count = 0;
  double mean = 0;
  double standardDeviation = 0;
  double minimum = 0;
  std::array<double, study::kQuantileLevels.size()> quantiles{};
  double maximum = 0;
  double stationaryMean = 0;
  std::optional<std::uint32_t> seed;  // of the run summarised, when it ran here
};
Summary SummaryOf(const study::DistributionSummary& summary, std::optional<std::uint32_t> seed);
SummaryObject SummaryObjectOf(const Summary& summary);

// The rows of a run of series, column by column.
class RowColumns {
 public:
  // Reserves room for the rows expected at once, as the run does for their
  // reaction times: the columns are not copied as they grow, and a run
  // whose rows cannot be held fails before it starts (MemoryError). The
  // room is backed by huge pages where the kernel allows it.
  explicit RowColumns(std::size_t expectedRows);
  void Add(std::span<const study::ReactionRow> rows);
  // The columns as numpy arrays named by the header of the tool's rows; the
  // columns are emptied.
  py::dict TakeArrays();

 private:
  std::vector<std::int64_t> series_;
  std::vector<std::int64_t> reaction_;
  std::vector<double> reactionTime_;
  std::vector<double> startLevel_;
  std::vector<double> completionLevel_;
  std::vector<std::int64_t> passes_;
  std::vector<double> stationaryMean_;
};

SeriesResultObject SeriesResultOf(py::dict rows, const Summary& summary);

// The rows of a sweep, column by column, one row a point.
class SweepColumns {
 public:
  explicit SweepColumns(const study::SweepSettings& settings) : settings_(settings) {}
  void Add(const study::PointOutcome& point);
  // The columns as numpy arrays named by the header of the tool's sweep rows
  // (texts as arrays of str); the columns are emptied.
  py::dict TakeArrays();

 private:
  const study::SweepSettings& settings_;
  std::vector<std::int64_t> point_;
  std::array<std::vector<std::string>, kParameterOrder.size()> texts_;
  std::array<std::vector<double>, kParameterOrder.size()> values_;
  std::vector<std::int64_t> series_;
  std::vector<std::int64_t> reactions_;
  std::vector<std::int64_t> seed_;
  std::vector<std::int64_t> count_;
  // mean, standard deviation, minimum, the quantiles, maximum, stationary mean
  std::array<std::vector<double>, 5 + study::kQuantileLevels.size()> figures_;
  std::vector<std::string> status_;
};

// A replay as a ReplayResult: NaN for the reaction time and completion
// level of a reaction that did not complete. The path's points are taken
// over.
ReplayResultObject ReplayResultOf(study::ReplayRecord&& replay, std::size_t unusedDraws);

}  // namespace inhibition::python

template <inhibition::python::TypeName kName>
struct pybind11::detail::handle_type_name<inhibition::python::NamedObject<kName>> {
  static constexpr auto name = const_name(kName.text);
};
