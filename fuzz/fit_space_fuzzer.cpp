// The --free and --bounds lists of fit: any pair is read or refused with a
// FitSpaceError. Free parameters read come in parameter order, each once, and
// never all of a1, a0, M and y0; bounds read name each parameter once with
// finite ends, low < high, low above 0 but for y0. The ranges of the free
// parameters, given or by default, are finite with low < high.
//
// Input: the --free list, a zero byte, then the --bounds list; without a zero
// byte the input is the --free list and there are no bounds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "study/fit/fit_space.h"

namespace {

using inhibition::ParameterId;
using inhibition::study::ParameterRange;

bool Finite(const ParameterRange& range) {
  return std::isfinite(range.low) && std::isfinite(range.high) && range.low < range.high;
}

void CheckFree(const std::vector<ParameterId>& free) {
  if (free.empty() || !std::is_sorted(free.begin(), free.end()) ||
      std::adjacent_find(free.begin(), free.end()) != free.end()) {
    std::abort();
  }
  const auto has = [&free](ParameterId id) {
    return std::find(free.begin(), free.end(), id) != free.end();
  };
  if (has(ParameterId::A1) && has(ParameterId::A0) && has(ParameterId::M) && has(ParameterId::Y0)) {
    std::abort();
  }
}

void CheckBounds(const std::vector<std::pair<ParameterId, ParameterRange>>& bounds) {
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const auto& [id, range] = bounds[i];
    if (!Finite(range) || (id != ParameterId::Y0 && !(range.low > 0))) std::abort();
    for (std::size_t j = 0; j < i; ++j) {
      if (bounds[j].first == id) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view freeList = input.substr(0, zero);
  const std::string_view boundsList =
      zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  try {
    const std::vector<ParameterId> free = inhibition::study::ParseFreeParameters(freeList);
    CheckFree(free);
    const auto bounds = zero == std::string_view::npos
                            ? std::vector<std::pair<ParameterId, ParameterRange>>{}
                            : inhibition::study::ParseBounds(boundsList);
    CheckBounds(bounds);
    const auto parameters =
        inhibition::study::FreeParameters(free, bounds, {.leastTime = 8.5, .m = 10});
    if (parameters.size() != free.size()) std::abort();
    for (const inhibition::study::FreeParameter& parameter : parameters) {
      if (!Finite(parameter.range)) std::abort();
    }
  } catch (const inhibition::study::FitSpaceError&) {
  }
  return 0;
}
