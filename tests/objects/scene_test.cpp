// The scene file: its exact layout, its log lines, model lookup, frame
// selection, and reading truncated, corrupt and missing files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "allocation_probe.h"
#include "byte_writer.h"
#include "objects/object.h"
#include "objects/object_io.h"
#include "objects/scene_impl.h"
#include "platform/services/recording_services.h"
#include "tests/support/held_fifo.h"

namespace {

using namespace Orka::Objects;
using ObjectsTest::ByteWriter;

// Lays out scene files by hand from numbered matrices, vertices and faces, and checks reading,
// writing, lookup and frame selection against them. Values follow from their position: element
// [r][c] of a numbered matrix is base + 4r + c, so a misplaced one shows. SceneBytes turns a
// SceneLayout into file bytes through PutModel and PutMatrix. ReadScene takes such bytes from
// memory and LoadScene from a path, and WrittenScene encodes the scene again for comparison. The
// later tests damage the bytes or the path and check what is left in the scene.
Matrix NumberedMatrix(float base) {
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = base + static_cast<float>(r * 4 + c);
  return m;
}

// Sixteen floats row by row, 64 bytes for each matrix.
void PutMatrix(ByteWriter& w, const Matrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) w.F32(m.m[r][c]);
}

// Holds counts rather than contents; the contents follow from each item's index.
struct ModelLayout {
  int frames;
  int vertices;
  int faces;
  std::string name;
  std::string texture;
};

CVertice NumberedVertex(int i) {
  const float f = static_cast<float>(i);
  // The last two words are plain integers whose bits must survive. 0x7FC00001 taken as a float is
  // a NaN, which would not even compare equal to itself.
  return CVertice{f, f + 1, f + 2, 0, 1, 0, f / 10, 1 - f / 10, {0xDEADBEEFu + i, 0x7FC00001u}};
}

CFace NumberedFace(int i) {
  // 0xFFFF would come back as -1 if indices were read as signed.
  return CFace{{static_cast<uint16_t>(i), 0xFFFF, static_cast<uint16_t>(i * 3)}};
}

// A model record laid out by hand from the file layout.
void PutModel(ByteWriter& w, const ModelLayout& layout) {
  w.U32(layout.frames);
  for (int i = 0; i < layout.frames; ++i) PutMatrix(w, NumberedMatrix(static_cast<float>(i)));
  w.U32(layout.vertices);
  for (int i = 0; i < layout.vertices; ++i) {
    const CVertice v = NumberedVertex(i);
    // Written field by field, 40 bytes for each vertex, instead of copying the struct, so the
    // struct's memory layout is tested against the file and not against itself.
    w.F32(v.x).F32(v.y).F32(v.z).F32(v.nx).F32(v.ny).F32(v.nz).F32(v.u).F32(v.v);
    w.U32(v.extra[0]).U32(v.extra[1]);
  }
  w.U32(layout.faces);
  for (int i = 0; i < layout.faces; ++i) {
    const CFace f = NumberedFace(i);
    w.U16(f.indices[0]).U16(f.indices[1]).U16(f.indices[2]);
  }
  // The strings come last, so a model is complete only when the final byte of its texture name is
  // there.
  w.Text(layout.name).Text(layout.texture);
}

struct SceneLayout {
  std::vector<ModelLayout> models;
  int projections;
  int views;
};

// Three counted sections in a fixed order. Projections count from 100 and views from 200, so
// swapped sections would be noticed.
std::string SceneBytes(const SceneLayout& layout) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(layout.models.size()));
  for (const ModelLayout& model : layout.models) PutModel(w, model);
  w.U32(layout.projections);
  for (int i = 0; i < layout.projections; ++i) PutMatrix(w, NumberedMatrix(100.0f + i));
  w.U32(layout.views);
  for (int i = 0; i < layout.views; ++i) PutMatrix(w, NumberedMatrix(200.0f + i));
  return w.Bytes();
}

std::string WrittenScene(CScene& scene) {
  std::ostringstream out(std::ios::binary);
  EXPECT_TRUE(Orka::WriteAttributedObject(out, scene));
  return out.str();
}

