// Building a demo from code through the demo's own classes: effects made by
// their builders and placed in groups, texture and mesh objects with their
// modifier stacks, operators and curves, and typed parameter settings and
// references that are checked against the names each class declares, so
// that a misspelt parameter is an error rather than a silently ignored
// setting. The objects live in the process-wide maps the document writer
// saves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/modifier_operate.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/builder.h"

namespace Mosa::Sample {

using Vector3 = Orka::Math::TVector3<float>;
using Orka::Patterns::CParametrizable;
using Orka::Patterns::CParametrizableAgregation;

class DocumentBuilder {
 public:
  DocumentBuilder() = default;
  // The objects leave the process-wide maps as they are destroyed.
  ~DocumentBuilder() {
    meshes_.clear();
    textures_.clear();
    ResetOperators();
    ResetCurves();
  }
  DocumentBuilder(const DocumentBuilder&) = delete;
  DocumentBuilder& operator=(const DocumentBuilder&) = delete;

  CDemo& Demo() { return demo_; }

  // The first thing that went wrong, empty when nothing did.
  const std::string& Error() const { return error_; }
  bool Ok() const { return error_.empty(); }

  // A group of the given length; "main" exists from the start.
  CGroup* Group(const std::string& name, double length) {
    CGroup* group = demo_.FindGroup(name);
    if (!group) group = demo_.AddGroup(name);
    if (!group) return Fail("cannot add group " + name), nullptr;
    group->length = length;
    return group;
  }

  // An effect of the class, appended to group with its window and layer.
  // Init() is not called: the tool writes documents, it does not play
  // them, so the effect never touches the audio system or a device.
  IEffect* Effect(CGroup* group, const std::string& className, const std::string& name,
                  double start, double end, int layer) {
    if (!group) return Fail("no group for effect " + name), nullptr;
    IEffect* effect = Orka::Patterns::IBuilder<IEffect>::CreateByName(className);
    if (!effect) return Fail("no effect class " + className), nullptr;
    effect->name = name;
    effect->start = start;
    effect->end = end;
    effect->layer = layer;
    group->effects.emplace_back(effect);
    return effect;
  }

  // A texture object in the texture map whose stack has one modifier of
  // each class in order.
  CTexture* Texture(const std::string& name, const std::vector<std::string>& modifierClasses) {
    auto texture = std::make_unique<CTexture>();
    texture->name = name;
    for (const std::string& className : modifierClasses) {
      ITextureModifier* modifier =
          Orka::Patterns::IBuilder<ITextureModifier>::CreateByName(className);
      if (!modifier) return Fail("no texture modifier class " + className), nullptr;
      texture->AddModifier(modifier);
    }
    if (!GetTextureMap().emplace(name, texture.get()).second)
      return Fail("texture " + name + " twice"), nullptr;
    textures_.push_back(std::move(texture));
    return textures_.back().get();
  }

  // The modifier at index of a texture object's stack (for its parameters).
  ITextureModifier* StackStep(CTexture* texture, size_t index) {
    if (!texture || index >= texture->modifiers.size()) return Fail("no such texture step"), nullptr;
    return texture->modifiers[index].get();
  }

  // A mesh object in the mesh map with one modifier of each class in order.
  CMosaMesh* Mesh(const std::string& name, const std::vector<std::string>& modifierClasses) {
    auto mesh = std::make_unique<CMosaMesh>();
    mesh->name = name;
    for (const std::string& className : modifierClasses) {
      IMeshModifier* modifier = Orka::Patterns::IBuilder<IMeshModifier>::CreateByName(className);
      if (!modifier) return Fail("no mesh modifier class " + className), nullptr;
      mesh->AddModifier(modifier);
    }
    if (!GetMeshMap().emplace(name, mesh.get()).second)
      return Fail("mesh " + name + " twice"), nullptr;
    meshes_.push_back(std::move(mesh));
    return meshes_.back().get();
  }

  IMeshModifier* StackStep(CMosaMesh* mesh, size_t index) {
    if (!mesh || index >= mesh->modifiers.size()) return Fail("no such mesh step"), nullptr;
    return mesh->modifiers[index].get();
  }

  // An operator in the operator map.
  IMosaModifier* Operator(const std::string& name) {
    IMosaModifier* op = CreateOperator(CModifierOperate::kClassName, name);
    if (!op) return Fail("cannot create operator " + name), nullptr;
    return op;
  }

  // A curve in the curve map through the given points (the values it
  // yields, each component within -scale..scale), visited at even steps
  // from start so that the last point is reached at end and then held.
  CCurve* Curve(const std::string& name, const std::vector<Vector3>& points, double start,
                double end, float scale) {
    CCurve* curve = CreateCurve(name);
    if (!curve) return Fail("cannot create curve " + name), nullptr;
    if (points.size() < 2 || !(end > start) || !(scale > 0)) return Fail("bad curve " + name), nullptr;
    curve->scale = scale;
    curve->start = start;
    // N keys are spread over [start, curve end); key N-1 sits at end.
    const double n = static_cast<double>(points.size());
    curve->end = start + (end - start) * n / (n - 1.0);
    for (const Vector3& p : points) {
      // The inverse of the curve's mapping: x = s(2k - 1), y = -s(2k - 1).
      const Vector3 key{0.5f * (p.x / scale + 1.0f), 0.5f * (1.0f - p.y / scale),
                        0.5f * (p.z / scale + 1.0f)};
      if (key.x < 0 || key.x > 1 || key.y < 0 || key.y > 1 || key.z < 0 || key.z > 1)
        return Fail("curve " + name + " leaves its scale"), nullptr;
      curve->keys.push_back(key);
    }
    return curve;
  }

  // Typed settings of declared parameters.
  void Float(CParametrizable* object, const std::string& name, float value) { Set<float>(object, name, value); }
  void Int(CParametrizable* object, const std::string& name, int value) { Set<int>(object, name, value); }
  void Bool(CParametrizable* object, const std::string& name, bool value) { Set<bool>(object, name, value); }
  void Text(CParametrizable* object, const std::string& name, const std::string& value) {
    Set<std::string>(object, name, value);
  }
  void Vector(CParametrizable* object, const std::string& name, Vector3 value) {
    Set<Vector3>(object, name, value);
  }

  // A declared parameter that follows variable of the named object.
  void FloatFrom(CParametrizable* object, const std::string& name, const std::string& source,
                 const std::string& variable) {
    Refer<float>(object, name, source, variable);
  }
  void VectorFrom(CParametrizable* object, const std::string& name, const std::string& source,
                  const std::string& variable) {
    Refer<Vector3>(object, name, source, variable);
  }

 private:
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  template <class T>
  void Set(CParametrizable* object, const std::string& name, T value) {
    if (!object) return Fail("no object for parameter " + name);
    if (!static_cast<CParametrizableAgregation<T>&>(*object).SetValue(name, std::move(value)))
      Fail("no parameter " + name);
  }

  template <class T>
  void Refer(CParametrizable* object, const std::string& name, const std::string& source,
             const std::string& variable) {
    if (!object) return Fail("no object for parameter " + name);
    if (!static_cast<CParametrizableAgregation<T>&>(*object).SetReference(name, source, variable))
      Fail("no parameter " + name);
  }

  CDemo demo_;
  std::vector<std::unique_ptr<CMosaMesh>> meshes_;
  std::vector<std::unique_ptr<CTexture>> textures_;
  std::string error_;
};

}  // namespace Mosa::Sample
