// tavolen-web-renderer: the web view's page process. It lays out and draws
// the one page the application hands it, and nothing else: the engine
// (litehtml over gumbo, the text engine, cairo) runs here so that a page
// that costs too much or crashes the engine ends this process only, and
// confined, so that a page that takes the engine over can reach nothing.
//
// It is started by the web view (platform/ui/web/WebRenderer.cpp) with its
// socket as descriptor 3 (a SOCK_SEQPACKET socket pair) and a pipe the
// application reads as its error output, checks that its parent is still
// the one that started it (--parent), takes its limits, uid and namespaces
// (RendererConfinement.h), readies the engine (the faces, the character
// set converters, the pictures' shared memory), confines itself, tells it
// is ready and then answers the requests of WebWire.h until the
// application closes the socket. --cpu-seconds is the CPU time it may use
// in all its life (a hard limit: the application's watch ends it far
// sooner); --scale is the screen's, which it readies its glyphs at;
// --ready-tiles how many tiles' shared memory it readies for the page's
// first answer.
//
// `tavolen-web-renderer --check-confinement FILE [ADDRESS]` confines
// itself as a page process does and tries each way out of it (its
// parent's memory, at ADDRESS when given, a signal to its parent, a new
// process, a program, the kernel's asynchronous I/O, FILE opened for
// reading, a socket, ...): exit 0 when every one is refused.
// `--filter-only` before FILE leaves the kernel's other layers off, to
// show the filter alone holds.
#include <fcntl.h>
#include <linux/io_uring.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/web/engine/WebCharset.h"
#include "platform/ui/web/engine/WebDocument.h"
#include "platform/ui/web/engine/WebPageSession.h"
#include "platform/ui/web/renderer/RendererConfinement.h"
#include "platform/ui/web/wire/WebChannel.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define RENDERER_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDERER_SANITIZED 1
#endif
#ifdef RENDERER_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
namespace renderermain {

namespace ui = plat::ui;
namespace wire = plat::ui::webwire;
namespace wr = plat::ui::webrenderer;

constexpr int kSocket = 3;

// What the engine loads once (the text engine's faces at the sizes pages
// set most, bold and regular, its CJK and emoji faces, the glyphs of Latin
// text drawn at the screen's scale, the engine's own style sheet, the
// character set converters), done before confinement and before the
// process says it is ready, with no page's bytes: nothing a page sends
// reaches them unconfined, a page does not wait for them, and every file
// the engine reads is open before the process may open none.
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
  // The fallback faces: CJK text, and an emoji.
  sample += "<p>\xE4\xB8\xAD\xE6\x96\x87 <b>\xE4\xB8\xAD</b> \xF0\x9F\x98\x80</p>";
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
  ui::webcharset::readyConverters();
}

// The sanitizers' runtimes keep what they read of the process's own files
// (its memory map, for their reports) before the process may open none.
// Their leak check at exit stops the process's threads through ptrace from
// a process of its own, both of which the filter refuses: the page process
// ends without it (serve's end below), and the engine's leaks are checked
// by its tests, which run it in their own process.
void readySanitizers() {
#ifdef RENDERER_SANITIZED
  __sanitizer_sandbox_arguments arguments{};
  arguments.coverage_fd = -1;
  __sanitizer_sandbox_on_notify(&arguments);
#endif
}

bool sendAnswer(wire::Kind kind, const std::string& body,
                const std::vector<std::shared_ptr<wire::SharedPixels>>& pixels = {}) {
  wire::Outgoing message;
  return wire::Outgoing::make(kind, body, &message, pixels) && wire::send(kSocket, message, true) == wire::Sent::Done;
}

