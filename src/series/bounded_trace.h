#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/trace_sink.h"

namespace inhibition {

inline constexpr const char* kTraceFullMessage = "RichEdit line insertion error";

// The trace lines of a reaction, gathered in memory up to a capacity in
// characters. A line takes its characters (Unicode code points) plus one for
// its line break. Appending a line that does not fit throws an
// ApplicationError with kTraceFullMessage and keeps the lines before it.
class BoundedTrace : public TraceSink {
 public:
  explicit BoundedTrace(std::size_t capacity) : capacity_(capacity) {}

  void Clear() override;
  void AppendLine(std::string_view line) override;

  // The lines, UTF-8, separated by '\n', without a break after the last.
  const std::string& Text() const { return text_; }
  // Characters taken so far towards the capacity.
  std::size_t Used() const { return used_; }

 private:
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::string text_;
};

}  // namespace inhibition
