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
// object each: the first draws of several reactions ahead are made at once,
// a reaction in each lane of the vector unit, on the loop of the thread's
// preparation of draws (model/prepared_draws.h); the draws of a reaction's
// later passes are made as it reaches them.
class ReactionDraws final : public BlockUniformSource {
 public:
  // Draws a block holds, for a reader that takes them one by one.
  static constexpr std::size_t kDrawsPerBlock = 8;
  // Reactions whose first draws are made at once, a vector of lanes, and
  // those draws: eight passes of W and D draws, more than most reactions
  // take.
  static constexpr std::size_t kReactionsAhead = 8;
  static constexpr std::size_t kDrawsAhead = 16;

  explicit ReactionDraws(std::uint32_t seed);

  // From now on, the draws of reaction `reaction` of series `series`.
  void Begin(std::uint32_t series, std::int64_t reaction);
  // Draws `first` (from 1) to first + out.size() - 1 of the reaction, for a
  // reader that keeps count of them itself instead of taking them one by one.
  void Draws(std::uint64_t first, std::span<double> out);

 private:
  void MakeDraws(std::span<double> block) override;
  bool FirstDrawsAhead() const;
  std::uint64_t Key();

  std::uint32_t seed_;
  std::uint32_t series_ = 0;
  std::int64_t reaction_ = 0;
  std::uint64_t key_ = 0;  // of the reaction, once made
  bool keyMade_ = false;
  std::uint64_t count_ = 0;  // of the draws in blocks
  // The first draws of reactions aheadFirst_ to aheadFirst_ + kReactionsAhead
  // - 1 of series aheadSeries_, draw by draw: the i-th draws of those
  // reactions side by side. aheadFirst_ 0: none yet.
  std::uint32_t aheadSeries_ = 0;
  std::int64_t aheadFirst_ = 0;
  std::array<double, kReactionsAhead * kDrawsAhead> ahead_{};
  std::array<double, kDrawsPerBlock> draws_{};
};

}  // namespace inhibition::study
