// tavolen-web-renderer: the web view's page process. It lays out and draws
// the one page the application hands it, and nothing else: the engine
// (litehtml over gumbo, the text engine, cairo) runs here so that a page
// that costs too much or crashes the engine ends this process only.
//
// It is started by the web view (platform/ui/web/WebRenderer.cpp) with its
// socket as descriptor 3 (a SOCK_SEQPACKET socket pair), readies the engine,
// confines itself (RendererConfinement.h), tells it is ready and then
// answers the requests of WebWire.h until the application closes the
// socket. Its budget is the application's to watch; it sets a limit of CPU
// time of its own only as a backstop (--cpu-seconds: the most one batch of
// requests may take, doubled); --scale is the screen's, which it readies
// its glyphs at; --ready-tiles how many tiles' shared memory it readies
// for the page's first answer.
//
// `tavolen-web-renderer --check-confinement FILE` confines itself and checks
// that a socket and a writing opening of FILE are refused and that FILE
// still reads: exit 0 when so.
#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/web/engine/WebCharset.h"
#include "platform/ui/web/engine/WebDocument.h"
#include "platform/ui/web/engine/WebPageSession.h"
#include "platform/ui/web/renderer/RendererConfinement.h"
#include "platform/ui/web/wire/WebChannel.h"

namespace {
namespace renderermain {

namespace ui = plat::ui;
namespace wire = plat::ui::webwire;

constexpr int kSocket = 3;

// What the engine loads once (the text engine's faces at the sizes pages
// set most, the glyphs of Latin text drawn at the screen's scale, the
// engine's own style sheet, the character set converters), done before
// confinement and before the process says it is ready, with no page's
// bytes: nothing a page sends reaches them unconfined, and a page does
// not wait for them.
void warmUp(double scale) {
  std::string letters;
  for (char c = ' '; c < 127; ++c) {
    if (c != '<' && c != '>' && c != '&') letters += c;
  }
  std::string sample = "<html><body>";
  for (const char* tag : {"h1", "h2", "h3", "h4", "p", "small", "b"}) {
    sample += std::string("<") + tag + ">" + letters + "</" + tag + ">";
  }
  for (int size = 10; size <= 24; ++size) {
    sample += "<p style=\"font-size:" + std::to_string(size) + "px\">" + letters + " <b>" + letters + "</b></p>";
  }
  sample += "</body></html>";
  ui::WebDocument page(sample, "about:blank", nullptr);
  const ui::Size size = page.layout({320, 480});
  // Drawn tile by tile, as a page is.
  for (const wire::TileKey& key : wire::tilesMeeting(ui::Rect(ui::Point(), size), size)) {
    const ui::Rect area = wire::tileRect(key, size);
    ui::GraphicsContext context(area.size, true, scale);
    context.translate(-area.x(), -area.y());
    page.draw(context, area);
  }
  (void)ui::webcharset::toUtf8("caf\xE9", "windows-1252");
}

// The CPU seconds this process has used.
double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The backstop: the process ends (SIGXCPU) if one batch takes more than
// `allowed` seconds of CPU time.
void allowFromNow(double allowed) {
  if (allowed <= 0) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_CPU, &limit) != 0) return;
  limit.rlim_cur = static_cast<rlim_t>(std::ceil(cpuSeconds() + allowed));
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_CPU, &limit);
}

bool sendAnswer(wire::Kind kind, const std::string& body,
                const std::vector<std::shared_ptr<wire::SharedPixels>>& pixels = {}) {
  wire::Outgoing message;
  return wire::Outgoing::make(kind, body, &message, pixels) && wire::send(kSocket, message, true) == wire::Sent::Done;
}

int serve(double backstop) {
  ui::WebPageSession session;
  if (!sendAnswer(wire::Kind::Ready, wire::encode(wire::Ready{}))) return 0;
  for (;;) {
    wire::Packet packet;
    wire::Received got = wire::receive(kSocket, &packet, wire::kLargestRequest, true);
    if (got == wire::Received::Closed) return 0;
    if (got != wire::Received::Got) return 2;
    allowFromNow(backstop);
    // What came meanwhile is taken in with it: one layout for them all.
    do {
      if (!session.take(packet.kind, packet.body)) return 3;
      got = wire::receive(kSocket, &packet, wire::kLargestRequest, false);
    } while (got == wire::Received::Got);
    if (got == wire::Received::Closed) return 0;
    if (got == wire::Received::Broken) return 2;
    bool sent = true;
    session.answer([&sent](ui::WebPageSession::Answer answer) {
      sent = sendAnswer(answer.kind, answer.body, answer.pixels);
      return sent;
    });
    if (!sent) return 0;
  }
}

