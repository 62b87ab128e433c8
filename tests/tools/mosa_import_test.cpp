// The model converter: mosa-import run on model files the test writes (a
// glTF scene with a textured wall, a box turning and a camera moving over
// one second; an OBJ with a material), its scene files read back with the
// program's scene reader and checked against hand-computed values in the
// scene's conventions (left-handed, row vectors); unreadable inputs; and
// the converted scene played by the program itself over both models.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/builder_set.h"
#include "demo/demo_document.h"
#include "engine/matrix.h"
#include "objects/scene_impl.h"
#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"
#include "tests/support/golden_image.h"
#include "tests/support/held_fifo.h"
#include "tests/support/wall_and_crate.h"
#include "tools/sample_document.h"

namespace Mosa::Testing {
namespace {

namespace Math = Orka::Math;
using Orka::Objects::CModel;
using Orka::Objects::CScene;
using Orka::Objects::CVertice;
using Orka::Platform::Matrix;
using Orka::Platform::Vector4;
using ::testing::HasSubstr;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Reads a scene file with the program's reader; its trace is kept off the
// test's output.
bool LoadQuietly(const std::string& path, CScene* scene) {
  Orka::Platform::RecordingDebugOutput quiet;
  Orka::Platform::SetDebugOutput(&quiet);
  const bool ok = Orka::Objects::LoadScene(path, *scene);
  Orka::Platform::SetDebugOutput(nullptr);
  return ok;
}

// An OBJ plate with a material whose diffuse map is wood.jpg.
constexpr const char* kObj =
    "mtllib plate.mtl\n"
    "o Plate\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n"
    "usemtl wood\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
constexpr const char* kMtl = "newmtl wood\nKd 1 1 1\nmap_Kd maps\\wood.jpg\n";

// [SECTION] checks ----------------------------------------------------------------------

void ExpectNear(const Vector4& actual, const Vector4& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
  EXPECT_NEAR(actual.w, expected.w, 1e-4f) << what;
}

void ExpectNear(const Matrix& actual, const Matrix& expected, const std::string& what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
}

Vector4 Position(const CVertice& v) { return Vector4{v.x, v.y, v.z, 1}; }

// A converted test file in a folder of its own.
struct Converted {
  TempFolder folder;
  ChildOutcome outcome;
  CScene scene;
  bool read = false;

  Converted(const std::string& name, const std::string& bytes,
            const std::vector<std::pair<std::string, std::string>>& extraFiles = {}) {
    WriteFile(folder.File(name), bytes);
    for (const auto& [file, contents] : extraFiles) WriteFile(folder.File(file), contents);
    outcome = RunChild({MosaImportProgram(), folder.File(name), folder.File("scene.ksc")});
    read = outcome.exitCode == 0 && LoadQuietly(folder.File("scene.ksc"), &scene);
  }
};

class MosaImport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(MosaImportProgram())) GTEST_SKIP() << "no mosa-import built";
  }
};

