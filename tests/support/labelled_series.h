#pragma once

// Data for the fit command's tests of groups and conditions: series made by
// the series command, each row labelled by its series.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/tool_rig.h"

namespace inhibition::testing {

// `count` series of 100 reactions made at seed 3 into `rows`, copied to
// `data` with `columns` added to the header and to each row the texts that
// `labels` gives its series (numbered from 1), such as ",p".
inline void WriteLabelledSeries(int count, const std::filesystem::path& rows,
                                const std::filesystem::path& data, const std::string& columns,
                                const std::function<std::string(int series)>& labels) {
  const Run series = RunTool({"series", "--seed", "3", "--series", std::to_string(count),
                              "--reactions", "100", "--output", rows.string()});
  ASSERT_EQ(series.status, cli::kExitOk) << series.err;
  const std::vector<std::string> lines = Run::Lines(ReadFile(rows));
  std::ofstream out(data, std::ios::binary);
  out << lines[0] << columns << '\n';
  for (std::size_t i = 1; i < lines.size(); ++i) {
    out << lines[i] << labels(std::stoi(lines[i])) << '\n';
  }
}

}  // namespace inhibition::testing
