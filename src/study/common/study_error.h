#pragma once

// The errors that end a study early, by what caused them.

#include <stdexcept>
#include <string>
#include <string_view>

namespace inhibition::study {

// An error that ends a study: one line, and its cause.
class StudyError : public std::runtime_error {
 public:
  enum class Cause {
    Input,  // what the study was given cannot be used: nothing is written
    Run,    // the run could not go on: an output not written, threads refused
  };
  StudyError(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// A StudyError of one cause, as its own type.
template <StudyError::Cause kCause>
class StudyErrorOf : public StudyError {
 public:
  explicit StudyErrorOf(const std::string& what) : StudyError(kCause, what) {}
};

// The words of a run that memory cannot hold (std::bad_alloc), whichever
// front end reports it.
inline constexpr std::string_view kOutOfMemoryMessage =
    "not enough memory (the reaction times alone take 8 bytes a reaction)";

}  // namespace inhibition::study
