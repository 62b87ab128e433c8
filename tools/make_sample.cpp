// make_sample: builds the sample demo from code into a folder: the scene
// files, the textures, the shaders, the music and "demo.dem", whose "main"
// is a 30.72 s piece in four scenes that uses every effect class.
//
//   make_sample [--shaders FILE] [--no-music] [--keep-music] [--trace] OUTPUT_FOLDER
//
// --shaders names the effect file copied in as "BasicShaders.fx" (by
// default the installed one in ../share/mosa/ from the program's folder,
// or the one beside the program, as the build leaves it); --no-music
// skips the mp3 (tests that only need the document); --keep-music keeps a
// "Moon Pulse.mp3" that is already there instead of encoding it again;
// --trace lets the writers' "RD" lines through to the standard output.
// Made again over a folder, it names every file it replaces.
//
// [SECTION] content names
// [SECTION] textures and meshes
// [SECTION] operators and curves
// [SECTION] the scenes
// [SECTION] main
// [SECTION] files and the command line
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/builder_set.h"
#include "demo/demo_document.h"
#include "effects/effect_shader.h"
#include "platform/installed_files.h"
#include "platform/services.h"
#include "tools/quiet_trace.h"
#include "tools/sample_document.h"
#include "tools/sample_images.h"
#include "tools/sample_music.h"
#include "tools/sample_scenes.h"

