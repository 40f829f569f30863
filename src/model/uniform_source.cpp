#include "model/uniform_source.h"

#include <atomic>
#include <cstring>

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
  constexpr int kWords = MersenneUniformSource::kWords;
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

constexpr std::uint32_t kSeedFactor = 1812433253u;

// Sixteen words, one of each stream.
using StreamWords = std::uint32_t __attribute__((vector_size(16 * sizeof(std::uint32_t))));
static_assert(SeededStreams::kMostStreams == 16);

// The places that swap bit kBit of a word's stream with that of its step:
// word j of the first of the two vectors it is taken from, 16 + j of the
// second.
template <int kBit>
constexpr int KeptPlace(int j) {
  return (j & kBit) != 0 ? 16 + j - kBit : j;
}
template <int kBit>
constexpr int SwappedPlace(int j) {
  return (j & kBit) != 0 ? 16 + j : j + kBit;
}

#define INHIBITION_SHUFFLED(place, a, b)                                                           \
  __builtin_shufflevector(a, b, place(0), place(1), place(2), place(3), place(4), place(5),        \
                          place(6), place(7), place(8), place(9), place(10), place(11), place(12), \
                          place(13), place(14), place(15))

// rows[k][s] becomes rows[s][k]: four rounds, each swapping one bit of the
// two indices.
template <int kBit>
[[gnu::always_inline]] inline void SwapBit(std::array<StreamWords, 16>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if ((r & kBit) != 0) continue;
    const StreamWords a = rows[r];
    const StreamWords b = rows[r + kBit];
    rows[r] = INHIBITION_SHUFFLED(KeptPlace<kBit>, a, b);
    rows[r + kBit] = INHIBITION_SHUFFLED(SwappedPlace<kBit>, a, b);
  }
}

#undef INHIBITION_SHUFFLED

// The seeding of std::mt19937, each step of the chain for the sixteen
// streams at once; every sixteen steps are turned, so that each stream's
// words lie together.
[[gnu::always_inline]] inline void SeedStreamsIn(const std::uint32_t* __restrict seeds,
                                                 std::uint32_t* __restrict words) {
  constexpr std::size_t kWords = MersenneUniformSource::kWords;
  static_assert(kWords % 16 == 0);
  StreamWords chain;
  std::memcpy(&chain, seeds, sizeof chain);
  for (std::size_t first = 0; first < kWords; first += 16) {
    std::array<StreamWords, 16> rows;
    for (std::size_t k = 0; k < 16; ++k) {
      if (first + k > 0) {
        chain = kSeedFactor * (chain ^ (chain >> 30)) + static_cast<std::uint32_t>(first + k);
      }
      rows[k] = chain;
    }
    SwapBit<1>(rows);
    SwapBit<2>(rows);
    SwapBit<4>(rows);
    SwapBit<8>(rows);
    for (std::size_t stream = 0; stream < 16; ++stream) {
      std::memcpy(words + stream * kWords + first, &rows[stream], sizeof rows[stream]);
    }
  }
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void SeedStreamsWide(
    const std::uint32_t* seeds, std::uint32_t* words) {
  SeedStreamsIn(seeds, words);
}

[[gnu::target("avx2,fma,bmi2")]] void SeedStreamsNarrow(const std::uint32_t* seeds,
                                                        std::uint32_t* words) {
  SeedStreamsIn(seeds, words);
}
#endif

void SeedStreams(const std::uint32_t* seeds, std::uint32_t* words) {
#if defined(__x86_64__)
  switch (PreparedDraws::CurrentLoop()) {
    case PreparationLoop::Wide:
      return SeedStreamsWide(seeds, words);
    case PreparationLoop::Narrow:
      return SeedStreamsNarrow(seeds, words);
    case PreparationLoop::None:
      break;
  }
#endif
  SeedStreamsIn(seeds, words);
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
    words_[i] = kSeedFactor * (previous ^ (previous >> 30)) + static_cast<std::uint32_t>(i);
  }
  DropDrawsAhead();
}

void MersenneUniformSource::Seed(const SeededStreams& streams, std::size_t stream) {
  std::copy_n(streams.words_.begin() + static_cast<std::ptrdiff_t>(stream * kWords), kWords,
              words_.begin());
  DropDrawsAhead();
}

void SeededStreams::Seed(std::span<const std::uint32_t> seeds) {
  std::array<std::uint32_t, kMostStreams> all{};
  std::copy_n(seeds.begin(), std::min(seeds.size(), kMostStreams), all.begin());
  SeedStreams(all.data(), words_.data());
}

void MersenneUniformSource::MakeDraws(std::span<double> block) {
  TwistAndTemper(words_.data(), block.data());
}

}  // namespace inhibition
