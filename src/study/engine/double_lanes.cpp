// Compiled once for each vector unit that Highway targets; the program calls
// the best one the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "study/engine/double_lanes.cpp"
// In Highway's order:
// clang-format off
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>
// clang-format on

#include "study/engine/double_lanes.h"

#include "model/double_pass.h"

HWY_BEFORE_NAMESPACE();
namespace inhibition::study {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#include "model/double_pass_formulas-inl.h"

using Doubles = hn::ScalableTag<double>;
using Wholes = hn::RebindToSigned<Doubles>;
using Vector = hn::Vec<Doubles>;
using Mask = hn::Mask<Doubles>;

// The arithmetic of model/double_pass.h on a vector of lanes.
struct VectorArithmetic {
  using Value = Vector;
  Doubles d;
  Vector Constant(double value) const { return hn::Set(d, value); }
  Vector Select(Mask completed, Vector ifCompleted, Vector otherwise) const {
    return hn::IfThenElse(completed, ifCompleted, otherwise);
  }
};

std::size_t LaneCount() { return hn::Lanes(Doubles()); }

std::uint32_t LaneBits(Mask mask) {
  std::uint8_t bits[8] = {};
  hn::StoreMaskBits(Doubles(), mask, bits);
  return bits[0] | std::uint32_t{bits[1]} << 8;
}

// The lanes where a pass stored a value that is not finite. Every stored
// value feeds one of these four, and a value that is not finite stays so
// through the additions, subtractions and products that follow it; x - x is
// NaN just where x is not finite.
Mask NotFinite(const DoublePassValues<Vector>& v) {
  const auto spread = [](Vector x) { return hn::Sub(x, x); };
  return hn::IsNaN(
      hn::Add(hn::Add(spread(v.dY), spread(v.asom)), hn::Add(spread(v.backX), spread(v.yEnd))));
}

// The record of each completed lane's reaction, scattered to the lanes'
// next places; returns the lanes whose records are full or hold their
// series' last reaction. The other lanes' places are written too, and
// written again by their next records: a lane's count stays below
// kRecordsPerLane while it steps, since its full records end the step.
// Inline and without a loop over the completed lanes, whose number varies
// from pass to pass: the steps and records of a double-precision sweep of
// 10000 x 300 take a fifth less time on an AMD EPYC with AVX-512 (perf
// samples of StepLanes and Record: 1180 before, 1100 inline, 930 scattered).
HWY_INLINE std::uint32_t Record(DoubleLanes& lanes, Mask completed,
                                const DoublePassValues<Vector>& v, Vector passes, Vector start,
                                Vector laterReactions, hn::Vec<Wholes>& count) {
  const Doubles d;
  const Wholes w;
  const auto last = hn::Set(w, static_cast<std::int64_t>(kRecordsPerLane - 1));
  const auto at =
      hn::Add(hn::Mul(hn::Iota(w, 0), hn::Set(w, kRecordsPerLane)), hn::Min(count, last));
  LaneRecords& records = lanes.records;
  hn::ScatterIndex(v.backX, d, records.time, at);
  if (!lanes.timesOnly) {
    hn::ScatterIndex(v.yEnd, d, records.completion, at);
    hn::ScatterIndex(passes, d, records.passes, at);
    hn::ScatterIndex(start, d, records.start, at);
  }
  count = hn::Sub(count, hn::VecFromMask(w, hn::RebindMask(w, completed)));  // all bits set: -1
  const Mask due = hn::And(completed, hn::Or(hn::RebindMask(d, hn::Gt(count, last)),
                                             hn::Eq(laterReactions, hn::Zero(d))));
  return hn::AllFalse(d, due) ? 0 : LaneBits(due);
}

// Passes of draws a lane holds that the step loads at once, one vector for
// each lane: the lanes' vectors turned into one vector for each pass.
constexpr std::size_t kBatchPasses = hn::MaxLanes(Doubles());

// rows[i][j] becomes rows[j][i]: each round takes the even and the odd
// elements of pairs of rows.
HWY_INLINE void Transpose([[maybe_unused]] Vector (&rows)[kBatchPasses]) {
#if HWY_TARGET != HWY_SCALAR  // a single lane is its own transpose
  const Doubles d;
  for (std::size_t width = 1; width < kBatchPasses; width *= 2) {
    Vector turned[kBatchPasses];
    for (std::size_t k = 0; k < kBatchPasses / 2; ++k) {
      turned[k] = hn::ConcatEven(d, rows[2 * k + 1], rows[2 * k]);
      turned[kBatchPasses / 2 + k] = hn::ConcatOdd(d, rows[2 * k + 1], rows[2 * k]);
    }
    for (std::size_t k = 0; k < kBatchPasses; ++k) rows[k] = turned[k];
  }
#endif
}

// The prepared values of each lane's next kBatchPasses passes, from its
// place in `values` on, laid out pass by pass: batch + t * lanes holds every
// lane's value for its pass t.
HWY_INLINE void LoadBatch(const double* values, const std::int64_t* places, double* batch) {
  const Doubles d;
  Vector rows[kBatchPasses];
  for (std::size_t lane = 0; lane < kBatchPasses; ++lane) {
    rows[lane] = hn::LoadU(d, values + places[lane]);
  }
  Transpose(rows);
  for (std::size_t t = 0; t < kBatchPasses; ++t) hn::Store(rows[t], d, batch + t * kBatchPasses);
}

LaneEvents StepLanes(DoubleLanes& lanes) {
  const Doubles d;
  const Wholes w;
  const VectorArithmetic arithmetic{d};
  const DoubleStepValues<Vector> values{hn::Load(d, lanes.M), hn::Load(d, lanes.A1),
                                        hn::Load(d, lanes.A0), hn::Load(d, lanes.Acrit),
                                        hn::Load(d, lanes.inverseA1)};
  const Mask active = hn::RebindMask(d, hn::Ne(hn::Load(w, lanes.active), hn::Zero(w)));
  const auto end = hn::Load(w, lanes.end);
  const Vector one = hn::Set(d, 1.0);
  const Vector firstCheckpoint = hn::Set(d, lanes.firstCheckpoint);
  Vector checkpoint = hn::Load(d, lanes.checkpoint);
  DoublePassState<Vector> state{hn::Load(d, lanes.Y), hn::Load(d, lanes.Asom),
                                hn::Load(d, lanes.XValue), hn::Load(d, lanes.CarryY)};
  Vector passes = hn::Load(d, lanes.passes);
  Vector start = hn::Load(d, lanes.start);
  Vector laterReactions = hn::Load(d, lanes.laterReactions);
  auto next = hn::Load(w, lanes.next);
  const auto activeBits = hn::VecFromMask(w, hn::RebindMask(w, active));  // all bits set: -1
  // The records' counts, as whole numbers of the vector unit.
  auto* counts = reinterpret_cast<std::int64_t*>(lanes.records.count);
  auto count = hn::LoadU(w, counts);
  // Each lane's draws for the passes to come, kBatchPasses at a time, and
  // the passes of those taken: loaded and turned a batch at a time instead of
  // gathered from the lanes' places at every pass (the steps of 3 million
  // reactions in 8 lanes on an AMD EPYC with AVX-512: 16.8 ms gathered, 13.8
  // ms in batches).
  alignas(64) double powers[kBatchPasses * kBatchPasses];
  alignas(64) double dTerms[kBatchPasses * kBatchPasses];
  std::size_t batchTaken = kBatchPasses;
  LaneEvents events;
  for (;;) {
    const Mask due =
        hn::And(active, hn::Or(hn::RebindMask(d, hn::Eq(next, end)), hn::Eq(passes, checkpoint)));
    if (!hn::AllFalse(d, due)) {
      events.due = LaneBits(due);
      break;
    }
    // Every active lane takes its pass, and a troubled one gets back what
    // it had as the step ends: neither the places of the next draws nor the
    // state wait for the check of the pass, so the loads of the next pass's
    // draws start while this one runs, and the next pass follows this one's
    // arithmetic at once (a sweep's steps took half as long again when each
    // waited for its lane's pass to be kept; two vectors of lanes stepped
    // side by side gained nothing more).
    const auto nextBefore = next;
    const DoublePassState<Vector> stateBefore = state;
    const Vector passesBefore = passes, startBefore = start, checkpointBefore = checkpoint,
                 laterBefore = laterReactions;
    next = hn::Sub(next, activeBits);
    if (batchTaken == kBatchPasses) {
      alignas(64) std::int64_t places[kBatchPasses];
      hn::Store(nextBefore, w, places);
      LoadBatch(lanes.powers, places, powers);
      LoadBatch(lanes.dTerms, places, dTerms);
      batchTaken = 0;
    }
    const Vector power = hn::Load(d, powers + batchTaken * kBatchPasses);
    const Vector dTerm = hn::Load(d, dTerms + batchTaken * kBatchPasses);
    ++batchTaken;
    Mask completed;
    const DoublePassValues<Vector> v =
        HWY_NAMESPACE::DoublePass(arithmetic, state, values, power, dTerm, completed);
    const DoublePassState<Vector> after = HWY_NAMESPACE::AfterPass(arithmetic, state, v, completed);
    state = {hn::IfThenElse(active, after.Y, state.Y),
             hn::IfThenElse(active, after.Asom, state.Asom),
             hn::IfThenElse(active, after.XValue, state.XValue),
             hn::IfThenElse(active, after.CarryY, state.CarryY)};
    passes = hn::Add(passes, hn::IfThenElseZero(active, one));
    const Mask troubled = hn::And(active, NotFinite(v));
    const Mask ended = hn::And(active, completed);
    std::uint32_t recordsDue = 0;
    if (!hn::AllFalse(d, ended)) {
      const Mask finished = hn::AndNot(troubled, ended);
      if (!hn::AllFalse(d, finished)) {
        recordsDue = Record(lanes, finished, v, passes, start, laterReactions, count);
      }
      // The next reaction of the series starts where this one completed.
      state = {hn::IfThenElse(ended, state.CarryY, state.Y),
               hn::IfThenElseZero(hn::Not(ended), state.Asom),
               hn::IfThenElseZero(hn::Not(ended), state.XValue), state.CarryY};
      start = hn::IfThenElse(ended, state.CarryY, start);
      passes = hn::IfThenElseZero(hn::Not(ended), passes);
      checkpoint = hn::IfThenElse(ended, firstCheckpoint, checkpoint);
      laterReactions = hn::Sub(laterReactions, hn::IfThenElseZero(ended, one));
    }
    if (!hn::AllFalse(d, troubled)) {
      next = hn::IfThenElse(hn::RebindMask(w, troubled), nextBefore, next);
      state = {hn::IfThenElse(troubled, stateBefore.Y, state.Y),
               hn::IfThenElse(troubled, stateBefore.Asom, state.Asom),
               hn::IfThenElse(troubled, stateBefore.XValue, state.XValue),
               hn::IfThenElse(troubled, stateBefore.CarryY, state.CarryY)};
      passes = hn::IfThenElse(troubled, passesBefore, passes);
      start = hn::IfThenElse(troubled, startBefore, start);
      checkpoint = hn::IfThenElse(troubled, checkpointBefore, checkpoint);
      laterReactions = hn::IfThenElse(troubled, laterBefore, laterReactions);
      events.troubled = LaneBits(troubled);
      events.recordsDue = recordsDue;
      break;
    }
    if (recordsDue != 0) {
      events.recordsDue = recordsDue;
      break;
    }
  }
  hn::Store(state.Y, d, lanes.Y);
  hn::Store(state.Asom, d, lanes.Asom);
  hn::Store(state.XValue, d, lanes.XValue);
  hn::Store(state.CarryY, d, lanes.CarryY);
  hn::Store(passes, d, lanes.passes);
  hn::Store(checkpoint, d, lanes.checkpoint);
  hn::Store(start, d, lanes.start);
  hn::Store(laterReactions, d, lanes.laterReactions);
  hn::Store(next, w, lanes.next);
  hn::StoreU(count, w, counts);
  return events;
}

// The W powers and D terms of kVectors vectors of passes from `i` on, each
// value as one vector alone would get it. A vector's power waits on a long
// chain through its logarithm, division and exponential: the logarithms of
// all the vectors come first, so that the processor has the other vectors'
// work at hand while a chain waits. On an AMD EPYC with AVX-512, blocks of
// 312 passes took 1.89 ns a pass one vector at a time, 1.59 two, 1.35 four,
// 1.37 six and 1.43 eight at once.
template <std::size_t kVectors>
HWY_INLINE void PrepareVectors(const double* draws, std::size_t i, Vector exponent,
                               Vector inverseC0, double* powers, double* dTerms) {
  const Doubles d;
  const std::size_t n = hn::Lanes(d);
  const Vector zero = hn::Zero(d);
  const Vector infinity = hn::Set(d, HUGE_VAL);
  // Highway's logarithm without its scaling of subnormal values: draws are
  // 0 or at least 2^-32, and the logarithm of 0 is replaced below.
  const auto log = [&d](Vector x) { return hn::impl::Log<Doubles, Vector, false>(d, x); };
  Vector wDraws[kVectors], dDraws[kVectors], wLogs[kVectors], dLogs[kVectors];
  for (std::size_t k = 0; k < kVectors; ++k) {
    hn::LoadInterleaved2(d, draws + 2 * (i + k * n), wDraws[k], dDraws[k]);
    wLogs[k] = log(wDraws[k]);
  }
  for (std::size_t k = 0; k < kVectors; ++k) dLogs[k] = log(dDraws[k]);
  for (std::size_t k = 0; k < kVectors; ++k) {
    const Vector power = hn::Exp(d, hn::Mul(exponent, wLogs[k]));
    hn::StoreU(hn::IfThenElse(hn::Eq(wDraws[k], zero), zero, power), d, powers + i + k * n);
  }
  for (std::size_t k = 0; k < kVectors; ++k) {
    const Vector dTerm = hn::Sub(zero, hn::Mul(dLogs[k], inverseC0));
    hn::StoreU(hn::IfThenElse(hn::Eq(dDraws[k], zero), infinity, dTerm), d, dTerms + i + k * n);
  }
}

void PrepareDraws(const double* draws, std::size_t passes, double exponent, double inverseC0,
                  double* powers, double* dTerms) {
  const Doubles d;
  const std::size_t n = hn::Lanes(d);
  const Vector q = hn::Set(d, exponent);
  const Vector scale = hn::Set(d, inverseC0);
  std::size_t i = 0;
  for (; i + 4 * n <= passes; i += 4 * n) PrepareVectors<4>(draws, i, q, scale, powers, dTerms);
  if (i + 2 * n <= passes) {
    PrepareVectors<2>(draws, i, q, scale, powers, dTerms);
    i += 2 * n;
  }
  for (; i < passes; i += n) PrepareVectors<1>(draws, i, q, scale, powers, dTerms);
}

}  // namespace HWY_NAMESPACE
}  // namespace inhibition::study
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <atomic>
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace inhibition::study {
namespace {

// The code compiled for one vector unit.
struct VectorUnit {
  std::int64_t target;  // Highway's bit for the unit
  std::size_t (*laneCount)();
  LaneEvents (*stepLanes)(DoubleLanes&);
  void (*prepareDraws)(const double*, std::size_t, double, double, double*, double*);
};

#define INHIBITION_VECTOR_UNIT(target, unit) \
  VectorUnit { target, &unit::LaneCount, &unit::StepLanes, &unit::PrepareDraws }
#define INHIBITION_STATIC_UNIT                                                           \
  VectorUnit {                                                                           \
    HWY_STATIC_TARGET, &HWY_STATIC_DISPATCH(LaneCount), &HWY_STATIC_DISPATCH(StepLanes), \
        &HWY_STATIC_DISPATCH(PrepareDraws)                                               \
  }

// The units compiled, best first. On x86 the program chooses among them
// itself: Highway's own choice lives in its shared library, whose loading
// measures the resolution of its clock, 3 ms of a 6 ms process. Elsewhere
// the unit is the one the compiler targets.
constexpr VectorUnit kUnits[] = {
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
    INHIBITION_VECTOR_UNIT(HWY_AVX3, N_AVX3),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
    INHIBITION_VECTOR_UNIT(HWY_AVX2, N_AVX2),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
    INHIBITION_VECTOR_UNIT(HWY_SSE4, N_SSE4),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSSE3)
    INHIBITION_VECTOR_UNIT(HWY_SSSE3, N_SSSE3),
#endif
    INHIBITION_STATIC_UNIT,
};

#undef INHIBITION_VECTOR_UNIT
#undef INHIBITION_STATIC_UNIT

#if HWY_ARCH_X86
// Bit `bit` of ECX from CPUID leaf `leaf`: features that not every
// compiler's __builtin_cpu_supports names.
bool CpuidEcxBit(unsigned leaf, int bit) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(leaf, &eax, &ebx, &ecx, &edx) != 0 && ((ecx >> bit) & 1) != 0;
}
#endif

