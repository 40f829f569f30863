#include "study/engine/lane_batch.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "model/reaction.h"
#include "model/uniform_source.h"
#include "series/error_box_text.h"
#include "study/engine/double_engine.h"
#include "study/engine/extended_engine.h"
#include "study/engine/precision.h"
#include "study/engine/reaction_draws.h"
#include "study/engine/series_runner.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

// How long a worker whose series all wait for room waits before it looks again.
constexpr std::chrono::milliseconds kRoomPatience{10};

// The passes at which a reaction that has made `passes` meets its next
// checkpoint: every kPassesPerCheckpoint, and at the most it may make.
std::int64_t NextCheckpoint(std::int64_t passes, std::int64_t maxPasses) {
  return maxPasses - passes > kPassesPerCheckpoint ? passes + kPassesPerCheckpoint : maxPasses;
}

bool SameTexts(const ParameterInput& a, const ParameterInput& b) {
  return std::all_of(kParameterOrder.begin(), kParameterOrder.end(),
                     [&](ParameterId id) { return a.Text(id) == b.Text(id); });
}

// The setup of an engine for a series' texts, kept with them.
template <class Engine>
struct TextsSetup {
  ParameterTexts texts;
  typename Engine::Setup setup;
};

// A lane's series, beside what the engine holds of it.
template <class Engine>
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
  std::shared_ptr<const TextsSetup<Engine>> setup;
  std::unique_ptr<UniformSource> draws;  // of the series, unless each reaction has its own
  // The lane's generator, seeded again for each series, when the plan
  // gives the series' seeds.
  std::unique_ptr<MersenneUniformSource> seededDraws;
  std::unique_ptr<ReactionDraws> reactionDraws;  // kept for the lane's later series
  bool longReaction = false;                     // the running reaction has reached a checkpoint
  // While handing: whether the series ends once the chunk is taken, and how.
  bool finishing = false;
  std::optional<ReactionFailure> failure;
  SeriesChunk chunk;
  CsvRowWriter rowWriter;
};

template <class Engine>
class LaneSeriesWorker {
 public:
  LaneSeriesWorker(const SeriesPlan& plan, std::string_view decimalSeparator,
                   SeriesPipeline& pipeline, Engine& engine)
      : plan_(plan),
        decimalSeparator_(decimalSeparator),
        pipeline_(pipeline),
        engine_(engine),
        series_(engine.LaneCount()) {}

  void Run() {
    while (Refill()) {
      if (running_ == 0) {
        AwaitRoom();
        continue;
      }
      const LaneEvents events = engine_.Step();
      // The records of the lanes to be served, and of long reactions, whose
      // rows go out at once; the other lanes' wait while they have room.
      ForEachLane(events.recordsDue | events.due | events.troubled | LongReactionLanes(),
                  [this](std::size_t lane) {
                    if (engine_.Records().count[lane] > 0) TakeRecords(lane);
                  });
      // Lanes whose records ended their series, or whose series is no
      // longer wanted, have nothing left to do.
      ForEachLane(events.due, [this](std::size_t lane) {
        if (series_[lane].stage != Stage::Free) Service(lane);
      });
      ForEachLane(events.troubled, [this](std::size_t lane) {
        if (series_[lane].stage != Stage::Free) Fail(lane, engine_.TroubleWords(lane));
      });
    }
  }

 private:
  using Stage = typename LaneSeries<Engine>::Stage;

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

  std::uint32_t LongReactionLanes() const {
    std::uint32_t lanes = 0;
    for (std::size_t lane = 0; lane < series_.size(); ++lane) {
      if (series_[lane].longReaction) lanes |= std::uint32_t{1} << lane;
    }
    return lanes;
  }

