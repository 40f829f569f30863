#include "observed_data.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "call_arguments.h"
#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/common/input_file.h"
#include "study/formats/csv_rows.h"
#include "study/requests/request_limits.h"

namespace inhibition::python {
namespace {

bool IsPath(const py::handle& value) {
  return py::isinstance<py::str>(value) ||
         py::isinstance(value, py::module_::import("os").attr("PathLike"));
}

// The paths that `data` names: one, or a list of them; none for data that
// are not paths.
std::vector<std::string> PathsOf(const py::handle& data) {
  std::vector<std::string> paths;
  if (IsPath(data)) {
    paths.push_back(ToolText("data", py::str(data)));
  } else if (py::isinstance<py::list>(data) || py::isinstance<py::tuple>(data)) {
    const py::sequence items = py::reinterpret_borrow<py::sequence>(data);
    if (items.size() > 0 && IsPath(items[0])) {
      for (const py::handle item : items) paths.push_back(ToolText("data", py::str(item)));
    }
  }
  return paths;
}

// A pandas DataFrame, told without importing pandas: a frame comes from
// pandas only once it is imported.
bool IsDataFrame(const py::handle& data) {
  const py::dict modules = py::module_::import("sys").attr("modules");
  return modules.contains("pandas") && py::isinstance(data, modules["pandas"].attr("DataFrame"));
}

// The files' sessions, read as the fit command reads its --data files
// ("-" names a file as any other path); `names` becomes their paths, for
// messages. Raises OSError for a file that cannot be opened.
study::ObservedTimes ReadFiles(const std::vector<std::string>& paths,
                               const study::DataColumns& columns, std::string& names) {
  try {
    study::ObservedFiles files = study::ReadObservedFiles(paths, columns, nullptr);
    names = std::move(files.names);
    return std::move(files.times);
  } catch (const study::InputFileError& error) {
    errno = error.ErrorNumber();
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, error.Path().c_str());
    throw py::error_already_set();
  }
}

// The group columns as the command's list, each name a CSV field.
std::optional<std::string> GroupList(const std::optional<std::vector<std::string>>& names) {
  if (!names) return std::nullopt;
  std::string list;
  for (const std::string& name : *names) {
    if (!list.empty()) list += ',';
    study::AppendCsvField(list, name);
  }
  return list;
}

// Whether a label is missing: None, or a label unequal to itself (NaN) or
// that cannot say (pandas.NA). A comparison of the same object, unlike
// operator.ne, would not ask.
bool IsMissing(const py::handle& label, const py::module_& operatorModule) {
  if (label.is_none()) return true;
  const py::object unequal = operatorModule.attr("ne")(label, label);
  const int truth = PyObject_IsTrue(unequal.ptr());
  if (truth < 0) PyErr_Clear();
  return truth != 0;
}

// Whether each of `count` trials is scored, by a flag each: True or 1
// scored, False or 0 chained only. Messages call the flags `name`.
std::vector<bool> ScoredFlags(const py::handle& values, std::size_t count,
                              const std::string& name) {
  const py::array flags = py::module_::import("numpy").attr("asarray")(values);
  if (flags.ndim() != 1) throw py::value_error(name + " needs one dimension");
  if (static_cast<std::size_t>(flags.size()) != count) {
    throw py::value_error(name + " needs a flag for each of the " + std::to_string(count) +
                          " times, not " + std::to_string(flags.size()));
  }
  const py::list items = flags.attr("tolist")();
  std::vector<bool> scored(count);
  for (std::size_t i = 0; i < count; ++i) {
    const py::handle item = items[i];
    const bool number =
        PyBool_Check(item.ptr()) || PyLong_Check(item.ptr()) || PyFloat_Check(item.ptr());
    const double value = number ? item.cast<double>() : std::nan("");
    if (value != 0 && value != 1) {
      Raise(PyExc_ValueError, "data item " + std::to_string(i) + ": " + name +
                                  " is neither 1 (scored) nor 0 (chained, not scored): " +
                                  py::repr(item).cast<std::string>());
    }
    scored[i] = value == 1;
  }
  return scored;
}

// A column of labels, and what messages call it.
struct Labels {
  py::list labels;
  std::string name;
};

// The trials of an array or a DataFrame: their times, which of them are
// scored, and the labels whose values together name each one's session.
struct Trials {
  Draws times;
  std::vector<bool> scored = {};    // empty: every trial scored
  std::vector<Labels> labels = {};  // none: one session
  // How many of the labels, the first, are those of the by columns: their
  // texts go with each session (study::ObservedTimes::byTexts).
  std::size_t byLabels = 0;
  // The warning of a trial whose session comes again after other sessions' trials.
  std::function<std::string(std::size_t item, const py::handle& key)> recurrence = {};
};

// The time of trial `i`: a scored one's must be a number above 0; an
// unscored one's is not read.
double TrialTime(std::span<const double> times, const std::vector<bool>& scored, std::size_t i) {
  if (!scored.empty() && !scored[i]) return study::kUnscored;
  const double time = times[i];
  if (!std::isfinite(time)) {
    Raise(PyExc_ValueError, "data item " + std::to_string(i) + " is not a finite number: " +
                                RoundTrip(time) + " (only an unscored trial may have none)");
  }
  if (time <= 0) {
    Raise(PyExc_ValueError, "data item " + std::to_string(i) +
                                " is not above 0 (no reaction is shorter than A, which is above "
                                "0): " +
                                RoundTrip(time));
  }
  return time;
}

// The texts of trial `i`'s labels in the by columns: str of each.
std::vector<std::string> ByTexts(const Trials& trials, std::size_t i) {
  std::vector<std::string> texts;
  for (std::size_t column = 0; column < trials.byLabels; ++column) {
    texts.push_back(py::str(trials.labels[column].labels[i]).cast<std::string>());
  }
  return texts;
}

// The sessions of trials, each in the order of its first trial.
study::ObservedTimes Grouped(const Trials& trials) {
  const std::span<const double> times(trials.times.data(),
                                      static_cast<std::size_t>(trials.times.size()));
  for (const Labels& labels : trials.labels) {
    if (labels.labels.size() != times.size()) {
      throw py::value_error(labels.name + " needs a label for each of the " +
                            std::to_string(times.size()) + " times, not " +
                            std::to_string(labels.labels.size()));
    }
  }
  study::ObservedTimes grouped;
  if (trials.labels.empty()) grouped.sessions.emplace_back();
  const py::module_ operatorModule = py::module_::import("operator");
  py::dict sessionOfKey;
  std::size_t latest = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    std::size_t session = 0;
    if (!trials.labels.empty()) {
      py::tuple parts(trials.labels.size());
      for (std::size_t column = 0; column < parts.size(); ++column) {
        parts[column] = trials.labels[column].labels[i];
      }
      const py::object key = parts.size() == 1 ? py::object(parts[0]) : py::object(parts);
      const bool added = !sessionOfKey.contains(key);
      if (added) {
        for (const Labels& labels : trials.labels) {
          if (!IsMissing(labels.labels[i], operatorModule)) continue;
          Raise(PyExc_ValueError, labels.name + " labels data item " + std::to_string(i) +
                                      " with " + py::repr(labels.labels[i]).cast<std::string>() +
                                      ", which names no session");
        }
        sessionOfKey[key] = grouped.sessions.size();
        grouped.sessions.emplace_back();
        if (trials.byLabels > 0) grouped.byTexts.push_back(ByTexts(trials, i));
      }
      session = sessionOfKey[key].cast<std::size_t>();
      if (!added && session != latest && grouped.warnings.empty()) {
        grouped.warnings.push_back(trials.recurrence(i, key));
      }
      latest = session;
    }
    grouped.sessions[session].push_back(TrialTime(times, trials.scored, i));
  }
  return grouped;
}

