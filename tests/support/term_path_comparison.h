#pragma once

// Runs the same reactions on the fast and on the reference path of the W and
// D steps and compares every value they store, step by step, and the error
// that ends a reaction. Shared by the model tests and the verification
// program under bench/.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "model/floating_point.h"
#include "model/reaction.h"
#include "model/step_terms.h"
#include "support/model_fakes.h"

namespace inhibition::testing {

// How the draws of a parameter set are spread.
enum class DrawShape {
  Uniform,      // k / 2^32, k uniform
  NearTheEnds,  // a quarter within 2^-12 to 2^-27 of 0 (0 itself included), a quarter as near 1
};

struct ComparedParameterSet {
  const char* name;
  std::array<const char*, 7> texts;  // A, a1, a0, c1, c0, M, y0
  DrawShape shape = DrawShape::Uniform;
  // Above 0: every reaction continues a series from this level (CarryY),
  // else it starts a series at y0.
  double startLevel = 0;
  bool endsInErrors = false;  // floating-point errors end some of its reactions
};

// The sets that reach the hard places: exponents q = a1 / (c1 M) from 10^-6
// to 10^6 and the exact ones (1, 2, 1/2), draws near 0 and 1, a start above
// M, tiny and huge M, subnormal durations and overflowing ones.
inline const std::vector<ComparedParameterSet>& ComparedParameterSets() {
  static const std::vector<ComparedParameterSet> sets = {
      {"StartTexts", {"1000", "1", "1", "0.5", "0.5", "10", "5"}},
      {"ExponentThousandth", {"30", "1", "1", "100", "0.5", "10", "5"}},
      {"ExponentMillionth", {"0.3", "1", "1", "1e5", "0.5", "10", "5"}},
      {"ExponentThousand", {"1000", "1", "1", "1e-4", "0.5", "10", "5"}},
      {"ExponentMillion", {"1000", "1", "1", "1e-7", "0.5", "10", "5"}},
      {"ExponentOne", {"1000", "5", "1", "0.5", "0.5", "10", "5"}},
      {"ExponentTwo", {"1000", "10", "1", "0.5", "0.5", "10", "5"}},
      {"ExponentHalf", {"1000", "2.5", "1", "0.5", "0.5", "10", "5"}},
      {"StartTextsNearTheEnds",
       {"1000", "1", "1", "0.5", "0.5", "10", "5"},
       DrawShape::NearTheEnds,
       0,
       true},
      {"ThousandthNearTheEnds",
       {"30", "1", "1", "100", "0.5", "10", "5"},
       DrawShape::NearTheEnds,
       0,
       true},
      {"ThousandNearTheEnds",
       {"1000", "1", "1", "1e-4", "0.5", "10", "5"},
       DrawShape::NearTheEnds,
       0,
       true},
      {"StartAboveM", {"1000", "1", "1", "0.5", "0.5", "10", "5"}, DrawShape::Uniform, 25},
      {"ThousandthAboveM", {"30", "1", "1", "100", "0.5", "10", "5"}, DrawShape::Uniform, 40},
      {"TinyM", {"1000", "1e-300", "1e-300", "5", "1", "1e-300", "0"}},
      {"HugeM", {"1000", "1e300", "1e300", "5", "1", "1e300", "0"}},
      {"SubnormalDurations", {"5e-306", "2e307", "1e308", "1e308", "1e308", "1", "0"}},
      {"OverflowingW",
       {"1000", "1e-10", "1", "5e-310", "0.5", "1e300", "0"},
       DrawShape::Uniform,
       0,
       true},
      {"OverflowingD",
       {"1e5", "1", "1e-300", "0.5", "1e-308", "10", "5"},
       DrawShape::NearTheEnds,
       0,
       true},
  };
  return sets;
}

// The draws of one reaction, the same on both paths. A splitmix64 stream:
// cheap to seed for every reaction. Made in blocks, as the program's
// generator makes them, so that the fast path prepares them ahead; a block
// of 100 also ends part-way through a batch of preparation.
class ShapedDraws : public BlockUniformSource {
 public:
  ShapedDraws(DrawShape shape, std::uint32_t seed)
      : BlockUniformSource(block_), shape_(shape), state_(seed) {}

 private:
  void MakeDraws(std::span<double> block) override {
    for (double& draw : block) draw = Shaped();
  }

  double Shaped() {
    const std::uint32_t k = Next();
    if (shape_ == DrawShape::Uniform) return UniformFromBits(k);
    // Below 2^20 down to below 2^5: 0 is one draw in about a thousand.
    const std::uint32_t near = Next() >> (12 + (k >> 2) % 16);
    switch (k & 3) {
      case 0:
        return UniformFromBits(near);
      case 1:
        return UniformFromBits(~near);
      default:
        return UniformFromBits(k);
    }
  }

  std::uint32_t Next() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }

  std::array<double, 100> block_{};
  DrawShape shape_;
  std::uint64_t state_;
};

// Every stored value of the state at one moment, as bits.
using StateBits = std::array<std::uint64_t, 13>;

