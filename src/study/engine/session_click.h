#pragma once

// A click of "Start Reaction Time" on a session, as the tool reports it.

#include <optional>
#include <string>

#include "series/reaction_session.h"

namespace inhibition::study {

// The failure of a reaction whose parameters failed their check.
inline constexpr const char* kFailedCheckWords = "the parameters failed their check";

// Runs the session's next reaction: the words of the failure that ended it,
// if it failed. Running out of memory is no failure of the reaction: it
// passes through.
std::optional<std::string> ClickFailure(ReactionSession& session);

}  // namespace inhibition::study
