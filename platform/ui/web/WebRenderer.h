// WebRenderer: the web views' page processes, seen from the application.
//
// Each page is laid out and drawn by a process of its own, the program
// tavolen-web-renderer (platform/ui/web/renderer), started with
// posix_spawn (never a fork: the application has threads from its first
// moments) and given one end of a SOCK_SEQPACKET socket pair as its
// descriptor 3. One thread of the platform, "plat.web", serves every page
// process: it starts them, writes the requests (their bodies in shared
// memory once they are large), reads the answers, decodes them and posts
// them to the main loop, so the main thread never writes into a socket
// that can fill and never waits on a page; it also logs what each process
// writes on its error output, line by line with the process's prefix,
// bounded. A process that is gone makes
// no SIGPIPE (every send is MSG_NOSIGNAL).
//
// The thread also holds each process to its budget (Budget below) and
// ends one that passes it; a process that crashes, sends what does not
// read, or is ended from outside ends the same way: its link hears why,
// and that page only is lost. One process is kept started ahead (a
// spare), once the first page was asked for, so that a page does not wait
// for a process to start; a page never reuses another page's process.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui {
class Image;
}

namespace plat::ui::webrenderer {

// The budget of a page's process:
// - CPU time: 3 s for the page's load (from the page handed over to the
//   answer that finished it; the process's own start is not counted), and
//   as much for each answer after it, and for the time it waits between
//   them (a process asked for nothing has nothing to spend it on). An
//   ordinary page costs milliseconds (the user agreement about 12 ms read,
//   laid out and its part in sight drawn at scale 2; some 50 ms under
//   ThreadSanitizer); 3 s leaves a page far more than any the
//   application's server has, and bounds what a page that never ends
//   holds a core for.
// - Memory: 512 MiB held, read from /proc every 20 ms whether it works or
//   waits: its resident private memory and every piece of shared memory it
//   holds a descriptor of or maps, its pages counted whether mapped or not
//   (an address-space limit would stop a sanitizer build, which reserves
//   terabytes of shadow memory, at its start). A page needs tens of MB
//   (the agreement's process about 95 under ThreadSanitizer).
// - Real time for each answer: 10 s, ended from here. A process that waits
//   (stopped, or starved on a loaded machine) costs no CPU; this bounds
//   how long a page may keep the view waiting.
// - Limits of the process's own, hard (it cannot raise them): 120 s of
//   CPU time in its life (RLIMIT_CPU), shared memory of at most the
//   largest answer each (RLIMIT_FSIZE), and a few hundred descriptors:
//   backstops of the watch, and what makes the memory it holds countable.
struct Budget {
  double cpuSeconds = 3;
  size_t memoryBytes = size_t{512} << 20;
  double answerSeconds = 10;
  double lifetimeCpuSeconds = 120;
};
const Budget& budget();
// Where the page process's program is (compiled in by the build).
const char* programPath();

// Why a page process ended.
enum class Ending {
  Closed,      // its page was done with
  Crashed,     // it died (a signal, an exit of its own)
  OverCpu,     // past its CPU time
  OverMemory,  // past its memory
  Late,        // an answer did not come in time
  Broken,      // it sent what does not read
  NotStarted,  // the program could not be started
};
const char* describe(Ending ending);

// An answer of a page process, decoded on the thread (tiles made pictures).
struct Answer {
  webwire::Kind kind = webwire::Kind::Ready;
  uint64_t through = 0;
  std::vector<std::string> sheets;  // WantSheets
  webwire::Laid laid;               // Laid (without its tiles)
  uint32_t layout = 0;              // Laid and Tiles
  struct Tile {
    webwire::TileKey key;
    std::shared_ptr<Image> picture;
  };
  std::vector<Tile> tiles;  // Laid and Tiles
};

class Link;

// Hears its page process, on the main loop.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void pageProcessAnswered(Link& link, Answer answer) = 0;
  virtual void pageProcessEnded(Link& link, Ending why) = 0;
};

// One page's process, from the main thread: requests go to it in order,
// each with the sequence it is answered through. Closing (or dropping)
// the link ends the process.
class Link : public std::enable_shared_from_this<Link> {
 public:
  // `program` is a stand-in page process of a test; empty: the page
  // process (a process started ahead serves it), or the stand-in a test
  // set for every page (below).
  static std::shared_ptr<Link> start(std::weak_ptr<Listener> listener, std::string program = {});
  // Tests: every later page's process is `program` (empty: the page
  // process again). Main thread.
  static void setStandInForTesting(std::string program);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Sends a request: `encode` makes its body on the thread (a page's bytes
  // are never copied on the main thread). Answers the request's sequence.
  uint64_t nextSequence() { return ++sequence_; }
  void send(webwire::Kind kind, uint64_t sequence, std::function<std::string()> encode);
  // The page's load is over: from now on the CPU budget counts answer by
  // answer.
  void loaded();
  void close();
  bool isOpen() const { return open_; }
  // The process's id once it is known (the thread tells it), 0 before and
  // after; tests end it from outside.
  pid_t processId() const { return pid_; }

 private:
  friend class PageProcesses;
  Link() = default;
  uint64_t id_ = 0;
  uint64_t sequence_ = 0;
  bool open_ = true;
  pid_t pid_ = 0;
};

}  // namespace plat::ui::webrenderer
