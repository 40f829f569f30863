#pragma once

// Outputs that must not share a file.

#include <optional>
#include <string>

namespace inhibition::cli {

// Throws a UsageError when the CSV (standard output when `csvPath` is none)
// and the trace (none: not written) name the same file, before either is
// opened: one would spoil the other. The same file is the same device and
// inode or, for files not there yet, the same absolute path. The null device
// takes both: it keeps nothing to spoil.
void RefuseSharedOutput(const std::optional<std::string>& csvPath,
                        const std::optional<std::string>& tracePath);

}  // namespace inhibition::cli
