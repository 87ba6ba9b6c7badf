/*
 * Builds the drawing state the render views share and issues their draw calls, deferring every
 * uniform write until a draw needs it. initOpenGL must run first: it creates the context, then
 * compiles one vertex shader and links it with each variant of the fragment shader, then fills the
 * two buffers. Setters only record a value and stamp it with a rising version number. drawQuad
 * picks a program from the recorded types and sends it just the values whose versions it has not
 * seen. destroyOpenGL returns everything to the unbuilt state, in which drawQuad does nothing.
 */
#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/Bundle.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/ProcessExit.h"
#include "platform/Text.h"
#include "platform/gl/GLContext.h"

namespace {

constexpr const char* kShareFailedContext = "Failed to initialize OpenGLES 2.0 context";
constexpr const char* kShareFailedCurrent = "Failed to set current OpenGL context";
constexpr const char* kShareErrorLoadingShader = "Error loading shader: %s";
constexpr const char* kShareTornDown = "GLVIEW DELLOC";
constexpr const char* kShareVertexShader = "Shaderv";
constexpr const char* kShareFragmentShader = "Shaderf";
constexpr const char* kShareShaderType = "glsl";
constexpr int kShareInfoLogLength = 256;

// The four vertices the shared array buffer starts with: position, then
// texture coordinates.
const GLfloat kShareInitialVertices[20] = {1,  -1, 0, 1, 1, 1,  1,  0, 1, 0,
                                           -1, 1,  0, 0, 0, -1, -1, 0, 0, 1};
// Two triangles, 0-1-2 and 2-3-0, share the diagonal from bottom right to top left and so cover
// the quad. The element type must stay an unsigned byte, because drawQuad passes GL_UNSIGNED_BYTE.
const GLubyte kShareIndices[6] = {0, 1, 2, 2, 3, 0};

// The uniforms' names, in the order of AVGLShareInstance::Uniform.
const char* const kShareUniformNames[AVGLShareInstance::kUniformCount] = {
    "SamplerY",         "SamplerU",           "SamplerV",           "SamplerA",
    "rotateXMatrix",    "rotateYMatrix",      "rotateZMatrix",      "layerBoundsWidth",
    "boundsCoordX",     "boundsCoordY",       "drawType",           "vertexDrawType",
    "displayType",      "yuvType",            "textureRotateMatrix", "textureScaleMatrix",
    "textureBoundsMatrix"};

// The fragment stage's fixed passes, after the general program (no
// prefix): the background, the loading picture, an RGBA picture, three-plane
// YUV, interleaved YUV. The values are the draw, display and YUV types the
// general program would branch on.
const char* const kSharePassPrefixes[] = {
    "",
    "#define FIXED_PASS\n#define FIXED_DRAW_TYPE 1\n#define FIXED_DISPLAY_TYPE 0\n#define FIXED_YUV_TYPE 0\n",
    "#define FIXED_PASS\n#define FIXED_DRAW_TYPE 0\n#define FIXED_DISPLAY_TYPE 2\n#define FIXED_YUV_TYPE 0\n",
    "#define FIXED_PASS\n#define FIXED_DRAW_TYPE 0\n#define FIXED_DISPLAY_TYPE 1\n#define FIXED_YUV_TYPE 0\n",
    "#define FIXED_PASS\n#define FIXED_DRAW_TYPE 0\n#define FIXED_DISPLAY_TYPE 0\n#define FIXED_YUV_TYPE 0\n",
    "#define FIXED_PASS\n#define FIXED_DRAW_TYPE 0\n#define FIXED_DISPLAY_TYPE 0\n#define FIXED_YUV_TYPE 1\n"};
// Positions in passes_, which compileShaders fills in the order of kSharePassPrefixes. Reordering
// either list alone would make passIndex choose the wrong program.
constexpr size_t kShareGeneralPass = 0;
constexpr size_t kShareBackgroundPass = 1;
constexpr size_t kShareLoadingPass = 2;
constexpr size_t kSharePicturePass = 3;
constexpr size_t kShareThreePlanePass = 4;
constexpr size_t kShareInterleavedPass = 5;

// Callers rely on this never returning: shaderText dereferences its optional right after the call,
// and compileShader would otherwise hand back a shader that failed to compile.
[[noreturn]] void shareFail(const std::string& text) {
  plat::ConsoleLog::log(text);
  plat::exitProcess(1);
  // A test's exit handler returns; the build cannot go on either way.
  std::_Exit(1);
}

}  // namespace