class SceneTest : public ::testing::Test {
 protected:
  Orka::Platform::ScopedRecordingServices services;  // keeps "RD" lines off stdout
};

TEST_F(SceneTest, EmptySceneIsTwelveZeroBytes) {
  CScene scene;
  // Three sections with a four-byte zero count each.
  EXPECT_EQ(WrittenScene(scene), std::string(12, '\0'));
  ASSERT_TRUE(ReadScene(std::string(12, '\0'), scene));
  EXPECT_TRUE(scene.models->empty());
  EXPECT_TRUE(scene.cameraProjection->empty());
  EXPECT_TRUE(scene.cameraView->empty());
}

TEST_F(SceneTest, ModelRecordMatchesTheLayoutByteForByte) {
  const ModelLayout layout{40, 3, 1, "Box01", "wood.jpg"};
  ByteWriter model;
  PutModel(model, layout);
  // 4 + 40 * 64 for the animation, 4 + 3 * 40 for the vertices, 4 + 6 for the face, 4 + 5 for the
  // name and 4 + 8 for the texture make 2719.
  ASSERT_EQ(model.Size(), 2719u);
  const std::string bytes = SceneBytes({{layout}, 2, 3});

  CScene scene;
  ASSERT_TRUE(ReadScene(bytes, scene));
  ASSERT_EQ(scene.models->size(), 1u);
  const CModel& m = scene.models->front();
  ASSERT_EQ(m.animation->size(), 40u);
  EXPECT_EQ((*m.animation)[39], NumberedMatrix(39));
  EXPECT_EQ((*m.animation)[39].m[0][1], 40.0f);  // row order: _12 follows _11
  ASSERT_EQ(m.mesh->vertices->size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*m.mesh->vertices)[i], NumberedVertex(i));
  ASSERT_EQ(m.mesh->faces->size(), 1u);
  EXPECT_EQ(m.mesh->faces->front().indices[1], 65535);  // unsigned 16-bit
  EXPECT_EQ(*m.name, "Box01");
  EXPECT_EQ(*m.texture, "wood.jpg");
  ASSERT_EQ(scene.cameraProjection->size(), 2u);
  // The second projection has base 100 + 1.
  EXPECT_EQ((*scene.cameraProjection)[1], NumberedMatrix(101));
  ASSERT_EQ(scene.cameraView->size(), 3u);
  EXPECT_EQ((*scene.cameraView)[2], NumberedMatrix(202));

  // Writing what was read must give the input back, which also covers the fields not examined
  // above.
  EXPECT_EQ(WrittenScene(scene), bytes);
}

// Every record and class survives a write and a read, including vertex
// words that are not valid floats.
TEST_F(SceneTest, RoundTripsEveryRecordAndClass) {
  const std::string bytes =
      SceneBytes({{{2, 4, 3, "Cylinder01", ""}, {0, 0, 0, "", "t.png"}, {1, 1, 1, "x", "y"}}, 5, 7});
  CScene scene;
  ASSERT_TRUE(ReadScene(bytes, scene));
  CScene copy(scene);  // copies must read and write like the original
  EXPECT_EQ(WrittenScene(copy), bytes);

  CScene reread;
  ASSERT_TRUE(ReadScene(WrittenScene(copy), reread));
  EXPECT_EQ(WrittenScene(reread), bytes);
  // Vertex 3 is the last of the first model's four.
  EXPECT_EQ((*reread.models)[0].mesh->vertices->at(3).extra[1], 0x7FC00001u);
  // Seven views form the longest track here, against five projections and at most two animation
  // frames. At 30 frames a second that is 7/30.
  EXPECT_EQ(SceneLength(reread), 7.0 / 30);
}

