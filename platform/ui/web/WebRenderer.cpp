#include "platform/ui/web/WebRenderer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/ConsoleLog.h"
#include "platform/MainLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/web/WebProcessUse.h"
#include "platform/ui/web/wire/WebChannel.h"

extern char** environ;

namespace plat::ui::webrenderer {

extern const char* const kRendererPath;

namespace {
namespace pageprocesses {

using Steady = std::chrono::steady_clock;

// How often the thread looks at the processes that work (their CPU time,
// memory and the time their answer takes).
constexpr auto kWatchEvery = std::chrono::milliseconds(20);
// How long a process whose page was done with has to exit by itself (its
// sanitizer's checks at exit included) before it is ended.
constexpr auto kExitGrace = std::chrono::seconds(5);
// How long a process may take to start and ready its engine.
constexpr auto kStartDeadline = std::chrono::seconds(10);
constexpr int kChildSocket = 3;
// What the page process's environment holds of the application's: the
// sanitizers' settings, which their runtimes read at its start. Nothing
// else (the application's paths, keys or settings) reaches it.
constexpr const char* kPassedEnvironment[] = {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"};

struct Process {
  uint64_t id = 0;  // its link's; 0 for the spare
  pid_t pid = -1;
  int socket = -1;
  // The read end of its error output, and the lines it made of it.
  int errors = -1;
  webprocess::ErrorLines errorLines;
  // Started to serve one page only (a stand-in program of a test).
  bool ownProgram = false;
  std::weak_ptr<Listener> listener;
  std::weak_ptr<Link> link;
  std::deque<webwire::Outgoing> queue;
  uint64_t sent = 0;
  uint64_t through = 0;
  uint32_t layout = 0;
  double scale = 1;
  // The answers of each kind the requests sent so far allow: a process
  // cannot flood the view with answers nobody asked for.
  int sheetsAllowed = 0;
  int laidAllowed = 0;
  int tilesAllowed = 0;
  bool ready = false;
  bool loaded = false;
  Steady::time_point started;
  // When the answer awaited was asked for (or the last answer came).
  Steady::time_point progress;
  double cpuBase = 0;

  bool busy() const { return !ready || sent > through; }
};

// An ended process not yet reaped, and when it is ended if it has not
// exited by itself.
struct Reaping {
  pid_t pid = -1;
  Steady::time_point killAt;
};

}  // namespace pageprocesses
}  // namespace

// The thread of all page processes, and what it owns. Made on first use,
// never destroyed: its thread serves until the process ends (the page
// processes then end with it: they lose their socket and die with their
// parent).
class PageProcesses {
 public:
  static PageProcesses& shared() {
    static PageProcesses* processes = new PageProcesses();
    return *processes;
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }

  // ---- On the thread ----

  void start(uint64_t id, std::weak_ptr<Listener> listener, std::weak_ptr<Link> link, const std::string& program) {
    using pageprocesses::Process;
    Process process;
    if (!program.empty()) {
      process.ownProgram = true;
      if (!spawn(&process, program)) {
        postEnded(listener, link, Ending::NotStarted);
        return;
      }
    } else if (spare_ && spare_->pid > 0) {
      process = std::move(*spare_);
      spare_.reset();
    } else {
      spare_.reset();
      if (!spawn(&process, kRendererPath)) {
        postEnded(listener, link, Ending::NotStarted);
        return;
      }
    }
    process.id = id;
    process.listener = std::move(listener);
    process.link = std::move(link);
    const pid_t pid = process.pid;
    std::weak_ptr<Link> weak = process.link;
    postToMain([weak, pid] {
      if (auto l = weak.lock()) l->pid_ = pid;
    });
    if (process.ready) {
      Answer ready;
      ready.kind = webwire::Kind::Ready;
      postAnswer(process, std::move(ready));
    }
    const bool own = process.ownProgram;
    pages_.emplace(id, std::move(process));
    // The next page's process starts once this one has its page (a start
    // holds this thread for a while, which the page's bytes should not
    // wait for).
    if (!own) spareWanted_ = true;
  }

