// GLDevice: draws that wait to join a batch, and batches issued as one
// instanced draw (gl_instancing.h says how the programs take their
// per-draw matrices).
#include <algorithm>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_instancing.h"

namespace Orka::Platform {

void GLDevice::BatchDraw(GLProgram* program, uint32_t glMode, uint32_t firstVertex,
                         uint32_t vertexCount) {
  const uint32_t matrices = program->MatrixCount();
  PendingDraws& p = pending_;
  // Everything else the draw needs is in GL already: any call that changed
  // it since the waiting draws issued them first.
  if (p.draws && (p.program != program || p.mode != glMode || p.first != firstVertex ||
                  p.count != vertexCount))
    IssuePendingDraws();
  if (!p.draws) {
    p.program = program;
    p.mode = glMode;
    p.first = firstVertex;
    p.count = vertexCount;
    p.matrices.clear();
  }
  p.matrices.insert(p.matrices.end(), program->current.begin(),
                    program->current.begin() + matrices);
  ++p.draws;
  if (!batching_ || matrices == 0) IssuePendingDraws();
}

void GLDevice::IssuePendingDraws() {
  // Taken out first: the calls below must not issue them again.
  const uint32_t draws = pending_.draws;
  pending_.draws = 0;
  GLProgram& program = *pending_.program;
  const uint32_t matrices = program.MatrixCount();
  const Matrix* perDraw = pending_.matrices.data();
  const GLenum mode = pending_.mode;
  const GLint first = GLint(pending_.first);
  const GLsizei count = GLsizei(pending_.count);

  // The program is current (changing it would have issued the draws).
  const auto oneByOne = [&] {
    for (uint32_t draw = 0; draw < draws; ++draw) {
      counters_.uniformUploads += program.UploadMatrices(perDraw + size_t(draw) * matrices);
      glDrawArrays(mode, first, count);
    }
    counters_.drawCalls += draws;
  };
  const uint32_t instanced =
      draws > 1 && matrices <= maxInstanceMatrices_ ? program.InstancedProgram() : 0;
  if (!instanced) return oneByOne();

  // Per instance, the matrices one after the other, each column-major: a
  // mat4 input takes one column per location, and the shader then holds
  // the matrix as the base program's uniform would (uploaded transposed).
  instanceData_.resize(size_t(draws) * matrices * 16);
  float* to = instanceData_.data();
  for (size_t m = 0; m < size_t(draws) * matrices; ++m)
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row) *to++ = perDraw[m].m[row][column];
  const uint32_t stride = matrices * 64;
  uint32_t firstInstance = 0;
  if (!StreamVertices(instanceData_.data(), uint32_t(instanceData_.size() * sizeof(float)),
                      stride, &firstInstance, 0))
    return oneByOne();

  UseProgram(instanced);
  counters_.uniformUploads += program.MirrorUniforms();
  // A large batch goes in pieces, with a flush before each: a GL that
  // prepares draws on this thread and rasterizes on others (llvmpipe shades
  // vertices and bins triangles here, and its rasterizer threads start on
  // what it has at a flush) then draws what came before while the next
  // piece is prepared. The pieces are the batch's instances in order, so
  // the picture is the same. It pays when the pieces keep this thread busy:
  // the sample's bars and maze frames (bench_sample_demo) took about 7.4 ms
  // in pieces against 9 ms as one draw; the 12-triangle boxes of
  // bench_frozen_bars_vs_gl bin so fast that there the flushes cost some
  // 8 % (each flushed scene is rasterized after the last, waiting for its
  // slowest tile), and pieces of 32 or 64 cost far more.
  const bool inPieces = draws >= kFlushedBatch;
  for (uint32_t from = 0; from < draws; from += kInstancesPerPiece) {
    const uint32_t instances = std::min(kInstancesPerPiece, draws - from);
    if (inPieces) glFlush();
    const uintptr_t base = (uintptr_t(firstInstance) + from) * stride;
    for (uint32_t location = 0; location < 4 * matrices; ++location) {
      const uint32_t attribute = kAttribFirstInstance + location;
      glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, GLsizei(stride),
                            reinterpret_cast<const void*>(base + uintptr_t(location) * 16));
      if (location >= instanceArrays_) glEnableVertexAttribArray(attribute);
    }
    instanceArrays_ = std::max(instanceArrays_, 4 * matrices);
    counters_.stateCalls += 4 * matrices;
    glDrawArraysInstanced(mode, first, count, GLsizei(instances));
    ++counters_.drawCalls;
    ++counters_.instancedCalls;
  }
  counters_.batchedDraws += draws;
  // The draw that issued these may go on setting uniforms of the base
  // program: it is current again.
  UseProgram(program.Name());
}

}  // namespace Orka::Platform
