#pragma once

// The command line of a short fit that the command's tests share.

#include <string>
#include <vector>

namespace inhibition::testing {

// fit of two parameters to `data` in a few evaluations: well under a second.
inline std::vector<std::string> ShortFitArguments(const std::string& data) {
  return {"fit",
          "--data",
          data,
          "--free",
          "a0,c0",
          "--bounds",
          "a0=0.3:3,c0=0.1:2",
          "--seed",
          "5",
          "--evaluations",
          "30",
          "--simulations",
          "2000"};
}

// The same, then `more`.
inline std::vector<std::string> ShortFitArguments(const std::string& data,
                                                  const std::vector<std::string>& more) {
  std::vector<std::string> arguments = ShortFitArguments(data);
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

}  // namespace inhibition::testing