// The instance lives on the heap and is never deleted, so no destructor runs at process exit, when
// a GL context may no longer be usable.
AVGLShareInstance& AVGLShareInstance::shareInstance() {
  static AVGLShareInstance* instance = new AVGLShareInstance();
  return *instance;
}

std::vector<uint8_t> AVGLShareInstance::getImageData(const AVGLImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.data == nullptr) return {};
  const size_t n = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> out(n * 4);
  // The picture is RGBA already; premultiply its colours by its alpha.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = image.data + i * 4;
    const unsigned a = s[3];
    // Integer division rounds down: a colour of 200 with alpha 128 gives 25600 / 255 = 100. Alpha
    // 255 leaves the colour unchanged and alpha 0 turns it black. The result never exceeds the
    // alpha, so it fits a byte.
    out[i * 4 + 0] = static_cast<uint8_t>(s[0] * a / 255);
    out[i * 4 + 1] = static_cast<uint8_t>(s[1] * a / 255);
    out[i * 4 + 2] = static_cast<uint8_t>(s[2] * a / 255);
    out[i * 4 + 3] = static_cast<uint8_t>(a);
  }
  return out;
}

bool AVGLShareInstance::makeCurrent() const {
  return context_ && plat::gl::GLContext::setCurrentContext(context_);
}

void AVGLShareInstance::freeLoadingImagePixels() {
  loadingPixels_.clear();
  // clear() alone keeps the vector's capacity; this asks for the memory itself to be given back.
  // The picture's pointer is nulled next because it pointed into this vector, while its width and
  // height stay as they were.
  loadingPixels_.shrink_to_fit();
  loadingImage_.data = nullptr;
}

// The context has to be current before the shaders and buffers are made, since GL calls act on the
// current context. Only the loading picture's step makes no GL calls.
void AVGLShareInstance::initOpenGL() {
  setuploadingImage();
  setupContext();
  compileShaders();
  setupIndices();
  setupVBO();
}

void AVGLShareInstance::setuploadingImage() {
  // No loading artwork is supplied: the loading picture has no pixels.
  AVGLImage artwork;
  loadingPixels_ = getImageData(artwork);
  AVGLImage image;
  image.width = artwork.width;
  image.height = artwork.height;
  // The picture borrows the vector's storage, so loadingPixels_ must not be resized or reassigned
  // without setting this pointer again.
  image.data = loadingPixels_.empty() ? nullptr : loadingPixels_.data();
  image.isFullScreenShow = true;
  image.angle = 0;
  loadingImage_ = image;
}

void AVGLShareInstance::setupContext() {
  context_ = plat::gl::GLContext::create(2);
  if (!context_) shareFail(kShareFailedContext);
  if (!plat::gl::GLContext::setCurrentContext(context_)) shareFail(kShareFailedCurrent);
}

std::string AVGLShareInstance::shaderText(const char* name) {
  std::optional<std::string> path = plat::Bundle::main().pathForResource(name, kShareShaderType);
  std::optional<std::string> text;
  std::string error;
  if (path) text = plat::FileManager::contentsOfFile(*path, &error);
  if (!text) {
    // The reading error's description; a resource the bundle lacks has
    // no path to read.
    const std::string reason =
        path ? error
             : plat::text::format("The file \"%s.%s\" couldn't be opened because there is no such file.",
                                  name, kShareShaderType);
    shareFail(plat::text::format(kShareErrorLoadingShader, reason.c_str()));
  }
  return *text;
}

// GL joins the two strings in order, so the prefix's defines are in force before the shader text
// is preprocessed. An empty prefix compiles the text as it stands. A failed compile ends the
// process with at most 255 characters of the driver's log.
unsigned AVGLShareInstance::compileShader(const std::string& text, const char* prefix, unsigned type) {
  const GLuint handle = glCreateShader(type);
  const GLchar* sources[2] = {prefix, text.c_str()};
  const GLint lengths[2] = {static_cast<GLint>(std::strlen(prefix)), static_cast<GLint>(text.size())};
  glShaderSource(handle, 2, sources, lengths);
  glCompileShader(handle);
  GLint ok = 0;
  glGetShaderiv(handle, GL_COMPILE_STATUS, &ok);
  if (ok == GL_FALSE) {
    GLchar log[kShareInfoLogLength] = {0};
    glGetShaderInfoLog(handle, sizeof log, nullptr, log);
    shareFail(log);
  }
  return handle;
}

