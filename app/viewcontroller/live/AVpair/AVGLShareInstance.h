// AVGLShareInstance: the process's one OpenGL ES 2.0 context and shader
// program of the video views, with the program's attribute and uniform
// locations, the shared vertex and index buffers and the loading picture.
// Beside the general program it builds one program per kind of pass (the
// background, the loading picture, an RGBA picture, three-plane and
// interleaved YUV) from the same sources with that pass fixed, so that a
// software rasteriser runs only the pass's own branch for each pixel. The
// render views set uniforms through setUniform*, which keeps each value, and
// draw through drawQuad, which picks the program for the pass the values
// describe and gives it the values it has not had yet: every program sees
// the same uniform state the general one would.
// Every video container builds it when it sets up its drawing and tears it
// down with its drawing; render views draw with it. A failure to build ends
// the process (status 1) after logging why. Made on first use, never
// released; main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVGLImage.h"

namespace plat::gl {
class GLContext;
}

class AVGLShareInstance {
 public:
  static AVGLShareInstance& shareInstance();

  // Builds the loading picture, a new current context, the program with
  // its locations and both buffers (each call anew).
  void initOpenGL();
  // Releases the context (none current afterwards), the sampler locations,
  // the program, its shaders and the buffers.
  void destroyOpenGL();
  // The picture drawn into a new buffer of width × height × 4 bytes, RGBA
  // with premultiplied alpha; empty for a picture without pixels.
  static std::vector<uint8_t> getImageData(const AVGLImage& image);

  const std::shared_ptr<plat::gl::GLContext>& context() const { return context_; }
  void setContext(std::shared_ptr<plat::gl::GLContext> c) { context_ = std::move(c); }
  // Makes the context current; false without a context or when refused.
  bool makeCurrent() const;

  unsigned programHandle() const { return programHandle_; }
  void setProgramHandle(unsigned v) { programHandle_ = v; }
  unsigned vertexShaderHandle() const { return vertexShaderHandle_; }
  void setVertexShaderHandle(unsigned v) { vertexShaderHandle_ = v; }
  unsigned fragmentShaderHandle() const { return fragmentShaderHandle_; }
  void setFragmentShaderHandle(unsigned v) { fragmentShaderHandle_ = v; }
  unsigned positionAttributeLocation() const { return positionAttributeLocation_; }
  void setPositionAttributeLocation(unsigned v) { positionAttributeLocation_ = v; }
  unsigned texCoordAttributeLocation() const { return texCoordAttributeLocation_; }
  void setTexCoordAttributeLocation(unsigned v) { texCoordAttributeLocation_ = v; }
  // The four sampler locations "SamplerY", "SamplerU", "SamplerV",
  // "SamplerA"; null before building and after tearing down.
  unsigned* textureUniforms() const { return textureUniforms_.get(); }
  unsigned rotateXMatrixUniform() const { return generalLocation(kRotateXMatrix); }
  unsigned rotateYMatrixUniform() const { return generalLocation(kRotateYMatrix); }
  unsigned rotateZMatrixUniform() const { return generalLocation(kRotateZMatrix); }
  unsigned boundsUniform() const { return generalLocation(kLayerBoundsWidth); }
  unsigned boundsCoordXUniform() const { return generalLocation(kBoundsCoordX); }
  unsigned boundsCoordYUniform() const { return generalLocation(kBoundsCoordY); }
  unsigned drawTypeUniform() const { return generalLocation(kDrawType); }
  unsigned vertexDrawTypeUniform() const { return generalLocation(kVertexDrawType); }
  unsigned displayType() const { return generalLocation(kDisplayType); }
  unsigned yuvTypeUniform() const { return generalLocation(kYuvType); }
  unsigned textureRotateUinform() const { return generalLocation(kTextureRotateMatrix); }
  unsigned textureScaleUniform() const { return generalLocation(kTextureScaleMatrix); }
  unsigned textureBoundsUniform() const { return generalLocation(kTextureBoundsMatrix); }
  unsigned vetexBuffer() const { return vetexBuffer_; }
  void setVetexBuffer(unsigned v) { vetexBuffer_ = v; }
  unsigned indexBuffer() const { return indexBuffer_; }
  void setIndexBuffer(unsigned v) { indexBuffer_ = v; }
  // The program's uniforms, in the order of the sampler locations first.
  enum Uniform : int {
    kSamplerY,
    kSamplerU,
    kSamplerV,
    kSamplerA,
    kRotateXMatrix,
    kRotateYMatrix,
    kRotateZMatrix,
    kLayerBoundsWidth,
    kBoundsCoordX,
    kBoundsCoordY,
    kDrawType,
    kVertexDrawType,
    kDisplayType,
    kYuvType,
    kTextureRotateMatrix,
    kTextureScaleMatrix,
    kTextureBoundsMatrix,
    kUniformCount
  };
  void setUniform1i(Uniform uniform, int value);
  void setUniform1f(Uniform uniform, float value);
  void setUniformMatrix2(Uniform uniform, const float* matrix);
  void setUniformMatrix4(Uniform uniform, const float* matrix);
  // Draws the six indices of the bound buffers with the program of the
  // pass the uniforms describe; nothing before building.
  void drawQuad();
  // The program drawQuad would use now (the general one when the uniforms
  // describe no fixed pass).
  unsigned programForCurrentPass() const;

  // The loading picture (RGBA); its pixels live in `loadingPixels`.
  const AVGLImage& loadingImage() const { return loadingImage_; }
  void setLoadingImage(const AVGLImage& image) { loadingImage_ = image; }
  // Frees the loading picture's pixels and leaves it without any.
  void freeLoadingImagePixels();

 private:
  AVGLShareInstance() = default;
  void setuploadingImage();
  void setupContext();
  void compileShaders();
  static std::string shaderText(const char* name);
  static unsigned compileShader(const std::string& text, const char* prefix, unsigned type);
  struct UniformValue {
    int kind = 0;  // 0 unset, 1 int, 2 float, 3 2×2 matrix, 4 4×4 matrix
    int i = 0;
    float f[16] = {};
    uint64_t version = 0;
  };
  struct PassProgram {
    unsigned handle = 0;
    unsigned fragment = 0;
    std::array<int, kUniformCount> locations{};
    std::array<uint64_t, kUniformCount> uploaded{};
  };
  size_t passIndex() const;
  // The general program's location of `uniform` (-1 before building).
  unsigned generalLocation(int uniform) const;
  void setUniform(Uniform uniform, int kind, int i, const float* f, int n);
  void setupIndices();
  void setupVBO();

  std::shared_ptr<plat::gl::GLContext> context_;
  unsigned programHandle_ = 0;
  unsigned vertexShaderHandle_ = 0;
  unsigned fragmentShaderHandle_ = 0;
  unsigned positionAttributeLocation_ = 0;
  unsigned texCoordAttributeLocation_ = 0;
  std::unique_ptr<unsigned[]> textureUniforms_;
  unsigned vetexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  AVGLImage loadingImage_;
  std::vector<uint8_t> loadingPixels_;
  std::array<UniformValue, kUniformCount> uniforms_{};
  uint64_t uniformVersion_ = 0;
  // [0] is the general program, the others its fixed passes.
  std::vector<PassProgram> passes_;
  unsigned programInUse_ = 0;
};
