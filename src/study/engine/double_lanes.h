#pragma once

// The vector half of the double-precision batch: series side by side, one in
// each lane, their passes stepped together, and the powers and logarithms of
// their draws prepared a block at a time. Runs on the best vector unit of
// the processor, chosen when the program runs (AVX-512, AVX2, SSE4 or plain
// code).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "study/engine/lane_engine.h"

namespace inhibition::study {

// Passes whose draws a lane holds prepared: a block of the program's
// generator, two draws a pass (W, then D).
inline constexpr std::size_t kPassesPerBlock = 312;

// The series being stepped, one a lane, laid out for the vector unit: every
// array holds a value per lane. A lane is active while it runs a reaction;
// an inactive lane's values do not change. A lane that completes a reaction
// records it and starts the next of its series where it completed.
struct DoubleLanes {
  // The pass: its state, and the step values of the lane's series.
  alignas(64) double Y[kMostLanes];
  alignas(64) double Asom[kMostLanes];
  alignas(64) double XValue[kMostLanes];
  alignas(64) double CarryY[kMostLanes];
  alignas(64) double M[kMostLanes];
  alignas(64) double A1[kMostLanes];
  alignas(64) double A0[kMostLanes];
  alignas(64) double Acrit[kMostLanes];
  alignas(64) double inverseA1[kMostLanes];
  alignas(64) double start[kMostLanes];           // where the running reaction started
  alignas(64) double laterReactions[kMostLanes];  // of the series, after the running one
  // Passes begun in the reaction, and the count at which the next
  // checkpoint is due before a pass, as whole numbers.
  alignas(64) double passes[kMostLanes];
  alignas(64) double checkpoint[kMostLanes];
  // The place of the next pass's prepared draw, and the end of the lane's
  // prepared block, in `powers` and `dTerms`.
  alignas(64) std::int64_t next[kMostLanes];
  alignas(64) std::int64_t end[kMostLanes];
  // All bits set while the lane is active, else 0.
  alignas(64) std::int64_t active[kMostLanes];
  // The checkpoint due before a reaction's pass kPassesPerCheckpoint + 1,
  // or its last: the same for every lane.
  double firstCheckpoint = 0;
  // The records keep the reactions' times alone, for a run without rows;
  // their completion levels, passes and start levels are left as they were.
  bool timesOnly = false;
  // Per lane, kPassesPerBlock prepared W powers and D terms, and room for
  // the step's loads of a vector's worth beyond the last lane's end.
  alignas(64) double powers[kMostLanes * kPassesPerBlock + kMostLanes];
  alignas(64) double dTerms[kMostLanes * kPassesPerBlock + kMostLanes];
  LaneRecords records;
};

// The lanes that the processor's vector unit steps at once, at most
// kMostLanes.
std::size_t DoubleLaneCount();

// Steps the active lanes pass by pass until one needs the caller, who
// takes the records of the lanes that LaneEvents names. A troubled lane kept
// nothing of the pass that met the error.
LaneEvents StepDoubleLanes(DoubleLanes& lanes);

// For `passes` passes of draws (W and D alternating, from `draws`): the W
// powers draw^exponent, as exp(exponent ln(draw)), and the D terms
// 0 - ln(draw) * inverseC0; a D draw of 0 gets an infinite term, for the
// caller to raise.
void PrepareDoubleDraws(const double* draws, std::size_t passes, double exponent, double inverseC0,
                        double* powers, double* dTerms);

// The vector units whose code the program has and this processor runs,
// best first, by Highway's bits for them (HWY_AVX3, ...).
std::vector<std::int64_t> DoubleVectorUnits();

// Makes one of DoubleVectorUnits() the unit of the double lanes, for the
// object's lifetime: tests run the units the processor would not choose.
class ScopedDoubleVectorUnit {
 public:
  explicit ScopedDoubleVectorUnit(std::int64_t target);
  ~ScopedDoubleVectorUnit();
  ScopedDoubleVectorUnit(const ScopedDoubleVectorUnit&) = delete;
  ScopedDoubleVectorUnit& operator=(const ScopedDoubleVectorUnit&) = delete;

 private:
  const void* previous_;  // the unit chosen before
};

}  // namespace inhibition::study
