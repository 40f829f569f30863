#include "cli/headless_window.h"

#include <algorithm>

#include "model/error_box_text.h"
#include "model/errors.h"

namespace inhibition::cli {
namespace {

// The edits as the window creates them: every edit holds its start text.
class StartTexts : public ParameterInput {
 public:
  std::string Text(ParameterId id) const override { return std::string(ParameterStartText(id)); }
};

}  // namespace

std::string ErrorBoxWords(const std::exception& error) {
  // The pointer form of the cast gives null for other exceptions instead of throwing.
  return dynamic_cast<const ApplicationError*>(&error) != nullptr ? ErrorBoxText(error.what())
                                                                  : error.what();
}

std::string ParameterTexts::Text(ParameterId id) const {
  // The id indexes the array directly, so ids must run from 0 below kParameterOrder.size(). An
  // empty text that was given counts as given.
  const std::optional<std::string>& given = given_[static_cast<int>(id)];
  return given ? *given : std::string(ParameterStartText(id));
}

void TraceText::AppendLine(std::string_view line) {
  text_ += line;
  text_ += '\n';
}

HeadlessWindow::HeadlessWindow(const ParameterInput& texts, std::string_view decimalSeparator,
                               MessageReporter& reporter, PointSeriesPort& inhibitionPath,
                               TraceSink* trace)
    : texts_(texts),
      decimalSeparator_(decimalSeparator),
      reporter_(reporter),
      inhibitionPath_(inhibitionPath),
      trace_(trace) {
  // Reads the start texts, not texts_: the given texts enter through the check.
  InitialiseA1(parameters_, StartTexts(), decimalSeparator_);
}

bool HeadlessWindow::CheckParameters() {
  // Qualified, since the plain name would find this member.
  return inhibition::CheckParameters(parameters_, texts_, reporter_, decimalSeparator_);
}

bool HeadlessWindow::StartReaction(UniformSource& draws) {
  ReactionContext context{parameters_,
                          texts_,
                          reporter_,
                          decimalSeparator_,
                          state_,
                          draws,
                          ReactionDisplay{trace_,
                                          inhibitionPath_,
                                          timeAxis_,
                                          inhibitionAxis_,
                                          reactionNumberAxis_,
                                          reactionTimeAxis_,
                                          {}}};
  return series_.StartReaction(context, SeriesDisplay{reactionTimes_, marker_, means_});
}

void HeadlessWindow::BeginNewSeries() {
  series_.BeginNewSeries(SeriesDisplay{reactionTimes_, marker_, means_});
}

void HeadlessWindow::ContinueFrom(double level) {
  state_.CarryY = level;
  // A number of 0 or 1 becomes 2; 5 stays 5.
  series_.ReactionNumber = std::max(series_.ReactionNumber, 2);  // not the first of a series
}

}  // namespace inhibition::cli
