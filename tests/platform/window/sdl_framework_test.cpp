// The SDL framework: event conversion, frame statistics and the fixed step,
// then whole runs on the headless path (callback order, hot keys, closing,
// offline frames) and, on SDL's offscreen video driver, the window path
// with a resize. No display is needed.
//
// [SECTION] conversion
// [SECTION] whole runs
#include "platform/window/sdl_framework.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/audio/offline_audio.h"
#include "platform/image/image_file.h"
#include "platform/services/recording_services.h"
#include "tests/support/child_process.h"

namespace Orka::Platform {
namespace {

using Kind = WindowMessage::Kind;

// Checks the SDL framework from its conversion helpers up to whole runs. Events are built by hand,
// pushed into SDL's queue and taken out by MainLoop, while a log of callbacks writes down what the
// program would be told; tests then compare that log with an expected sequence. A run goes through
// SetCallbacks, Init, CreateWindow, CreateDevice, MainLoop and Shutdown in this order. SDL's event
// queue and hints and the service slots outlive a single test, so whatever a test leaves in them
// has to be cleaned up.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, int x, int y) {
  // Zeroed first, so the fields not set here have a known value.
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

//-----------------------------------------------------------------------------
// [SECTION] conversion
//-----------------------------------------------------------------------------

TEST(WindowMessagesFromEventTest, PointerEventsCarryTheirPixelPosition) {
  // Kept outside the table because it is converted again further down, scaled and with far
  // positions.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 50;
  const struct {
    const char* name;
    SDL_Event event;
    Kind kind;
  } cases[] = {
      {"move", motion, Kind::kMouseMove},
      {"left down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50), Kind::kLeftButtonDown},
      {"left up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 50), Kind::kLeftButtonUp},
      {"right down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 50), Kind::kRightButtonDown},
      {"right up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 100, 50), Kind::kRightButtonUp},
  };
  for (const auto& c : cases) {
    const auto messages = WindowMessagesFromEvent(c.event);
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].kind, c.kind) << c.name;
    EXPECT_EQ(messages[0].x, 100) << c.name;
    EXPECT_EQ(messages[0].y, 50) << c.name;
  }
  // Window points become back-buffer pixels; far positions stay 16-bit.
  const auto scaled = WindowMessagesFromEvent(motion, 2.0f, 1.5f);
  // Each axis has its own factor: 100 * 2.0 is 200 and 50 * 1.5 is 75.
  EXPECT_EQ(scaled.at(0).x, 200);
  EXPECT_EQ(scaled.at(0).y, 75);
  motion.motion.x = 40000;
  motion.motion.y = -40000;
  const auto clamped = WindowMessagesFromEvent(motion);
  // 40000 is above the 16-bit maximum of 32767 and has to stop there; plain truncation would wrap
  // it to -25536, on the other side of the window.
  EXPECT_EQ(clamped.at(0).x, INT16_MAX);
  EXPECT_EQ(clamped.at(0).y, INT16_MIN);
  // A button without a message of its own gives an empty list, not a placeholder entry.
  EXPECT_TRUE(WindowMessagesFromEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1)).empty());
}

TEST(WindowMessagesFromEventTest, TheWheelGivesItsNotchesAwayFromTheUserAsPositive) {
  const struct {
    const char* name;
    int32_t y;
    uint32_t direction;
    std::vector<int32_t> notches;  // one message each
  } cases[] = {
      {"up", 1, SDL_MOUSEWHEEL_NORMAL, {1}},
      {"down two", -2, SDL_MOUSEWHEEL_NORMAL, {-2}},
      {"flipped up", 1, SDL_MOUSEWHEEL_FLIPPED, {-1}},
      {"sideways only", 0, SDL_MOUSEWHEEL_NORMAL, {}},
  };
  for (const auto& c : cases) {
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = c.y;
    wheel.wheel.x = c.y == 0 ? 3 : 0;
    wheel.wheel.direction = c.direction;
    const auto messages = WindowMessagesFromEvent(wheel);
    ASSERT_EQ(messages.size(), c.notches.size()) << c.name;
    for (size_t k = 0; k < messages.size(); ++k) {
      EXPECT_EQ(messages[k].kind, Kind::kMouseWheel) << c.name;
      EXPECT_EQ(messages[k].key, c.notches[k]) << c.name;
    }
  }
}

TEST(WindowMessagesFromEventTest, KeysBecomeVirtualKeysAndCharacters) {
  // The expected messages are listed in order, the key before its character. A letter gives just
  // the key, in upper case, because SDL delivers typed text as a separate SDL_TEXTINPUT event.
  // Backspace, Return and Tab produce no such event, so their characters 8, 13 and 9 come with the
  // key press, and not with the release.
  const struct {
    const char* name;
    SDL_Event event;
    std::vector<std::pair<Kind, int32_t>> messages;
  } cases[] = {
      {"letter down", KeyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q), {{Kind::kKeyDown, 'Q'}}},
      {"letter up", KeyEvent(SDL_KEYUP, SDLK_q, SDL_SCANCODE_Q), {{Kind::kKeyUp, 'Q'}}},
      {"backspace", KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
       {{Kind::kKeyDown, VK::kBack}, {Kind::kChar, 8}}},
      {"return", KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
       {{Kind::kKeyDown, VK::kReturn}, {Kind::kChar, 13}}},
      {"tab", KeyEvent(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), {{Kind::kKeyDown, VK::kTab}, {Kind::kChar, 9}}},
      {"alt+return types nothing", KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
       {{Kind::kKeyDown, VK::kReturn}}},
      {"return released", KeyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN), {{Kind::kKeyUp, VK::kReturn}}},
      {"key without code", KeyEvent(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), {}},
  };
  for (const auto& c : cases) {
    const auto messages = WindowMessagesFromEvent(c.event);
    // Fatal, since the loop below indexes both lists by the same count.
    ASSERT_EQ(messages.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].kind, c.messages[i].first) << c.name;
      EXPECT_EQ(messages[i].key, c.messages[i].second) << c.name;
    }
  }

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL passes text as UTF-8. The three bytes are two characters: 'a', and C3 A9, which decodes to
  // (3 << 6) + 0x29 = 0xE9.
  std::snprintf(text.text.text, sizeof text.text.text, "a\xC3\xA9");
  const auto characters = WindowMessagesFromEvent(text);
  ASSERT_EQ(characters.size(), 2u);
  EXPECT_EQ(characters[0].kind, Kind::kChar);
  EXPECT_EQ(characters[0].key, 'a');
  EXPECT_EQ(characters[1].key, 0xE9);
}

