#pragma once

#include <stdexcept>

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

}  // namespace inhibition
