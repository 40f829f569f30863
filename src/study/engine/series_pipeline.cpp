/*
 * Keeps claimed series in a ring of slots under one mutex: workers append chunks and finish a
 * slot, and the writer empties slots in series order and closes them. held_ counts the bytes
 * queued, and it holds back workers of every series but head_, the one being written. Two
 * condition variables separate the sides: workers wait for room, the writer for output or an end.
 * Lowering wantedBefore_ ends the run, because an unwanted series never waits.
 */
#include "study/engine/series_pipeline.h"

#include <algorithm>

namespace inhibition::study {

std::string ReactionFailure::Line() const {
  // Widened before adding 1, so that the highest 32-bit index does not wrap to 0.
  return "series " + std::to_string(seriesIndex + std::uint64_t{1}) + ", reaction " +
         std::to_string(reaction) + ": " + message;
}

namespace {

// The memory a chunk takes, with the room it has kept.
std::size_t Bytes(const SeriesChunk& chunk) {
  return sizeof chunk + chunk.rows.capacity() + chunk.trace.capacity() +
         chunk.times.capacity() * sizeof(double) + chunk.values.capacity() * sizeof(ReactionRow);
}

}  // namespace

// The writer and the workers hold the lock for a few hundred nanoseconds at
// a time, tens of thousands of times a run: a thread that finds it held
// tries again for a while before it sleeps, since sleeping and being woken
// cost far more than the wait (a double-precision sweep of 10000 x 300
// switched threads 1547 times on one job and 3041 on two with std::mutex
// alone; about 110 and 450 times so, with the slots reused; two jobs took a
// fifth less wall-clock time).
std::unique_lock<std::mutex> SeriesPipeline::Locked() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  for (int attempt = 0; attempt < kLockAttempts && !lock.owns_lock(); ++attempt) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    lock.try_lock();
  }
  if (!lock.owns_lock()) lock.lock();
  return lock;
}

SeriesPipeline::Slot* SeriesPipeline::ClaimedSlot(std::uint64_t series) {
  return series >= writtenBefore_ && series < nextToClaim_ ? &SlotOf(series) : nullptr;
}

std::uint32_t SeriesPipeline::OpenSlot() {
  if (nextToClaim_ - writtenBefore_ == slots_.size()) {
    std::vector<Slot> wider(2 * slots_.size());
    for (std::uint64_t series = writtenBefore_; series < nextToClaim_; ++series) {
      // Each series moves to its place modulo the new size: going from 16 to 32 slots, series 5
      // stays at 5 and series 20 moves from 4 to 20.
      wider[series & (wider.size() - 1)] = std::move(SlotOf(series));
    }
    slots_.swap(wider);
  }
  return static_cast<std::uint32_t>(nextToClaim_++);
}

void SeriesPipeline::CloseSlot(std::uint64_t series) {
  Slot& slot = SlotOf(series);
  slot.chunks.clear();
  slot.finished = false;
  slot.failure.reset();
  slot.runningPasses = 0;
  writtenBefore_ = series + 1;
}

std::optional<std::uint32_t> SeriesPipeline::ClaimSeries() {
  std::unique_lock lock = Locked();
  workersWake_.wait(lock, [this] { return !MustWait(nextToClaim_); });
  if (!Wanted(nextToClaim_)) {
    return std::nullopt;
  }
  return OpenSlot();
}

bool SeriesPipeline::Add(std::uint32_t series, SeriesChunk chunk) {
  std::unique_lock lock = Locked();
  // The limit is tested before the chunk is counted, so held_ may pass it by the chunks added
  // last.
  workersWake_.wait(lock, [&] { return !MustWait(series); });
  if (!Wanted(series)) {
    return false;
  }
  held_ += Bytes(chunk);
  SlotOf(series).chunks.push_back(std::move(chunk));
  if (WriterNeeded()) writerWake_.notify_one();
  return true;
}

SeriesPipeline::Claim SeriesPipeline::TryClaimSeries() {
  const std::unique_lock lock = Locked();
  if (!Wanted(nextToClaim_)) return {std::nullopt, true};
  if (MustWait(nextToClaim_)) return {};
  return {OpenSlot(), false};
}

SeriesPipeline::Handover SeriesPipeline::TryAdd(std::uint32_t series, SeriesChunk& chunk) {
  const std::unique_lock lock = Locked();
  if (!Wanted(series)) return Handover::Unwanted;
  if (MustWait(series)) return Handover::HeldBack;
  held_ += Bytes(chunk);
  // The caller's chunk is moved from only here; on the other two outcomes it is untouched and can
  // be offered again.
  SlotOf(series).chunks.push_back(std::move(chunk));
  if (WriterNeeded()) writerWake_.notify_one();
  return Handover::Taken;
}

