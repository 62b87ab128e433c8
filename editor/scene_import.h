// Scene import: a scene file (".ksc") turned into demo content in one step.
// For the file f the import makes the group "KSC_<f without its last four
// characters>", as long as the scene's camera animation (one thirtieth of a
// second per view matrix), holding
//   - the camera effect "<group>_camera" (layer 0) that plays the scene's
//     camera from f,
//   - for every model m, in file order, with n = "<group>_<m's name>":
//     where m's texture differs from the previous model's, the shader effect
//     "n_shader" binding the texture object made from m's texture file
//     (imported as "Import Texture" does, unless one exists already), and
//     the draw-mesh effect n drawing the mesh object n, whose one modifier
//     reads m from f.
// The shader and draw-mesh effects take the layers 1, 2, ..., 7, 0, 1, ...
// in the order they are attempted; an effect whose name is taken is skipped
// but still uses up its layer. Importing a file whose group exists already
// does nothing.
#pragma once

#include <string>

namespace Mosa {

class CMosa;

// The names the import gives, for a scene file name.
struct SceneImportNames {
  explicit SceneImportNames(const std::string& fileName);
  std::string group;   // "KSC_" + base name
  std::string camera;  // group + "_camera"
  // The draw-mesh effect and the mesh object of a model.
  std::string Model(const std::string& modelName) const { return group + "_" + modelName; }
  // The shader effect of a model.
  std::string Shader(const std::string& modelName) const { return Model(modelName) + "_shader"; }
};

// Imports the scene file fileName into the editor's current demo. A file
// that cannot be read is reported with a message box and imports nothing.
void ImportScene(CMosa& editor, const std::string& fileName);

}  // namespace Mosa
