#pragma once

// The passes of a reaction in double precision: the formulas of the W and D
// steps of model/reaction.cpp in the same order of operations, each result
// rounded to double as it is computed instead of once at the end. Written
// once for any arithmetic: a plain double (one series) or a vector whose
// lanes are series (model/double_pass_formulas-inl.h).

#include <cmath>
#include <cstdint>
#include <limits>

namespace inhibition {

// What a series' reactions compute with: the parameters and the values
// derived from them once, each in double precision.
template <class Value>
struct DoubleStepValues {
  Value M, A1, A0, Acrit;
  Value inverseA1;  // 1 / A1
};

// What a pass changes.
template <class Value>
struct DoublePassState {
  Value Y;       // the level
  Value Asom;    // the accumulated W time
  Value XValue;  // the elapsed time
  Value CarryY;  // where the reaction completed, once it has
};

// Every value a pass stores, in the order in which the extended steps store
// and check them. Where the pass does not complete, yEnd is wY, cutWTerm is
// wTerm and backX is dX.
template <class Value>
struct DoublePassValues {
  Value wTerm, wY, asom, yEnd, cutWTerm, wX;  // the W step
  Value dTerm, dY, dX, backX;                 // the D step
};

// DoublePass and AfterPass, for plain double; code for vector units includes
// them again in its namespace of each unit.
#include "model/double_pass_formulas-inl.h"

// The plain double arithmetic of one series.
struct ScalarDoubleArithmetic {
  using Value = double;
  double Constant(double value) const { return value; }
  double Select(bool completed, double ifCompleted, double otherwise) const {
    return completed ? ifCompleted : otherwise;
  }
};

// The values that the W and D steps of a series compute with, from its
// parameters: q = A1 / (C1 * M), 1 / A1 and 1 / C0, in double precision.
struct DoubleSeriesValues {
  DoubleStepValues<double> step;
  double exponent;
  double inverseC0;
  // A1 / A0 * Acrit + Acrit, and twice it, the end of the time axes.
  double stationaryMean;
  double timeAxisMax;
};
DoubleSeriesValues DoubleValuesOf(double Acrit, double A1, double A0, double C1, double C0,
                                  double M);

// Raises the error that the pass's values show, in the order in which the
// extended steps would meet it: a non-finite stored value (overflow or
// invalid operation) or a D draw of 0 (division by zero, before its DTerm).
// Returns when there is none.
void RaiseDoublePassError(const DoublePassValues<double>& values, bool completed, double dDraw);

// Raises the error that the start of a reaction meets, if any: the end of
// the time axes or the stationary mean not finite.
void RaiseDoubleStartError(const DoubleSeriesValues& values);

}  // namespace inhibition
