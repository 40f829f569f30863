#pragma once

#include <cstdint>
#include <random>

namespace inhibition {

// A source of uniform draws k / 2^32, k a whole number from 0 to 2^32 - 1:
// 0 can occur, 1 cannot.
class UniformSource {
 public:
  virtual ~UniformSource() = default;
  virtual double NextUniform() = 0;
};

// The program's generator: a 32-bit Mersenne Twister.
class MersenneUniformSource : public UniformSource {
 public:
  explicit MersenneUniformSource(std::uint32_t seed = 0) : engine_(seed) {}
  void Seed(std::uint32_t seed) { engine_.seed(seed); }
  double NextUniform() override;

 private:
  std::mt19937 engine_;
};

// The draw for a 32-bit whole number k: k / 2^32, exact in a double.
constexpr double UniformFromBits(std::uint32_t k) { return k * 0x1p-32; }

}  // namespace inhibition
