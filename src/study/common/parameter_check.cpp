/*
 * Runs a reaction session's parameter check on a set of texts and gathers verdict, messages and
 * values into one result. The reporter appends to that result's message list as the check goes, so
 * the words of an application error land after the messages already reported.
 */
#include "study/common/parameter_check.h"

#include <memory>
#include <optional>

#include "model/errors.h"
#include "series/error_box_text.h"
#include "series/reaction_session.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"

namespace inhibition::study {
namespace {

class CollectedMessages : public MessageReporter {
 public:
  explicit CollectedMessages(std::vector<std::string>& messages) : messages_(messages) {}
  void Report(const std::string& message, ParameterId) override { messages_.push_back(message); }

 private:
  std::vector<std::string>& messages_;
};

}  // namespace

CheckedTexts CheckTexts(const ParameterInput& texts, std::string_view decimalSeparator) {
  CheckedTexts checked;
  CollectedMessages reporter(checked.messages);
  // Declared outside the try so that its values can still be read after the check throws. It stays
  // empty when the session's constructor throws; the result's parameters are then left untouched.
  std::optional<ReactionSession> session;
  try {
    session.emplace(
        SessionPorts{.input = texts, .reporter = reporter, .keeping = PointKeeping::StartOnly},
        std::string(decimalSeparator));
    checked.passed = session->CheckParameters(reporter);
  } catch (const ApplicationError& error) {
    checked.messages.push_back(ErrorBoxWords(error));
  }
  // Also after an error: the values read before it.
  if (session) checked.parameters = session->Parameters();
  return checked;
}

}  // namespace inhibition::study
