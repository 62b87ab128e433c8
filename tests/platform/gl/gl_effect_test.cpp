// Effect files on the GL device: parsing, compiling with readable errors,
// techniques and passes, parameters bound by name with the row-vector
// matrix convention.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/gl/gl_effect.h"
#include "platform/services/recording_services.h"
#include "tests/platform/gl/gl_fixture.h"
#include "tests/support/refused_files.h"

namespace Orka::Platform::Testing {
namespace {

// Drives effect files through the device and judges them by what they draw, report and share. A
// test writes effect text to a file, has the device make an effect of it, sets parameters by name,
// then draws the pixels it needs between Begin, BeginPass, EndPass and End. Tests that check
// pixels call Read after the draws and before looking at any pixel of the 64 x 48 target. The
// parser tests at the end need no device: they hand text straight to ParseEffectSource and check
// the split result, or the message and its line number.
constexpr Color kBlack = 0xFF000000;

// Pass First paints vecDiffuseColor, pass Second samples txScene; both
// place the mesh with matWorldViewProj.
constexpr const char* kTwoPasses = R"(# test effect
technique Plain
pass First
vertex
in vec3 inPosition;
uniform mat4 matWorldViewProj;
void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; }
fragment
uniform vec4 vecDiffuseColor;
out vec4 color;
void main() { color = vecDiffuseColor; }
end

pass Second
vertex
in vec3 inPosition;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
out vec2 uv;
void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; uv = inTexCoord; }
fragment
uniform sampler2D txScene;
in vec2 uv;
out vec4 color;
void main() { color = texture(txScene, uv); }
end

technique Blue
pass Only
vertex
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0); }
fragment
out vec4 color;
void main() { color = vec4(0.0, 0.0, 1.0, 1.0); }
end
)";

// Adds two helpers to the device fixture, which supplies the device, the file paths and the pixel
// reading. The tests without the helpers' needs call the device directly, for instance to keep two
// effects of one file.
class GLEffectTest : public GLDeviceTest {
 protected:
  // Every call writes the same effect.fx, so a second call in one test replaces the text of the
  // first. The errors pointer may be null. A null result means the text was refused or did not
  // compile; a technique that cannot link still gives an effect here and fails later, at Begin.
  std::unique_ptr<Effect> Compile(const std::string& text, std::string* errors) {
    const std::string path = Path("effect.fx");
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the device opens the file. Naming the stream would leave the text in its buffer until
    // the end of the scope.
    std::ofstream(path, std::ios::binary) << text;
    return device_->CreateEffectFromFile(path, errors);
  }

  // A full-screen quad in clip space (-1..1) as two scene-vertex triangles.
  void DrawMesh(Effect* effect) {
    // The last two numbers of each vertex are the texture coordinates. The top left corner (-1, 1)
    // has (0, 0) and the bottom left (-1, -1) has (0, 1), so v grows downwards and u = 0 is the
    // left edge of the screen.
    const SceneVertex v[6] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1}, {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                              {1, 1, 0.5f, 0, 0, -1, 1, 0},   {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                              {1, 1, 0.5f, 0, 0, -1, 1, 0},   {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    device_->SetFvf(kFvfSceneVertex);
    uint32_t passes = 0;
    // ASSERT returns from the function it stands in. A failure here ends DrawMesh but not the test
    // that called it, so the pixel checks of that test still run and may fail as well.
    ASSERT_EQ(effect->Begin(&passes), kOk);
    // Draws the mesh once for each pass of the current technique, so passes build up on the same
    // pixels. Begin, which gave the count, must come first, and every BeginPass is closed before
    // the next one opens.
    for (uint32_t i = 0; i < passes; ++i) {
      ASSERT_EQ(effect->BeginPass(i), kOk);
      ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kTriangleList, 2, v, sizeof(SceneVertex)),
                kOk);
      ASSERT_EQ(effect->EndPass(), kOk);
    }
    ASSERT_EQ(effect->End(), kOk);
  }
};

