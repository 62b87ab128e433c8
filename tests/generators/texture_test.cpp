// Texture objects: naming, lookup by name, evaluation of the stack, the
// procedural growth texture and the image-file modifier.
//
// [SECTION] Naming and lookup
// [SECTION] The growth texture
// [SECTION] The image-file modifier
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "generators/texture.h"
#include "generators/texture_modifier_ant_invasion.h"
#include "generators/texture_modifier_empty_texture.h"
#include "generators/texture_modifier_file.h"
#include "generators/texture_modifier_render_target.h"
#include "platform/image/image_file.h"
#include "tests/generators/generators_fixture.h"

namespace generators_test {
namespace {

using Mosa::CTexture;

//-----------------------------------------------------------------------------
// [SECTION] Naming and lookup
//-----------------------------------------------------------------------------

class TextureObjectTest : public GeneratorsTest {
 protected:
  void SetUp() override {
    // Every texture object of earlier tests is gone: only the default one.
    ASSERT_EQ(Mosa::GetTextureList().size(), 1u);
  }
};

TEST_F(TextureObjectTest, TheDefaultObjectIsTex0AndNamesFollowTheListLength) {
  EXPECT_EQ(Mosa::GetTextureList().front(), &Mosa::GetDefaultTexture());
  EXPECT_EQ(Mosa::GetDefaultTexture().name, "tex0");
  EXPECT_TRUE(Mosa::GetDefaultTexture().modifiers.empty());

  auto first = std::make_unique<CTexture>();
  auto second = std::make_unique<CTexture>();
  EXPECT_EQ(first->name, "tex1");
  EXPECT_EQ(second->name, "tex2");
  EXPECT_EQ(first->base, nullptr);

  // The name is the list length at construction, not a running count.
  first.reset();
  auto third = std::make_unique<CTexture>();
  EXPECT_EQ(third->name, "tex2");
  EXPECT_EQ(Mosa::GetTextureList(),
            (std::vector<CTexture*>{&Mosa::GetDefaultTexture(), second.get(), third.get()}));
}

TEST_F(TextureObjectTest, LookupByNameTakesTheFirstConstructedAndFallsBackToTheDefault) {
  CTexture older, newer, other;
  older.name = "stone";
  newer.name = "stone";
  other.name = "tex0";  // the default object, made first, keeps this name

  EXPECT_EQ(Mosa::FindTexture("stone"), &older);
  EXPECT_EQ(Mosa::FindTexture("tex0"), &Mosa::GetDefaultTexture());
  for (const char* unknown : {"Stone", "stone ", "", "wood"})
    EXPECT_EQ(Mosa::FindTexture(unknown), &Mosa::GetDefaultTexture()) << unknown;
}

TEST_F(TextureObjectTest, ADestroyedObjectLeavesTheListAndTheMap) {
  auto texture = std::make_unique<CTexture>();
  texture->name = "gone";
  Mosa::GetTextureMap().emplace("gone", texture.get());
  texture.reset();
  EXPECT_TRUE(Mosa::GetTextureMap().empty());
  EXPECT_EQ(Mosa::FindTexture("gone"), &Mosa::GetDefaultTexture());
}

// A modifier that notes what it received and returns a fixed texture.
class NotingModifier : public Mosa::CTextureModifier<NotingModifier> {
 public:
  static constexpr const char* kClassName = "Test::NotingModifier";
  NotingModifier(Orka::Zef::CTexture* result, std::vector<Orka::Zef::CTexture*>* inputs)
      : result_(result), inputs_(inputs) {}
  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) override {
    inputs_->push_back(input);
    return result_;
  }

