// The frame recorder: wrappers in place of libepoxy's function pointers,
// what each wrapper keeps of its call, and the start-state notes a replay
// needs.
//
// Sections:
//   [SECTION] Session        the recording in progress and its start-state notes
//   [SECTION] Captures       what a call keeps to be issued again
//   [SECTION] Redundancy     whether a call sets what GL already has
//   [SECTION] Wrappers       the hooks and the table of functions
//   [SECTION] Recorder       starting, finishing, replaying
#include "bench/support/gl_frame_recorder.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

namespace Orka::Platform {

namespace {

GLFrameRecorder::Session* g_session = nullptr;

// The GL function a wrapped pointer stands for, and the pointer's value
// before the wrapper went in.
template <auto* Slot>
struct Real {
  using Fn = std::remove_reference_t<decltype(*Slot)>;
  static inline Fn fn = nullptr;
  static inline Fn original = nullptr;
};

// Calls GL itself, past any wrapper: what the recorder's own queries use.
template <auto* Slot>
auto Gl() {
  return Real<Slot>::fn ? Real<Slot>::fn : *Slot;
}

GLint Integer(GLenum pname) {
  GLint value = 0;
  Gl<&epoxy_glGetIntegerv>()(pname, &value);
  return value;
}

// Bytes of one pixel of an image of the given format and type.
size_t PixelBytes(GLenum format, GLenum type) {
  switch (type) {
    case GL_UNSIGNED_INT_8_8_8_8:
    case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8:
    case GL_UNSIGNED_INT_10F_11F_11F_REV:
      return 4;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
      return 2;
    default:
      break;
  }
  size_t components = 4;
  switch (format) {
    case GL_RED:
    case GL_RED_INTEGER:
    case GL_DEPTH_COMPONENT:
    case GL_STENCIL_INDEX:
      components = 1;
      break;
    case GL_RG:
    case GL_RG_INTEGER:
      components = 2;
      break;
    case GL_RGB:
    case GL_BGR:
    case GL_RGB_INTEGER:
      components = 3;
      break;
    default:
      break;
  }
  const size_t size = (type == GL_UNSIGNED_BYTE || type == GL_BYTE)                                ? 1
                      : (type == GL_UNSIGNED_SHORT || type == GL_SHORT || type == GL_HALF_FLOAT) ? 2
                                                                                                 : 4;
  return components * size;
}

// Bytes GL reads (unpack) or writes (pack) for a 2D image at the pointer,
// by the pixel-store settings now in force.
size_t ImageBytes(bool unpack, GLsizei width, GLsizei height, GLenum format, GLenum type) {
  if (width <= 0 || height <= 0) return 0;
  const GLint alignment = std::max(1, Integer(unpack ? GL_UNPACK_ALIGNMENT : GL_PACK_ALIGNMENT));
  const GLint rowLength = Integer(unpack ? GL_UNPACK_ROW_LENGTH : GL_PACK_ROW_LENGTH);
  const GLint skipRows = Integer(unpack ? GL_UNPACK_SKIP_ROWS : GL_PACK_SKIP_ROWS);
  const GLint skipPixels = Integer(unpack ? GL_UNPACK_SKIP_PIXELS : GL_PACK_SKIP_PIXELS);
  const size_t pixel = PixelBytes(format, type);
  const size_t row = size_t(rowLength > 0 ? rowLength : width) * pixel;
  const size_t stride = (row + size_t(alignment) - 1) / size_t(alignment) * size_t(alignment);
  return stride * size_t(skipRows + height - 1) + size_t(skipPixels + width) * pixel;
}

std::vector<uint8_t> CopyBytes(const void* data, size_t bytes) {
  const auto* begin = static_cast<const uint8_t*>(data);
  return data ? std::vector<uint8_t>(begin, begin + bytes) : std::vector<uint8_t>{};
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Session

struct GLFrameRecorder::Session {
  GLFrameRecording recording;
  std::set<GLuint> programs, vertexArrays;
  std::set<GLuint> samplers, textures;
  // Open mappings by buffer target; the bytes are taken when they close.
  struct Mapping {
    GLenum target;
    GLbitfield access;
    GLsizeiptr length;
    std::shared_ptr<std::vector<uint8_t>> bytes;
  };
  std::vector<Mapping> mappings;

  void Add(uint16_t function, GLCallKind kind, bool redundant, std::function<void()> call) {
    if (!redundant) recording.essential_.push_back(recording.calls_.size());
    recording.calls_.push_back(std::move(call));
    recording.functions_.push_back(function);
    recording.redundant_.push_back(redundant);
    recording.redundantCalls_ += redundant;
    ++recording.kindCounts_[static_cast<int>(kind)];
  }
  void MakesObjects(const char* function) {
    if (recording.problem_.empty())
      recording.problem_ = std::string("the frame calls ") + function +
                           ", which makes, deletes or builds GL objects";
  }

  void NoteGlobals();
  void NoteProgram(GLuint program);
  void NoteVertexArray(GLuint vertexArray);
  void NoteSampler(GLuint sampler);
  void NoteTexture(GLuint texture);

  std::shared_ptr<std::vector<uint8_t>> OpenMapping(GLenum target, GLsizeiptr length,
                                                   GLbitfield access) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    mappings.push_back({target, access, length, bytes});
    return bytes;
  }
  void CloseMapping(GLenum target) {
    auto open = std::find_if(mappings.rbegin(), mappings.rend(),
                             [target](const Mapping& m) { return m.target == target; });
    if (open == mappings.rend()) return;
    if (open->access & GL_MAP_WRITE_BIT) {
      void* pointer = nullptr;
      Gl<&epoxy_glGetBufferPointerv>()(target, GL_BUFFER_MAP_POINTER, &pointer);
      if (pointer) *open->bytes = CopyBytes(pointer, size_t(open->length));
    }
    mappings.erase(std::next(open).base());
  }
};

void GLFrameRecorder::Session::NoteGlobals() {
  auto& restore = recording.restoreGlobals_;
  const GLint drawFramebuffer = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
  const GLint readFramebuffer = Integer(GL_READ_FRAMEBUFFER_BINDING);
  restore.push_back([=] {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
  });

  for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                     GL_POLYGON_OFFSET_FILL}) {
    const bool on = Gl<&epoxy_glIsEnabled>()(cap);
    restore.push_back([=] { on ? glEnable(cap) : glDisable(cap); });
  }

