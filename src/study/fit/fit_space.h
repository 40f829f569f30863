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
};

// Multiplying every reaction time by s is the same as multiplying A, M and
// y0 by s and dividing c1 and c0 by s; a1 and a0 stay. The factor by which a
// parameter changes with the time scale s: s, 1 / s or 1.
double TimeUnit(ParameterId id, double timeScale);

// The parameters named by a list such as "A,a0,c1,c0", in parameter order.
// Refuses unknown or repeated names, an empty list, and sets that reaction
// times cannot tell apart (CheckTellApart).
std::vector<ParameterId> ParseFreeParameters(std::string_view list);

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

// The names of parameters as a list, "A a0 c1 c0".
std::string ParameterNames(const std::vector<ParameterId>& ids, std::string_view separator);

}  // namespace inhibition::study
