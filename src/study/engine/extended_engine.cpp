/*
 * Steps a few series in turn, one pass of each per round, and buffers the reactions they complete.
 * SetUp checks a series' texts once, Start loads a lane from the result, and Step runs rounds
 * until some lane needs the caller. The caller then empties the lane's records, moves its
 * checkpoint or deactivates it before stepping again. Each lane has its own state and draws, while
 * the record arrays and the mask of active lanes are shared.
 */
#include "study/engine/extended_engine.h"

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>

#include "series/error_box_text.h"
#include "series/reaction_session.h"
#include "study/common/parameter_check.h"
#include "study/common/stream_ports.h"
#include "study/engine/session_click.h"

namespace inhibition::study {
namespace {

// A reaction's W and D steps; false when they met an error, whose words
// `trouble` then holds.
bool Pass(const ExtendedStepValues& values, PreparedDraws& draws, ReactionState& state,
          std::string& trouble) {
  try {
    ExtendedWStep(values, draws.Take(), state);
    ExtendedDStep(values, draws.Take(), state);
    return true;
  } catch (const std::bad_alloc&) {
    throw;  // no error of the reaction: the run cannot go on
  } catch (const std::exception& error) {
    trouble = ErrorBoxWords(error);
    return false;
  }
}

}  // namespace

ExtendedEngine::Setup ExtendedEngine::SetUp(const ParameterTexts& texts,
                                            std::string_view decimalSeparator) {
  Setup setup;
  const CheckedTexts checked = CheckTexts(texts, decimalSeparator);
  setup.parameters = checked.parameters;
  if (checked.passed) {
    const ModelParameters& p = setup.parameters;
    // The cast keeps the whole expression in long double: A1 = 2, A0 = 4 and Acrit = 10 give 2 / 4
    // * 10 + 10 = 15.
    const long double mean = static_cast<long double>(p.A1) / p.A0 * p.Acrit + p.Acrit;
    // A mean of 1e308 fits a double but twice that does not, so such parameters go on to the
    // session below as well.
    if (std::isfinite(static_cast<double>(mean * 2)) && std::isfinite(static_cast<double>(mean))) {
      setup.stationaryMean = static_cast<double>(mean);
      return setup;
    }
  }
  // The first reaction ends at its start: it runs as the window runs it,
  // which says how.
  RepeatedMessages messages;
  ReactionSession session(
      {.input = texts, .reporter = messages, .keeping = PointKeeping::StartOnly},
      std::string(decimalSeparator));
  setup.failure = ClickFailure(session);
  if (!setup.failure) {
    throw std::logic_error("a reaction ran whose parameters or start the batch refused");
  }
  return setup;
}

void ExtendedEngine::Start(std::size_t index, const Setup& setup, UniformSource& draws,
                           double laterReactions) {
  Lane& lane = lanes_[index];
  lane.values = ExtendedValuesOf(setup.parameters, path_);
  lane.state = ReactionState{};
  lane.state.Y = setup.parameters.Y0;
  lane.start = lane.state.Y;
  lane.laterReactions = laterReactions;
  lane.checkpoint = firstCheckpoint_;
  records_.count[index] = 0;
  // Bind reads the exponent, inverseC0 and path from lane.values, so these must be set first.
  Bind(lane, draws);
  SetActive(index, true);
}

void ExtendedEngine::UseDraws(std::size_t index, UniformSource& draws) {
  // After a Start with 0 later reactions, Record leaves this at -1; back at 0, the next completion
  // is reported at once, before another reaction can use these draws.
  lanes_[index].laterReactions = 0;
  Bind(lanes_[index], draws);
}

void ExtendedEngine::Bind(Lane& lane, UniformSource& draws) {
  lane.draws.Bind(draws, lane.values.exponent, lane.values.inverseC0,
                  lane.values.path == TermPath::Fast);
}

void ExtendedEngine::SetActive(std::size_t lane, bool active) {
  const std::uint32_t bit = std::uint32_t{1} << lane;
  active_ = active ? active_ | bit : active_ & ~bit;
}

LaneEvents ExtendedEngine::Step() {
  LaneEvents events;
  // At least one lane must be active, or neither return is reached.
  for (;;) {
    ForEachLane(active_, [&](std::size_t lane) {
      if (CheckpointDue(lane)) events.due |= std::uint32_t{1} << lane;
    });
    // Returns before any lane steps; a checkpoint left unmoved would be due again on the next
    // call.
    if (events.due != 0) return events;
    // A pass of each lane in turn: their chains are independent, so the
    // processor runs them side by side.
    ForEachLane(active_, [&](std::size_t index) {
      Lane& lane = lanes_[index];
      // An error does not cut the round short: the other lanes still make their pass, so one call
      // can report several lanes.
      if (!Pass(lane.values, lane.draws, lane.state, lane.trouble)) {
        events.troubled |= std::uint32_t{1} << index;
      } else if (Completed(lane.values, lane.state)) {
        if (Record(index)) events.recordsDue |= std::uint32_t{1} << index;
      }
    });
    if (events.troubled != 0 || events.recordsDue != 0) return events;
  }
}

bool ExtendedEngine::Record(std::size_t index) {
  Lane& lane = lanes_[index];
  ReactionState& s = lane.state;
  // Lane 2 with 5 records writes at 2 * kRecordsPerLane + 5. A full lane must be emptied before it
  // steps again, or the index runs into the next lane's records.
  const std::size_t at = index * kRecordsPerLane + records_.count[index]++;
  records_.time[at] = s.XValue;
  records_.completion[at] = s.CarryY;
  records_.passes[at] = static_cast<double>(s.N);
  records_.start[at] = lane.start;
  // Judged before the decrement below: 2 later reactions give false, false, true, unless the
  // records fill up sooner.
  const bool ready = records_.count[index] == kRecordsPerLane || lane.laterReactions == 0;
  // The next reaction of the series starts where this one completed.
  s.Y = s.CarryY;
  s.Asom = 0;
  s.XValue = 0;
  s.N = 0;
  lane.start = s.Y;
  lane.checkpoint = firstCheckpoint_;
  lane.laterReactions -= 1;
  return ready;
}

}  // namespace inhibition::study
