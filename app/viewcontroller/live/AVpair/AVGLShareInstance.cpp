#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"

#include <GLES2/gl2.h>

#include <cstdlib>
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
const GLubyte kShareIndices[6] = {0, 1, 2, 2, 3, 0};

[[noreturn]] void shareFail(const std::string& text) {
  plat::ConsoleLog::log(text);
  plat::exitProcess(1);
  // A test's exit handler returns; the build cannot go on either way.
  std::_Exit(1);
}

}  // namespace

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
  loadingPixels_.shrink_to_fit();
  loadingImage_.data = nullptr;
}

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

unsigned AVGLShareInstance::compileShader(const char* name, unsigned type) {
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
  const GLuint handle = glCreateShader(type);
  const GLchar* source = text->c_str();
  const GLint length = static_cast<GLint>(text->size());
  glShaderSource(handle, 1, &source, &length);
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
  vertexShaderHandle_ = compileShader(kShareVertexShader, GL_VERTEX_SHADER);
  fragmentShaderHandle_ = compileShader(kShareFragmentShader, GL_FRAGMENT_SHADER);
  programHandle_ = glCreateProgram();
  glAttachShader(programHandle_, vertexShaderHandle_);
  glAttachShader(programHandle_, fragmentShaderHandle_);
  glLinkProgram(programHandle_);
  GLint ok = 0;
  glGetProgramiv(programHandle_, GL_LINK_STATUS, &ok);
  if (ok == GL_FALSE) {
    GLchar log[kShareInfoLogLength] = {0};
    glGetProgramInfoLog(programHandle_, sizeof log, nullptr, log);
    shareFail(log);
  }
  glUseProgram(programHandle_);
  const GLuint p = programHandle_;
  positionAttributeLocation_ = static_cast<unsigned>(glGetAttribLocation(p, "position"));
  texCoordAttributeLocation_ = static_cast<unsigned>(glGetAttribLocation(p, "textureCoordinate"));
  textureUniforms_.reset(new unsigned[4]);
  textureUniforms_[0] = static_cast<unsigned>(glGetUniformLocation(p, "SamplerY"));
  textureUniforms_[1] = static_cast<unsigned>(glGetUniformLocation(p, "SamplerU"));
  textureUniforms_[2] = static_cast<unsigned>(glGetUniformLocation(p, "SamplerV"));
  textureUniforms_[3] = static_cast<unsigned>(glGetUniformLocation(p, "SamplerA"));
  auto loc = [p](const char* n) { return static_cast<unsigned>(glGetUniformLocation(p, n)); };
  rotateXMatrixUniform_ = loc("rotateXMatrix");
  rotateYMatrixUniform_ = loc("rotateYMatrix");
  rotateZMatrixUniform_ = loc("rotateZMatrix");
  boundsUniform_ = loc("layerBoundsWidth");
  boundsCoordXUniform_ = loc("boundsCoordX");
  boundsCoordYUniform_ = loc("boundsCoordY");
  drawTypeUniform_ = loc("drawType");
  vertexDrawTypeUniform_ = loc("vertexDrawType");
  displayType_ = loc("displayType");
  yuvTypeUniform_ = loc("yuvType");
  textureRotateUinform_ = loc("textureRotateMatrix");
  textureScaleUniform_ = loc("textureScaleMatrix");
  textureBoundsUniform_ = loc("textureBoundsMatrix");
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
  glBufferData(GL_ARRAY_BUFFER, sizeof kShareInitialVertices, kShareInitialVertices,
               GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void AVGLShareInstance::destroyOpenGL() {
  // The GL objects belong to the context: delete them while it is current,
  // then let the context go.
  const bool current = context_ && plat::gl::GLContext::currentContext() == context_;
  if (current) {
    glUseProgram(0);
    glDetachShader(programHandle_, vertexShaderHandle_);
    glDetachShader(programHandle_, fragmentShaderHandle_);
    glDeleteShader(vertexShaderHandle_);
    glDeleteShader(fragmentShaderHandle_);
    glDeleteProgram(programHandle_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &vetexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    plat::gl::GLContext::setCurrentContext(nullptr);
  }
  context_.reset();
  textureUniforms_.reset();
  plat::ConsoleLog::log(kShareTornDown);
  programHandle_ = vertexShaderHandle_ = fragmentShaderHandle_ = 0;
  vetexBuffer_ = indexBuffer_ = 0;
}
