#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace inhibition {

// The text that the error box shows for an error's message: the message,
// with a full stop added when its last character sorts after the full stop
// in character order. A message that ends in a letter or a digit gets one;
// one that ends in a full stop, a closing parenthesis or a blank, or an empty
// message, gets none.
std::string ErrorBoxText(std::string_view message);

// An error in the words of the error box as the tool prints them: the
// system's own errors get the box's full stop, any other keeps its text.
std::string ErrorBoxWords(const std::exception& error);

}  // namespace inhibition
