#pragma once

// The observed reaction times that inhibition.fit takes: CSV files read as
// the fit command reads its --data, DataFrames by their columns, or arrays
// of times with labels of their sessions and flags of the scored trials.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "study/fit/fit_data.h"

namespace inhibition::python {

namespace py = pybind11;

// How the data's trials are told apart, as given.
struct DataArguments {
  py::object sessions;                // with an array: a label for each time
  std::optional<std::string> column;  // with a file or DataFrame: the times' column
  py::object group;                   // with a file or DataFrame: a column, or several
  // With a file or DataFrame: the name of the column of scored trials; with
  // an array: a flag for each time.
  py::object scored;
  std::optional<double> minTime;  // times shorter than it are chained, not scored
  // With a file or DataFrame: the columns whose values split the rows into
  // groups fitted apart (study::DataColumns::by); None: one group.
  py::object by = py::none();
};

// The names of the columns that `value` names for the keyword `name`: the
// command's list as a text ("session,block"), or a sequence of names; none
// for None.
std::optional<std::vector<std::string>> KeywordColumns(const py::object& value, const char* name);

// The sessions of `data`, with the times below the minimum time unscored;
// their warnings are left to the caller. Raises ValueError, TypeError or
// OSError for data a fit cannot take, in the fit command's words.
study::ObservedTimes ObservedDataOf(const py::object& data, const DataArguments& arguments);

}  // namespace inhibition::python
