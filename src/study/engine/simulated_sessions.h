#pragma once

// The sessions that a fit simulates, whose reaction times it compares with
// the data's.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/engine/series_pipeline.h"

namespace inhibition::study {

// Passes a reaction of a fit may begin: a parameter set whose reactions take
// more is scored as not fitting, so that no evaluation takes long (at most
// about a second for 20000 reactions). Where the bounds meet small a0 and
// large c0, reactions take thousands of passes; the start texts take 3.5.
inline constexpr std::int64_t kDefaultFitMaxPasses = 1'000;

struct SimulationSettings {
  std::string decimalSeparator = ".";
  std::uint32_t seed = 0;  // every simulation of a fit draws with it
  unsigned jobs = 1;
  std::int64_t maxPasses = kDefaultFitMaxPasses;  // passes a reaction may begin
  // true: each series draws from its own generator as series i of a series
  // run seeded with `seed` does, the sessions being that run's; false: each
  // reaction draws its own, which keeps the objective smooth.
  bool seriesDraws = false;
  // Double: the same draws and formulas, many sessions at once on the
  // vector unit; objectives then differ from extended ones by about as much
  // as their reaction times do. Most searches end at the same estimates,
  // but one that the rounding sends down another path may end elsewhere.
  Precision precision = Precision::Extended;
};

struct SimulatedTimes {
  std::vector<std::vector<double>> sessions;  // in the order of their lengths
  std::optional<ReactionFailure> failure;     // the first; the sessions end before it
  bool stopped = false;                       // on request, before the end
};

// Runs one series of chained reactions, from y0, for each length, on
// `settings.jobs` threads, each reaction with draws of its own made from
// `settings.seed`, its series and its number (or as `seriesDraws` says): the
// same sessions whatever the jobs. A failing check or reaction ends the run. `stopRequested`, when
// set, is asked at least ten times a second.
SimulatedTimes SimulateSessions(const ParameterTexts& texts, std::span<const std::int64_t> lengths,
                                const SimulationSettings& settings,
                                const std::function<bool()>& stopRequested = {});

}  // namespace inhibition::study
