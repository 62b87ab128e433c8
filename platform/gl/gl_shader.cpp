// GLSL compiling and linking, and the fixed-pipeline programs.
#include "platform/gl/gl_shader.h"

#include <sstream>

#include "platform/gl/gl_api.h"

namespace Orka::Platform {

namespace {

// The info log of a shader or a program, without trailing line feeds.
template <typename GetParameter, typename GetLog>
std::string InfoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
  GLint length = 0;
  getParameter(object, GL_INFO_LOG_LENGTH, &length);
  // GL counts the terminating null in this length, so the trimming below removes null characters
  // as well as line feeds.
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) getLog(object, length, nullptr, text.data());
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string ShaderLog(GLuint shader) { return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

std::string ProgramLog(GLuint program) {
  return InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

void AppendLog(std::string* log, const std::string& label, const std::string& text) {
  if (!log) return;
  // A driver may fail and still report an empty log. The substitute text makes sure that a failure
  // adds at least one labelled line.
  std::istringstream lines(text.empty() ? std::string("failed without a log") : text);
  std::string line;
  while (std::getline(lines, line)) *log += label + ": " + line + "\n";
}

// Decides whether CompileShader may put its own lines in front: GLSL wants the directive ahead of
// all other code, so a source that brings one is passed on untouched. Blank lines and indentation
// before it are skipped.
bool HasVersion(const std::string& source) {
  const size_t start = source.find_first_not_of(" \t\r\n");
  return start != std::string::npos && source.compare(start, 8, "#version") == 0;
}

}  // namespace

uint32_t CompileShader(uint32_t kind, const std::string& source, int firstLine,
                       const std::string& label, std::string* log) {
  std::string text;
  if (HasVersion(source)) {
    text = source;
  } else {
    text = std::string(GLShaderPrefix()) + "#line " + std::to_string(firstLine) + "\n" + source;
  }
  GLuint shader = glCreateShader(kind);
  const char* pointer = text.c_str();
  glShaderSource(shader, 1, &pointer, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    AppendLog(log, label, ShaderLog(shader));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

uint32_t LinkProgram(uint32_t vertexShader, uint32_t fragmentShader, const std::string& label,
                     std::string* log, const std::vector<GLVertexInput>& extraInputs) {
  GLuint program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  // Attribute bindings take effect only at the next link, so they all come before glLinkProgram.
  // Binding a name the shader doesn't declare is no error, which lets one list serve scene and
  // screen programs alike.
  glBindAttribLocation(program, kAttribPosition, "inPosition");
  glBindAttribLocation(program, kAttribNormal, "inNormal");
  glBindAttribLocation(program, kAttribTexCoord, "inTexCoord");
  glBindAttribLocation(program, kAttribDiffuse, "inDiffuse");
  // A mat4 input occupies four consecutive locations from the one bound here.
  // GLProgram::InstancedProgram passes 4, 8 and 12 for its slots, clear of the four shared
  // attributes.
  for (const GLVertexInput& input : extraInputs)
    glBindAttribLocation(program, input.location, input.name.c_str());
  glLinkProgram(program);
  // A shader that is still attached is only marked by glDeleteShader and lives on with the
  // program. Detaching lets the caller's deletion free it at once, and the linked program no
  // longer needs it.
  glDetachShader(program, vertexShader);
  glDetachShader(program, fragmentShader);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    AppendLog(log, label + " link", ProgramLog(program));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

uint32_t BuildProgram(const std::string& vertexSource, int vertexFirstLine,
                      const std::string& fragmentSource, int fragmentFirstLine,
                      const std::string& label, std::string* log) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, vertexFirstLine,
                                      label + " vertex", log);
  // The fragment stage is compiled even when the vertex stage failed, so one attempt logs the
  // errors of both.
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, fragmentFirstLine,
                                        label + " fragment", log);
  GLuint program = 0;
  if (vertex && fragment) program = LinkProgram(vertex, fragment, label, log);
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program;
}

std::vector<GLUniform> ActiveUniforms(uint32_t program) {
  std::vector<GLUniform> uniforms;
  GLint count = 0, maxLength = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  // The reported maximum includes the terminating null. A program without uniforms reports 0, and
  // the buffer then still has one byte.
  std::string name(size_t(maxLength > 0 ? maxLength : 1), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, GLuint(i), maxLength, &length, &size, &type, name.data());
    GLUniform uniform;
    // The length GL returns leaves out the terminator, and the buffer may hold the tail of a
    // longer earlier name, so just that many characters are taken.
    uniform.name.assign(name.data(), size_t(length));
    // GL lists an array once, under its first element: "bones[0]" is stored as "bones". The lookup
    // below accepts the short form and yields the first element's location.
    if (uniform.name.size() > 3 && uniform.name.compare(uniform.name.size() - 3, 3, "[0]") == 0)
      uniform.name.resize(uniform.name.size() - 3);
    uniform.location = glGetUniformLocation(program, uniform.name.c_str());
    uniform.type = type;
    // Members of uniform blocks are active too but have no location, and glUniform calls can't set
    // them, so they are left out.
    if (uniform.location >= 0) uniforms.push_back(std::move(uniform));
  }
  return uniforms;
}

namespace {

// Scene vertices: the row-vector product v * (world * view * projection);
// the matrix is uploaded transposed, so GLSL holds it as written.
const char* kSceneVertex = R"(
in vec3 inPosition;
in vec2 inTexCoord;
uniform mat4 matWorldViewProj;
out vec2 texCoord;
void main() {
  gl_Position = vec4(inPosition, 1.0) * matWorldViewProj;
  texCoord = inTexCoord;
}
)";

const char* kSceneFragment = R"(
in vec2 texCoord;
uniform sampler2D stage0;
out vec4 fragColor;
void main() {
  fragColor = texture(stage0, texCoord);
}
)";

