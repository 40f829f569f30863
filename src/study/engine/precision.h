#pragma once

namespace inhibition::study {

// The arithmetic of a run's reactions: the window's, or the same model in
// double precision, vectorised across series, with the same draws.
enum class Precision { Extended, Double };

}  // namespace inhibition::study
