#pragma once

#include <optional>
#include <string_view>

namespace inhibition {

// A number written by the grammar of the parameter edits: blanks (spaces
// only), an optional sign, digits with an optional decimal separator, an
// optional exponent (E or e, optional sign, digits taken only while the
// exponent read so far is below 500), blanks. A lone separator reads as 0.
// The parts are views into the text read.
struct NumberParts {
  std::string_view sign;            // "+", "-" or empty, as written
  std::string_view wholeDigits;     // before the decimal separator
  std::string_view fractionDigits;  // after it
  bool hasSeparator = false;
  bool hasExponent = false;
  bool negativeExponent = false;
  int exponent = 0;  // its magnitude, below 5000
};

// The parts of `text`, or nullopt when it is outside the grammar.
std::optional<NumberParts> ReadNumberParts(std::string_view text,
                                           std::string_view decimalSeparator);

// Converts a parameter text to a double by that grammar.
//
// Throws ConvertError when the text is outside the grammar or its value lies
// beyond the 80-bit extended range. A value beyond the largest double but
// within the extended range converts and then fails to be stored as a double:
// FloatingPointError "Floating point overflow". Values too small for a normal
// double become subnormal or 0 silently.
double TextToDouble(std::string_view text, std::string_view decimalSeparator);

}  // namespace inhibition
