// Recording the OpenGL calls of one frame and replaying them without the
// engine, to measure what the GL work of a frame costs by itself.
//
// libepoxy calls GL through one global function pointer per function. While
// a GLFrameRecorder lives, the pointers of every function the GL device uses
// point to wrappers that note the call, its arguments and the data it hands
// over (buffer and texture contents, uniform values, mapped ranges), then
// call GL as before. Finish() puts the original pointers back, so nothing is
// left in the path of GL calls when no recorder is running.
//
// The recording replays on the same context: the texture, buffer, program
// and sampler names it holds are those the device made, and must still
// exist. A frame relies on the GL state the previous one left behind (the
// device skips calls GL already has the value of), so the recording also
// notes that state as it was when recording started — bindings, switches,
// the uniforms of every program the frame uses, the parameters of the
// samplers and textures and the vertex arrays it uses — and
// RestoreStartState() sets it again. A replay leaves GL as the recorded frame
// left it, so the device's own notes of GL's state still hold after it only
// when the device's last frame was the recorded one. A frame that makes or
// deletes GL objects cannot be replayed (the names would differ);
// Replayable() says so, and Problem() why.
//
// A call that sets what GL already has (a switch already on, a binding
// already made, a sampler parameter or uniform already of that value) is
// noted as redundant, found by asking GL before the call. Leaving out a
// call that changes nothing changes nothing after it either, so
// Replay(Leaving::kRedundantCalls) draws the same picture: the GL work of the
// frame as a device that never repeats itself would send it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orka::Platform {

enum class GLCallKind {
  kDraw,     // glDrawArrays and the other draws
  kClear,    // glClear
  kState,    // switches, bindings, blend and depth settings, attribute pointers
  kUniform,  // glUniform*
  kUpload,   // buffer and texture contents, mapped ranges
  kQuery,    // glGet*, glReadPixels, glGetError
  kSync,     // glFlush, glFinish
  kObject,   // making, deleting, compiling or linking GL objects
};
const char* GLCallKindName(GLCallKind kind);
inline constexpr int kGLCallKinds = 8;

struct GLCallCount {
  std::string function;
  GLCallKind kind;
  uint32_t count;
  uint32_t redundant;  // of count
};

class GLFrameRecording {
 public:
  GLFrameRecording() = default;
  GLFrameRecording(GLFrameRecording&&) noexcept = default;
  GLFrameRecording& operator=(GLFrameRecording&&) noexcept = default;

  // Sets the GL state the frame started from.
  void RestoreStartState() const;
  // Issues the frame's calls, in order, with the recorded arguments and data.
  enum class Leaving { kNothing, kRedundantCalls };
  void Replay(Leaving out = Leaving::kNothing) const;

  bool Replayable() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  size_t Calls() const { return calls_.size(); }
  uint32_t Count(GLCallKind kind) const { return kindCounts_[static_cast<int>(kind)]; }
  // Calls that set what GL already had.
  uint32_t Redundant() const { return redundantCalls_; }
  // Calls per function, most frequent first.
  std::vector<GLCallCount> Counts() const;

 private:
  friend class GLFrameRecorder;
  std::vector<std::function<void()>> calls_;
  std::vector<uint16_t> functions_;  // the recorder's function index of each call
  std::vector<bool> redundant_;
  std::vector<size_t> essential_;  // indices of the calls that are not redundant
  uint32_t redundantCalls_ = 0;
  std::vector<std::function<void()>> restoreObjects_, restoreGlobals_;
  uint32_t kindCounts_[kGLCallKinds] = {};
  std::string problem_;
};

class GLFrameRecorder {
 public:
  // Starts recording the calls made on the current context. Only one
  // recorder runs at a time; a second one records nothing (Recording()).
  GLFrameRecorder();
  ~GLFrameRecorder();
  GLFrameRecorder(const GLFrameRecorder&) = delete;
  GLFrameRecorder& operator=(const GLFrameRecorder&) = delete;

  bool Recording() const { return session_ != nullptr; }
  // Stops recording, restores GL's function pointers and hands over what
  // was recorded.
  GLFrameRecording Finish();

  // Whether any wrapper is in place of a GL function.
  static bool WrappersInstalled();
  // The GL functions the recorder knows (records, or notes as making
  // objects).
  static std::vector<std::string> KnownFunctions();

  struct Session;

 private:
  std::unique_ptr<Session> session_;
};

// Waits until GL has carried out every call made so far (glFinish), so that
// a timed frame includes the rendering itself.
void WaitForGL();

}  // namespace Orka::Platform
