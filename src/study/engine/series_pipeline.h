#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "study/formats/csv_rows.h"

namespace inhibition::study {

// Output that workers may hold back while they run ahead of the writer, in
// bytes of memory that its chunks take.
inline constexpr std::size_t kHeldBackLimit = std::size_t{32} << 20;
// How long the writer waits for a chunk before it shows its progress.
inline constexpr std::chrono::milliseconds kProgressInterval{100};
// Output held back at which workers wake the writer. Below it the writer
// takes what is there at its next progress interval, or when a series ends
// with none left to run: it does not wake for every chunk.
inline constexpr std::size_t kWriterWakeBytes = std::size_t{1} << 20;
// Room of written chunks kept for workers to fill again, so that the room of
// a chunk is not allocated, and its pages touched, for every chunk.
inline constexpr std::size_t kSpareBytes = std::size_t{2} << 20;

// A reaction that ended with an error instead of a row.
struct ReactionFailure {
  std::uint32_t seriesIndex = 0;  // from 0
  std::int64_t reaction = 0;      // its reaction number
  std::string message;

  // "series S, reaction R: " and the message, S counted from 1.
  std::string Line() const;
};

// The output of consecutive reactions of one series, or of a part of one
// long reaction's trace lines.
struct SeriesChunk {
  std::string rows;                      // CSV rows
  std::string trace;                     // trace lines, empty without a trace
  std::vector<double> times;             // the reaction time of each row, for the summary
  std::vector<ReactionRow> values = {};  // the rows as values, when they are wanted so
  double stationaryMean = 0;             // of the series, the same in every row

  // Empties the chunk and keeps its room.
  void Clear() {
    rows.clear();
    trace.clear();
    times.clear();
    values.clear();
  }
};

// What a failed series does to the series after it.
enum class AfterFailure {
  EndRun,  // they are not wanted
  GoOn,    // they run: each tells its own outcome
};

// Hands the chunks of many series, made by several workers at once, to one
// writer in series order. Workers claim series in order. Chunks of the series
// being written pass at once; a worker that runs ahead of it waits while the
// chunks held back exceed a limit, so memory stays bounded however long the
// run. By default a failed series ends the run after it.
class SeriesPipeline {
 public:
  SeriesPipeline(std::uint32_t seriesCount, std::size_t heldBackLimit,
                 AfterFailure afterFailure = AfterFailure::EndRun)
      : wantedBefore_(seriesCount), limit_(heldBackLimit), afterFailure_(afterFailure) {}

  // Worker side. The next series to run; nullopt when none is wanted.
  std::optional<std::uint32_t> ClaimSeries();
  // False when the series is no longer wanted: its worker stops it.
  bool Add(std::uint32_t series, SeriesChunk chunk);
  // An empty chunk to fill: one already written, with its room, if any.
  SeriesChunk SpareChunk();
  void Finish(std::uint32_t series, std::optional<ReactionFailure> failure);
  // At a checkpoint of a long reaction of `series`, and with 0 once it has
  // ended: the passes it has run, for the progress bar. False when the
  // series is no longer wanted: its worker abandons the reaction.
  bool Running(std::uint32_t series, std::int64_t passes);

  // Worker side, for a worker that runs several series at once: it must not
  // wait while one of them is the series being written, so these never wait.
  struct Claim {
    std::optional<std::uint32_t> series;  // none: see noneLeft
    bool noneLeft = false;                // false: none may be claimed yet
  };
  Claim TryClaimSeries();
  enum class Handover { Taken, HeldBack, Unwanted };
  // Adds the chunk, as Add, unless the series would have to wait
  // (HeldBack: the chunk stays with the caller) or is no longer wanted.
  Handover TryAdd(std::uint32_t series, SeriesChunk& chunk);
  // Waits, at most `patience`, until `series` may go on or is no longer
  // wanted.
  void AwaitRoom(std::uint32_t series, std::chrono::milliseconds patience);

  // Writer side: the chunks of `series` ready within `patience`, whether
  // that series has finished (and how), and the passes of its long reaction
  // running, if any.
  struct Taken {
    std::vector<SeriesChunk> chunks;
    bool finished = false;
    std::optional<ReactionFailure> failure;
    std::int64_t runningPasses = 0;
  };
  Taken Take(std::uint32_t series, std::chrono::milliseconds patience);
  // Chunks written, to be filled again; the pipeline keeps a few.
  void Recycle(std::vector<SeriesChunk> written);

  // No series is wanted any more: workers stop at their next step.
  void Stop();
  // A worker could not go on (memory ran out): the run stops, and the
  // writer's next Take throws `error`.
  void Abort(std::exception_ptr error);

 private:
  struct Slot {
    std::deque<SeriesChunk> chunks;
    bool finished = false;
    std::optional<ReactionFailure> failure;
    std::int64_t runningPasses = 0;
  };

  // The lock of the pipeline's state, tried kLockAttempts times, a pause
  // apart (a microsecond or two), before the thread sleeps on it.
  std::unique_lock<std::mutex> Locked();
  static constexpr int kLockAttempts = 100;

  bool Wanted(std::uint64_t series) const { return series < wantedBefore_; }
  bool MustWait(std::uint64_t series) const {
    return series != head_ && held_ > limit_ && Wanted(series);
  }
  // Whether the writer should take the output held back now rather than at
  // its next progress interval.
  bool WriterNeeded() const { return held_ >= kWriterWakeBytes || held_ > limit_; }

  std::mutex mutex_;
  std::condition_variable workersWake_;
  std::condition_variable writerWake_;
  // The slots of the series claimed and not yet written, from writtenBefore_
  // to nextToClaim_: series are claimed in order and written in order, so
  // they lie in a ring whose size is a power of two, the slot of series s at
  // s modulo its size. Slots written are opened again with their room: their
  // memory is not freed by the writer's thread into a worker's heap, whose
  // lock the worker takes at the same time, and no tree is searched under
  // the pipeline's lock.
  Slot& SlotOf(std::uint64_t series) { return slots_[series & (slots_.size() - 1)]; }
  Slot* ClaimedSlot(std::uint64_t series);  // null unless claimed and not yet written
  std::uint32_t OpenSlot();                 // claims nextToClaim_
  void CloseSlot(std::uint64_t series);     // the first not yet written

  std::vector<Slot> slots_ = std::vector<Slot>(16);
  std::uint64_t writtenBefore_ = 0;
  std::vector<SeriesChunk> spares_;  // written and emptied
  std::size_t spareBytes_ = 0;       // their Bytes(), at most kSpareBytes
  std::uint64_t nextToClaim_ = 0;
  std::uint64_t wantedBefore_;  // series from this one on are not run
  std::uint64_t head_ = 0;      // the series being written
  std::size_t held_ = 0;        // bytes of the chunks not yet taken
  std::size_t limit_;
  AfterFailure afterFailure_;
  std::exception_ptr aborted_;  // what ended a worker, for the writer
};

// Stops the pipeline's workers when the writer leaves, also by an exception,
// so that they can be joined.
struct StopOnExit {
  SeriesPipeline& pipeline;
  ~StopOnExit() { pipeline.Stop(); }
};

}  // namespace inhibition::study