TEST(FrameworkHelpersTest, StatisticsNamesAndFixedSteps) {
  EXPECT_EQ(FormatFrameStats(30.0, {Format::kX8R8G8B8, 1024, 768}), "30.00 fps (1024x768), X8R8G8B8");
  EXPECT_EQ(FormatFrameStats(59.941, {Format::kA8R8G8B8, 800, 600}), "59.94 fps (800x600), A8R8G8B8");
  // The number is padded to at least five digits; a longer one widens the name instead of being
  // cut.
  EXPECT_EQ(OfflineFrameName(0), "frame_00000.png");
  EXPECT_EQ(OfflineFrameName(42), "frame_00042.png");
  EXPECT_EQ(OfflineFrameName(123456), "frame_123456.png");

  // The time is frame * 1000 / fps, rounded down: 2000 / 30 gives 66, 59000 / 60 gives 983 and
  // 7000 / 24 gives 291. A rate of 0 yields 0 instead of a division by zero.
  const struct {
    uint64_t frame;
    uint32_t fps;
    uint32_t ms;
  } steps[] = {{0, 30, 0},   {1, 30, 33},  {2, 30, 66},     {3, 30, 100},
               {30, 30, 1000}, {1, 60, 16}, {59, 60, 983}, {7, 24, 291},
               {1, 0, 0}};
  for (const auto& s : steps)
    EXPECT_EQ(FixedStepMilliseconds(s.frame, s.fps), s.ms) << s.frame << " @ " << s.fps;
  // No drift over a long render: exactly 1000 ms per 30 frames.
  EXPECT_EQ(FixedStepMilliseconds(30 * 3600, 30), 3600000u);
}

//-----------------------------------------------------------------------------
// [SECTION] whole runs
//-----------------------------------------------------------------------------

// An application of callbacks that writes down what it is told.
struct CallbackLog {
  // Names of the callbacks in the order they ran; frameMove and frameRender appear as move and
  // render. Messages and keys have their own lists and leave no entry here.
  std::vector<std::string> events;
  // The time passed to frameMove, one entry per call.
  std::vector<double> times;
  // What the timer service reads during frameRender, one entry per call. Offline runs use it to
  // see the fixed clock.
  std::vector<uint32_t> timerValues;
  std::vector<WindowMessage> messages;
  // Entries such as "27 down" or "13 down alt": the virtual key, its direction and whether Alt was
  // held.
  std::vector<std::string> keys;
  std::vector<SurfaceDesc> resets;
  Color clearColor = 0xFF336699;
  // The answer of the windowMessage callback. True keeps a message from the keyboard callback and
  // from the hot keys.
  bool claimMessages = false;
  bool omitFirstFrame = false;  // as the program omits its load frame
  // The frame in which to call Close; 0 leaves the end of the run to the frame limit.
  int closeAfterFrames = 0;
  // Not owned. It has to be set before a run that omits or closes, because frameRender calls
  // through it in those cases.
  Framework* framework = nullptr;