TEST_F(GLEffectTest, TwoPassesDrawWithTheirProgramsAndParameters) {
  std::string errors;
  auto effect = Compile(kTwoPasses, &errors);
  ASSERT_TRUE(effect) << errors;

  // One texel is enough: whatever coordinates the second pass samples at, the answer is green.
  auto green = device_->CreateTexture(1, 1, 1, Format::kA8R8G8B8, Pool::kManaged);
  LockedRect locked;
  ASSERT_EQ(green->LockRect(0, &locked), kOk);
  *static_cast<uint32_t*>(locked.bits) = 0xFF00FF00;
  green->UnlockRect(0);

  // Half size, moved right by half the screen: with row vectors the
  // translation sits in the bottom row.
  Matrix m = Matrix::Identity();
  // The vertex is multiplied from the left, so x' = 0.5 * x + 0.5 and y' = 0.5 * y. Clip x -1..1
  // becomes 0..1 and y becomes -0.5..0.5. A transposed upload would put the 0.5 into w instead and
  // the mesh would miss the expected rectangle.
  m.m[0][0] = m.m[1][1] = 0.5f;
  m.m[3][0] = 0.5f;
  effect->SetMatrix("matWorldViewProj", m);
  effect->SetVector("vecDiffuseColor", Vector4{1, 0, 0, 1});
  effect->SetTexture("txScene", green.get());
  EXPECT_EQ(effect->SetVector("noSuchParameter", Vector4{1, 2, 3, 4}), kOk);  // ignored

  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // With both factors one, the passes add up: black plus red plus green is yellow, 0xFFFFFF00.
  // Without blending the second pass would cover the first, and the result could not show that
  // both had drawn.
  device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::kSrcBlend, kBlendOne);
  device_->SetRenderState(RenderState::kDestBlend, kBlendOne);
  DrawMesh(effect.get());
  Read();
  // Red from the first pass plus green from the second, on clip x 0..1 and
  // y -0.5..0.5: pixels x 32..64, y 12..36.
  int inside = 0, outside = 0;
  // The rectangle is 32 x 24 = 768 pixels, and all of them must be yellow. A wrong scale or shift
  // shows as too few inside or as yellow outside.
  CountColor(0xFFFFFF00, 32, 12, 64, 36, &inside, &outside);
  EXPECT_EQ(inside, 32 * 24);
  EXPECT_EQ(outside, 0);
}

// Parameters are looked up where the last one was found: set in any
// order, again, or after names the effect does not use, each keeps the
// value set last.
TEST_F(GLEffectTest, ParametersSetInAnyOrderKeepTheirLastValues) {
  std::string errors;
  auto effect = Compile(R"(technique Mix
pass Only
vertex
in vec3 inPosition;
uniform mat4 matWorldViewProj;
void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; }
fragment
uniform vec4 vecRed;
uniform vec4 vecGreen;
uniform vec4 vecBlue;
out vec4 color;
void main() { color = vec4(vecRed.r, vecGreen.g, vecBlue.b, 1.0); }
end
)",
                        &errors);
  ASSERT_TRUE(effect) << errors;
  struct Set {
    const char* name;
    float value;
  };
  struct Round {
    std::vector<Set> sets;
    Color expected;
  };
  const Round rounds[] = {
      {{{"vecRed", 1}, {"vecGreen", 0}, {"vecBlue", 1}}, 0xFFFF00FF},
      {{{"vecGreen", 1}, {"vecBlue", 0}, {"unused", 1}, {"vecRed", 0}}, 0xFF00FF00},
      {{{"other", 1}, {"vecRed", 1}, {"unused", 0}, {"vecBlue", 1}}, 0xFFFFFFFF},
      {{{"vecGreen", 0}, {"vecGreen", 0}, {"vecRed", 0}}, 0xFF0000FF},
      {{{"vecBlue", 0}, {"vecRed", 1}, {"vecBlue", 0}, {"vecGreen", 1}}, 0xFFFFFF00},
  };
  effect->SetMatrix("matWorldViewProj", Matrix::Identity());
  for (size_t r = 0; r < std::size(rounds); ++r) {
    for (const Set& set : rounds[r].sets)
      effect->SetVector(set.name, Vector4{set.value, set.value, set.value, 1});
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    DrawMesh(effect.get());
    Read();
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), rounds[r].expected) << "round " << r;
  }
}

TEST_F(GLEffectTest, TechniquesAreChosenByName) {
  std::string errors;
  auto effect = Compile(kTwoPasses, &errors);
  ASSERT_TRUE(effect) << errors;
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes), kOk);
  EXPECT_EQ(passes, 2u);  // the first technique is current at first
  // The technique has two passes, so 0 and 1 are the valid indices and 2 is the first one past the
  // end.
  EXPECT_EQ(effect->BeginPass(2), kFail);
  effect->End();
  // An unknown name is reported, unlike an unknown parameter, which SetVector accepts with kOk.
  EXPECT_EQ(effect->SetTechnique("NoSuchTechnique"), kFail);
  ASSERT_EQ(effect->SetTechnique("Blue"), kOk);
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawMesh(effect.get());
  Read();
  // Opposite corners are enough to show that the blue quad, whose vertex code uses no matrix,
  // covers the whole target.
  EXPECT_EQ(Pixel(0, 0), 0xFF0000FF);
  EXPECT_EQ(Pixel(63, 47), 0xFF0000FF);
}

