/*
 * Turns the lists given to --free and --bounds into free parameters with ranges, and maps their
 * values to and from the coordinates that a search moves in. Parsing comes first, then
 * FreeParameters joins ids with ranges, and JointFree may split some of them by condition. The
 * order of the resulting vector is the order of the coordinates in SearchSpace, which pairs each
 * a0 with its A once, when it is built. Point, Values and Bounds go through those pairs, so a
 * change to the mean's coordinate in one of them has to be made in the others too.
 */
#include "study/fit/fit_space.h"

#include <algorithm>
#include <cmath>

#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

// Fixing one of the four pins their common factor, which is why CheckTellApart lets three of them
// be free but not four.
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
  // A malformed list comes up as a CsvRowError, whose text does not name the option; rethrown as a
  // FitSpaceError, it does, and callers have one type to handle.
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
  // Equal ends are refused as well as reversed ones: c1=2:2 would leave nothing to search.
  if (!low || !high || !(*low < *high)) {
    throw FitSpaceError("--bounds: " + Quoted(item) +
                        " is not name=low:high with numbers low < high, such as c1=0.01:100");
  }
  // Every parameter but y0 is searched on its logarithm, which needs a lower end above 0; y0=-1:5
  // passes.
  if (id != ParameterId::Y0 && *low <= 0) {
    throw FitSpaceError("--bounds: " + Quoted(item) + ": " + std::string(ParameterLabel(id)) +
                        " must stay above 0");
  }
  return {*low, *high};
}

// The ranges are in the data's own time unit. With a time scale of 1000, M gets 100 to 1000000,
// and c1, whose unit is then 0.001, gets 0.00001 to 0.1. A follows the shortest time instead of
// the unit: 250 gives 2.5 to 250.
ParameterRange DefaultRange(ParameterId id, const RangeDefaults& defaults, bool mFree) {
  const double unit = TimeUnit(id, defaults.timeScale);
  switch (id) {
    // No reaction is shorter than A, and one that completes in its first
    // pass lasts A: a model with A above the shortest time would put those
    // reactions above the data's lowest quantile cut.
    case ParameterId::Acrit:
      // A shortest time of 0 would give an empty range whose ends have no logarithm, so the
      // constant range below takes its place.
      if (defaults.leastTime > 0) return {defaults.leastTime / 100, defaults.leastTime};
      return {0.01, 100};
    case ParameterId::M:
      return {0.1 * unit, 1000 * unit};
    case ParameterId::Y0:
      // A fixed M is used as it stands, without the unit. A free M has no single value to cap y0,
      // so y0 gets the upper end of M's default range.
      return {0, mFree ? 1000 * unit : defaults.m};
    default:
      return {0.01 * unit, 100 * unit};
  }
}

}  // namespace

// With a scale of 1000, an A of 0.25 becomes 250 and a c1 of 4 becomes 0.004; divided by their
// units, 1000 and 0.001, they are 0.25 and 4 again. The default case is a1 and a0, which do not
// change with the scale.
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

std::vector<ParameterId> ParseParameterList(std::string_view list, std::string_view option) {
  std::vector<ParameterId> ids;
  for (const std::string& name : ListItems(list, option)) {
    const ParameterId id = NamedParameter(name, option);
    if (Contains(ids, id)) {
      throw FitSpaceError(std::string(option) + " names " + Quoted(name) + " twice");
    }
    ids.push_back(id);
  }
  // Sorting makes "a0,A" and "A,a0" the same vector, and so the same order of coordinates in the
  // search.
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<ParameterId> ParseFreeParameters(std::string_view list) {
  std::vector<ParameterId> free = ParseParameterList(list, "--free");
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
    // A repeat has to be caught here: FreeParameters applies each matching bound in turn, so the
    // later one would silently win.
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
  // Checked on its own, because the loop below goes by free parameter and would pass over the
  // bounds of a fixed one without a word.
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
      if (boundId != id) continue;
      parameter.range = range;
      // JointFree reads this mark, so that a range given for A is not replaced by a condition's
      // default.
      parameter.rangeGiven = true;
    }
    parameters.push_back(parameter);
  }
  return parameters;
}

double ParameterCoordinate(const FreeParameter& parameter, double value) {
  const double scaled = value / parameter.unit;
  return parameter.logarithmic ? std::log(scaled) : scaled;
}

