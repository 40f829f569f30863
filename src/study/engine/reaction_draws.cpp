/*
 * Computes each draw from seed, series, reaction and draw number alone, so draws can be made in
 * any order and again with the same result. Begin selects a reaction. After it, a reader either
 * takes draws through MakeDraws, which counts them in count_, or names them by number through
 * Draws, which leaves that count alone. Both ways meet in Draws, which reads the first 16 from a
 * table shared by eight neighbouring reactions and makes later ones from the reaction's key.
 */
#include "study/engine/reaction_draws.h"

#include "model/prepared_draws.h"

namespace inhibition::study {
namespace {

#define INHIBITION_INLINE [[gnu::always_inline]] inline

constexpr std::size_t kLanes = ReactionDraws::kReactionsAhead;
constexpr std::size_t kAhead = ReactionDraws::kDrawsAhead;

INHIBITION_INLINE std::uint64_t Mixed(std::uint64_t word) {
  word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9u;
  word = (word ^ (word >> 27)) * 0x94d049bb133111ebu;
  return word ^ (word >> 31);
}

INHIBITION_INLINE std::uint64_t SeriesWord(std::uint32_t seed, std::uint32_t series) {
  return std::uint64_t{seed} << 32 | series;
}

// The reaction is mixed before it meets the series: with a bare xor, series 1 reaction 2 and
// series 2 reaction 1 would share a key, as 1 ^ 2 == 2 ^ 1.
INHIBITION_INLINE std::uint64_t ReactionKey(std::uint64_t seriesWord, std::int64_t reaction) {
  return Mixed(seriesWord ^ Mixed(static_cast<std::uint64_t>(reaction)));
}

INHIBITION_INLINE double DrawOf(std::uint64_t key, std::uint64_t number) {
  return UniformFromBits(static_cast<std::uint32_t>(Mixed(key + number) >> 32));
}

// Draws `first` on of the reaction with `key`: where the processor
// multiplies 64-bit words in its vector unit, the loop runs there.
INHIBITION_INLINE void LaterDrawsOn(std::uint64_t key, std::uint64_t first,
                                    std::span<double> block) {
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = DrawOf(key, first + i);
}

// The first kAhead draws of kLanes reactions from `first` on, draw by draw,
// a reaction in each lane.
INHIBITION_INLINE void FirstDrawsOn(std::uint64_t seriesWord, std::int64_t first,
                                    double* __restrict ahead) {
  std::uint64_t keys[kLanes];
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    keys[lane] = ReactionKey(seriesWord, first + static_cast<std::int64_t>(lane));
  }
  for (std::size_t i = 0; i < kAhead; ++i) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      // Draw 3 of the second reaction lies at 2 * 8 + 1 = 17; Draws reads the table by the same
      // formula.
      ahead[i * kLanes + lane] = DrawOf(keys[lane], i + 1);
    }
  }
}

// The inlined loop is compiled here for these instruction sets, so this may run only where the
// processor has them: callers ask Wide() first.
[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void LaterDrawsWide(
    std::uint64_t key, std::uint64_t first, std::span<double> block) {
  LaterDrawsOn(key, first, block);
}

void LaterDrawsBaseline(std::uint64_t key, std::uint64_t first, std::span<double> block) {
  LaterDrawsOn(key, first, block);
}

[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void FirstDrawsWide(
    std::uint64_t seriesWord, std::int64_t first, double* ahead) {
  FirstDrawsOn(seriesWord, first, ahead);
}

void FirstDrawsBaseline(std::uint64_t seriesWord, std::int64_t first, double* ahead) {
  FirstDrawsOn(seriesWord, first, ahead);
}

// The thread's loop, as the generator chooses it: that of the preparation of
// draws. Only the widest has the vector unit's 64-bit products.
bool Wide() { return PreparedDraws::CurrentLoop() == PreparationLoop::Wide; }

}  // namespace

ReactionDraws::ReactionDraws(std::uint32_t seed) : BlockUniformSource(draws_), seed_(seed) {}

void ReactionDraws::Begin(std::uint32_t series, std::int64_t reaction) {
  series_ = series;
  reaction_ = reaction;
  keyMade_ = false;
  // Blocks start again at draw 1. The table in ahead_ stays, since it may cover this reaction too.
  count_ = 0;
  DropDrawsAhead();
}

void ReactionDraws::Draws(std::uint64_t first, std::span<double> out) {
  std::size_t done = 0;
  if (first <= kAhead) {
    if (!FirstDrawsAhead()) {
      aheadSeries_ = series_;
      aheadFirst_ = reaction_;
      (Wide() ? FirstDrawsWide : FirstDrawsBaseline)(SeriesWord(seed_, series_), reaction_,
                                                     ahead_.data());
    }
    const auto lane = static_cast<std::size_t>(reaction_ - aheadFirst_);
    // With first 15 and room for 4, this copies draws 15 and 16; the call below then makes 17 and
    // 18.
    for (std::uint64_t i = first - 1; i < kAhead && done < out.size(); ++i) {
      out[done++] = ahead_[i * kLanes + lane];
    }
  }
  if (done < out.size()) {
    (Wide() ? LaterDrawsWide : LaterDrawsBaseline)(Key(), first + done, out.subspan(done));
  }
}

void ReactionDraws::MakeDraws(std::span<double> block) {
  Draws(count_ + 1, block);
  count_ += block.size();
}

bool ReactionDraws::FirstDrawsAhead() const {
  // A table made at reaction 9 serves 9 to 16; reaction 17, an earlier one or another series needs
  // a new table.
  return aheadFirst_ != 0 && aheadSeries_ == series_ && reaction_ >= aheadFirst_ &&
         reaction_ - aheadFirst_ < static_cast<std::int64_t>(kReactionsAhead);
}

std::uint64_t ReactionDraws::Key() {
  if (!keyMade_) {
    key_ = ReactionKey(SeriesWord(seed_, series_), reaction_);
    keyMade_ = true;
  }
  return key_;
}

}  // namespace inhibition::study
