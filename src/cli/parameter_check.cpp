/*
 * Checks parameter texts by building a ReactionSession on them, without starting a reaction, and
 * gathers reported messages and the words of an ApplicationError in one list.
 */
#include "cli/parameter_check.h"

#include <memory>

#include "cli/session_ports.h"
#include "model/error_box_text.h"
#include "model/errors.h"
#include "series/reaction_session.h"

namespace inhibition::cli {
namespace {

class CollectedMessages : public MessageReporter {
 public:
  // Keeps a reference, so the vector must outlive the reporter.
  explicit CollectedMessages(std::vector<std::string>& messages) : messages_(messages) {}
  void Report(const std::string& message, ParameterId) override { messages_.push_back(message); }

 private:
  std::vector<std::string>& messages_;
};

}  // namespace

CheckedTexts CheckTexts(const ParameterInput& texts, std::string_view decimalSeparator) {
  CheckedTexts checked;
  CollectedMessages reporter(checked.messages);
  try {
    ReactionSession session(
        {.input = texts, .reporter = reporter, .keeping = PointKeeping::StartOnly},
        std::string(decimalSeparator));
    checked.passed = session.CheckParameters(reporter);
    checked.parameters = session.Parameters();
  } catch (const ApplicationError& error) {
    // The session's constructor or its check may have thrown; fields not yet assigned keep their
    // initial values.
    checked.messages.push_back(ErrorBoxWords(error));
  }
  return checked;
}

}  // namespace inhibition::cli
