#pragma once

#include <stdexcept>
#include <string>

namespace inhibition {

// An error that ends the operation in progress and is shown to the user in
// the error box. Its what() is the exact text shown (before the error box adds
// its full stop).
class ApplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a number. The only error that parameter validation
// handles itself.
class ConvertError : public ApplicationError {
 public:
  using ApplicationError::ApplicationError;
};

// Invalid operation, division by zero or overflow in a formula.
class FloatingPointError : public ApplicationError {
 public:
  using ApplicationError::ApplicationError;
};

// A reaction that has begun the most passes it may and has not completed.
// Its text is the tool's own, not one of the error box: no ApplicationError.
class PassLimitError : public std::runtime_error {
 public:
  explicit PassLimitError(long long passes)
      : std::runtime_error("the reaction did not complete within " + std::to_string(passes) +
                           " passes") {}
};

}  // namespace inhibition
