// Shared pieces of the editor widget tests: an application on a hand-driven
// framework with a recording device of 1024 x 768 (picture units map to
// pixels as x * 1024, y * 768), input sent as window messages through the
// real routing, a stand-in for the application the timeline and the image
// browser call back, and readers of what a drawing recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "controls/control.h"
#include "controls/control_drawing.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/demo.h"
#include "effects/effect_camera.h"
#include "editor/group_editor.h"
#include "editor/group_editor_host.h"
#include "editor/group_editor_panel.h"
#include "editor/image_browser_host.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "platform/window_message.h"
#include "tests/support/demo_test_support.h"
#include "tests/support/manual_framework.h"

namespace Mosa::Testing {

// What the timeline asks of the application, recorded; effects are made in
// the demo given.
class RecordingGroupEditorHost : public IGroupEditorHost {
 public:
  struct Seek {
    double time;
    const CGroup* group;
  };
  struct Times {
    double start, end;
  };

  explicit RecordingGroupEditorHost(CDemo* target) : demo(target) {}

  IEffect* AddEffect(const std::string& className, const std::string& name,
                     const std::string& groupName, double start, double end,
                     int32_t layer) override {
    ++addEffectCalls;
    return demo->AddEffect(className, name, groupName, start, end, layer);
  }
  void SetCurrentEffect(IEffect* effect) override { currentEffect = effect; }
  IEffect* GetCurrentEffect() const override { return currentEffect; }
  void ShowEffectTimes(double start, double end) override { shownTimes.push_back({start, end}); }
  void EditParameters(CModifier* subject) override { edited.push_back(subject); }
  void SeekPreview(double t, const CGroup* shownGroup) override { seeks.push_back({t, shownGroup}); }
  Orka::App::Controls::CList* GetEffectClassList() override { return classList; }
  Orka::App::Controls::CTextBox* GetEffectNameBox() override { return nameBox; }

  CDemo* demo;
  Orka::App::Controls::CList* classList = nullptr;
  Orka::App::Controls::CTextBox* nameBox = nullptr;
  int addEffectCalls = 0;
  IEffect* currentEffect = nullptr;
  std::vector<Times> shownTimes;
  std::vector<CModifier*> edited;
  std::vector<Seek> seeks;
};

class CountingImageBrowserHost : public IImageBrowserHost {
 public:
  void RefreshTextureModifierList() override { ++refreshes; }
  int refreshes = 0;
};

// A line drawn with DrawLine, in pixels (the half-pixel shift undone).
struct DrawnLine {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Orka::Platform::Color color = 0;
  bool Vertical() const { return x1 == x2; }
  bool Horizontal() const { return y1 == y2; }
};

// A rectangle drawn with DrawScreenRect, in pixels, with its texture and
// the scissor rectangle in force.
struct DrawnRect {
  float left = 0, right = 0, top = 0, bottom = 0;
  Orka::Platform::Color color = 0;
  const Orka::Platform::Texture* texture = nullptr;
  bool scissor = false;
  Orka::Platform::PixelRect scissorRect;
};

inline std::vector<DrawnLine> DrawnLines(const Orka::Platform::RecordingDevice& device) {
  std::vector<DrawnLine> lines;
  for (const Orka::Platform::RecordedCall& call : device.Draws()) {
    if (call.primitive != Orka::Platform::PrimitiveType::kLineList) continue;
    // One line per DrawLine, or many in one DrawLines.
    const std::vector<Orka::Platform::ScreenVertex> v = call.ScreenVertices();
    for (size_t k = 0; k + 1 < v.size(); k += 2)
      lines.push_back(DrawnLine{v[k].x + 0.5f, v[k].y + 0.5f, v[k + 1].x + 0.5f,
                                v[k + 1].y + 0.5f, v[k].diffuse});
  }
  return lines;
}

inline std::vector<DrawnRect> DrawnRects(const Orka::Platform::RecordingDevice& device) {
  std::vector<DrawnRect> rects;
  for (const Orka::Platform::RecordedCall& call : device.Draws()) {
    if (call.primitive == Orka::Platform::PrimitiveType::kLineList) continue;
    const std::vector<Orka::Platform::ScreenVertex> v = call.ScreenVertices();
    // A fan of four corners per DrawScreenRect; six corners per rectangle,
    // its first and third the corners, in a list of DrawScreenRects.
    const bool list = call.primitive == Orka::Platform::PrimitiveType::kTriangleList;
    const size_t stride = list ? 6 : 4;
    if (!list && v.size() != 4) continue;
    for (size_t k = 0; k + stride <= v.size(); k += stride)
      rects.push_back(DrawnRect{v[k].x + 0.5f, v[k + 2].x + 0.5f, v[k].y + 0.5f,
                                v[k + 2].y + 0.5f, v[k].diffuse, call.draw.texture0,
                                call.draw.scissorTestEnable, call.draw.scissorRect});
  }
  return rects;
}

template <class Drawn>
std::vector<Drawn> OfColor(const std::vector<Drawn>& drawn, Orka::Platform::Color color) {
  std::vector<Drawn> result;
  for (const Drawn& d : drawn)
    if (d.color == color) result.push_back(d);
  return result;
}

// The texts drawn, in order.
inline std::vector<std::string> DrawnTexts(const Orka::Platform::RecordingDevice& device) {
  std::vector<std::string> texts;
  for (const Orka::Platform::RecordedCall& call : device.Texts()) texts.push_back(call.text);
  return texts;
}

// Whether a rectangle of picture units lies at a drawn rectangle, within a
// hundredth of a pixel.
inline ::testing::AssertionResult At(const DrawnRect& drawn, const Orka::Zef::CRect& rect) {
  const auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  if (near(drawn.left, rect.left * 1024.0f) && near(drawn.right, rect.right * 1024.0f) &&
      near(drawn.top, rect.top * 768.0f) && near(drawn.bottom, rect.bottom * 768.0f))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "drawn (" << drawn.left / 1024.0f << ", " << drawn.right / 1024.0f << ", "
         << drawn.top / 768.0f << ", " << drawn.bottom / 768.0f << "), expected (" << rect.left
         << ", " << rect.right << ", " << rect.top << ", " << rect.bottom << ")";
}

inline ::testing::AssertionResult SameRect(const Orka::App::CControl& control,
                                           const Orka::Zef::CRect& rect, float tolerance = 1e-5f) {
  const auto near = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
  if (near(control.left, rect.left) && near(control.right, rect.right) &&
      near(control.top, rect.top) && near(control.bottom, rect.bottom))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "control at (" << control.left << ", " << control.right << ", " << control.top
         << ", " << control.bottom << "), expected (" << rect.left << ", " << rect.right << ", "
         << rect.top << ", " << rect.bottom << ")";
}

class WidgetApplication : public Orka::App::CApplication {};

// The application started windowed at 1024 x 768 on a recording device, the
// system services recorded, the demo model empty; the toolkit and the demo
// model are emptied after each test.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDemoModel();
    EffectLog() = &log;
    SetDemoPlayer(&player);
    player.demo = &demo;
    framework.windowedOverride = true;
    framework.backBufferWidth = 1024;
    framework.backBufferHeight = 768;
    app = std::make_unique<WidgetApplication>();
    app->Run(true);
    ASSERT_NE(framework.Recording(), nullptr);
  }
  void TearDown() override {
    Orka::App::ReleaseAllControls();
    app.reset();
    SetDemoPlayer(nullptr);
    EffectLog() = nullptr;
    ResetDemoModel();
  }

  Orka::Platform::RecordingDevice& Device() { return *framework.Recording(); }

  // Pointer input at a picture position, as the window sends it (to the
  // nearest pixel).
  void MoveTo(float x, float y) {
    framework.SendMouseMove(static_cast<int16_t>(std::lround(x * 1024.0f)),
                            static_cast<int16_t>(std::lround(y * 768.0f)));
  }
  void MoveToPixel(int x, int y) {
    framework.SendMouseMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  void Press() { framework.Send(Orka::Platform::WindowMessage::Kind::kLeftButtonDown); }
  void Lift() { framework.Send(Orka::Platform::WindowMessage::Kind::kLeftButtonUp); }
  void PressRight() { framework.Send(Orka::Platform::WindowMessage::Kind::kRightButtonDown); }
  void ClickAt(float x, float y) {
    MoveTo(x, y);
    Press();
    Lift();
  }
  void PressKey(int key) {
    framework.Send(Orka::Platform::WindowMessage::Kind::kKeyDown, key);
    framework.Send(Orka::Platform::WindowMessage::Kind::kKeyUp, key);
  }

  // Draws the roots as the editor does; the device log holds the drawing.
  void Draw(std::vector<Orka::App::CControl*> roots) {
    Device().ClearLog();
    Orka::App::DrawControls(roots);
  }

  Orka::Platform::ScopedRecordingServices services;
  Orka::Testing::ManualFramework framework;
  Orka::Testing::ScopedFramework scoped{&framework};
  std::unique_ptr<WidgetApplication> app;
  CDemo demo;
  CTestPlayer player;
  Orka::Patterns::CBuilder<IEffect, CLoggingEffect> loggingBuilder;
  EventLog log;  // what the logging effects did
};