  void send(uint64_t id, webwire::Kind kind, uint64_t sequence, std::function<std::string()> encode) {
    auto it = pages_.find(id);
    if (it == pages_.end()) return;
    pageprocesses::Process& p = it->second;
    webwire::Outgoing message;
    if (!webwire::Outgoing::make(kind, encode(), &message)) {
      end(it, Ending::Broken);
      return;
    }
    if (p.ready && !p.busy()) {
      p.progress = pageprocesses::Steady::now();
      if (p.loaded) p.cpuBase = webprocess::cpuSeconds(p.pid);
    }
    p.sent = std::max(p.sent, sequence);
    switch (kind) {
      case webwire::Kind::Open:
      case webwire::Kind::Sheets:
        ++p.sheetsAllowed;
        ++p.laidAllowed;
        break;
      case webwire::Kind::Pictures:
      case webwire::Kind::Resize:
        ++p.laidAllowed;
        break;
      case webwire::Kind::Draw:
        ++p.tilesAllowed;
        break;
      default:
        break;
    }
    p.queue.push_back(std::move(message));
    flush(it);
    if (kind == webwire::Kind::Open) keepSpare();
  }

  void loaded(uint64_t id) {
    auto it = pages_.find(id);
    if (it == pages_.end()) return;
    it->second.loaded = true;
    it->second.cpuBase = webprocess::cpuSeconds(it->second.pid);
  }

  void close(uint64_t id) {
    auto it = pages_.find(id);
    if (it == pages_.end()) return;
    retire(it->second, false);
    pages_.erase(it);
    keepSpare();
  }

 private:
  using Pages = std::map<uint64_t, pageprocesses::Process>;

  PageProcesses() {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
    thread_.detach();
  }

