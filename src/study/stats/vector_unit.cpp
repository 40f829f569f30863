/*
 * Caches the processor's AVX2 answer in a function-local static, set by the first call.
 */
#include "study/stats/vector_unit.h"

namespace inhibition::study {

bool RunsAvx2() {
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }();
  return runs;
}

}  // namespace inhibition::study
