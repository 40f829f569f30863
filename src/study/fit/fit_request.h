#pragma once

// A fit as a front end asks for it (the command line's options, the Python
// module's keywords), and the settings the search runs with: the one place
// where the free set, the bounds and the data's time scale are put together.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"

namespace inhibition::study {

struct FitRequest {
  std::string free{kDefaultFreeParameters};  // a list such as "A,a0,c1,c0"
  std::optional<std::string> bounds;         // a list such as "c1=0.01:100"
  // The parameter texts; those not given are the start texts, rescaled to
  // the data's time scale.
  ParameterTexts texts;
  // The factor from the start texts' time unit to the data's; none: the
  // data's own (DataTimeScale).
  std::optional<double> timeScale;
  SimulationSettings simulation;
  std::uint64_t simulations = kDefaultFitSimulations;
  std::uint32_t evaluations = kDefaultFitEvaluations;
  std::uint32_t starts = kDefaultFitStarts;
  FitObjective objective = FitObjective::QuantilesAndDependence;
};

// The data's time unit against the start texts': the power of ten 10^k
// whose decade [2 10^k, 20 10^k) holds the median of the scored times.
// The model's own times (medians from 2 to 20, around the start texts'
// stationary mean A (1 + a1 / a0) = 10) get 1, which leaves the texts as
// they are; times in seconds (medians from 0.2 to 2 s) 0.1, and the same in
// milliseconds 100.
double DataTimeScale(const ObservedTimes& data);

// `texts` with every text that was not given rescaled by `timeScale`: A, M
// and y0 multiplied by it, c1 and c0 divided by it (TimeUnit), written as
// the shortest text that reads back, with `decimalSeparator`.
ParameterTexts RescaledTexts(const ParameterTexts& texts, double timeScale,
                             std::string_view decimalSeparator);

// The settings of `request` for `data`: the free parameters with their
// ranges, and the texts, both rescaled to the data's time scale. Throws
// FitSpaceError for a free set or bounds that a fit cannot take, and
// FitRequestError for a time scale that is not a finite number above 0.
FitSettings FitSettingsFor(const FitRequest& request, const ObservedTimes& data);

class FitRequestError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

}  // namespace inhibition::study