  const GLint blend[6] = {Integer(GL_BLEND_SRC_RGB),        Integer(GL_BLEND_DST_RGB),
                          Integer(GL_BLEND_SRC_ALPHA),      Integer(GL_BLEND_DST_ALPHA),
                          Integer(GL_BLEND_EQUATION_RGB),   Integer(GL_BLEND_EQUATION_ALPHA)};
  std::array<GLfloat, 4> blendColor{}, clearColor{};
  std::array<GLfloat, 2> depthRange{};
  GLfloat clearDepth = 1.0f;
  Gl<&epoxy_glGetFloatv>()(GL_BLEND_COLOR, blendColor.data());
  Gl<&epoxy_glGetFloatv>()(GL_COLOR_CLEAR_VALUE, clearColor.data());
  Gl<&epoxy_glGetFloatv>()(GL_DEPTH_RANGE, depthRange.data());
  Gl<&epoxy_glGetFloatv>()(GL_DEPTH_CLEAR_VALUE, &clearDepth);
  std::array<GLboolean, 4> colorMask{};
  Gl<&epoxy_glGetBooleanv>()(GL_COLOR_WRITEMASK, colorMask.data());
  GLboolean depthMask = GL_TRUE;
  Gl<&epoxy_glGetBooleanv>()(GL_DEPTH_WRITEMASK, &depthMask);
  const GLint depthFunc = Integer(GL_DEPTH_FUNC), cullFace = Integer(GL_CULL_FACE_MODE),
              frontFace = Integer(GL_FRONT_FACE), clearStencil = Integer(GL_STENCIL_CLEAR_VALUE);
  std::array<GLint, 4> scissor{}, viewport{};
  Gl<&epoxy_glGetIntegerv>()(GL_SCISSOR_BOX, scissor.data());
  Gl<&epoxy_glGetIntegerv>()(GL_VIEWPORT, viewport.data());
  restore.push_back([=] {
    glBlendFuncSeparate(GLenum(blend[0]), GLenum(blend[1]), GLenum(blend[2]), GLenum(blend[3]));
    glBlendEquationSeparate(GLenum(blend[4]), GLenum(blend[5]));
    glBlendColor(blendColor[0], blendColor[1], blendColor[2], blendColor[3]);
    glDepthFunc(GLenum(depthFunc));
    glDepthMask(depthMask);
    glDepthRange(depthRange[0], depthRange[1]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glCullFace(GLenum(cullFace));
    glFrontFace(GLenum(frontFace));
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(clearDepth);
    glClearStencil(clearStencil);
  });

  // Texture units: the 2D texture and the sampler object on each.
  const GLint units = std::min(Integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
  const GLint active = Integer(GL_ACTIVE_TEXTURE);
  std::vector<std::pair<GLint, GLint>> bound(size_t(std::max(units, 0)));
  for (GLint unit = 0; unit < units; ++unit) {
    Gl<&epoxy_glActiveTexture>()(GLenum(GL_TEXTURE0 + unit));
    bound[size_t(unit)] = {Integer(GL_TEXTURE_BINDING_2D), Integer(GL_SAMPLER_BINDING)};
  }
  Gl<&epoxy_glActiveTexture>()(GLenum(active));
  for (const auto& [texture, sampler] : bound) {
    NoteTexture(GLuint(texture));
    NoteSampler(GLuint(sampler));
  }
  restore.push_back([=] {
    for (GLint unit = 0; unit < GLint(bound.size()); ++unit) {
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, GLuint(bound[size_t(unit)].first));
      glBindSampler(GLuint(unit), GLuint(bound[size_t(unit)].second));
    }
    glActiveTexture(GLenum(active));
  });

  // The vertex array (its own contents are noted as an object), the
  // buffer bindings and the program.
  const GLint vertexArray = Integer(GL_VERTEX_ARRAY_BINDING);
  NoteVertexArray(GLuint(vertexArray));
  const GLint arrayBuffer = Integer(GL_ARRAY_BUFFER_BINDING);
  const GLint packBuffer = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
  const GLint unpackBuffer = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
  const GLint program = Integer(GL_CURRENT_PROGRAM);
  NoteProgram(GLuint(program));
  restore.push_back([=] {
    glBindVertexArray(GLuint(vertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glUseProgram(GLuint(program));
  });
}

void GLFrameRecorder::Session::NoteProgram(GLuint program) {
  if (!program || !programs.insert(program).second) return;
  GLint count = 0, maxLength = 0;
  Gl<&epoxy_glGetProgramiv>()(program, GL_ACTIVE_UNIFORMS, &count);
  Gl<&epoxy_glGetProgramiv>()(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  struct Uniform {
    GLint location;
    GLenum type;
    std::array<GLfloat, 16> f;
    std::array<GLint, 4> i;
    std::array<GLuint, 4> u;
  };
  std::vector<Uniform> uniforms;
  std::vector<GLchar> name(size_t(std::max(maxLength, 1)) + 1);
  for (GLint index = 0; index < count; ++index) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    Gl<&epoxy_glGetActiveUniform>()(program, GLuint(index), GLsizei(name.size()), &length, &size,
                                    &type, name.data());
    std::string base(name.data(), size_t(std::max(length, 0)));
    const bool array = base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0;
    if (array) base.resize(base.size() - 3);
    for (GLint element = 0; element < size; ++element) {
      const std::string full = array ? base + "[" + std::to_string(element) + "]" : base;
      Uniform uniform{Gl<&epoxy_glGetUniformLocation>()(program, full.c_str()), type, {}, {}, {}};
      if (uniform.location < 0) continue;
      switch (type) {
        case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4:
        case GL_FLOAT_MAT2: case GL_FLOAT_MAT3: case GL_FLOAT_MAT4:
          Gl<&epoxy_glGetUniformfv>()(program, uniform.location, uniform.f.data());
          break;
        case GL_UNSIGNED_INT: case GL_UNSIGNED_INT_VEC2: case GL_UNSIGNED_INT_VEC3:
        case GL_UNSIGNED_INT_VEC4:
          Gl<&epoxy_glGetUniformuiv>()(program, uniform.location, uniform.u.data());
          break;
        case GL_DOUBLE: case GL_DOUBLE_VEC2: case GL_DOUBLE_VEC3: case GL_DOUBLE_VEC4:
          continue;  // not used by the device's programs
        default:  // int, bool and sampler types
          Gl<&epoxy_glGetUniformiv>()(program, uniform.location, uniform.i.data());
          break;
      }
      uniforms.push_back(uniform);
    }
  }
  recording.restoreObjects_.push_back([program, uniforms] {
    for (const Uniform& v : uniforms) {
      const GLint at = v.location;
      switch (v.type) {
        case GL_FLOAT: glProgramUniform1fv(program, at, 1, v.f.data()); break;
        case GL_FLOAT_VEC2: glProgramUniform2fv(program, at, 1, v.f.data()); break;
        case GL_FLOAT_VEC3: glProgramUniform3fv(program, at, 1, v.f.data()); break;
        case GL_FLOAT_VEC4: glProgramUniform4fv(program, at, 1, v.f.data()); break;
        case GL_FLOAT_MAT2: glProgramUniformMatrix2fv(program, at, 1, GL_FALSE, v.f.data()); break;
        case GL_FLOAT_MAT3: glProgramUniformMatrix3fv(program, at, 1, GL_FALSE, v.f.data()); break;
        case GL_FLOAT_MAT4: glProgramUniformMatrix4fv(program, at, 1, GL_FALSE, v.f.data()); break;
        case GL_UNSIGNED_INT: glProgramUniform1uiv(program, at, 1, v.u.data()); break;
        case GL_UNSIGNED_INT_VEC2: glProgramUniform2uiv(program, at, 1, v.u.data()); break;
        case GL_UNSIGNED_INT_VEC3: glProgramUniform3uiv(program, at, 1, v.u.data()); break;
        case GL_UNSIGNED_INT_VEC4: glProgramUniform4uiv(program, at, 1, v.u.data()); break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glProgramUniform2iv(program, at, 1, v.i.data()); break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glProgramUniform3iv(program, at, 1, v.i.data()); break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glProgramUniform4iv(program, at, 1, v.i.data()); break;
        default: glProgramUniform1iv(program, at, 1, v.i.data()); break;
      }
    }
  });
}

void GLFrameRecorder::Session::NoteVertexArray(GLuint vertexArray) {
  if (!vertexArray || !vertexArrays.insert(vertexArray).second) return;
  const GLint previous = Integer(GL_VERTEX_ARRAY_BINDING);
  Gl<&epoxy_glBindVertexArray>()(vertexArray);
  struct Attribute {
    GLint enabled, size, type, normalized, integer, stride, buffer, divisor;
    void* pointer;
    std::array<GLfloat, 4> current;
  };
  const GLint count = std::min(Integer(GL_MAX_VERTEX_ATTRIBS), 32);
  std::vector<Attribute> attributes(size_t(std::max(count, 0)));
  for (GLuint a = 0; a < attributes.size(); ++a) {
    Attribute& v = attributes[a];
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v.enabled);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &v.size);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &v.type);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &v.normalized);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &v.integer);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &v.stride);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v.buffer);
    Gl<&epoxy_glGetVertexAttribiv>()(a, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &v.divisor);
    Gl<&epoxy_glGetVertexAttribPointerv>()(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &v.pointer);
    Gl<&epoxy_glGetVertexAttribfv>()(a, GL_CURRENT_VERTEX_ATTRIB, v.current.data());
  }
  const GLint elements = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
  Gl<&epoxy_glBindVertexArray>()(GLuint(previous));
  recording.restoreObjects_.push_back([vertexArray, attributes, elements] {
    glBindVertexArray(vertexArray);
    for (GLuint a = 0; a < attributes.size(); ++a) {
      const Attribute& v = attributes[a];
      if (v.buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(v.buffer));
        if (v.integer)
          glVertexAttribIPointer(a, v.size, GLenum(v.type), v.stride, v.pointer);
        else
          glVertexAttribPointer(a, v.size, GLenum(v.type), GLboolean(v.normalized), v.stride,
                                v.pointer);
      }
      glVertexAttribDivisor(a, GLuint(v.divisor));
      v.enabled ? glEnableVertexAttribArray(a) : glDisableVertexAttribArray(a);
      glVertexAttrib4fv(a, v.current.data());
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elements));
  });
}