TEST_F(SceneTest, ReadingLogsTheSceneStructure) {
  CScene scene;
  ASSERT_TRUE(ReadScene(SceneBytes({{{1, 1, 1, "a", "b"}}, 1, 1}), scene));
  // The lines use two spellings: nested types appear with "class" or "struct" in front, as written
  // here, while the lines for vectors and strings use what TypeName returns.
  const std::string model = "class Orka::CObjectInstance<class Orka::Objects::CModelImpl>";
  const std::string mesh = "class Orka::CObjectInstance<class Orka::Objects::CMeshImpl>";
  const std::string matrices = "RD " + Orka::TypeName<std::vector<Matrix>>() + "\n";
  const std::string text = "RD " + Orka::TypeName<std::string>() + "\n";
  // Each vector holds one element, so the order of the lines is the order of reading: the model's
  // animation, its mesh with vertices and faces, its two strings, then projections and views.
  const std::vector<std::string> expected = {
      "RD attributed object \n",
      "RD " + Orka::TypeName<std::vector<CModel>>() + "\n",
      "RD array of type " + model + "(1)\n\n",
      "RD type " + model + "\n",
      "RD attributed object \n",
      matrices,
      "RD array of type struct D3DXMATRIX(1)\n\n",
      "RD " + mesh + "\n",
      "RD type " + mesh + "\n",
      "RD attributed object \n",
      "RD " + Orka::TypeName<std::vector<CVertice>>() + "\n",
      "RD array of type struct Orka::Objects::CVertice(1)\n\n",
      "RD " + Orka::TypeName<std::vector<CFace>>() + "\n",
      "RD array of type struct Orka::Objects::CFace(1)\n\n",
      text,
      text,
      matrices,
      "RD array of type struct D3DXMATRIX(1)\n\n",
      matrices,
      "RD array of type struct D3DXMATRIX(1)\n\n",
  };
  EXPECT_EQ(services.debugOutput.printed, expected);
  // Pins the text itself, since the expected lines above take it from TypeName and would follow
  // any change in it.
  EXPECT_EQ(Orka::TypeName<std::vector<Matrix>>(),
            "std::vector<Orka::Platform::Matrix, std::allocator<Orka::Platform::Matrix> >");
}

TEST_F(SceneTest, FindsTheFirstModelOfAName) {
  CScene scene;
  // The vertex counts 1, 2 and 3 tell the models apart, the two called "Box01" included.
  ASSERT_TRUE(ReadScene(
      SceneBytes({{{0, 1, 0, "Box01", ""}, {0, 2, 0, "Cylinder01", ""}, {0, 3, 0, "Box01", ""}}, 0, 0}),
      scene));
  struct Case {
    const char* name;
    int vertices;  // identifies the model; -1: none
  };
  // A name must match in full and in case: "box01" and the prefix "Box0" find nothing, nor does
  // the empty name.
  const Case cases[] = {{"Box01", 1}, {"Cylinder01", 2}, {"box01", -1}, {"Box0", -1}, {"", -1}};
  for (const Case& c : cases) {
    const CModel* found = FindModel(scene, c.name);
    if (c.vertices < 0) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      // Fatal, because the next check dereferences the pointer.
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(static_cast<int>(found->mesh->vertices->size()), c.vertices) << c.name;
    }
  }
  // The const form must return the address of the element in the scene, not of a copy.
  EXPECT_EQ(FindModel(std::as_const(scene), "Cylinder01"), &(*scene.models)[1]);
}

TEST_F(SceneTest, SelectsTrackFrames) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double time;
    size_t count;
    std::optional<size_t> frame;
  };
  // The frame is the whole part of time * 30, modulo the count. Just under 1/30 is still frame 0,
  // and 1/30 itself must be frame 1 despite rounding. A time of 1e9 gives 30000000000, too large
  // for 32 bits, and modulo 7 that is 5. Negative, NaN and infinite times give frame 0.
  const Case cases[] = {
      {0.0, 10, 0},
      {1.0 / 30 - 1e-9, 10, 0},
      {1.0 / 30, 10, 1},
      {1.0, 40, 30},
      {2.0, 40, 20},       // wraps: 60 mod 40
      {0.99, 1, 0},
      {1e9, 7, 30000000000ull % 7},
      {-0.5, 10, 0},
      {nan, 10, 0},
      {inf, 10, 0},
      {5.0, 0, std::nullopt},  // empty track: the user's default
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectFrame(c.time, c.count), c.frame) << c.time << " " << c.count;
  }
  // A named vector, because TrackFrame returns a pointer into it.
  std::vector<Matrix> track = {NumberedMatrix(0), NumberedMatrix(1)};
  EXPECT_EQ(TrackFrame(track, 1.0 / 30), &track[1]);
  // No frame can be chosen from an empty track, so the result is null and callers have to check
  // for it.
  EXPECT_EQ(TrackFrame({}, 1.0), nullptr);
}