 private:
  Orka::Zef::CTexture* result_;
  std::vector<Orka::Zef::CTexture*>* inputs_;
};

TEST_F(TextureObjectTest, EvaluationRunsTheStackInOrderEveryTime) {
  CTexture empty;
  EXPECT_EQ(empty.Evaluate(), nullptr);
  EXPECT_EQ(Mosa::GetDefaultTexture().Evaluate(), nullptr);

  Orka::Zef::CTexture a, b;
  std::vector<Orka::Zef::CTexture*> inputs;
  CTexture stack;
  stack.AddModifier(new NotingModifier(&a, &inputs));
  stack.AddModifier(new Mosa::CTextureModifierAntInvasion);  // hands a on
  stack.AddModifier(new NotingModifier(&b, &inputs));
  stack.AddModifier(nullptr);  // ignored
  ASSERT_EQ(stack.modifiers.size(), 3u);

  EXPECT_EQ(stack.Evaluate(), &b);
  EXPECT_EQ(stack.Evaluate(), &b);
  EXPECT_EQ(inputs, (std::vector<Orka::Zef::CTexture*>{nullptr, &a, nullptr, &a}));

  // A render target step yields no texture whatever it receives.
  stack.AddModifier(new Mosa::CTextureModifierRenderTarget);
  EXPECT_EQ(stack.Evaluate(), nullptr);
}

//-----------------------------------------------------------------------------
// [SECTION] The growth texture
//-----------------------------------------------------------------------------

class GrowthTextureTest : public GeneratorsTest {
 protected:
  // The texels of the shared texture's only level.
  std::vector<uint32_t> Texels() {
    auto* texture =
        dynamic_cast<Platform::RecordingTexture*>(Mosa::GetGrowthTexture().GetDeviceTexture());
    return texture ? texture->Texels(0) : std::vector<uint32_t>{};
  }

  // Predicts a seed: gray value and texel index.
  static std::pair<uint32_t, uint32_t> PredictSeed(MirrorRandom& mirror) {
    const uint32_t g = static_cast<uint32_t>(mirror.Next() % 100);
    const uint32_t first = static_cast<uint32_t>(mirror.Next());
    const uint32_t second = static_cast<uint32_t>(mirror.Next());
    return {Mosa::Growth::Gray(g), (first * second) & 0xFFFFu};
  }

  Mosa::CTextureModifierEmptyTexture modifier;
};

TEST_F(GrowthTextureTest, TheFirstResultIsBlueWithOneGraySeed) {
  MirrorRandom mirror;
  const auto [gray, index] = PredictSeed(mirror);

  Orka::Zef::CTexture* result = modifier.Apply(nullptr);
  ASSERT_EQ(result, &Mosa::GetGrowthTexture());
  EXPECT_TRUE(result->GetFileName().empty());
  EXPECT_EQ(result->GetUExtent(), 1.0f);
  EXPECT_EQ(result->GetVExtent(), 1.0f);
  EXPECT_EQ(result->GetVOrigin(), 0.0f);

  const auto created = device.CallsOf(Platform::CallKind::kCreateTexture);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].width, 256u);
  EXPECT_EQ(created[0].height, 256u);
  EXPECT_EQ(created[0].levels, 1u);
  EXPECT_EQ(created[0].format, Platform::Format::kX8R8G8B8);
  EXPECT_EQ(created[0].pool, Platform::Pool::kManaged);

  const std::vector<uint32_t> texels = Texels();
  ASSERT_EQ(texels.size(), 256u * 256u);
  for (size_t i = 0; i < texels.size(); ++i) {
    if (i == index) continue;
    ASSERT_EQ(texels[i], 0x001937FFu) << "texel " << i;
  }
  EXPECT_EQ(texels[index], gray);
  // Exactly three draws were taken.
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
}

TEST_F(GrowthTextureTest, EveryEmptyTextureModifierSharesTheOnePicture) {
  Mosa::CTextureModifierEmptyTexture other;
  Orka::Zef::CTexture* first = modifier.Apply(nullptr);
  const std::vector<uint32_t> seeded = Texels();
  EXPECT_EQ(other.Apply(nullptr), first);
  EXPECT_NE(Texels(), seeded);  // the second use grew it
  EXPECT_EQ(device.CountOf(Platform::CallKind::kCreateTexture), 1u);
}

TEST_F(GrowthTextureTest, AResetStartsOverOnWhiteFromOneSeed) {
  MirrorRandom mirror;
  PredictSeed(mirror);
  modifier.Apply(nullptr);
  // Draw until the next growth pass opens with a reset.
  while (mirror.Peek() % 500 != 0) EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
  mirror.Next();  // the reset draw
  const auto [gray, index] = PredictSeed(mirror);

  modifier.Apply(nullptr);
  const std::vector<uint32_t> texels = Texels();
  ASSERT_EQ(texels.size(), 256u * 256u);
  // Nothing of the first picture is left; what is not white grew from the
  // seed in this pass and is gray.
  size_t grown = 0;
  for (uint32_t texel : texels) {
    ASSERT_NE(texel, Mosa::Growth::kFirstGround);
    if (texel == Mosa::Growth::kResetGround) continue;
    ++grown;
    EXPECT_EQ(texel, Mosa::Growth::Gray(texel & 0xFF));
  }
  EXPECT_NE(texels[index], Mosa::Growth::kResetGround);
  EXPECT_GE(grown, 1u);
  EXPECT_LT(grown, 2000u);
  (void)gray;
}

