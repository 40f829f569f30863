#pragma once

// Writing text to an output that may fail.

#include <ostream>
#include <string_view>

#include "study/common/study_error.h"

namespace inhibition::study {

// An output that could not be written.
class OutputError : public StudyErrorOf<StudyError::Cause::Run> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// Writes text; throws OutputError naming `what`, and why when the system
// says, when it cannot.
void Write(std::ostream& out, std::string_view text, const char* what);

}  // namespace inhibition::study