void AVGLShareInstance::compileShaders() {
  // One vertex shader object serves all the programs; only the fragment stage differs between
  // passes.
  vertexShaderHandle_ = compileShader(shaderText(kShareVertexShader), "", GL_VERTEX_SHADER);
  const std::string fragment = shaderText(kShareFragmentShader);
  passes_.clear();
  for (const char* prefix : kSharePassPrefixes) {
    PassProgram pass;
    pass.fragment = compileShader(fragment, prefix, GL_FRAGMENT_SHADER);
    pass.handle = glCreateProgram();
    glAttachShader(pass.handle, vertexShaderHandle_);
    glAttachShader(pass.handle, pass.fragment);
    // One attribute layout for every program: the views point the
    // attributes once, whichever program draws.
    glBindAttribLocation(pass.handle, 0, "position");
    glBindAttribLocation(pass.handle, 1, "textureCoordinate");
    // Attribute bindings take effect only at linking, so both glBindAttribLocation calls must come
    // before this one.
    glLinkProgram(pass.handle);
    GLint ok = 0;
    glGetProgramiv(pass.handle, GL_LINK_STATUS, &ok);
    if (ok == GL_FALSE) {
      GLchar log[kShareInfoLogLength] = {0};
      glGetProgramInfoLog(pass.handle, sizeof log, nullptr, log);
      shareFail(log);
    }
    for (int u = 0; u < kUniformCount; ++u) {
      // A uniform that the linked program does not use has location -1. That is expected for the
      // fixed passes, and drawQuad skips such entries.
      pass.locations[u] = glGetUniformLocation(pass.handle, kShareUniformNames[u]);
    }
    passes_.push_back(pass);
  }
  // Newly linked programs hold zero in every uniform, so the recorded values are dropped to match.
  // Values set before a build therefore do not carry over and have to be set again.
  uniforms_ = {};
  fragmentShaderHandle_ = passes_[kShareGeneralPass].fragment;
  programHandle_ = passes_[kShareGeneralPass].handle;
  glUseProgram(programHandle_);
  programInUse_ = programHandle_;
  const GLuint p = programHandle_;
  positionAttributeLocation_ = static_cast<unsigned>(glGetAttribLocation(p, "position"));
  texCoordAttributeLocation_ = static_cast<unsigned>(glGetAttribLocation(p, "textureCoordinate"));
  const std::array<int, kUniformCount>& at = passes_[kShareGeneralPass].locations;
  textureUniforms_.reset(new unsigned[4]);
  // Relies on the four sampler entries being consecutive in the Uniform enum, in the order Y, U,
  // V, A.
  for (int i = 0; i < 4; ++i) textureUniforms_[i] = static_cast<unsigned>(at[kSamplerY + i]);
}

// Copies n floats, at most the 16 that UniformValue holds; f may be null when n is 0. No GL call
// is made here, so no program needs to be in use.
void AVGLShareInstance::setUniform(Uniform uniform, int kind, int i, const float* f, int n) {
  UniformValue& value = uniforms_[uniform];
  value.kind = kind;
  value.i = i;
  for (int k = 0; k < n; ++k) value.f[k] = f[k];
  // The version rises even when the value is unchanged, and the first one is 1. A new program's
  // uploaded entries are 0, so every value that has been set counts as unseen by it.
  value.version = ++uniformVersion_;
}

void AVGLShareInstance::setUniform1i(Uniform uniform, int value) { setUniform(uniform, 1, value, nullptr, 0); }

void AVGLShareInstance::setUniform1f(Uniform uniform, float value) { setUniform(uniform, 2, 0, &value, 1); }

void AVGLShareInstance::setUniformMatrix2(Uniform uniform, const float* matrix) {
  setUniform(uniform, 3, 0, matrix, 4);
}

void AVGLShareInstance::setUniformMatrix4(Uniform uniform, const float* matrix) {
  setUniform(uniform, 4, 0, matrix, 16);
}

