// Mosa::CCurve: a path of control points visited at even time steps
// between a start and an end time. Its outputs "v" (vector) and "x", "y",
// "z" (floats) are value sources that evaluate the curve at the current
// demo time whenever a parameter that refers to them is read. Curves are
// named through the process-wide curve map.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "patterns/parametrizable.h"
#include "patterns/runable.h"
#include "patterns/vector3.h"

namespace Mosa {

using Vector3 = Orka::Math::TVector3<float>;

class CCurve : public Orka::Patterns::CParametrizable {
 public:
  std::vector<Vector3> keys;  // x, y in 0..1 as placed in the editor, z 0
  double start = 0.0;         // demo time of the first key
  double end = 60.0;          // demo time of index N (N = number of keys)
  float scale = 1.0f;         // results lie between -scale and +scale

  CCurve();
  // Leaves the curve map and the object registry if they name it.
  ~CCurve();
  CCurve(const CCurve&) = delete;
  CCurve& operator=(const CCurve&) = delete;

  // The value at demo time t. No keys: (0, 0, 0). One key: that key as
  // stored. Otherwise the keys are spread evenly over [start, end) and
  // interpolated linearly, then mapped to -scale..scale with y turned over.
  // Before the first key the first key holds, from the last key on the
  // last key holds; a curve whose end equals its start holds its first key.
  Vector3 Evaluate(double t) const;
  // The point of the key path that Evaluate visits at t, before the mapping
  // to -scale..scale: where the curve is, in the keys' own square. No keys:
  // (0, 0, 0).
  Vector3 PathPoint(double t) const;

 private:
  Vector3 OutputV();
  float OutputX();
  float OutputY();
  float OutputZ();

  std::unique_ptr<Orka::Patterns::CRunable<Vector3, CCurve>> sourceV_;
  std::unique_ptr<Orka::Patterns::CRunable<float, CCurve>> sourceX_;
  std::unique_ptr<Orka::Patterns::CRunable<float, CCurve>> sourceY_;
  std::unique_ptr<Orka::Patterns::CRunable<float, CCurve>> sourceZ_;
};

// A new curve with the defaults, entered in the curve map under name; null
// when the map already holds the name. The curve lives until the process
// ends (or ResetCurves()); the caller enters it in the object registry.
CCurve* CreateCurve(const std::string& name);

// Curves by name, in key order. Emptying the map leaves the curves alive.
std::map<std::string, CCurve*>& GetCurveMap();

// Destroys every curve made by CreateCurve and empties the map (tests).
void ResetCurves();

}  // namespace Mosa
