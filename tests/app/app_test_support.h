// Shared pieces of the application tests: an application, resources and
// controls that write what happens to them into one event log, and a fixture
// that runs the application on a hand-driven framework.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "controls/control.h"
#include "engine/zef.h"
#include "engine/zef_resource.h"
#include "platform/services/recording_services.h"
#include "tests/support/manual_framework.h"

namespace Orka::Testing {

using EventLog = std::vector<std::string>;

inline std::string Held() {
  return Zef::GetEngine() && Zef::GetEngine()->HoldsBackBuffer() ? " held" : "";
}

inline std::string Point(float x, float y) {
  return " " + std::to_string(x) + "," + std::to_string(y);
}

class LoggingApplication : public App::CApplication {
 public:
  explicit LoggingApplication(EventLog* log) : log_(log) {}

  int OnFrameRender(double time, const std::string& frameStats) override {
    log_->push_back("app.render " + std::to_string(time) + " " + frameStats);
    if (onFrameRender) onFrameRender();
    return 0;
  }
  int OnPreRender(double time) override {
    log_->push_back("app.prerender " + std::to_string(time));
    return 0;
  }
  void OnCreateDevice() override { log_->push_back("app.created" + Held()); }
  void OnResetDevice() override { log_->push_back("app.reset" + Held()); }
  void OnLostDevice() override { log_->push_back("app.lost" + Held()); }
  void OnLeftButtonDown(float x, float y) override { log_->push_back("app.ldown" + Point(x, y)); }
  void OnLeftButtonUp(float x, float y) override { log_->push_back("app.lup" + Point(x, y)); }
  void OnRightButtonDown(float x, float y) override {
    log_->push_back("app.rdown" + Point(x, y));
  }
  void OnRightButtonUp(float x, float y) override { log_->push_back("app.rup" + Point(x, y)); }
  void OnMouseMove(float x, float y) override { log_->push_back("app.move" + Point(x, y)); }
  void OnKeyDown(int key) override { log_->push_back("app.keydown " + std::to_string(key)); }
  void OnKeyUp(int key) override { log_->push_back("app.keyup " + std::to_string(key)); }
  void BeforeRouting(const Platform::WindowMessage&) override {
    if (logBeforeRouting) log_->push_back("app.before");
  }
  bool logBeforeRouting = false;

  std::function<void()> onFrameRender;

 private:
  EventLog* log_;
};

class LoggingResource : public Zef::CZefResource {
 public:
  LoggingResource(std::string name, EventLog* log) : name_(std::move(name)), log_(log) {}

  void OnResetDevice() override { Note("reset"); }
  void OnLostDevice() override { Note("lost"); }
  void OnDestroyDevice() override { Note("destroyed"); }

  // Runs once, at the next device event this resource hears.
  std::function<void()> onEvent;

 private:
  void Note(const std::string& event) {
    log_->push_back(name_ + "." + event + Held());
    if (auto action = std::exchange(onEvent, nullptr)) action();
  }
  std::string name_;
  EventLog* log_;
};

// A control that logs every event it is routed. Created with new, destroyed
// through Release().
class LoggingControl : public App::CControl {
 public:
  LoggingControl(std::string name, EventLog* log, const Zef::CRect& rect)
      : CControl(rect), name_(std::move(name)), log_(log) {}

  void OnLeftButtonDown(float x, float y) override { Note("ldown" + Point(x, y)); }
  void OnLeftButtonUp(float x, float y) override { Note("lup" + Point(x, y)); }
  void OnRightButtonDown(float x, float y) override { Note("rdown" + Point(x, y)); }
  void OnRightButtonUp(float x, float y) override { Note("rup" + Point(x, y)); }
  void OnMouseMove(float x, float y) override { Note("move" + Point(x, y)); }
  void OnMouseWheel(float x, float y, int notches) override {
    Note("wheel " + std::to_string(notches) + Point(x, y));
  }
  void OnKeyDown(int key) override { Note("keydown " + std::to_string(key)); }
  void OnKeyUp(int key) override { Note("keyup " + std::to_string(key)); }
  void OnChar(int ch) override { Note("char " + std::to_string(ch)); }
  void OnFocusLost() override { Note("focuslost"); }
  void OnFocusGained() override { Note("focusgained"); }

  // Runs once, at the next event this control hears (after logging it).
  std::function<void()> onEvent;

 private:
  void Note(const std::string& event) {
    log_->push_back(name_ + "." + event);
    if (auto action = std::exchange(onEvent, nullptr)) action();
  }
  std::string name_;
  EventLog* log_;
};

// An application on a ManualFramework that is the process-wide framework.
class AppFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    App::ReleaseAllControls();
    app.reset();
  }

  // Starts the application as the process entry does, with the framework
  // forced windowed or full screen, and returns when MainLoop is reached.
  void Start(bool windowed = true, uint32_t width = 1024, uint32_t height = 768) {
    framework.windowedOverride = windowed;
    framework.backBufferWidth = width;
    framework.backBufferHeight = height;
    app = std::make_unique<LoggingApplication>(&log);
    app->Run(true);
  }

  Platform::RecordingDevice& Device() { return *framework.Recording(); }

  Platform::ScopedRecordingServices services;
  EventLog log;
  ManualFramework framework;
  ScopedFramework scoped{&framework};
  std::unique_ptr<LoggingApplication> app;
};

}  // namespace Orka::Testing
