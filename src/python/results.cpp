/*
 * Turns the numbers of finished runs into what Python callers receive: dicts of numpy arrays keyed
 * by CSV header names, and instances of the classes that the embedded Python source defines.
 * AddResultClasses has to run first, as ResultClass, and through it MakeResult, looks classes up
 * in the namespace it leaves in resultSpace. The column classes gather rows in plain vectors
 * through Add, and TakeArrays then moves those vectors into arrays. Named pairs columns with
 * header names by position, so the order of the pushes must follow the header.
 */
#include "results.h"

#include <pybind11/eval.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "results_source.h"
#include "study/common/data_text.h"
#include "study/common/reaction_time_buffers.h"
#include "study/formats/summary_text.h"

namespace inhibition::python {
namespace {

using namespace py::literals;

// A bare handle has no destructor, so no reference is dropped during static destruction, when the
// interpreter may already be gone. It is null until AddResultClasses sets it.
py::handle resultSpace;  // results.py's namespace, held for as long as the module lives

constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// The object dtype keeps each text a Python str of its own length, where numpy would otherwise
// choose a fixed-width type; it also holds for an empty list.
py::object TextArray(std::vector<std::string>&& texts) {
  py::list items;
  for (const std::string& text : texts) items.append(py::str(text));
  texts.clear();
  return py::module_::import("numpy").attr("array")(items, py::arg("dtype") = "object");
}

// Reserves room for `count` values and asks the kernel to back it with huge
// pages where it can: a column is written once, from end to end, and each
// small page of it would cost a page fault, which on a virtual machine takes
// longer than writing the page's rows.
template <typename Number>
void ReserveColumn(std::vector<Number>& column, std::size_t count) {
  column.reserve(count);
  // The advice needs the address that reserve has just allocated, and comes before the first
  // write, since a page is backed when first touched.
  study::PreferHugePages(column.data(), count * sizeof(Number));
}

// The columns named by `header`, given in its order.
py::dict Named(std::string_view header, std::vector<py::object>&& columns) {
  const std::vector<std::string> names = ColumnNames(header);
  // Only the counts are compared: two columns swapped by a caller would pass and come out under
  // each other's names.
  if (names.size() != columns.size()) {
    throw std::logic_error("the columns do not match the header " + std::string(header));
  }
  py::dict named;
  for (std::size_t i = 0; i < names.size(); ++i) named[py::str(names[i])] = std::move(columns[i]);
  return named;
}

}  // namespace

void AddResultClasses(py::module_& module) {
  // Classes take their __module__ from the __name__ of the globals they are defined in, so this
  // makes them show as the module's own.
  py::dict space("__name__"_a = module.attr("__name__"));
  py::exec(kResultsSource, space);
  for (const char* name : {"Summary", "SeriesResult", "ReplayResult", "FitResult", "FitWarning"}) {
    module.add_object(name, space[name]);
  }
  // release gives up ownership without lowering the reference count, which keeps the dict alive
  // after this function returns.
  resultSpace = space.release();
}

py::object ResultClass(const char* name) {
  // Borrowing takes a reference of its own, so the temporary dict does not use up the one that
  // resultSpace holds.
  return py::reinterpret_borrow<py::dict>(resultSpace)[name];
}

py::object MakeResult(const char* name, const py::dict& fields) {
  return ResultClass(name)(**fields);
}

// Splits at every comma and knows no quoting: "a,b\n" gives "a" and "b", and an empty header gives
// one empty name.
std::vector<std::string> ColumnNames(std::string_view header) {
  std::vector<std::string> names;
  if (header.ends_with('\n')) header.remove_suffix(1);
  for (std::size_t start = 0;;) {
    const std::size_t comma = header.find(',', start);
    // For the last name comma is npos, and substr cuts the oversized length down to the end of the
    // header.
    names.emplace_back(header.substr(start, comma - start));
    if (comma == std::string_view::npos) return names;
    start = comma + 1;
  }
}

Summary SummaryOf(const study::DistributionSummary& summary, std::optional<std::uint32_t> seed) {
  const study::ReactionTimeSummary& moments = summary.moments;
  if (moments.count == 0) {
    // count is left at its default of 0, and the seed is kept even though there are no figures.
    Summary none{.mean = kNoFigure,
                 .standardDeviation = kNoFigure,
                 .minimum = kNoFigure,
                 .maximum = kNoFigure,
                 .stationaryMean = kNoFigure,
                 .seed = seed};
    none.quantiles.fill(kNoFigure);
    return none;
  }
  return Summary{.count = moments.count,
                 .mean = moments.Mean(),
                 .standardDeviation = moments.StandardDeviation(),
                 .minimum = moments.minimum,
                 .quantiles = summary.quantiles,
                 .maximum = moments.maximum,
                 .stationaryMean = moments.stationaryMean,
                 .seed = seed};
}

SummaryObject SummaryObjectOf(const Summary& summary) {
  std::vector<py::object> figures{py::int_(summary.count), py::float_(summary.mean),
                                  py::float_(summary.standardDeviation),
                                  py::float_(summary.minimum)};
  for (const double quantile : summary.quantiles) figures.push_back(py::float_(quantile));
  figures.push_back(py::float_(summary.maximum));
  figures.push_back(py::float_(summary.stationaryMean));
  py::dict fields = Named(study::kSummaryCsvHeader, std::move(figures));
  // The seed is not one of the header's figures, so it joins after Named has matched the counts;
  // without one the field is None.
  fields["seed"] = summary.seed ? py::object(py::int_(*summary.seed)) : py::none();
  return SummaryObject(MakeResult("Summary", fields));
}

SeriesResultObject SeriesResultOf(py::dict rows, const Summary& summary) {
  return SeriesResultObject(
      MakeResult("SeriesResult",
                 py::dict("rows"_a = std::move(rows), "summary"_a = SummaryObjectOf(summary))));
}

RowColumns::RowColumns(std::size_t expectedRows) {
  // Pointers, because a list of the vectors themselves would hold copies and leave the members
  // without their room.
  for (std::vector<std::int64_t>* whole : {&series_, &reaction_, &passes_}) {
    ReserveColumn(*whole, expectedRows);
  }
  for (std::vector<double>* number :
       {&reactionTime_, &startLevel_, &completionLevel_, &stationaryMean_}) {
    ReserveColumn(*number, expectedRows);
  }
}

// Each row adds one value to every column, which keeps them equally long. Rows beyond the expected
// number still fit, but the vectors then reallocate and copy.
void RowColumns::Add(std::span<const study::ReactionRow> rows) {
  for (const study::ReactionRow& row : rows) {
    series_.push_back(static_cast<std::int64_t>(row.series));
    reaction_.push_back(row.reaction);
    reactionTime_.push_back(row.reactionTime);
    startLevel_.push_back(row.startLevel);
    completionLevel_.push_back(row.completionLevel);
    passes_.push_back(row.passes);
    stationaryMean_.push_back(row.stationaryMean);
  }
}

// The reserved room leaves with the arrays, so a second call would give empty columns.
py::dict RowColumns::TakeArrays() {
  std::vector<py::object> columns;
  columns.push_back(ArrayOf(std::move(series_)));
  columns.push_back(ArrayOf(std::move(reaction_)));
  columns.push_back(ArrayOf(std::move(reactionTime_)));
  columns.push_back(ArrayOf(std::move(startLevel_)));
  columns.push_back(ArrayOf(std::move(completionLevel_)));
  columns.push_back(ArrayOf(std::move(passes_)));
  columns.push_back(ArrayOf(std::move(stationaryMean_)));
  return Named(study::kCsvHeader, std::move(columns));
}

void SweepColumns::Add(const study::PointOutcome& point) {
  // Points count from 0 inside and from 1 in the table: point 0 is shown as 1. Widening before
  // adding keeps the largest index from overflowing.
  point_.push_back(std::int64_t{point.point} + 1);
  ModelParameters values = point.values;
  for (std::size_t i = 0; i < kParameterOrder.size(); ++i) {
    texts_[i].push_back(point.texts.Text(kParameterOrder[i]));
    values_[i].push_back(values.Value(kParameterOrder[i]));
  }
  // settings_ is a reference, so the caller's settings must outlive the adding of rows.
  series_.push_back(settings_.seriesPerPoint);
  reactions_.push_back(settings_.reactionsPerSeries);
  // The seed is derived from the index counted from 0, not from the number shown in the point
  // column.
  seed_.push_back(study::PointSeed(settings_.seed, point.point));
  // Going through SummaryOf gives a point without reactions NaN figures; the seed is left out here
  // because it has its own column.
  const Summary summary = SummaryOf(point.summary, std::nullopt);
  count_.push_back(static_cast<std::int64_t>(summary.count));
  // Runs through figures_ in header order: 0 to 2 take the mean, deviation and minimum, the
  // quantiles start at 3, and the last two slots take the maximum and stationary mean. With five
  // quantiles these would be slots 8 and 9 of 10.
  std::size_t figure = 0;
  for (const double value : {summary.mean, summary.standardDeviation, summary.minimum}) {
    figures_[figure++].push_back(value);
  }
  for (const double quantile : summary.quantiles) figures_[figure++].push_back(quantile);
  figures_[figure++].push_back(summary.maximum);
  figures_[figure++].push_back(summary.stationaryMean);
  status_.emplace_back(point.status);
}

// The texts of all parameters come before all their values, both in kParameterOrder, rather than
// as pairs of text and value.
py::dict SweepColumns::TakeArrays() {
  std::vector<py::object> columns;
  columns.push_back(ArrayOf(std::move(point_)));
  for (std::vector<std::string>& texts : texts_) columns.push_back(TextArray(std::move(texts)));
  for (std::vector<double>& values : values_) columns.push_back(ArrayOf(std::move(values)));
  columns.push_back(ArrayOf(std::move(series_)));
  columns.push_back(ArrayOf(std::move(reactions_)));
  columns.push_back(ArrayOf(std::move(seed_)));
  columns.push_back(ArrayOf(std::move(count_)));
  for (std::vector<double>& figures : figures_) columns.push_back(ArrayOf(std::move(figures)));
  columns.push_back(TextArray(std::move(status_)));
  return Named(study::kSweepCsvHeader, std::move(columns));
}

ReplayResultObject ReplayResultOf(study::ReplayRecord&& replay, std::size_t unusedDraws) {
  // The order in which these arguments are evaluated does not matter, since each reads or moves a
  // different member of the replay.
  return ReplayResultObject(MakeResult(
      "ReplayResult", py::dict("trace"_a = replay.trace, "x"_a = ArrayOf(std::move(replay.x)),
                               "y"_a = ArrayOf(std::move(replay.y)),
                               "reaction_time"_a = replay.reactionTime.value_or(kNoFigure),
                               "completion_level"_a = replay.completionLevel.value_or(kNoFigure),
                               "unused_draws"_a = unusedDraws)));
}

}  // namespace inhibition::python
