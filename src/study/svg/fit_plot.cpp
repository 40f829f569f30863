/*
 * Turns the observed and simulated reaction times of a fit into a three-panel SVG document.
 * LayOutFitPicture does the numerical work: it summarises and bins the times, picks the axis
 * ranges and leaves values and mappings in a FitPicture. FitSvgWriter then reads that picture and
 * converts values to pixels as it draws. The bins are settled from the data alone before the
 * model's times are counted into them, so both share the same edges. CaptionOf builds the texts
 * from the run independently of the picture, and they are escaped only when drawn.
 */
#include "study/svg/fit_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "chart/chart.h"
#include "study/svg/svg_canvas.h"

namespace inhibition::study {
namespace {

// The caption's lines lie kCaptionLeading apart under the subtitle's.
constexpr double kSubtitleRow = 38;
// A third line thus stands at 38 + 2 * 18 = 74, clear of the first panel's legend at 116 - 14 =
// 102.
constexpr double kCaptionLeading = 18;
// Left, top, right and bottom in pixels. The gap under an area holds its tick labels and axis
// title and the next panel's legend; the one under the histogram is 120 pixels instead of 110, as
// the note on times outside the bins goes there too.
constexpr PixelRect kQuantileArea{70, 116, kFitPlotWidth - 24, 366};
constexpr PixelRect kHistogramArea{70, 476, kFitPlotWidth - 24, 726};
constexpr PixelRect kLagArea{70, 846, kFitPlotWidth - 24, kFitPlotHeight - 60};
constexpr double kTickSpacing = 60;   // pixels between time labels, at least
constexpr double kCountSpacing = 30;  // pixels between vertical labels, at least
constexpr double kLagSpacing = 30;    // pixels between lag labels, at least
// Of an axis's range of values, added at either end.
constexpr double kRangePadding = 0.05;
constexpr double kMarkerRadius = 4;
// The characters of data names in the title, at most: the title is set
// larger than the rest, and the picture is kFitPlotWidth wide.
constexpr std::size_t kTitleNames = 40;

constexpr const char* kDataColour = "#3e5f86";
constexpr const char* kBarFill = "#9db7d5";
constexpr const char* kModelColour = "#ff0000";
// The paints repeat the values of kDataColour and kModelColour, so a colour has to be changed in
// both places.
constexpr const char* kDataPaint = R"(fill="#3e5f86")";
constexpr const char* kModelPaint = R"(fill="none" stroke-width="2" stroke="#ff0000")";
constexpr const char* kZeroLine = R"(stroke="#b0b0b0" stroke-width="1" stroke-dasharray="4,3")";

// An otherwise empty chart carries the two axis ranges to MapPlot, which fits them to the area.
PlotMapping Mapping(double lowX, double highX, double lowY, double highY, PixelRect area) {
  const Chart chart("", {"", lowX, highX, {}}, {"", lowY, highY, {}}, {});
  return MapPlot(chart, area);
}

// A number for the caption: the row has it in full.
std::string FourDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Joins the sessions in order for the quantiles and the histogram, which ignore where a session
// ends. The autocorrelations take the separate sessions instead, since their pairs lie within one.
std::vector<double> Concatenated(const std::vector<std::vector<double>>& sessions) {
  std::vector<double> times;
  for (const std::vector<double>& session : sessions) {
    times.insert(times.end(), session.begin(), session.end());
  }
  return times;
}

// The times that the histogram bins, from the sorted times: see kTailShare.
std::span<const double> DrawnTimes(std::span<const double> sorted) {
  // There must be at least one time, or size() - 1 wraps around. With 501 times `last` is 500, so
  // `low` is sorted[2] (2.5 rounded down) and `high` is sorted[498] (497.5 rounded up).
  const double last = static_cast<double>(sorted.size() - 1);
  const double low = sorted[static_cast<std::size_t>(std::floor(kTailShare * last))];
  const double high = sorted[static_cast<std::size_t>(std::ceil((1 - kTailShare) * last))];
  // With low = 300 and high = 700 the stretch is 200, and the times from 100 to 900 are kept.
  const double stretch = kTailStretch * (high - low);
  // Both limits are inclusive, and sorted[...] at `low` lies between them, so the result is not
  // empty. It is a view into the caller's times and must not outlive them.
  return {std::lower_bound(sorted.begin(), sorted.end(), low - stretch),
          std::upper_bound(sorted.begin(), sorted.end(), high + stretch)};
}

struct ModelBins {
  std::vector<double> counts;  // in each of the histogram's bins, scaled to the data's count
  double shareOutside = 0;     // of the model's times, outside the bins
};

// Counts the simulated times in the data's bins and scales them by count / simulations. The
// divisor includes the times outside the bins, so the scaled counts add up to less than `count` by
// the model's share outside. With 10000 simulated and 500 observed times, 200 simulated ones in a
// bin become 10. `simulated` must not be empty, as it is divided by.
ModelBins BinModel(const HistogramPicture& histogram, std::span<const double> simulated,
                   std::size_t count) {
  ModelBins bins{.counts = std::vector<double>(histogram.counts.size(), 0)};
  const auto last = static_cast<double>(bins.counts.size()) - 1;
  const double end = histogram.binStart + (last + 1) * histogram.binWidth;
  for (const double time : simulated) {
    // A time exactly at `end` still counts as inside, as the greatest drawn time of the data does.
    if (time < histogram.binStart || time > end) {
      bins.shareOutside += 1;
      continue;
    }
    const double bin = std::floor((time - histogram.binStart) / histogram.binWidth);
    // A time at `end` gives an index one past the last bin, and the clamp puts it into the last
    // one, the same rule that LayOutHistogram applies to the data.
    bins.counts[static_cast<std::size_t>(std::clamp(bin, 0.0, last))] += 1;
  }
  const auto simulations = static_cast<double>(simulated.size());
  for (double& value : bins.counts) value *= static_cast<double>(count) / simulations;
  bins.shareOutside /= simulations;
  return bins;
}

// Lags count from 1 and are stored at lag - 1, so a lag of 0 must not be passed. The size is
// tested first because it guards the index.
bool HasLag(const Autocorrelations& lags, std::size_t lag) {
  return lag <= lags.pairs.size() && lags.pairs[lag - 1] > 0;
}

// The autocorrelations' axis: 0 and every drawn value, padded.
std::pair<double, double> CorrelationRange(const Autocorrelations& observed,
                                           const Autocorrelations& model) {
  double low = 0;
  double high = 0;
  for (const Autocorrelations* lags : {&observed, &model}) {
    for (std::size_t lag = 1; lag <= kComparedLags; ++lag) {
      // A lag without pairs is not drawn, so its stored value must not widen the axis.
      if (!HasLag(*lags, lag)) continue;
      low = std::min(low, lags->correlations[lag - 1]);
      high = std::max(high, lags->correlations[lag - 1]);
    }
  }
  // The padding assumes a span of at least 0.02, so the axis keeps some height when nothing
  // differs from 0: it then runs from -0.001 to 0.001.
  const double padding = std::max(high - low, 0.02) * kRangePadding;
  return {low - padding, high + padding};
}

// The data's names as the title gives them: all, or the first ones that
// fit kTitleNames characters and how many more, or the end of the first
// (its file name and the folders before it that fit).
std::string NamesText(const std::vector<std::string>& names) {
  // Tries the longest list first and needs at least one name. For three names of 15 characters,
  // all three take 49, two with " and 1 more" take 43, and one with " and 2 more" takes 26, which
  // fits. Lengths are in bytes, so names beyond ASCII use up the limit sooner.
  for (std::size_t shown = names.size(); shown > 0; --shown) {
    std::string text = names.front();
    for (std::size_t i = 1; i < shown; ++i) text += ", " + names[i];
    if (shown < names.size()) text += " and " + std::to_string(names.size() - shown) + " more";
    if (text.size() <= kTitleNames) return text;
  }
  const std::string more =
      names.size() > 1 ? " and " + std::to_string(names.size() - 1) + " more" : "";
  const std::string& first = names.front();
  // The loop's last round tried `first` with `more` and found it too long, so this subtraction
  // cannot wrap around. One place is set aside for the ellipsis: a single name of 60 characters
  // starts at 60 - 39 = 21 and keeps its last 39.
  std::size_t start = first.size() - (kTitleNames - std::min(more.size() + 1, kTitleNames));
  // From a folder's separator if there is one, and not within a
  // character's UTF-8 sequence.
  const std::size_t separator = first.find('/', start);
  // The search began at `start`, so the cut only moves to the right and the text does not grow.
  if (separator != std::string::npos) start = separator;
  while (start < first.size() && (static_cast<unsigned char>(first[start]) & 0xC0) == 0x80) {
    ++start;
  }
  return "…" + first.substr(start) + more;
}

// With the quantiles objective the dependence term is no part of the sum, so it stands in
// brackets; otherwise both parts are added. Each figure is rounded to four digits on its own, so
// the printed parts may not add up exactly.
std::string ObjectiveLine(const FitRun& run) {
  const FitScore& score = run.estimate.score;
  if (run.settings.objective == FitObjective::Quantiles) {
    return "objective " + FourDigits(score.objective) + " = G² (dependence term " +
           FourDigits(score.dependenceTerm) + ", not fitted)";
  }
  return "objective " + FourDigits(score.objective) + " = G² " + FourDigits(score.g2) +
         " + dependence term " + FourDigits(score.dependenceTerm);
}

std::string StatusLine(const FitRun& run) {
  const FitEstimate& estimate = run.estimate;
  std::string line = "status: " + std::string(FitStatusText(estimate.status));
  if (estimate.status == FitStatus::StartsDisagree) {
    line += " (the best two " + FourDigits(estimate.StartGap()) + " apart)";
  }
  // Looked up whatever the status is, so the note on bounds can follow any status text.
  const std::vector<ParameterId> atBound = AtBound(run.settings, estimate.values);
  if (!atBound.empty()) line += "; at bound: " + ParameterNames(atBound, " ");
  return line;
}

// Draws one picture into one canvas. It keeps a reference to the picture, which must outlive the
// writer, and Document() is for a single call: another would append the three panels again.
class FitSvgWriter {
 public:
  FitSvgWriter(const FitPicture& picture, const FitCaption& caption)
      : p_(picture),
        svg_(kFitPlotWidth, kFitPlotHeight, caption.title,
             caption.lines.empty() ? "" : caption.lines.front()) {
    for (std::size_t i = 1; i < caption.lines.size(); ++i) {
      svg_.Text(kFitPlotWidth / 2.0, kSubtitleRow + kCaptionLeading * static_cast<double>(i),
                "middle", SvgEscaped(caption.lines[i]), "");
    }
  }

