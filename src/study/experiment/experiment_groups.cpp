/*
 * Cuts observed sessions into groups by their by texts and makes each group ready to fit, refusing
 * the whole set at the first group that fails a check. Without a condition column, data goes
 * through SplitIntoGroups and PrepareGroups. With one, SplitByCondition splits by all the texts,
 * then merges the splits that differ only in the last of them, the condition. Both paths end in
 * ConditionGroup values, a plain fit being one with a single condition.
 */
#include "study/experiment/experiment_groups.h"

#include <algorithm>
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
    // The map only finds a group's index; the vector keeps the order of first appearance, which
    // the sorted map would lose. A new key gets the index of the group pushed next: texts A, B, A
    // give 0, 1, 0.
    const auto [found, added] = groupOfTexts.try_emplace(values, groups.size());
    if (added) groups.push_back({.values = values, .times = {}});
    groups[found->second].times.sessions.push_back(data.sessions[session]);
  }
  return groups;
}

// Needs a value for each column; without columns the name is empty.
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
      // The group is moved only after the checks, because the handler below names it from its
      // values.
      prepared.push_back({.group = std::move(group), .settings = std::move(settings)});
    } catch (const StudyError& error) {
      throw StudyError(error.cause(),
                       "the group " + GroupName(columns, group) + ": " + error.what());
    }
  }
  return prepared;
}

std::vector<FitCondition> ConditionsOf(const ConditionGroup& group) {
  std::vector<FitCondition> conditions;
  for (std::size_t i = 0; i < group.conditions.size(); ++i) {
    conditions.push_back({.name = group.conditions[i], .data = group.conditionTimes[i]});
  }
  return conditions;
}

namespace {

// The groups of `data` by their by texts, each with every condition in the
// order they first appear and its sessions (none for a condition the group
// lacks).
std::vector<ConditionGroup> SplitByCondition(const ObservedTimes& data) {
  std::vector<std::string> conditions;
  std::vector<ConditionGroup> groups;
  std::map<std::vector<std::string>, std::size_t> groupOfTexts;
  for (DataGroup& split : SplitIntoGroups(data)) {
    // The condition is the last by text, so each session needs at least one. It is copied before
    // pop_back destroys it; the texts left are the group's key.
    const std::string condition = split.values.back();
    split.values.pop_back();
    const auto [found, added] = groupOfTexts.try_emplace(split.values, groups.size());
    if (added) groups.emplace_back().group.values = split.values;
    ConditionGroup& group = groups[found->second];
    auto place = std::find(conditions.begin(), conditions.end(), condition);
    // At the end, insert returns the new element's place, which stays valid if the vector
    // reallocates.
    if (place == conditions.end()) place = conditions.insert(place, condition);
    const auto index = static_cast<std::size_t>(place - conditions.begin());
    // Indices are shared by all groups, so one may skip conditions it lacks: a group with only the
    // second condition grows to two entries, the first empty.
    if (group.conditionTimes.size() <= index) group.conditionTimes.resize(index + 1);
    std::vector<std::vector<double>>& sessions = group.conditionTimes[index].sessions;
    sessions.insert(sessions.end(), split.times.sessions.begin(), split.times.sessions.end());
    // Sessions join split by split: conditions x, y, x in one group are stored as x, x, y.
    std::vector<std::vector<double>>& all = group.group.times.sessions;
    all.insert(all.end(), split.times.sessions.begin(), split.times.sessions.end());
  }
  for (ConditionGroup& group : groups) {
    group.conditions = conditions;
    // Pads groups with empty entries for conditions that first appeared in later groups, so that
    // both vectors run in parallel.
    group.conditionTimes.resize(conditions.size());
  }
  return groups;
}

void CheckConditionTimes(const ConditionGroup& group, const std::string& conditionColumn) {
  for (std::size_t i = 0; i < group.conditions.size(); ++i) {
    try {
      // Tested before the count, so that a missing condition gets its own message instead of "0
      // scored reaction times".
      if (group.conditionTimes[i].sessions.empty()) {
        throw DataError("no rows, where other groups have some");
      }
      CheckGroupTimes(group.conditionTimes[i]);
    } catch (const DataError& error) {
      // Names only the condition; PrepareConditionGroups puts the group's name in front, if there
      // are by columns.
      std::string name = conditionColumn + "=";
      AppendCsvField(name, group.conditions[i]);
      throw DataError(name + ": " + error.what());
    }
  }
}

// Each condition's shortest scored time.
std::vector<double> ShortestTimes(const ConditionGroup& group) {
  std::vector<double> shortest;
  for (const ObservedTimes& times : group.conditionTimes) {
    // Reads the group's settings, which must therefore be made before this is called.
    shortest.push_back(
        RangeDefaultsFor(times, group.settings.texts, group.settings.simulation.decimalSeparator)
            .leastTime);
  }
  return shortest;
}

}  // namespace

std::vector<ConditionGroup> PrepareConditionGroups(
    const ObservedTimes& data, const std::vector<std::string>& columns,
    const std::string& conditionColumn, const std::vector<ParameterId>& varying,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor) {
  std::vector<ConditionGroup> groups = SplitByCondition(data);
  for (ConditionGroup& group : groups) {
    try {
      CheckConditionTimes(group, conditionColumn);
      group.settings = settingsFor(group.group.times);
      // JointFree takes the free parameters made for the whole group, and its result replaces
      // them.
      group.settings.free =
          JointFree(group.settings.free, varying, group.conditions, ShortestTimes(group));
      for (const ObservedTimes& times : group.conditionTimes) {
        CheckFitMemory(times, group.settings.simulations);
      }
    } catch (const StudyError& error) {
      // Without by columns there is no group name to lead with, so the error passes on unchanged.
      if (columns.empty()) throw;
      throw StudyError(error.cause(),
                       "the group " + GroupName(columns, group.group) + ": " + error.what());
    }
  }
  return groups;
}

std::vector<ConditionGroup> PrepareFitGroups(
    const ObservedTimes& data, const std::vector<std::string>& columns,
    const std::optional<std::string>& conditionColumn, const std::vector<ParameterId>& varying,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor) {
  if (conditionColumn) {
    return PrepareConditionGroups(data, columns, *conditionColumn, varying, settingsFor);
  }
  std::vector<ConditionGroup> groups;
  for (PreparedGroup& prepared : PrepareGroups(SplitIntoGroups(data), columns, settingsFor)) {
    // Copied first, because the initializer below moves the group, sessions included, before it
    // reaches conditionTimes.
    ObservedTimes times = prepared.group.times;
    groups.push_back({.group = std::move(prepared.group),
                      .conditions = {""},
                      .conditionTimes = {std::move(times)},
                      .settings = std::move(prepared.settings)});
  }
  return groups;
}

}  // namespace inhibition::study
