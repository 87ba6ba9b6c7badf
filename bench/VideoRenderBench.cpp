// The lesson's video drawing: 640 × 480 three-plane frames through the
// frame dispatcher (which uploads them into the remote render view), an
// own camera picture of the same size (two planes) into the "master" view,
// and one drawing tick of a container with both views, which draws
// background and picture of each and reads the drawing back into the
// container's layer.
//
// Floor: the same planes uploaded with bare GL calls into textures of its
// own and one quad drawn with the same program into a frame buffer of the
// same size, finished (glFinish), without the read-back.
//
// Best of short rounds, the two taking turns; milliseconds per frame and
// the ratio. Mesa's software rasteriser here.
//
//   video_render_bench [frames per round (10)] [rounds (5)]
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVGLShareInstance.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "bench/BenchTiming.h"
#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/ui/Screen.h"

namespace videorenderbench {

constexpr int kW = 640;
constexpr int kH = 480;

}  // namespace videorenderbench

int main(int argc, char** argv) {
  using namespace videorenderbench;
  benchtiming::printFloor(
      "the same planes uploaded with bare GL calls and one quad drawn with the same program, "
      "finished, no read-back");
  const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
  plat::MainLoop::main().bindToCurrentThread();

  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto container = std::make_shared<AVGLBaseView>(screen);
  container->initOpenGL();
  auto remote = AVGLRenderView::initWithFrame(screen);
  auto master = AVGLRenderView::initWithFrame(plat::ui::Rect(screen.width() - 110, 20, 100, 140));
  container->addSubview(remote, "peer1");
  container->addSubview(master, "master");
  container->startDisplay();
  AVSingleFrameDispatcher dispatcher;
  dispatcher.setImageView(container);

  std::vector<uint8_t> i420(kW * kH * 3 / 2);
  for (size_t i = 0; i < i420.size(); ++i) i420[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> nv12(kW * kH * 3 / 2, 0x80);
  HVXVideoFrame frame;
  frame.identifier = "peer";
  frame.data = i420.data();
  frame.dataSize = static_cast<uint32_t>(i420.size());
  frame.frameDesc = {kW, kH, 1, 1, 0};
  AVGLImage own;
  own.width = kW;
  own.height = kH;
  own.data = nv12.data();
  own.angle = 270;
  own.isFullScreenShow = true;
  own.viewStatus = kAVGLViewStatusYUV;

  // The floor's own textures and frame buffer of the container's size.
  AVGLShareInstance& share = AVGLShareInstance::shareInstance();
  const double scale = plat::ui::Screen::mainScreen().scale();
  const int fbw = static_cast<int>(screen.width() * scale);
  const int fbh = static_cast<int>(screen.height() * scale);
  GLuint tex[3], rb, fb;
  glGenTextures(3, tex);
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, fbw, fbh);
  glGenFramebuffers(1, &fb);
  auto upload = [](GLuint t, const uint8_t* p, int w, int h, GLenum format) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, p);
  };
  auto floorFrame = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    glViewport(0, 0, fbw, fbh);
    upload(tex[0], i420.data(), kW, kH, GL_LUMINANCE);
    upload(tex[1], i420.data() + kW * kH, kW / 2, kH / 2, GL_LUMINANCE);
    upload(tex[2], i420.data() + kW * kH * 5 / 4, kW / 2, kH / 2, GL_LUMINANCE);
    glBindBuffer(GL_ARRAY_BUFFER, share.vetexBuffer());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, share.indexBuffer());
    glVertexAttribPointer(share.positionAttributeLocation(), 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(share.positionAttributeLocation());
    glVertexAttribPointer(share.texCoordAttributeLocation(), 2, GL_FLOAT, GL_FALSE, 20,
                          reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(share.texCoordAttributeLocation());
    glUniform1i(static_cast<GLint>(share.drawTypeUniform()), 0);
    glUniform1i(static_cast<GLint>(share.displayType()), 0);
    glUniform1i(static_cast<GLint>(share.yuvTypeUniform()), 0);
    for (int i = 0; i < 3; ++i) {
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, tex[i]);
      glUniform1i(static_cast<GLint>(share.textureUniforms()[i]), i);
    }
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
    glFinish();
  };
  auto oursFrame = [&] {
    dispatcher.dispatchVideoFrame(frame, false);
    master->setImage(own);
    container->display();
  };
  const std::vector<double> best = benchtiming::bestMicros(rounds, frames, {oursFrame, floorFrame});
  std::printf("%-34s %8.2f ms/frame  floor %8.2f ms/frame  ratio %6.2f\n",
              "dispatch, setImage, one tick", best[0] / 1000, best[1] / 1000,
              best[1] > 0 ? best[0] / best[1] : 0.0);
  container->stopDisplay();
  container->destroyOpenGL();
  return 0;
}