  std::string Document() {
    QuantilePanel();
    HistogramPanel();
    LagPanel();
    return svg_.Finished();
  }

 private:
  // `name` follows the tag's name directly, so it must be empty or an attribute that begins with a
  // space.
  void Marker(const char* name, MarkerCentre centre, const std::string& paint) {
    svg_.Append("<circle" + std::string(name) + R"( cx=")" + SvgPixel(centre.x) + R"(" cy=")" +
                SvgPixel(centre.y) + R"(" r=")" + SvgPixel(kMarkerRadius) + "\" " + paint + "/>\n");
  }

  // Legends above a panel's area: one at its left, one at its middle.
  void Legend(const PixelRect& area, const std::string& first, const std::string& second) {
    svg_.Text(area.left + 18, area.top - 14, "start", first, "");
    svg_.Text((area.left + area.right) / 2.0 + 18, area.top - 14, "start", second, "");
  }

  // The legend of a panel of the data's and the model's markers.
  void MarkerLegend(const PixelRect& area, const std::string& data, const std::string& model) {
    Marker("", {area.left + 8.0, area.top - 18.0}, kDataPaint);
    Marker("", {(area.left + area.right) / 2.0 + 8, area.top - 18.0}, kModelPaint);
    Legend(area, data, model);
  }