// Every prefix of a valid file fails, and holds exactly the data that was
// complete in it: whole models, whole matrices, nothing invented.
TEST_F(SceneTest, TruncationAtEveryOffsetKeepsOnlyCompleteData) {
  const SceneLayout layout{{{2, 2, 1, "first", "a.png"}, {1, 1, 2, "second", ""}}, 2, 2};
  const std::string bytes = SceneBytes(layout);
  std::vector<size_t> modelEnds;
  // The models start after the four-byte model count. Here the first ends at 4 + 244 = 248 and the
  // second at 248 + 142 = 390.
  size_t offset = 4;
  for (const ModelLayout& model : layout.models) {
    ByteWriter w;
    PutModel(w, model);
    offset += w.Size();
    modelEnds.push_back(offset);
  }
  const size_t projectionStart = offset;
  // Skips the projection count and its matrices: 390 + 4 + 2 * 64 = 522.
  const size_t viewStart = projectionStart + 4 + layout.projections * 64;

  // Stops one byte short of the full size, since the whole file is valid.
  for (size_t length = 0; length < bytes.size(); ++length) {
    CScene scene;
    EXPECT_FALSE(ReadScene(std::string_view(bytes).substr(0, length), scene)) << length;
    size_t completeModels = 0;
    // A model counts once its last byte lies within the prefix: at length 248 the first is
    // complete, at 247 it is not.
    for (size_t end : modelEnds) completeModels += end <= length ? 1 : 0;
    ASSERT_EQ(scene.models->size(), completeModels) << length;
    for (size_t i = 0; i < completeModels; ++i) EXPECT_EQ(*(*scene.models)[i].name, layout.models[i].name);
    const auto complete = [&](size_t start, int count) -> size_t {
      // The count itself is cut off here. Returning early also keeps the unsigned subtraction
      // below from wrapping around.
      if (length < start + 4) return 0;
      // At length 470 the projections have 470 - 390 - 4 = 76 bytes, which is one whole matrix.
      // The minimum matters once the prefix reaches past this section.
      return std::min<size_t>(count, (length - start - 4) / 64);
    };
    EXPECT_EQ(scene.cameraProjection->size(), complete(projectionStart, layout.projections)) << length;
    EXPECT_EQ(scene.cameraView->size(), complete(viewStart, layout.views)) << length;
  }
  CScene whole;
  // The end is set by the counts, so extra bytes after the last view do no harm.
  EXPECT_TRUE(ReadScene(bytes + "trailing bytes are not looked at", whole));
}

