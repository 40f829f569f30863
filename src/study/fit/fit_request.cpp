#include "study/fit/fit_request.h"

#include <cmath>

#include "study/common/data_text.h"
#include "study/common/parameter_check.h"
#include "study/stats/distribution.h"

namespace inhibition::study {
namespace {

// Where the decades of medians that share a time scale begin, as a share
// of the start texts' stationary mean of 10: at 2, 20, 200 ... and 0.2,
// 0.02 ... Medians of human reaction times in seconds (0.3 to 1.5 s) and of
// the model's own times (5 to 15) then lie well inside one decade each, away
// from the edges where data a little apart would get scales ten apart.
constexpr double kDecadeStartShare = 0.2;

}  // namespace

double DataTimeScale(const ObservedTimes& data) {
  const ModelParameters start = CheckTexts(ParameterTexts{}, ".").parameters;
  const double stationaryMean = start.Acrit * (1 + start.A1 / start.A0);
  const std::vector<double> times = data.ScoredTimes();
  const double median = QuantilesOf(times)[2];
  return std::pow(10.0, std::floor(std::log10(median / (kDecadeStartShare * stationaryMean))));
}

ParameterTexts RescaledTexts(const ParameterTexts& texts, double timeScale,
                             std::string_view decimalSeparator) {
  ParameterTexts rescaled = texts;
  ModelParameters start = CheckTexts(ParameterTexts{}, ".").parameters;
  for (const ParameterId id : kParameterOrder) {
    const double unit = TimeUnit(id, timeScale);
    if (texts.Given(id) || unit == 1) continue;
    rescaled.Set(id, ValueText(start.Value(id) * unit, decimalSeparator));
  }
  return rescaled;
}

FitSettings FitSettingsFor(const FitRequest& request, const ObservedTimes& data) {
  // Not value_or: the data's median is found only when no scale is given.
  const double timeScale = request.timeScale ? *request.timeScale : DataTimeScale(data);
  if (!std::isfinite(timeScale) || timeScale <= 0) {
    throw FitRequestError("the time scale must be a finite number above 0, not " +
                          ValueText(timeScale, "."));
  }
  const std::string_view separator = request.simulation.decimalSeparator;
  const ParameterTexts texts = RescaledTexts(request.texts, timeScale, separator);
  RangeDefaults defaults = RangeDefaultsFor(data, texts, separator);
  defaults.timeScale = timeScale;
  const std::vector<std::pair<ParameterId, ParameterRange>> bounds =
      request.bounds ? ParseBounds(*request.bounds)
                     : std::vector<std::pair<ParameterId, ParameterRange>>{};
  return FitSettings{.free = FreeParameters(ParseFreeParameters(request.free), bounds, defaults),
                     .texts = texts,
                     .simulation = request.simulation,
                     .simulations = request.simulations,
                     .evaluations = request.evaluations,
                     .starts = request.starts,
                     .objective = request.objective,
                     .timeScale = timeScale};
}

}  // namespace inhibition::study
