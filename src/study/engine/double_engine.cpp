#include "study/engine/double_engine.h"

#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>

#include "series/error_box_text.h"
#include "study/common/parameter_check.h"
#include "study/engine/session_click.h"

namespace inhibition::study {
namespace {

constexpr std::int64_t kAllBits = -1;
// Passes in the widest vector of doubles: the preparation of draws takes
// them a vector at a time.
constexpr std::size_t kPassesPerVector = 8;
static_assert(kPassesPerBlock % kPassesPerVector == 0);
static_assert(kPassesPerReactionBlock % kPassesPerVector == 0);

// Takes the next `count` draws of a source, an even number: in place, when
// they lie in its block a whole number of vectors long, else copied into
// `room`; fewer where its block ends.
std::span<const double> TakeDraws(UniformSource& source, std::size_t count,
                                  std::span<double> room) {
  constexpr std::size_t kWholeVectors = 2 * kPassesPerVector;
  BlockUniformSource* blocks = source.AsBlockSource();
  if (blocks == nullptr) {
    for (double& draw : room.first(count)) draw = source.NextUniform();
    return room.first(count);
  }
  const std::span<const double> taken = blocks->TakeUpTo(count);
  if (taken.size() % kWholeVectors == 0) return taken;
  std::copy(taken.begin(), taken.end(), room.begin());
  for (std::size_t filled = taken.size(); filled < count;) {
    const std::span<const double> more = blocks->TakeUpTo(count - filled);
    std::copy(more.begin(), more.end(), room.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += more.size();
  }
  return room.first(count);
}

}  // namespace

DoubleEngine::Setup DoubleEngine::SetUp(const ParameterTexts& texts,
                                        std::string_view decimalSeparator) {
  Setup setup;
  const CheckedTexts checked = CheckTexts(texts, decimalSeparator);
  if (!checked.passed) {
    setup.failure = kFailedCheckWords;
    return setup;
  }
  const ModelParameters& p = checked.parameters;
  setup.values = DoubleValuesOf(p.Acrit, p.A1, p.A0, p.C1, p.C0, p.M);
  setup.stationaryMean = setup.values.stationaryMean;
  setup.Y0 = p.Y0;
  try {
    RaiseDoubleStartError(setup.values);
  } catch (const std::exception& error) {
    setup.failure = ErrorBoxWords(error);
  }
  return setup;
}

DoubleEngine::DoubleEngine(std::int64_t firstCheckpoint, bool timesOnly)
    : vector_(std::make_unique<DoubleLanes>()), lanes_(DoubleLaneCount()) {
  vector_->firstCheckpoint = static_cast<double>(firstCheckpoint);
  vector_->timesOnly = timesOnly;
  for (std::size_t lane = 0; lane < lanes_.size(); ++lane) Park(lane);
}

void DoubleEngine::Start(std::size_t lane, const Setup& setup, UniformSource& draws,
                         double laterReactions) {
  StartLane(lane, setup, laterReactions);
  Lane& l = lanes_[lane];
  l.draws = &draws;
  l.reactionDraws = nullptr;
  RefillBlock(lane);
  SetActive(lane, true);
}

void DoubleEngine::Start(std::size_t lane, const Setup& setup, ReactionDraws& draws,
                         double laterReactions) {
  StartLane(lane, setup, laterReactions);
  BindReactionDraws(lane, draws);
  SetActive(lane, true);
}

void DoubleEngine::StartLane(std::size_t lane, const Setup& setup, double laterReactions) {
  DoubleLanes& l = *vector_;
  lanes_[lane].setup = &setup;
  const DoubleStepValues<double>& step = setup.values.step;
  l.Y[lane] = setup.Y0;
  l.start[lane] = setup.Y0;
  l.Asom[lane] = 0;
  l.XValue[lane] = 0;
  l.CarryY[lane] = 0;
  l.laterReactions[lane] = laterReactions;
  lanes_[lane].reactions = laterReactions + 1;
  lanes_[lane].passesDrawn = 0;
  l.records.count[lane] = 0;
  l.M[lane] = step.M;
  l.A1[lane] = step.A1;
  l.A0[lane] = step.A0;
  l.Acrit[lane] = step.Acrit;
  l.inverseA1[lane] = step.inverseA1;
  l.passes[lane] = 0;
  l.checkpoint[lane] = l.firstCheckpoint;
}

void DoubleEngine::UseDraws(std::size_t lane, ReactionDraws& draws) {
  vector_->laterReactions[lane] = 0;
  BindReactionDraws(lane, draws);
}

void DoubleEngine::BindReactionDraws(std::size_t lane, ReactionDraws& draws) {
  Lane& l = lanes_[lane];
  l.draws = nullptr;
  l.reactionDraws = &draws;
  l.reactionDrawsTaken = 0;
  l.blockPasses = kPassesPerReactionBlock;
  RefillBlock(lane);
}

void DoubleEngine::SetActive(std::size_t lane, bool active) {
  vector_->active[lane] = active ? kAllBits : 0;
}

// A free lane's place in the prepared draws: its own block, where the
// gathers of the other lanes' passes may read it.
void DoubleEngine::Park(std::size_t lane) {
  SetActive(lane, false);
  lanes_[lane].setup = nullptr;
  lanes_[lane].draws = nullptr;
  lanes_[lane].reactionDraws = nullptr;
  vector_->next[lane] = static_cast<std::int64_t>(lane * kPassesPerBlock);
  vector_->end[lane] = vector_->next[lane] + static_cast<std::int64_t>(kPassesPerBlock);
}

// A series' draws come in blocks of about what it is likely to take
// (PassesToPrepare); each block of a reaction's own draws after its first is
// twice as long as the one before, up to kPassesPerBlock.
void DoubleEngine::RefillBlock(std::size_t lane) {
  Lane& l = lanes_[lane];
  std::span<const double> draws;
  if (l.reactionDraws != nullptr) {
    const std::span<double> drawn = std::span(l.room).first(2 * l.blockPasses);
    l.reactionDraws->Draws(l.reactionDrawsTaken + 1, drawn);
    l.reactionDrawsTaken += drawn.size();
    l.blockPasses = std::min(2 * l.blockPasses, kPassesPerBlock);
    draws = drawn;
  } else {
    draws = TakeDraws(*l.draws, 2 * PassesToPrepare(lane), l.room);
  }
  const std::size_t passes = draws.size() / 2;
  const std::size_t first = lane * kPassesPerBlock;
  PrepareDoubleDraws(draws.data(), passes, l.setup->values.exponent, l.setup->values.inverseC0,
                     vector_->powers + first, vector_->dTerms + first);
  l.prepared = draws.data();
  l.passesDrawn += static_cast<std::int64_t>(passes);
  vector_->next[lane] = static_cast<std::int64_t>(first);
  vector_->end[lane] = static_cast<std::int64_t>(first + passes);
}

// A series' passes to prepare next: about what the lane's later reactions
// are likely to take, by the passes its earlier ones took, so that little is
// prepared beyond a series' end; a block when it has none.
std::size_t DoubleEngine::PassesToPrepare(std::size_t lane) const {
  const Lane& l = lanes_[lane];
  const double later = vector_->laterReactions[lane];
  const double done = l.reactions - (later + 1);
  if (done < 1) return kPassesPerBlock;
  // Passes of the reactions done, and of those left at that rate, with a
  // quarter and a vector's worth more, in whole vectors.
  const double passesDone = static_cast<double>(l.passesDrawn) - vector_->passes[lane];
  const double likely = (later + 1) * passesDone / done * 1.25 + kPassesPerVector;
  const auto vectors = static_cast<std::size_t>(likely / kPassesPerVector) + 1;
  return std::min(kPassesPerBlock, vectors * kPassesPerVector);
}

bool DoubleEngine::CheckpointDue(std::size_t lane) {
  if (vector_->next[lane] == vector_->end[lane]) RefillBlock(lane);
  return vector_->passes[lane] == vector_->checkpoint[lane];
}

std::int64_t DoubleEngine::Passes(std::size_t lane) const {
  return static_cast<std::int64_t>(vector_->passes[lane]);
}

void DoubleEngine::SetCheckpoint(std::size_t lane, std::int64_t passes) {
  vector_->checkpoint[lane] = static_cast<double>(passes);
}

// The pass that met an error again, in plain double, for its message.
std::string DoubleEngine::TroubleWords(std::size_t lane) const {
  const DoubleLanes& l = *vector_;
  const auto at = static_cast<std::size_t>(l.next[lane]);
  const double dDraw = lanes_[lane].prepared[2 * (at - lane * kPassesPerBlock) + 1];
  const DoublePassState<double> state{l.Y[lane], l.Asom[lane], l.XValue[lane], l.CarryY[lane]};
  bool completed = false;
  const DoublePassValues<double> values =
      DoublePass(ScalarDoubleArithmetic{}, state, lanes_[lane].setup->values.step, l.powers[at],
                 l.dTerms[at], completed);
  try {
    RaiseDoublePassError(values, completed, dDraw);
  } catch (const std::exception& error) {
    return ErrorBoxWords(error);
  }
  // Cannot happen: the vector unit and plain double see the same values.
  throw std::logic_error("the vector unit saw an error that the same values do not show");
}

}  // namespace inhibition::study