// One growth pass on a white grid whose only seed is the texel the pass
// visits last, so its neighbours are written and never read again.
struct LastTexelCase {
  const char* name;
  uint32_t seedValue;
  bool write[4];  // right, left, up, down, as the draws should decide
  friend void PrintTo(const LastTexelCase& c, std::ostream* os) { *os << c.name; }
};

class GrowthStepTest : public GeneratorsTest,
                       public ::testing::WithParamInterface<LastTexelCase> {};

TEST_P(GrowthStepTest, TheLastVisitedSeedSpreadsByItsFourDraws) {
  const LastTexelCase& c = GetParam();
  const int kX = 254, kY = 254;
  // Move the generator to where the five draws after the reset draw decide
  // exactly the wanted writes.
  MirrorRandom mirror;
  auto decides = [&](MirrorRandom m) {
    if (m.Next() % 500 == 0) return false;
    m.Next();
    const int moduli[4] = {10, 15, 11, 10};
    for (int i = 0; i < 4; ++i)
      if ((m.Next() % moduli[i] == 0) != c.write[i]) return false;
    return true;
  };
  for (int guard = 0; !decides(mirror) && guard < 10'000'000; ++guard) {
    mirror.Next();
    Orka::Patterns::Rand();
  }
  ASSERT_TRUE(decides(mirror));

  std::vector<uint32_t> texels(256 * 256, Mosa::Growth::kResetGround);
  texels[kY * 256 + kX] = c.seedValue;
  std::vector<uint32_t> expected = texels;
  mirror.Next();
  const double mixed = (mirror.Next() % 75) * 0.1 + ((c.seedValue >> 16) & 0xFF) * 0.9;
  const uint32_t gray = Mosa::Growth::Gray(static_cast<uint32_t>(mixed) & 0xFF);
  const int targets[4][2] = {{kX + 1, kY}, {kX - 1, kY}, {kX, kY - 1}, {kX, kY + 1}};
  for (int i = 0; i < 4; ++i) {
    mirror.Next();
    if (c.write[i]) expected[targets[i][1] * 256 + targets[i][0]] = gray;
  }

  Mosa::Growth::Grow(Mosa::CTexelGrid{texels.data(), 256 * 4});
  EXPECT_EQ(texels, expected);
  // Six draws: the reset chance, the variation and the four spreads.
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthStepTest,
    ::testing::Values(LastTexelCase{"NoSpread", 0x00808080, {false, false, false, false}},
                      LastTexelCase{"AllFour", 0x00C8C8C8, {true, true, true, true}},
                      LastTexelCase{"RightAndDown", 0x00101010, {true, false, false, true}},
                      LastTexelCase{"FirstGround", 0x001937FF, {false, true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The growth pass as described, texel by texel: column c outer, row r
// inner, the right-hand neighbour's red byte mixed with a draw, four more
// draws deciding the writes. Written without the code under test's
// helpers, on a plain vector.
void ReferenceGrow(std::vector<uint32_t>& texels, MirrorRandom& random) {
  auto at = [&texels](int x, int y) -> uint32_t& { return texels[y * 256 + x]; };
  auto gray = [](uint32_t v) { return v | (v << 8) | (v << 16); };
  if (random.Next() % 500 == 0) {
    std::fill(texels.begin(), texels.end(), 0x00FFFFFFu);
    const uint32_t g = static_cast<uint32_t>(random.Next() % 100);
    const uint32_t first = static_cast<uint32_t>(random.Next());
    const uint32_t k = (first * static_cast<uint32_t>(random.Next())) & 0xFFFF;
    at(k % 256, k / 256) = gray(g);
  }
  for (int c = 0; c <= 253; ++c) {
    for (int r = 1; r <= 254; ++r) {
      const uint32_t n = at(c + 1, r);
      if (n == 0x00FFFFFF) continue;
      const uint32_t v = n >> 16;
      const int draw = random.Next() % 75;
      const uint32_t b = static_cast<uint32_t>(static_cast<int>(draw * 0.1 + v * 0.9)) & 0xFF;
      if (random.Next() % 10 == 0) at(c + 2, r) = gray(b);
      if (random.Next() % 15 == 0) at(c, r) = gray(b);
      if (random.Next() % 11 == 0) at(c + 1, r - 1) = gray(b);
      if (random.Next() % 10 == 0) at(c + 1, r + 1) = gray(b);
    }
  }
}

// Whole passes over a mixed picture (white, blue ground and grays, so that
// texels written early in a pass are read later in it) match the reference
// texel for texel and draw for draw, also a pass that starts over.
TEST_F(GrowthTextureTest, WholePassesMatchTheReference) {
  std::vector<uint32_t> texels(256 * 256);
  uint32_t state = 7;
  for (uint32_t& texel : texels) {
    state = state * 1103515245u + 12345u;
    const uint32_t pick = (state >> 16) % 8;
    texel = pick < 5 ? Mosa::Growth::kResetGround
                     : pick == 5 ? Mosa::Growth::kFirstGround : Mosa::Growth::Gray((state >> 8) & 0xFF);
  }
  std::vector<uint32_t> expected = texels;
  MirrorRandom mirror;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    ReferenceGrow(expected, mirror);
    Mosa::Growth::Grow(Mosa::CTexelGrid{texels.data(), 256 * 4});
    ASSERT_EQ(texels, expected);
  }
  // Up to a pass that opens with a start over.
  while (mirror.Peek() % 500 != 0) EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
  ReferenceGrow(expected, mirror);
  Mosa::Growth::Grow(Mosa::CTexelGrid{texels.data(), 256 * 4});
  EXPECT_EQ(texels, expected);
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
}

TEST_F(GrowthTextureTest, WhiteTexelsAndTheBorderNeverSpread) {
  // A white grid but for the outermost columns and rows, which the pass
  // never reads: nothing changes and only the reset chance is drawn.
  std::vector<uint32_t> texels(256 * 256, Mosa::Growth::kResetGround);
  for (int i = 0; i < 256; ++i) {
    texels[i] = texels[255 * 256 + i] = 0x00404040;  // top and bottom rows
    texels[i * 256] = 0x00404040;                    // left column
  }
  MirrorRandom mirror;
  ASSERT_NE(mirror.Peek() % 500, 0);
  const std::vector<uint32_t> before = texels;
  Mosa::Growth::Grow(Mosa::CTexelGrid{texels.data(), 256 * 4});
  EXPECT_EQ(texels, before);
  mirror.Next();
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());
}

TEST_F(GrowthTextureTest, ATextureTheDeviceCannotMakeLeavesThePictureUntouched) {
  device.InjectFailure(Platform::CallKind::kCreateTexture);
  EXPECT_EQ(modifier.Apply(nullptr), &Mosa::GetGrowthTexture());
  EXPECT_EQ(Mosa::GetGrowthTexture().GetDeviceTexture(), nullptr);
  EXPECT_FALSE(Mosa::GetGrowthTexture().IsSeeded());
  // No draw was taken.
  MirrorRandom mirror;
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());

  // Once the device makes textures again the picture starts as a fresh one.
  device.ClearFailures();
  modifier.Apply(nullptr);
  EXPECT_TRUE(Mosa::GetGrowthTexture().IsSeeded());
}

TEST_F(GrowthTextureTest, ALockFailureSkipsTheStepAndADestroyedDeviceStartsOver) {
  modifier.Apply(nullptr);
  const std::vector<uint32_t> seeded = Texels();
  // Locked elsewhere, the level cannot be locked for the step.
  Platform::Texture* texture = Mosa::GetGrowthTexture().GetDeviceTexture();
  Platform::LockedRect held;
  ASSERT_TRUE(Platform::Succeeded(texture->LockRect(0, &held)));
  MirrorRandom mirror;
  for (int i = 0; i < 3; ++i) mirror.Next();
  modifier.Apply(nullptr);
  texture->UnlockRect(0);
  EXPECT_EQ(Texels(), seeded);
  EXPECT_EQ(Orka::Patterns::Rand(), mirror.Next());  // and took no draw

  Mosa::GetGrowthTexture().OnDestroyDevice();
  EXPECT_EQ(Mosa::GetGrowthTexture().GetDeviceTexture(), nullptr);
  modifier.Apply(nullptr);
  EXPECT_EQ(device.CountOf(Platform::CallKind::kCreateTexture), 2u);
  EXPECT_TRUE(Mosa::GetGrowthTexture().IsSeeded());
}

//-----------------------------------------------------------------------------
// [SECTION] The image-file modifier
//-----------------------------------------------------------------------------

class FileModifierTest : public GeneratorsTest {
 protected:
  FileModifierTest() {
    for (const char* name : {"a.png", "b.png"}) {
      const std::vector<uint32_t> argb(4 * 4, 0xFF336699);
      EXPECT_TRUE(Platform::WritePngFile(PathOf(name), 4, 4, argb));
    }
  }

  static void SetFileName(Mosa::CTextureModifierFile& modifier, const std::string& name) {
    modifier.Orka::Patterns::CParametrizableAgregation<std::string>::SetValue("filename", name);
  }
  // A new file modifier of that file, for a texture object to own.
  static Mosa::CTextureModifierFile* File(const std::string& name) {
    auto* modifier = new Mosa::CTextureModifierFile;
    SetFileName(*modifier, name);
    return modifier;
  }

  size_t Loads() const { return device.CountOf(Platform::CallKind::kCreateTextureFromFile); }
};

TEST_F(FileModifierTest, AFilesTextureObjectIsTheMapsOneMadeOfThatFileAlone) {
  // Map names in key order: the first object holding a.png with more, the
  // second one of another file, the third a.png alone.
  CTexture withMore, other, alone, unmapped, empty;
  withMore.AddModifier(File("a.png"));
  withMore.AddModifier(new Mosa::CTextureModifierEmptyTexture);
  other.AddModifier(File("b.png"));
  alone.AddModifier(File("a.png"));
  unmapped.AddModifier(File("c.png"));
  auto& map = Mosa::GetTextureMap();
  map.emplace("A", &withMore);
  map.emplace("B", &other);
  map.emplace("C", &alone);
  map.emplace("D", &empty);
  map.emplace("E", nullptr);
  EXPECT_EQ(Mosa::FindFileTexture("a.png"), &alone);
  EXPECT_EQ(Mosa::FindFileTexture("b.png"), &other);
  EXPECT_EQ(Mosa::FindFileTexture("c.png"), nullptr) << "only objects of the map count";
  EXPECT_EQ(Mosa::FindFileTexture("A.png"), nullptr) << "names are exact";
  EXPECT_EQ(Mosa::FindFileTexture(""), nullptr);
  map.clear();
}

// What Prepare decodes ahead: each file a file modifier of the map is to
// load, once, without videos, files the engine holds and names loaded
// already.
TEST_F(FileModifierTest, TheImageFilesToLoadAreThoseTheNextEvaluationReads) {
  CTexture twice, again, video, held, loaded, unmapped, empty;
  twice.AddModifier(File("a.png"));
  twice.AddModifier(new Mosa::CTextureModifierEmptyTexture);
  twice.AddModifier(File("b.png"));
  again.AddModifier(File("a.png"));
  video.AddModifier(File("clip.mp4"));
  Orka::Zef::CTexture* heldTexture = engine.GetTexture("held.png");  // in the engine's cache
  held.AddModifier(File("held.png"));
  loaded.AddModifier(File("c.png"));
  loaded.Evaluate();  // loads c.png: nothing left to load
  unmapped.AddModifier(File("d.png"));
  auto& map = Mosa::GetTextureMap();
  map.emplace("A", &twice);
  map.emplace("B", &again);
  map.emplace("C", &video);
  map.emplace("D", &held);
  map.emplace("E", &loaded);
  map.emplace("F", &empty);
  map.emplace("G", nullptr);
  EXPECT_EQ(Mosa::ImageFilesToLoad(), (std::vector<std::string>{"a.png", "b.png"}));
  // A changed name is to load again.
  SetFileName(static_cast<Mosa::CTextureModifierFile&>(*loaded.modifiers[0]), "e.png");
  EXPECT_EQ(Mosa::ImageFilesToLoad(), (std::vector<std::string>{"a.png", "b.png", "e.png"}));
  map.clear();
  engine.ReleaseTexture(heldTexture);
}

TEST_F(FileModifierTest, TheDefaultFileIsInvierno) {
  Mosa::CTextureModifierFile modifier;
  EXPECT_EQ(modifier.Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("filename"),
            "Invierno.jpg");
  EXPECT_TRUE(modifier.reload);
  EXPECT_TRUE(modifier.loadedName.empty());
  EXPECT_EQ(modifier.texture, nullptr);
}

TEST_F(FileModifierTest, ReloadsOnEveryChangeOfNameAndNeverBetween) {
  const std::string a = PathOf("a.png"), b = PathOf("b.png");
  struct Step {
    std::string name;
    size_t loads;
  };
  const std::vector<Step> steps = {{a, 1}, {a, 1}, {b, 2}, {b, 2}, {a, 3}, {b, 4}};
  Mosa::CTextureModifierFile modifier;
  Orka::Zef::CTexture* previous = nullptr;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    SetFileName(modifier, steps[i].name);
    Orka::Zef::CTexture* texture = modifier.Apply(nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFileName(), steps[i].name);
    EXPECT_NE(texture->GetDeviceTexture(), nullptr);
    EXPECT_EQ(Loads(), steps[i].loads);
    if (i > 0 && steps[i].name == steps[i - 1].name) {
      EXPECT_EQ(texture, previous);
    }
    // The texture moved away from is given back: only the held one is cached.
    EXPECT_EQ(Orka::Zef::CachedTextureCount(), 1u);
    EXPECT_EQ(Orka::Zef::FindCachedTexture(steps[i].name), texture);
    previous = texture;
  }
  const std::string expected = "Reading texture file " + a + "\n";
  EXPECT_EQ(std::count(services.debugOutput.debug.begin(), services.debugOutput.debug.end(),
                       expected),
            2);
}

