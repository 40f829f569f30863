#pragma once

// An experiment's data cut into groups fitted apart, such as participants
// under each instruction: the rows that share their texts in the `by`
// columns (DataColumns::by), in the order the groups first appear.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "study/fit/fit.h"
#include "study/fit/fit_data.h"

namespace inhibition::study {

struct DataGroup {
  std::vector<std::string> values;  // the texts of the by columns
  ObservedTimes times;              // its sessions, in the data's order
};

// The groups of data read with DataColumns::by named, each with its
// sessions, in the order of their first sessions; the data's warnings stay
// with the data.
std::vector<DataGroup> SplitIntoGroups(const ObservedTimes& data);

// How messages name a group: "id=jf, instruction=speed", each text as a
// CSV field.
std::string GroupName(const std::vector<std::string>& columns, const DataGroup& group);

// A group with what its fit needs: its settings, made for its own data.
struct PreparedGroup {
  DataGroup group;
  FitSettings settings;
};

// Checks every group before any is fitted and makes its settings: throws a
// StudyError of the cause that refused it, its message led by the group's
// name, for a group of fewer than kFewestFitTimes scored times, settings
// that `settingsFor` refuses, or a fit beyond memory.
std::vector<PreparedGroup> PrepareGroups(
    std::vector<DataGroup> groups, const std::vector<std::string>& columns,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor);

// A group fitted jointly over the values of a condition column, such as a
// participant's sessions under each instruction.
struct ConditionGroup {
  DataGroup group;  // the texts of the by columns, and all its sessions
  // The condition's texts, in the order they first appear in the data.
  std::vector<std::string> conditions;
  std::vector<ObservedTimes> conditionTimes;  // each condition's sessions
  FitSettings settings;                       // of the joint fit (JointFree)
};

// The one-data-set pieces of a joint fit of `group` (FitCondition).
std::vector<FitCondition> ConditionsOf(const ConditionGroup& group);

// Of data read with the by columns `columns` and then the condition column
// named last in DataColumns::by: each by group with its conditions, every
// condition checked and the settings made before any is fitted. The
// settings are those `settingsFor` makes for all the group's sessions (one
// time scale and one set of default ranges for the whole group), with the
// `varying` parameters each condition's own. Throws a StudyError led by the
// group's name for a condition of fewer than kFewestFitTimes scored times,
// a group without some condition that others have, settings that
// `settingsFor` or JointFree refuses, or a fit beyond memory.
std::vector<ConditionGroup> PrepareConditionGroups(
    const ObservedTimes& data, const std::vector<std::string>& columns,
    const std::string& conditionColumn, const std::vector<ParameterId>& varying,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor);

// The groups of a fit by `columns`, each checked and with its settings: with
// a condition column (named last in the data's DataColumns::by), those of
// PrepareConditionGroups; without, those of PrepareGroups, each the one
// condition "" of its group's sessions.
std::vector<ConditionGroup> PrepareFitGroups(
    const ObservedTimes& data, const std::vector<std::string>& columns,
    const std::optional<std::string>& conditionColumn, const std::vector<ParameterId>& varying,
    const std::function<FitSettings(const ObservedTimes&)>& settingsFor);

}  // namespace inhibition::study