  // The callbacks capture this log by pointer, so it must outlive the framework they are given to.
  // In the fixture it does: the log is a member, while the framework is a local of the test body
  // and is destroyed first.
  FrameworkCallbacks Callbacks() {
    FrameworkCallbacks c;
    c.isDeviceAcceptable = [this](const DeviceCaps& caps, Format, Format backBuffer, bool) {
      events.push_back("acceptable");
      return caps.postPixelShaderBlending && backBuffer == Format::kX8R8G8B8;
    };
    c.modifyDeviceSettings = [this](DeviceSettings* settings, const DeviceCaps&) {
      events.push_back("modify");
      // Adds its flag to those suggested, where an assignment would drop them.
      settings->behaviorFlags |= kBehaviorMultithreaded;
      return true;
    };
    c.deviceCreated = [this](Device*, const SurfaceDesc&) {
      events.push_back("created");
      return kOk;
    };
    c.deviceReset = [this](Device* device, const SurfaceDesc& desc) {
      events.push_back("reset");
      resets.push_back(desc);
      // The device must already have its new back buffer when the reset callback runs.
      EXPECT_EQ(device->GetBackBufferDesc(), desc);
      return kOk;
    };
    c.deviceLost = [this] { events.push_back("lost"); };
    c.deviceDestroyed = [this] { events.push_back("destroyed"); };
    c.frameMove = [this](double time, float) {
      events.push_back("move");
      times.push_back(time);
    };
    c.frameRender = [this](Device* device, double, float) {
      events.push_back("render");
      timerValues.push_back(GetTimer().Milliseconds());
      // The timer value was pushed just above, so a size of 1 means this is the first render.
      const bool omit = omitFirstFrame && timerValues.size() == 1;
      if (omit) framework->OmitFrame();
      // An omitted frame is cleared to white instead of clearColor, so it would be noticed if it
      // reached a written picture.
      device->Clear(kClearTarget | kClearZBuffer, omit ? 0xFFFFFFFF : clearColor, 1.0f, 0);
      // frameMove has already added this frame's time, so with a value of 2 the close comes during
      // the second frame's render.
      if (closeAfterFrames > 0 && static_cast<int>(times.size()) == closeAfterFrames)
        framework->Close();
    };
    c.keyboard = [this](int32_t key, bool down, bool alt) {
      keys.push_back(std::to_string(key) + (down ? " down" : " up") + (alt ? " alt" : ""));
    };
    c.windowMessage = [this](const WindowMessage& message) {
      messages.push_back(message);
      return claimMessages;
    };
    return c;
  }
};

