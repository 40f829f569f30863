#include "study/double_batch.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/double_pass.h"
#include "model/errors.h"
#include "model/reaction.h"
#include "series/error_box_text.h"
#include "study/csv_rows.h"
#include "study/double_lanes.h"
#include "study/parameter_check.h"
#include "study/stream_ports.h"

namespace inhibition::study {
namespace {

constexpr std::int64_t kAllBits = -1;
// Passes of draws prepared at once for a reaction that draws from a
// generator of its own: most reactions take a few passes, and what a block
// holds beyond the reaction's end is thrown away with it.
constexpr std::size_t kPassesPerReactionBlock = 8;
// How long a worker whose series all wait for room waits before it looks again.
constexpr std::chrono::milliseconds kRoomPatience{10};

// The values a series' texts give, checked once for a run of series with
// the same texts.
struct SeriesSetup {
  ParameterTexts texts;
  bool passed = false;
  DoubleSeriesValues values{};
  double Y0 = 0;
  std::optional<std::string> startError;  // the error every reaction meets at its start
};

bool SameTexts(const ParameterInput& a, const ParameterInput& b) {
  return std::all_of(kParameterOrder.begin(), kParameterOrder.end(),
                     [&](ParameterId id) { return a.Text(id) == b.Text(id); });
}

SeriesSetup SetUp(const ParameterTexts& texts, std::string_view decimalSeparator) {
  SeriesSetup setup;
  setup.texts = texts;
  const CheckedTexts checked = CheckTexts(texts, decimalSeparator);
  setup.passed = checked.passed;
  if (!setup.passed) return setup;
  const ModelParameters& p = checked.parameters;
  setup.values = DoubleValuesOf(p.Acrit, p.A1, p.A0, p.C1, p.C0, p.M);
  setup.Y0 = p.Y0;
  try {
    RaiseDoubleStartError(setup.values);
  } catch (const std::exception& error) {
    setup.startError = ErrorBoxWords(error);
  }
  return setup;
}

// Takes the next draws of a source.
void TakeDraws(UniformSource& source, std::span<double> out) {
  if (BlockUniformSource* blocks = source.AsBlockSource()) {
    for (std::size_t filled = 0; filled < out.size();) {
      const std::span<const double> taken = blocks->TakeUpTo(out.size() - filled);
      std::copy(taken.begin(), taken.end(), out.begin() + static_cast<std::ptrdiff_t>(filled));
      filled += taken.size();
    }
  } else {
    for (double& draw : out) draw = source.NextUniform();
  }
}

// A lane's series, beside what the vector unit holds of it.
struct LaneSeries {
  enum class Stage {
    Free,     // no series
    Running,  // its reaction is being stepped
    Handing,  // its chunk waits to be taken
  };
  Stage stage = Stage::Free;
  std::uint32_t series = 0;  // by its index in the pipeline
  // The number of the reaction running, once its lane's records are taken.
  std::int64_t reaction = 0;
  std::shared_ptr<const SeriesSetup> setup;
  std::unique_ptr<UniformSource> draws;
  std::array<double, 2 * kPassesPerBlock> block{};  // the draws prepared, W and D alternating
  bool longReaction = false;                        // the running reaction has reached a checkpoint
  // While handing: whether the series ends once the chunk is taken, and how.
  bool finishing = false;
  std::optional<ReactionFailure> failure;
  SeriesChunk chunk;
  CsvRowWriter rowWriter;
};

class DoubleSeriesWorker {
 public:
  DoubleSeriesWorker(const SeriesPlan& plan, std::string_view decimalSeparator,
                     SeriesPipeline& pipeline)
      : plan_(plan),
        decimalSeparator_(decimalSeparator),
        pipeline_(pipeline),
        lanes_(std::make_unique<DoubleLanes>()),
        series_(DoubleLaneCount()) {
    lanes_->firstCheckpoint = static_cast<double>(NextCheckpoint(0));
    for (std::size_t lane = 0; lane < series_.size(); ++lane) Park(lane);
  }

