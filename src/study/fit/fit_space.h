#pragma once

// What a fit estimates: the free parameters, each with the range searched,
// and the sets that reaction times cannot tell apart.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/parameters.h"
#include "study/common/study_error.h"

namespace inhibition::study {

// A set of free parameters or bounds that a fit cannot take; what() is one line.
class FitSpaceError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

inline constexpr std::string_view kDefaultFreeParameters = "A,a0,c1,c0";

struct ParameterRange {
  double low = 0;
  double high = 0;
};

struct FreeParameter {
  ParameterId id;
  ParameterRange range;
  // Searched on the logarithm of its value: every parameter but y0, which
  // may be 0 or negative.
  bool logarithmic = true;
  // What the search divides the value by before it takes the logarithm: the
  // parameter's share of the time scale (TimeUnit), so that the search sees
  // the same coordinates whatever unit the data's times come in.
  double unit = 1;
  // In a joint fit of several conditions, the condition (its text in the
  // condition column) that this value is the parameter's for; empty: the
  // value is shared by every condition.
  std::string condition = {};
  // Whether `range` was given (--bounds), not a default that follows the data.
  bool rangeGiven = false;
};

// How rows and messages name a free parameter: its label, and the condition
// in brackets when its value is a condition's own, "c1[speed]".
std::string FreeLabel(const FreeParameter& parameter);

// The free parameters of a joint fit of `conditions`: those of `free` not in
// `varying` once, shared, and those in it once for each condition, in
// place. Refuses a `varying` parameter that is not free. With
// `shortestTimes`, each condition's shortest scored time, a varying A whose
// range was not given takes the default range of its own condition's
// times: a reaction lasts at least A, and the shortest time of all would cap
// the A of a condition whose reactions are all longer. In SearchSpace, each
// a0 makes its condition's stationary mean's coordinate, and the starts
// divide the first A's range.
std::vector<FreeParameter> JointFree(const std::vector<FreeParameter>& free,
                                     const std::vector<ParameterId>& varying,
                                     const std::vector<std::string>& conditions,
                                     const std::vector<double>& shortestTimes = {});

// Multiplying every reaction time by s is the same as multiplying A, M and
// y0 by s and dividing c1 and c0 by s; a1 and a0 stay. The factor by which a
// parameter changes with the time scale s: s, 1 / s or 1.
double TimeUnit(ParameterId id, double timeScale);

// The parameters named by a list such as "A,a0,c1,c0", in parameter order.
// Refuses unknown or repeated names, an empty list, and sets that reaction
// times cannot tell apart (CheckTellApart).
std::vector<ParameterId> ParseFreeParameters(std::string_view list);
// The parameters named by a list given to `option` (named in messages), in
// parameter order; refuses unknown or repeated names and an empty list.
std::vector<ParameterId> ParseParameterList(std::string_view list, std::string_view option);

// Multiplying a1, a0, M and y0 by one factor leaves every reaction time as
// it was: the W step's exponent a1 / (c1 M) stays, its (M - Y) / a1 stays
// when Y scales with M, and Y rises by a1 WTerm and falls by a0 DTerm in
// proportion. Refuses a set with all four free; any other set changes some
// reaction times with every change of its values (that scaling is the only
// direction in the seven parameters that leaves them all alone).
void CheckTellApart(const std::vector<ParameterId>& free);

// Ranges given as "c1=0.01:100,A=1:5", each "name=low:high" with numbers
// written with "."; low < high, both inside the parameter's check range.
std::vector<std::pair<ParameterId, ParameterRange>> ParseBounds(std::string_view list);

// What the default ranges follow.
struct RangeDefaults {
  double leastTime = 0;  // the shortest scored reaction time
  double m = 10;         // M's value, when M is fixed
  double timeScale = 1;  // the data's time unit against the model's start texts
};

// The free parameters with their ranges: the given bounds, else defaults
// around the start texts' time scale s: A from leastTime / 100 to leastTime
// (a reaction takes at least A), a1 and a0 from 0.01 to 100, c1 and c0 from
// 0.01 / s to 100 / s, M from 0.1 s to 1000 s, y0 from 0 to M (fixed) or to
// 1000 s. Refuses bounds of a parameter that is not free.
std::vector<FreeParameter> FreeParameters(
    const std::vector<ParameterId>& free,
    const std::vector<std::pair<ParameterId, ParameterRange>>& bounds,
    const RangeDefaults& defaults);

// A free parameter's own coordinate in a search: the logarithm of its value
// divided by its unit, or for y0 that quotient as it is.
double ParameterCoordinate(const FreeParameter& parameter, double value);

// The coordinates a fit's search moves in: each free parameter's own
// (ParameterCoordinate), except that with A and a0 both free, a0's
// coordinate is the logarithm of the stationary mean A (1 + a1 / a0),
// divided by A's unit. The data pin that mean tightly, so in A and a0 the
// good sets lie along a narrow curved valley of nearly constant mean (in
// rr98's participant jf under the speed instruction, A from a quarter of
// the shortest time to all of it, two basins along it); in these
// coordinates the valley runs along A's axis, where the global stage's
// points and the simplex's steps follow it. In a joint fit each a0 takes
// the mean of its condition, with that condition's A and a1 (its own or the
// shared one), so that with a0 varying a step along the shared A keeps
// every condition's mean; a shared a0 takes the first condition's.
class SearchSpace {
 public:
  // `a1`: a1's value when it is not free.
  SearchSpace(std::vector<FreeParameter> free, double a1);

  // The coordinates of the free parameters' values, in their order.
  std::vector<double> Point(const std::vector<double>& values) const;
  // The values at `x`, each inside its range: a mean that would put a0
  // beyond its range puts it at the bound.
  std::vector<double> Values(const std::vector<double>& x) const;
  // The box the search moves in, lower and upper corners: each parameter's
  // range, and for the mean, from the least A with the largest a0 (and
  // least a1) to the largest A with the least a0 (and largest a1).
  std::pair<std::vector<double>, std::vector<double>> Bounds() const;
  // The box with A's coordinate cut to the `slice`-th of `slices` equal
  // parts, from the least A up: starts that divide A among them follow the
  // valley's whole length, where starts over the whole box gather in its
  // widest basin. The whole box when A is not free.
  std::pair<std::vector<double>, std::vector<double>> SliceOfA(std::size_t slice,
                                                               std::size_t slices) const;

 private:
  // The places of an a0 whose coordinate is a stationary mean, of the A and
  // of the a1 (none: fixed) that the mean takes.
  struct MeanPair {
    std::size_t a;
    std::size_t a0;
    std::optional<std::size_t> a1;
  };

  // The place of the parameter `id` of `condition`: its own, else the
  // shared one, else (for a shared parameter beside varying ones) the first.
  std::optional<std::size_t> IndexOf(ParameterId id, std::string_view condition = "") const;
  double A1Of(const std::vector<double>& values, const MeanPair& pair) const;
  // The mean's coordinate less A's: ln(1 + a1 / a0).
  static double MeanExcess(double a1, double a0);

  std::vector<FreeParameter> free_;
  double a1_;
  std::vector<MeanPair> meanPairs_;
};

// The names of parameters as a list, "A a0 c1 c0".
std::string ParameterNames(const std::vector<ParameterId>& ids, std::string_view separator);

}  // namespace inhibition::study
