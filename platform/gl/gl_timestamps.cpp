// GPU time stamps on a ring of GL_TIMESTAMP query objects.
#include "platform/gl/gl_timestamps.h"

#include <algorithm>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"

namespace Orka::Platform {

#if !MOSA_GLES
namespace {

constexpr uint32_t kInitialQueries = 256;

}  // namespace
#endif

std::unique_ptr<GLTimestamps> GLTimestamps::Create(std::function<void()> beforeStamp) {
#if MOSA_GLES
  // WebGL2 has no time stamp queries.
  (void)beforeStamp;
  return nullptr;
#else
  GLint bits = 0;
  glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
  if (bits <= 0) return nullptr;
  std::unique_ptr<GLTimestamps> stamps(new GLTimestamps);
  stamps->beforeStamp_ = std::move(beforeStamp);
  stamps->queries_.resize(kInitialQueries);
  glGenQueries(GLsizei(kInitialQueries), stamps->queries_.data());
  return stamps;
#endif
}

GLTimestamps::~GLTimestamps() {
  if (!queries_.empty()) glDeleteQueries(GLsizei(queries_.size()), queries_.data());
}

bool GLTimestamps::Grow() {
  const uint32_t size = static_cast<uint32_t>(queries_.size());
  if (count_ < size) return true;
  if (size >= kMaxPending) return false;
  // New objects go in at the ring's seam, after the newest pending stamp,
  // so that the pending ones keep their order.
  const uint32_t added = std::min(size, kMaxPending - size);
  std::vector<uint32_t> fresh(added);
  glGenQueries(GLsizei(added), fresh.data());
  const uint32_t seam = (oldest_ + count_) % size;  // == oldest_: the ring is full
  queries_.insert(queries_.begin() + seam, fresh.begin(), fresh.end());
  oldest_ += added;
  return true;
}

uint64_t GLTimestamps::Place() {
  if (beforeStamp_) beforeStamp_();
  if (!Grow()) return 0;
#if !MOSA_GLES
  const uint32_t slot = (oldest_ + count_) % static_cast<uint32_t>(queries_.size());
  glQueryCounter(queries_[slot], GL_TIMESTAMP);
#endif
  ++count_;
  return nextId_++;
}

void GLTimestamps::Collect(std::vector<GpuStamp>* arrived, bool waitForAll) {
  const uint32_t size = static_cast<uint32_t>(queries_.size());
  // Without a flush the commands before the stamps might never start.
  if (count_ > 0) glFlush();
  while (count_ > 0) {
    const uint32_t query = queries_[oldest_];
    if (!waitForAll) {
      GLuint available = GL_FALSE;
      glGetQueryObjectuiv(query, GL_QUERY_RESULT_AVAILABLE, &available);
      if (!available) return;
    }
    GLuint64 nanoseconds = 0;
#if !MOSA_GLES
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
#endif
    arrived->push_back(GpuStamp{nextId_ - count_, nanoseconds});
    oldest_ = (oldest_ + 1) % size;
    --count_;
  }
}

GpuTimestamps* GLDevice::GetGpuTimestamps() {
  if (!timestampsTried_) {
    timestampsTried_ = true;
    timestamps_ = GLTimestamps::Create([this] { FlushDraws(); });
  }
  return timestamps_.get();
}

}  // namespace Orka::Platform