TEST_F(MosaImport, GltfMeshesBecomeModelsInTheLeftHandedConventions) {
  Converted c("scene.gltf", WallAndCrate::Gltf());
  ASSERT_TRUE(c.read) << c.outcome.err;
  const auto& models = *c.scene.models;
  ASSERT_EQ(models.size(), 2u);
  const CModel& wall = models[0];
  const CModel& crate = models[1];
  EXPECT_EQ(*wall.name, "Wall");
  EXPECT_EQ(*crate.name, "Crate");
  // The picture's file name only: the demo finds textures in its folder.
  EXPECT_EQ(*wall.texture, "checker.png");
  EXPECT_EQ(*crate.texture, "");

  // Triangle lists: three vertices a face, faces naming them in order.
  const auto& wallVertices = *wall.mesh->vertices;
  ASSERT_EQ(wallVertices.size(), 6u);
  EXPECT_EQ(crate.mesh->vertices->size(), 36u);
  ASSERT_EQ(wall.mesh->faces->size(), 2u);
  EXPECT_EQ(crate.mesh->faces->size(), 12u);
  const auto& lastFace = wall.mesh->faces->back();
  EXPECT_EQ(lastFace.indices[0], 3);
  EXPECT_EQ(lastFace.indices[1], 4);
  EXPECT_EQ(lastFace.indices[2], 5);

  // The first triangle (0, 1, 2) mirrored in z and wound the other way
  // round: corners 0, 2, 1; the normal turns to -z; texture coordinates
  // as the file gives them (v = 0 at the top).
  struct Corner {
    Vector4 position;
    float u, v;
  };
  const Corner corners[] = {{{-3, -1, 0, 1}, 0, 1}, {{-1, 1, 0, 1}, 1, 0}, {{-1, -1, 0, 1}, 1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    const std::string what = "wall vertex " + std::to_string(i);
    ExpectNear(Position(wallVertices[i]), corners[i].position, what);
    EXPECT_FLOAT_EQ(wallVertices[i].u, corners[i].u) << what;
    EXPECT_FLOAT_EQ(wallVertices[i].v, corners[i].v) << what;
  }
  for (const CVertice& v : wallVertices)
    ExpectNear(Vector4{v.nx, v.ny, v.nz, 0}, Vector4{0, 0, -1, 0}, "normal");
  for (const CVertice& v : *crate.mesh->vertices)
    EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-4f) << "unit box normals";
  // The wall's triangle still faces the camera after the mirror: seen
  // from -z (where the camera is now) it turns clockwise, Direct3D's
  // front side.
  const CVertice &a = wallVertices[0], &b = wallVertices[1], &d = wallVertices[2];
  const float crossZ = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
  EXPECT_LT(crossZ, 0) << "clockwise seen from -z, looking along +z";
}

TEST_F(MosaImport, NodeAnimationBecomesTracksAtThirtyFramesASecond) {
  Converted c("scene.gltf", WallAndCrate::Gltf());
  ASSERT_TRUE(c.read) << c.outcome.err;
  const CModel& wall = (*c.scene.models)[0];
  const CModel& crate = (*c.scene.models)[1];
  // The still wall keeps one matrix; the turning box one per frame of its
  // second.
  ASSERT_EQ(wall.animation->size(), 1u);
  ExpectNear((*wall.animation)[0], Matrix::Identity(), "wall");
  ASSERT_EQ(crate.animation->size(), 30u);

  // At 0 s the box is turned 90 degrees about +y (right-handed: +x to -z)
  // and moved to (2, 0, -3). Its local +x, which is +x in the scene too,
  // goes to (2, 0, -4) right-handed: (2, 0, 4) in the scene; its local +z
  // (-z in the scene) goes to (3, 0, -3): (3, 0, 3).
  const Matrix& start = (*crate.animation)[0];
  ExpectNear(Math::Transform({1, 0, 0, 1}, start), {2, 0, 4, 1}, "box +x at 0 s");
  ExpectNear(Math::Transform({0, 0, -1, 1}, start), {3, 0, 3, 1}, "box +z at 0 s");
  // Frame 15 (0.5 s) is halfway: 135 degrees.
  const float angle = 0.75f * 3.14159265f;
  ExpectNear(Math::Transform({1, 0, 0, 1}, (*crate.animation)[15]),
             {2 + std::cos(angle), 0, 3 + std::sin(angle), 1}, "box +x at 0.5 s");
}

