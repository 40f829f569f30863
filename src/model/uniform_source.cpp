#include "model/uniform_source.h"

#include <atomic>

namespace inhibition {
namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kUpperBit = 0x80000000u;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;

std::uint32_t Twisted(std::uint32_t word, std::uint32_t next, std::uint32_t shifted) {
  const std::uint32_t joined = (word & kUpperBit) | (next & ~kUpperBit);
  return shifted ^ (joined >> 1) ^ ((0u - (joined & 1u)) & kMatrix);
}

std::uint32_t Tempered(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  return y ^ (y >> 18);
}

// Serials go to each thread in ranges, so that threads filling small blocks
// at a high rate do not contend for one counter. 0 is no serial.
constexpr std::uint64_t kSerialsPerRange = std::uint64_t{1} << 16;
std::atomic<std::uint64_t> gSerialRanges{0};
thread_local std::uint64_t tNextSerial = 0;
thread_local std::uint64_t tSerialsEnd = 0;

std::uint64_t NewSerial() {
  if (tNextSerial == tSerialsEnd) {
    tNextSerial = gSerialRanges.fetch_add(kSerialsPerRange, std::memory_order_relaxed) + 1;
    tSerialsEnd = tNextSerial + kSerialsPerRange;
  }
  return tNextSerial++;
}

}  // namespace

void BlockUniformSource::Fill() {
  MakeDraws(block_);
  next_ = 0;
  serial_ = NewSerial();
}

void MersenneUniformSource::Seed(std::uint32_t seed) {
  words_[0] = seed;
  for (int i = 1; i < kWords; ++i) {
    const std::uint32_t previous = words_[i - 1];
    words_[i] = 1812433253u * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
  }
  DropDrawsAhead();
}

// Twisted in three runs, so that none reads a word written in the same run,
// then tempered.
void MersenneUniformSource::MakeDraws(std::span<double> block) {
  int i = 0;
  for (; i < kWords - kShift; ++i)
    words_[i] = Twisted(words_[i], words_[i + 1], words_[i + kShift]);
  for (; i < kWords - 1; ++i) {
    words_[i] = Twisted(words_[i], words_[i + 1], words_[i + kShift - kWords]);
  }
  words_[kWords - 1] = Twisted(words_[kWords - 1], words_[0], words_[kShift - 1]);
  for (i = 0; i < kWords; ++i) block[i] = UniformFromBits(Tempered(words_[i]));
}

}  // namespace inhibition
