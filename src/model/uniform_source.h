#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace inhibition {

class BlockUniformSource;
class SeededStreams;

// A source of uniform draws k / 2^32, k a whole number from 0 to 2^32 - 1:
// 0 can occur, 1 cannot.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  virtual double NextUniform() = 0;
  // This source, when it makes its draws a block at a time.
  virtual BlockUniformSource* AsBlockSource() { return nullptr; }
};

// A source that makes its draws a block at a time, so that work depending on
// the draws alone can be done for many of them at once.
class BlockUniformSource : public UniformSource {
 public:
  double NextUniform() final { return block_[TakeNext()]; }
  BlockUniformSource* AsBlockSource() final { return this; }
  // Takes the next draw, as NextUniform does, and gives its place in Block().
  std::size_t TakeNext() {
    if (next_ == block_.size()) Fill();
    return next_++;
  }
  std::span<const double> Block() const { return block_; }
  // Takes up to `count` draws at once, as many calls of TakeNext would: at
  // least one, and no more than the block has left.
  std::span<const double> TakeUpTo(std::size_t count) {
    if (next_ == block_.size()) Fill();
    const std::span<const double> taken =
        block_.subspan(next_, std::min(count, block_.size() - next_));
    next_ += taken.size();
    return taken;
  }
  // Names the block's present filling: no other filling, of any source, has
  // the same serial.
  std::uint64_t Serial() const { return serial_; }

 protected:
  explicit BlockUniformSource(std::span<double> block) : block_(block), next_(block.size()) {}
  // The block lies in the derived object: a copy would draw from the
  // original's.
  BlockUniformSource(const BlockUniformSource&) = delete;
  BlockUniformSource& operator=(const BlockUniformSource&) = delete;
  // Makes the draws that follow those of the block before.
  virtual void MakeDraws(std::span<double> block) = 0;
  // Drops the draws made ahead, as after seeding again.
  void DropDrawsAhead() { next_ = block_.size(); }

 private:
  void Fill();

  std::span<double> block_;
  std::size_t next_;
  std::uint64_t serial_ = 0;
};

// The program's generator: the 32-bit Mersenne Twister, the sequence of
// std::mt19937 for the same seed, kept in 32-bit words and refilled by loops
// the compiler can vectorise.
class MersenneUniformSource : public BlockUniformSource {
 public:
  explicit MersenneUniformSource(std::uint32_t seed = 0) : BlockUniformSource(draws_) {
    Seed(seed);
  }
  void Seed(std::uint32_t seed);
  // Seeds as Seed(seeds[stream]) would, with the words that `streams` made
  // for that seed.
  void Seed(const SeededStreams& streams, std::size_t stream);

  static constexpr int kWords = 624;

 private:
  void MakeDraws(std::span<double> block) override;

  std::array<std::uint32_t, kWords> words_{};
  std::array<double, kWords> draws_{};
};

// The seeded words of several generators at once, computed side by side in
// the lanes of the vector unit: the seeding of one generator is a chain of
// 623 dependent steps, which a series as short as 300 reactions spends a
// tenth of its time on.
class SeededStreams {
 public:
  static constexpr std::size_t kMostStreams = 16;
  // The words of the generators seeded with `seeds`, at most kMostStreams.
  void Seed(std::span<const std::uint32_t> seeds);

 private:
  friend class MersenneUniformSource;
  // Word i of stream s at s * MersenneUniformSource::kWords + i.
  alignas(64) std::array<std::uint32_t, MersenneUniformSource::kWords * kMostStreams> words_{};
};

// The draw for a 32-bit whole number k: k / 2^32, exact in a double.
constexpr double UniformFromBits(std::uint32_t k) { return k * 0x1p-32; }

}  // namespace inhibition