  void Run() {
    while (Refill()) {
      if (running_ == 0) {
        AwaitRoom();
        continue;
      }
      const LaneEvents events = StepDoubleLanes(*lanes_);
      for (std::size_t lane = 0; lane < series_.size(); ++lane) {
        if (lanes_->recorded[lane] > 0) TakeRecords(lane);
      }
      // Lanes whose records ended their series, or whose series is no
      // longer wanted, have nothing left to do.
      ForEachLane(events.due, [this](std::size_t lane) {
        if (series_[lane].stage != Stage::Free) Service(lane);
      });
      ForEachLane(events.troubled, [this](std::size_t lane) {
        if (series_[lane].stage != Stage::Free) FailTroubled(lane);
      });
    }
  }

 private:
  using Stage = LaneSeries::Stage;

  template <class Action>
  static void ForEachLane(std::uint32_t bits, Action action) {
    for (; bits != 0; bits &= bits - 1) action(static_cast<std::size_t>(__builtin_ctz(bits)));
  }

  // Hands on what waits and gives free lanes new series. False when there
  // is nothing left to do.
  bool Refill() {
    bool busy = false;
    for (std::size_t lane = 0; lane < series_.size(); ++lane) {
      if (series_[lane].stage == Stage::Handing) Hand(lane);
      if (series_[lane].stage == Stage::Free && !noneLeft_) Claim(lane);
      busy = busy || series_[lane].stage != Stage::Free;
    }
    return busy || !noneLeft_;
  }

  // Waits while every series of the worker waits for room, or none may be
  // claimed yet.
  void AwaitRoom() {
    std::uint32_t first = UINT32_MAX;
    for (const LaneSeries& lane : series_) {
      if (lane.stage == Stage::Handing) first = std::min(first, lane.series);
    }
    if (first == UINT32_MAX) {
      pipeline_.AwaitRoom(nextClaimHint_, kRoomPatience);
    } else {
      pipeline_.AwaitRoom(first, kRoomPatience);
    }
  }

  void Claim(std::size_t lane) {
    const SeriesPipeline::Claim claim = pipeline_.TryClaimSeries();
    noneLeft_ = claim.noneLeft;
    if (claim.series) {
      StartSeries(lane, *claim.series);
    } else if (!noneLeft_) {
      nextClaimHint_ = lastClaimed_ + 1;
    }
  }

  void StartSeries(std::size_t lane, std::uint32_t series) {
    lastClaimed_ = series;
    LaneSeries& s = series_[lane];
    s.series = series;
    s.reaction = 1;
    s.chunk = RoomyChunk(pipeline_, plan_);
    s.setup = SetupFor(plan_.texts(series));
    if (!s.setup->passed) return Fail(lane, "the parameters failed their check");
    if (s.setup->startError) return Fail(lane, *s.setup->startError);
    s.draws = plan_.reactionDraws ? plan_.reactionDraws(series, 1) : plan_.draws(series);
    s.longReaction = false;
    RefillBlock(lane);
    StartFirstReaction(lane);
  }

  std::int64_t ReactionsOf(std::uint32_t series) const {
    return plan_.reactionsOf ? plan_.reactionsOf(series) : plan_.reactionsPerSeries;
  }

  // Reactions that a lane runs before its records go to the caller, after
  // the running one: the rest of its series, or none when each reaction
  // draws from a generator of its own, which the next one must replace.
  double LaterReactionsInLanes(std::int64_t laterInSeries) const {
    return plan_.reactionDraws ? 0 : static_cast<double>(laterInSeries);
  }

  // The next reaction of a lane whose reactions draw from generators of
  // their own: the lanes have set its start where the last one completed.
  void NextReactionDraws(std::size_t lane) {
    LaneSeries& s = series_[lane];
    s.draws = plan_.reactionDraws(s.series, s.reaction);
    lanes_->laterReactions[lane] = 0;
    RefillBlock(lane);
  }

  std::shared_ptr<const SeriesSetup> SetupFor(const ParameterTexts& texts) {
    if (!setup_ || !SameTexts(setup_->texts, texts)) {
      setup_ = std::make_shared<const SeriesSetup>(SetUp(texts, decimalSeparator_));
    }
    return setup_;
  }

