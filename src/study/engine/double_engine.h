#pragma once

// The lanes of the double-precision batch: as many series as the vector unit
// has lanes, stepped together by study/engine/double_lanes.h, each with the draws
// of its series prepared a block at a time. The same model, formulas and
// draws as the window's reactions, each result rounded to double as it is
// computed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/double_pass.h"
#include "model/uniform_source.h"
#include "study/common/parameter_texts.h"
#include "study/engine/double_lanes.h"
#include "study/engine/lane_engine.h"
#include "study/engine/reaction_draws.h"

namespace inhibition::study {

// Passes of draws prepared first for a reaction that draws from a source of
// its own: many reactions take a few passes, what a block holds beyond the
// reaction's end is thrown away with it, and a block as wide as the vector
// unit costs no more than a shorter one. A reaction that outlasts its blocks
// gets longer ones (DoubleEngine::RefillBlock): where the parameters make
// reactions of hundreds of passes, a lane then seldom stops the others.
inline constexpr std::size_t kPassesPerReactionBlock = 8;

class DoubleEngine {
 public:
  // What a series' texts give, checked once for a run of series with the
  // same texts.
  struct Setup {
    std::optional<std::string> failure;  // the error its first reaction meets
    double stationaryMean = 0;
    DoubleSeriesValues values{};
    double Y0 = 0;
  };
  static Setup SetUp(const ParameterTexts& texts, std::string_view decimalSeparator);

  // `firstCheckpoint`: the passes before a reaction's first checkpoint.
  // `timesOnly`: the records keep the reactions' times alone
  // (DoubleLanes::timesOnly).
  DoubleEngine(std::int64_t firstCheckpoint, bool timesOnly);

  std::size_t LaneCount() const { return lanes_.size(); }
  // Starts the first reaction of a series whose setup has no failure, then
  // `laterReactions` more, drawing from `draws`: the series', or the
  // reaction's own, begun for it. Both must outlive the lane's use of them.
  void Start(std::size_t lane, const Setup& setup, UniformSource& draws, double laterReactions);
  void Start(std::size_t lane, const Setup& setup, ReactionDraws& draws, double laterReactions);
  // The next reaction of the lane, the only one before its records are
  // taken, draws from `draws`, begun for it.
  void UseDraws(std::size_t lane, ReactionDraws& draws);
  void SetActive(std::size_t lane, bool active);
  // Makes a lane free.
  void Park(std::size_t lane);

  LaneEvents Step() { return StepDoubleLanes(*vector_); }
  LaneRecords& Records() { return vector_->records; }
  // Before a due pass: prepares draws where they are used up; whether a
  // checkpoint is due.
  bool CheckpointDue(std::size_t lane);
  std::int64_t Passes(std::size_t lane) const;
  void SetCheckpoint(std::size_t lane, std::int64_t passes);
  // The error that a troubled lane's pass met, in the words of the error box.
  std::string TroubleWords(std::size_t lane) const;

 private:
  struct Lane {
    const Setup* setup = nullptr;
    UniformSource* draws = nullptr;          // the series', or
    ReactionDraws* reactionDraws = nullptr;  // the running reaction's own
    std::uint64_t reactionDrawsTaken = 0;
    std::size_t blockPasses = 0;  // of the reaction's next block
    // The draws prepared, W and D alternating: in the block of the series'
    // source, or in `room` when they do not lie together there, as a
    // reaction's own always are.
    const double* prepared = nullptr;
    std::array<double, 2 * kPassesPerBlock> room{};
    double reactions = 0;          // those left to run when the series started
    std::int64_t passesDrawn = 0;  // the passes of draws prepared since then
  };

  void StartLane(std::size_t lane, const Setup& setup, double laterReactions);
  void BindReactionDraws(std::size_t lane, ReactionDraws& draws);
  void RefillBlock(std::size_t lane);
  // The passes of draws to prepare next: about what the lane's later
  // reactions are likely to take, by the passes its earlier ones took, so
  // that little is prepared beyond a series' end; a block when it has none.
  std::size_t PassesToPrepare(std::size_t lane) const;

  std::unique_ptr<DoubleLanes> vector_;
  std::vector<Lane> lanes_;
};

}  // namespace inhibition::study
