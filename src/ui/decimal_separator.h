#pragma once

#include <string>

namespace inhibition {

// The decimal separator of the user's locale, read afresh each time.
std::string DecimalSeparator();

}  // namespace inhibition