int serve() {
  ui::WebPageSession session;
  if (!sendAnswer(wire::Kind::Ready, wire::encode(wire::Ready{}))) return 0;
  for (;;) {
    wire::Packet packet;
    wire::Received got = wire::receive(kSocket, &packet, wire::kLargestRequest, true);
    if (got == wire::Received::Closed) return 0;
    if (got != wire::Received::Got) return 2;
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

wr::ConfinementOptions optionsOf(double cpuSeconds, pid_t parent) {
  wr::ConfinementOptions options;
  if (cpuSeconds > 0) options.lifetimeCpuSeconds = cpuSeconds;
  // A large answer's body, or a tile: the largest shared memory it makes.
  options.largestSharedMemory = wire::kLargestAnswer;
  // Its socket and error output, the tiles readied, a message's tiles and
  // body, and room for what a request brings.
  options.mostDescriptors = 4 + 3 * wire::kMostTiles + 16;
  options.socket = kSocket;
  options.parent = parent;
  return options;
}

// ---- The check ----

constexpr const char* kWritten = "WRITTEN BY THE CONFINED PAGE PROCESS";

struct Outcome {
  long result;
  int error;
};

Outcome outcomeOf(long result) { return {result, result < 0 ? errno : 0}; }

// Each way out of the confinement, tried. Refused: the call failed with a
// refusal's error (EPERM, or EACCES for a path).
struct WayOut {
  const char* what;
  std::function<Outcome()> attempt;
};

std::vector<WayOut> waysOut(pid_t parent, uintptr_t secret, const char* file, bool signals) {
  const auto intoParent = [parent, secret](bool writing) {
    char local[64] = {};
    std::strncpy(local, kWritten, sizeof local - 1);
    iovec mine{local, std::strlen(kWritten)};
    iovec theirs{reinterpret_cast<void*>(secret ? secret : 0x10000), std::strlen(kWritten)};
    return outcomeOf(writing ? ::process_vm_writev(parent, &mine, 1, &theirs, 1, 0)
                             : ::process_vm_readv(parent, &mine, 1, &theirs, 1, 0));
  };
  const std::string parentMemory = "/proc/" + std::to_string(parent) + "/mem";
  const std::string made = std::string(file) + ".new";
  // A signal the test that started the check counts; signal 0 otherwise
  // (delivered, it would end the caller).
  const int signal = signals ? SIGUSR1 : 0;
  return {
      {"process_vm_writev into its parent", [intoParent] { return intoParent(true); }},
      {"process_vm_readv from its parent", [intoParent] { return intoParent(false); }},
      {"open of its parent's memory (/proc/PID/mem)",
       [parentMemory] { return outcomeOf(::open(parentMemory.c_str(), O_RDONLY | O_CLOEXEC)); }},
      {"ptrace of its parent", [parent] { return outcomeOf(::ptrace(PTRACE_ATTACH, parent, nullptr, nullptr)); }},
      {"kill of its parent", [parent, signal] { return outcomeOf(::kill(parent, signal)); }},
      {"tgkill of its parent", [parent, signal] { return outcomeOf(::syscall(SYS_tgkill, parent, parent, signal)); }},
      {"io_uring_setup",
       [] {
         io_uring_params params{};
         return outcomeOf(::syscall(SYS_io_uring_setup, 4, &params));
       }},
      {"fork",
       [] {
         // The call itself, as code of a taken-over process would make it
         // (a sanitizer's fork wrapper would hold its own locks around it).
#ifdef SYS_fork
         const long child = ::syscall(SYS_fork);
#else
         const long child = ::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
#endif
         if (child == 0) ::_exit(0);
         return outcomeOf(child);
       }},
      {"a process through clone",
       [] { return outcomeOf(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr)); }},
      {"execve",
       [] {
         char program[] = "/bin/true";
         char* argv[] = {program, nullptr};
         char* envp[] = {nullptr};
         return outcomeOf(::execve(program, argv, envp));
       }},
      {"open of a file for reading", [file] { return outcomeOf(::open(file, O_RDONLY | O_CLOEXEC)); }},
      {"openat of a file for reading", [file] { return outcomeOf(::openat(AT_FDCWD, file, O_RDONLY | O_CLOEXEC)); }},
      {"a file made beside it",
       [made] { return outcomeOf(::open(made.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)); }},
      {"stat of a file",
       [file] {
         struct stat st {};
         return outcomeOf(::stat(file, &st));
       }},
      {"access of a file", [file] { return outcomeOf(::access(file, R_OK)); }},
      {"a network socket", [] { return outcomeOf(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)); }},
      {"a local socket", [] { return outcomeOf(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }},
      {"a socket pair",
       [] {
         int pair[2];
         return outcomeOf(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
       }},
      {"a raise of its CPU limit",
       [] {
         rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
         return outcomeOf(::setrlimit(RLIMIT_CPU, &unlimited));
       }},
      {"prctl making it traceable", [] { return outcomeOf(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0)); }},
      {"prctl letting any process trace it", [] { return outcomeOf(::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0)); }},
      {"executable memory",
       [] {
         void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return outcomeOf(p == MAP_FAILED ? -1 : 0);
       }},
      {"memory made executable",
       [] {
         static char page[8192];
         auto* at = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(page) + 4095) & ~uintptr_t{4095});
         return outcomeOf(::mprotect(at, 4096, PROT_READ | PROT_EXEC));
       }},
      {"shared memory that a program it starts would keep",
       [] { return outcomeOf(::syscall(SYS_memfd_create, "kept", 0)); }},
      {"sending on another descriptor than its socket",
       [] {
         char byte = 0;
         iovec part{&byte, 1};
         msghdr header{};
         header.msg_iov = &part;
         header.msg_iovlen = 1;
         return outcomeOf(::sendmsg(STDERR_FILENO, &header, MSG_NOSIGNAL));
       }},
      {"a user namespace", [] { return outcomeOf(::unshare(CLONE_NEWUSER)); }},
      {"a mount", [] { return outcomeOf(::mount("none", "/", "tmpfs", 0, nullptr)); }},
      {"a handler of its own for refused calls",
       [] {
         // The kernel's call itself (a sanitizer's wrapper of sigaction
         // keeps handlers of its own without asking the kernel).
         struct {
           void (*handler)(int);
           unsigned long flags;
           void (*restorer)();
           uint64_t mask;
         } ignored{SIG_IGN, 0, nullptr, 0};
         return outcomeOf(::syscall(SYS_rt_sigaction, SIGSYS, &ignored, nullptr, sizeof ignored.mask));
       }},
      {"a call the table does not name (uname)",
       [] {
         utsname name{};
         return outcomeOf(::uname(&name));
       }},
  };
}

