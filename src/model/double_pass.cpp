/*
 * Derives a series' constants once, and finds which error a double-precision pass ran into. The
 * values are computed unchecked; the Raise functions look at them afterwards and throw for the
 * first bad one.
 */
#include "model/double_pass.h"

#include <initializer_list>

#include "model/floating_point.h"

namespace inhibition {

DoubleSeriesValues DoubleValuesOf(double Acrit, double A1, double A0, double C1, double C0,
                                  double M) {
  DoubleSeriesValues values{};
  values.step = {M, A1, A0, Acrit, 1 / A1};
  values.exponent = A1 / (C1 * M);
  values.inverseC0 = 1 / C0;
  values.stationaryMean = A1 / A0 * Acrit + Acrit;
  values.timeAxisMax = values.stationaryMean * 2;
  return values;
}

void RaiseDoublePassError(const DoublePassValues<double>& v, bool completed, double dDraw) {
  for (const double stored : {v.wTerm, v.wY, v.asom}) Checked(stored);
  // Without completion these two merely repeat wY and wTerm, which are already checked.
  if (completed) {
    Checked(v.yEnd);
    Checked(v.cutWTerm);
  }
  Checked(v.wX);
  if (dDraw == 0) RaiseDivisionByZero();  // its logarithm
  for (const double stored : {v.dTerm, v.dY, v.dX}) Checked(stored);
  if (completed) Checked(v.backX);
}

void RaiseDoubleStartError(const DoubleSeriesValues& values) {
  Checked(values.timeAxisMax);
  Checked(values.stationaryMean);
}

}  // namespace inhibition
