#include "study/experiment/experiment_groups.h"

#include <map>

#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

void CheckGroupTimes(const ObservedTimes& times) {
  const std::uint64_t count = times.Count();
  if (count >= kFewestFitTimes) return;
  throw DataError(std::to_string(count) +
                  (count == 1 ? " scored reaction time" : " scored reaction times") +
                  "; a fit needs at least " + std::to_string(kFewestFitTimes));
}

}  // namespace

std::vector<DataGroup> SplitIntoGroups(const ObservedTimes& data) {
  std::vector<DataGroup> groups;
  std::map<std::vector<std::string>, std::size_t> groupOfTexts;
  for (std::size_t session = 0; session < data.sessions.size(); ++session) {
    const std::vector<std::string>& values = data.byTexts[session];
    const auto [found, added] = groupOfTexts.try_emplace(values, groups.size());
    if (added) groups.push_back({.values = values, .times = {}});
    groups[found->second].times.sessions.push_back(data.sessions[session]);
  }
  return groups;
}

std::string GroupName(const std::vector<std::string>& columns, const DataGroup& group) {
  std::string name;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) name += ", ";
    name += columns[i] + "=";
    AppendCsvField(name, group.values[i]);
  }
  return name;
}

std::vector<PreparedGroup> PrepareGroups(
    std::vector<DataGroup> groups, const std::vector<std::string>& columns,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor) {
  std::vector<PreparedGroup> prepared;
  for (DataGroup& group : groups) {
    try {
      CheckGroupTimes(group.times);
      FitSettings settings = settingsFor(group.times);
      CheckFitMemory(group.times, settings.simulations);
      prepared.push_back({.group = std::move(group), .settings = std::move(settings)});
    } catch (const StudyError& error) {
      throw StudyError(error.cause(),
                       "the group " + GroupName(columns, group) + ": " + error.what());
    }
  }
  return prepared;
}

}  // namespace inhibition::study
