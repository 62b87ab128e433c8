// Scene import: groups, effects, meshes and textures made from a scene file.
#include "editor/scene_import.h"

#include <memory>
#include <optional>

#include "editor/mosa.h"
#include "effects/effect_3d_shape.h"
#include "effects/effect_draw_mesh.h"
#include "effects/effect_shader.h"
#include "generators/mesh_modifier.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier_file.h"
#include "objects/scene_impl.h"
#include "patterns/builder.h"
#include "platform/regular_file.h"
#include "platform/services.h"

namespace Mosa {

namespace {

using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;

// Seconds per camera matrix.
constexpr double kSecondsPerFrame = 0.033333333333333333;
// The texture name of "no model before", which no real texture has.
constexpr const char* kNoPreviousTexture = "HJHHK";
constexpr int32_t kLayers = 8;

// f without its last four characters (the extension), or f when shorter.
std::string WithoutExtension(const std::string& fileName) {
  return fileName.size() < 4 ? fileName : fileName.substr(0, fileName.size() - 4);
}

void SetString(IEffect* effect, const char* name, const std::string& value) {
  if (effect) static_cast<Strings&>(*effect).SetValue(name, value);
}

// The texture object of a model's texture file: the existing one, or one
// imported now (which reports a name taken by another texture). Null when
// none results.
CTexture* TextureFor(CMosa& editor, const std::string& fileName) {
  if (CTexture* existing = FindFileTexture(fileName)) return existing;
  editor.ImportTexture(fileName);
  return FindFileTexture(fileName);
}

}  // namespace

SceneImportNames::SceneImportNames(const std::string& fileName)
    : group("KSC_" + WithoutExtension(fileName)), camera(group + "_camera") {}

void ImportScene(CMosa& editor, const std::string& fileName) {
  const std::optional<std::string> bytes = Orka::Platform::ReadRegularFile(fileName, Orka::Objects::kSceneFile);
  if (!bytes) {
    Orka::Platform::GetMessageBoxes().Show("File doesn't exist", "Error");
    return;
  }
  Orka::Objects::CScene scene;
  if (!Orka::Objects::ReadScene(*bytes, scene)) {
    // Half a scene would import models that its own effects cannot read.
    Orka::Platform::GetMessageBoxes().Show("'" + fileName + "' is not a complete scene file",
                                           "Error");
    return;
  }

  const double duration = static_cast<double>(scene.cameraView->size()) * kSecondsPerFrame;
  const SceneImportNames names(fileName);
  if (editor.FindGroup(names.group)) return;
  editor.CreateGroup(names.group);
  CGroup* group = editor.FindGroup(names.group);
  if (!group) return;
  group->length = duration;

  SetString(editor.AddEffect(CEffect3DShape::kClassName, names.camera, names.group, 0.0, duration, 0),
            "filename", fileName);

  std::string previousTexture = kNoPreviousTexture;
  int32_t layer = 1;
  // Every attempt takes the next layer, whether or not it creates an effect.
  auto nextLayer = [&layer] { return layer++ % kLayers; };
  for (const Orka::Objects::CModel& model : *scene.models) {
    const std::string& modelName = *model.name;
    const std::string& textureFile = *model.texture;
    const std::string n = names.Model(modelName);
    if (textureFile != previousTexture) {
      previousTexture = textureFile;
      IEffect* shader = editor.AddEffect(CEffectShader::kClassName, names.Shader(modelName),
                                         names.group, 0.0, duration, nextLayer());
      if (shader && !textureFile.empty()) {
        if (CTexture* texture = TextureFor(editor, textureFile))
          SetString(shader, "texture", texture->name);
      }
    }
    SetString(editor.AddEffect(CEffectDrawMesh::kClassName, n, names.group, 0.0, duration,
                               nextLayer()),
              "mesh_id", n);

    std::unique_ptr<IMeshModifier> source(
        Orka::Patterns::IBuilder<IMeshModifier>::CreateByName(CMeshModifierKSC2Mosa::kClassName));
    if (source) {
      static_cast<Strings&>(*source).SetValue("filename", fileName);
      static_cast<Strings&>(*source).SetValue("object", modelName);
    }
    editor.NewMesh(n);
    // A taken mesh name leaves no mesh current: the modifier belongs to
    // nothing and goes.
    if (editor.currentMesh) {
      editor.currentMesh->AddModifier(source.release());
      editor.RefreshMeshModifierList();
    }
  }
  editor.RefreshMeshList();
}

}  // namespace Mosa