namespace Mosa::Sample {
namespace {

// [SECTION] content names ----------------------------------------------------

constexpr const char* kMusicFile = "Moon Pulse.mp3";
constexpr const char* kShaderFile = CEffectShader::kDefaultFXFile;
constexpr const char* kWinterFile = "Invierno.jpg";

constexpr double kBeat = MusicLayout::kBeatSeconds;
constexpr double kScene = kSceneSeconds;        // 16 beats
constexpr double kLength = MusicLayout::Seconds();  // 4 scenes
// The end of a window just before the next one starts, so two scenes never
// draw in the same frame.
constexpr double kJustBefore = 0.001;

namespace Effects {
constexpr const char* k3DShape = "Mosa::CEffect3DShape";
constexpr const char* kBass = "Mosa::CEffectBass";
constexpr const char* kCamera = "Mosa::CEffectCamera";
constexpr const char* kClearScreen = "Mosa::CEffectClearScreen";
constexpr const char* kDrawGroup = "Mosa::CEffectDrawGroup";
constexpr const char* kDrawMesh = "Mosa::CEffectDrawMesh";
constexpr const char* kDrawVisual = "Mosa::CEffectDrawVisual";
constexpr const char* kFlicker = "Mosa::CEffectFlicker";
constexpr const char* kFluidDynamics = "Mosa::CEffectFluidDynamics";
constexpr const char* kFrozenBars = "Mosa::CEffectFrozenBars";
constexpr const char* kMaze = "Mosa::CEffectMaze";
constexpr const char* kParallax = "Mosa::CEffectParallax";
constexpr const char* kParticle = "Mosa::CEffectParticle";
constexpr const char* kShader = "Mosa::CEffectShader";
}  // namespace Effects

namespace Modifiers {
constexpr const char* kFile = "Mosa::CTextureModifierFile";
constexpr const char* kEmptyTexture = "Mosa::CTextureModifierEmptyTexture";
constexpr const char* kAntInvasion = "Mosa::CTextureModifierAntInvasion";
constexpr const char* kScene = "Mosa::CMeshModifierKSC2Mosa";
constexpr const char* kTwist = "Mosa::CMeshModifierTwist";
constexpr const char* kWave = "Mosa::CMeshModifierWave";
constexpr const char* kMarchinCubes = "Mosa::CMeshModifierMarchinCubes";
constexpr const char* kDeform = "Mosa::CMeshModifierDeform";
}  // namespace Modifiers

// The music effect: its "v1" is what the beat-driven parameters follow.
constexpr const char* kBassEffect = "bass";

// The picture files and the texture objects that show them.
struct PictureFile {
  const char* file;
  Picture (*make)();
};

Picture BlackPicture() { return PlainPicture(Rgb{0, 0, 0}, 1.0f); }
Picture FlashPicture() { return PlainPicture(Rgb{1, 1, 1}, 0.55f); }

const std::vector<PictureFile>& PictureFiles() {
  static const std::vector<PictureFile> files = {
      {"sky.png", SkyPicture},       {"rings.png", RingsPicture}, {"checker.png", CheckerPicture},
      {"noise.png", NoisePicture},   {"stripes.png", StripesPicture}, {"grid.png", GridPicture},
      {"black.png", BlackPicture},   {"flash.png", FlashPicture},
  };
  return files;
}

// [SECTION] textures and meshes -----------------------------------------------

void AddTextures(DocumentBuilder& doc) {
  auto file = [&](const char* name, const char* fileName) {
    CTexture* texture = doc.Texture(name, {Modifiers::kFile});
    doc.Text(doc.StackStep(texture, 0), "filename", fileName);
  };
  file("sky", "sky.png");
  file("rings", "rings.png");
  file("checker", "checker.png");
  file("stripes", "stripes.png");
  file("grid", "grid.png");
  file("black", "black.png");
  file("flash", "flash.png");
  // The file modifier's own default picture.
  doc.Texture("winter", {Modifiers::kFile});
  // A picture passed on unchanged by the pass-through step.
  CTexture* noise = doc.Texture("noise", {Modifiers::kFile, Modifiers::kAntInvasion});
  doc.Text(doc.StackStep(noise, 0), "filename", "noise.png");
  // The procedural growth replaces whatever comes before it.
  CTexture* growth = doc.Texture("growth", {Modifiers::kFile, Modifiers::kEmptyTexture});
  doc.Text(doc.StackStep(growth, 0), "filename", "noise.png");
}

void AddMeshes(DocumentBuilder& doc) {
  auto model = [&](const char* name, const char* sceneFile, const char* object) {
    CMosaMesh* mesh = doc.Mesh(name, {Modifiers::kScene});
    doc.Text(doc.StackStep(mesh, 0), "filename", sceneFile);
    doc.Text(doc.StackStep(mesh, 0), "object", object);
  };
  model("KSC_quartz", kQuartzScene, kQuartzModel);
  model("KSC_quartz_sting", kQuartzScene, kStingModel);
  model("KSC_box_ChamferBox01", kBoxScene, kChamferBoxModel);
  model("KSC_box_box01", kBoxScene, kBoxModel);

  // The column with the source's defaults ("quartz.ksc", "Cylinder01"),
  // twisting as the demo runs.
  CMosaMesh* column = doc.Mesh("KSC_quartz_Cylinder01", {Modifiers::kScene, Modifiers::kTwist});
  IMeshModifier* twist = doc.StackStep(column, 1);
  doc.Float(twist, "anglespeed", 0.7f);
  doc.Float(twist, "speed", 1.8f);
  doc.Float(twist, "size", 6.0f);
  doc.Float(twist, "multiplier", 0.9f);

  // The floor ripples along its normal.
  CMosaMesh* floor = doc.Mesh("KSC_box_Plane01", {Modifiers::kScene, Modifiers::kMarchinCubes});
  doc.Text(doc.StackStep(floor, 0), "filename", kBoxScene);
  doc.Text(doc.StackStep(floor, 0), "object", kPlaneModel);
  IMeshModifier* ripple = doc.StackStep(floor, 1);
  doc.Float(ripple, "MeshAffect", 0.35f);
  doc.Float(ripple, "speed", 2.5f);
  doc.Float(ripple, "deform", 0.45f);
  doc.Int(ripple, "mode", 1);

  // The crystal of the last scene: shaken and swaying.
  CMosaMesh* glitch =
      doc.Mesh("KSC_quartz_glitch", {Modifiers::kScene, Modifiers::kDeform, Modifiers::kWave});
  doc.Text(doc.StackStep(glitch, 0), "object", kQuartzModel);
  doc.Float(doc.StackStep(glitch, 1), "noise", 0.05f);
  IMeshModifier* sway = doc.StackStep(glitch, 2);
  doc.Float(sway, "MeshAffect", 0.8f);
  doc.Float(sway, "speed", 2.0f);
  doc.Float(sway, "deform", 0.18f);
}

// [SECTION] operators and curves ------------------------------------------------

// An operator with the given constant or referenced inputs.
struct Input {
  std::string name;          // "fop1" .. "fop4"
  float value = 0;           // when source is empty
  std::string source, variable;
};

Input Value(const char* name, float value) { return Input{name, value, "", ""}; }
Input From(const char* name, const char* source, const char* variable) {
  return Input{name, 0, source, variable};
}

void AddOperator(DocumentBuilder& doc, const std::string& name, const std::vector<Input>& inputs) {
  IMosaModifier* op = doc.Operator(name);
  for (const Input& input : inputs) {
    if (input.source.empty())
      doc.Float(op, input.name, input.value);
    else
      doc.FloatFrom(op, input.name, input.source, input.variable);
  }
}

void AddOperators(DocumentBuilder& doc) {
  // The beat value scaled for the parameters that follow it.
  AddOperator(doc, "opBombo", {From("fop1", kBassEffect, "v1"), Value("fop2", 0.45f)});
  AddOperator(doc, "opBeatSmall", {From("fop1", kBassEffect, "v1"), Value("fop2", 0.12f)});
  AddOperator(doc, "opRadius", {Value("fop1", 1.6f), From("fop2", "opBeatSmall", "mul")});
  // The picture's brightness: 0.68 between beats up to 1 on a beat.
  AddOperator(doc, "opPumpSize", {From("fop1", kBassEffect, "v1"), Value("fop2", 0.08f)});
  AddOperator(doc, "opPump", {Value("fop1", 0.68f), From("fop2", "opPumpSize", "mul")});
  // The contour's threshold breathes with the beat.
  AddOperator(doc, "opIsoBeat", {From("fop1", kBassEffect, "v1"), Value("fop2", 0.1f)});
  AddOperator(doc, "opIso", {Value("fop1", 0.45f), From("fop2", "opIsoBeat", "mul")});
  // Camera shake: a fast sine of the demo time, as strong as the beat.
  AddOperator(doc, "opTime", {});
  AddOperator(doc, "opShakeFast", {From("fop1", "opTime", "time"), Value("fop2", 47.0f)});
  AddOperator(doc, "opShakeWave", {From("fop1", "opShakeFast", "mul")});
  AddOperator(doc, "opShakeBeat", {From("fop1", "opShakeWave", "sin"), From("fop2", kBassEffect, "v1")});
  AddOperator(doc, "opShakeSize", {From("fop1", "opShakeBeat", "mul"), Value("fop2", 0.1f)});
  AddOperator(doc, "opMazeCamX", {From("fop1", "curveMazeCam", "x"), From("fop2", "opShakeSize", "mul")});
  AddOperator(doc, "opMazeCamY", {From("fop1", "curveMazeCam", "y"), From("fop2", "opShakeSize", "mul")});
  AddOperator(doc, "opMazeCam", {From("fop1", "opMazeCamX", "sum"),
                                 From("fop2", "opMazeCamY", "sum"),
                                 From("fop3", "curveMazeCam", "z")});
  // The last crystal turns with the demo time and leans forward.
  AddOperator(doc, "opSpin", {From("fop1", "opTime", "time"), Value("fop2", 0.35f)});
}

// Points on a circle around the origin: count points from angle a0 to a1
// (radians, 0 = in front of the scene at -z), radius and height blending
// from the first to the second value.
std::vector<Vector3> Arc(int count, float a0, float a1, float r0, float r1, float h0, float h1) {
  std::vector<Vector3> points;
  for (int i = 0; i < count; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(count - 1);
    const float a = a0 + (a1 - a0) * f, r = r0 + (r1 - r0) * f, h = h0 + (h1 - h0) * f;
    points.push_back(Vector3{r * std::sin(a), h, -r * std::cos(a)});
  }
  return points;
}

void AddCurves(DocumentBuilder& doc) {
  // Over the frozen bars: a descending half orbit.
  doc.Curve("curveBarsCam", Arc(17, -0.9f, 1.6f, 19.0f, 15.0f, 13.0f, 5.5f), kScene,
            2 * kScene, 24.0f);
  // Over the maze: a sweep from one corner to the other, closing in.
  doc.Curve("curveMazeCam", Arc(17, 0.6f, -0.7f, 17.0f, 12.5f, 19.0f, 12.0f), 2 * kScene,
            3 * kScene, 24.0f);
}

// [SECTION] the scenes ---------------------------------------------------------

// Screen pictures need the fixed pipeline (no effect current) and a blend
// mode; every scene starts with one so what an earlier scene left in the
// shared state does not carry over.
IEffect* FixedPipeline(DocumentBuilder& doc, CGroup* group, const std::string& name, double start,
                       double end, int layer, int blend, const char* texture) {
  IEffect* shader = doc.Effect(group, Effects::kShader, name, start, end, layer);
  doc.Bool(shader, "FixedPipeline", true);
  doc.Int(shader, "blend", blend);
  doc.Text(shader, "texture", texture);
  return shader;
}

// A scene's first layer: the scrolling picture behind everything, drawn
// with the fixed pipeline. The effects are prefix + "Backdrop" and
// scrollName.
void ScrollingBackdrop(DocumentBuilder& doc, CGroup* group, const std::string& prefix,
                       const std::string& scrollName, const char* texture, float speed) {
  FixedPipeline(doc, group, prefix + "Backdrop", 0, kScene, 0, 0, texture);
  IEffect* scroll = doc.Effect(group, Effects::kParallax, scrollName, 0, kScene, 0);
  doc.Text(scroll, "textureID", texture);
  // A positive speed: the two copies of a negative one leave a gap.
  doc.Float(scroll, "speed", speed);
}

IEffect* Shaded(DocumentBuilder& doc, CGroup* group, const std::string& name, double start,
                double end, int layer, const char* technique, const char* texture) {
  IEffect* shader = doc.Effect(group, Effects::kShader, name, start, end, layer);
  doc.Text(shader, "FXFile", kShaderFile);
  doc.Text(shader, "Technique", technique);
  doc.Text(shader, "texture", texture);
  doc.Int(shader, "blend", 0);
  return shader;
}

IEffect* ScreenPicture(DocumentBuilder& doc, CGroup* group, const std::string& name, double start,
                 double end, int layer, const char* texture) {
  IEffect* visual = doc.Effect(group, Effects::kDrawVisual, name, start, end, layer);
  doc.Text(visual, "texture", texture);
  return visual;
}

// A fade of the whole picture from black (in) or to black (out) over the
// effect's window.
void Fade(DocumentBuilder& doc, CGroup* group, const std::string& name, double start, double end,
          bool in) {
  FixedPipeline(doc, group, name + "Shader", start, end, 7, 0, "black");
  IEffect* fade = ScreenPicture(doc, group, name, start, end, 7, "black");
  doc.Bool(fade, "dofade", true);
  doc.Bool(fade, "isin", in);
  doc.Float(fade, "startfade", 0.0f);
  doc.Float(fade, "endfade", static_cast<float>(end - start));
}

IEffect* Camera(DocumentBuilder& doc, CGroup* group, const std::string& name, Vector3 position,
                Vector3 lookAt, float fov) {
  IEffect* camera = doc.Effect(group, Effects::kCamera, name, 0, kScene, 1);
  doc.Vector(camera, "Position", position);
  doc.Vector(camera, "LookAt", lookAt);
  doc.Float(camera, "fov", fov);
  doc.Float(camera, "Zfar", 200.0f);
  doc.Float(camera, "Znear", 0.5f);
  return camera;
}

// Scene 1, "KSC_quartz" (the draw-group effect's default group): the
// crystal in the evening sky, played by the scene file's camera, between
// two twisting columns, in a spiral of stings that widens on the beat.
void AddCrystalScene(DocumentBuilder& doc) {
  CGroup* group = doc.Group("KSC_quartz", kScene);
  ScrollingBackdrop(doc, group, "crystal", "crystalSky", "sky", 0.04f);

  doc.Effect(group, Effects::kClearScreen, "crystalDepth", 0, kScene, 1);
  // The camera effect aims the light; the scene's camera then takes over
  // the view.
  Camera(doc, group, "crystalLight", Vector3{0, 3, -10}, Vector3{0, 0, 0}, 0.8f);
  IEffect* shape = doc.Effect(group, Effects::k3DShape, "crystalCamera", 0, kScene, 1);
  doc.Text(shape, "filename", kQuartzScene);

  Shaded(doc, group, "crystalShader", 0, kScene, 2, "Specular", "rings");
  IEffect* quartz = doc.Effect(group, Effects::kDrawMesh, "crystalQuartz", 0, kScene, 2);
  doc.Text(quartz, "mesh_id", "KSC_quartz");

  Shaded(doc, group, "columnShader", 0, kScene, 3, "Textured", "stripes");
  for (float side : {-1.0f, 1.0f}) {
    IEffect* column = doc.Effect(group, Effects::kDrawMesh,
                                 side < 0 ? "columnLeft" : "columnRight", 0, kScene, 3);
    doc.Text(column, "mesh_id", "KSC_quartz_Cylinder01");
    doc.Int(column, "parametric_position", 1);
    doc.Vector(column, "position", Vector3{side * 4.2f, 0.0f, 2.5f});
    doc.Vector(column, "yawpitchroll", Vector3{0.0f, 1.5707964f, 0.0f});
  }

  Shaded(doc, group, "stingShader", 0, kScene, 4, "Textured", "rings");
  IEffect* stings = doc.Effect(group, Effects::kParticle, "crystalStings", 0, kScene, 4);
  doc.Int(stings, "type", 0);
  doc.Text(stings, "mesh_id", "KSC_quartz_sting");
  doc.Float(stings, "size", 7.0f);
  doc.Float(stings, "laps", 6.0f);
  doc.FloatFrom(stings, "radius", "opRadius", "sum");
  doc.Float(stings, "excentricity", 0.25f);
  doc.Float(stings, "cycle", 1.3f);
  doc.Int(stings, "particles", 180);

  Fade(doc, group, "crystalFadeIn", 0, 1.2, true);
}

// Scene 2, "bars": a field of frozen bars over the winter picture, the
// bulge rising with the beat, the camera on a curve; pictures, the
// procedural growth among them, flicker in over the second half.
void AddBarsScene(DocumentBuilder& doc) {
  CGroup* group = doc.Group("bars", kScene);
  FixedPipeline(doc, group, "barsBackdrop", 0, kScene, 0, 0, "winter");
  ScreenPicture(doc, group, "barsWinter", 0, kScene, 0, "winter");

  doc.Effect(group, Effects::kClearScreen, "barsDepth", 0, kScene, 1);
  IEffect* camera = Camera(doc, group, "barsCamera", Vector3{0, 12, -18}, Vector3{0, -1, 0}, 0.9f);
  doc.VectorFrom(camera, "Position", "curveBarsCam", "v");

  // Lit meshes take the red of their texture: the warm rings.
  Shaded(doc, group, "barsShader", 0, kScene, 2, "Specular", "rings");
  IEffect* bars = doc.Effect(group, Effects::kFrozenBars, "barsField", 0, kScene, 2);
  doc.Text(bars, "meshID", "KSC_box_ChamferBox01");
  doc.FloatFrom(bars, "bombo", "opBombo", "mul");

  FixedPipeline(doc, group, "flickerShader", kScene / 2, kScene, 3, 1, "rings");
  IEffect* flicker = doc.Effect(group, Effects::kFlicker, "barsFlicker", kScene / 2, kScene, 3);
  doc.Text(flicker, "textureA", "rings");
  doc.Text(flicker, "textureB", "stripes");
  doc.Text(flicker, "textureC", "noise");
  // The procedural growth advances once per frame here: the flicker binds
  // one texture a frame.
  doc.Text(flicker, "textureD", "growth");
  doc.Int(flicker, "textures", 4);
  doc.Float(flicker, "changetime", static_cast<float>(kBeat / 2));
  // Tiles of about a fifth of the picture anywhere on it.
  doc.Float(flicker, "xa1", 0.05f);
  doc.Float(flicker, "xb1", 0.7f);
  doc.Float(flicker, "ya1", 0.05f);
  doc.Float(flicker, "yb1", 0.7f);
  doc.Float(flicker, "xa2", 0.25f);
  doc.Float(flicker, "xb2", 0.95f);
  doc.Float(flicker, "ya2", 0.25f);
  doc.Float(flicker, "yb2", 0.95f);
}

// Scene 3, "maze": the cell automaton over a rippling floor in front of a
// scrolling grid; the camera sweeps on a curve and shakes with the beat.
void AddMazeScene(DocumentBuilder& doc) {
  CGroup* group = doc.Group("maze", kScene);
  ScrollingBackdrop(doc, group, "maze", "mazeGrid", "grid", 0.12f);

  doc.Effect(group, Effects::kClearScreen, "mazeDepth", 0, kScene, 1);
  IEffect* camera = Camera(doc, group, "mazeCamera", Vector3{0, 18, -16}, Vector3{0, -1, 0}, 0.85f);
  doc.VectorFrom(camera, "Position", "opMazeCam", "MakeVector");

  Shaded(doc, group, "floorShader", 0, kScene, 2, "Specular", "grid");
  IEffect* floor = doc.Effect(group, Effects::kDrawMesh, "mazeFloor", 0, kScene, 2);
  doc.Text(floor, "mesh_id", "KSC_box_Plane01");
  doc.Int(floor, "parametric_position", 1);
  doc.Vector(floor, "position", Vector3{0, -2.4f, 0});

  Shaded(doc, group, "mazeShader", 0, kScene, 3, "Textured", "checker");
  IEffect* maze = doc.Effect(group, Effects::kMaze, "mazeCells", 0, kScene, 3);
  doc.Text(maze, "meshID", "KSC_box_box01");
  doc.Text(maze, "meshID2", "KSC_box_box01");
  doc.Text(maze, "textureID1", "checker");
  doc.Text(maze, "textureID2", "noise");
}

// Scene 4, "finale": scrolling noise behind a swaying, shaking crystal, a
// wide spiral of stings, the contour of three moving charges breathing
// with the beat, and the fade to black.
void AddFinaleScene(DocumentBuilder& doc) {
  CGroup* group = doc.Group("finale", kScene);
  ScrollingBackdrop(doc, group, "finale", "finaleNoise", "noise", 0.08f);

  doc.Effect(group, Effects::kClearScreen, "finaleDepth", 0, kScene, 1);
  Camera(doc, group, "finaleCamera", Vector3{0, 1.5f, -8}, Vector3{0, 0.2f, 0}, 0.8f);

  Shaded(doc, group, "glitchShader", 0, kScene, 2, "Specular", "rings");
  IEffect* crystal = doc.Effect(group, Effects::kDrawMesh, "finaleCrystal", 0, kScene, 2);
  doc.Text(crystal, "mesh_id", "KSC_quartz_glitch");
  doc.Int(crystal, "parametric_position", 1);
  doc.VectorFrom(crystal, "yawpitchroll", "opSpin", "MakeVector");

  Shaded(doc, group, "finaleStingShader", 0, kScene, 3, "Textured", "stripes");
  IEffect* stings = doc.Effect(group, Effects::kParticle, "finaleStings", 0, kScene, 3);
  doc.Int(stings, "type", 0);
  doc.Text(stings, "mesh_id", "KSC_quartz_sting");
  doc.Float(stings, "size", 9.0f);
  doc.Float(stings, "laps", 9.0f);
  doc.Float(stings, "radius", 2.8f);
  doc.Float(stings, "excentricity", 0.2f);
  doc.Int(stings, "particles", 200);

  IEffect* contour = doc.Effect(group, Effects::kFluidDynamics, "finaleContour", 0, kScene, 4);
  doc.Text(contour, "meshID", "KSC_box_ChamferBox01");
  doc.FloatFrom(contour, "v1", "opIso", "sum");
  doc.Float(contour, "v2", 300.0f);

  Fade(doc, group, "finaleFadeOut", kScene - 1.6, kScene, false);
}

// "pulse", one beat long and replayed in a loop: the brightness follows
// the beat value (both blend factors are the pulse, over a black picture).
void AddPulseGroup(DocumentBuilder& doc) {
  CGroup* group = doc.Group("pulse", kBeat);
  IEffect* shader = FixedPipeline(doc, group, "pulseShader", 0, kBeat, 0, 2, "black");
  doc.FloatFrom(shader, "blendfactor", "opPump", "sum");
  ScreenPicture(doc, group, "pulseShade", 0, kBeat, 0, "black");
}

// "flash", a scene long and replayed in a loop: a white flash at each
// scene change.
void AddFlashGroup(DocumentBuilder& doc) {
  CGroup* group = doc.Group("flash", kScene);
  FixedPipeline(doc, group, "flashShader", 0, 0.15, 0, 5, "flash");
  ScreenPicture(doc, group, "flashWhite", 0, 0.15, 0, "flash");
}

// [SECTION] main -----------------------------------------------------------------

void AddMain(DocumentBuilder& doc) {
  CGroup* main = doc.Group("main", kLength);
  // The music runs the whole length and publishes the beat as "v1".
  doc.Effect(main, Effects::kBass, kBassEffect, 0, kLength, 0);
  const char* scenes[] = {"KSC_quartz", "bars", "maze", "finale"};
  for (int i = 0; i < 4; ++i) {
    IEffect* play = doc.Effect(main, Effects::kDrawGroup, std::string("play_") + scenes[i],
                               i * kScene, (i + 1) * kScene - (i == 3 ? 0 : kJustBefore), 1);
    doc.Text(play, "group_id", scenes[i]);
  }
  IEffect* pulse = doc.Effect(main, Effects::kDrawGroup, "play_pulse", kScene, 3 * kScene, 2);
  doc.Text(pulse, "group_id", "pulse");
  IEffect* flash = doc.Effect(main, Effects::kDrawGroup, "play_flash", kScene, kLength, 3);
  doc.Text(flash, "group_id", "flash");
}

bool BuildDocument(const std::string& path, std::string* error) {
  DocumentBuilder doc;
  doc.Demo().name = "Moon Pulse";
  AddTextures(doc);
  AddMeshes(doc);
  AddCurves(doc);
  AddOperators(doc);
  AddCrystalScene(doc);
  AddBarsScene(doc);
  AddMazeScene(doc);
  AddFinaleScene(doc);
  AddPulseGroup(doc);
  AddFlashGroup(doc);
  AddMain(doc);
  if (!doc.Ok()) {
    *error = "demo: " + doc.Error();
    return false;
  }
  if (!SaveDemo(path, doc.Demo())) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// [SECTION] files and the command line ----------------------------------------------

bool WriteScenes(const std::filesystem::path& folder, std::string* error) {
  CScene quartz = MakeQuartzScene();
  CScene box = MakeBoxScene();
  for (auto [name, scene] : {std::pair{kQuartzScene, &quartz}, std::pair{kBoxScene, &box}}) {
    if (!WriteSceneFile((folder / name).string(), *scene)) {
      *error = "cannot write " + (folder / name).string();
      return false;
    }
  }
  return true;
}

bool WritePictures(const std::filesystem::path& folder, std::string* error) {
  for (const PictureFile& picture : PictureFiles()) {
    if (!WritePicture((folder / picture.file).string(), picture.make())) {
      *error = "cannot write " + (folder / picture.file).string();
      return false;
    }
  }
  const Picture winter = WinterPicture();
  if (!Orka::Platform::WriteJpgFile((folder / kWinterFile).string(), winter.size, winter.size,
                                    winter.argb, 90)) {
    *error = "cannot write " + (folder / kWinterFile).string();
    return false;
  }
  return true;
}

bool CopyShaders(const std::filesystem::path& source, const std::filesystem::path& folder,
                 std::string* error) {
  std::error_code failure;
  std::filesystem::copy_file(source, folder / kShaderFile,
                             std::filesystem::copy_options::overwrite_existing, failure);
  if (failure) {
    *error = "cannot copy " + source.string() + ": " + failure.message();
    return false;
  }
  return true;
}

struct Options {
  std::filesystem::path output;
  std::filesystem::path shaders;  // empty: found beside the program
  bool music = true;
  bool keepMusic = false;
  bool trace = false;
  bool help = false;
};

constexpr const char* kUsage =
    "usage: make_sample [--shaders FILE] [--no-music] [--keep-music] [--trace] OUTPUT_FOLDER\n";

constexpr const char* kHelp =
    "Makes the sample demo in OUTPUT_FOLDER: scene files, pictures, BasicShaders.fx,\n"
    "the music \"Moon Pulse.mp3\" (encoded with lame) and demo.dem. Files already\n"
    "there under those names are replaced; each is named on the error stream first.\n"
    "\n"
    "  --shaders FILE  the effect file copied in as BasicShaders.fx (default:\n"
    "                  ../share/mosa/BasicShaders.fx from make_sample's folder,\n"
    "                  else the one beside make_sample)\n"
    "  --no-music      no music file\n"
    "  --keep-music    keep a \"Moon Pulse.mp3\" that is already there\n"
    "  --trace         print the writers' \"RD\" lines on the standard output\n"
    "  --help          this text\n";

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      options->help = true;
      return true;
    } else if (arg == "--shaders") {
      if (i + 1 >= argc) return *error = "--shaders needs a file", false;
      options->shaders = argv[++i];
    } else if (arg == "--no-music") {
      options->music = false;
    } else if (arg == "--keep-music") {
      options->keepMusic = true;
    } else if (arg == "--trace") {
      options->trace = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return *error = "unknown option " + arg, false;
    } else if (options->output.empty()) {
      options->output = arg;
    } else {
      return *error = "more than one output folder", false;
    }
  }
  if (options->output.empty()) return *error = "no output folder", false;
  return true;
}

