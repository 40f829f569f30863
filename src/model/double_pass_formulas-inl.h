// The formulas of a double-precision pass, for any arithmetic: included by
// model/double_pass.h for plain double, and again by code compiled for
// several vector units, inside the namespace of each unit, so that every
// unit gets them compiled for its instructions. Hence no include guard, and
// nothing included here. The arithmetic supplies the constants and the
// choice between two values where a lane has completed:
//
//   struct Arithmetic {
//     using Value = ...;  // double, or a vector of doubles
//     Value Constant(double) const;
//     Value Select(Completed, Value ifCompleted, Value otherwise) const;
//   };
//
// The draw's power (draw^q) and DTerm (0 - ln(draw) / C0) come prepared,
// computed a block of draws at a time.

// One pass: a W step with `power` = draw^q, then a D step with its DTerm.
// `completed` receives the comparison Asom >= Acrit after the W step.
template <class Arithmetic, class Value = typename Arithmetic::Value>
DoublePassValues<Value> DoublePass(const Arithmetic& a, const DoublePassState<Value>& s,
                                   const DoubleStepValues<Value>& p, Value power, Value dTerm,
                                   auto& completed) {
  DoublePassValues<Value> v;
  const Value reach = p.inverseA1 * (p.M - s.Y);
  v.wTerm = (a.Constant(1) - power) * reach;
  v.wY = p.A1 * v.wTerm + s.Y;
  v.asom = s.Asom + v.wTerm;
  completed = v.asom >= p.Acrit;
  // Cut back to the moment the W time reached Acrit.
  const Value excess = v.asom - p.Acrit;
  v.yEnd = a.Select(completed, v.wY - excess * p.A1, v.wY);
  v.cutWTerm = a.Select(completed, v.wTerm - excess, v.wTerm);
  v.wX = s.XValue + v.cutWTerm;
  v.dTerm = dTerm;
  v.dY = v.wY - p.A0 * v.dTerm;
  v.dX = v.wX + v.dTerm;
  // The completing pass adds no D time.
  v.backX = a.Select(completed, v.dX - v.dTerm, v.dX);
  return v;
}

// The state after the pass: where it completed, the next reaction starts at
// CarryY; the rest is the completed one's record.
template <class Arithmetic, class Value>
DoublePassState<Value> AfterPass(const Arithmetic& a, const DoublePassState<Value>& s,
                                 const DoublePassValues<Value>& v, const auto& completed) {
  return {v.dY, v.asom, v.backX, a.Select(completed, v.yEnd, s.CarryY)};
}