Trials ArrayTrials(const py::object& data, const DataArguments& arguments) {
  if (arguments.column || !arguments.group.is_none() || !arguments.by.is_none()) {
    throw py::value_error(std::string(arguments.column         ? "column"
                                      : arguments.by.is_none() ? "group"
                                                               : "by") +
                          " names a column of a file or DataFrame; the times of an array are "
                          "grouped into sessions by labels given as sessions");
  }
  if (py::isinstance<py::str>(arguments.scored)) {
    throw py::value_error(
        "scored names a column of a file or DataFrame; the trials of an array are scored by a "
        "flag for each time given as scored");
  }
  Trials trials{.times = RealNumbers("data", data,
                                     "reaction times (an array or a sequence of numbers), a "
                                     "DataFrame or the paths of CSV files")};
  if (trials.times.ndim() != 1) throw py::value_error("data needs one dimension");
  if (!arguments.scored.is_none()) {
    trials.scored =
        ScoredFlags(arguments.scored, static_cast<std::size_t>(trials.times.size()), "scored");
  }
  if (!arguments.sessions.is_none()) {
    trials.labels.push_back({py::list(arguments.sessions), "sessions"});
  }
  trials.recurrence = [](std::size_t item, const py::handle& key) {
    return "data item " + std::to_string(item) + ": the session labelled " +
           py::repr(key).cast<std::string>() +
           " comes again after other sessions' times; they are chained into one session with "
           "its earlier times (give labels that tell the sessions apart if they are not one)";
  };
  return trials;
}