  void StartFirstReaction(std::size_t lane) {
    const LaneSeries& s = series_[lane];
    DoubleLanes& l = *lanes_;
    const DoubleStepValues<double>& step = s.setup->values.step;
    l.Y[lane] = s.setup->Y0;
    l.start[lane] = s.setup->Y0;
    l.Asom[lane] = 0;
    l.XValue[lane] = 0;
    l.CarryY[lane] = 0;
    l.laterReactions[lane] = LaterReactionsInLanes(ReactionsOf(s.series) - 1);
    l.recorded[lane] = 0;
    l.M[lane] = step.M;
    l.A1[lane] = step.A1;
    l.A0[lane] = step.A0;
    l.Acrit[lane] = step.Acrit;
    l.inverseA1[lane] = step.inverseA1;
    l.passes[lane] = 0;
    l.checkpoint[lane] = l.firstCheckpoint;
    Activate(lane);
  }

  std::int64_t NextCheckpoint(std::int64_t passes) const {
    return plan_.maxPasses - passes > kPassesPerCheckpoint ? passes + kPassesPerCheckpoint
                                                           : plan_.maxPasses;
  }

  void Activate(std::size_t lane) {
    if (series_[lane].stage != Stage::Running) ++running_;
    series_[lane].stage = Stage::Running;
    lanes_->active[lane] = kAllBits;
  }

  void Deactivate(std::size_t lane) {
    if (series_[lane].stage == Stage::Running) --running_;
    lanes_->active[lane] = 0;
  }

  void Free(std::size_t lane) {
    Deactivate(lane);
    series_[lane].stage = Stage::Free;
    series_[lane].draws.reset();
    series_[lane].setup.reset();
    Park(lane);
  }

  // An inactive lane's place in the prepared draws: its own block, where the
  // gathers of the other lanes' passes may read it.
  void Park(std::size_t lane) {
    lanes_->active[lane] = 0;
    lanes_->next[lane] = static_cast<std::int64_t>(lane * kPassesPerBlock);
    lanes_->end[lane] = lanes_->next[lane] + static_cast<std::int64_t>(kPassesPerBlock);
  }

  void RefillBlock(std::size_t lane) {
    LaneSeries& s = series_[lane];
    const std::size_t passes = plan_.reactionDraws ? kPassesPerReactionBlock : kPassesPerBlock;
    TakeDraws(*s.draws, std::span(s.block).first(2 * passes));
    const std::size_t first = lane * kPassesPerBlock;
    PrepareDoubleDraws(s.block.data(), passes, s.setup->values.exponent, s.setup->values.inverseC0,
                       lanes_->powers + first, lanes_->dTerms + first);
    lanes_->next[lane] = static_cast<std::int64_t>(first);
    lanes_->end[lane] = static_cast<std::int64_t>(first + passes);
  }

  // Before a pass: a new block of draws, or a checkpoint.
  void Service(std::size_t lane) {
    DoubleLanes& l = *lanes_;
    if (l.next[lane] == l.end[lane]) RefillBlock(lane);
    const auto passes = static_cast<std::int64_t>(l.passes[lane]);
    if (l.passes[lane] != l.checkpoint[lane]) return;
    if (passes >= plan_.maxPasses)
      return Fail(lane, ErrorBoxWords(PassLimitError(plan_.maxPasses)));
    series_[lane].longReaction = true;
    if (!pipeline_.Running(series_[lane].series, passes)) return Free(lane);  // abandoned
    l.checkpoint[lane] = static_cast<double>(NextCheckpoint(passes));
  }

  // The pass that met an error again, in plain double, for its message.
  void FailTroubled(std::size_t lane) {
    const DoubleLanes& l = *lanes_;
    const auto at = static_cast<std::size_t>(l.next[lane]);
    const double dDraw = series_[lane].block[2 * (at - lane * kPassesPerBlock) + 1];
    const DoublePassState<double> state{l.Y[lane], l.Asom[lane], l.XValue[lane], l.CarryY[lane]};
    bool completed = false;
    const DoublePassValues<double> values =
        DoublePass(ScalarDoubleArithmetic{}, state, series_[lane].setup->values.step, l.powers[at],
                   l.dTerms[at], completed);
    try {
      RaiseDoublePassError(values, completed, dDraw);
    } catch (const std::exception& error) {
      return Fail(lane, ErrorBoxWords(error));
    }
    // Cannot happen: the vector unit and plain double see the same values.
    throw std::logic_error("the vector unit saw an error that the same values do not show");
  }