namespace {
// The parameters of sampler and texture objects that a frame may rely on,
// with how many values each has; those with float values first.
struct Parameter {
  GLenum pname;
  int values;
  bool isFloat;
};
constexpr Parameter kSamplerParameters[] = {
    {GL_TEXTURE_BORDER_COLOR, 4, true}, {GL_TEXTURE_MIN_LOD, 1, true},
    {GL_TEXTURE_MAX_LOD, 1, true},      {GL_TEXTURE_MIN_FILTER, 1, false},
    {GL_TEXTURE_MAG_FILTER, 1, false},  {GL_TEXTURE_WRAP_S, 1, false},
    {GL_TEXTURE_WRAP_T, 1, false},      {GL_TEXTURE_WRAP_R, 1, false},
    {GL_TEXTURE_COMPARE_MODE, 1, false}, {GL_TEXTURE_COMPARE_FUNC, 1, false},
};
constexpr Parameter kTextureParameters[] = {
    {GL_TEXTURE_BORDER_COLOR, 4, true},  {GL_TEXTURE_MIN_LOD, 1, true},
    {GL_TEXTURE_MAX_LOD, 1, true},       {GL_TEXTURE_LOD_BIAS, 1, true},
    {GL_TEXTURE_MIN_FILTER, 1, false},   {GL_TEXTURE_MAG_FILTER, 1, false},
    {GL_TEXTURE_WRAP_S, 1, false},       {GL_TEXTURE_WRAP_T, 1, false},
    {GL_TEXTURE_BASE_LEVEL, 1, false},   {GL_TEXTURE_MAX_LEVEL, 1, false},
    {GL_TEXTURE_SWIZZLE_RGBA, 4, false}, {GL_TEXTURE_COMPARE_MODE, 1, false},
    {GL_TEXTURE_COMPARE_FUNC, 1, false},
};
struct ParameterValue {
  GLenum pname;
  bool isFloat;
  std::array<GLfloat, 4> f;
  std::array<GLint, 4> i;
};
size_t ParameterValues(GLenum pname) {
  return pname == GL_TEXTURE_BORDER_COLOR || pname == GL_TEXTURE_SWIZZLE_RGBA ? 4 : 1;
}
}  // namespace

void GLFrameRecorder::Session::NoteSampler(GLuint sampler) {
  if (!sampler || !Gl<&epoxy_glIsSampler>()(sampler) || !samplers.insert(sampler).second) return;
  std::vector<ParameterValue> values;
  for (const Parameter& p : kSamplerParameters) {
    ParameterValue v{p.pname, p.isFloat, {}, {}};
    p.isFloat ? Gl<&epoxy_glGetSamplerParameterfv>()(sampler, p.pname, v.f.data())
              : Gl<&epoxy_glGetSamplerParameteriv>()(sampler, p.pname, v.i.data());
    values.push_back(v);
  }
  recording.restoreObjects_.push_back([sampler, values] {
    for (const ParameterValue& v : values)
      v.isFloat ? glSamplerParameterfv(sampler, v.pname, v.f.data())
                : glSamplerParameteriv(sampler, v.pname, v.i.data());
  });
}

void GLFrameRecorder::Session::NoteTexture(GLuint texture) {
  // Only a name that has been bound is a texture (glIsTexture); the
  // parameters are read and set by name, without binding anything.
  if (!texture || !Gl<&epoxy_glIsTexture>()(texture) || !textures.insert(texture).second) return;
  std::vector<ParameterValue> values;
  for (const Parameter& p : kTextureParameters) {
    ParameterValue v{p.pname, p.isFloat, {}, {}};
    p.isFloat ? Gl<&epoxy_glGetTextureParameterfv>()(texture, p.pname, v.f.data())
              : Gl<&epoxy_glGetTextureParameteriv>()(texture, p.pname, v.i.data());
    values.push_back(v);
  }
  recording.restoreObjects_.push_back([texture, values] {
    for (const ParameterValue& v : values)
      v.isFloat ? glTextureParameterfv(texture, v.pname, v.f.data())
                : glTextureParameteriv(texture, v.pname, v.i.data());
  });
}

// ---------------------------------------------------------------------------
// [SECTION] Captures
//
// Capture<Slot>::Make(arguments) runs before the call goes to GL and gives
// back what issues it again. The default keeps the arguments as they are:
// only right for values, and for pointers that GL reads as offsets into a
// bound buffer (attribute pointers, element indices). Every function with
// data behind a pointer has its own capture below.