// Runs a technique through without drawing, so the only draw is the fixture's quad. If the program
// of Blue were still in use, its fragment code would paint blue and never the quad's red.
TEST_F(GLEffectTest, DrawsOutsideAPassUseTheFixedPipelineAgain) {
  std::string errors;
  auto effect = Compile(kTwoPasses, &errors);
  ASSERT_TRUE(effect) << errors;
  effect->SetTechnique("Blue");
  uint32_t passes = 0;
  effect->Begin(&passes);
  effect->BeginPass(0);
  effect->EndPass();
  effect->End();
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawQuad(Quad(0, 0, 4, 4, 0xFFFF0000));
  Read();
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000);
  // The quad ends at pixel 4. Black here shows that its corners were still taken as pixels, not as
  // clip space positions.
  EXPECT_EQ(Pixel(10, 10), kBlack);
}

TEST_F(GLEffectTest, CompileErrorYieldsNullAndTheLogWithTheFileLine) {
  std::string text = kTwoPasses;
  // Line 11 of the file is the first pass's fragment main().
  const std::string good = "void main() { color = vecDiffuseColor; }";
  text.replace(text.find(good), good.size(), "void main() { color = undeclaredThing; }");
  std::string errors;
  EXPECT_FALSE(Compile(text, &errors));
  // The log names technique, pass and stage, so that a file with several main() functions still
  // points to one.
  EXPECT_NE(errors.find("Plain/First fragment"), std::string::npos) << errors;
  EXPECT_NE(errors.find("undeclaredThing"), std::string::npos) << errors;
  EXPECT_NE(errors.find(":11("), std::string::npos) << errors;  // Mesa: "0:11(23): error"
}

TEST_F(GLEffectTest, WithoutALogTheErrorsGoToTheDebugOutput) {
  ScopedRecordingServices services;
  std::string text = kTwoPasses;
  // The search finds the first such declaration, the one in pass First; the 15 is the length of
  // the text with its semicolon.
  text.replace(text.find("out vec4 color;"), 15, "out vec4 color");  // syntax error
  const std::string path = Path("bad.fx");
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_FALSE(device_->CreateEffectFromFile(path, nullptr));
  // The log arrives as one entry, however many lines the compiler wrote.
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  EXPECT_NE(services.debugOutput.debug[0].find("Plain/First fragment"), std::string::npos)
      << services.debugOutput.debug[0];
}

// Samplers the device cannot give a 2D texture unit each are refused when
// the technique links (at its first Begin), not left to sample the wrong
// texture; the reason goes to the debug output.
TEST_F(GLEffectTest, PassesNeedingUnbindableSamplersDoNotLink) {
  // Builds a file with the single technique T and its pass P around the given sampler declarations
  // and colour expression. The names T and P come back in the expected messages below.
  const auto pass = [](const std::string& declarations, const std::string& sum) {
    return "technique T\npass P\nvertex\nin vec3 inPosition;\n"
           "void main() { gl_Position = vec4(inPosition, 1.0); }\nfragment\n" +
           declarations + "out vec4 color;\nvoid main() { color = " + sum + "; }\nend\n";
  };
  std::string eight, eightSum = "vec4(0.0)", nine, nineSum;
  for (int i = 0; i < 8; ++i) {
    eight += "uniform sampler2D t" + std::to_string(i) + ";\n";
    // Each sampler is also read in the sum, because a GLSL linker may drop a uniform that does not
    // affect the result, and a dropped sampler would take no unit.
    eightSum += " + texture(t" + std::to_string(i) + ", vec2(0.5))";
  }
  nine = eight + "uniform sampler2D t8;\n";
  nineSum = eightSum + " + texture(t8, vec2(0.5))";
  std::string errors;
  // txScene and seven more fill the eight units.
  std::string fits = eight;
  fits.replace(fits.find("t0;"), 3, "txScene;");
  std::string fitsSum = eightSum;
  // The use must be renamed along with the declaration, or the text would not compile. The bracket
  // and comma in the search keep the match to the whole name.
  fitsSum.replace(fitsSum.find("(t0,"), 4, "(txScene,");
  uint32_t passes = 0;
  {
    ScopedRecordingServices services;
    auto effect = Compile(pass(fits, fitsSum), &errors);
    ASSERT_TRUE(effect) << errors;
    // Linking happens here, so this kOk together with the empty debug output shows that exactly
    // eight samplers are accepted.
    EXPECT_EQ(effect->Begin(&passes), kOk);
    effect->End();
    EXPECT_TRUE(services.debugOutput.debug.empty());
  }

  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {pass(nine, nineSum), "T/P: more than 8 textures"},
      {pass("uniform samplerCube sky;\n", "texture(sky, vec3(1.0))"), "only sampler2D"},
  };
  for (const auto& c : refused) {
    // A new recorder for each case starts with an empty list, so the count of one below belongs to
    // this case alone.
    ScopedRecordingServices services;
    auto effect = Compile(c.text, &errors);
    // The effect exists even in the refused cases: each stage compiles by itself, and the samplers
    // are judged only when the technique links.
    ASSERT_TRUE(effect) << errors;
    EXPECT_EQ(effect->Begin(&passes), kFail) << c.message;
    // The second call must fail too, but without a second message: the list still has one entry
    // afterwards.
    EXPECT_EQ(effect->Begin(&passes), kFail) << c.message;
    ASSERT_EQ(services.debugOutput.debug.size(), 1u) << "told once";
    EXPECT_NE(services.debugOutput.debug[0].find(c.message), std::string::npos)
        << services.debugOutput.debug[0];
    EXPECT_NE(services.debugOutput.debug[0].find("effect.fx: technique \"T\" does not link"),
              std::string::npos)
        << services.debugOutput.debug[0];
  }
}

