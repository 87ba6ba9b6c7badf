/*
 * Draws off screen through EGL and hands the result to the layer tree as a bitmap. One display and
 * configuration serve the whole process; create() adds a context with its own tiny surface, and
 * setCurrentContext binds it to the calling thread. A bound render buffer then gets its storage
 * from renderbufferStorageFromLayer, which fixes the pixel size, scale and target layer that
 * presentRenderbuffer uses for the frames after it. Both calls fail unless this object's context
 * is the one EGL has current.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace plat::gl {

namespace {

// The process's one EGL display, initialised on first use and kept.
struct GlDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
  bool ok = false;
};

// Set up once, even with several threads arriving together. A failed set-up is kept too: ok stays
// false and create() returns null from then on.
const GlDisplay& glDisplay() {
  static const GlDisplay d = [] {
    GlDisplay out;
    // Without a display this asks for the client extensions; a null answer means EGL cannot list
    // them, and the default display is tried.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (ext != nullptr && std::strstr(ext, "EGL_MESA_platform_surfaceless") != nullptr) {
      auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
          eglGetProcAddress("eglGetPlatformDisplayEXT"));
      if (getPlatformDisplay != nullptr) {
        out.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      }
    }
    EGLint major = 0, minor = 0;
    if (out.display == EGL_NO_DISPLAY || !eglInitialize(out.display, &major, &minor)) {
      out.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (out.display == EGL_NO_DISPLAY || !eglInitialize(out.display, &major, &minor)) return out;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return out;
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                              EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(out.display, attribs, &out.config, 1, &count) || count < 1) return out;
    out.ok = true;
    return out;
  }();
  return d;
}

// The context current on this thread, as this layer made it current.
thread_local std::weak_ptr<GLContext> tlsCurrent;

}  // namespace

struct GLContext::Egl {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

std::shared_ptr<GLContext> GLContext::create(int apiVersion) {
  if (apiVersion != 2) return nullptr;
  const GlDisplay& d = glDisplay();
  if (!d.ok) return nullptr;
  const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext ctx = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, ctxAttribs);
  if (ctx == EGL_NO_CONTEXT) return nullptr;
  // EGL is given a surface to make the context current with; the drawing goes into frame buffers,
  // so one pixel will do.
  const EGLint surfAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(d.display, d.config, surfAttribs);
  if (surface == EGL_NO_SURFACE) {
    eglDestroyContext(d.display, ctx);
    return nullptr;
  }
  std::shared_ptr<GLContext> out(new GLContext());
  out->egl_ = std::make_unique<Egl>();
  out->egl_->context = ctx;
  out->egl_->surface = surface;
  return out;
}

GLContext::~GLContext() {
  if (!egl_) return;
  const GlDisplay& d = glDisplay();
  // EGL puts off destroying a context while it is current, so it is released from this thread
  // first.
  if (eglGetCurrentContext() == egl_->context) {
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroySurface(d.display, egl_->surface);
  eglDestroyContext(d.display, egl_->context);
}

bool GLContext::setCurrentContext(const std::shared_ptr<GLContext>& context) {
  const GlDisplay& d = glDisplay();
  if (!context) {
    tlsCurrent.reset();
    if (!d.ok) return true;
    return eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
  }
  if (!d.ok || !context->egl_) return false;
  if (eglMakeCurrent(d.display, context->egl_->surface, context->egl_->surface,
                     context->egl_->context) != EGL_TRUE) {
    return false;
  }
  // Remembered once EGL has agreed, so a refusal leaves the earlier context recorded. The weak
  // pointer does not keep the context alive.
  tlsCurrent = context;
  return true;
}

std::shared_ptr<GLContext> GLContext::currentContext() {
  std::shared_ptr<GLContext> c = tlsCurrent.lock();
  // Another party may have changed the EGL context behind this layer.
  if (c && eglGetCurrentContext() != c->egl_->context) return nullptr;
  return c;
}

bool GLContext::renderbufferStorageFromLayer(const std::shared_ptr<plat::ui::Layer>& layer,
                                             double scale) {
  if (!layer || eglGetCurrentContext() != egl_->context) return false;
  const plat::ui::Rect b = layer->bounds();
  // Rounded to the nearest pixel: a width of 33.3 at scale 3 gives 99.9 and so 100.
  const int w = static_cast<int>(std::lround(b.size.width * scale));
  const int h = static_cast<int>(std::lround(b.size.height * scale));
  if (w <= 0 || h <= 0) return false;
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
  if (glGetError() != GL_NO_ERROR) return false;
  layer_ = layer;
  width_ = w;
  height_ = h;
  scale_ = scale > 0 ? scale : 1;
  return true;
}

bool GLContext::presentRenderbuffer(bool opaque) {
  std::shared_ptr<plat::ui::Layer> layer = layer_.lock();
  if (!layer || width_ <= 0 || height_ <= 0 || eglGetCurrentContext() != egl_->context) {
    return false;
  }
  // Widening to size_t before multiplying keeps a large frame from overflowing int. At an
  // unchanged size the vector reuses its memory.
  readback_.resize(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
  if (glGetError() != GL_NO_ERROR) return false;
  auto image = std::make_shared<plat::ui::Image>(width_, height_, scale_);
  std::vector<uint32_t>& px = image->mutablePixels();
  // GL rows run bottom-up; the bitmap's top-down. The video views present
  // twenty frames a second, so each case has a loop of its own.
  for (int y = 0; y < height_; ++y) {
    // With a height of 4, bitmap row 0 comes from GL row 3 and bitmap row 3 from GL row 0.
    const uint8_t* src = readback_.data() + static_cast<size_t>(height_ - 1 - y) * width_ * 4;
    uint32_t* dst = px.data() + static_cast<size_t>(y) * width_;
    if (opaque) {
      for (int x = 0; x < width_; ++x, src += 4) {
        // Pixels are packed as 0xAARRGGBB, and the alpha read back is ignored.
        dst[x] = 0xFF000000u | (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) | src[2];
      }
    } else {
      for (int x = 0; x < width_; ++x, src += 4) {
        // Colours are multiplied by alpha, rounding down: red 200 at alpha 128 becomes 200 * 128 /
        // 255 = 100.
        const uint32_t a = src[3];
        dst[x] = (a << 24) | ((src[0] * a / 255u) << 16) | ((src[1] * a / 255u) << 8) | (src[2] * a / 255u);
      }
    }
  }
  // The image is a new one for each frame, so contents given to the layer earlier are not
  // overwritten.
  layer->setContents(std::move(image));
  return true;
}

}  // namespace plat::gl
