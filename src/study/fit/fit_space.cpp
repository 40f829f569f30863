#include "study/fit/fit_space.h"

#include <algorithm>

#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

constexpr ParameterId kScaledTogether[] = {ParameterId::A1, ParameterId::A0, ParameterId::M,
                                           ParameterId::Y0};

std::optional<ParameterId> ParameterNamed(std::string_view name) {
  for (const ParameterId id : kParameterOrder) {
    if (ParameterLabel(id) == name) return id;
  }
  return std::nullopt;
}

// The items of a list such as "A,a0", read as CSV fields.
std::vector<std::string> ListItems(std::string_view list, std::string_view option) {
  try {
    return ReadCsvFields(list);
  } catch (const CsvRowError& error) {
    throw FitSpaceError(std::string(option) + ": " + error.what());
  }
}

ParameterId NamedParameter(std::string_view name, std::string_view option) {
  const std::optional<ParameterId> id = ParameterNamed(name);
  if (!id) {
    throw FitSpaceError(std::string(option) + ": " + Quoted(name) +
                        " is not a parameter (A, a1, a0, c1, c0, M, y0)");
  }
  return *id;
}

bool Contains(const std::vector<ParameterId>& ids, ParameterId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The range of an item "name=low:high", `range` its part after "=".
ParameterRange BoundsRange(std::string_view item, std::string_view range, ParameterId id) {
  const std::size_t colon = range.find(':');
  const bool split = colon != std::string_view::npos;
  const std::optional<double> low = split ? ParseNumber(range.substr(0, colon)) : std::nullopt;
  const std::optional<double> high = split ? ParseNumber(range.substr(colon + 1)) : std::nullopt;
  if (!low || !high || !(*low < *high)) {
    throw FitSpaceError("--bounds: " + Quoted(item) +
                        " is not name=low:high with numbers low < high, such as c1=0.01:100");
  }
  if (id != ParameterId::Y0 && *low <= 0) {
    throw FitSpaceError("--bounds: " + Quoted(item) + ": " + std::string(ParameterLabel(id)) +
                        " must stay above 0");
  }
  return {*low, *high};
}

ParameterRange DefaultRange(ParameterId id, const RangeDefaults& defaults, bool mFree) {
  const double unit = TimeUnit(id, defaults.timeScale);
  switch (id) {
    // No reaction is shorter than A, and one that completes in its first
    // pass lasts A: a model with A above the shortest time would put those
    // reactions above the data's lowest quantile cut.
    case ParameterId::Acrit:
      if (defaults.leastTime > 0) return {defaults.leastTime / 100, defaults.leastTime};
      return {0.01, 100};
    case ParameterId::M:
      return {0.1 * unit, 1000 * unit};
    case ParameterId::Y0:
      return {0, mFree ? 1000 * unit : defaults.m};
    default:
      return {0.01 * unit, 100 * unit};
  }
}

}  // namespace

double TimeUnit(ParameterId id, double timeScale) {
  switch (id) {
    case ParameterId::Acrit:
    case ParameterId::M:
    case ParameterId::Y0:
      return timeScale;
    case ParameterId::C1:
    case ParameterId::C0:
      return 1 / timeScale;
    default:
      return 1;
  }
}

std::vector<ParameterId> ParseFreeParameters(std::string_view list) {
  std::vector<ParameterId> free;
  for (const std::string& name : ListItems(list, "--free")) {
    const ParameterId id = NamedParameter(name, "--free");
    if (Contains(free, id)) throw FitSpaceError("--free names " + Quoted(name) + " twice");
    free.push_back(id);
  }
  std::sort(free.begin(), free.end());
  CheckTellApart(free);
  return free;
}

void CheckTellApart(const std::vector<ParameterId>& free) {
  if (std::all_of(std::begin(kScaledTogether), std::end(kScaledTogether),
                  [&](ParameterId id) { return Contains(free, id); })) {
    throw FitSpaceError(
        "--free: a1, a0, M and y0 scale together (multiplying all four by one factor leaves "
        "every reaction time unchanged), so at most three of them may be free: fix one");
  }
}

std::vector<std::pair<ParameterId, ParameterRange>> ParseBounds(std::string_view list) {
  std::vector<std::pair<ParameterId, ParameterRange>> bounds;
  for (const std::string& itemText : ListItems(list, "--bounds")) {
    const std::string_view item = itemText;
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      throw FitSpaceError("--bounds: " + Quoted(item) +
                          " is not name=low:high, such as c1=0.01:100");
    }
    const ParameterId id = NamedParameter(item.substr(0, equals), "--bounds");
    if (std::any_of(bounds.begin(), bounds.end(), [id](const auto& b) { return b.first == id; })) {
      throw FitSpaceError("--bounds names " + Quoted(ParameterLabel(id)) + " twice");
    }
    bounds.emplace_back(id, BoundsRange(item, item.substr(equals + 1), id));
  }
  return bounds;
}

std::vector<FreeParameter> FreeParameters(
    const std::vector<ParameterId>& free,
    const std::vector<std::pair<ParameterId, ParameterRange>>& bounds,
    const RangeDefaults& defaults) {
  for (const auto& [id, range] : bounds) {
    if (!Contains(free, id)) {
      throw FitSpaceError("--bounds: " + Quoted(ParameterLabel(id)) +
                          " is not free; add it to --free or leave its bounds out");
    }
  }
  std::vector<FreeParameter> parameters;
  for (const ParameterId id : free) {
    FreeParameter parameter{id, DefaultRange(id, defaults, Contains(free, ParameterId::M)),
                            id != ParameterId::Y0, TimeUnit(id, defaults.timeScale)};
    for (const auto& [boundId, range] : bounds) {
      if (boundId == id) parameter.range = range;
    }
    parameters.push_back(parameter);
  }
  return parameters;
}

std::string ParameterNames(const std::vector<ParameterId>& ids, std::string_view separator) {
  std::string names;
  for (const ParameterId id : ids) {
    if (!names.empty()) names += separator;
    names += ParameterLabel(id);
  }
  return names;
}

}  // namespace inhibition::study
