#pragma once

// An experiment's data cut into groups fitted apart, such as participants
// under each instruction: the rows that share their texts in the `by`
// columns (DataColumns::by), in the order the groups first appear.

#include <cstdint>
#include <functional>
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

}  // namespace inhibition::study
