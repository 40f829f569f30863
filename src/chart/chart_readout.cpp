/*
 * Turns a chart's series into text: a label for one point, and the whole data as CSV. The two
 * readouts at the end hand these functions out as plain function pointers, so nothing here keeps
 * state, and the series are found by fixed positions in the chart. Labels use the caller's decimal
 * separator, while CSV numbers take none.
 */
#include "chart/chart_readout.h"

#include <algorithm>
#include <initializer_list>

#include "chart/chart.h"
#include "model/round_trip_text.h"
#include "model/trace_line.h"

namespace inhibition {
namespace {

// The layouts that MakeReactionTimeChart and MakeInhibitionChart give.
constexpr std::size_t kReactionTimes = 0;
constexpr std::size_t kMeans = 1;
constexpr std::size_t kPath = 0;
constexpr std::size_t kMarker = 1;

std::string ReactionTimeText(double reaction, double time, std::string_view decimalSeparator) {
  return "Reaction " + RoundTrip(reaction) + ": " + FormatTraceNumber(time, decimalSeparator);
}

std::string InhibitionText(double time, double level, std::string_view decimalSeparator) {
  return "t = " + FormatTraceNumber(time, decimalSeparator) +
         ", Y = " + FormatTraceNumber(level, decimalSeparator);
}

// Every value gets a comma and the last comma then becomes the line end: {0, 5} appends "0,5" and
// a newline. The list must not be empty, or the last character already in out would be
// overwritten.
void AppendRow(std::string& out, std::initializer_list<double> values) {
  for (const double value : values) {
    AppendRoundTrip(out, value);
    out += ',';
  }
  out.back() = '\n';
}

// A reaction and its stationary mean are recorded together, one point each.
std::string ReactionTimeCsv(const Chart& chart) {
  const PointSeries& times = chart.Series(kReactionTimes);
  const PointSeries& means = chart.Series(kMeans);
  std::string out = "reaction,reaction_time,stationary_mean\n";
  // Stopping at the shorter series keeps the index valid in both.
  for (std::size_t i = 0; i < std::min(times.Count(), means.Count()); ++i) {
    AppendRow(out, {times.Xs()[i], times.Ys()[i], means.Ys()[i]});
  }
  return out;
}

// The marker lies at (reaction time, 0).
std::string InhibitionCsv(const Chart& chart) {
  const PointSeries& path = chart.Series(kPath);
  const PointSeries& marker = chart.Series(kMarker);
  std::string out = "x,y\n";
  for (std::size_t i = 0; i < path.Count(); ++i) {
    AppendRow(out, {path.Xs()[i], path.Ys()[i]});
  }
  if (!marker.Empty()) {
    out += "\nreaction_time,";
    AppendRoundTrip(out, marker.Xs().front());
    out += '\n';
  }
  return out;
}

}  // namespace

const ChartReadout kReactionTimeReadout{kReactionTimes, ReactionTimeText, ReactionTimeCsv};
const ChartReadout kInhibitionReadout{kPath, InhibitionText, InhibitionCsv};

}  // namespace inhibition