// After a pass bound textures to several units, texels written into one of
// them reach that texture, not the one bound on the unit used last.
TEST_F(GLEffectTest, WritesAfterAPassReachTheirOwnTexture) {
  auto effect = Compile(R"(technique Split
pass P
vertex
in vec3 inPosition;
in vec2 inTexCoord;
out vec2 uv;
void main() { gl_Position = vec4(inPosition, 1.0); uv = inTexCoord; }
fragment
uniform sampler2D txScene;
uniform sampler2D txOther;
in vec2 uv;
out vec4 color;
void main() { color = uv.x < 0.5 ? texture(txScene, uv) : texture(txOther, uv); }
end
)", nullptr);
  ASSERT_TRUE(effect);
  auto scene = device_->CreateTexture(1, 1, 1, Format::kA8R8G8B8, Pool::kManaged);
  auto other = device_->CreateTexture(1, 1, 1, Format::kA8R8G8B8, Pool::kManaged);
  ASSERT_TRUE(scene && other);
  // The texel is written under a lock, and the ASSERTs inside end only this lambda, not the test.
  const auto fill = [](Texture* texture, Color color) {
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked), kOk);
    *static_cast<uint32_t*>(locked.bits) = color;
    ASSERT_EQ(texture->UnlockRect(0), kOk);
  };
  fill(scene.get(), 0xFFFF0000);
  fill(other.get(), 0xFF00FF00);
  effect->SetTexture("txScene", scene.get());
  effect->SetTexture("txOther", other.get());
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawMesh(effect.get());
  Read();
  // Pixel 4 has u = 4.5 / 64, about 0.07, and takes txScene; pixel 60 has about 0.95 and takes
  // txOther. Both units are thus known to be in use before the write that follows.
  ASSERT_EQ(Pixel(4, 24), 0xFFFF0000u);
  ASSERT_EQ(Pixel(60, 24), 0xFF00FF00u);

  // Only the scene texture changes, and the effect's parameters are not set again. If the write
  // went to the texture of the other unit, the left half would stay red and the right half would
  // turn blue.
  fill(scene.get(), 0xFF0000FF);
  DrawMesh(effect.get());
  Read();
  EXPECT_EQ(Pixel(4, 24), 0xFF0000FFu);
  EXPECT_EQ(Pixel(60, 24), 0xFF00FF00u);
}

// Technique Ti paints vecDiffuseColor scaled by i + 1 (so each is a program
// of its own), for files of many techniques.
std::string ManyTechniques(int count) {
  // The factor i + 1 makes the source of each technique different: T0 multiplies by 1.0, T7 by
  // 8.0. A count of 0 gives an empty text.
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "technique T" + std::to_string(i) +
            "\npass P\nvertex\nin vec3 inPosition;\n"
            "void main() { gl_Position = vec4(inPosition, 1.0); }\nfragment\n"
            "uniform vec4 vecDiffuseColor;\nout vec4 color;\nvoid main() { color = "
            "vecDiffuseColor * " + std::to_string(i + 1) + ".0; }\nend\n";
  return text;
}

// The effect must not be null. The cast is to a reference, so an effect of another class throws
// std::bad_cast instead of giving a null pointer.
const GLEffectFile& FileOf(const std::unique_ptr<Effect>& effect) {
  return dynamic_cast<const GLEffect&>(*effect).File();
}