namespace {

template <typename A>
constexpr bool kKeptByValue = !std::is_pointer_v<A> || std::is_same_v<A, const void*>;

template <auto* Slot>
struct Capture {
  template <typename... A>
  static std::function<void()> Make(A... a) {
    static_assert((kKeptByValue<A> && ...), "a GL function with data behind a pointer needs its own capture");
    return [a...] { (*Slot)(a...); };
  }
};

// glUniform{N}{f,i,ui}v: count values of N components.
template <auto* Slot, typename T, size_t N>
struct VectorCapture {
  static std::function<void()> Make(GLint location, GLsizei count, const T* value) {
    std::vector<T> copy(value, value + N * size_t(std::max(count, 0)));
    return [=] { (*Slot)(location, count, copy.data()); };
  }
};
template <auto* Slot, size_t N>
struct MatrixCapture {
  static std::function<void()> Make(GLint location, GLsizei count, GLboolean transpose,
                                    const GLfloat* value) {
    std::vector<GLfloat> copy(value, value + N * size_t(std::max(count, 0)));
    return [=] { (*Slot)(location, count, transpose, copy.data()); };
  }
};

#define MOSA_VECTOR_CAPTURE(name, type, n) \
  template <>                              \
  struct Capture<&epoxy_##name> : VectorCapture<&epoxy_##name, type, n> {};
MOSA_VECTOR_CAPTURE(glUniform1fv, GLfloat, 1)
MOSA_VECTOR_CAPTURE(glUniform2fv, GLfloat, 2)
MOSA_VECTOR_CAPTURE(glUniform3fv, GLfloat, 3)
MOSA_VECTOR_CAPTURE(glUniform4fv, GLfloat, 4)
MOSA_VECTOR_CAPTURE(glUniform1iv, GLint, 1)
MOSA_VECTOR_CAPTURE(glUniform2iv, GLint, 2)
MOSA_VECTOR_CAPTURE(glUniform3iv, GLint, 3)
MOSA_VECTOR_CAPTURE(glUniform4iv, GLint, 4)
MOSA_VECTOR_CAPTURE(glUniform1uiv, GLuint, 1)
#undef MOSA_VECTOR_CAPTURE
template <>
struct Capture<&epoxy_glUniformMatrix2fv> : MatrixCapture<&epoxy_glUniformMatrix2fv, 4> {};
template <>
struct Capture<&epoxy_glUniformMatrix3fv> : MatrixCapture<&epoxy_glUniformMatrix3fv, 9> {};
template <>
struct Capture<&epoxy_glUniformMatrix4fv> : MatrixCapture<&epoxy_glUniformMatrix4fv, 16> {};

template <>
struct Capture<&epoxy_glVertexAttrib4fv> {
  static std::function<void()> Make(GLuint index, const GLfloat* v) {
    const std::array<GLfloat, 4> copy{v[0], v[1], v[2], v[3]};
    return [=] { glVertexAttrib4fv(index, copy.data()); };
  }
};

// Binding programs, vertex arrays, textures and samplers, or changing
// parameters of an object: the first time in the frame, the
// object's state is noted as it was when the frame started.
template <>
struct Capture<&epoxy_glUseProgram> {
  static std::function<void()> Make(GLuint program) {
    g_session->NoteProgram(program);
    return [=] { glUseProgram(program); };
  }
};
template <>
struct Capture<&epoxy_glBindVertexArray> {
  static std::function<void()> Make(GLuint vertexArray) {
    g_session->NoteVertexArray(vertexArray);
    return [=] { glBindVertexArray(vertexArray); };
  }
};

template <>
struct Capture<&epoxy_glBindTexture> {
  static std::function<void()> Make(GLenum target, GLuint texture) {
    if (target == GL_TEXTURE_2D) g_session->NoteTexture(texture);
    return [=] { glBindTexture(target, texture); };
  }
};
template <>
struct Capture<&epoxy_glBindSampler> {
  static std::function<void()> Make(GLuint unit, GLuint sampler) {
    g_session->NoteSampler(sampler);
    return [=] { glBindSampler(unit, sampler); };
  }
};

template <auto* Slot, typename T>
struct SamplerParameterCapture {
  static std::function<void()> Make(GLuint sampler, GLenum pname, T param) {
    g_session->NoteSampler(sampler);
    return [=] { (*Slot)(sampler, pname, param); };
  }
};
template <auto* Slot, typename T>
struct SamplerParameterVectorCapture {
  static std::function<void()> Make(GLuint sampler, GLenum pname, const T* params) {
    g_session->NoteSampler(sampler);
    std::vector<T> copy(params, params + ParameterValues(pname));
    return [=] { (*Slot)(sampler, pname, copy.data()); };
  }
};
template <auto* Slot, typename T>
struct TextureParameterCapture {
  static std::function<void()> Make(GLenum target, GLenum pname, T param) {
    if (target == GL_TEXTURE_2D) g_session->NoteTexture(GLuint(Integer(GL_TEXTURE_BINDING_2D)));
    return [=] { (*Slot)(target, pname, param); };
  }
};
template <auto* Slot, typename T>
struct TextureParameterVectorCapture {
  static std::function<void()> Make(GLenum target, GLenum pname, const T* params) {
    if (target == GL_TEXTURE_2D) g_session->NoteTexture(GLuint(Integer(GL_TEXTURE_BINDING_2D)));
    std::vector<T> copy(params, params + ParameterValues(pname));
    return [=] { (*Slot)(target, pname, copy.data()); };
  }
};
template <>
struct Capture<&epoxy_glSamplerParameteri>
    : SamplerParameterCapture<&epoxy_glSamplerParameteri, GLint> {};
template <>
struct Capture<&epoxy_glSamplerParameterf>
    : SamplerParameterCapture<&epoxy_glSamplerParameterf, GLfloat> {};
template <>
struct Capture<&epoxy_glSamplerParameteriv>
    : SamplerParameterVectorCapture<&epoxy_glSamplerParameteriv, GLint> {};
template <>
struct Capture<&epoxy_glSamplerParameterfv>
    : SamplerParameterVectorCapture<&epoxy_glSamplerParameterfv, GLfloat> {};
template <>
struct Capture<&epoxy_glTexParameteri>
    : TextureParameterCapture<&epoxy_glTexParameteri, GLint> {};
template <>
struct Capture<&epoxy_glTexParameterf>
    : TextureParameterCapture<&epoxy_glTexParameterf, GLfloat> {};
template <>
struct Capture<&epoxy_glTexParameteriv>
    : TextureParameterVectorCapture<&epoxy_glTexParameteriv, GLint> {};
template <>
struct Capture<&epoxy_glTexParameterfv>
    : TextureParameterVectorCapture<&epoxy_glTexParameterfv, GLfloat> {};

// Buffer contents.
template <>
struct Capture<&epoxy_glBufferData> {
  static std::function<void()> Make(GLenum target, GLsizeiptr size, const void* data,
                                    GLenum usage) {
    const bool given = data != nullptr;
    std::vector<uint8_t> copy = CopyBytes(data, size_t(std::max<GLsizeiptr>(size, 0)));
    return [=] { glBufferData(target, size, given ? copy.data() : nullptr, usage); };
  }
};
template <>
struct Capture<&epoxy_glBufferSubData> {
  static std::function<void()> Make(GLenum target, GLintptr offset, GLsizeiptr size,
                                    const void* data) {
    std::vector<uint8_t> copy = CopyBytes(data, size_t(std::max<GLsizeiptr>(size, 0)));
    return [=] { glBufferSubData(target, offset, size, copy.data()); };
  }
};
// A mapped range is written again with the bytes it held when it was
// unmapped.
template <>
struct Capture<&epoxy_glMapBufferRange> {
  static std::function<void()> Make(GLenum target, GLintptr offset, GLsizeiptr length,
                                    GLbitfield access) {
    std::shared_ptr<const std::vector<uint8_t>> bytes =
        g_session->OpenMapping(target, length, access);
    return [=] {
      void* mapped = glMapBufferRange(target, offset, length, access);
      if (mapped && !bytes->empty()) std::memcpy(mapped, bytes->data(), bytes->size());
    };
  }
};
template <>
struct Capture<&epoxy_glUnmapBuffer> {
  static std::function<void()> Make(GLenum target) {
    g_session->CloseMapping(target);
    return [=] { glUnmapBuffer(target); };
  }
};

// Texture contents, from memory or (as an offset) from a bound unpack buffer.
std::shared_ptr<std::vector<uint8_t>> TexelsFrom(const void* pixels, GLsizei width,
                                                 GLsizei height, GLenum format, GLenum type) {
  if (!pixels || Integer(GL_PIXEL_UNPACK_BUFFER_BINDING)) return nullptr;
  return std::make_shared<std::vector<uint8_t>>(
      CopyBytes(pixels, ImageBytes(true, width, height, format, type)));
}
template <>
struct Capture<&epoxy_glTexImage2D> {
  static std::function<void()> Make(GLenum target, GLint level, GLint internalFormat,
                                    GLsizei width, GLsizei height, GLint border, GLenum format,
                                    GLenum type, const void* pixels) {
    auto texels = TexelsFrom(pixels, width, height, format, type);
    return [=] {
      glTexImage2D(target, level, internalFormat, width, height, border, format, type,
                   texels ? texels->data() : pixels);
    };
  }
};
template <>
struct Capture<&epoxy_glTexSubImage2D> {
  static std::function<void()> Make(GLenum target, GLint level, GLint x, GLint y,
                                    GLsizei width, GLsizei height, GLenum format, GLenum type,
                                    const void* pixels) {
    auto texels = TexelsFrom(pixels, width, height, format, type);
    return [=] {
      glTexSubImage2D(target, level, x, y, width, height, format, type,
                      texels ? texels->data() : pixels);
    };
  }
};

// Queries are asked again, into scratch memory of the size GL writes.
template <auto* Slot, typename T>
struct QueryCapture {
  static std::function<void()> Make(GLenum pname, T*) {
    return [=] {
      T scratch[16];
      (*Slot)(pname, scratch);
    };
  }
};
template <>
struct Capture<&epoxy_glGetIntegerv> : QueryCapture<&epoxy_glGetIntegerv, GLint> {};
template <>
struct Capture<&epoxy_glGetFloatv> : QueryCapture<&epoxy_glGetFloatv, GLfloat> {};
template <>
struct Capture<&epoxy_glGetBooleanv> : QueryCapture<&epoxy_glGetBooleanv, GLboolean> {};
template <>
struct Capture<&epoxy_glGetBufferParameteriv> {
  static std::function<void()> Make(GLenum target, GLenum pname, GLint*) {
    return [=] {
      GLint scratch[4];
      glGetBufferParameteriv(target, pname, scratch);
    };
  }
};
template <>
struct Capture<&epoxy_glGetTexLevelParameteriv> {
  static std::function<void()> Make(GLenum target, GLint level, GLenum pname, GLint*) {
    return [=] {
      GLint scratch[4];
      glGetTexLevelParameteriv(target, level, pname, scratch);
    };
  }
};
// The profiler's timer queries: their results land in scratch on replay.
template <>
struct Capture<&epoxy_glGetQueryiv> {
  static std::function<void()> Make(GLenum target, GLenum pname, GLint*) {
    return [=] {
      GLint scratch = 0;
      glGetQueryiv(target, pname, &scratch);
    };
  }
};
template <>
struct Capture<&epoxy_glGetQueryObjectuiv> {
  static std::function<void()> Make(GLuint id, GLenum pname, GLuint*) {
    return [=] {
      GLuint scratch = 0;
      glGetQueryObjectuiv(id, pname, &scratch);
    };
  }
};
template <>
struct Capture<&epoxy_glGetQueryObjectui64v> {
  static std::function<void()> Make(GLuint id, GLenum pname, GLuint64*) {
    return [=] {
      GLuint64 scratch = 0;
      glGetQueryObjectui64v(id, pname, &scratch);
    };
  }
};
template <>
struct Capture<&epoxy_glGetUniformLocation> {
  static std::function<void()> Make(GLuint program, const GLchar* name) {
    std::string copy = name ? name : "";
    return [=] { glGetUniformLocation(program, copy.c_str()); };
  }
};
// Pixels read into memory go to a scratch image of the same size; read
// into a bound pack buffer, the pointer is an offset and stays.
std::shared_ptr<std::vector<uint8_t>> PackTarget(void* pixels, GLsizei width, GLsizei height,
                                                 GLenum format, GLenum type) {
  if (!pixels || Integer(GL_PIXEL_PACK_BUFFER_BINDING)) return nullptr;
  return std::make_shared<std::vector<uint8_t>>(ImageBytes(false, width, height, format, type));
}
template <>
struct Capture<&epoxy_glReadPixels> {
  static std::function<void()> Make(GLint x, GLint y, GLsizei width, GLsizei height,
                                    GLenum format, GLenum type, void* pixels) {
    auto scratch = PackTarget(pixels, width, height, format, type);
    return [=] {
      glReadPixels(x, y, width, height, format, type, scratch ? scratch->data() : pixels);
    };
  }
};
template <>
struct Capture<&epoxy_glGetTexImage> {
  static std::function<void()> Make(GLenum target, GLint level, GLenum format, GLenum type,
                                    void* pixels) {
    GLint width = 0, height = 0;
    Gl<&epoxy_glGetTexLevelParameteriv>()(target, level, GL_TEXTURE_WIDTH, &width);
    Gl<&epoxy_glGetTexLevelParameteriv>()(target, level, GL_TEXTURE_HEIGHT, &height);
    auto scratch = PackTarget(pixels, width, height, format, type);
    return [=] { glGetTexImage(target, level, format, type, scratch ? scratch->data() : pixels); };
  }
};

// ---------------------------------------------------------------------------
// [SECTION] Redundancy
//
// Redundancy<Slot>::Check(arguments) asks GL, before the call, whether the
// call would leave everything as it is. Functions without a check count as
// changing something.

template <auto* Slot>
struct Redundancy {
  template <typename... A>
  static bool Check(A...) {
    return false;
  }
};

bool Same(const GLint* have, std::initializer_list<GLint> want) {
  return std::equal(want.begin(), want.end(), have);
}
bool SameFloats(const GLfloat* have, const GLfloat* want, size_t n) {
  return std::memcmp(have, want, n * sizeof(GLfloat)) == 0;
}
std::array<GLint, 4> Integers(GLenum pname) {
  std::array<GLint, 4> values{};
  Gl<&epoxy_glGetIntegerv>()(pname, values.data());
  return values;
}
std::array<GLfloat, 4> Floats(GLenum pname) {
  std::array<GLfloat, 4> values{};
  Gl<&epoxy_glGetFloatv>()(pname, values.data());
  return values;
}
GLint UnitBinding(GLuint unit, GLenum pname) {
  const GLint active = Integer(GL_ACTIVE_TEXTURE);
  Gl<&epoxy_glActiveTexture>()(GL_TEXTURE0 + unit);
  const GLint binding = Integer(pname);
  Gl<&epoxy_glActiveTexture>()(GLenum(active));
  return binding;
}
GLint BufferBinding(GLenum target) {
  switch (target) {
    case GL_ARRAY_BUFFER: return Integer(GL_ARRAY_BUFFER_BINDING);
    case GL_ELEMENT_ARRAY_BUFFER: return Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    case GL_PIXEL_PACK_BUFFER: return Integer(GL_PIXEL_PACK_BUFFER_BINDING);
    case GL_PIXEL_UNPACK_BUFFER: return Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
    case GL_UNIFORM_BUFFER: return Integer(GL_UNIFORM_BUFFER_BINDING);
    default: return -1;
  }
}

#define MOSA_REDUNDANT_IF(name, parameters, test) \
  template <>                                     \
  struct Redundancy<&epoxy_##name> {              \
    static bool Check parameters { return test; } \
  };

