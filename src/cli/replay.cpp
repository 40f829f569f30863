/*
 * Runs one reaction on draws supplied by the caller instead of a random generator, and prints its
 * trace, path and result. ReadDraws turns text into checked numbers, GivenDraws hands them out in
 * order, and Replay connects them to a ReactionSession. The start level and the draws must be set
 * before the reaction starts. A failure during the reaction is returned in the outcome, after the
 * output gathered so far.
 */
#include "cli/replay.h"

#include <exception>

#include "model/plain_numbers.h"
#include "cli/session_ports.h"
#include "model/error_box_text.h"
#include "series/reaction_session.h"

namespace inhibition::cli {
namespace {

std::string_view WithoutBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void WritePath(std::ostream& out, const PointSeries& path) {
  std::string text = "\nx,y\n";
  for (std::size_t i = 0; i < path.Count(); ++i) {
    AppendRoundTrip(text, path.Xs()[i]);
    text += ',';
    AppendRoundTrip(text, path.Ys()[i]);
    text += '\n';
  }
  out << text;
}

void WriteResult(std::ostream& out, const ReactionSession& session) {
  out << "\nreaction_time," << RoundTrip(session.Series().ReactionPoint.y) << '\n'
      << "completion_level," << RoundTrip(session.State().CarryY) << '\n';
}

}  // namespace

std::vector<double> ReadDraws(std::istream& in) {
  std::vector<double> draws;
  std::string line;
  // Blank lines are skipped but still counted, so the number in an error matches the line in the
  // input.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view text = WithoutBlanks(line);
    if (text.empty()) {
      continue;
    }
    const std::optional<double> draw = ParseNumber(text);
    // Written as a negated range so that a NaN, which fails every comparison, is refused too; 0
    // passes and 1 does not.
    if (!draw || !(*draw >= 0 && *draw < 1)) {
      throw DrawsError("line " + std::to_string(number) +
                       " of the draws is not a number in [0, 1): " + std::string(text));
    }
    draws.push_back(*draw);
  }
  return draws;
}

double GivenDraws::NextUniform() {
  // Running out is an error rather than a wrap to the first draw, which would repeat numbers
  // unnoticed.
  if (taken_ == draws_.size()) {
    throw DrawsError("the draws ran out: the reaction needs more than the " +
                     std::to_string(draws_.size()) + " given");
  }
  return draws_[taken_++];
}

ReplayOutcome Replay(const ParameterInput& texts, std::string_view decimalSeparator,
                     std::vector<double> draws, std::optional<double> startLevel,
                     std::ostream& out) {
  RepeatedMessages messages;
  TraceText trace;
  ReactionSession session({texts, messages, &trace}, std::string(decimalSeparator));
  if (startLevel) {
    session.ContinueFrom(*startLevel);
  }
  GivenDraws given(std::move(draws));
  session.UseDraws(given);
  ReplayOutcome outcome;
  try {
    if (!session.StartReaction()) {
      outcome.failure = "the parameters failed their check";
    }
  } catch (const std::exception& error) {
    outcome.failure = ErrorBoxWords(error);
  }
  // Written after a failure too, so the reader can see how far the reaction came; only the result
  // needs success.
  out << trace.Text();
  WritePath(out, session.InhibitionChart().Series(0));
  if (!outcome.failure) {
    WriteResult(out, session);
  }
  outcome.unusedDraws = given.Left();
  return outcome;
}

}  // namespace inhibition::cli