// Joins the set-up events, one move and render pair per frame, and the closing events.
// Expected(kStart, 3, kEnd) gives 4 + 6 + 2 = 12 entries.
std::vector<std::string> Expected(std::vector<std::string> head, int frames,
                                  std::vector<std::string> tail) {
  for (int i = 0; i < frames; ++i) {
    head.push_back("move");
    head.push_back("render");
  }
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// With frames at 0 there is no limit, and the run has to be ended some other way, such as by
// Close.
SdlFrameworkOptions Headless(uint32_t frames) {
  SdlFrameworkOptions options;
  options.offscreen = true;
  options.frames = frames;
  return options;
}

// Sets no offscreen flag: a render folder alone is enough to make the run headless.
SdlFrameworkOptions Offline(const std::string& folder, uint32_t fps, uint32_t frames) {
  SdlFrameworkOptions options;
  options.renderDir = folder;
  options.fps = fps;
  options.frames = frames;
  return options;
}

SdlFrameworkOptions Windowed(uint32_t frames, bool force) {
  SdlFrameworkOptions options;
  options.forceWindowed = force;
  options.frames = frames;
  return options;
}

// The first reset follows the creation directly, so a new device gets both callbacks before any
// frame.
const std::vector<std::string> kStart = {"acceptable", "modify", "created", "reset"};
// A device that has been reset is reported lost before it is destroyed.
const std::vector<std::string> kEnd = {"lost", "destroyed"};

class SdlFrameworkRunTest : public ::testing::Test {
 protected:
  // Starts a framework as the program does; false when this machine has no
  // headless GL (then the test is skipped).
  bool Start(SdlFramework* framework, bool windowed = false) {
    // Set before the callbacks can run, since frameRender may call back into the framework.
    log.framework = framework;
    framework->SetCallbacks(log.Callbacks());
    framework->SetCursorSettings(windowed, windowed);
    // Stops at the first step that fails, so a missing GL shows up as false and not as failed
    // expectations.
    if (!Succeeded(framework->Init(true, true, true))) return false;
    if (!Succeeded(framework->CreateWindow("Zef 2005 Window"))) return false;
    return Succeeded(framework->CreateDevice(0, windowed, 1024, 768));
  }

  // Keeps error boxes in a list, from which the skip message below takes its reason.
  ScopedRecordingServices services;
  CallbackLog log;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and must
// leave the test body itself. Arguments after the framework go on to Start, and __VA_OPT__ adds
// the comma just when there are some.
#define START_OR_SKIP(framework, ...)                                                   \
  if (!Start(&(framework) __VA_OPT__(, ) __VA_ARGS__)) {                                 \
    GTEST_SKIP() << "no OpenGL here: "                                                   \
                 << (services.messageBoxes.shown.empty() ? std::string("?")              \
                                                         : services.messageBoxes.shown[0].text); \
  }

TEST_F(SdlFrameworkRunTest, HeadlessRunReportsEventsInOrder) {
  SdlFramework framework(Headless(3));
  START_OR_SKIP(framework);
  EXPECT_TRUE(framework.IsHeadless());
  EXPECT_EQ(framework.Window(), nullptr);
  ASSERT_NE(framework.GetDevice(), nullptr);
  EXPECT_EQ(framework.GetDevice()->GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, 1024, 768}));
  EXPECT_EQ(framework.MainLoop(), kOk);
  EXPECT_EQ(framework.FrameCount(), 3u);
  framework.Shutdown();
  framework.Shutdown();  // once only
  // Compared after both Shutdown calls, so a second round of lost and destroyed would show up
  // here.
  EXPECT_EQ(log.events, Expected(kStart, 3, kEnd));
  EXPECT_EQ(framework.GetExitCode(), 0);
  EXPECT_TRUE(services.messageBoxes.shown.empty());
  ASSERT_EQ(log.times.size(), 3u);
  // This run follows the real clock, so just the first time is known exactly; the later ones are
  // merely required not to go back.
  EXPECT_EQ(log.times[0], 0.0);
  EXPECT_LE(log.times[0], log.times[1]);
  EXPECT_LE(log.times[1], log.times[2]);
}

TEST_F(SdlFrameworkRunTest, SizeOptionOverridesTheSuggestedBackBuffer) {
  SdlFrameworkOptions options = Headless(1);
  options.width = 320;
  options.height = 200;
  SdlFramework framework(options);
  START_OR_SKIP(framework);
  // Start suggests 1024 x 768, and the options win over it.
  EXPECT_EQ(framework.GetDevice()->GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, 320, 200}));
  // Start asked for full screen here, yet a headless run counts as windowed.
  EXPECT_TRUE(framework.IsWindowed());
}

TEST_F(SdlFrameworkRunTest, CloseEndsTheLoopAfterTheCurrentFrame) {
  // No frame limit, so the loop can end only through the Close call made in the second frame.
  SdlFramework framework(Headless(0));
  log.closeAfterFrames = 2;
  START_OR_SKIP(framework);
  framework.MainLoop();
  // The frame that called Close is finished and counted.
  EXPECT_EQ(framework.FrameCount(), 2u);
  framework.Shutdown();
  EXPECT_EQ(log.events, Expected(kStart, 2, kEnd));
}

TEST_F(SdlFrameworkRunTest, EscapeReachesTheProgramFirstThenClosesTheWindow) {
  SdlFramework framework(Headless(100));
  START_OR_SKIP(framework);
  SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  // Pushed after Start, because SDL's queue takes events only once its event system is running. A
  // result of 1 means the event was queued; 0 would mean a filter dropped it.
  ASSERT_EQ(SDL_PushEvent(&escape), 1) << SDL_GetError();
  framework.MainLoop();
  EXPECT_EQ(framework.FrameCount(), 0u) << "closed before the first frame";
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].kind, Kind::kKeyDown);
  EXPECT_EQ(log.messages[0].key, VK::kEscape);
  // 27 is the virtual key of Escape. The program sees the raw message and the key press even
  // though the same key closes the window.
  EXPECT_EQ(log.keys, (std::vector<std::string>{"27 down"}));
}

