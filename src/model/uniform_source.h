#pragma once

#include <array>
#include <cstdint>

namespace inhibition {

// A source of uniform draws k / 2^32, k a whole number from 0 to 2^32 - 1:
// 0 can occur, 1 cannot.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  virtual double NextUniform() = 0;
};

// The program's generator: the 32-bit Mersenne Twister, the sequence of
// std::mt19937 for the same seed, kept in 32-bit words and refilled by loops
// the compiler can vectorise.
class MersenneUniformSource : public UniformSource {
 public:
  explicit MersenneUniformSource(std::uint32_t seed = 0) { Seed(seed); }
  void Seed(std::uint32_t seed);
  double NextUniform() override;

 private:
  static constexpr int kWords = 624;
  void Refill();

  std::array<std::uint32_t, kWords> words_{};
  int next_ = kWords;
};

// The draw for a 32-bit whole number k: k / 2^32, exact in a double.
constexpr double UniformFromBits(std::uint32_t k) { return k * 0x1p-32; }

}  // namespace inhibition