// Effects made from one unchanged file share its compiled stages and its
// linked techniques, and only the techniques begun are linked.
TEST_F(GLEffectTest, EffectsOfOneFileShareOneCompileAndLinkOnlyWhatTheyUse) {
  const std::string path = Path("many.fx");
  std::ofstream(path, std::ios::binary) << ManyTechniques(40);
  std::string errors;
  // Both effects must be alive together for this test, since the sharing lasts only while some
  // effect of the file exists.
  auto first = device_->CreateEffectFromFile(path, &errors);
  auto second = device_->CreateEffectFromFile(path, &errors);
  ASSERT_TRUE(first && second) << errors;
  EXPECT_NE(first.get(), second.get()) << "each effect keeps its own parameters";
  EXPECT_EQ(&FileOf(first), &FileOf(second));
  EXPECT_EQ(FileOf(first).TechniqueCount(), 40u);
  EXPECT_EQ(FileOf(first).LinkedTechniques(), 0u) << "nothing is linked before it is used";

  ASSERT_EQ(first->SetTechnique("T7"), kOk);
  // T7 scales by 8, so 1/8 in blue and alpha comes out as 1. Any other technique up to T39 would
  // give another shade or, above T7, a result that is clamped, and the link count below shows that
  // just one was linked.
  first->SetVector("vecDiffuseColor", Vector4{0.0f, 0.0f, 1.0f / 8.0f, 1.0f / 8.0f});
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  DrawMesh(first.get());
  Read();
  EXPECT_TRUE(Near(Pixel(10, 10), 0xFF0000FF)) << std::hex << Pixel(10, 10);
  EXPECT_EQ(FileOf(first).LinkedTechniques(), 1u);

  ASSERT_EQ(second->SetTechnique("T7"), kOk);
  DrawMesh(second.get());
  EXPECT_EQ(FileOf(first).LinkedTechniques(), 1u) << "the second effect uses the same program";
  ASSERT_EQ(second->SetTechnique("T8"), kOk);
  // The count is asked of the first effect although the second one linked T8, which shows again
  // that the record is common to both.
  DrawMesh(second.get());
  EXPECT_EQ(FileOf(first).LinkedTechniques(), 2u);
}

// A shared program holds one set of uniforms: each effect's own values must
// reach it before each of its draws.
TEST_F(GLEffectTest, EffectsSharingAProgramEachDrawWithTheirOwnParameters) {
  const std::string path = Path("one.fx");
  std::ofstream(path, std::ios::binary) << ManyTechniques(1);
  auto red = device_->CreateEffectFromFile(path, nullptr);
  auto green = device_->CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(red && green);
  red->SetVector("vecDiffuseColor", Vector4{1, 0, 0, 1});
  green->SetVector("vecDiffuseColor", Vector4{0, 1, 0, 1});
  // The second round matters. By then neither effect's parameters have changed since its last
  // draw, yet the other effect has overwritten the program's uniforms, so skipping unchanged
  // values would paint the wrong colour.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [effect, color] : {std::pair{red.get(), 0xFFFF0000u},
                                        std::pair{green.get(), 0xFF00FF00u}}) {
      device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
      DrawMesh(effect);
      Read();
      EXPECT_EQ(Pixel(10, 10), color) << "round " << round;
    }
  }
}

// The file is read again for every effect: a changed text is compiled anew
// for the effects made from then on, while those made before keep theirs;
// once every effect of a file is gone (a device loss releases them), the
// next one compiles what the file holds then.
TEST_F(GLEffectTest, AChangedFileIsCompiledAnewForTheEffectsMadeAfterwards) {
  const std::string path = Path("changing.fx");
  // Each call replaces the whole file and closes it within the statement, so the next effect reads
  // the complete new text.
  const auto write = [&](const char* color) {
    std::ofstream(path, std::ios::binary)
        << "technique T\npass P\nvertex\nin vec3 inPosition;\n"
           "void main() { gl_Position = vec4(inPosition, 1.0); }\nfragment\nout vec4 color;\n"
           "void main() { color = " << color << "; }\nend\n";
  };
  const auto drawn = [&](Effect* effect) {
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    DrawMesh(effect);
    Read();
    return Pixel(10, 10);
  };
  write("vec4(1.0, 0.0, 0.0, 1.0)");
  auto before = device_->CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(before);
  write("vec4(0.0, 1.0, 0.0, 1.0)");
  auto after = device_->CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(after);
  // Both effects are still alive here, so the two addresses cannot be one piece of memory used
  // twice.
  EXPECT_NE(&FileOf(before), &FileOf(after));
  // Drawn after the file was changed and compiled again, the older effect must still paint its
  // red.
  EXPECT_EQ(drawn(before.get()), 0xFFFF0000u);
  EXPECT_EQ(drawn(after.get()), 0xFF00FF00u);

  // Both go, so no effect holds a compiled form of this file when the third text is written.
  before.reset();
  after.reset();
  write("vec4(0.0, 0.0, 1.0, 1.0)");
  auto again = device_->CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(drawn(again.get()), 0xFF0000FFu);
}