TEST_F(SdlFrameworkRunTest, EventsQueuedBehindEscapeAreNotHandled) {
  SdlFramework framework(Headless(100));
  START_OR_SKIP(framework);
  SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  SDL_Event click = ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 9);
  SDL_Event key = KeyEvent(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE);
  // All three are queued before the loop starts, so the click and the Delete key are waiting when
  // Escape closes the window.
  SDL_PushEvent(&escape);
  SDL_PushEvent(&click);
  SDL_PushEvent(&key);
  framework.MainLoop();
  EXPECT_EQ(framework.FrameCount(), 0u);
  ASSERT_EQ(log.messages.size(), 1u) << "the window closed at the Escape";
  EXPECT_EQ(log.messages[0].key, VK::kEscape);
  EXPECT_EQ(log.keys, (std::vector<std::string>{"27 down"}));
  // Empties the queue shared by the whole process, so that nothing left behind by this run reaches
  // the loop of a later test.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(SdlFrameworkRunTest, AClaimedMessageSkipsKeyboardAndHotKeys) {
  SdlFramework framework(Headless(2));
  log.claimMessages = true;
  START_OR_SKIP(framework);
  SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  SDL_Event click = ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 9);
  SDL_PushEvent(&escape);
  SDL_PushEvent(&click);
  framework.MainLoop();
  // Unlike in the tests above, Escape does not close the window here, so the click behind it is
  // delivered and the run reaches its frame limit.
  EXPECT_EQ(framework.FrameCount(), 2u) << "escape was claimed";
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1].kind, Kind::kLeftButtonDown);
  EXPECT_EQ(log.messages[1].x, 7);
  EXPECT_TRUE(log.keys.empty());
}

TEST_F(SdlFrameworkRunTest, WithoutHotKeysEscapeIsTheProgramsOnly) {
  SdlFramework framework(Headless(2));
  // The steps of Start are written out because it always asks for hot keys; here the second
  // argument of Init is false.
  log.framework = &framework;
  framework.SetCallbacks(log.Callbacks());
  ASSERT_EQ(framework.Init(true, false, true), kOk);
  framework.CreateWindow("Zef 2005 Window");
  if (!Succeeded(framework.CreateDevice(0, false, 1024, 768))) GTEST_SKIP() << "no OpenGL here";
  SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  SDL_PushEvent(&escape);
  framework.MainLoop();
  EXPECT_EQ(framework.FrameCount(), 2u);
  EXPECT_EQ(log.keys, (std::vector<std::string>{"27 down"}));
}

TEST_F(SdlFrameworkRunTest, RefusedDeviceIsAnError) {
  SdlFramework framework(Headless(1));
  FrameworkCallbacks callbacks = log.Callbacks();
  // Replaces one callback in a copy of the set. This version logs nothing, so the event list can
  // be expected to stay empty.
  callbacks.isDeviceAcceptable = [](const DeviceCaps&, Format, Format, bool) { return false; };
  framework.SetCallbacks(callbacks);
  ASSERT_EQ(framework.Init(true, true, true), kOk);
  EXPECT_FALSE(Succeeded(framework.CreateDevice(0, false, 1024, 768)));
  EXPECT_EQ(framework.GetDevice(), nullptr);
  // Without a device the loop fails at once instead of running frames.
  EXPECT_FALSE(Succeeded(framework.MainLoop()));
  EXPECT_EQ(framework.GetExitCode(), 1);
  // One box for the refusal; the failed MainLoop call adds no second one.
  ASSERT_EQ(services.messageBoxes.shown.size(), 1u);
  EXPECT_EQ(services.messageBoxes.shown[0].caption, "error");
  framework.Shutdown();
  EXPECT_TRUE(log.events.empty()) << "no device events without a device";
}