  // The rows of the reactions the lane has recorded; the chunk goes to the
  // writer once full, after a long reaction, and at the series' end.
  void TakeRecords(std::size_t lane) {
    LaneSeries& s = series_[lane];
    DoubleLanes& l = *lanes_;
    const std::uint32_t index = plan_.firstSeries + s.series;  // in the whole run
    const double stationaryMean = s.setup->values.stationaryMean;
    const std::size_t first = lane * kRecordsPerLane;
    for (std::size_t at = first; at < first + l.recorded[lane]; ++at, ++s.reaction) {
      const ReactionRow row{.series = index + std::uint64_t{1},
                            .reaction = s.reaction,
                            .reactionTime = l.recordedTime[at],
                            .startLevel = l.recordedStart[at],
                            .completionLevel = l.recordedCompletion[at],
                            .passes = static_cast<std::int64_t>(l.recordedPasses[at]),
                            .stationaryMean = stationaryMean};
      if (plan_.withRows) s.rowWriter.Append(s.chunk.rows, row);
      if (plan_.withRowValues) s.chunk.values.push_back(row);
      s.chunk.figures.push_back({l.recordedTime[at], stationaryMean});
    }
    l.recorded[lane] = 0;
    if (s.reaction > ReactionsOf(s.series)) return Finish(lane, std::nullopt);
    if (plan_.reactionDraws) NextReactionDraws(lane);
    const bool wasLong = std::exchange(s.longReaction, false);
    if (s.chunk.figures.size() >= kReactionsPerChunk || wasLong) Handover(lane, false);
    if (wasLong && s.stage != Stage::Free) pipeline_.Running(s.series, 0);
  }

  void Fail(std::size_t lane, std::string message) {
    LaneSeries& s = series_[lane];
    Finish(lane, ReactionFailure{plan_.firstSeries + s.series, s.reaction, std::move(message)});
  }

  // Sends the chunk, then finishes the series.
  void Finish(std::size_t lane, std::optional<ReactionFailure> failure) {
    series_[lane].failure = std::move(failure);
    Handover(lane, true);
  }

  // Hands the lane's chunk to the writer, now or, held back, later; the lane
  // waits meanwhile.
  void Handover(std::size_t lane, bool finishing) {
    series_[lane].finishing = finishing;
    Deactivate(lane);
    series_[lane].stage = Stage::Handing;
    Hand(lane);
  }

  void Hand(std::size_t lane) {
    LaneSeries& s = series_[lane];
    switch (pipeline_.TryAdd(s.series, s.chunk)) {
      case SeriesPipeline::Handover::HeldBack:
        return;
      case SeriesPipeline::Handover::Unwanted:
        return Free(lane);
      case SeriesPipeline::Handover::Taken:
        break;
    }
    if (s.finishing) {
      pipeline_.Finish(s.series, std::move(s.failure));
      s.failure.reset();
      return Free(lane);
    }
    s.chunk = RoomyChunk(pipeline_, plan_);
    Activate(lane);
  }

  const SeriesPlan& plan_;
  std::string_view decimalSeparator_;
  SeriesPipeline& pipeline_;
  std::unique_ptr<DoubleLanes> lanes_;
  std::vector<LaneSeries> series_;  // one a lane
  std::size_t running_ = 0;         // lanes being stepped
  bool noneLeft_ = false;           // the pipeline wants no more series
  std::uint32_t lastClaimed_ = 0;
  std::uint32_t nextClaimHint_ = 0;           // the series a claim waits for
  std::shared_ptr<const SeriesSetup> setup_;  // of the latest texts
};

}  // namespace

void RunDoubleSeries(const SeriesPlan& plan, std::string_view decimalSeparator,
                     SeriesPipeline& pipeline) {
  DoubleSeriesWorker(plan, decimalSeparator, pipeline).Run();
}

}  // namespace inhibition::study