  // SVG paints in document order, so the markers come after the axes and lie over them.
  void QuantilePanel() {
    svg_.Axes(p_.quantileMapping, p_.levelTicks, p_.quantileTimeTicks, "quantile level",
              "reaction time");
    MarkerLegend(p_.quantileMapping.area, "data quantiles", "fitted model quantiles");
    for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
      Marker(R"( class="data-quantile")", QuantileMarker(p_, i, false), kDataPaint);
      Marker(R"( class="model-quantile")", QuantileMarker(p_, i, true), kModelPaint);
    }
  }

  // The bars come first, the model's line over them and the axes last, so that the bars do not
  // cover the line or the axes.
  void HistogramPanel() {
    const PlotMapping& mapping = p_.histogramMapping;
    const HistogramPicture& bins = p_.histogram;
    svg_.Bars(mapping, bins.binStart, bins.binWidth, bins.counts, kBarFill, kDataColour);
    std::string points;
    for (std::size_t i = 0; i < p_.modelCounts.size(); ++i) {
      const std::string y = SvgPixel(mapping.y.ToPixel(p_.modelCounts[i]));
      // Each bin gives two points of equal height, at its left and right edges, which makes the
      // line a staircase. With binStart 100 and binWidth 10, bin 0 gives x = 100 and 110 and bin 1
      // gives 110 and 120; the step is the upright piece between the two points at 110.
      for (const std::size_t edge : {i, i + 1}) {
        const double x = bins.binStart + static_cast<double>(edge) * bins.binWidth;
        points += SvgPixel(mapping.x.ToPixel(x)) + "," + y + " ";
      }
    }
    // Drops the last separator. There is a point to drop because LayOutHistogram makes at least
    // one bin.
    points.pop_back();
    svg_.Append(R"(<polyline class="model-distribution" fill="none" stroke=")" +
                std::string(kModelColour) + R"(" stroke-width="1.5" points=")" + points + "\"/>\n");
    svg_.Axes(mapping, p_.timeTicks, p_.countTicks, "reaction time", "reactions");
    const PixelRect& area = mapping.area;
    svg_.Append(R"(<rect x=")" + SvgPixel(area.left) + R"(" y=")" + SvgPixel(area.top - 22) +
                R"(" width="12" height="10" fill=")" + kBarFill + R"(" stroke=")" + kDataColour +
                "\"/>\n");
    const double middle = (area.left + area.right) / 2.0;
    svg_.Line(middle, area.top - 18, middle + 12, area.top - 18,
              std::string(R"(stroke=")") + kModelColour + R"(" stroke-width="2")");
    Legend(area, "data", "fitted model, scaled to the data's count");
    OutsideNote();
  }

  // Under the histogram's axis title: what its bins leave out, if anything.
  void OutsideNote() {
    if (p_.dataOutside == 0 && p_.modelShareOutside == 0) return;
    const HistogramPicture& bins = p_.histogram;
    const double end = bins.binStart + static_cast<double>(bins.counts.size()) * bins.binWidth;
    std::string note = "outside " + FourDigits(bins.binStart) + " to " + FourDigits(end) + ": ";
    // The data's part is left out when it is zero, while the model's share ends every note:
    // "outside 100 to 900: 3 of the data's times, 0.42 % of the model's" for a share of 0.0042.
    if (p_.dataOutside > 0) note += std::to_string(p_.dataOutside) + " of the data's times, ";
    char share[32];
    std::snprintf(share, sizeof share, "%.2g %%", 100 * p_.modelShareOutside);
    note += share + std::string(" of the model's");
    const PixelRect& area = p_.histogramMapping.area;
    svg_.Text((area.left + area.right) / 2.0, area.bottom + 58, "middle", note,
              R"( class="outside-note")");
  }

  void LagPanel() {
    const PlotMapping& mapping = p_.lagMapping;
    const PixelRect& area = mapping.area;
    // Zero lies within the axis because CorrelationRange starts both of its ends there.
    const double zero = mapping.y.ToPixel(0);
    svg_.Line(area.left, zero, area.right, zero, kZeroLine);
    svg_.Axes(mapping, p_.lagTicks, p_.correlationTicks, "lag (reactions apart within a session)",
              "autocorrelation");
    MarkerLegend(area, "data autocorrelations", "fitted model autocorrelations");
    for (std::size_t lag = 1; lag <= kComparedLags; ++lag) {
      // Tested for the data and the model separately, since a lag may have pairs in only one of
      // them. LagMarker does not test it itself.
      if (HasLag(p_.observedLags, lag)) {
        Marker(R"( class="data-autocorrelation")", LagMarker(p_, lag, false), kDataPaint);
      }
      if (HasLag(p_.modelLags, lag)) {
        Marker(R"( class="model-autocorrelation")", LagMarker(p_, lag, true), kModelPaint);
      }
    }
  }

  const FitPicture& p_;
  SvgCanvas svg_;
};

}  // namespace

