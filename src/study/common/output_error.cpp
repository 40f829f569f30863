/*
 * Writes a text to a stream and throws an OutputError when that fails.
 */
#include "study/common/output_error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace inhibition::study {

void Write(std::ostream& out, std::string_view text, const char* what) {
  // A leftover errno would otherwise be given as the reason.
  errno = 0;
  if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
    throw OutputError(std::string("could not write the ") + what +
                      (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
  }
}

}  // namespace inhibition::study
