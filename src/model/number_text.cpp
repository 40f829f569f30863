#include "model/number_text.h"

#include "model/errors.h"

namespace inhibition {

// Placeholder until the grammar lands: accepts nothing.
double TextToDouble(std::string_view, std::string_view) { throw ConvertError("not a number"); }

}  // namespace inhibition