FitPicture LayOutFitPicture(const std::vector<std::vector<double>>& observedSessions,
                            const std::vector<std::vector<double>>& simulatedSessions) {
  const std::vector<double> observed = Concatenated(observedSessions);
  const std::vector<double> simulated = Concatenated(simulatedSessions);
  const DistributionSummary data = Summarize(observed, 0);
  const DistributionSummary model = Summarize(simulated, 0);
  // The first and last quantiles serve as the extremes, which relies on the levels being in
  // ascending order.
  const double low = std::min(data.quantiles.front(), model.quantiles.front());
  const double high = std::max(data.quantiles.back(), model.quantiles.back());
  // When all quantiles are equal, high - low is 0 and the second term keeps the axis from
  // collapsing: at 500 the padding is 1e-9 * 500 * 0.05 = 2.5e-8.
  const double padding = std::max(high - low, 1e-9 * std::abs(high)) * kRangePadding;
  const PixelRect& upper = kQuantileArea;

  // DrawnTimes needs ascending order. `drawn` is a view into this copy, which therefore has to
  // stay unchanged until the picture is made.
  std::vector<double> sorted(observed.begin(), observed.end());
  std::sort(sorted.begin(), sorted.end());
  const std::span<const double> drawn = DrawnTimes(sorted);
  // Its means are not drawn: the shortest drawn time keeps them in its range.
  HistogramPicture bins = LayOutHistogram(drawn, drawn.front(), drawn.front());
  ModelBins modelBins = BinModel(bins, simulated, observed.size());
  const double binsEnd = bins.binStart + static_cast<double>(bins.counts.size()) * bins.binWidth;
  const double timePadding = (binsEnd - bins.binStart) * kRangePadding;
  const double timeLow = bins.binStart - timePadding;
  const double timeHigh = binsEnd + timePadding;
  // The axis must hold both the tallest bar and the highest point of the model's line, whichever
  // is greater.
  double highCount = 1;
  for (std::size_t i = 0; i < bins.counts.size(); ++i) {
    highCount = std::max({highCount, static_cast<double>(bins.counts[i]), modelBins.counts[i]});
  }
  // Head room above the tallest: 40 becomes 42.
  highCount *= 1.05;
  const PixelRect& middle = kHistogramArea;

  Autocorrelations observedLags = AutocorrelationsOf(observedSessions, kComparedLags);
  Autocorrelations modelLags = AutocorrelationsOf(simulatedSessions, kComparedLags);
  const auto [lowCorrelation, highCorrelation] = CorrelationRange(observedLags, modelLags);
  // The axis runs half a lag beyond the first and last ones, which leaves room for markers shifted
  // by kLagOffset.
  const double lastLag = static_cast<double>(kComparedLags) + 0.5;
  const PixelRect& lower = kLagArea;
  // The members are initialised in the order written, so nothing may read `bins`, the model's
  // counts or the lags after the line that moves them. The ranges taken from them are therefore
  // computed above.
  return FitPicture{
      .quantileMapping = Mapping(0, 1, low - padding, high + padding, upper),
      .levelTicks = AxisTicks(0, 1, upper.right - upper.left, kTickSpacing),
      .quantileTimeTicks =
          AxisTicks(low - padding, high + padding, upper.bottom - upper.top, kCountSpacing),
      .observedQuantiles = data.quantiles,
      .modelQuantiles = model.quantiles,
      .histogramMapping = Mapping(timeLow, timeHigh, 0, highCount, middle),
      .histogram = std::move(bins),
      .timeTicks = AxisTicks(timeLow, timeHigh, middle.right - middle.left, kTickSpacing),
      .countTicks = AxisTicks(0, highCount, middle.bottom - middle.top, kCountSpacing),
      .modelCounts = std::move(modelBins.counts),
      .dataOutside = observed.size() - drawn.size(),
      .modelShareOutside = modelBins.shareOutside,
      .lagMapping = Mapping(0.5, lastLag, lowCorrelation, highCorrelation, lower),
      .lagTicks = AxisTicks(0.5, lastLag, lower.right - lower.left, kLagSpacing),
      .correlationTicks =
          AxisTicks(lowCorrelation, highCorrelation, lower.bottom - lower.top, kCountSpacing),
      .observedLags = std::move(observedLags),
      .modelLags = std::move(modelLags)};
}

