#pragma once

#include <string_view>

namespace inhibition {

// Converts a parameter text to a double by the grammar of the parameter
// edits: blanks (spaces only), an optional sign, digits with an optional
// decimal separator, an optional exponent (E or e, optional sign, digits taken
// only while the exponent read so far is below 500), blanks.
//
// Throws ConvertError when the text is outside that grammar or its value lies
// beyond the 80-bit extended range. A value beyond the largest double but
// within the extended range converts and then fails to be stored as a double:
// FloatingPointError "Floating point overflow". Values too small for a normal
// double become subnormal or 0 silently.
double TextToDouble(std::string_view text, std::string_view decimalSeparator);

}  // namespace inhibition