// The draw type is tested first: with draw type 1 the background program is chosen whatever the
// display type. Draw type 0, display type 0 and YUV type 1 give the interleaved program. A display
// type outside 0 to 2 falls back to the general program, which branches at run time.
size_t AVGLShareInstance::passIndex() const {
  // An unset uniform is 0, as in a freshly linked program.
  if (uniforms_[kDrawType].i == 1) return kShareBackgroundPass;
  switch (uniforms_[kDisplayType].i) {
    case 2:
      return kShareLoadingPass;
    case 1:
      return kSharePicturePass;
    case 0:
      return uniforms_[kYuvType].i == 0 ? kShareThreePlanePass : kShareInterleavedPass;
    default:
      return kShareGeneralPass;
  }
}

unsigned AVGLShareInstance::generalLocation(int uniform) const {
  // -1 becomes the largest unsigned value and turns back into -1 when passed as a GLint, a
  // location glUniform calls silently ignore.
  return static_cast<unsigned>(passes_.empty() ? -1 : passes_[kShareGeneralPass].locations[uniform]);
}

unsigned AVGLShareInstance::programForCurrentPass() const {
  return passes_.empty() ? 0 : passes_[passIndex()].handle;
}

// Needs the shared context current, with the index buffer bound and the attributes pointed at
// vertex data by the caller. programInUse_ mirrors GL's current program to avoid redundant
// switches, so a glUseProgram call elsewhere would make it stale.
void AVGLShareInstance::drawQuad() {
  if (passes_.empty()) return;
  PassProgram& pass = passes_[passIndex()];
  if (programInUse_ != pass.handle) {
    glUseProgram(pass.handle);
    programInUse_ = pass.handle;
  }
  for (int u = 0; u < kUniformCount; ++u) {
    const UniformValue& value = uniforms_[u];
    // Each program tracks its own uploads. If a uniform gets version 7 while the background draws,
    // the picture program, still at version 3, receives it at its own next draw. Unset values are
    // skipped because the program already holds zero.
    if (value.kind == 0 || pass.uploaded[u] == value.version) continue;
    // Recorded before the location is checked, so a uniform this program lacks is passed over by
    // the version test until it is set again.
    pass.uploaded[u] = value.version;
    const GLint at = pass.locations[u];
    if (at < 0) continue;
    switch (value.kind) {
      case 1:
        glUniform1i(at, value.i);
        break;
      case 2:
        glUniform1f(at, value.f[0]);
        break;
      case 3:
        glUniformMatrix2fv(at, 1, GL_FALSE, value.f);
        break;
      default:
        glUniformMatrix4fv(at, 1, GL_FALSE, value.f);
        break;
    }
  }
  // The null pointer means offset 0 in the bound element array buffer. setupIndices leaves that
  // binding at 0, so the buffer must be bound again before drawing.
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
}

void AVGLShareInstance::setupIndices() {
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kShareIndices, kShareIndices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void AVGLShareInstance::setupVBO() {
  glGenBuffers(1, &vetexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vetexBuffer_);
  // Four vertices of five floats, 80 bytes in all, in the same layout as AVGLRenderView::Vertex.
  glBufferData(GL_ARRAY_BUFFER, sizeof kShareInitialVertices, kShareInitialVertices,
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void AVGLShareInstance::destroyOpenGL() {
  // The GL objects belong to the context: delete them while it is current,
  // then let the context go.
  const bool current = context_ && plat::gl::GLContext::currentContext() == context_;
  // GL names are meaningful only within their own context, so with another context current these
  // deletes could hit unrelated objects; they are skipped then.
  if (current) {
    // A program still in use is only marked for deletion, so it is released first. Likewise, a
    // shader is freed only once it is detached from every program, which is why the shared vertex
    // shader is deleted after the loop.
    glUseProgram(0);
    for (const PassProgram& pass : passes_) {
      glDetachShader(pass.handle, vertexShaderHandle_);
      glDetachShader(pass.handle, pass.fragment);
      glDeleteShader(pass.fragment);
      glDeleteProgram(pass.handle);
    }
    glDeleteShader(vertexShaderHandle_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &vetexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    plat::gl::GLContext::setCurrentContext(nullptr);
  }
  context_.reset();
  textureUniforms_.reset();
  // With no passes left, drawQuad returns at once and generalLocation reports -1 until the next
  // initOpenGL.
  passes_.clear();
  uniforms_ = {};
  programInUse_ = 0;
  plat::ConsoleLog::log(kShareTornDown);
  programHandle_ = vertexShaderHandle_ = fragmentShaderHandle_ = 0;
  vetexBuffer_ = indexBuffer_ = 0;
}
