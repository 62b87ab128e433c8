// Fixtures of the toolkit tests: an application on a hand-driven framework
// with a recording device of 1024 x 768 (so picture units map to whole
// pixels: x * 1024, y * 768), input sent as window messages through the
// real routing, a handler that logs what it is told, and the recorded
// rectangles and texts of a drawing.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "controls/control.h"
#include "controls/control_drawing.h"
#include "controls/handler.h"
#include "platform/recording/recording_device.h"
#include "platform/services/recording_services.h"
#include "platform/window_message.h"
#include "tests/support/manual_framework.h"

namespace Orka::Testing {

using EventLog = std::vector<std::string>;

inline std::string Point(float x, float y) {
  return " " + std::to_string(x) + "," + std::to_string(y);
}

// Logs every notification as "<name>.<event> <id> ...". The scroll bars'
// values are logged as what they point to: a double for the horizontal bar
// (ids below 100) and an int for the vertical one (ids from 100).
class LoggingHandler : public App::CHandler {
 public:
  static constexpr int kIntValueIds = 100;

  LoggingHandler(std::string name, EventLog* log) : name_(std::move(name)), log_(log) {}

  void OnControlLeftDown(int id, float x, float y) override {
    Note("ldown " + std::to_string(id) + Point(x, y));
  }
  void OnControlLeftUp(int id, float x, float y) override {
    Note("lup " + std::to_string(id) + Point(x, y));
  }
  void OnControlRightDown(int id, float x, float y) override {
    Note("rdown " + std::to_string(id) + Point(x, y));
  }
  void OnControlMouseMove(int id, float x, float y) override {
    Note("move " + std::to_string(id) + Point(x, y));
  }
  void OnControlSelect(int id, int index) override {
    Note("select " + std::to_string(id) + " " + std::to_string(index));
  }
  void OnControlText(int id, std::string text) override {
    Note("text " + std::to_string(id) + " '" + text + "'");
  }
  void OnControlValue(int id, void* value) override {
    if (id >= kIntValueIds) {
      Note("value " + std::to_string(id) + " " + std::to_string(*static_cast<int*>(value)));
    } else {
      doubles.push_back(*static_cast<double*>(value));
      Note("value " + std::to_string(id) + " " + std::to_string(doubles.back()));
    }
  }

  // Runs once, at the next notification (after logging it).
  std::function<void()> onEvent;
  // Every double value told, exactly.
  std::vector<double> doubles;

 private:
  void Note(const std::string& event) {
    log_->push_back(name_ + "." + event);
    if (auto action = std::exchange(onEvent, nullptr)) action();
  }
  std::string name_;
  EventLog* log_;
};

// A rectangle drawn with DrawScreenRect, in whole pixels (the half-pixel
// shift undone), with the states that decide its look.
struct DrawnRect {
  float left = 0, right = 0, top = 0, bottom = 0;
  Platform::Color color = 0;
  const Platform::Texture* texture = nullptr;
  bool blending = false;
  bool scissor = false;
  Platform::PixelRect scissorRect;
};

inline std::vector<DrawnRect> DrawnRects(const Platform::RecordingDevice& device) {
  std::vector<DrawnRect> rects;
  for (const Platform::RecordedCall& call : device.Draws()) {
    const std::vector<Platform::ScreenVertex> v = call.ScreenVertices();
    if (v.size() != 4) continue;
    rects.push_back(DrawnRect{v[0].x + 0.5f, v[2].x + 0.5f, v[0].y + 0.5f, v[2].y + 0.5f,
                              v[0].diffuse, call.draw.texture0, call.draw.alphaBlendEnable,
                              call.draw.scissorTestEnable, call.draw.scissorRect});
  }
  return rects;
}

// A picture rectangle in pixels of the 1024 x 768 picture.
inline DrawnRect PixelsOf(const Zef::CRect& rect) {
  DrawnRect pixels;
  pixels.left = rect.left * 1024.0f;
  pixels.right = rect.right * 1024.0f;
  pixels.top = rect.top * 768.0f;
  pixels.bottom = rect.bottom * 768.0f;
  return pixels;
}

// Whether a drawn rectangle lies where rect (picture units) says, within a
// hundredth of a pixel.
inline ::testing::AssertionResult Covers(const DrawnRect& drawn, const Zef::CRect& rect) {
  const DrawnRect want = PixelsOf(rect);
  const auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  if (near(drawn.left, want.left) && near(drawn.right, want.right) &&
      near(drawn.top, want.top) && near(drawn.bottom, want.bottom))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "drawn (" << drawn.left << ", " << drawn.right << ", " << drawn.top << ", "
         << drawn.bottom << "), expected (" << want.left << ", " << want.right << ", "
         << want.top << ", " << want.bottom << ")";
}

class ToolkitApplication : public App::CApplication {};

// The application started windowed at 1024 x 768 on a recording device; the
// toolkit is emptied after each test.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framework.windowedOverride = true;
    framework.backBufferWidth = 1024;
    framework.backBufferHeight = 768;
    app = std::make_unique<ToolkitApplication>();
    app->Run(true);
    ASSERT_NE(framework.Recording(), nullptr);
  }
  void TearDown() override {
    App::ReleaseAllControls();
    app.reset();
  }

  Platform::RecordingDevice& Device() { return *framework.Recording(); }

  // The logged events that contain part, in order.
  EventLog Matching(const std::string& part) const {
    EventLog matching;
    for (const std::string& event : log)
      if (event.find(part) != std::string::npos) matching.push_back(event);
    return matching;
  }

  // Pointer input at a picture position, as the window sends it.
  void MoveTo(float x, float y) {
    framework.SendMouseMove(static_cast<int16_t>(std::lround(x * 1024.0f)),
                            static_cast<int16_t>(std::lround(y * 768.0f)));
  }
  void Press() { framework.Send(Platform::WindowMessage::Kind::kLeftButtonDown); }
  void Lift() { framework.Send(Platform::WindowMessage::Kind::kLeftButtonUp); }
  void ClickAt(float x, float y) {
    MoveTo(x, y);
    Press();
    Lift();
  }
  void Type(int ch) { framework.Send(Platform::WindowMessage::Kind::kChar, ch); }

  // Draws the roots as the editor does and returns what was drawn.
  std::vector<DrawnRect> DrawTree(std::vector<App::CControl*> roots) {
    Device().ClearLog();
    App::DrawControls(roots);
    return DrawnRects(Device());
  }

  Platform::ScopedRecordingServices services;
  ManualFramework framework;
  ScopedFramework scoped{&framework};
  std::unique_ptr<ToolkitApplication> app;
  EventLog log;
};

}  // namespace Orka::Testing
