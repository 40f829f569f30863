#include "model/uniform_source.h"

#include <atomic>

#include "model/prepared_draws.h"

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

// The block after `words`: twisted in three runs, so that none reads a word
// written in the same run, then tempered, in loops the compiler vectorises.
[[gnu::always_inline]] inline void TwistAndTemperIn(std::uint32_t* __restrict words,
                                                    double* __restrict block) {
  constexpr int kWords = 624;
  int i = 0;
  for (; i < kWords - kShift; ++i) words[i] = Twisted(words[i], words[i + 1], words[i + kShift]);
  for (; i < kWords - 1; ++i)
    words[i] = Twisted(words[i], words[i + 1], words[i + kShift - kWords]);
  words[kWords - 1] = Twisted(words[kWords - 1], words[0], words[kShift - 1]);
  for (i = 0; i < kWords; ++i) block[i] = UniformFromBits(Tempered(words[i]));
}

#if defined(__x86_64__)
// The same loops for AVX-512 and for AVX2, 16 and 8 words at a time: four
// blocks of each of 10000 streams (BM_SeededStreams less its 9 ms of
// seeding) take 18.5 ms in baseline x86-64 on an AMD EPYC, 9.5 ms with AVX2
// and 5 ms with AVX-512.
[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void TwistAndTemperWide(
    std::uint32_t* words, double* block) {
  TwistAndTemperIn(words, block);
}

[[gnu::target("avx2,fma,bmi2")]] void TwistAndTemperNarrow(std::uint32_t* words, double* block) {
  TwistAndTemperIn(words, block);
}
#endif

// The thread's loop: that of the preparation of draws (model/prepared_draws.h).
void TwistAndTemper(std::uint32_t* words, double* block) {
#if defined(__x86_64__)
  switch (PreparedDraws::CurrentLoop()) {
    case PreparationLoop::Wide:
      return TwistAndTemperWide(words, block);
    case PreparationLoop::Narrow:
      return TwistAndTemperNarrow(words, block);
    case PreparationLoop::None:
      break;
  }
#endif
  TwistAndTemperIn(words, block);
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

void MersenneUniformSource::MakeDraws(std::span<double> block) {
  TwistAndTemper(words_.data(), block.data());
}

}  // namespace inhibition