  // Waits while every series of the worker waits for room, or none may be
  // claimed yet.
  void AwaitRoom() {
    std::uint32_t first = UINT32_MAX;
    for (const LaneSeries<Engine>& lane : series_) {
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
    LaneSeries<Engine>& s = series_[lane];
    s.series = series;
    s.reaction = 1;
    s.chunk = RoomyChunk(pipeline_, plan_);
    s.setup = SetupFor(plan_.texts(series));
    if (s.setup->setup.failure) return Fail(lane, *s.setup->setup.failure);
    s.longReaction = false;
    // Reactions that a lane runs before its records go to the worker, after
    // the running one: the rest of its series, or none when each reaction
    // draws from a generator of its own, which the next one must replace.
    if (plan_.reactionSeed) {
      if (!s.reactionDraws) s.reactionDraws = std::make_unique<ReactionDraws>(*plan_.reactionSeed);
      s.reactionDraws->Begin(series, 1);
      engine_.Start(lane, s.setup->setup, *s.reactionDraws, 0);
    } else {
      engine_.Start(lane, s.setup->setup, DrawsOf(s), static_cast<double>(ReactionsOf(series) - 1));
    }
    Activate(lane);
  }

  // The generator that a series starts with. With the plan's seeds, the
  // generators of this series and of the fifteen after it are seeded at
  // once, since a worker's next series are mostly those.
  UniformSource& DrawsOf(LaneSeries<Engine>& s) {
    if (!plan_.seeds) {
      s.draws = plan_.draws(s.series);
      return *s.draws;
    }
    if (!streamsSeeded_ || s.series - streamsFirst_ >= SeededStreams::kMostStreams) {
      std::array<std::uint32_t, SeededStreams::kMostStreams> seeds{};
      for (std::uint32_t i = 0; i < seeds.size(); ++i) seeds[i] = plan_.seeds(s.series + i);
      streams_->Seed(seeds);
      streamsFirst_ = s.series;
      streamsSeeded_ = true;
    }
    if (!s.seededDraws) s.seededDraws = std::make_unique<MersenneUniformSource>();
    s.seededDraws->Seed(*streams_, s.series - streamsFirst_);
    return *s.seededDraws;
  }

  std::int64_t ReactionsOf(std::uint32_t series) const {
    return plan_.reactionsOf ? plan_.reactionsOf(series) : plan_.reactionsPerSeries;
  }

  std::shared_ptr<const TextsSetup<Engine>> SetupFor(const ParameterTexts& texts) {
    if (!setup_ || !SameTexts(setup_->texts, texts)) {
      setup_ = std::make_shared<const TextsSetup<Engine>>(
          TextsSetup<Engine>{texts, Engine::SetUp(texts, decimalSeparator_)});
    }
    return setup_;
  }

  void Activate(std::size_t lane) {
    if (series_[lane].stage != Stage::Running) ++running_;
    series_[lane].stage = Stage::Running;
    engine_.SetActive(lane, true);
  }

  void Deactivate(std::size_t lane) {
    if (series_[lane].stage == Stage::Running) --running_;
    engine_.SetActive(lane, false);
  }

  void Free(std::size_t lane) {
    Deactivate(lane);
    series_[lane].stage = Stage::Free;
    engine_.Park(lane);
    series_[lane].draws.reset();
    series_[lane].setup.reset();
  }

  // Before a pass: new draws, or a checkpoint.
  void Service(std::size_t lane) {
    if (!engine_.CheckpointDue(lane)) return;
    const std::int64_t passes = engine_.Passes(lane);
    if (passes >= plan_.maxPasses)
      return Fail(lane, ErrorBoxWords(PassLimitError(plan_.maxPasses)));
    series_[lane].longReaction = true;
    if (!pipeline_.Running(series_[lane].series, passes)) return Free(lane);  // abandoned
    engine_.SetCheckpoint(lane, NextCheckpoint(passes, plan_.maxPasses));
  }

  // The rows of the reactions the lane has recorded; the chunk goes to the
  // writer once full, after a long reaction, and at the series' end.
  void TakeRecords(std::size_t lane) {
    LaneSeries<Engine>& s = series_[lane];
    LaneRecords& records = engine_.Records();
    const std::uint32_t index = plan_.firstSeries + s.series;  // in the whole run
    const double stationaryMean = s.setup->setup.stationaryMean;
    const std::size_t first = lane * kRecordsPerLane;
    const std::size_t end = first + records.count[lane];
    if (plan_.withRows || plan_.withRowValues) {
      for (std::size_t at = first; at < end; ++at) {
        const ReactionRow row{.series = index + std::uint64_t{1},
                              .reaction = s.reaction + static_cast<std::int64_t>(at - first),
                              .reactionTime = records.time[at],
                              .startLevel = records.start[at],
                              .completionLevel = records.completion[at],
                              .passes = static_cast<std::int64_t>(records.passes[at]),
                              .stationaryMean = stationaryMean};
        if (plan_.withRows) s.rowWriter.Append(s.chunk.rows, row);
        if (plan_.withRowValues) s.chunk.values.push_back(row);
      }
    }
    s.chunk.times.insert(s.chunk.times.end(), records.time + first, records.time + end);
    s.chunk.stationaryMean = stationaryMean;
    s.reaction += static_cast<std::int64_t>(end - first);
    records.count[lane] = 0;
    if (s.reaction > ReactionsOf(s.series)) return Finish(lane, std::nullopt);
    if (plan_.reactionSeed) {
      s.reactionDraws->Begin(s.series, s.reaction);
      engine_.UseDraws(lane, *s.reactionDraws);
    }
    const bool wasLong = std::exchange(s.longReaction, false);
    if (s.chunk.times.size() >= kReactionsPerChunk || wasLong) Handover(lane, false);
    if (wasLong && s.stage != Stage::Free) pipeline_.Running(s.series, 0);
  }

  void Fail(std::size_t lane, std::string message) {
    LaneSeries<Engine>& s = series_[lane];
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
    LaneSeries<Engine>& s = series_[lane];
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
  Engine& engine_;
  std::vector<LaneSeries<Engine>> series_;  // one a lane
  std::size_t running_ = 0;                 // lanes being stepped
  bool noneLeft_ = false;                   // the pipeline wants no more series
  std::uint32_t lastClaimed_ = 0;
  std::uint32_t nextClaimHint_ = 0;                  // the series a claim waits for
  std::shared_ptr<const TextsSetup<Engine>> setup_;  // of the latest texts
  // The generators of series streamsFirst_ on, seeded side by side.
  std::unique_ptr<SeededStreams> streams_ = std::make_unique<SeededStreams>();
  std::uint32_t streamsFirst_ = 0;
  bool streamsSeeded_ = false;
};

template <class Engine>
void RunWith(Engine& engine, const SeriesPlan& plan, std::string_view decimalSeparator,
             SeriesPipeline& pipeline) {
  LaneSeriesWorker<Engine>(plan, decimalSeparator, pipeline, engine).Run();
}

}  // namespace

void RunLaneSeries(const SeriesPlan& plan, std::string_view decimalSeparator,
                   SeriesPipeline& pipeline) {
  const std::int64_t firstCheckpoint = NextCheckpoint(0, plan.maxPasses);
  if (plan.precision == Precision::Double) {
    // Rows need the whole records; the summary takes the times alone.
    DoubleEngine engine(firstCheckpoint, !plan.withRows && !plan.withRowValues);
    RunWith(engine, plan, decimalSeparator, pipeline);
  } else {
    ExtendedEngine engine(firstCheckpoint);
    RunWith(engine, plan, decimalSeparator, pipeline);
  }
}

}  // namespace inhibition::study