// The trials of a DataFrame, by its columns as a file's: the times', the
// group columns (by default "series" where the frame has it) and the
// column of scored trials.
Trials FrameTrials(const py::object& frame, const DataArguments& arguments) {
  if (!arguments.sessions.is_none()) {
    throw py::value_error(
        "sessions labels an array of times; a DataFrame's rows are grouped by the column "
        "that group names");
  }
  const py::object columns = frame.attr("columns");
  const auto column = [&](const std::string& name) {
    if (!columns.contains(name)) {
      Raise(PyExc_ValueError, "data has no column " + study::Quoted(name) + "; its columns are " +
                                  py::repr(py::list(columns)).cast<std::string>());
    }
    return frame[py::str(name)];
  };
  Trials trials{
      .times = RealNumbers("data", column(arguments.column.value_or(study::DataColumns{}.time)))};
  std::optional<std::vector<std::string>> groups = KeywordColumns(arguments.group, "group");
  if (!groups && columns.contains(study::kDefaultGroupColumn)) {
    groups.emplace(1, std::string(study::kDefaultGroupColumn));
  }
  const std::vector<std::string> by =
      KeywordColumns(arguments.by, "by").value_or(std::vector<std::string>{});
  trials.byLabels = by.size();
  for (const std::vector<std::string>& names : {by, groups.value_or(std::vector<std::string>{})}) {
    for (const std::string& name : names) {
      trials.labels.push_back({py::list(column(name)), "the column " + study::Quoted(name)});
    }
  }
  if (!arguments.scored.is_none()) {
    const std::string name = ToolText("scored", arguments.scored);
    trials.scored = ScoredFlags(column(name), static_cast<std::size_t>(trials.times.size()), name);
  }
  trials.recurrence = [](std::size_t item, const py::handle& key) {
    return "data item " + std::to_string(item) + ": rows of the group " +
           py::repr(key).cast<std::string>() +
           " come again after other groups' rows; they are chained into one session with its "
           "earlier rows (name more columns in group, such as [\"session\", \"block\"], if they "
           "are not one session)";
  };
  return trials;
}

}  // namespace

std::optional<std::vector<std::string>> KeywordColumns(const py::object& value, const char* name) {
  if (value.is_none()) return std::nullopt;
  if (py::isinstance<py::str>(value)) {
    const std::string list = ToolText(name, value);
    return study::GroupColumnNames(list, std::string_view(name) == "group" ? "--group" : name);
  }
  if (!py::isinstance<py::sequence>(value)) {
    throw py::type_error(
        std::string(name) +
        " takes a column's name, a list such as \"session,block\" or a list of names such "
        "as [\"session\", \"block\"], not " +
        py::repr(value).cast<std::string>());
  }
  std::vector<std::string> names;
  for (const py::handle item : value) {
    if (!py::isinstance<py::str>(item)) {
      throw py::type_error(std::string(name) + " names columns by texts such as \"session\", not " +
                           py::repr(item).cast<std::string>());
    }
    names.push_back(ToolText(name, item));
  }
  if (names.empty()) throw py::value_error(std::string(name) + " needs at least one column's name");
  return names;
}

study::ObservedTimes ObservedDataOf(const py::object& data, const DataArguments& arguments) {
  if (arguments.minTime && !(std::isfinite(*arguments.minTime) && *arguments.minTime > 0)) {
    throw py::value_error("min_time needs " + std::string(study::kMinTimeText) + ", not " +
                          RoundTrip(*arguments.minTime));
  }
  const bool flagged = !arguments.scored.is_none() && !py::isinstance<py::str>(arguments.scored);
  std::string names = "data";
  study::ObservedTimes times;
  if (const std::vector<std::string> paths = PathsOf(data); !paths.empty()) {
    if (!arguments.sessions.is_none()) {
      throw py::value_error(
          "sessions labels an array of times; the rows of files are grouped by "
          "their group column");
    }
    if (flagged) {
      throw py::value_error(
          "scored flags the times of an array; the rows of files are scored by the column that "
          "scored names");
    }
    study::DataColumns columns{.group = GroupList(KeywordColumns(arguments.group, "group"))};
    if (arguments.column) columns.time = *arguments.column;
    if (!arguments.scored.is_none()) columns.scored = ToolText("scored", arguments.scored);
    columns.by = KeywordColumns(arguments.by, "by").value_or(std::vector<std::string>{});
    times = ReadFiles(paths, columns, names);
  } else if (IsDataFrame(data)) {
    if (flagged) {
      throw py::value_error(
          "scored flags the times of an array; a DataFrame's rows are scored by the column "
          "that scored names");
    }
    times = Grouped(FrameTrials(data, arguments));
  } else {
    times = Grouped(ArrayTrials(data, arguments));
  }
  if (arguments.minTime) times.UnscoreShorterThan(*arguments.minTime);
  study::CheckEnoughTimes(times, names);
  return times;
}

}  // namespace inhibition::python