inline StateBits BitsOf(const ReactionState& s) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return {bits(s.Y),
          bits(s.YBegin),
          bits(s.YEnd),
          bits(s.WTerm),
          bits(s.DTerm),
          bits(s.WDraw),
          bits(s.DDraw),
          bits(s.Asom),
          bits(s.XValue),
          bits(s.YValue),
          static_cast<std::uint64_t>(s.N) << 32 | static_cast<std::uint32_t>(s.K),
          bits(s.CarryY),
          bits(s.StationaryMean)};
}

// What a reaction leaves: the state at every point it adds, and how it ends.
struct ReactionRecord {
  std::vector<StateBits> steps;
  StateBits end{};
  std::string error;  // empty when the reaction completed
  bool operator==(const ReactionRecord&) const = default;
};

inline std::uint64_t PassesOf(const ReactionRecord& record) { return record.end[10] >> 32; }

// Takes the state at every point added; ends a reaction that runs too long.
class RecordingPath : public PointSeriesPort {
 public:
  static constexpr std::size_t kMostPoints = 40'000;
  struct TooLong {};
  RecordingPath(const ReactionState& state, ReactionRecord& record)
      : state_(state), record_(record) {}
  void Clear() override { record_.steps.clear(); }
  void AddXY(double, double) override {
    if (record_.steps.size() == kMostPoints) throw TooLong{};
    record_.steps.push_back(BitsOf(state_));
  }

 private:
  const ReactionState& state_;
  ReactionRecord& record_;
};

class AnyRange : public AxisPort {
 public:
  void SetMinimum(double) override {}
  void SetMaximum(double) override {}
};

// Reactions of one set on one path, each with the draws of its seed. The
// parameters and the record live from reaction to reaction, as the window's.
class RecordedReactions {
 public:
  RecordedReactions(const ComparedParameterSet& set, TermPath path) : set_(set), path_(path) {
    for (ParameterId id : kParameterOrder) texts_.Set(id, set.texts[static_cast<int>(id)]);
  }

  const ReactionRecord& Run(std::uint32_t seed) {
    const ScopedTermPath scoped(path_);
    ReactionState state;
    state.CarryY = set_.startLevel;
    ShapedDraws draws(set_.shape, seed);
    RecordingPath path(state, record_);
    ReactionContext context{parameters_,
                            texts_,
                            reporter_,
                            ".",
                            state,
                            draws,
                            ReactionDisplay{nullptr, path, axis_, axis_, axis_, axis_, {}}};
    record_.error.clear();
    try {
      if (!RunReaction(context, set_.startLevel > 0 ? 2 : 1)) record_.error = "invalid parameters";
    } catch (const FloatingPointError& error) {
      record_.error = error.what();
    } catch (const RecordingPath::TooLong&) {
      record_.error = "too long";
    }
    record_.end = BitsOf(state);
    return record_;
  }

 private:
  const ComparedParameterSet& set_;
  TermPath path_;
  ModelParameters parameters_;
  TypedTexts texts_;
  RecordingReporter reporter_;
  AnyRange axis_;
  ReactionRecord record_;
};

// Figures of a comparison.
struct ComparisonTally {
  std::uint64_t reactions = 0;
  std::uint64_t passes = 0;
  std::uint64_t errors = 0;      // reactions ended by a floating-point error
  std::uint64_t mismatches = 0;  // reactions whose records differ
  std::uint64_t powerFallbacks = 0;
  std::uint64_t logarithmFallbacks = 0;
  std::vector<std::string> firstMismatches;  // "set/seed", a few

  void Add(const ComparisonTally& other) {
    reactions += other.reactions;
    passes += other.passes;
    errors += other.errors;
    mismatches += other.mismatches;
    powerFallbacks += other.powerFallbacks;
    logarithmFallbacks += other.logarithmFallbacks;
    for (const std::string& m : other.firstMismatches) NoteMismatch(m);
  }
  void NoteMismatch(const std::string& where) {
    if (firstMismatches.size() < 10) firstMismatches.push_back(where);
  }
};

// Runs reactions of the set with seeds from firstSeed on, both paths, until
// at least `passes` passes ran on the fast path.
inline ComparisonTally CompareSet(const ComparedParameterSet& set, std::uint32_t firstSeed,
                                  std::uint64_t passes) {
  ComparisonTally tally;
  FallbackCounts& fallbacks = ThreadFallbackCounts();
  const FallbackCounts before = fallbacks;
  RecordedReactions fastReactions(set, TermPath::Fast);
  RecordedReactions referenceReactions(set, TermPath::Reference);
  for (std::uint32_t seed = firstSeed; tally.passes < passes && tally.reactions < passes; ++seed) {
    const ReactionRecord& fast = fastReactions.Run(seed);
    const ReactionRecord& reference = referenceReactions.Run(seed);
    ++tally.reactions;
    tally.passes += PassesOf(fast);
    tally.errors += fast.error.empty() ? 0 : 1;
    if (!(fast == reference)) {
      ++tally.mismatches;
      tally.NoteMismatch(std::string(set.name) + "/" + std::to_string(seed));
    }
  }
  tally.powerFallbacks = fallbacks.power - before.power;
  tally.logarithmFallbacks = fallbacks.logarithm - before.logarithm;
  return tally;
}

}  // namespace inhibition::testing