MOSA_REDUNDANT_IF(glEnable, (GLenum cap), Gl<&epoxy_glIsEnabled>()(cap))
MOSA_REDUNDANT_IF(glDisable, (GLenum cap), !Gl<&epoxy_glIsEnabled>()(cap))
MOSA_REDUNDANT_IF(glBlendFunc, (GLenum s, GLenum d),
                  Integer(GL_BLEND_SRC_RGB) == GLint(s) && Integer(GL_BLEND_SRC_ALPHA) == GLint(s) &&
                      Integer(GL_BLEND_DST_RGB) == GLint(d) && Integer(GL_BLEND_DST_ALPHA) == GLint(d))
MOSA_REDUNDANT_IF(glBlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a),
                  Floats(GL_BLEND_COLOR) == (std::array<GLfloat, 4>{r, g, b, a}))
MOSA_REDUNDANT_IF(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a),
                  Floats(GL_COLOR_CLEAR_VALUE) == (std::array<GLfloat, 4>{r, g, b, a}))
MOSA_REDUNDANT_IF(glClearDepth, (GLdouble depth),
                  Floats(GL_DEPTH_CLEAR_VALUE)[0] == GLfloat(depth))
MOSA_REDUNDANT_IF(glClearStencil, (GLint s), Integer(GL_STENCIL_CLEAR_VALUE) == s)
MOSA_REDUNDANT_IF(glDepthFunc, (GLenum f), Integer(GL_DEPTH_FUNC) == GLint(f))
MOSA_REDUNDANT_IF(glDepthMask, (GLboolean on), (Integer(GL_DEPTH_WRITEMASK) != 0) == (on != 0))
MOSA_REDUNDANT_IF(glDepthRange, (GLdouble n, GLdouble f),
                  Floats(GL_DEPTH_RANGE)[0] == GLfloat(n) && Floats(GL_DEPTH_RANGE)[1] == GLfloat(f))
