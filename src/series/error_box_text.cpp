#include "series/error_box_text.h"

#include "model/errors.h"

namespace inhibition {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned bytes: the last byte of a non-ASCII character
  // sorts after the full stop, like the character itself.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text += '.';
  }
  return text;
}

std::string ErrorBoxWords(const std::exception& error) {
  return dynamic_cast<const ApplicationError*>(&error) != nullptr ? ErrorBoxText(error.what())
                                                                  : error.what();
}

}  // namespace inhibition