TEST_F(FileModifierTest, ASharedTextureStaysLoadedForItsOtherHolder) {
  Mosa::CTextureModifierFile first, second;
  SetFileName(first, PathOf("a.png"));
  SetFileName(second, PathOf("a.png"));
  Orka::Zef::CTexture* shared = first.Apply(nullptr);
  EXPECT_EQ(second.Apply(nullptr), shared);
  EXPECT_EQ(Loads(), 1u);  // the second holder found it loaded
  EXPECT_EQ(shared->GetHolderCount(), 2);

  SetFileName(first, PathOf("b.png"));
  first.Apply(nullptr);
  ASSERT_EQ(Orka::Zef::FindCachedTexture(PathOf("a.png")), shared);
  EXPECT_EQ(shared->GetHolderCount(), 1);
  EXPECT_NE(shared->GetDeviceTexture(), nullptr);
  EXPECT_EQ(second.Apply(nullptr), shared);
}

TEST_F(FileModifierTest, AGoneModifierGivesItsTextureBack) {
  {
    Mosa::CTextureModifierFile modifier;
    SetFileName(modifier, PathOf("a.png"));
    modifier.Apply(nullptr);
    EXPECT_EQ(Orka::Zef::CachedTextureCount(), 1u);
  }
  EXPECT_EQ(Orka::Zef::CachedTextureCount(), 0u);
}

TEST_F(FileModifierTest, AMissingFileGivesAnUntexturedTextureObject) {
  const std::string missing = PathOf("missing.png");
  CTexture object;
  object.AddModifier(new Mosa::CTextureModifierFile);
  SetFileName(static_cast<Mosa::CTextureModifierFile&>(*object.modifiers[0]), missing);

  Orka::Zef::CTexture* texture = object.Evaluate();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetDeviceTexture(), nullptr);
  EXPECT_NE(DebugText().find("Reading texture file " + missing + "\n"), std::string::npos);

  // Bound for drawing, it leaves stage 0 without a texture.
  engine.SetTexture(texture);
  EXPECT_EQ(device.GetTexture(0), nullptr);
  // The same name is not tried again.
  object.Evaluate();
  EXPECT_EQ(Loads(), 1u);
}

}  // namespace
}  // namespace generators_test