MOSA_REDUNDANT_IF(glCullFace, (GLenum mode), Integer(GL_CULL_FACE_MODE) == GLint(mode))
MOSA_REDUNDANT_IF(glFrontFace, (GLenum mode), Integer(GL_FRONT_FACE) == GLint(mode))
MOSA_REDUNDANT_IF(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h),
                  Same(Integers(GL_SCISSOR_BOX).data(), {x, y, w, h}))
MOSA_REDUNDANT_IF(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h),
                  Same(Integers(GL_VIEWPORT).data(), {x, y, w, h}))
MOSA_REDUNDANT_IF(glActiveTexture, (GLenum unit), Integer(GL_ACTIVE_TEXTURE) == GLint(unit))
MOSA_REDUNDANT_IF(glBindTexture, (GLenum target, GLuint texture),
                  target == GL_TEXTURE_2D && Integer(GL_TEXTURE_BINDING_2D) == GLint(texture))
MOSA_REDUNDANT_IF(glBindSampler, (GLuint unit, GLuint sampler),
                  UnitBinding(unit, GL_SAMPLER_BINDING) == GLint(sampler))
MOSA_REDUNDANT_IF(glUseProgram, (GLuint program), Integer(GL_CURRENT_PROGRAM) == GLint(program))
MOSA_REDUNDANT_IF(glBindVertexArray, (GLuint array),
                  Integer(GL_VERTEX_ARRAY_BINDING) == GLint(array))
MOSA_REDUNDANT_IF(glBindBuffer, (GLenum target, GLuint buffer),
                  BufferBinding(target) == GLint(buffer))
MOSA_REDUNDANT_IF(glPixelStorei, (GLenum pname, GLint value), Integer(pname) == value)

template <>
struct Redundancy<&epoxy_glSamplerParameteri> {
  static bool Check(GLuint sampler, GLenum pname, GLint value) {
    GLint have[4] = {};
    Gl<&epoxy_glGetSamplerParameteriv>()(sampler, pname, have);
    return have[0] == value;
  }
};
template <>
struct Redundancy<&epoxy_glSamplerParameterfv> {
  static bool Check(GLuint sampler, GLenum pname, const GLfloat* value) {
    GLfloat have[4] = {};
    Gl<&epoxy_glGetSamplerParameterfv>()(sampler, pname, have);
    return SameFloats(have, value, ParameterValues(pname));
  }
};
template <>
struct Redundancy<&epoxy_glTexParameteri> {
  static bool Check(GLenum target, GLenum pname, GLint value) {
    GLint have[4] = {};
    Gl<&epoxy_glGetTexParameteriv>()(target, pname, have);
    return have[0] == value;
  }
};

// Attribute arrays of the bound vertex array.
GLint Attribute(GLuint index, GLenum pname) {
  GLint value = 0;
  Gl<&epoxy_glGetVertexAttribiv>()(index, pname, &value);
  return value;
}
MOSA_REDUNDANT_IF(glEnableVertexAttribArray, (GLuint index),
                  Attribute(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED) != 0)
MOSA_REDUNDANT_IF(glDisableVertexAttribArray, (GLuint index),
                  Attribute(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED) == 0)
template <>
struct Redundancy<&epoxy_glVertexAttribPointer> {
  static bool Check(GLuint index, GLint size, GLenum type, GLboolean normalized,
                    GLsizei stride, const void* pointer) {
    void* have = nullptr;
    Gl<&epoxy_glGetVertexAttribPointerv>()(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &have);
    // GL reports the stride as given: 0 stays 0.
    return have == pointer && Attribute(index, GL_VERTEX_ATTRIB_ARRAY_SIZE) == size &&
           Attribute(index, GL_VERTEX_ATTRIB_ARRAY_TYPE) == GLint(type) &&
           (Attribute(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) != 0) == (normalized != 0) &&
           Attribute(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE) == stride &&
           Attribute(index, GL_VERTEX_ATTRIB_ARRAY_INTEGER) == 0 &&
           Attribute(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) ==
               Integer(GL_ARRAY_BUFFER_BINDING);
  }
};
template <>
struct Redundancy<&epoxy_glVertexAttrib4f> {
  static bool Check(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    GLfloat have[4] = {};
    Gl<&epoxy_glGetVertexAttribfv>()(index, GL_CURRENT_VERTEX_ATTRIB, have);
    const GLfloat want[4] = {x, y, z, w};
    return SameFloats(have, want, 4);
  }
};