int checkConfinement(const char* file) {
  std::string why;
  if (!ui::webrenderer::confine(&why)) {
    std::fprintf(stderr, "tavolen-web-renderer: %s\n", why.c_str());
    return 1;
  }
  int failures = 0;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "tavolen-web-renderer: %s\n", what);
      ++failures;
    }
  };
  const int inet = ::socket(AF_INET, SOCK_STREAM, 0);
  expect(inet < 0 && errno == EACCES, "a socket was made");
  const int local = ::socket(AF_UNIX, SOCK_STREAM, 0);
  expect(local < 0 && errno == EACCES, "a local socket was made");
  const int writing = ::open(file, O_WRONLY | O_CLOEXEC);
  expect(writing < 0 && errno == EACCES, "the file opened for writing");
  const int both = ::openat(AT_FDCWD, file, O_RDWR | O_CLOEXEC);
  expect(both < 0 && errno == EACCES, "the file opened for reading and writing");
  const std::string beside = std::string(file) + ".new";
  const int made = ::open(beside.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  expect(made < 0 && errno == EACCES, "a file was made");
  expect(::unlink(file) != 0 && errno == EACCES, "the file was removed");
  const int reading = ::open(file, O_RDONLY | O_CLOEXEC);
  char byte = 0;
  expect(reading >= 0 && ::read(reading, &byte, 1) == 1, "the file did not read");
  for (const int fd : {inet, local, writing, both, made, reading}) {
    if (fd >= 0) ::close(fd);
  }
  // Shared memory for the answers still comes.
  wire::Outgoing message;
  expect(wire::Outgoing::make(wire::Kind::Tiles, std::string(wire::kLargestInlineBody + 1, 'x'), &message),
         "no shared memory");
  // And shared memory for tiles, drawn in and sealed (cut to its size
  // first: a piece readied larger than its tile).
  wire::readyPixels(1, 8);
  const std::shared_ptr<wire::SharedPixels> pixels = wire::SharedPixels::make(4);
  expect(pixels && pixels->data() && pixels->seal(), "no sealed shared memory for pixels");
  return failures == 0 ? 0 : 1;
}

}  // namespace renderermain
}  // namespace

int main(int argc, char** argv) {
  namespace rm = renderermain;
  if (argc == 3 && std::string(argv[1]) == "--check-confinement") return rm::checkConfinement(argv[2]);
  // Ends with the application, whatever ends it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::signal(SIGPIPE, SIG_IGN);
  double backstop = 0;
  double scale = 2;
  size_t readyTiles = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--cpu-seconds") backstop = std::atof(argv[i + 1]);
    if (std::string(argv[i]) == "--scale") scale = std::clamp(std::atof(argv[i + 1]), 1.0, 4.0);
    if (std::string(argv[i]) == "--ready-tiles") {
      readyTiles = std::min<size_t>(std::strtoul(argv[i + 1], nullptr, 10), plat::ui::webwire::kMostTiles);
    }
  }
  struct stat st {};
  if (::fstat(rm::kSocket, &st) != 0 || !S_ISSOCK(st.st_mode)) {
    std::fprintf(stderr, "tavolen-web-renderer: started without its socket\n");
    return 1;
  }
  // Freed memory stays with the process and large blocks come from the
  // heap, so that a page's layout finds the pages the warm-up's layout
  // touched rather than new ones from the kernel.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  rm::warmUp(scale);
  // The shared memory the first answer's tiles are drawn in, its pages had
  // now: a page does not wait for them.
  const plat::ui::GraphicsContext::PixelSize tile =
      plat::ui::GraphicsContext::pixelSizeOf({plat::ui::webwire::kTileSide, plat::ui::webwire::kTileSide}, scale);
  plat::ui::webwire::readyPixels(readyTiles, static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height));
  std::string why;
  if (!plat::ui::webrenderer::confine(&why)) {
    std::fprintf(stderr, "tavolen-web-renderer: %s\n", why.c_str());
    return 1;
  }
  return rm::serve(backstop);
}