// However many effects ask for a file that does not compile, its log is
// given once; a changed text that still fails gives its own log once.
TEST_F(GLEffectTest, ACompileErrorIsToldOnceForAllTheEffectsOfTheFile) {
  ScopedRecordingServices services;
  std::string text = kTwoPasses;
  text.replace(text.find("out vec4 color;"), 15, "out vec4 color");
  const std::string path = Path("broken.fx");
  std::ofstream(path, std::ios::binary) << text;
  // Every one of the 17 attempts must still return null; only the message is held back after the
  // first.
  for (int i = 0; i < 17; ++i) EXPECT_FALSE(device_->CreateEffectFromFile(path, nullptr));
  ASSERT_EQ(services.debugOutput.debug.size(), 1u);
  std::string errors;
  EXPECT_FALSE(device_->CreateEffectFromFile(path, &errors));
  EXPECT_EQ(errors, "") << "already told";

  // The added comment follows the last "end" and leaves the mistake in place. The text differs all
  // the same, so it counts as new and its log is given again, this time to the caller's string,
  // and the debug output stays at one entry.
  std::ofstream(path, std::ios::binary) << text << "\n# changed\n";
  EXPECT_FALSE(device_->CreateEffectFromFile(path, &errors));
  EXPECT_NE(errors.find("Plain/First fragment"), std::string::npos) << errors;
  EXPECT_EQ(services.debugOutput.debug.size(), 1u);
}

// Covers both states an effect can be in when the device goes: one has linked and drawn its
// technique, the other has never begun.
TEST_F(GLEffectTest, EffectsOutlivingTheirDeviceFailQuietly) {
  const std::string path = Path("one.fx");
  std::ofstream(path, std::ios::binary) << ManyTechniques(2);
  auto used = device_->CreateEffectFromFile(path, nullptr);
  auto unused = device_->CreateEffectFromFile(path, nullptr);
  ASSERT_TRUE(used && unused);
  DrawMesh(used.get());
  device_.reset();
  uint32_t passes = 0;
  EXPECT_EQ(unused->Begin(&passes), kFail);
  EXPECT_EQ(used->Begin(&passes), kFail);
  // Choosing a technique needs only its name, so it still succeeds where Begin cannot.
  EXPECT_EQ(used->SetTechnique("T1"), kOk);
  // Released by hand after the device, so that the destructors are seen to cope without it.
  used.reset();
  unused.reset();
}

