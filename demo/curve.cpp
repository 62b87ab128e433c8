// Curve evaluation, its value sources, and the curve map.
#include "demo/curve.h"

#include <cmath>
#include <iterator>

#include "base/demo_player.h"

namespace Mosa {

namespace {

// Every curve CreateCurve made, kept alive when the map lets go of it.
std::vector<std::unique_ptr<CCurve>>& CurveStore() {
  static std::vector<std::unique_ptr<CCurve>> store;
  return store;
}

}  // namespace

CCurve::CCurve()
    : sourceV_(std::make_unique<Orka::Patterns::CRunable<Vector3, CCurve>>(&CCurve::OutputV, this)),
      sourceX_(std::make_unique<Orka::Patterns::CRunable<float, CCurve>>(&CCurve::OutputX, this)),
      sourceY_(std::make_unique<Orka::Patterns::CRunable<float, CCurve>>(&CCurve::OutputY, this)),
      sourceZ_(std::make_unique<Orka::Patterns::CRunable<float, CCurve>>(&CCurve::OutputZ, this)) {
  CParametrizableAgregation<Vector3>::AddSource("v", sourceV_.get());
  CParametrizableAgregation<float>::AddSource("x", sourceX_.get());
  CParametrizableAgregation<float>::AddSource("y", sourceY_.get());
  CParametrizableAgregation<float>::AddSource("z", sourceZ_.get());
}

CCurve::~CCurve() {
  // The search is by address, not name, so it drops each entry that points here and does nothing
  // if the map was already emptied.
  std::erase_if(GetCurveMap(), [this](const auto& entry) { return entry.second == this; });
}

Vector3 CCurve::PathPoint(double t) const {
  const size_t n = keys.size();
  if (n == 0) return Vector3{0.0f, 0.0f, 0.0f};
  Vector3 p = keys[0];
  if (n >= 2 && end != start) {
    const double d = (t - start) * (static_cast<double>(n) / (end - start));
    if (d >= static_cast<double>(n - 1)) {
      p = keys[n - 1];
    } else if (d > 0.0) {
      const size_t i = static_cast<size_t>(d);
      const float f = static_cast<float>(d - static_cast<double>(i));
      const Vector3& a = keys[i];
      const Vector3& b = keys[i + 1];
      p = Vector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    }
    // d <= 0 (before start) and NaN hold the first key.
  }
  return p;
}

Vector3 CCurve::Evaluate(double t) const {
  const size_t n = keys.size();
  if (n == 0) return Vector3{0.0f, 0.0f, 0.0f};
  if (n == 1) return keys[0];
  const Vector3 p = PathPoint(t);
  return Vector3{scale * (2.0f * p.x - 1.0f), -(scale * (2.0f * p.y - 1.0f)),
                 scale * (2.0f * p.z - 1.0f)};
}

Vector3 CCurve::OutputV() { return Evaluate(GetDemoTime()); }
float CCurve::OutputX() { return Evaluate(GetDemoTime()).x; }
float CCurve::OutputY() { return Evaluate(GetDemoTime()).y; }
float CCurve::OutputZ() { return Evaluate(GetDemoTime()).z; }

CCurve* CreateCurve(const std::string& name) {
  // If this is the first use of both statics, the map is built before the store and so outlives it
  // at exit, when the curves' destructors still search the map.
  auto& curves = GetCurveMap();
  if (curves.count(name)) return nullptr;
  auto& store = CurveStore();
  store.push_back(std::make_unique<CCurve>());
  // The store holds pointers, so its growth never moves a curve and this address stays valid.
  CCurve* curve = store.back().get();
  curves.emplace(name, curve);
  return curve;
}

std::map<std::string, CCurve*>& GetCurveMap() {
  static std::map<std::string, CCurve*> curves;
  return curves;
}

void ResetCurves() {
  // Each destructor erases its own map entries; the clear after it removes whatever else is left.
  CurveStore().clear();
  GetCurveMap().clear();
}

}  // namespace Mosa