// Whether the processor, and the system for its registers, runs a unit's
// code: the features that Highway asks of each x86 unit.
bool Runs(const VectorUnit& unit) {
#if HWY_ARCH_X86
  __builtin_cpu_init();
  const bool ssse3 = __builtin_cpu_supports("sse") && __builtin_cpu_supports("sse2") &&
                     __builtin_cpu_supports("sse3") && __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("fma") && CpuidEcxBit(1, 29) /* F16C */ &&
                    CpuidEcxBit(0x80000001u, 5) /* LZCNT */;
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512bw");
  switch (unit.target) {
    case HWY_AVX3:
      return avx3;
    case HWY_AVX2:
      return avx2;
    case HWY_SSE4:
      return sse4;
    case HWY_SSSE3:
      return ssse3;
    default:
      break;
  }
#endif
  return unit.target == HWY_STATIC_TARGET;
}

const VectorUnit* Best() {
  for (const VectorUnit& unit : kUnits) {
    if (Runs(unit)) return &unit;
  }
  return &kUnits[std::size(kUnits) - 1];
}

std::atomic<const VectorUnit*> gChosen{Best()};

const VectorUnit& Chosen() { return *gChosen.load(std::memory_order_relaxed); }

}  // namespace

std::size_t DoubleLaneCount() { return Chosen().laneCount(); }

LaneEvents StepDoubleLanes(DoubleLanes& lanes) { return Chosen().stepLanes(lanes); }

void PrepareDoubleDraws(const double* draws, std::size_t passes, double exponent, double inverseC0,
                        double* powers, double* dTerms) {
  Chosen().prepareDraws(draws, passes, exponent, inverseC0, powers, dTerms);
}

std::vector<std::int64_t> DoubleVectorUnits() {
  std::vector<std::int64_t> targets;
  for (const VectorUnit& unit : kUnits) {
    if (Runs(unit)) targets.push_back(unit.target);
  }
  return targets;
}

ScopedDoubleVectorUnit::ScopedDoubleVectorUnit(std::int64_t target) : previous_(&Chosen()) {
  for (const VectorUnit& unit : kUnits) {
    if (unit.target == target && Runs(unit)) gChosen.store(&unit);
  }
}

ScopedDoubleVectorUnit::~ScopedDoubleVectorUnit() {
  gChosen.store(static_cast<const VectorUnit*>(previous_));
}

}  // namespace inhibition::study
#endif
