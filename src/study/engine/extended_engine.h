#pragma once

// The lanes of the extended-precision batch: a few series stepped in turn,
// pass by pass, with the window's formulas (model/extended_pass.h) and
// draws, so that their rows are the window's to the last bit. One series'
// passes form a chain of dependent x87 operations that keeps the processor
// waiting on each result; the chains of several series overlap.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/extended_pass.h"
#include "model/prepared_draws.h"
#include "model/reaction_state.h"
#include "model/uniform_source.h"
#include "study/common/parameter_texts.h"
#include "study/engine/lane_engine.h"

namespace inhibition::study {

class ExtendedEngine {
 public:
  // What a series' texts give, checked once for a run of series with the
  // same texts.
  struct Setup {
    // The error its first reaction meets, as the window's reaction meets it.
    std::optional<std::string> failure;
    double stationaryMean = 0;
    ModelParameters parameters;
  };
  static Setup SetUp(const ParameterTexts& texts, std::string_view decimalSeparator);

  // `firstCheckpoint`: the passes before a reaction's first checkpoint.
  explicit ExtendedEngine(std::int64_t firstCheckpoint) : firstCheckpoint_(firstCheckpoint) {}

  std::size_t LaneCount() const { return kLanes; }
  // Starts the first reaction of a series whose setup has no failure, then
  // `laterReactions` more, drawing from `draws`. Both must outlive the lane's
  // use of them.
  void Start(std::size_t lane, const Setup& setup, UniformSource& draws, double laterReactions);
  // The next reaction of the lane, the only one before its records are
  // taken, draws from `draws`.
  void UseDraws(std::size_t lane, UniformSource& draws);
  void SetActive(std::size_t lane, bool active);
  // Makes a lane free.
  void Park(std::size_t lane) { SetActive(lane, false); }

  LaneEvents Step();
  LaneRecords& Records() { return records_; }
  // Before a due pass: whether a checkpoint is due.
  bool CheckpointDue(std::size_t lane) const {
    return lanes_[lane].state.N == lanes_[lane].checkpoint;
  }
  std::int64_t Passes(std::size_t lane) const { return lanes_[lane].state.N; }
  void SetCheckpoint(std::size_t lane, std::int64_t passes) { lanes_[lane].checkpoint = passes; }
  // The error that a troubled lane's pass met, in the words of the error box.
  std::string TroubleWords(std::size_t lane) const { return lanes_[lane].trouble; }

 private:
  // Series stepped in turn: enough for their chains to overlap. A sweep of
  // 10000 series x 300 reactions on one job took 0.97 s one series at a
  // time and 0.71 to 0.76 s with anything from 2 to 6 in turn.
  static constexpr std::size_t kLanes = 4;

  struct Lane {
    ReactionState state;
    ExtendedStepValues values{};
    PreparedDraws draws;
    double start = 0;           // where the running reaction started
    double laterReactions = 0;  // of the series, after the running one
    std::int64_t checkpoint = 0;
    std::string trouble;  // the error of a troubled lane
  };

  // Records the lane's completed reaction and starts its next; whether the
  // worker should take the records.
  bool Record(std::size_t lane);
  void Bind(Lane& lane, UniformSource& draws);

  std::array<Lane, kLanes> lanes_;
  std::uint32_t active_ = 0;  // one bit a lane
  std::int64_t firstCheckpoint_;
  TermPath path_ = CurrentTermPath();
  LaneRecords records_;
};

}  // namespace inhibition::study
