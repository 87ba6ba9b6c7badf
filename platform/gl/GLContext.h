// GLContext: an OpenGL ES 2.0 rendering context, as the phone's graphics
// framework hands one to a view: created for an API version, made current
// on the calling thread, and able to give a colour render buffer the storage
// of a layer and to present that render buffer into the layer.
//
// Contexts run on EGL (a surfaceless display when Mesa offers one, else the
// default display) with a 1 × 1 pixel-buffer surface; all drawing goes into
// frame buffers. Presenting reads the bound frame buffer back and makes the
// pixels the layer's contents, so that the view tree's pictures show the
// drawing. Main thread only (the context is current on one thread).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::ui {
class Layer;
}

namespace plat::gl {

class GLContext {
 public:
  // A new context for OpenGL ES `apiVersion` (only 2 is offered); null
  // when EGL has no display, configuration or context for it.
  static std::shared_ptr<GLContext> create(int apiVersion);
  // Makes `context` current (null: none). False when EGL refuses.
  static bool setCurrentContext(const std::shared_ptr<GLContext>& context);
  // The context made current last on this thread, or null.
  static std::shared_ptr<GLContext> currentContext();

  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  // Gives the render buffer bound now storage of the layer's bounds times
  // `scale` pixels (8 bits a channel, RGBA) and remembers the layer as its
  // drawable. False without a current context of this object or for an
  // empty size.
  bool renderbufferStorageFromLayer(const std::shared_ptr<plat::ui::Layer>& layer, double scale);
  // Reads the bound frame buffer (the size given by the last storage) and
  // sets it as the drawable layer's contents. An opaque drawable shows full
  // alpha, as a screen shows an opaque layer; otherwise alpha is kept.
  // False without a drawable or current context.
  bool presentRenderbuffer(bool opaque);

  // Pixel size of the drawable storage.
  int drawableWidth() const { return width_; }
  int drawableHeight() const { return height_; }

 private:
  GLContext() = default;
  struct Egl;
  std::unique_ptr<Egl> egl_;
  std::weak_ptr<plat::ui::Layer> layer_;
  int width_ = 0;
  int height_ = 0;
  double scale_ = 1;
  // The last read-back frame, kept so a frame reuses its storage.
  std::vector<uint8_t> readback_;
};

}  // namespace plat::gl
