#pragma once

// The draws of a reaction, taken one by one from their source, with the part
// of the fast W and D terms that depends on the draw alone done ahead: for
// sources that make their draws a block at a time, a few dozen draws at once,
// in double-double arithmetic that the compiler vectorises. What a step then
// has left is a cheap decision; where that cannot decide, the step takes the
// scalar path of model/step_terms.h, as for a draw prepared for nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/uniform_source.h"

namespace inhibition {

// A double-double: the value high + low, |low| at most about ulp(high) / 2.
struct DoubleDouble {
  double high;
  double low;
};

// A draw with what was prepared for it:
// - dTerm is DTerm for this draw, or NaN when it needs the scalar path;
// - every power the C library's powl may return for draw^q lies between
//   powerHigh + powerBelow and powerHigh + powerAbove, each sum rounded to
//   extended precision; powerHigh is NaN when it needs the scalar path.
// A draw prepared for nothing has NaN in all four.
struct PreparedDraw {
  double draw;
  double dTerm;
  double powerHigh;
  double powerBelow;
  double powerAbove;
};

// The loops that prepare draws, one per instruction set, and none; the
// program's generator makes its blocks with the same instruction set (None:
// baseline code).
enum class PreparationLoop {
  Wide,    // AVX-512 (F, DQ and VL) besides what Narrow needs
  Narrow,  // AVX2, FMA and BMI2
  None,    // nothing prepared: every draw takes the scalar path
};

class PreparedDraws {
 public:
  // Draws from `source` for the W exponent q and 1 / C0 of a reaction,
  // prepared by the calling thread's loop only when `prepare` holds, the
  // loop is not None, the source makes its draws in blocks and q and 1 / C0
  // are held exactly by double-double pairs. Work done ahead for the same
  // block, values and loop is kept.
  void Bind(UniformSource& source, long double exponent, long double inverseC0, bool prepare);

  // The next draw of the source, as NextUniform gives it.
  PreparedDraw Take() {
    if (blockSource_ == nullptr) return Unprepared(source_->NextUniform());
    const std::size_t i = blockSource_->TakeNext();
    if (blockSource_->Serial() != serial_ || i < preparedBegin_ || i >= preparedEnd_) [[unlikely]] {
      PrepareFrom(i);
    }
    return {blockSource_->Block()[i], dTerms_[i], powerHighs_[i], powerBelows_[i], powerAboves_[i]};
  }

  // Whether this processor runs the loop; None it always runs.
  static bool Runs(PreparationLoop loop);

  // The loop of the calling thread: the widest this processor runs, unless a
  // ScopedPreparationLoop chose another.
  static PreparationLoop CurrentLoop();

 private:
  // The pair that holds an extended value exactly, if one does.
  static std::optional<DoubleDouble> ExactPair(long double value);
  static PreparedDraw Unprepared(double draw);
  void SetValues(long double exponent, long double inverseC0, bool prepare, PreparationLoop loop);
  // Prepares the draws from the i-th of the block on.
  void PrepareFrom(std::size_t i);

  UniformSource* source_ = nullptr;
  BlockUniformSource* blockSource_ = nullptr;  // when its draws are prepared
  std::uint64_t serial_ = 0;                   // of the block prepared
  std::size_t preparedBegin_ = 0;              // the draws of the block prepared
  std::size_t preparedEnd_ = 0;
  long double exponent_ = 0;
  long double inverseC0_ = 0;
  bool prepare_ = false;
  PreparationLoop loop_ = PreparationLoop::None;
  bool preparing_ = false;  // prepare_, and the loop and values allow it
  DoubleDouble exponentPair_{};
  DoubleDouble inverseC0Pair_{};
  // Per draw of the block, the fields of PreparedDraw.
  std::vector<double> dTerms_, powerHighs_, powerBelows_, powerAboves_;
};

// Sets the loop of the calling thread for its lifetime, one the processor
// runs: tests and the verification program run the loops the processor
// would not choose.
class ScopedPreparationLoop {
 public:
  explicit ScopedPreparationLoop(PreparationLoop loop);
  ~ScopedPreparationLoop();
  ScopedPreparationLoop(const ScopedPreparationLoop&) = delete;
  ScopedPreparationLoop& operator=(const ScopedPreparationLoop&) = delete;

 private:
  std::optional<PreparationLoop> previous_;
};

}  // namespace inhibition
