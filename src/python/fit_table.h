#pragma once

// The rows of an experiment's fits, a group each, as a table of numpy
// arrays that pandas.DataFrame takes as it is: the fit command's --by rows
// column by column.

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace inhibition::python {

namespace py = pybind11;

class FitTable {
 public:
  // `groupColumns`: how many columns, the first, hold the groups' texts.
  // `decimalSeparator`: that of the parameter texts.
  FitTable(std::size_t groupColumns, std::string decimalSeparator)
      : groupColumns_(groupColumns), decimalSeparator_(std::move(decimalSeparator)) {}
  // A row of the command's CSV (study::GroupCsvRow) under its header
  // (study::GroupCsvHeader), the same for every row.
  void Add(std::string_view header, std::string_view row);
  // The columns by the header's names: the groups' texts and the texts of
  // free, status, at_bound and fitted as arrays of str, the counts as int64,
  // the parameters' texts as the numbers they stand for, the other figures
  // as float64 (NaN for an empty field).
  py::dict TakeArrays();

 private:
  std::size_t groupColumns_;
  std::string decimalSeparator_;
  std::vector<std::string> names_;
  std::vector<std::vector<std::string>> columns_;  // the fields of each column, row by row
};

}  // namespace inhibition::python