TEST_F(MosaImport, TheFirstCameraBecomesTheCameraTracks) {
  Converted c("scene.gltf", WallAndCrate::Gltf());
  ASSERT_TRUE(c.read) << c.outcome.err;
  const auto& views = *c.scene.cameraView;
  const auto& projections = *c.scene.cameraProjection;
  ASSERT_EQ(views.size(), 30u);
  ASSERT_EQ(projections.size(), 30u);
  EXPECT_DOUBLE_EQ(Orka::Objects::SceneLength(c.scene), 1.0);

  // Right-handed (x, 1, 10) looking down -z is (x, 1, -10) looking down +z
  // in the scene: no turn, the world moved by (-x, -1, 10).
  struct Frame {
    size_t index;
    float x;
  };
  for (const Frame& f :
       {Frame{0, 0}, Frame{7, 2 * 7 / 15.0f}, Frame{15, 2}, Frame{24, 2 * 6 / 15.0f}}) {
    const Matrix expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-f.x, -1, 10, 1}}};
    ExpectNear(views[f.index], expected, "view of frame " + std::to_string(f.index));
  }
  // The file's vertical field of view for the demo's 4:3 picture:
  // cot(0.4) on y, three quarters of it on x, depth 0 to 1 from near to far.
  const float cot = 1.0f / std::tan(WallAndCrate::kYFov / 2);
  const float q = WallAndCrate::kFar / (WallAndCrate::kFar - WallAndCrate::kNear);
  const Matrix expected{
      {{cot * 0.75f, 0, 0, 0}, {0, cot, 0, 0}, {0, 0, q, 1}, {0, 0, -q * WallAndCrate::kNear, 0}}};
  ExpectNear(projections[0], expected, "projection");
  ExpectNear(projections[29], expected, "projection");

  EXPECT_THAT(c.outcome.out, HasSubstr("models: 2, vertices: 42, faces: 14"));
  EXPECT_THAT(c.outcome.out, HasSubstr("frames: 30 at 30 per second"));
  EXPECT_THAT(c.outcome.out, HasSubstr("camera: Cam, 30 frames"));
  EXPECT_THAT(c.outcome.out, HasSubstr("Wall: 6 vertices, 2 faces, 1 frame, texture checker.png "
                                       "(from textures/checker.png)"));
}

TEST_F(MosaImport, ObjModelKeepsItsNameTextureAndPictureOrientation) {
  Converted c("plate.obj", kObj, {{"plate.mtl", kMtl}});
  ASSERT_TRUE(c.read) << c.outcome.err;
  ASSERT_EQ(c.scene.models->size(), 1u);
  const CModel& plate = (*c.scene.models)[0];
  EXPECT_EQ(*plate.name, "Plate");
  EXPECT_EQ(*plate.texture, "wood.jpg");
  // The quad in two triangles.
  const auto& vertices = *plate.mesh->vertices;
  ASSERT_EQ(vertices.size(), 6u);
  // OBJ's v = 0 is the bottom of the picture; the scene's is the top.
  for (const CVertice& v : vertices) EXPECT_FLOAT_EQ(v.v, 1.0f - v.y) << "at y " << v.y;
  EXPECT_EQ(plate.animation->size(), 1u);

  // No camera in the file: a still one for the one frame, looking along +z
  // at the plate's centre (0.5, 0.5, 0) from far enough back for the
  // sphere around the plate (radius sqrt(0.5)) to fit pi / 4 of view.
  ASSERT_EQ(c.scene.cameraView->size(), 1u);
  ASSERT_EQ(c.scene.cameraProjection->size(), 1u);
  const float distance = std::sqrt(0.5f) / std::sin(3.14159265f / 8);
  const Matrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-0.5f, -0.5f, distance, 1}}};
  ExpectNear((*c.scene.cameraView)[0], view, "framing view");
  EXPECT_NEAR((*c.scene.cameraProjection)[0].m[1][1], 1 / std::tan(3.14159265f / 8), 1e-4f);
  EXPECT_THAT(c.outcome.out, HasSubstr("camera: none in the file; a still one that frames"));
  EXPECT_THAT(c.outcome.out, HasSubstr("textures the demo folder needs: wood.jpg"));
}