MarkerCentre QuantileMarker(const FitPicture& picture, std::size_t index, bool model) {
  // Only the level is shifted, the time is not: at level 0.5 the data's marker stands at 0.485 and
  // the model's at 0.515.
  const double level = kQuantileLevels[index] + (model ? kQuantileOffset : -kQuantileOffset);
  const double time = (model ? picture.modelQuantiles : picture.observedQuantiles)[index];
  return {picture.quantileMapping.x.ToPixel(level), picture.quantileMapping.y.ToPixel(time)};
}

MarkerCentre LagMarker(const FitPicture& picture, std::size_t lag, bool model) {
  // Lag 3 is drawn at 2.85 for the data and 3.15 for the model, both read from index 2. The lag
  // must have passed HasLag.
  const double x = static_cast<double>(lag) + (model ? kLagOffset : -kLagOffset);
  const double correlation =
      (model ? picture.modelLags : picture.observedLags).correlations[lag - 1];
  return {picture.lagMapping.x.ToPixel(x), picture.lagMapping.y.ToPixel(correlation)};
}

FitCaption CaptionOf(const FitRun& run, const std::vector<std::string>& dataNames) {
  // The count comes from the first target, so the run must have one.
  FitCaption caption{.title = "Fit to " + std::to_string(run.targets.front().Count()) +
                              " reaction times"};
  // NamesText reads the first name, so it is called only when there is one; otherwise the title
  // ends after "reaction times".
  if (!dataNames.empty()) caption.title += " of " + NamesText(dataNames);
  std::string estimates;
  // The free parameters and the estimated values run in parallel: value i belongs to free
  // parameter i.
  for (std::size_t i = 0; i < run.settings.free.size(); ++i) {
    if (i > 0) estimates += ' ';
    estimates += std::string(ParameterLabel(run.settings.free[i].id)) + "=" +
                 FourDigits(run.estimate.values[i]);
  }
  // The order matters: the first line becomes the canvas's subtitle and the others follow below
  // it. The texts are still unescaped here.
  caption.lines = {estimates, ObjectiveLine(run), StatusLine(run)};
  return caption;
}

// The document is built whole in memory and then written in one piece.
void WriteFitPictureSvg(std::ostream& out, const FitPicture& picture, const FitCaption& caption) {
  out << FitSvgWriter(picture, caption).Document();
}

}  // namespace inhibition::study