TEST_F(SdlFrameworkRunTest, FailingResetReleasesTheDevice) {
  SdlFramework framework(Headless(1));
  FrameworkCallbacks callbacks = log.Callbacks();
  // Logs the call before it fails, so the expected list below still contains the reset.
  callbacks.deviceReset = [this](Device*, const SurfaceDesc&) {
    log.events.push_back("reset");
    return kFail;
  };
  framework.SetCallbacks(callbacks);
  ASSERT_EQ(framework.Init(true, true, true), kOk);
  // Failure is what this test wants, so the log decides whether to skip. Fewer than three events
  // means that "created" was never reached and there was no device; with three or more, the
  // failure came from the reset.
  if (!Succeeded(framework.CreateDevice(0, false, 1024, 768)) && log.events.size() < 3)
    GTEST_SKIP() << "no OpenGL here";
  EXPECT_EQ(framework.GetDevice(), nullptr);
  framework.Shutdown();
  // The reset callback had been called, so lost follows even though it failed, and then destroyed.
  EXPECT_EQ(log.events, (std::vector<std::string>{"acceptable", "modify", "created", "reset",
                                                  "lost", "destroyed"}));
  EXPECT_EQ(framework.GetExitCode(), 1);
}

TEST_F(SdlFrameworkRunTest, RefusedSetUpIsDestroyedWithoutAReset) {
  SdlFramework framework(Headless(1));
  FrameworkCallbacks callbacks = log.Callbacks();
  callbacks.deviceCreated = [this](Device*, const SurfaceDesc&) {
    log.events.push_back("created");
    return kFail;
  };
  framework.SetCallbacks(callbacks);
  ASSERT_EQ(framework.Init(true, true, true), kOk);
  // As in the test before, fewer than three events means that no device was made and the failure
  // has nothing to do with the callback.
  if (!Succeeded(framework.CreateDevice(0, false, 1024, 768)) && log.events.size() < 3)
    GTEST_SKIP() << "no OpenGL here";
  EXPECT_EQ(framework.GetDevice(), nullptr);
  framework.Shutdown();
  // No reset was attempted, so there is no lost event either, just the destruction.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"acceptable", "modify", "created", "destroyed"}));
  EXPECT_EQ(framework.GetExitCode(), 1);
  ASSERT_EQ(services.messageBoxes.shown.size(), 1u);
  EXPECT_EQ(services.messageBoxes.shown[0].caption, "error");
}

class OfflineRenderTest : public SdlFrameworkRunTest {
 protected:
  // Comes before folder, which is initialised from its path.
  Mosa::Testing::TempFolder scratch;
  const std::filesystem::path folder{scratch.Path()};
};

TEST_F(OfflineRenderTest, ThreeFramesAtAFixedStep) {
  services.timer.Set(123456);  // the wall clock must not leak into the render
  const std::filesystem::path out = folder / "new" / "frames";  // made on the way
  {
    // The framework lives in an inner scope so that its destructor shuts it down; the closing
    // events and the restored timer are checked after that.
    SdlFramework framework(Offline(out.string(), 30, 3));
    START_OR_SKIP(framework);
    EXPECT_TRUE(framework.IsHeadless());
    EXPECT_EQ(framework.MainLoop(), kOk);
    EXPECT_EQ(framework.GetExitCode(), 0);
  }
  EXPECT_EQ(&GetTimer(), &services.timer) << "the test's timer is back after shutdown";
  EXPECT_EQ(log.events, Expected(kStart, 3, kEnd));
  // The timer service counts whole milliseconds, rounded down, while the times below are the
  // unrounded k / 30.
  EXPECT_EQ(log.timerValues, (std::vector<uint32_t>{0, 33, 66}));
  ASSERT_EQ(log.times.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(log.times[k], k / 30.0);

  for (int k = 0; k < 3; ++k) {
    Image image;
    ASSERT_TRUE(DecodeImageFile((out / OfflineFrameName(k)).string(), &image)) << k;
    EXPECT_EQ(image.width, 1024u);
    EXPECT_EQ(image.height, 768u);
    // Compares the three colour bytes and leaves out the top one, which carries no colour.
    EXPECT_EQ(image.argb[0] & 0xFFFFFF, log.clearColor & 0xFFFFFF);
    EXPECT_EQ(image.argb.back() & 0xFFFFFF, log.clearColor & 0xFFFFFF);
  }
  // Numbering starts at 0, so three frames end at frame_00002.png.
  EXPECT_FALSE(std::filesystem::exists(out / OfflineFrameName(3)));
}

TEST_F(OfflineRenderTest, AnOmittedFrameIsNeitherWrittenNorTimed) {
  log.omitFirstFrame = true;
  {
    SdlFramework framework(Offline(folder.string(), 30, 3));
    START_OR_SKIP(framework);
    EXPECT_EQ(framework.MainLoop(), kOk);
  }
  // Four frames drawn, three of them output: the clock stood still for the
  // omitted one, and --frames counts the output.
  EXPECT_EQ(log.timerValues, (std::vector<uint32_t>{0, 0, 33, 66}));
  EXPECT_EQ(log.times, (std::vector<double>{0.0, 0.0, 1 / 30.0, 2 / 30.0}));
  for (int k = 0; k < 3; ++k) {
    Image image;
    ASSERT_TRUE(DecodeImageFile((folder / OfflineFrameName(k)).string(), &image)) << k;
    // The omitted frame was white, so had it been written as frame 0 the first comparison would
    // fail.
    EXPECT_EQ(image.argb[0], log.clearColor) << k;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / OfflineFrameName(3)));
  // The sound track holds the three output frames' steps, not four.
  std::ifstream wav(folder / kOfflineAudioName, std::ios::binary);
  wav.seekg(0, std::ios::end);
  // 44 bytes come before the samples, and each output frame adds 1470 * 4 = 5880, which makes
  // 17684. A step for the omitted frame would make it 23564. If the file is missing, tellg gives
  // -1, which becomes a huge number and fails as well.
  EXPECT_EQ(static_cast<uint64_t>(wav.tellg()), 44u + 3 * 1470 * 4);
}