// Sampler lines of a pass set the states of their samplers' stages at
// BeginPass; they stay set after the pass, for the later passes and for
// draws up to End, which puts back what the states were at Begin.
TEST_F(GLEffectTest, SamplerStatesOfAPassLastUntilEnd) {
  auto effect = Compile(R"(technique Smooth
pass Blend
sampler txScene filter linear
sampler txScene address clamp
sampler txOther mip point
vertex
in vec3 inPosition;
in vec2 inTexCoord;
out vec2 uv;
void main() { gl_Position = vec4(inPosition, 1.0); uv = inTexCoord; }
fragment
uniform sampler2D txScene;
uniform sampler2D txOther;
in vec2 uv;
out vec4 color;
void main() { color = texture(txScene, uv) * texture(txOther, uv); }  // txOther: white
end
pass Again
vertex
in vec3 inPosition;
in vec2 inTexCoord;
out vec2 uv;
void main() { gl_Position = vec4(inPosition, 1.0); uv = inTexCoord; }
fragment
uniform sampler2D txScene;
in vec2 uv;
out vec4 color;
void main() { color = texture(txScene, uv); }
end
)", nullptr);
  ASSERT_TRUE(effect);
  // What the program set before Begin is what End puts back.
  ASSERT_EQ(device_->SetSamplerState(0, SamplerState::kMipFilter, kFilterPoint), kOk);
  const auto state = [&](uint32_t stage, SamplerState s) {
    return device_->GetSamplerState(stage, s);
  };
  uint32_t passes = 0;
  ASSERT_EQ(effect->Begin(&passes), kOk);
  ASSERT_EQ(passes, 2u);
  EXPECT_EQ(state(0, SamplerState::kMagFilter), kFilterPoint) << "Begin sets nothing";
  ASSERT_EQ(effect->BeginPass(0), kOk);
  // The single setting "filter" covers both magnifying and minifying, and "address" covers both u
  // and v.
  EXPECT_EQ(state(0, SamplerState::kMagFilter), kFilterLinear);
  EXPECT_EQ(state(0, SamplerState::kMinFilter), kFilterLinear);
  EXPECT_EQ(state(0, SamplerState::kAddressU), kAddressClamp);
  EXPECT_EQ(state(0, SamplerState::kAddressV), kAddressClamp);
  EXPECT_EQ(state(0, SamplerState::kMipFilter), kFilterPoint) << "not named: left as it was";
  EXPECT_EQ(state(1, SamplerState::kMipFilter), kFilterPoint) << "txOther samples stage 1";
  ASSERT_EQ(effect->EndPass(), kOk);
  EXPECT_EQ(state(0, SamplerState::kMagFilter), kFilterLinear) << "stays set after the pass";

  // The second pass names no sampler and still samples linearly: a 2 x 1
  // texture magnified over the screen blends in the middle.
  auto texture = device_->CreateTexture(2, 1, 1, Format::kA8R8G8B8, Pool::kManaged);
  LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked), kOk);
  static_cast<uint32_t*>(locked.bits)[0] = 0xFFFF0000;
  static_cast<uint32_t*>(locked.bits)[1] = 0xFF0000FF;
  texture->UnlockRect(0);
  effect->SetTexture("txScene", texture.get());
  device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
  // The quad is drawn by hand because DrawMesh would call Begin and End itself, while this check
  // needs the pass to run inside the Begin that is already open.
  const SceneVertex v[6] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1}, {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                            {1, 1, 0.5f, 0, 0, -1, 1, 0},   {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                            {1, 1, 0.5f, 0, 0, -1, 1, 0},   {1, -1, 0.5f, 0, 0, -1, 1, 1}};
  device_->SetFvf(kFvfSceneVertex);
  ASSERT_EQ(effect->BeginPass(1), kOk);
  ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::kTriangleList, 2, v, sizeof(SceneVertex)),
            kOk);
  ASSERT_EQ(effect->EndPass(), kOk);
  Read();
  // The centre of pixel 32 is at u = 32.5 / 64, about 0.508. The texel centres lie at 0.25 and
  // 0.75, so linear sampling mixes red and blue almost evenly, while point sampling would give
  // pure blue.
  EXPECT_NE(Pixel(32, 24), 0xFFFF0000u);
  EXPECT_NE(Pixel(32, 24), 0xFF0000FFu);

  ASSERT_EQ(effect->End(), kOk);
  EXPECT_EQ(state(0, SamplerState::kMagFilter), kFilterPoint);
  EXPECT_EQ(state(0, SamplerState::kMinFilter), kFilterPoint);
  EXPECT_EQ(state(0, SamplerState::kAddressU), kAddressWrap);
  EXPECT_EQ(state(0, SamplerState::kMipFilter), kFilterPoint);
  EXPECT_EQ(state(1, SamplerState::kMipFilter), kFilterNone);
}

TEST_F(GLEffectTest, MissingFileYieldsNullWithAReason) {
  std::string errors;
  EXPECT_FALSE(device_->CreateEffectFromFile(Path("missing.fx"), &errors));
  // Only the file name is looked for, so the wording of the reason may change.
  EXPECT_NE(errors.find("missing.fx"), std::string::npos);
}

// A FIFO (holding a whole effect file), /dev/zero and a file too large for
// an effect file are refused before a byte is read, each with its reason
// on the debug output; the caller's log says the file could not be opened.
TEST_F(GLEffectTest, NoRegularEffectFileIsRefusedWithTheReason) {
  ScopedRecordingServices services;
  Mosa::Testing::RefusedFiles refused(dir_.string(), ".fx", kTwoPasses, kEffectFile, "/dev/zero");
  ASSERT_TRUE(refused.Ready());
  for (const Mosa::Testing::RefusedFile& c : refused.Cases()) {
    SCOPED_TRACE(c.name);
    // The recorder serves all cases, so it is emptied for each; the comparison below then demands
    // exactly one line.
    services.debugOutput.debug.clear();
    std::string errors;
    EXPECT_FALSE(device_->CreateEffectFromFile(c.path, &errors));
    EXPECT_EQ(errors, c.path + ": cannot open the effect file\n");
    EXPECT_EQ(services.debugOutput.debug, std::vector<std::string>{c.line});
  }
}

// One malformed text with the error it must give. The name becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores. Lines count from 1.
struct ParseCase {
  const char* name;
  const char* text;
  const char* message;  // part of the expected error
  int line;
};

class EffectParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EffectParseTest, RejectsMalformedFilesWithTheLine) {
  const ParseCase& c = GetParam();
  EffectSource source;
  std::string errors;
  EXPECT_FALSE(ParseEffectSource(c.text, "x.fx", &source, &errors));
  EXPECT_NE(errors.find("x.fx:" + std::to_string(c.line) + ": "), std::string::npos) << errors;
  EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EffectParseTest,
    ::testing::Values(
        ParseCase{"Empty", "# nothing\n", "no technique", 2},
        ParseCase{"PassOutsideTechnique", "pass P0\n", "outside a technique", 1},
        ParseCase{"TechniqueWithoutPass", "technique A\ntechnique B\n", "has no pass", 2},
        ParseCase{"MissingVertex", "technique A\npass P\nfragment\n", "expected \"vertex\"", 3},
        ParseCase{"MissingFragment", "technique A\npass P\nvertex\nvoid main(){}\nend\n",
                  "without fragment", 5},
        ParseCase{"MissingEnd", "technique A\npass P\nvertex\nx\nfragment\ny\n", "missing \"end\"",
                  7},
        ParseCase{"Duplicate",
                  "technique A\npass\nvertex\nfragment\nend\ntechnique A\n", "defined twice", 6},
        ParseCase{"StrayWord", "technique A\nhello\n", "found \"hello\"", 2},
        ParseCase{"SamplerWithoutSettings", "technique A\npass\nsampler txScene\n",
                  "needs a name and at least one setting", 3},
        ParseCase{"UnknownSamplerSetting", "technique A\npass\nsampler t blur 2\n",
                  "unknown sampler setting \"blur\"", 3},
        ParseCase{"SettingWithoutValue", "technique A\npass\nsampler t filter linear mip\n",
                  "\"mip\" needs a value", 3},
        ParseCase{"UnknownFilter", "technique A\npass\nsampler t filter cubic\n",
                  "\"filter\" takes point, linear, not \"cubic\"", 3},
        ParseCase{"NoneIsAMipFilterOnly", "technique A\npass\nsampler t mag none\n",
                  "\"mag\" takes point, linear", 3},
        ParseCase{"UnknownAddress", "technique A\npass\nsampler t address repeat\n",
                  "\"address\" takes wrap, mirror, clamp, border", 3},
        ParseCase{"ShortBorderColour", "technique A\npass\nsampler t border FF00\n",
                  "AARRGGBB", 3},
        ParseCase{"SamplerNotInTheCode",
                  "technique A\npass\n\nsampler txScenery filter linear\nvertex\nfragment\n"
                  "uniform sampler2D txScene;\nend\n",
                  "sampler \"txScenery\" is not in the pass's code", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EffectParse, SplitsTechniquesAndPassesAndKeepsCodeLines) {
  EffectSource source;
  std::string errors;
  ASSERT_TRUE(ParseEffectSource(kTwoPasses, "t.fx", &source, &errors)) << errors;
  ASSERT_EQ(source.techniques.size(), 2u);
  EXPECT_EQ(source.techniques[0].name, "Plain");
  ASSERT_EQ(source.techniques[0].passes.size(), 2u);
  const auto& first = source.techniques[0].passes[0];
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.vertexLine, 5);
  EXPECT_EQ(first.fragmentLine, 9);
  // Position 0 means that the code starts right after the keyword's line, with no leftover line
  // break that would shift the numbering by one.
  EXPECT_EQ(first.fragment.find("uniform vec4 vecDiffuseColor;"), 0u);
  EXPECT_EQ(source.techniques[1].passes[0].name, "Only");
  EXPECT_TRUE(first.samplerSettings.empty());
}

TEST(EffectParse, SamplerLinesBecomeSettingsInTheirOrder) {
  using S = EffectSource::SamplerSetting;
  EffectSource source;
  std::string errors;
  ASSERT_TRUE(ParseEffectSource("technique A\npass\n"
                                "  sampler txScene filter linear mip point  \n"
                                "# a comment between\n"
                                "sampler txDetail address mirror addressv border border 80FF0000\n"
                                "sampler txScene mag point\n"
                                "vertex\nfragment\nuniform sampler2D txScene, txDetail;\nend\n",
                                "s.fx", &source, &errors))
      << errors;
  // "filter" and "address" each become two settings. Nothing is merged: addressv adds a second
  // entry for V after the mirror one, and the later "mag point" follows the earlier linear, so
  // whoever applies the list must keep its order for the last value to win. In "addressv border
  // border 80FF0000" the first "border" is a value and the second a setting of its own.
  const std::vector<S> expected = {
      {"txScene", SamplerState::kMinFilter, kFilterLinear},
      {"txScene", SamplerState::kMagFilter, kFilterLinear},
      {"txScene", SamplerState::kMipFilter, kFilterPoint},
      {"txDetail", SamplerState::kAddressU, kAddressMirror},
      {"txDetail", SamplerState::kAddressV, kAddressMirror},
      {"txDetail", SamplerState::kAddressV, kAddressBorder},
      {"txDetail", SamplerState::kBorderColor, 0x80FF0000},
      {"txScene", SamplerState::kMagFilter, kFilterPoint},
  };
  EXPECT_EQ(source.techniques[0].passes[0].samplerSettings, expected);
}

}  // namespace
}  // namespace Orka::Platform::Testing
