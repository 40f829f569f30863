#include "model/uniform_source.h"

namespace inhibition {

double MersenneUniformSource::NextUniform() {
  return UniformFromBits(static_cast<std::uint32_t>(engine_()));
}

}  // namespace inhibition