TEST_F(MosaImport, UnreadableInputsLeaveNoFileBehind) {
  struct Case {
    const char* what;
    const char* input;     // file name in the folder
    const char* contents;  // null: no such file; "/" : a folder
  };
  const Case cases[] = {
      {"garbage glTF", "broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [ 7,"},
      {"garbage bytes", "noise.fbx", "\x01\x02garbage\xff\xfe not a model at all"},
      {"text with no geometry", "empty.obj", "# nothing here\n"},
      {"missing file", "missing.gltf", nullptr},
      {"a folder", "folder.obj", "/"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string input = folder.File(c.input);
    if (c.contents && std::string(c.contents) == "/")
      std::filesystem::create_directory(input);
    else if (c.contents)
      WriteFile(input, c.contents);
    // A scene already under the output name stays as it was.
    WriteFile(folder.File("old.ksc"), "earlier scene");
    const std::vector<std::string> before = FolderContents(folder.Path());

    const ChildOutcome outcome = RunChild({MosaImportProgram(), input, folder.File("old.ksc")});
    EXPECT_EQ(outcome.exitCode, 1) << c.what;
    EXPECT_THAT(outcome.err, HasSubstr("mosa-import: cannot ")) << c.what;
    EXPECT_THAT(outcome.err, HasSubstr(c.input)) << c.what;
    EXPECT_EQ(outcome.out, "") << c.what;
    EXPECT_EQ(FolderContents(folder.Path()), before) << c.what;
    EXPECT_EQ(ReadWholeFile(folder.File("old.ksc")), "earlier scene") << c.what;

    // Without an output name, nothing appears beside the input either.
    const ChildOutcome defaulted = RunChild({MosaImportProgram(), input});
    EXPECT_EQ(defaulted.exitCode, 1) << c.what;
    EXPECT_EQ(FolderContents(folder.Path()), before) << c.what;
  }
}

// A glTF of one triangle whose buffer is the file uri, declared
// byteLength long, under a chain of depth nodes (the last shows the mesh).
std::string ChainGltf(const std::string& uri, const std::string& byteLength, size_t depth = 1) {
  std::string nodes;
  for (size_t n = 0; n + 1 < depth; ++n) nodes += "{\"children\": [" + std::to_string(n + 1) + "]},";
  nodes += "{\"mesh\": 0}";
  return "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}],\n"
         "\"nodes\": [" + nodes + "],\n"
         "\"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}}]}],\n"
         "\"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, "
         "\"type\": \"VEC3\", \"min\": [0, 0, 0], \"max\": [1, 1, 0]}],\n"
         "\"bufferViews\": [{\"buffer\": 0, \"byteLength\": 36}],\n"
         "\"buffers\": [{\"uri\": \"" + uri + "\", \"byteLength\": " + byteLength + "}]}\n";
}

// The triangle's nine floats.
std::string TriangleBuffer() {
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  return std::string(reinterpret_cast<const char*>(corners), sizeof corners);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// mosa-import on a hostile input, within 3 GiB of address space (not in
// the sanitizer build, whose shadow memory alone needs more) and a time
// limit, so that a regression fails instead of filling the memory or
// hanging the suite.
ChildOutcome ImportHostile(const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (!kSanitized && HaveProgram("prlimit")) argv = {"prlimit", "--as=3221225472", "--"};
  argv.push_back(MosaImportProgram());
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.timeoutSeconds = 60;
  return RunChild(argv, options);
}

// Files that would block the import, take all the memory, crash the model
// library or make a scene the player refuses: each is refused with its
// reason, in time, leaving no scene behind.
TEST_F(MosaImport, HostileFilesAreRefusedWithTheReason) {
  TempFolder folder;
  WriteFile(folder.File("triangle.bin"), TriangleBuffer());
  HeldFifo bufferFifo(folder.File("pipe.bin"));
  HeldFifo mtlFifo(folder.File("pipe.mtl"));
  ASSERT_TRUE(bufferFifo.IsOpen() && bufferFifo.Write(TriangleBuffer()));
  ASSERT_TRUE(mtlFifo.IsOpen() && mtlFifo.Write(kMtl));
  // 5 GB without a block written.
  WriteFile(folder.File("huge.bin"), "");
  std::filesystem::resize_file(folder.File("huge.bin"), 5000000000u);
  // Collada, which gets no check of its own before Assimp reads it: a
  // hierarchy deeper than Assimp's stack holds, and a node instancing
  // itself. Assimp crashes on both; the import reports the file.
  std::string deepCollada;
  for (int n = 0; n < 20000; ++n) deepCollada += "<node id=\"n" + std::to_string(n) + "\">";
  for (int n = 0; n < 20000; ++n) deepCollada += "</node>";
  const auto collada = [](const std::string& nodes, const std::string& library) {
    return "<?xml version=\"1.0\"?>\n<COLLADA "
           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n" +
           library + "<library_visual_scenes><visual_scene id=\"S\">" + nodes +
           "</visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n";
  };
  std::string manyFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int f = 0; f < 2200000; ++f) manyFaces += "f 1 2 3\n";

  struct Case {
    const char* what;
    const char* input;
    std::string contents;
    std::string error;
  };
  const Case cases[] = {
      {"glTF buffer named as a FIFO", "fifo.gltf", ChainGltf("pipe.bin", "36"),
       "buffer 0 names " + folder.File("pipe.bin") + ", which is not a regular file"},
      {"OBJ material library as a FIFO", "fifo.obj",
       "mtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
       "pipe.mtl is not a regular file (a FIFO); not read"},
      {"20,000-deep node chain", "deep.gltf", ChainGltf("triangle.bin", "36", 20000),
       "its node hierarchy is more than 1000 levels deep; at most 1000 convert"},
      {"nodes in a cycle", "cycle.gltf",
       "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"children\": [1]}, {\"children\": [0]}]}",
       "its nodes form a cycle"},
      {"byteLength 4.2e9 on a sparse 5 GB file", "huge.gltf", ChainGltf("huge.bin", "4.2e9"),
       "buffer 0 declares 4200000000 bytes, more than the 536870912 bytes a model file may hold"},
      {"byteLength past the end of its file", "long.gltf", ChainGltf("triangle.bin", "1000"),
       "buffer 0 declares 1000 bytes but " + folder.File("triangle.bin") + " holds 36 bytes"},
      {"100,000 nested lists", "nested.gltf",
       "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + std::string(100000, '[') + "0" +
           std::string(100000, ']') + "}",
       "its JSON nests lists and objects more than 256 deep"},
      {"Collada hierarchy 20,000 deep", "deep.dae", collada(deepCollada, ""),
       "the model reader crashed on it"},
      {"Collada node instancing itself", "cycle.dae",
       collada("<node id=\"root\"><instance_node url=\"#A\"/></node>",
               "<library_nodes><node id=\"A\"><instance_node url=\"#A\"/></node>"
               "</library_nodes>"),
       "the model reader crashed on it"},
      {"2.2 million triangles", "many.obj", manyFaces,
       "its scene would hold 2200000 triangles, about 264 MiB, more than the 256 MiB a scene "
       "file may hold"},
  };
  for (const Case& c : cases) {
    const std::string input = folder.File(c.input);
    WriteFile(input, c.contents);
    const ChildOutcome outcome = ImportHostile({input, folder.File("scene.ksc")});
    EXPECT_FALSE(outcome.timedOut) << c.what;
    EXPECT_EQ(outcome.exitCode, 1) << c.what << "\n" << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("mosa-import: cannot ")) << c.what;
    EXPECT_THAT(outcome.err, HasSubstr(c.error)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder.File("scene.ksc"))) << c.what;
  }
}