TEST_F(OfflineRenderTest, FramesOfAnEarlierRenderAreRemoved) {
  std::filesystem::create_directories(folder);
  // The two numbered files lie beyond the two frames rendered here, so they can disappear only by
  // being removed, not by being overwritten. The other two do not have a frame's name and must
  // stay.
  for (const char* name : {"frame_00007.png", "frame_00100.png", "frame_notes.png", "cover.png"})
    std::ofstream(folder / name) << "old";
  {
    SdlFramework framework(Offline(folder.string(), 30, 2));
    START_OR_SKIP(framework);
    EXPECT_EQ(framework.MainLoop(), kOk);
  }
  EXPECT_TRUE(std::filesystem::exists(folder / OfflineFrameName(1)));
  EXPECT_FALSE(std::filesystem::exists(folder / "frame_00007.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "frame_00100.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "frame_notes.png")) << "not a frame's name";
  EXPECT_TRUE(std::filesystem::exists(folder / "cover.png"));
  const std::vector<std::string>& debug = services.debugOutput.debug;
  // Searched for in the whole list, so other debug lines around it do not matter. The count of 2
  // covers the numbered files alone.
  EXPECT_NE(std::find(debug.begin(), debug.end(),
                      "Removed 2 frames of an earlier render from \"" + folder.string() + "\"\n"),
            debug.end());
}

TEST_F(OfflineRenderTest, FrameStatisticsFollowTheFixedStep) {
  SdlFramework framework(Offline(folder.string(), 30, 17));
  START_OR_SKIP(framework);
  // Before the first frame there is no rate to show, but the size and format are already known.
  EXPECT_EQ(framework.GetFrameStats(), "0.00 fps (1024x768), X8R8G8B8");
  framework.MainLoop();
  // Exactly 30.00 however fast the machine draws, because the rate is taken from the fixed clock.
  EXPECT_EQ(framework.GetFrameStats(), "30.00 fps (1024x768), X8R8G8B8");
}

TEST_F(OfflineRenderTest, UnwritableFolderIsAnErrorWithExitCodeOne) {
  std::filesystem::create_directories(folder);
  // A plain file stands where a parent folder would be needed. That makes creating the folder fail
  // for a user with full rights too, which a permission bit would not.
  std::ofstream(folder / "file") << "not a folder";
  SdlFramework framework(Offline((folder / "file" / "frames").string(), 30, 3));
  log.framework = &framework;
  framework.SetCallbacks(log.Callbacks());
  // After the failed Init the later steps are called all the same: each has to fail without
  // running a callback or showing another box.
  EXPECT_FALSE(Succeeded(framework.Init(true, true, true)));
  EXPECT_FALSE(Succeeded(framework.CreateWindow("Zef 2005 Window")));
  EXPECT_FALSE(Succeeded(framework.CreateDevice(0, false, 1024, 768)));
  EXPECT_FALSE(Succeeded(framework.MainLoop()));
  EXPECT_EQ(framework.GetExitCode(), 1);
  ASSERT_EQ(services.messageBoxes.shown.size(), 1u) << "reported once";
  // The message must name the folder that could not be made.
  EXPECT_NE(services.messageBoxes.shown[0].text.find("frames"), std::string::npos);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(OfflineRenderTest, RenderWithoutFrameRateIsAnError) {
  // A frame rate of 0 gives no step length for the output. No callbacks are set, since Init
  // already fails.
  SdlFramework framework(Offline(folder.string(), 0, 0));
  EXPECT_FALSE(Succeeded(framework.Init(true, true, false)));
  EXPECT_EQ(framework.GetExitCode(), 1);
  EXPECT_TRUE(services.messageBoxes.shown.empty()) << "message boxes were turned off";
  // With boxes turned off by the third argument of Init, the error goes to the debug output
  // instead.
  EXPECT_FALSE(services.debugOutput.debug.empty());
}

// The window path, on SDL's offscreen video driver: a real SDL window and
// GL context that nobody sees.
class SdlWindowTest : public SdlFrameworkRunTest {
 protected:
  // The hint must be in place before the framework starts SDL's video, which happens in the test
  // body.
  void SetUp() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); }
  // Clears the hint so that later tests get SDL's own choice of driver. The framework is local to
  // the test body and is gone by now.
  void TearDown() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr); }
};