namespace {

// A coordinate on a grid of 2^-40: values, bounds and start points given in
// another time unit differ from these by a unit in the last place or so,
// which the grid takes away (but at its rare midpoints), so that a search
// of the same times in seconds and in milliseconds takes the same path.
double OnGrid(double x) {
  // Multiplying and dividing by a power of two changes only the exponent, so the rounding between
  // them is the one step that loses digits. Neighbouring grid points lie about 9.1e-13 apart.
  constexpr double kGrid = 0x1p40;
  return std::round(x * kGrid) / kGrid;
}

void PutOnGrid(std::vector<double>& x) {
  for (double& coordinate : x) coordinate = OnGrid(coordinate);
}

}  // namespace

// Without a free A no pair is made, and a0 keeps its own logarithm as its coordinate. The pairs
// hold places in free_, so its order must not change after this.
SearchSpace::SearchSpace(std::vector<FreeParameter> free, double a1)
    : free_(std::move(free)), a1_(a1) {
  for (std::size_t i = 0; i < free_.size(); ++i) {
    if (free_[i].id != ParameterId::A0) continue;
    const std::string& condition = free_[i].condition;
    if (const std::optional<std::size_t> a = IndexOf(ParameterId::Acrit, condition)) {
      meanPairs_.push_back({.a = *a, .a0 = i, .a1 = IndexOf(ParameterId::A1, condition)});
    }
  }
}

// With A[speed], A[accuracy] and a shared a0, the search for a0's A has an empty condition: the
// first loop matches neither A, and the second returns A[speed]. With a shared A beside a0[speed]
// and a0[accuracy], the first loop gives both of them the shared A.
std::optional<std::size_t> SearchSpace::IndexOf(ParameterId id, std::string_view condition) const {
  for (std::size_t i = 0; i < free_.size(); ++i) {
    if (free_[i].id == id && (free_[i].condition == condition || free_[i].condition.empty())) {
      return i;
    }
  }
  for (std::size_t i = 0; i < free_.size(); ++i) {
    if (free_[i].id == id) return i;
  }
  return std::nullopt;
}

std::vector<double> SearchSpace::Point(const std::vector<double>& values) const {
  std::vector<double> x;
  for (std::size_t i = 0; i < values.size(); ++i) {
    x.push_back(ParameterCoordinate(free_[i], values[i]));
  }
  // Replaces the plain coordinate that the loop above gave a0. With A = 0.25, a1 = 1, a0 = 0.5 and
  // unit 1, it becomes ln 0.25 + ln 3 = ln 0.75, the logarithm of the mean.
  for (const MeanPair& pair : meanPairs_) {
    x[pair.a0] = x[pair.a] + MeanExcess(A1Of(values, pair), values[pair.a0]);
  }
  PutOnGrid(x);
  return x;
}

std::vector<double> SearchSpace::Values(const std::vector<double>& x) const {
  std::vector<double> values;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const FreeParameter& parameter = free_[i];
    const double value = (parameter.logarithmic ? std::exp(x[i]) : x[i]) * parameter.unit;
    // For a paired a0 this is a placeholder, since x holds a mean in its place. The loop must
    // still run to its end before the pairs are taken, as they read a1 from these values, already
    // clamped.
    values.push_back(std::clamp(value, parameter.range.low, parameter.range.high));
  }
  for (const MeanPair& pair : meanPairs_) {
    // a0 = a1 / (mean / A - 1), taken from the coordinates without the unit,
    // so that data in other units give the same a0 to the last bit; a mean
    // at or below A asks for a0 beyond any bound.
    const FreeParameter& acrit = free_[pair.a];
    // A search may step outside the box. The value returned for A is then clamped, so the same
    // clamp is needed here, or a0 would be worked out for an A other than the one returned with
    // it.
    const double aCoordinate =
        std::clamp(x[pair.a], OnGrid(ParameterCoordinate(acrit, acrit.range.low)),
                   OnGrid(ParameterCoordinate(acrit, acrit.range.high)));
    // With A = 0.25 and a mean of 0.75 the excess is 0.75 / 0.25 - 1 = 2, so an a1 of 1 gives back
    // a0 = 0.5. An excess of 0 would divide by zero and a negative one would turn a0 negative,
    // hence the test below.
    const double excess = std::expm1(x[pair.a0] - aCoordinate);
    const ParameterRange& range = free_[pair.a0].range;
    values[pair.a0] =
        excess > 0 ? std::clamp(A1Of(values, pair) / excess, range.low, range.high) : range.high;
  }
  return values;
}

