// What the GL device shadows and what it batches: calls that change
// nothing issue no GL call, while the picture stays that of every call
// made; a change between two draws of the same vertices shows in the
// second draw only, batched or not; state that code outside the device
// changed in GL is set again after ResetGLState.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/gl/gl_fixture.h"

namespace Orka::Platform::Testing {
namespace {

constexpr Color kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

Matrix Translation(float x, float y) {
  Matrix m = Matrix::Identity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  return m;
}

class GLBatchTest : public GLDeviceTest {
 protected:
  void SetUp() override {
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeResources();
  }

  void TearDown() override {
    DropResources();
    GLDeviceTest::TearDown();
  }

  // A new device with new resources, as at the start of the test.
  void Restart() {
    DropResources();
    device_.reset();
    std::string error;
    device_ = GLDevice::Create(kWidth, kHeight, GLDevice::Target::kOwnFramebuffer, &error);
    ASSERT_TRUE(device_) << error;
    MakeResources();
  }

  void MakeResources() {
    // A square of a quarter of the picture's width in clip space (the
    // transforms are identities), two triangles from a vertex buffer.
    const float s = 0.25f;
    const SceneVertex square[6] = {{-s, -s, 0.5f, 0, 0, -1, 0, 1}, {-s, s, 0.5f, 0, 0, -1, 0, 0},
                                   {s, s, 0.5f, 0, 0, -1, 1, 0},   {-s, -s, 0.5f, 0, 0, -1, 0, 1},
                                   {s, s, 0.5f, 0, 0, -1, 1, 0},   {s, -s, 0.5f, 0, 0, -1, 1, 1}};
    square_ = device_->CreateVertexBuffer(sizeof square, kFvfSceneVertex, Pool::kManaged);
    ASSERT_TRUE(square_);
    void* data = nullptr;
    ASSERT_EQ(square_->Lock(&data), kOk);
    std::memcpy(data, square, sizeof square);
    square_->Unlock();
    red_ = Solid(kRed);
    green_ = Solid(kGreen);
  }

  void DropResources() {
    square_.reset();
    red_.reset();
    green_.reset();
  }

  std::unique_ptr<Texture> Solid(Color color) {
    auto texture = device_->CreateTexture(2, 2, 1, Format::kA8R8G8B8, Pool::kManaged);
    EXPECT_TRUE(texture);
    if (!texture) return nullptr;
    Fill(texture.get(), color);
    return texture;
  }
  static void Fill(Texture* texture, Color color) {
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked), kOk);
    for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(locked.bits)[i] = color;
    texture->UnlockRect(0);
  }

  // The square at (x, y) in clip space through the fixed pipeline.
  void DrawSquareAt(float x, float y) {
    device_->SetTransform(TransformKind::kWorld, Translation(x, y));
    device_->SetFvf(kFvfSceneVertex);
    device_->SetStreamSource(0, square_.get(), 0, sizeof(SceneVertex));
    ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::kTriangleList, 0, 2), kOk);
  }

  std::vector<uint32_t> Picture(const std::function<void()>& draw) {
    Frame(draw);
    return Read();
  }
  void Frame(const std::function<void()>& draw) {
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    device_->BeginScene();
    draw();
    device_->EndScene();
  }

  std::unique_ptr<VertexBuffer> square_;
  std::unique_ptr<Texture> red_, green_;
};

TEST_F(GLBatchTest, CallsThatChangeNothingIssueNoGLCallsAndDrawTheSame) {
  const auto draws = [&](bool redundant) {
    return Picture([&] {
      device_->SetTexture(0, red_.get());
      for (int i = 0; i < 4; ++i) {
        if (redundant) {
          // Set again, or changed and set back before the draw.
          device_->SetRenderState(RenderState::kZEnable, 1);
          device_->SetRenderState(RenderState::kCullMode, kCullCCW);
          device_->SetRenderState(RenderState::kCullMode, kCullNone);
          device_->SetSamplerState(0, SamplerState::kMinFilter, kFilterLinear);
          device_->SetSamplerState(0, SamplerState::kMinFilter, kFilterPoint);
          device_->SetTexture(0, green_.get());
          device_->SetTexture(0, red_.get());
        }
        device_->SetRenderState(RenderState::kCullMode, kCullNone);
        DrawSquareAt(-0.6f + 0.4f * float(i), 0.0f);
      }
    });
  };
  const std::vector<uint32_t> plain = draws(false);
  device_->ResetCounters();
  const std::vector<uint32_t> again = draws(false);
  const GLDevice::Counters plainCalls = device_->GetCounters();
  device_->ResetCounters();
  const std::vector<uint32_t> redundant = draws(true);
  const GLDevice::Counters redundantCalls = device_->GetCounters();
  EXPECT_EQ(again, plain);
  EXPECT_EQ(redundant, plain);
  EXPECT_EQ(redundantCalls.stateCalls, plainCalls.stateCalls);
  EXPECT_EQ(redundantCalls.uniformUploads, plainCalls.uniformUploads);
  EXPECT_EQ(redundantCalls.drawCalls, plainCalls.drawCalls);
  // The four squares, red.
  int inside = 0, outside = 0;
  CountColor(kRed, 0, 0, int(kWidth), int(kHeight), &inside, &outside);
  EXPECT_GT(inside, int(kWidth * kHeight) / 8);

  // A real change is a call.
  device_->ResetCounters();
  Picture([&] {
    device_->SetRenderState(RenderState::kCullMode, kCullCCW);
    DrawSquareAt(0.0f, 0.0f);
  });
  EXPECT_GT(device_->GetCounters().stateCalls, 0u);
}

