/*
 * Folds both ways a reaction can fail, a false return and an exception, into one optional text.
 */
#include "study/engine/session_click.h"

#include <exception>
#include <new>

#include "series/error_box_text.h"

namespace inhibition::study {

std::optional<std::string> ClickFailure(ReactionSession& session) {
  try {
    if (!session.StartReaction()) return kFailedCheckWords;
  } catch (const std::bad_alloc&) {
    // Caught first, since the std::exception handler below would take it too.
    throw;
  } catch (const std::exception& error) {
    return ErrorBoxWords(error);
  }
  return std::nullopt;
}

}  // namespace inhibition::study
