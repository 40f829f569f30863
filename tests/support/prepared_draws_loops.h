#pragma once

// The loops that prepare draws, for tests run once with each: the loops this
// processor would not choose run too, where it has their instructions.

#include <string>

#include "model/prepared_draws.h"

namespace inhibition::testing {

inline constexpr PreparationLoop kLoopsThatPrepare[] = {PreparationLoop::Wide,
                                                        PreparationLoop::Narrow};
inline constexpr PreparationLoop kEveryLoop[] = {PreparationLoop::Wide, PreparationLoop::Narrow,
                                                 PreparationLoop::None};

inline std::string NameOf(PreparationLoop loop) {
  switch (loop) {
    case PreparationLoop::Wide:
      return "Wide";
    case PreparationLoop::Narrow:
      return "Narrow";
    case PreparationLoop::None:
      return "Unprepared";
  }
  return "";
}

}  // namespace inhibition::testing