// A change between two draws of the square; the first one must not see it.
struct Change {
  const char* name;
  std::function<void()> apply;
};

TEST_F(GLBatchTest, AChangeBetweenDrawsShowsInTheLaterDrawOnlyBatchedOrNot) {
  const Change changes[] = {
      {"nothing", [] {}},
      {"texels of the bound texture", [this] { Fill(red_.get(), kGreen); }},
      {"another texture", [this] { device_->SetTexture(0, green_.get()); }},
      {"vertex buffer contents",
       [this] {
         void* data = nullptr;
         ASSERT_EQ(square_->Lock(&data), kOk);
         static_cast<SceneVertex*>(data)[5].y = 0.6f;  // a kite instead of a square
         square_->Unlock();
       }},
      {"blending",
       [this] {
         device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
         device_->SetRenderState(RenderState::kSrcBlend, kBlendZero);
         device_->SetRenderState(RenderState::kDestBlend, kBlendOne);
       }},
      {"viewport",
       [this] {
         device_->SetViewport(Viewport{0, 0, kWidth / 2, kHeight / 2, 0.0f, 1.0f});
       }},
      {"a clear", [this] { device_->Clear(kClearTarget, kBlack, 1.0f, 0); }},
      // The profiler's stamp between two effects: the first one's draws must
      // reach GL before it, or their time is counted to the second.
      {"a GPU time stamp",
       [this] {
         if (GpuTimestamps* stamps = device_->GetGpuTimestamps()) stamps->Place();
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    std::vector<uint32_t> pictures[2];
    GLDevice::Counters calls[2];
    for (const bool batching : {false, true}) {
      // Every run starts from the same resources and states.
      Restart();
      device_->SetBatching(batching);
      device_->ResetCounters();
      pictures[batching] = Picture([&] {
        device_->SetRenderState(RenderState::kCullMode, kCullNone);
        device_->SetTexture(0, red_.get());
        DrawSquareAt(-0.5f, 0.0f);
        change.apply();
        DrawSquareAt(0.5f, 0.0f);
      });
      calls[batching] = device_->GetCounters();
    }
    EXPECT_EQ(pictures[true], pictures[false]);
    const bool joins = std::string(change.name) == "nothing" ||
                       (std::string(change.name) == "a GPU time stamp" &&
                        !device_->GetGpuTimestamps());
    EXPECT_EQ(calls[true].instancedCalls, joins ? 1u : 0u);
    // The first square is red, whatever came after it (a clear aside).
    if (std::string(change.name) != "a clear") {
      EXPECT_EQ(Pixel(16, 24), kRed);
    }
  }
}

TEST_F(GLBatchTest, StateChangedBehindTheDevicesBackIsSetAgainAfterResetGLState) {
  const auto squares = [&] {
    {
      device_->SetRenderState(RenderState::kCullMode, kCullNone);
      device_->SetRenderState(RenderState::kAlphaBlendEnable, 1);
      device_->SetRenderState(RenderState::kSrcBlend, kBlendOne);
      device_->SetRenderState(RenderState::kDestBlend, kBlendOne);
      device_->SetTexture(0, red_.get());
      DrawSquareAt(-0.3f, 0.0f);
      device_->SetTexture(0, green_.get());
      DrawSquareAt(0.3f, 0.2f);  // overlaps the red one: yellow where both are
    }
  };
  const std::vector<uint32_t> expected = Picture(squares);
  const auto meddle = [] {
    GLuint otherArray = 0;
    glGenVertexArrays(1, &otherArray);
    glBindVertexArray(otherArray);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    glDepthFunc(GL_NEVER);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(0);
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
      glActiveTexture(unit);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindSampler(unit - GL_TEXTURE0, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return otherArray;
  };

  // Without the reset the device trusts its shadow: its calls may even
  // fail (an attribute pointer without the buffer it thinks is bound).
  GLuint otherArray = meddle();
  Frame(squares);
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_NE(Read(), expected) << "the meddling must matter for this test to mean anything";
  glDeleteVertexArrays(1, &otherArray);

  otherArray = meddle();
  device_->ResetGLState();
  EXPECT_EQ(Picture(squares), expected);
  glDeleteVertexArrays(1, &otherArray);
}

}  // namespace
}  // namespace Orka::Platform::Testing