void SeriesPipeline::AwaitRoom(std::uint32_t series, std::chrono::milliseconds patience) {
  std::unique_lock lock = Locked();
  workersWake_.wait_for(lock, patience, [&] { return !MustWait(series); });
}

SeriesChunk SeriesPipeline::SpareChunk() {
  const std::unique_lock lock = Locked();
  if (spares_.empty()) return {};
  SeriesChunk spare = std::move(spares_.back());
  spares_.pop_back();
  spareBytes_ -= Bytes(spare);
  return spare;
}

// Must be the worker's last call for the series: once the writer closes the slot, the ring may
// give it to a later series.
void SeriesPipeline::Finish(std::uint32_t series, std::optional<ReactionFailure> failure) {
  const std::unique_lock lock = Locked();
  Slot& slot = SlotOf(series);
  slot.finished = true;
  slot.runningPasses = 0;
  if (failure && afterFailure_ == AfterFailure::EndRun) {
    // If series 5 fails, 6 and later are unwanted while 0 to 5 still run; a later failure of
    // series 3 lowers the bound to 4.
    wantedBefore_ = std::min<std::uint64_t>(wantedBefore_, series + std::uint64_t{1});
    workersWake_.notify_all();
  }
  slot.failure = std::move(failure);
  // The writer waits for nothing more once no series is left to run.
  if (slot.failure || nextToClaim_ >= wantedBefore_ || WriterNeeded()) writerWake_.notify_one();
}

bool SeriesPipeline::Running(std::uint32_t series, std::int64_t passes) {
  const std::unique_lock lock = Locked();
  SlotOf(series).runningPasses = passes;
  return Wanted(series);
}

SeriesPipeline::Taken SeriesPipeline::Take(std::uint32_t series,
                                           std::chrono::milliseconds patience) {
  std::unique_lock lock = Locked();
  if (head_ != series) {
    head_ = series;
    // The new head is exempt from the limit, so its worker, perhaps asleep over it, has to look
    // again.
    workersWake_.notify_all();
  }
  const auto ready = [&] {
    // A series not yet claimed has no slot of its own, and its place in the ring may belong to
    // another series.
    const Slot* slot = ClaimedSlot(series);
    return aborted_ || (slot != nullptr && (!slot->chunks.empty() || slot->finished));
  };
  Taken taken;
  const bool woken = writerWake_.wait_for(lock, patience, ready);
  if (aborted_) std::rethrow_exception(aborted_);
  // Nothing came in time: the writer gets only the pass count and can show progress before it asks
  // again.
  if (!woken) {
    const Slot* slot = ClaimedSlot(series);
    taken.runningPasses = slot != nullptr ? slot->runningPasses : 0;
    return taken;
  }
  Slot& slot = SlotOf(series);
  taken.runningPasses = slot.runningPasses;
  for (SeriesChunk& chunk : slot.chunks) {
    // Matches what was added to held_, as a queued chunk's capacities do not change.
    held_ -= Bytes(chunk);
    taken.chunks.push_back(std::move(chunk));
  }
  slot.chunks.clear();
  taken.finished = slot.finished;
  if (taken.finished) {
    taken.failure = std::move(slot.failure);
    CloseSlot(series);
  }
  // held_ may have dropped below the limit, which can free several waiting workers at once.
  workersWake_.notify_all();
  return taken;
}

void SeriesPipeline::Recycle(std::vector<SeriesChunk> written) {
  for (SeriesChunk& chunk : written) chunk.Clear();
  const std::unique_lock lock = Locked();
  for (SeriesChunk& chunk : written) {
    const std::size_t bytes = Bytes(chunk);
    // Chunks that do not fit stay in `written` and are freed with it, after the lock is released.
    if (spareBytes_ + bytes > kSpareBytes) continue;
    spareBytes_ += bytes;
    spares_.push_back(std::move(chunk));
  }
}

void SeriesPipeline::Stop() {
  const std::unique_lock lock = Locked();
  // With 0 no series is wanted, so every wait of a worker ends and its call reports that.
  wantedBefore_ = 0;
  workersWake_.notify_all();
}

void SeriesPipeline::Abort(std::exception_ptr error) {
  const std::unique_lock lock = Locked();
  wantedBefore_ = 0;
  // The first error is kept; later ones are dropped.
  if (!aborted_) aborted_ = std::move(error);
  workersWake_.notify_all();
  writerWake_.notify_one();
}

}  // namespace inhibition::study
