#pragma once

// What the batch worker of study/engine/lane_batch.h asks of the lanes it steps:
// several series side by side, one in each lane, their passes stepped
// together until a lane needs the worker. Two kinds of lanes give it: those
// of the double-precision vector unit (study/engine/double_engine.h) and a few
// extended-precision series in turn (study/engine/extended_engine.h).

#include <cstddef>
#include <cstdint>

namespace inhibition::study {

// Lanes an engine has at most.
inline constexpr std::size_t kMostLanes = 16;
// Completed reactions a lane keeps until the worker takes them: enough that
// full records seldom end a step (the double lanes' steps of a sweep of
// 10000 x 300 reactions took a fifth longer with room for 32).
inline constexpr std::size_t kRecordsPerLane = 128;

// Per lane, the reactions completed since the worker took them: their times,
// completion levels, passes and start levels.
struct LaneRecords {
  std::size_t count[kMostLanes] = {};
  alignas(64) double time[kMostLanes * kRecordsPerLane];
  alignas(64) double completion[kMostLanes * kRecordsPerLane];
  alignas(64) double passes[kMostLanes * kRecordsPerLane];
  alignas(64) double start[kMostLanes * kRecordsPerLane];
};

// Lanes whose step needs the worker, one bit each (bit i: lane i).
struct LaneEvents {
  std::uint32_t due = 0;       // before a pass: draws are used up, or a checkpoint is due
  std::uint32_t troubled = 0;  // the pass met an error
  // Lanes that have recorded kRecordsPerLane reactions, or the last of their
  // series: the worker must take their records before they step again.
  std::uint32_t recordsDue = 0;
};

// Calls `action` with each lane whose bit is set, in order.
template <class Action>
void ForEachLane(std::uint32_t bits, Action action) {
  for (; bits != 0; bits &= bits - 1) action(static_cast<std::size_t>(__builtin_ctz(bits)));
}

}  // namespace inhibition::study