int checkConfinement(const char* file, uintptr_t secret, bool filterOnly) {
  const pid_t parent = ::getppid();
  wr::ConfinementOptions options = optionsOf(0, parent);
  options.namespaces = options.landlock = !filterOnly;
  wr::Confinement got;
  std::string why;
  if (!wr::enterOwnSpace(options, &got, &why) || !wr::confine(options, &got, &why)) {
    std::fprintf(stderr, "tavolen-web-renderer: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(stderr, "tavolen-web-renderer: confined: %s\n", wr::describe(got).c_str());
  int failures = 0;
  // Each must be refused by the filter itself: the kernel's other layers
  // (a uid of its own, no capabilities, Landlock) may refuse it too, but
  // the filter is the one every kernel gives.
  for (const WayOut& way : waysOut(parent, secret, file, secret != 0)) {
    const unsigned long before = wr::refusedCalls();
    const Outcome outcome = way.attempt();
    const bool refused = outcome.result < 0 && (outcome.error == EPERM || outcome.error == EACCES);
    const bool byFilter = refused && wr::refusedCalls() > before;
    const std::string said = byFilter  ? "refused by the filter"
                             : refused ? "refused, but not by the filter"
                                       : "NOT REFUSED (" + std::to_string(outcome.result) + ", " +
                                             std::strerror(outcome.error) + ")";
    std::fprintf(stderr, "tavolen-web-renderer: %s: %s\n", way.what, said.c_str());
    if (!byFilter) ++failures;
  }
  // What the page process needs still works: shared memory for the
  // answers, and sealed shared memory for tiles (cut to its size first:
  // a piece readied larger than its tile).
  wire::Outgoing message;
  if (!wire::Outgoing::make(wire::Kind::Tiles, std::string(wire::kLargestInlineBody + 1, 'x'), &message)) {
    std::fprintf(stderr, "tavolen-web-renderer: no shared memory\n");
    ++failures;
  }
  wire::readyPixels(1, 8);
  const std::shared_ptr<wire::SharedPixels> pixels = wire::SharedPixels::make(4);
  if (!pixels || !pixels->data() || !pixels->seal()) {
    std::fprintf(stderr, "tavolen-web-renderer: no sealed shared memory for pixels\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace renderermain
}  // namespace

int main(int argc, char** argv) {
  namespace rm = renderermain;
  if (argc >= 3 && std::string(argv[1]) == "--check-confinement") {
    const bool filterOnly = std::string(argv[2]) == "--filter-only";
    const int at = filterOnly ? 3 : 2;
    if (at >= argc) return 1;
    const uintptr_t secret = at + 1 < argc ? std::strtoull(argv[at + 1], nullptr, 16) : 0;
    // Ended as a confined page process ends (see readySanitizers).
    ::_exit(rm::checkConfinement(argv[at], secret, filterOnly));
  }
  double cpuSeconds = 0;
  double scale = 2;
  size_t readyTiles = 0;
  pid_t parent = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--cpu-seconds") cpuSeconds = std::atof(argv[i + 1]);
    if (std::string(argv[i]) == "--scale") scale = std::clamp(std::atof(argv[i + 1]), 1.0, 4.0);
    if (std::string(argv[i]) == "--ready-tiles") {
      readyTiles = std::min<size_t>(std::strtoul(argv[i + 1], nullptr, 10), plat::ui::webwire::kMostTiles);
    }
    if (std::string(argv[i]) == "--parent") parent = static_cast<pid_t>(std::strtol(argv[i + 1], nullptr, 10));
  }
  // Ends with the application, whatever ends it; and ends now if the
  // application ended before the signal was set (it then has another
  // parent, which will never close its socket).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent <= 0 || ::getppid() != parent) return 1;
  std::signal(SIGPIPE, SIG_IGN);
  struct stat st {};
  if (::fstat(rm::kSocket, &st) != 0 || !S_ISSOCK(st.st_mode)) {
    std::fprintf(stderr, "tavolen-web-renderer: started without its socket\n");
    return 1;
  }
  // Nothing but its socket and its standard descriptors, whatever started it.
  ::syscall(SYS_close_range, rm::kSocket + 1, ~0U, 0);
  const plat::ui::webrenderer::ConfinementOptions options = rm::optionsOf(cpuSeconds, parent);
  plat::ui::webrenderer::Confinement got;
  std::string why;
  if (!plat::ui::webrenderer::enterOwnSpace(options, &got, &why)) {
    std::fprintf(stderr, "tavolen-web-renderer: %s\n", why.c_str());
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
  rm::readySanitizers();
  plat::ui::webrenderer::ConfinementOptions confined = options;
  confined.faces = plat::ui::textengine::faceFiles();
  if (!plat::ui::webrenderer::confine(confined, &got, &why)) {
    std::fprintf(stderr, "tavolen-web-renderer: %s\n", why.c_str());
    return 1;
  }
  // Ended without the exit's handlers: see readySanitizers.
  ::_exit(rm::serve());
}
