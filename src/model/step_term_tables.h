#pragma once

// The tables, constants and error budget of the fast logarithm and power,
// shared by the scalar estimates (model/step_terms.cpp) and the prepared
// draws (model/prepared_draws.cpp).
//
// Error budget. Both kernels are compiled without contraction: each
// operation below rounds on its own, as the bounds count, and only the
// products asked for by __builtin_fma are fused. Each bound is a constant
// here, with where it comes from; "checked by" names the tests that hold it
// against 113-bit values or against the library.
// Besides, glibc's powl and logl are taken to lie within 1 ulp of the exact
// value, as documented for x86-64; the differential tests
// (BothTermPaths.StoreTheSameBitsAndRaiseTheSameErrors, each loop) and the
// verification program (bench/verify_step_terms, run short by ctest as
// model.verify_step_terms.*) check the stored values bit for bit against the
// library itself. An extended ulp is at most 2^-63 of the value.

#include <cstdint>

namespace inhibition::step_term_tables {

// ln(c) for c near the draw's significand: inverse / 2^32 = 1 / c, with at
// most 32 bits, and -ln(inverse / 2^32) = logHigh + logLow, logHigh a
// multiple of 2^-53.
struct LogEntry {
  std::uint32_t inverse;
  double logHigh;
  double logLow;
};

// 2^(j / 256) = high + low.
struct PowerOfTwoEntry {
  double high;
  double low;
};

#include "model/step_term_tables.inc"

// A power below e^-46 < 2^-66, and anything within 1 ulp of it, leaves
// 1 - power at 1 when rounded to extended precision. Checked by
// PreparedPowers.BracketEveryPowerTheLibraryMayReturn.
inline constexpr double kNegligibleExponent = -46;

// Every bound below is computed with a few roundings of its own and uses the
// estimate where the exact value belongs: this factor covers both, by far.
inline constexpr double kBoundSlack = 1 + 0x1p-20;

// A power estimate (high + low, |low| at most half an ulp of high) whose
// error is below a quarter of an ulp leaves the exact power within 3/4 ulp
// of high: where high and its neighbours share one ulp, the values the
// library may return are high and its neighbours, and the side of low tells
// which. Used by both kinds of estimates.
inline constexpr double kTightShareOfUlp = 0.25;

// ---- The scalar estimates, in extended precision --------------------------
// Checked by EstimateLogarithm.StaysWithinItsBound and
// EstimatePower.StaysWithinItsBound (against 113-bit values), and what they
// decide by FastTerms.StoreWhatEvery*TheLibraryMayReturnStores.

// ln(draw), relative to |ln|: two roundings to extended precision, 2^-64
// each; the 2^-12 beyond covers the double low parts of ln2 and of the table
// (below 2^-100, where |ln| >= 2^-9.5 whenever they are not 0).
inline constexpr long double kLogRoundings = 0x1.001p-63L;

// ln(draw), times r^2: the series of ln(1 + r) - r stops at r^7 (what is left
// is below 2^-57 r^2, |r| <= 2^-9) and runs in double, from r rounded to
// double (a few roundings of 2^-53 of terms below r^2 / 2).
inline constexpr double kLogSeriesError = 0x1p-49;

// y = q ln(draw), relative to |y|: the rounding of the product to extended
// precision, 2^-64 of the exact product, which |y| may miss by 2^-64.
inline constexpr long double kProductRounding = 0x1.001p-64L;

// e^y, relative: s = y - n ln2 / 256 is exact but for its last rounding
// (2^-64 of |s| <= 2^-9.38), the series of e^s stops at s^6 (below 2^-78),
// and the series and its product with the table's 2^(j / 256) round in
// extended precision; together below 2^-70, doubled here.
inline constexpr long double kExpError = 0x1p-69L;

// ---- The scalar decisions --------------------------------------------------
// Checked by FastTerms.StoreWhatEvery*TheLibraryMayReturnStores, the
// differential tests with no preparation (BothTermPaths, Unprepared_*) and
// model.verify_step_terms.none.

// The power estimate's high lies in [0.997, 2); away from 1 by 2^-60, high
// and its neighbours share one ulp (kTightShareOfUlp).
inline constexpr long double kDistanceFromOne = 0x1p-60L;

// Otherwise the estimate is widened by its error and the library's 1 ulp,
// at most 2^-63 below 2; the 2^-71 beyond covers the roundings of the ends
// and of the bound.
inline constexpr long double kLibraryUlpBelowTwo = 0x1.01p-63L;

// DTerm: the estimate of ln widened by the library's 1 ulp, at most
// 2^-63 |ln|, times a factor for the estimate standing in for |ln| and for
// the roundings of the bound. No test fails without this margin:
// kLogRoundings exceeds the estimate's actual error by about an ulp, which
// then covers the library's; the proof does not count on that.
inline constexpr long double kLibraryUlpShare = 0x1p-63L;
inline constexpr long double kLogWideningSlack = 1 + 0x1p-10L;

// ---- The prepared draws, in double-double ----------------------------------
// Checked by PreparedPowers.BracketEveryPowerTheLibraryMayReturn and
// PreparedDTerms.AreWhatEveryLogarithmTheLibraryMayReturnStores (against
// 113-bit values, with each loop) and the differential tests.

// ln(draw) as a pair, relative to |ln|: r and r^2 are exact pairs, and so
// are e ln2 and the table's ln(c) but for their low parts (below 2^-97 of
// |ln|). What rounds is the series beyond r^2, stopped at r^9 and run in
// double (r^3 / 3 is below 2^-19 of |r|, and |r| < 1.5 |ln|), and the sum of
// the low parts: a few roundings of 2^-53 of terms far below |ln|.
inline constexpr double kLogPairError = 0x1p-68;

// y = q ln(draw) as a pair errs by |y| kLogPairError, and by about 2^-105 of
// |y| for the products and sums of the pair; e^y then errs relatively by as
// much (e^d - 1 barely above d). Twice that, times |y|.
inline constexpr double kExponentPairError = 0x1p-67;

// e^y as a pair, relative: the reduction by n ln2 / 256 and the table's
// 2^(j / 256) err below 2^-94, the series of e^s stops at s^7 (below 2^-91),
// and its cube and above and the sum of the low parts run in double: a few
// roundings of 2^-53 of terms below 2^-30 of e^y, together below 2^-80.
inline constexpr double kExpPairError = 0x1p-75;

// e^y, absolute: a margin for no rounding counted above, that costs nothing:
// the step uses the power only through 1 - power, whose values in extended
// precision lie at least 2^-64 apart.
inline constexpr double kExpPairFloor = 0x1p-100;

// The ends of the powers the library may return are the estimate widened by
// its error, the library's 1 ulp and half an ulp for their own rounding to
// extended precision.
inline constexpr double kLibraryAndEndUlps = 1.5;

// DTerm's extended product of ln and 1 / C0 rounds by 2^-64 of it; the
// 2^-72 beyond covers the terms the pair product leaves out and the low
// part of 1 / C0 left out of the margin for the library's logarithm.
inline constexpr double kDTermProductRounding = 0x1.01p-64;

}  // namespace inhibition::step_term_tables
