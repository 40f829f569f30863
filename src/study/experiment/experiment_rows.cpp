/*
 * Builds the CSV pieces and plot paths of a grouped fit, putting the by columns in front of the
 * plain fit's own header and row.
 */
#include "study/experiment/experiment_rows.h"

#include <filesystem>

#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

std::string JoinedFields(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    AppendCsvField(joined, text);
    // The comma also follows the last text, as fit fields come next; no texts give an empty
    // prefix.
    joined += ',';
  }
  return joined;
}

}  // namespace

std::string GroupCsvHeader(const std::vector<std::string>& columns, const FitSettings& settings,
                           bool bootstrapped) {
  return JoinedFields(columns) + FitCsvHeader(settings, bootstrapped);
}

std::string GroupCsvRow(const DataGroup& group, const FitRun& run) {
  return JoinedFields(group.values) + FitCsvRow(run);
}

BootstrapResult NoBootstrap(const FitSettings& settings) {
  // One default spread for each free parameter.
  return {.spreads = std::vector<ParameterSpread>(settings.free.size())};
}

std::string GroupPlotPath(const std::string& path, std::size_t number, std::size_t count) {
  std::string digits = std::to_string(number);
  // Pads to the width of count: 7 of 12 turns plot.svg into plot-07.svg. The number must not have
  // more digits than count.
  digits.insert(0, std::to_string(count).size() - digits.size(), '0');
  std::filesystem::path plot(path);
  plot.replace_filename(plot.stem().string() + "-" + digits + plot.extension().string());
  return plot.string();
}

}  // namespace inhibition::study