TEST_F(SdlWindowTest, WindowedRunWithAResize) {
  SdlFramework framework(Windowed(3, false));
  START_OR_SKIP(framework, true);
  ASSERT_NE(framework.Window(), nullptr);
  EXPECT_FALSE(framework.IsHeadless());
  EXPECT_TRUE(framework.IsWindowed());
  EXPECT_STREQ(SDL_GetWindowTitle(framework.Window()), "Zef 2005 Window");
  EXPECT_EQ(framework.GetDevice()->GetBackBufferDesc(), (SurfaceDesc{Format::kX8R8G8B8, 1024, 768}));
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 1) << "a window waits for the vertical blank";

  // The title service renames the framework's window.
  SetWindowTitle(nullptr);
  // With the slot back at its default, the new title reaches the SDL window instead of the
  // recorder's list.
  GetWindowTitle().Set("demo.dem - Zef");
  EXPECT_STREQ(SDL_GetWindowTitle(framework.Window()), "demo.dem - Zef");

  // The size changes before the loop runs, so the loss and the second reset come ahead of the
  // first frame.
  SDL_SetWindowSize(framework.Window(), 800, 900);
  framework.MainLoop();
  framework.Shutdown();
  EXPECT_EQ(log.events, Expected({"acceptable", "modify", "created", "reset", "lost", "reset"}, 3, kEnd));
  // Entry 0 comes from the creation and entry 1 from the resize; the count is fatal because entry
  // 1 is read next.
  ASSERT_EQ(log.resets.size(), 2u);
  EXPECT_EQ(log.resets[1].width, 800u);
  EXPECT_EQ(log.resets[1].height, 900u);
}

TEST_F(SdlWindowTest, AltEnterTogglesFullScreenThroughLossAndReset) {
  SdlFramework framework(Windowed(2, false));
  START_OR_SKIP(framework, true);
  // The modifier sits in the event itself, so no separate press of Alt is needed.
  SDL_Event altEnter = KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  SDL_PushEvent(&altEnter);
  framework.MainLoop();
  EXPECT_FALSE(framework.IsWindowed());
  EXPECT_NE(SDL_GetWindowFlags(framework.Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(log.keys, (std::vector<std::string>{"13 down alt"}));
  ASSERT_EQ(log.messages.size(), 1u) << "no character for Alt+Enter";
  framework.Shutdown();
  // The switch happens while events are handled, before the first frame, and both frames still run
  // afterwards.
  EXPECT_EQ(log.events, Expected({"acceptable", "modify", "created", "reset", "lost", "reset"}, 2, kEnd));
}

TEST_F(SdlWindowTest, WithoutCommandLineParsingTheOptionsAreNotUsed) {
  // A render folder without frame rate would be an error, were it read.
  SdlFramework framework(Offline("/nonexistent/never/made", 0, 0));
  // The first argument is false, so the options given to the constructor are ignored. With true, a
  // render folder with a rate of 0 makes Init fail.
  if (!Succeeded(framework.Init(false, true, true))) GTEST_SKIP() << "no SDL video here";
  EXPECT_TRUE(services.messageBoxes.shown.empty());
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/never/made"));
}

TEST_F(SdlWindowTest, ForcedWindowedWhenFullScreenIsAsked) {
  SdlFramework framework(Windowed(1, true));
  // Start asks for full screen, and the force option overrides that.
  START_OR_SKIP(framework, false);
  EXPECT_TRUE(framework.IsWindowed());
  EXPECT_EQ(SDL_GetWindowFlags(framework.Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  framework.MainLoop();
}

}  // namespace
}  // namespace Orka::Platform