// Screen vertices: x, y in render-target pixels with Direct3D's pixel
// centres on whole numbers (hence + 0.5), mapped through the viewport
// rectangle; z is depth as is; 1/rhw restores w for perspective-correct
// texture coordinates.
const char* kScreenVertex = R"(
in vec4 inPosition;
in vec4 inDiffuse;
in vec2 inTexCoord;
uniform vec4 viewportRect;
uniform vec2 depthToClip;
out vec2 texCoord;
out vec4 diffuse;
void main() {
  float w = inPosition.w > 0.0 ? 1.0 / inPosition.w : 1.0;
  vec2 ndc = vec2((inPosition.x + 0.5 - viewportRect.x) / viewportRect.z * 2.0 - 1.0,
                  1.0 - (inPosition.y + 0.5 - viewportRect.y) / viewportRect.w * 2.0);
  gl_Position = vec4(ndc, inPosition.z * depthToClip.x + depthToClip.y, 1.0) * w;
  texCoord = inTexCoord;
  diffuse = inDiffuse;
}
)";

// The mix picks the alpha rule without a second program. With texel alpha 0.5 and diffuse alpha
// 0.5, alphaFromDiffuse 0 gives 0.5 and 1 gives 0.25. Colour is multiplied by diffuse in both
// cases.
const char* kScreenFragment = R"(
in vec2 texCoord;
in vec4 diffuse;
uniform sampler2D stage0;
uniform float alphaFromDiffuse;
out vec4 fragColor;
void main() {
  vec4 texel = texture(stage0, texCoord);
  fragColor = vec4(texel.rgb * diffuse.rgb, texel.a * mix(1.0, diffuse.a, alphaFromDiffuse));
}
)";

}  // namespace

const char* GLFixedPrograms::SceneVertexSource() { return kSceneVertex; }
const char* GLFixedPrograms::SceneFragmentSource() { return kSceneFragment; }

// Needs the GL context current. A member is 0 when its program failed to build, which happens when
// Create gives up halfway.
GLFixedPrograms::~GLFixedPrograms() {
  if (scene) glDeleteProgram(scene);
  if (screen) glDeleteProgram(screen);
}

std::unique_ptr<GLFixedPrograms> GLFixedPrograms::Create(std::string* error) {
  auto programs = std::make_unique<GLFixedPrograms>();
  std::string log;
  programs->scene = BuildProgram(kSceneVertex, 1, kSceneFragment, 1, "fixed scene", &log);
  programs->screen = BuildProgram(kScreenVertex, 1, kScreenFragment, 1, "fixed screen", &log);
  // Checked after both builds, so the error text covers both programs. Returning drops the object,
  // and its destructor deletes whichever one did link.
  if (!programs->scene || !programs->screen) {
    if (error) *error = log;
    return nullptr;
  }
  programs->screenViewport = glGetUniformLocation(programs->screen, "viewportRect");
  programs->screenDepthToClip = glGetUniformLocation(programs->screen, "depthToClip");
  programs->screenAlphaFromDiffuse = glGetUniformLocation(programs->screen, "alphaFromDiffuse");
  // A sampler's unit is stored in the program and set through the current one, so each is made
  // current once here and keeps unit 0 for stage0 from then on.
  for (GLuint program : {programs->scene, programs->screen}) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "stage0"), 0);
  }
  // Leaves no program current. The one bound before the call isn't restored.
  glUseProgram(0);
  return programs;
}

}  // namespace Orka::Platform
