#pragma once

// The check that the first click runs, on a session as the window creates it.

#include <string>
#include <string_view>
#include <vector>

#include "model/parameters.h"

namespace inhibition::study {

struct CheckedTexts {
  bool passed = false;
  // The window's messages in its order; an error that ended the check comes
  // last, in the words of its error box.
  std::vector<std::string> messages;
  ModelParameters parameters;  // the values the check left
};

// Checks the texts with the window's conversion, rules and messages. The
// window's creation runs first, so a separator under which it fails fails
// the check too.
CheckedTexts CheckTexts(const ParameterInput& texts, std::string_view decimalSeparator);

}  // namespace inhibition::study