  bool spawn(pageprocesses::Process* process, const std::string& program) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0) {
      ::close(pair[0]);
      ::close(pair[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Its error output is a pipe this thread reads and logs, bounded: the
    // application's own error output never reaches it.
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_adddup2(&actions, pair[1], pageprocesses::kChildSocket);
    // Nothing else of the application's reaches the page process.
    posix_spawn_file_actions_addclosefrom_np(&actions, pageprocesses::kChildSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Signals the application ignores (SIGPIPE, SIGXCPU, SIGXFSZ) act again
    // in the page process: its limits must end it.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const Screen& screen = Screen::mainScreen();
    // The tiles of a page's first answer: the part in sight of a view as
    // large as the screen.
    const Size whole = screen.bounds().size;
    std::vector<std::string> words = {program,
                                      "--parent",
                                      std::to_string(::getpid()),
                                      "--cpu-seconds",
                                      std::to_string(budget().lifetimeCpuSeconds),
                                      "--scale",
                                      std::to_string(screen.scale()),
                                      "--ready-tiles",
                                      std::to_string(webwire::tilesMeeting(Rect(Point(), whole), whole).size())};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> passed;
    for (const char* name : pageprocesses::kPassedEnvironment) {
      if (const char* value = std::getenv(name)) passed.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : passed) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    ::close(errors[1]);
    if (rc != 0) {
      ::close(pair[0]);
      ::close(errors[0]);
      ConsoleLog::logf("web view: the page process %s could not be started: %s", program.c_str(), std::strerror(rc));
      return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    process->pid = pid;
    process->socket = pair[0];
    process->errors = errors[0];
    process->started = process->progress = pageprocesses::Steady::now();
    return true;
  }

  // Logs what a process wrote on its error output, line by line with its
  // own prefix (at the end, also the line it ended inside).
  static void readErrors(pageprocesses::Process& p, bool atEnd) {
    if (p.errors < 0) return;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(p.errors, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (const std::string& line : p.errorLines.take(std::string_view(buffer, static_cast<size_t>(n)))) {
        ConsoleLog::logf("web page process %d: %s", static_cast<int>(p.pid), line.c_str());
      }
      // Read in turns: a process that writes without end holds this
      // thread no longer than one buffer a turn.
      if (!atEnd) break;
    }
    if (atEnd) {
      if (const auto last = p.errorLines.rest()) {
        ConsoleLog::logf("web page process %d: %s", static_cast<int>(p.pid), last->c_str());
      }
    }
  }

  void run() {
    pthread_setname_np(pthread_self(), "plat.web");
    // What each polled descriptor is: a page's socket or error output (by
    // its link's id), or the spare's.
    enum class Polled { Wake, Socket, Errors, SpareSocket, SpareErrors };
    for (;;) {
      std::vector<pollfd> fds;
      std::vector<std::pair<Polled, uint64_t>> what;
      fds.push_back({wake_, POLLIN, 0});
      what.emplace_back(Polled::Wake, 0);
      // Every page's process is watched, waiting or working: what it holds
      // counts at all times.
      const bool watching = !pages_.empty() || !reaping_.empty() || (spare_ && !spare_->ready);
      for (auto& [id, p] : pages_) {
        fds.push_back({p.socket, static_cast<short>(POLLIN | (p.queue.empty() ? 0 : POLLOUT)), 0});
        what.emplace_back(Polled::Socket, id);
        if (p.errors >= 0) {
          fds.push_back({p.errors, POLLIN, 0});
          what.emplace_back(Polled::Errors, id);
        }
      }
      if (spare_ && spare_->socket >= 0) {
        fds.push_back({spare_->socket, POLLIN, 0});
        what.emplace_back(Polled::SpareSocket, 0);
      }
      if (spare_ && spare_->errors >= 0) {
        fds.push_back({spare_->errors, POLLIN, 0});
        what.emplace_back(Polled::SpareErrors, 0);
      }
      const int timeout =
          watching ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(pageprocesses::kWatchEvery).count())
                   : -1;
      ::poll(fds.data(), fds.size(), timeout);
      if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        (void)!::read(wake_, &count, sizeof count);
      }
      std::vector<std::function<void()>> tasks;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks.swap(tasks_);
      }
      for (auto& task : tasks) task();
      constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
      for (size_t i = 1; i < fds.size(); ++i) {
        const auto [kind, id] = what[i];
        if (kind == Polled::Socket || kind == Polled::Errors) {
          auto it = pages_.find(id);
          if (it == pages_.end()) continue;
          if (kind == Polled::Errors) {
            if (it->second.errors == fds[i].fd && (fds[i].revents & kReadable)) readErrors(it->second, false);
            continue;
          }
          if (it->second.socket != fds[i].fd) continue;
          if (fds[i].revents & POLLOUT) flush(it);
          it = pages_.find(id);
          if (it != pages_.end() && (fds[i].revents & kReadable)) readFrom(it);
        } else if (kind == Polled::SpareErrors) {
          if (spare_ && spare_->errors == fds[i].fd && (fds[i].revents & kReadable)) readErrors(*spare_, false);
        } else if (kind == Polled::SpareSocket) {
          if (spare_ && spare_->socket == fds[i].fd && (fds[i].revents & kReadable)) readSpare();
        }
      }
      // The watch reads each process's figures from /proc: every 20 ms,
      // not at every answer or request (a page's load wakes the thread
      // many times in 20 ms).
      const auto now = pageprocesses::Steady::now();
      if (now - lastWatch_ >= pageprocesses::kWatchEvery) {
        lastWatch_ = now;
        watch();
      }
      reap();
    }
  }

  void flush(Pages::iterator it) {
    pageprocesses::Process& p = it->second;
    while (!p.queue.empty()) {
      const webwire::Sent sent = webwire::send(p.socket, p.queue.front(), false);
      if (sent == webwire::Sent::Later) return;
      if (sent == webwire::Sent::Broken) {
        end(it, Ending::Crashed);
        return;
      }
      p.queue.pop_front();
    }
  }

  // The spare says it is ready (or died before it was asked for).
  void readSpare() {
    webwire::Packet packet;
    const webwire::Received got = webwire::receive(spare_->socket, &packet, webwire::kLargestAnswer, false);
    if (got == webwire::Received::Later) return;
    if (got == webwire::Received::Got && packet.kind == webwire::Kind::Ready && !spare_->ready &&
        webwire::decodeReady(packet.body)) {
      spare_->ready = true;
      spare_->cpuBase = webprocess::cpuSeconds(spare_->pid);
      return;
    }
    retire(*spare_, true);
    spare_.reset();
  }

  void readFrom(Pages::iterator it) {
    for (;;) {
      pageprocesses::Process& p = it->second;
      webwire::Packet packet;
      const webwire::Received got = webwire::receive(p.socket, &packet, webwire::kLargestAnswer, false);
      if (got == webwire::Received::Later) return;
      if (got != webwire::Received::Got) {
        end(it, got == webwire::Received::Closed ? Ending::Crashed : Ending::Broken);
        return;
      }
      std::optional<Answer> answer = decoded(p, packet);
      if (!answer) {
        end(it, Ending::Broken);
        return;
      }
      if (answer->kind == webwire::Kind::Ready) {
        p.ready = true;
        p.cpuBase = webprocess::cpuSeconds(p.pid);
      } else {
        p.through = std::max(p.through, answer->through);
        if (p.loaded) p.cpuBase = webprocess::cpuSeconds(p.pid);
      }
      p.progress = pageprocesses::Steady::now();
      postAnswer(p, std::move(*answer));
    }
  }

  // An answer as the main loop takes it, or none when it does not read or
  // cannot come now.
  static std::optional<Answer> decoded(pageprocesses::Process& p, webwire::Packet& packet) {
    Answer answer;
    answer.kind = packet.kind;
    const auto pictures = [](std::vector<webwire::Tile>& tiles, double scale) {
      std::vector<Answer::Tile> out;
      for (webwire::Tile& tile : tiles) {
        // Read where they lie: the page process's sealed memory, mapped.
        out.push_back(
            {tile.key, std::make_shared<Image>(tile.pixelWidth, tile.pixelHeight, scale, std::move(tile.pixels.data))});
      }
      return out;
    };
    switch (packet.kind) {
      case webwire::Kind::Ready: {
        if (p.ready || !webwire::decodeReady(packet.body)) return std::nullopt;
        return answer;
      }
      case webwire::Kind::WantSheets: {
        auto want = webwire::decodeWantSheets(packet.body);
        if (!p.ready || !want || want->through > p.sent || --p.sheetsAllowed < 0) return std::nullopt;
        answer.through = want->through;
        answer.sheets = std::move(want->urls);
        return answer;
      }
      case webwire::Kind::Laid: {
        auto laid = webwire::decodeLaid(packet.body, std::move(packet.pixels));
        // Layouts come in order, each answering what was sent.
        if (!p.ready || !laid || laid->through > p.sent || laid->layout <= p.layout || --p.laidAllowed < 0) {
          return std::nullopt;
        }
        p.layout = laid->layout;
        // A layout's tiles around its sight follow it.
        ++p.tilesAllowed;
        p.scale = laid->scale;
        answer.through = laid->through;
        answer.layout = laid->layout;
        answer.tiles = pictures(laid->tiles, laid->scale);
        laid->tiles.clear();
        answer.laid = std::move(*laid);
        return answer;
      }
      case webwire::Kind::Tiles: {
        auto tiles = webwire::decodeTiles(packet.body, std::move(packet.pixels));
        if (!p.ready || !tiles || tiles->through > p.sent || tiles->layout > p.layout || --p.tilesAllowed < 0) {
          return std::nullopt;
        }
        answer.through = tiles->through;
        answer.layout = tiles->layout;
        answer.tiles = pictures(tiles->tiles, p.scale);
        return answer;
      }
      default:
        return std::nullopt;
    }
  }

  void postAnswer(const pageprocesses::Process& p, Answer answer) {
    std::weak_ptr<Listener> listener = p.listener;
    std::weak_ptr<Link> link = p.link;
    auto shared = std::make_shared<Answer>(std::move(answer));
    postToMain([listener, link, shared] {
      auto l = listener.lock();
      auto k = link.lock();
      if (l && k && k->isOpen()) l->pageProcessAnswered(*k, std::move(*shared));
    });
  }

  static void postEnded(std::weak_ptr<Listener> listener, std::weak_ptr<Link> link, Ending why) {
    postToMain([listener, link, why] {
      auto l = listener.lock();
      auto k = link.lock();
      if (!l || !k || !k->isOpen()) return;
      k->open_ = false;
      k->pid_ = 0;
      l->pageProcessEnded(*k, why);
    });
  }

  // Ends a page's process for `why`, and tells its link.
  void end(Pages::iterator it, Ending why) {
    pageprocesses::Process& p = it->second;
    if (why != Ending::Closed) {
      ConsoleLog::logf("web view: the page process %d ended: %s", static_cast<int>(p.pid), describe(why));
    }
    postEnded(p.listener, p.link, why);
    retire(p, true);
    pages_.erase(it);
    keepSpare();
  }

  // A process started ahead for the next page, once pages were asked for.
  void keepSpare() {
    if (!spareWanted_ || spare_) return;
    pageprocesses::Process next;
    if (spawn(&next, kRendererPath)) spare_ = std::move(next);
  }

  // Lets a process go: at once (`kill`), or given time to exit by itself
  // once its socket is closed.
  void retire(pageprocesses::Process& p, bool kill) {
    if (p.socket >= 0) ::close(p.socket);
    p.socket = -1;
    if (p.errors >= 0) {
      // What it wrote before it was let go of (why it crashed, say).
      readErrors(p, true);
      ::close(p.errors);
      p.errors = -1;
    }
    p.queue.clear();
    if (p.pid <= 0) return;
    if (kill) ::kill(p.pid, SIGKILL);
    reaping_.push_back({p.pid, pageprocesses::Steady::now() + (kill ? std::chrono::seconds(0) : pageprocesses::kExitGrace)});
    p.pid = -1;
  }

  // Holds every page's process to its budget: its CPU time and the
  // memory it holds whether it works or waits (a process asked for
  // nothing has no CPU time to spend), the time an answer takes while it
  // works.
  void watch() {
    const auto now = pageprocesses::Steady::now();
    const Budget& b = budget();
    for (auto it = pages_.begin(); it != pages_.end();) {
      auto next = std::next(it);
      pageprocesses::Process& p = it->second;
      std::optional<Ending> over;
      const double cpu = webprocess::cpuSeconds(p.pid);
      if (p.ready && cpu >= 0 && cpu - p.cpuBase > b.cpuSeconds) over = Ending::OverCpu;
      if (!over && webprocess::heldBytes(p.pid) > b.memoryBytes) over = Ending::OverMemory;
      if (!over && p.busy()) {
        const auto allowed = p.ready ? std::chrono::duration_cast<pageprocesses::Steady::duration>(
                                           std::chrono::duration<double>(b.answerSeconds))
                                     : std::chrono::duration_cast<pageprocesses::Steady::duration>(
                                           pageprocesses::kStartDeadline);
        if (now - (p.ready ? p.progress : p.started) > allowed) over = Ending::Late;
      }
      if (over) end(it, *over);
      it = next;
    }
    if (spare_ && !spare_->ready && now - spare_->started > pageprocesses::kStartDeadline) {
      retire(*spare_, true);
      spare_.reset();
    }
  }

  void reap() {
    const auto now = pageprocesses::Steady::now();
    std::erase_if(reaping_, [now](pageprocesses::Reaping& r) {
      int status = 0;
      const pid_t done = ::waitpid(r.pid, &status, WNOHANG);
      if (done == r.pid || (done < 0 && errno == ECHILD)) return true;
      if (now >= r.killAt) {
        ::kill(r.pid, SIGKILL);
        r.killAt = pageprocesses::Steady::time_point::max();
      }
      return false;
    });
  }

  int wake_ = -1;
  std::thread thread_;
  // Tasks for the thread, guarded by mutex_.
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  // The thread's own.
  Pages pages_;
  std::optional<pageprocesses::Process> spare_;
  bool spareWanted_ = false;
  std::vector<pageprocesses::Reaping> reaping_;
  pageprocesses::Steady::time_point lastWatch_{};
};

const Budget& budget() {
  static const Budget figures;
  return figures;
}

const char* programPath() { return kRendererPath; }

const char* describe(Ending ending) {
  switch (ending) {
    case Ending::Closed:
      return "its page was done with";
    case Ending::Crashed:
      return "it died";
    case Ending::OverCpu:
      return "it took more than its CPU time";
    case Ending::OverMemory:
      return "it took more than its memory";
    case Ending::Late:
      return "its answer did not come in time";
    case Ending::Broken:
      return "it sent what does not read";
    case Ending::NotStarted:
      return "it could not be started";
  }
  return "";
}

namespace {
namespace pageprocesses {
// The stand-in of every page's process, when a test set one (main thread).
std::string& standIn() {
  static auto* program = new std::string();
  return *program;
}
}  // namespace pageprocesses
}  // namespace

void Link::setStandInForTesting(std::string program) { pageprocesses::standIn() = std::move(program); }

std::shared_ptr<Link> Link::start(std::weak_ptr<Listener> listener, std::string program) {
  if (program.empty()) program = pageprocesses::standIn();
  static uint64_t ids = 0;
  auto link = std::shared_ptr<Link>(new Link());
  link->id_ = ++ids;
  const uint64_t id = link->id_;
  std::weak_ptr<Link> weak = link;
  PageProcesses::shared().post([id, listener, weak, program = std::move(program)] {
    PageProcesses::shared().start(id, listener, weak, program);
  });
  return link;
}

Link::~Link() { close(); }

void Link::send(webwire::Kind kind, uint64_t sequence, std::function<std::string()> encode) {
  if (!open_) return;
  const uint64_t id = id_;
  PageProcesses::shared().post([id, kind, sequence, encode = std::move(encode)] {
    PageProcesses::shared().send(id, kind, sequence, encode);
  });
}

void Link::loaded() {
  if (!open_) return;
  const uint64_t id = id_;
  PageProcesses::shared().post([id] { PageProcesses::shared().loaded(id); });
}

void Link::close() {
  if (!open_) return;
  open_ = false;
  pid_ = 0;
  const uint64_t id = id_;
  PageProcesses::shared().post([id] { PageProcesses::shared().close(id); });
}

}  // namespace plat::ui::webrenderer
