#pragma once

// The draws of a fit's reactions, each reaction with draws of its own: when a
// change of the parameters gives a reaction one pass more, the reactions
// after it still draw what they drew, and the objective changes little with
// the parameters instead of drawing the rest of the series afresh.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/uniform_source.h"

namespace inhibition::study {

// A counter-based generator: draw i (from 1) of reaction r (from 1) of a
// series is the high 32 bits of Mixed(key + i) as k / 2^32, Mixed the
// SplitMix64 finaliser and key = Mixed((seed << 32 | series) ^ Mixed(r)).
// One object serves a series' reactions one after another, without a heap
// object each: the first block of several reactions ahead is made at once,
// a reaction in each lane of the vector unit, on the loop of the thread's
// preparation of draws (model/prepared_draws.h); the blocks of a reaction's
// later passes are made as it reaches them.
class ReactionDraws final : public BlockUniformSource {
 public:
  // Draws a block holds: four passes of W and D draws, more than most
  // reactions take.
  static constexpr std::size_t kDrawsPerBlock = 8;
  // Reactions whose first blocks are made at once: a vector of lanes.
  static constexpr std::size_t kReactionsAhead = 8;

  explicit ReactionDraws(std::uint32_t seed);

  // From now on, the draws of reaction `reaction` of series `series`.
  void Begin(std::uint32_t series, std::int64_t reaction);

 private:
  void MakeDraws(std::span<double> block) override;
  bool FirstBlockAhead() const;

  std::uint32_t seed_;
  std::uint32_t series_ = 0;
  std::int64_t reaction_ = 0;
  std::uint64_t key_ = 0;    // of the reaction
  std::uint64_t count_ = 0;  // of its draws made
  // The first blocks of reactions aheadFirst_ to aheadFirst_ + kReactionsAhead
  // - 1 of series aheadSeries_, draw by draw: the i-th draws of those
  // reactions side by side. aheadFirst_ 0: none yet.
  std::uint32_t aheadSeries_ = 0;
  std::int64_t aheadFirst_ = 0;
  std::array<double, kReactionsAhead * kDrawsPerBlock> ahead_{};
  std::array<double, kDrawsPerBlock> draws_{};
};

}  // namespace inhibition::study