// A corrupt count must fail at the end of the data without allocating for
// what it claims.
TEST_F(SceneTest, HugeCountsFailFastWithoutHugeAllocations) {
  // Ten bytes are too few for a matrix or a vertex but enough for one face, so that case fails
  // after a record has been read.
  const std::string tenBytes = "0123456789";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case leads up to its count with zero counts or a short name, so the reader gets as far as
  // the field under test. A count of 0xFFFFFFFF matrices would claim almost 256 GiB.
  const Case cases[] = {
      {"model count", ByteWriter().U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"animation count", ByteWriter().U32(1).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"vertex count", ByteWriter().U32(1).U32(0).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"face count", ByteWriter().U32(1).U32(0).U32(0).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"name length", ByteWriter().U32(1).U32(0).U32(0).U32(0).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"texture length",
       ByteWriter().U32(1).U32(0).U32(0).U32(0).Text("n").U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"projection count", ByteWriter().U32(0).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
      {"view count", ByteWriter().U32(0).U32(0).U32(0xFFFFFFFF).Raw(tenBytes).Bytes()},
  };
  for (const Case& c : cases) {
    CScene scene;
    // Reset just before the read, so that building the inputs and the scene is not measured.
    ObjectsTest::ResetLargestAllocation();
    EXPECT_FALSE(ReadScene(c.bytes, scene)) << c.name;
    // Leaves room for buffers of a fixed or gradually growing size, but not for one sized by the
    // count.
    EXPECT_LE(ObjectsTest::LargestAllocation(), 256u * 1024) << c.name;
    // Where a model was announced it is incomplete, so it must not be kept.
    EXPECT_TRUE(scene.models->empty()) << c.name;
  }
}

TEST_F(SceneTest, GarbageNeverCrashes) {
  // A fixed start value makes the 300 inputs the same in each run, so a failure can be repeated.
  uint32_t state = 1;
  for (int round = 0; round < 300; ++round) {
    // The lengths go up by 7 and wrap below 512: round 73 has 511 bytes, round 74 has 6, and round
    // 0 none.
    std::string bytes(static_cast<size_t>(round * 7 % 512), '\0');
    for (char& b : bytes) {
      state = state * 214013u + 2531011u;
      // Mostly small values, so counts are sometimes plausible.
      b = static_cast<char>((state >> 16) % (round % 2 ? 256 : 4));
    }
    CScene scene;
    // The result is ignored because either answer is acceptable; the test is that the call
    // returns.
    ReadScene(bytes, scene);
  }
}

class SceneFileTest : public SceneTest {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("mosa_scene_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Also runs after a fatal failure in the test body, so the folder does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SceneFileTest, LoadsFromAFile) {
  const std::string bytes = SceneBytes({{{3, 3, 1, "Sphere01", "s.jpg"}}, 4, 4});
  const std::string path = (dir_ / "scene.ksc").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadScene opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  CScene scene;
  ASSERT_TRUE(LoadScene(path, scene));
  EXPECT_EQ(WrittenScene(scene), bytes);
}

TEST_F(SceneFileTest, MissingOrUnreadableFilesFail) {
  CScene scene;
  // The second path exists but is a folder, so success in finding a path is not enough.
  for (const auto& path : {dir_ / "missing.ksc", dir_}) {
    EXPECT_FALSE(LoadScene(path.string(), scene)) << path;
  }
  EXPECT_TRUE(scene.models->empty());
}

// Folders, devices and FIFOs are never read: a FIFO could block the reader
// and a device could feed it without end. The FIFO holds a whole scene, so
// a reader that reads it anyway would succeed.
TEST_F(SceneFileTest, OnlyRegularFilesAreRead) {
  Mosa::Testing::HeldFifo fifo((dir_ / "pipe.ksc").string());
  ASSERT_TRUE(fifo.IsOpen());
  ASSERT_TRUE(fifo.Write(SceneBytes({{{1, 3, 1, "Box01", ""}}, 1, 1})));
  for (const std::string& path : {dir_.string(), std::string("/dev/null"), fifo.Path()}) {
    CScene scene;
    EXPECT_EQ(Orka::Platform::ReadRegularFile(path, kSceneFile), std::nullopt) << path;
    EXPECT_FALSE(LoadScene(path, scene)) << path;
    EXPECT_TRUE(scene.models->empty()) << path;
  }
  const std::string path = (dir_ / "scene.ksc").string();
  // The explicit length is needed because the content begins with a zero byte.
  std::ofstream(path, std::ios::binary) << std::string("\0\1\2", 3);
  EXPECT_EQ(Orka::Platform::ReadRegularFile(path, kSceneFile), std::string("\0\1\2", 3));
  // Opening with trunc and closing at once leaves an empty file. It must read as an empty string,
  // which differs from the nullopt of a path that is not read.
  std::ofstream(path, std::ios::binary | std::ios::trunc);
  EXPECT_EQ(Orka::Platform::ReadRegularFile(path, kSceneFile), std::string());
}

// Inputs the fuzzer once found interesting stay readable without a crash.
TEST_F(SceneTest, FuzzCorpusReadsWithoutCrashing) {
  const std::filesystem::path corpus = std::filesystem::path(MOSA_SOURCE_DIR) / "fuzz/corpus/scene";
  // Fatal, because iterating over a missing folder would throw.
  ASSERT_TRUE(std::filesystem::is_directory(corpus));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    CScene scene;
    ReadScene(bytes.str(), scene);
    ++files;
  }
  // Without this, a folder with no files in it would let the test pass having read nothing.
  EXPECT_GT(files, 0);
}

}  // namespace
