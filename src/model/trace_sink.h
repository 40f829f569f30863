#pragma once

#include <string_view>

namespace inhibition {

// The trace view: the lines that list the steps of the latest reaction.
// AppendLine may fail with an ApplicationError when the view is full.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Clear() = 0;
  virtual void AppendLine(std::string_view line) = 0;
};

}  // namespace inhibition