// The timeline where the application puts it, (0.3, 1, 0.725, 1), showing
// "main" (60 s), with an Effects panel's class list (a camera and the
// logging effect, nothing picked) and name box for the host to hand out.
class TimelineTest : public WidgetTest {
 protected:
  static constexpr const char* kCamera = "Mosa::CEffectCamera";
  static constexpr const char* kLogging = "Mosa::CLoggingEffect";
  // The strip's place in the application's timeline.
  static constexpr Orka::Zef::CRect kStrip{0.315f, 0.985f, 0.765f, 0.93f};

  void SetUp() override {
    WidgetTest::SetUp();
    host.classList = new Orka::App::Controls::CList(Orka::Zef::CRect{0.0f, 0.3f, 0.05f, 0.45f});
    host.classList->AddItem(kCamera, nullptr);
    host.classList->AddItem(kLogging, nullptr);
    host.nameBox = new Orka::App::Controls::CTextBox(Orka::Zef::CRect{0.1f, 0.2f, 0.45f, 0.475f});
    host.nameBox->SetText("MyEffect");
    editor = new CGroupEditor(Orka::Zef::CRect{0.3f, 1.0f, 0.725f, 1.0f}, &host);
    panel = editor->panel;
    main = demo.FindGroup("main");
    panel->ShowGroup(main);
  }

  // Picks the row of className in the class list, as a click on it does.
  void Pick(const std::string& className) {
    for (int i = 0; i < host.classList->GetItemCount(); ++i)
      if (host.classList->items[static_cast<size_t>(i)].text == className) host.classList->Select(i);
  }

  // The y at the middle of a layer's row.
  static float RowMiddle(int layer) {
    return kStrip.top + (layer + 0.5f) * (kStrip.bottom - kStrip.top) / 8.0f;
  }

  RecordingGroupEditorHost host{&demo};
  CGroupEditor* editor = nullptr;
  CGroupEditorPanel* panel = nullptr;
  CGroup* main = nullptr;
  Orka::Patterns::CBuilder<IEffect, CEffectCamera> cameraBuilder;
};

}  // namespace Mosa::Testing
