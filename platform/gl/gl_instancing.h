// Instanced drawing for the GL device: draws of the same vertices with the
// same states, textures and uniforms, one after the other, that differ only
// in their per-draw matrices go to GL as one instanced draw.
//
// A program's per-draw matrices are the mat4 uniforms of its vertex stage
// that its fragment stage does not name (at most kMaxInstanceMatrices; a
// program with more is never batched). Its instanced form is built from the
// same source with only their declarations changed: `uniform mat4
// matWorld;` becomes `in mat4 matWorld;`, a vertex input bound from
// kAttribFirstInstance on, advancing once per instance. The shader's
// arithmetic is unchanged, so a batch draws exactly what its draws draw one
// by one (GL draws the instances in order, each over the earlier ones).
//
// The base program keeps drawing single draws: a batch of one uploads its
// matrices there as uniforms. The instanced program is linked the first
// time a batch of two or more needs it; one that does not build leaves the
// program drawing one draw at a time. Its other uniforms mirror what the
// base program holds, so it draws with the same values.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_shader.h"

namespace Orka::Platform {

// The first vertex attribute location of the per-instance matrices; each
// matrix takes four (one per column).
constexpr uint32_t kAttribFirstInstance = 4;
constexpr uint32_t kMaxInstanceMatrices = 3;
// Batches of kFlushedBatch instances or more go to GL in pieces of at most
// kInstancesPerPiece, each after a flush (gl_device_batch.cpp says why).
constexpr uint32_t kFlushedBatch = 64;
constexpr uint32_t kInstancesPerPiece = 128;

// A uniform's value as last uploaded, to skip uploads that change nothing:
// a matrix (row-major, as the device takes them) or a vector (x to w).
struct GLUniformValue {
  enum class Kind : uint8_t { kNone, kMatrix, kVector };
  Kind kind = Kind::kNone;
  float v[16] = {};

  static GLUniformValue Of(const Matrix& m) {
    GLUniformValue value;
    value.kind = Kind::kMatrix;
    std::memcpy(value.v, &m.m[0][0], sizeof value.v);
    return value;
  }
  static GLUniformValue Of(const Vector4& vector) {
    GLUniformValue value;
    value.kind = Kind::kVector;
    value.v[0] = vector.x;
    value.v[1] = vector.y;
    value.v[2] = vector.z;
    value.v[3] = vector.w;
    return value;
  }
  // Bit for bit: an upload of -0 after 0 is an upload.
  bool operator==(const GLUniformValue& other) const {
    return kind == other.kind && std::memcmp(v, other.v, sizeof v) == 0;
  }
};

// Uploads a value to a uniform of the current program: a matrix to a mat4
// (or the upper-left part to a mat3), a vector to a vec4, vec3, vec2 or
// float from x onwards. A value of the other kind changes nothing.
void UploadUniformValue(const GLUniform& uniform, const GLUniformValue& value);

// The per-draw matrices of a program built from these stages, in the order
// of their declarations, and the instanced vertex source in *instanced.
// Empty when there are none or more than kMaxInstanceMatrices.
std::vector<std::string> FindInstanceMatrices(const std::string& vertex,
                                              const std::string& fragment,
                                              std::string* instanced);

// A linked program of the device: its uniforms with the values it holds
// (so uploads that change nothing are skipped), its per-draw matrices and
// their values for the next draw, and its instanced form.
class GLProgram {
 public:
  // The sources the program was built from, to build the instanced form.
  struct Sources {
    std::string vertex, fragment;
    int vertexLine = 1, fragmentLine = 1;
    std::string label;
  };
  // program: linked; unitOfUniform: the texture unit of each of its active
  // uniforms (-1: not a sampler). The program stays the caller's to
  // delete, the instanced one this object's (DeleteInstanced, while the
  // context is current: a GL name outliving its device is only dropped).
  GLProgram(uint32_t program, std::vector<GLUniform> uniforms,
            std::vector<int32_t> unitOfUniform, Sources sources);
  ~GLProgram() = default;
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  uint32_t Name() const { return program_; }
  const std::vector<GLUniform>& Uniforms() const { return uniforms_; }

  // Whether the program holds the value in uniform u already.
  bool Holds(size_t u, const GLUniformValue& value) const { return held_[u] == value; }
  // Uploads a value to uniform u; the program must be current.
  void Upload(size_t u, const GLUniformValue& value);

  // Number of per-draw matrices; 0 for a program that is never batched.
  uint32_t MatrixCount() const { return uint32_t(slotUniform_.size()); }
  // The matrix slot of uniform u, or -1.
  int32_t SlotOfUniform(size_t u) const { return slotOfUniform_[u]; }
  // The per-draw matrices of the next draw (GL's initial uniform value,
  // all zeros, until set).
  std::array<Matrix, kMaxInstanceMatrices> current{};
  // Uploads one draw's matrices (MatrixCount of them) as uniforms; the
  // program must be current. Returns the number of uploads.
  uint32_t UploadMatrices(const Matrix* matrices);

  // The instanced program, linked on the first call; 0 when it does not
  // link (and from then on).
  uint32_t InstancedProgram();
  // The instanced program if it was linked, else 0.
  uint32_t InstancedName() const { return instanced_; }
  void DeleteInstanced();
  // Brings the instanced program, which must be current, to the values of
  // the other uniforms this program holds. Returns the number of uploads.
  uint32_t MirrorUniforms();

  // The values the programs hold are no longer known (code outside the
  // device may have changed them): every next upload goes to GL.
  void ForgetValues();

 private:
  enum class Build { kPending, kBuilt, kFailed };

  uint32_t program_;
  std::vector<GLUniform> uniforms_;
  std::vector<int32_t> unitOfUniform_;
  std::vector<GLUniformValue> held_;  // per uniform
  Sources sources_;
  std::string instancedVertex_;
  std::vector<std::string> names_;      // per slot
  std::vector<int32_t> slotUniform_;    // per slot: uniform index
  std::vector<int32_t> slotOfUniform_;  // per uniform: slot or -1

  Build build_ = Build::kPending;
  uint32_t instanced_ = 0;
  // The instanced program's other uniforms, each with the index of the
  // uniform it mirrors, and what it holds.
  std::vector<std::pair<GLUniform, size_t>> mirrored_;
  std::vector<GLUniformValue> mirroredHeld_;
};

}  // namespace Orka::Platform