// The effect file when none is named: the installed one, found where the
// player finds it (platform/installed_files.h) but for the demo folder,
// which is what this writes. Empty, with the places looked at in error,
// when there is none.
std::filesystem::path FindShaders(std::string* error) {
  const std::filesystem::path folder = Orka::Platform::ProgramFolder(error);
  if (folder.empty()) {
    *error += "; name the shaders with --shaders";
    return {};
  }
  if (const auto found = Orka::Platform::FindInstalledFile(kShaderFile, {}, folder)) return *found;
  const std::vector<std::filesystem::path> places = Orka::Platform::InstalledFilePlaces({}, folder);
  *error = "no " + std::string(kShaderFile) + " in " + places[0].string() + " or " +
           places[1].string() + "; name one with --shaders";
  return {};
}

// The files a run writes, by name in the output folder.
std::vector<std::string> OutputFiles(const Options& options) {
  std::vector<std::string> names = {kQuartzScene, kBoxScene};
  for (const PictureFile& picture : PictureFiles()) names.push_back(picture.file);
  names.push_back(kWinterFile);
  names.push_back(kShaderFile);
  if (options.music && !options.keepMusic) names.push_back(kMusicFile);
  names.push_back(kDemoDocumentName);
  return names;
}

int Run(const Options& options) {
  std::string error;
  const std::filesystem::path shaders =
      options.shaders.empty() ? FindShaders(&error) : options.shaders;
  if (shaders.empty()) {
    std::cerr << "make_sample: " << error << "\n";
    return 1;
  }
  std::error_code failure;
  std::filesystem::create_directories(options.output, failure);
  if (failure) {
    std::cerr << "make_sample: cannot make " << options.output << ": " << failure.message() << "\n";
    return 1;
  }
  const std::filesystem::path& folder = options.output;
  // Files already there are written over: each is named before it is.
  for (const std::string& name : OutputFiles(options))
    if (std::filesystem::exists(folder / name, failure))
      std::cerr << "make_sample: replacing " << (folder / name).string() << "\n";

  // The scene and document writers trace what they write ("RD ...") on the
  // standard output; a build that makes the sample has no use for it.
  Mosa::Tools::DebugWithoutTrace quiet;
  if (!options.trace) Orka::Platform::SetDebugOutput(&quiet);
  bool ok = WriteScenes(folder, &error) && WritePictures(folder, &error) &&
            CopyShaders(shaders, folder, &error);
  if (ok && options.music) {
    const std::filesystem::path music = folder / kMusicFile;
    if (!(options.keepMusic && std::filesystem::exists(music)))
      ok = MakeMusicFile(music.string(), &error);
  }
  if (ok) ok = BuildDocument((folder / kDemoDocumentName).string(), &error);
  Orka::Platform::SetDebugOutput(nullptr);
  if (!ok) {
    std::cerr << "make_sample: " << error << "\n";
    return 1;
  }
  std::cerr << "make_sample: sample demo written to " << folder.string() << "\n";
  return 0;
}

}  // namespace
}  // namespace Mosa::Sample

int main(int argc, char** argv) {
  Mosa::Sample::Options options;
  std::string error;
  if (!Mosa::Sample::ParseOptions(argc, argv, &options, &error)) {
    std::cerr << "make_sample: " << error << "\n" << Mosa::Sample::kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << Mosa::Sample::kUsage << Mosa::Sample::kHelp;
    return 0;
  }
  // Effects, modifiers and operators are made by class name.
  Orka::App::CBuilderSet builders;
  return Mosa::Sample::Run(options);
}
