#pragma once

#include <string>
#include <string_view>

namespace inhibition {

// The application title, derived from the program file's name: the name
// without its directory, cut before its first full stop, every letter after
// the first in lower case: the program "Inhibition" is titled "Inhibition",
// and so would be "INHIBITION.EXE". Only ASCII letters change case.
std::string ApplicationTitle(std::string_view programFile);

}  // namespace inhibition