std::pair<std::vector<double>, std::vector<double>> SearchSpace::Bounds() const {
  std::vector<double> low;
  std::vector<double> high;
  for (const FreeParameter& parameter : free_) {
    low.push_back(ParameterCoordinate(parameter, parameter.range.low));
    high.push_back(ParameterCoordinate(parameter, parameter.range.high));
  }
  for (const MeanPair& pair : meanPairs_) {
    // A fixed a1 becomes a range of no width, so that both corners are computed in one way.
    const ParameterRange a1Range = pair.a1 ? free_[*pair.a1].range : ParameterRange{a1_, a1_};
    // With a1 fixed at 1 and a0 from 0.01 to 100, the mean runs from 1.01 times the least A to 101
    // times the largest. For one given A this is more than a0's range can reach, and Values clamps
    // the rest.
    low[pair.a0] = low[pair.a] + MeanExcess(a1Range.low, free_[pair.a0].range.high);
    high[pair.a0] = high[pair.a] + MeanExcess(a1Range.high, free_[pair.a0].range.low);
  }
  PutOnGrid(low);
  PutOnGrid(high);
  return {low, high};
}

// Slices count from 0, and `slices` must not be 0. The parts are equal in the logarithm: A from
// 2.5 to 250 in four slices starts with 2.5 to about 7.9. The mean's bounds stay whole.
std::pair<std::vector<double>, std::vector<double>> SearchSpace::SliceOfA(
    std::size_t slice, std::size_t slices) const {
  auto [low, high] = Bounds();
  if (const std::optional<std::size_t> a = IndexOf(ParameterId::Acrit)) {
    const double width = (high[*a] - low[*a]) / static_cast<double>(slices);
    const double from = low[*a] + width * static_cast<double>(slice);
    // The last slice takes the upper bound itself, since adding up widths could miss it by a
    // rounding error.
    high[*a] = slice + 1 == slices ? high[*a] : from + width;
    low[*a] = from;
  }
  return {low, high};
}

double SearchSpace::A1Of(const std::vector<double>& values, const MeanPair& pair) const {
  return pair.a1 ? values[*pair.a1] : a1_;
}

// log1p keeps the digits of a small a1 / a0 that adding 1 first would lose; expm1 in Values is its
// inverse.
double SearchSpace::MeanExcess(double a1, double a0) { return std::log1p(a1 / a0); }

std::string ParameterNames(const std::vector<ParameterId>& ids, std::string_view separator) {
  std::string names;
  for (const ParameterId id : ids) {
    if (!names.empty()) names += separator;
    names += ParameterLabel(id);
  }
  return names;
}

std::string FreeLabel(const FreeParameter& parameter) {
  std::string label(ParameterLabel(parameter.id));
  return parameter.condition.empty() ? label : label + "[" + parameter.condition + "]";
}

// With A, a0 and c1 free, c1 varying and the conditions speed and accuracy, the result is A, a0,
// c1[speed], c1[accuracy].
std::vector<FreeParameter> JointFree(const std::vector<FreeParameter>& free,
                                     const std::vector<ParameterId>& varying,
                                     const std::vector<std::string>& conditions,
                                     const std::vector<double>& shortestTimes) {
  std::vector<ParameterId> freeIds;
  for (const FreeParameter& parameter : free) freeIds.push_back(parameter.id);
  for (const ParameterId id : varying) {
    if (std::find(freeIds.begin(), freeIds.end(), id) == freeIds.end()) {
      throw FitSpaceError("--vary: " + std::string(ParameterLabel(id)) +
                          " is not free, so it cannot vary by condition (the free ones: " +
                          ParameterNames(freeIds, " ") + ")");
    }
  }
  std::vector<FreeParameter> joint;
  for (const FreeParameter& parameter : free) {
    if (std::find(varying.begin(), varying.end(), parameter.id) == varying.end()) {
      joint.push_back(parameter);
      continue;
    }
    for (std::size_t i = 0; i < conditions.size(); ++i) {
      joint.push_back(parameter);
      joint.back().condition = conditions[i];
      // When shortestTimes is not empty it must have an entry for each condition, in the same
      // order. The other defaults passed on do not matter here, because A's range follows from a
      // positive shortest time alone.
      if (parameter.id == ParameterId::Acrit && !parameter.rangeGiven && !shortestTimes.empty()) {
        joint.back().range = DefaultRange(parameter.id, {.leastTime = shortestTimes[i]}, false);
      }
    }
  }
  return joint;
}

}  // namespace inhibition::study
