#pragma once

// What a study lends a reaction session in place of the window's message
// boxes and trace view.

#include <ostream>
#include <string>
#include <string_view>

#include "model/parameters.h"
#include "model/trace_sink.h"

namespace inhibition::study {

// Drops messages. The front ends check the texts once (CheckTexts) and show
// its messages before they run any reaction; the check at each reaction
// reads the same texts and would only repeat those messages.
class RepeatedMessages : public MessageReporter {
 public:
  void Report(const std::string&, ParameterId) override {}
};

// Thrown by a pass checkpoint to end a reaction that is no longer wanted,
// because its run is stopping. Deliberately no std::exception: the tool
// reports those as reaction errors, and this is none.
struct ReactionAbandoned {};

// The trace view as a stream: each line is written as it comes, ended by a
// line break. Clear() has nothing to take back.
class StreamedTrace : public TraceSink {
 public:
  explicit StreamedTrace(std::ostream& out) : out_(out) {}
  void Clear() override {}
  void AppendLine(std::string_view line) override;

 private:
  std::ostream& out_;
};

}  // namespace inhibition::study
