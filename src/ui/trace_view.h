#pragma once

#include <cstddef>
#include <string_view>

#include "model/trace_sink.h"
#include "series/bounded_trace.h"

class QPlainTextEdit;

namespace inhibition {

// The capacity of the trace view: 8 Mi characters (8388608), a line break
// counting as one. That holds some 80000 trace lines of a reaction, about
// 40000 passes; a click that fills it takes well under a second, and the whole
// program then stays under 150 MB (bench/trace_view_bench).
inline constexpr std::size_t kTraceViewCapacity = std::size_t{8} * 1024 * 1024;

// The trace view's lines. Inserting lines one at a time into a Qt text view
// is slow, so the lines of a reaction are gathered in a bounded buffer and
// handed to the view by Show() in one insertion, once the reaction has ended
// (also when it ended with an error). Clear() empties the view at once.
class TraceView : public TraceSink {
 public:
  TraceView(QPlainTextEdit& view, std::size_t capacity);

  void Clear() override;
  void AppendLine(std::string_view line) override;

  // Puts the lines gathered since Clear() into the view and scrolls to the
  // last of them.
  void Show();

 private:
  QPlainTextEdit& view_;
  BoundedTrace lines_;
};

}  // namespace inhibition
