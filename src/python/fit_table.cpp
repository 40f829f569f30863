/*
 * Turns rows of CSV text, added one at a time, into a dict of numpy arrays, one per column. Add
 * keeps the fields as text, sorted into columns under the first header it is given; TakeArrays
 * then picks each column's type by its position or name, converts its fields and empties the
 * table. A column name that no list knows is read as float64, so a new text or count column needs
 * an entry in those lists.
 */
#include "fit_table.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "model/number_text.h"
#include "model/parameters.h"
#include "results.h"
#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::python {
namespace {

constexpr std::array<std::string_view, 4> kTextColumns = {"free", "status", "at_bound", "fitted"};
constexpr std::array<std::string_view, 7> kCountColumns = {
    "reactions", "simulated_reactions", "evaluations", "seed", "k",
    "starts",    "bootstrap_replicates"};

template <std::size_t kSize>
bool Among(const std::array<std::string_view, kSize>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A parameter's column: its label, or a joint fit's label with the
// condition in brackets ("c1[speed]").
bool IsParameter(std::string_view name) {
  // "c1[speed]" is cut to "c1" and then looked up; a name without a bracket is looked up whole.
  if (const std::size_t bracket = name.find('['); bracket != std::string_view::npos) {
    name = name.substr(0, bracket);
  }
  return std::any_of(kParameterOrder.begin(), kParameterOrder.end(),
                     [name](ParameterId id) { return ParameterLabel(id) == name; });
}

std::vector<std::string> FieldsOf(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return study::ReadCsvFields(line);
}

std::int64_t Count(const std::string& field) {
  const std::optional<std::uint64_t> count =
      study::ParseWhole(field, 0, std::numeric_limits<std::int64_t>::max());
  if (!count) throw std::logic_error("a fit's row counts " + study::Quoted(field));
  return static_cast<std::int64_t>(*count);
}

double Figure(const std::string& field) {
  if (field.empty()) return std::numeric_limits<double>::quiet_NaN();
  const std::optional<double> figure = study::ParseNumber(field);
  if (!figure) throw std::logic_error("a fit's row gives " + study::Quoted(field));
  return *figure;
}

py::object Texts(const std::vector<std::string>& fields) {
  py::list texts;
  for (const std::string& field : fields) texts.append(py::str(field));
  return py::module_::import("numpy").attr("array")(texts, py::arg("dtype") = "object");
}

template <typename Convert>
auto Converted(const std::vector<std::string>& fields, const Convert& convert) {
  // decltype does not run the conversion, so naming the front field here is fine even for a column
  // with no rows.
  std::vector<decltype(convert(fields.front()))> values;
  for (const std::string& field : fields) values.push_back(convert(field));
  return ArrayOf(std::move(values));
}

}  // namespace

void FitTable::Add(std::string_view header, std::string_view row) {
  // Only the first call's header is split; later rows are checked against its field count alone.
  if (names_.empty()) {
    names_ = FieldsOf(header);
    columns_.resize(names_.size());
  }
  const std::vector<std::string> fields = FieldsOf(row);
  if (fields.size() != names_.size())
    throw std::logic_error("a fit's row does not match its header");
  for (std::size_t i = 0; i < fields.size(); ++i) columns_[i].push_back(fields[i]);
}

py::dict FitTable::TakeArrays() {
  py::dict table;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string& name = names_[i];
    const std::vector<std::string>& fields = columns_[i];
    py::object column;
    // Group columns go by position, since the data choose their names; the others go by name.
    if (i < groupColumns_ || Among(kTextColumns, name)) {
      column = Texts(fields);
    } else if (Among(kCountColumns, name)) {
      column = Converted(fields, Count);
    } else if (IsParameter(name)) {
      // Empty where a joint fit gives the parameter a value in each condition.
      column = Converted(fields, [this](const std::string& text) {
        return text.empty() ? std::numeric_limits<double>::quiet_NaN()
                            : TextToDouble(text, decimalSeparator_);
      });
    } else {
      column = Converted(fields, Figure);
    }
    table[py::str(name)] = column;
  }
  // The next Add then takes its own header and starts a new table with the same group count and
  // separator.
  names_.clear();
  columns_.clear();
  return table;
}

}  // namespace inhibition::python