// Uniforms of the current program; GL ignores location -1.
bool SameUniform(GLint location, const GLfloat* want, size_t n) {
  if (location < 0) return true;
  GLfloat have[16] = {};
  Gl<&epoxy_glGetUniformfv>()(GLuint(Integer(GL_CURRENT_PROGRAM)), location, have);
  return SameFloats(have, want, n);
}
MOSA_REDUNDANT_IF(glUniform1f, (GLint at, GLfloat x), SameUniform(at, &x, 1))
MOSA_REDUNDANT_IF(glUniform2f, (GLint at, GLfloat x, GLfloat y),
                  SameUniform(at, std::array<GLfloat, 2>{x, y}.data(), 2))
MOSA_REDUNDANT_IF(glUniform3f, (GLint at, GLfloat x, GLfloat y, GLfloat z),
                  SameUniform(at, std::array<GLfloat, 3>{x, y, z}.data(), 3))
MOSA_REDUNDANT_IF(glUniform4f, (GLint at, GLfloat x, GLfloat y, GLfloat z, GLfloat w),
                  SameUniform(at, std::array<GLfloat, 4>{x, y, z, w}.data(), 4))
MOSA_REDUNDANT_IF(glUniform4fv, (GLint at, GLsizei count, const GLfloat* v),
                  count == 1 && SameUniform(at, v, 4))
MOSA_REDUNDANT_IF(glUniform1i, (GLint at, GLint value),
                  at < 0 || [&] {
                    GLint have = 0;
                    Gl<&epoxy_glGetUniformiv>()(GLuint(Integer(GL_CURRENT_PROGRAM)), at, &have);
                    return have == value;
                  }())
// GL keeps matrices by columns; a transposed upload gives them by rows.
template <size_t N>
bool SameMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
  if (location < 0) return true;
  if (count != 1) return false;
  GLfloat want[N * N];
  for (size_t r = 0; r < N; ++r)
    for (size_t c = 0; c < N; ++c) want[c * N + r] = transpose ? value[r * N + c] : value[c * N + r];
  return SameUniform(location, want, N * N);
}
MOSA_REDUNDANT_IF(glUniformMatrix3fv, (GLint at, GLsizei count, GLboolean transpose, const GLfloat* v),
                  SameMatrix<3>(at, count, transpose, v))
MOSA_REDUNDANT_IF(glUniformMatrix4fv, (GLint at, GLsizei count, GLboolean transpose, const GLfloat* v),
                  SameMatrix<4>(at, count, transpose, v))
#undef MOSA_REDUNDANT_IF

// ---------------------------------------------------------------------------
// [SECTION] Wrappers

template <auto* Slot, GLCallKind Kind, typename F = std::remove_reference_t<decltype(*Slot)>>
struct Hook;

template <auto* Slot, GLCallKind Kind, typename R, typename... A>
struct Hook<Slot, Kind, R (*)(A...)> {
  static inline uint16_t index = 0;
  static inline const char* name = "";

  static R Call(A... a) {
    if (GLFrameRecorder::Session* session = g_session) {
      if constexpr (Kind == GLCallKind::kObject) {
        session->MakesObjects(name);
        session->Add(index, Kind, false, [] {});
      } else {
        const bool redundant = Redundancy<Slot>::Check(a...);
        session->Add(index, Kind, redundant, Capture<Slot>::Make(a...));
      }
    }
    return Real<Slot>::fn(a...);
  }
};

struct Function {
  const char* name;
  GLCallKind kind;
  void (*install)(const char* name, uint16_t index);
  void (*restore)();
  bool (*installed)();
};

template <auto* Slot, GLCallKind Kind>
constexpr Function Entry(const char* name) {
  using H = Hook<Slot, Kind>;
  using Fn = typename Real<Slot>::Fn;
  return Function{
      name,
      Kind,
      [](const char* glName, uint16_t index) {
        H::index = index;
        H::name = glName;
        Real<Slot>::original = *Slot;
        // GL's own entry point, not libepoxy's first-call resolver: that
        // one would find the wrapper in the pointer and call it again.
        auto resolved = reinterpret_cast<Fn>(eglGetProcAddress(glName));
        Real<Slot>::fn = resolved ? resolved : *Slot;
        *Slot = &H::Call;
      },
      [] {
        if (*Slot == &H::Call) *Slot = Real<Slot>::original;
        Real<Slot>::fn = nullptr;
      },
      [] { return *Slot == &H::Call; },
  };
}

#define MOSA_GL(name, kind) Entry<&epoxy_##name, GLCallKind::kind>(#name)