// Within the limits, the same files convert: a chain of 1000 nodes (the
// node walk goes without recursion), a buffer that is a regular file.
TEST_F(MosaImport, DeepButAllowedHierarchyConverts) {
  Converted c("chain.gltf", ChainGltf("triangle.bin", "36", 1000),
              {{"triangle.bin", TriangleBuffer()}});
  ASSERT_TRUE(c.read) << c.outcome.err;
  ASSERT_EQ(c.scene.models->size(), 1u);
  EXPECT_EQ((*c.scene.models)[0].mesh->faces->size(), 1u);
}

// A long import says how far it is on the standard error; here from the
// start.
TEST_F(MosaImport, ProgressLinesOnTheStandardError) {
  TempFolder folder;
  WriteFile(folder.File("plate.obj"), kObj);
  WriteFile(folder.File("plate.mtl"), kMtl);
  const ChildOutcome outcome = RunChild({MosaImportProgram(), "--progress-after", "0",
                                         folder.File("plate.obj"), folder.File("plate.ksc")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_THAT(outcome.err,
              HasSubstr("mosa-import: reading " + folder.File("plate.obj") + " after 0 s\n"));
  EXPECT_THAT(outcome.err, HasSubstr("mosa-import: converting " + folder.File("plate.obj") + ": 0%"));
  EXPECT_THAT(outcome.err, HasSubstr("mosa-import: writing " + folder.File("plate.obj") + " after"));
  EXPECT_THAT(outcome.out, HasSubstr("wrote " + folder.File("plate.ksc")));
}

// The import fuzzer's corpus, replayed through the tool itself: each file
// converts to a scene that reads, or is refused, in time and without a
// crash.
TEST_F(MosaImport, FuzzCorpusConvertsOrIsRefused) {
  const std::string corpus = std::string(MOSA_SOURCE_DIR) + "/fuzz/corpus/import";
  size_t converted = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    TempFolder folder;
    const std::string bytes = ReadWholeFile(entry.path().string());
    const std::string input = folder.File(bytes.rfind("glTF", 0) == 0 ? "model.glb" : "model.gltf");
    WriteFile(input, bytes);
    const ChildOutcome outcome = ImportHostile({input, folder.File("scene.ksc")});
    EXPECT_FALSE(outcome.timedOut) << entry.path();
    ASSERT_TRUE(outcome.exitCode == 0 || outcome.exitCode == 1)
        << entry.path() << " exit " << outcome.exitCode << "\n" << outcome.err;
    if (outcome.exitCode == 0) {
      CScene scene;
      EXPECT_TRUE(LoadQuietly(folder.File("scene.ksc"), &scene)) << entry.path();
      ++converted;
    } else {
      EXPECT_THAT(outcome.err, HasSubstr("mosa-import: cannot ")) << entry.path();
      ++refused;
    }
  }
  EXPECT_GE(converted, 3u);
  EXPECT_GE(refused, 1u);
}

TEST_F(MosaImport, CommandLine) {
  const ChildOutcome help = RunChild({MosaImportProgram(), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: mosa-import"));
  EXPECT_THAT(help.out, HasSubstr("glTF 2.0, OBJ, FBX, Collada, 3DS"));

  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{}, "no input file"},
      {{"a.obj", "b.ksc", "c.ksc"}, "more than one output file"},
      {{"--frobnicate", "a.obj"}, "unknown option --frobnicate"},
      {{"--aspect"}, "--aspect needs a number"},
      {{"--aspect", "wide", "a.obj"}, "--aspect needs a number between"},
      {{"--aspect", "0", "a.obj"}, "--aspect needs a number between"},
      {{"--progress-after", "soon", "a.obj"}, "--progress-after needs a number of seconds"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {MosaImportProgram()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ChildOutcome outcome = RunChild(argv);
    EXPECT_EQ(outcome.exitCode, 2) << c.error;
    EXPECT_THAT(outcome.err, HasSubstr(c.error));
    EXPECT_THAT(outcome.err, HasSubstr("usage: mosa-import"));
  }

  // The default output is the input with the extension .ksc, and a scene
  // written over is replaced whole.
  TempFolder folder;
  WriteFile(folder.File("plate.obj"), kObj);
  WriteFile(folder.File("plate.mtl"), kMtl);
  WriteFile(folder.File("plate.ksc"), "earlier scene");
  const ChildOutcome outcome = RunChild({MosaImportProgram(), folder.File("plate.obj")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("wrote " + folder.File("plate.ksc")));
  CScene scene;
  ASSERT_TRUE(LoadQuietly(folder.File("plate.ksc"), &scene));
  EXPECT_EQ(scene.models->size(), 1u);
  EXPECT_EQ(FolderContents(folder.Path()),
            (std::vector<std::string>{"plate.ksc", "plate.mtl", "plate.obj"}));

  // A folder that is not there cannot take the scene.
  const ChildOutcome nowhere =
      RunChild({MosaImportProgram(), folder.File("plate.obj"), folder.File("no/such/plate.ksc")});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_THAT(nowhere.err,
              HasSubstr("mosa-import: cannot write " + folder.File("no/such/plate.ksc")));
  EXPECT_EQ(nowhere.out, "");

  // The output is never the input.
  const ChildOutcome same =
      RunChild({MosaImportProgram(), folder.File("plate.obj"), folder.File("plate.obj")});
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_THAT(same.err, HasSubstr("is the input file"));
  EXPECT_EQ(ReadWholeFile(folder.File("plate.obj")), kObj);
}

// [SECTION] the converted scene played ---------------------------------------------------

constexpr uint32_t kWidth = 320, kHeight = 240;

// What the editor's scene import makes of the converted file: the scene
// camera over the scene's length, and each model drawn through a shader
// effect with its texture.
bool WritePlayingDocument(const std::string& path, std::string* error) {
  Orka::App::CBuilderSet builders;
  Sample::DocumentBuilder doc;
  CTexture* checker = doc.Texture("Tchecker", {"Mosa::CTextureModifierFile"});
  doc.Text(doc.StackStep(checker, 0), "filename", "checker.png");
  CGroup* main = doc.Group("main", 1.0);
  // The camera effect aims the light (along its view, from its defaults:
  // towards +z, so the sides that face the scene's camera are lit); the
  // scene camera then takes over the view.
  doc.Effect(main, "Mosa::CEffectCamera", "light", 0, 1, 0);
  doc.Text(doc.Effect(main, "Mosa::CEffect3DShape", "camera", 0, 1, 0), "filename", "scene.ksc");
  struct Drawn {
    const char* model;
    const char* technique;
    const char* texture;
  };
  int layer = 1;
  for (const Drawn& d : {Drawn{"Wall", "Textured", "Tchecker"}, Drawn{"Crate", "Specular", ""}}) {
    CMosaMesh* mesh = doc.Mesh(d.model, {"Mosa::CMeshModifierKSC2Mosa"});
    doc.Text(doc.StackStep(mesh, 0), "filename", "scene.ksc");
    doc.Text(doc.StackStep(mesh, 0), "object", d.model);
    IEffect* shader =
        doc.Effect(main, "Mosa::CEffectShader", std::string(d.model) + "_shader", 0, 1, layer++);
    doc.Text(shader, "Technique", d.technique);
    doc.Text(shader, "texture", d.texture);
    doc.Text(doc.Effect(main, "Mosa::CEffectDrawMesh", d.model, 0, 1, layer++), "mesh_id", d.model);
  }
  if (!doc.Ok()) return *error = doc.Error(), false;
  Orka::Platform::RecordingDebugOutput quiet;  // the writer's trace
  Orka::Platform::SetDebugOutput(&quiet);
  const bool saved = SaveDemo(path, doc.Demo());
  Orka::Platform::SetDebugOutput(nullptr);
  if (!saved) return *error = "cannot write " + path, false;
  return true;
}

struct Picture {
  Orka::Platform::Image image;
  uint32_t At(uint32_t x, uint32_t y) const { return image.argb[y * image.width + x]; }
};

// Where the models are in a picture: the wall by its yellow squares, the
// box by the pixels right of the wall that are lit in the engine's red
// diffuse colour (red without green or blue; the wall's red squares are
// left of its last yellow pixel).
struct Census {
  size_t wall = 0, box = 0;
  double wallCentreX = 0, boxCentreX = 0;
};
Census Count(const Picture& p) {
  auto channels = [](uint32_t argb) {
    return std::array<int, 3>{int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255)};
  };
  Census c;
  uint32_t wallRight = 0;
  for (uint32_t y = 0; y < p.image.height; ++y)
    for (uint32_t x = 0; x < p.image.width; ++x) {
      const auto [r, g, b] = channels(p.At(x, y));
      if (r > 180 && g > 150 && b < 120) {
        ++c.wall;
        c.wallCentreX += x;
        wallRight = std::max(wallRight, x);
      }
    }
  for (uint32_t y = 0; y < p.image.height; ++y)
    for (uint32_t x = wallRight + 4; x < p.image.width; ++x) {
      const auto [r, g, b] = channels(p.At(x, y));
      if (r > 40 && g < 40 && b < 40) {
        ++c.box;
        c.boxCentreX += x;
      }
    }
  if (c.wall) c.wallCentreX /= c.wall;
  if (c.box) c.boxCentreX /= c.box;
  return c;
}

TEST(GoldenImportedScene, TheSceneCameraPlaysOverBothModels) {
  if (!std::filesystem::exists(MosaImportProgram())) GTEST_SKIP() << "no mosa-import built";
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  TempFolder demo;
  WriteFile(demo.File("scene.gltf"), WallAndCrate::Gltf());
  const ChildOutcome converted =
      RunChild({MosaImportProgram(), demo.File("scene.gltf"), demo.File("scene.ksc")});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  ASSERT_TRUE(WallAndCrate::WriteChecker(demo.File("checker.png")));
  std::filesystem::copy_file(std::string(MOSA_SOURCE_DIR) + "/samples/BasicShaders.fx",
                             demo.File("BasicShaders.fx"));
  std::string error;
  ASSERT_TRUE(WritePlayingDocument(demo.File("demo.dem"), &error)) << error;

  TempFolder out;
  ChildOptions options;
  options.timeoutSeconds = 300;
  // Frame 0 loads the document; frame k shows demo time (k - 1) / 30 s.
  const ChildOutcome played =
      RunChild({MosaProgram(), "--offscreen", "--size", "320x240", "--dir", demo.Path(), "--render",
                out.Path(), "--fps", "30", "--frames", "17"},
               options);
  ASSERT_EQ(played.exitCode, 0) << played.err;

  // 0 s: the camera at x = 0; 0.5 s: at x = 2, the furthest it goes.
  Picture start, middle;
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(out.File("frame_00001.png"), &start.image));
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(out.File("frame_00016.png"), &middle.image));
  ASSERT_EQ(start.image.width, kWidth);
  ASSERT_EQ(start.image.height, kHeight);
  // Both models in sight, the wall on the left (x from -3 to -1 seen from
  // x = 0: pixels 75 to 132), the box on the right (around x = 2: pixel
  // 204); half a second on, the camera has moved 2 to the right, and so
  // has everything in the picture to the left: the wall by 57 pixels, the
  // box, further off, by 44.
  const Census first = Count(start), second = Count(middle);
  EXPECT_GT(first.wall, 500u);
  EXPECT_GT(first.box, 300u);
  EXPECT_NEAR(first.wallCentreX, 103, 4);
  EXPECT_NEAR(first.boxCentreX, 204, 4);
  EXPECT_GT(second.wall, 500u);
  EXPECT_GT(second.box, 300u);
  EXPECT_NEAR(second.wallCentreX, 103 - 57, 4);
  EXPECT_NEAR(second.boxCentreX, 204 - 44, 6);

  EXPECT_TRUE(Orka::Testing::MatchesGolden("tools", "imported_scene_0s", kWidth, kHeight,
                                           start.image.argb));
  EXPECT_TRUE(Orka::Testing::MatchesGolden("tools", "imported_scene_0.5s", kWidth, kHeight,
                                           middle.image.argb));
}

}  // namespace
}  // namespace Mosa::Testing
