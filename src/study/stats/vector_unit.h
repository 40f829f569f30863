#pragma once

// The vector unit the processor has, for functions compiled for a wider one
// than the build's own (gnu::target("avx2")) and chosen at run time by this
// test rather than by an indirect function: a resolver runs before the
// sanitizers' runtimes are ready.

namespace inhibition::study {

// Whether the processor runs AVX2 instructions; tested once.
bool RunsAvx2();

}  // namespace inhibition::study