const std::vector<Function>& Functions() {
  static const std::vector<Function> functions = {
      MOSA_GL(glDrawArrays, kDraw),
      MOSA_GL(glDrawArraysInstanced, kDraw),
      MOSA_GL(glDrawElements, kDraw),
      MOSA_GL(glDrawElementsInstanced, kDraw),
      MOSA_GL(glDrawElementsBaseVertex, kDraw),
      MOSA_GL(glDrawRangeElements, kDraw),
      MOSA_GL(glClear, kClear),

      MOSA_GL(glEnable, kState),
      MOSA_GL(glDisable, kState),
      MOSA_GL(glBlendFunc, kState),
      MOSA_GL(glBlendFuncSeparate, kState),
      MOSA_GL(glBlendEquation, kState),
      MOSA_GL(glBlendColor, kState),
      MOSA_GL(glDepthFunc, kState),
      MOSA_GL(glDepthMask, kState),
      MOSA_GL(glDepthRange, kState),
      MOSA_GL(glColorMask, kState),
      MOSA_GL(glCullFace, kState),
      MOSA_GL(glFrontFace, kState),
      MOSA_GL(glScissor, kState),
      MOSA_GL(glViewport, kState),
      MOSA_GL(glClearColor, kState),
      MOSA_GL(glClearDepth, kState),
      MOSA_GL(glClearStencil, kState),
      MOSA_GL(glClipControl, kState),
      MOSA_GL(glPixelStorei, kState),
      MOSA_GL(glActiveTexture, kState),
      MOSA_GL(glBindTexture, kState),
      MOSA_GL(glBindSampler, kState),
      MOSA_GL(glSamplerParameteri, kState),
      MOSA_GL(glSamplerParameterf, kState),
      MOSA_GL(glSamplerParameteriv, kState),
      MOSA_GL(glSamplerParameterfv, kState),
      MOSA_GL(glTexParameteri, kState),
      MOSA_GL(glTexParameterf, kState),
      MOSA_GL(glTexParameteriv, kState),
      MOSA_GL(glTexParameterfv, kState),
      MOSA_GL(glBindBuffer, kState),
      MOSA_GL(glBindBufferBase, kState),
      MOSA_GL(glBindBufferRange, kState),
      MOSA_GL(glBindVertexArray, kState),
      MOSA_GL(glBindFramebuffer, kState),
      MOSA_GL(glBindRenderbuffer, kState),
      MOSA_GL(glReadBuffer, kState),
      MOSA_GL(glUseProgram, kState),
      MOSA_GL(glVertexAttribPointer, kState),
      MOSA_GL(glVertexAttribIPointer, kState),
      MOSA_GL(glVertexAttribDivisor, kState),
      MOSA_GL(glEnableVertexAttribArray, kState),
      MOSA_GL(glDisableVertexAttribArray, kState),
      MOSA_GL(glVertexAttrib4f, kState),
      MOSA_GL(glVertexAttrib4fv, kState),

      MOSA_GL(glUniform1f, kUniform),
      MOSA_GL(glUniform2f, kUniform),
      MOSA_GL(glUniform3f, kUniform),
      MOSA_GL(glUniform4f, kUniform),
      MOSA_GL(glUniform1i, kUniform),
      MOSA_GL(glUniform1ui, kUniform),
      MOSA_GL(glUniform1fv, kUniform),
      MOSA_GL(glUniform2fv, kUniform),
      MOSA_GL(glUniform3fv, kUniform),
      MOSA_GL(glUniform4fv, kUniform),
      MOSA_GL(glUniform1iv, kUniform),
      MOSA_GL(glUniform2iv, kUniform),
      MOSA_GL(glUniform3iv, kUniform),
      MOSA_GL(glUniform4iv, kUniform),
      MOSA_GL(glUniform1uiv, kUniform),
      MOSA_GL(glUniformMatrix2fv, kUniform),
      MOSA_GL(glUniformMatrix3fv, kUniform),
      MOSA_GL(glUniformMatrix4fv, kUniform),

      MOSA_GL(glBufferData, kUpload),
      MOSA_GL(glBufferSubData, kUpload),
      MOSA_GL(glMapBufferRange, kUpload),
      MOSA_GL(glFlushMappedBufferRange, kUpload),
      MOSA_GL(glUnmapBuffer, kUpload),
      MOSA_GL(glTexImage2D, kUpload),
      MOSA_GL(glTexSubImage2D, kUpload),
      MOSA_GL(glGenerateMipmap, kUpload),
      MOSA_GL(glRenderbufferStorage, kUpload),
      MOSA_GL(glFramebufferRenderbuffer, kState),
      MOSA_GL(glFramebufferTexture2D, kState),

      MOSA_GL(glGetError, kQuery),
      MOSA_GL(glGetIntegerv, kQuery),
      MOSA_GL(glGetFloatv, kQuery),
      MOSA_GL(glGetBooleanv, kQuery),
      MOSA_GL(glGetBufferParameteriv, kQuery),
      MOSA_GL(glGetTexLevelParameteriv, kQuery),
      MOSA_GL(glGetTexImage, kQuery),
      MOSA_GL(glReadPixels, kQuery),
      MOSA_GL(glGetUniformLocation, kQuery),
      MOSA_GL(glCheckFramebufferStatus, kQuery),
      MOSA_GL(glQueryCounter, kQuery),
      MOSA_GL(glGetQueryiv, kQuery),
      MOSA_GL(glGetQueryObjectuiv, kQuery),
      MOSA_GL(glGetQueryObjectui64v, kQuery),

      MOSA_GL(glFlush, kSync),
      MOSA_GL(glFinish, kSync),

      MOSA_GL(glGenTextures, kObject),
      MOSA_GL(glGenBuffers, kObject),
      MOSA_GL(glGenVertexArrays, kObject),
      MOSA_GL(glGenSamplers, kObject),
      MOSA_GL(glGenFramebuffers, kObject),
      MOSA_GL(glGenRenderbuffers, kObject),
      MOSA_GL(glGenQueries, kObject),
      MOSA_GL(glDeleteQueries, kObject),
      MOSA_GL(glDeleteTextures, kObject),
      MOSA_GL(glDeleteBuffers, kObject),
      MOSA_GL(glDeleteVertexArrays, kObject),
      MOSA_GL(glDeleteSamplers, kObject),
      MOSA_GL(glDeleteFramebuffers, kObject),
      MOSA_GL(glDeleteRenderbuffers, kObject),
      MOSA_GL(glCreateShader, kObject),
      MOSA_GL(glCreateProgram, kObject),
      MOSA_GL(glDeleteShader, kObject),
      MOSA_GL(glDeleteProgram, kObject),
      MOSA_GL(glShaderSource, kObject),
      MOSA_GL(glCompileShader, kObject),
      MOSA_GL(glAttachShader, kObject),
      MOSA_GL(glDetachShader, kObject),
      MOSA_GL(glBindAttribLocation, kObject),
      MOSA_GL(glLinkProgram, kObject),
      MOSA_GL(glGetShaderiv, kObject),
      MOSA_GL(glGetProgramiv, kObject),
      MOSA_GL(glGetShaderInfoLog, kObject),
      MOSA_GL(glGetProgramInfoLog, kObject),
      MOSA_GL(glGetActiveUniform, kObject),
  };
  return functions;
}

#undef MOSA_GL

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Recorder

const char* GLCallKindName(GLCallKind kind) {
  switch (kind) {
    case GLCallKind::kDraw: return "draw";
    case GLCallKind::kClear: return "clear";
    case GLCallKind::kState: return "state";
    case GLCallKind::kUniform: return "uniform";
    case GLCallKind::kUpload: return "upload";
    case GLCallKind::kQuery: return "query";
    case GLCallKind::kSync: return "sync";
    case GLCallKind::kObject: return "object";
  }
  return "?";
}

GLFrameRecorder::GLFrameRecorder() {
  if (g_session) return;
  session_ = std::make_unique<Session>();
  // The start state is read before any wrapper is in place.
  session_->NoteGlobals();
  g_session = session_.get();
  const std::vector<Function>& functions = Functions();
  for (size_t i = 0; i < functions.size(); ++i)
    functions[i].install(functions[i].name, uint16_t(i));
}

GLFrameRecorder::~GLFrameRecorder() { Finish(); }

GLFrameRecording GLFrameRecorder::Finish() {
  if (!session_) return {};
  for (const Function& function : Functions()) function.restore();
  g_session = nullptr;
  GLFrameRecording recording = std::move(session_->recording);
  if (!session_->mappings.empty() && recording.problem_.empty())
    recording.problem_ = "the frame left a buffer mapped";
  session_.reset();
  return recording;
}

bool GLFrameRecorder::WrappersInstalled() {
  const std::vector<Function>& functions = Functions();
  return std::any_of(functions.begin(), functions.end(),
                     [](const Function& f) { return f.installed(); });
}

std::vector<std::string> GLFrameRecorder::KnownFunctions() {
  std::vector<std::string> names;
  for (const Function& function : Functions()) names.emplace_back(function.name);
  return names;
}

void GLFrameRecording::RestoreStartState() const {
  for (const auto& call : restoreObjects_) call();
  for (const auto& call : restoreGlobals_) call();
}

void GLFrameRecording::Replay(Leaving out) const {
  if (out == Leaving::kNothing) {
    for (const auto& call : calls_) call();
  } else {
    for (size_t index : essential_) calls_[index]();
  }
}

std::vector<GLCallCount> GLFrameRecording::Counts() const {
  const std::vector<Function>& functions = Functions();
  std::vector<uint32_t> perFunction(functions.size()), redundant(functions.size());
  for (size_t call = 0; call < functions_.size(); ++call) {
    ++perFunction[functions_[call]];
    redundant[functions_[call]] += redundant_[call];
  }
  std::vector<GLCallCount> counts;
  for (size_t f = 0; f < functions.size(); ++f)
    if (perFunction[f])
      counts.push_back({functions[f].name, functions[f].kind, perFunction[f], redundant[f]});
  std::stable_sort(counts.begin(), counts.end(),
                   [](const GLCallCount& a, const GLCallCount& b) { return a.count > b.count; });
  return counts;
}

void WaitForGL() { glFinish(); }

}  // namespace Orka::Platform
