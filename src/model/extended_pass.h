#pragma once

// The W and D steps of a reaction in extended precision: every formula runs
// in long double and is stored as a double, raising at the first stored
// value that is not finite. Each step writes the reaction state field by
// field in the order the steps store them, so that an error leaves what was
// stored before it. The reaction of the window (model/reaction.h) and the
// batch runs that step several series in turn share them.

#include "model/floating_point.h"
#include "model/parameters.h"
#include "model/prepared_draws.h"
#include "model/reaction_state.h"
#include "model/step_terms.h"

namespace inhibition {

// What the steps of a series compute with: its parameters, and q = A1 /
// (C1 * M), 1 / A1 and 1 / C0 kept in extended precision.
struct ExtendedStepValues {
  double M, A1, A0, Acrit;
  long double exponent;
  long double inverseA1;
  long double inverseC0;
  TermPath path;
};

inline ExtendedStepValues ExtendedValuesOf(const ModelParameters& p, TermPath path) {
  using Extended = long double;
  return {.M = p.M,
          .A1 = p.A1,
          .A0 = p.A0,
          .Acrit = p.Acrit,
          .exponent = static_cast<Extended>(p.A1) / (static_cast<Extended>(p.C1) * p.M),
          .inverseA1 = 1.0L / p.A1,
          .inverseC0 = 1.0L / p.C0,
          .path = path};
}

// Whether the accumulated W time has reached Acrit.
inline bool Completed(const ExtendedStepValues& v, const ReactionState& s) {
  return s.Asom >= v.Acrit;
}

// A W step, in which Y rises at rate A1 towards M; the step that completes
// the reaction is cut back to the moment the W time reached Acrit.
inline void ExtendedWStep(const ExtendedStepValues& v, const PreparedDraw& draw, ReactionState& s) {
  using Extended = long double;
  ++s.N;
  s.YBegin = s.Y;
  s.WDraw = draw.draw;
  const Extended reach = v.inverseA1 * (static_cast<Extended>(v.M) - s.Y);
  s.WTerm = Checked(WTermOf(draw, v.exponent, reach, v.path));
  s.Y = Stored(static_cast<Extended>(v.A1) * s.WTerm + s.Y);
  s.YEnd = s.Y;
  s.K = 1;
  s.Asom = Stored(static_cast<Extended>(s.Asom) + s.WTerm);
  if (Completed(v, s)) {
    const Extended excess = static_cast<Extended>(s.Asom) - v.Acrit;
    s.YEnd = Stored(s.YEnd - excess * v.A1);
    s.CarryY = s.YEnd;
    s.WTerm = Stored(s.WTerm - excess);
  }
  s.YValue = s.YEnd;
  s.XValue = Stored(static_cast<Extended>(s.XValue) + s.WTerm);
}

// A D step, in which Y falls at rate A0. After the completing W step it
// still draws and stores its values, but adds no time: the reaction time
// is where the W time reached Acrit.
inline void ExtendedDStep(const ExtendedStepValues& v, const PreparedDraw& draw, ReactionState& s) {
  using Extended = long double;
  s.YBegin = s.Y;
  s.DDraw = draw.draw;
  if (s.DDraw == 0) {
    RaiseDivisionByZero();  // its logarithm
  }
  s.DTerm = Checked(DTermOf(draw, v.inverseC0, v.path));
  s.Y = Stored(s.Y - static_cast<Extended>(v.A0) * s.DTerm);
  s.YEnd = s.Y;
  s.K = 2;
  s.YValue = s.YEnd;
  s.XValue = Stored(static_cast<Extended>(s.XValue) + s.DTerm);
  if (Completed(v, s)) {
    s.XValue = Stored(static_cast<Extended>(s.XValue) - s.DTerm);
    s.YValue = s.CarryY;
  }
}

}  // namespace inhibition
