// A stand-in page process of the web view's tests: it speaks the page
// process's wire (descriptor 3) but misbehaves as a page process taken
// over by its page might, as the address of the page it is handed says:
//
//   stand-in:fill-shared-memory     fills shared memory it holds, without
//                                   answering the page
//   stand-in:shared-memory-waiting  answers the page, then fills shared
//                                   memory it holds while it waits
//   stand-in:heap-waiting           answers, then fills its heap while it
//                                   waits
//   stand-in:spin-waiting           answers, then spends CPU time while it
//                                   waits
//   stand-in:invent-addresses       (its page's text, when the web view
//                                   starts it for a page) answers as a page
//                                   that names a picture of its own host,
//                                   and names one on a host the page does
//                                   not: "localhost" for its "127.0.0.1"
//
// It then waits on its socket until the application ends it or closes it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"

namespace {

namespace wire = plat::ui::webwire;

constexpr int kSocket = 3;
// Past the budget's 512 MiB.
constexpr size_t kFill = size_t{768} << 20;

bool sendMessage(wire::Kind kind, const std::string& body) {
  wire::Outgoing message;
  return wire::Outgoing::make(kind, body, &message) && wire::send(kSocket, message, true) == wire::Sent::Done;
}

void fillSharedMemory() {
  const int fd = ::memfd_create("stand-in", MFD_CLOEXEC);
  if (fd < 0) return;
  std::string chunk(size_t{4} << 20, 'x');
  for (size_t done = 0; done < kFill; done += chunk.size()) {
    if (::write(fd, chunk.data(), chunk.size()) <= 0) return;
  }
  // Held as a descriptor only: nothing of it is mapped.
}

// Kept where the compiler cannot see it unused.
char* volatile gHeld = nullptr;

void fillHeap() {
  auto* block = static_cast<char*>(std::malloc(kFill));
  if (block) std::memset(block, 1, kFill);
  gHeld = block;
}

void spin() {
  volatile unsigned long n = 0;
  for (;;) n = n + 1;
}

}  // namespace

// The page's own address with its host written "localhost" and the path
// given.
std::string onLocalhost(const std::string& page, const std::string& path) {
  const size_t host = page.find("//") + 2;
  const size_t port = page.find(':', host);
  const size_t end = page.find('/', host);
  if (host == 1 || port == std::string::npos || end == std::string::npos) return page;
  return page.substr(0, host) + "localhost" + page.substr(port, end - port) + path;
}

// Answers every request as a page of one layout would: a layout for the
// page and what changes its layout, tiles (none) for a draw.
void answerAsAPage(const wire::Open& open) {
  wire::Laid laid;
  laid.through = open.sequence;
  laid.layout = 1;
  laid.size = open.viewport;
  laid.scale = open.scale;
  const std::string own = open.url.substr(0, open.url.rfind('/') + 1) + "named.png";
  laid.pictures = {own, onLocalhost(open.url, "/invented.png?d=what-the-process-read")};
  if (!sendMessage(wire::Kind::Laid, wire::encode(laid))) return;
  wire::Packet packet;
  while (wire::receive(kSocket, &packet, wire::kLargestRequest, true) == wire::Received::Got) {
    uint64_t sequence = 0;
    bool lays = true;
    if (packet.kind == wire::Kind::Pictures) {
      if (auto p = wire::decodePictures(packet.body)) sequence = p->sequence;
    } else if (packet.kind == wire::Kind::Resize) {
      if (auto r = wire::decodeResize(packet.body)) sequence = r->sequence;
    } else if (packet.kind == wire::Kind::Draw) {
      if (auto d = wire::decodeDraw(packet.body)) sequence = d->sequence;
      lays = false;
    }
    if (lays) {
      laid.through = sequence;
      ++laid.layout;
      laid.pictures.clear();
      if (!sendMessage(wire::Kind::Laid, wire::encode(laid))) return;
    } else {
      wire::Tiles tiles;
      tiles.through = sequence;
      tiles.layout = laid.layout;
      if (!sendMessage(wire::Kind::Tiles, wire::encode(tiles))) return;
    }
  }
}

int main() {
  if (!sendMessage(wire::Kind::Ready, wire::encode(wire::Ready{}))) return 1;
  wire::Packet packet;
  if (wire::receive(kSocket, &packet, wire::kLargestRequest, true) != wire::Received::Got) return 1;
  const std::optional<wire::Open> open = wire::decodeOpen(packet.body);
  if (!open) return 1;
  const std::string what = open->url.rfind("stand-in:", 0) == 0 ? open->url : open->bytes;
  if (what == "stand-in:invent-addresses") {
    answerAsAPage(*open);
    return 0;
  }
  if (what == "stand-in:fill-shared-memory") {
    fillSharedMemory();
  } else {
    wire::Laid laid;
    laid.through = open->sequence;
    laid.layout = 1;
    laid.size = open->viewport;
    laid.scale = open->scale;
    if (!sendMessage(wire::Kind::Laid, wire::encode(laid))) return 1;
    if (what == "stand-in:shared-memory-waiting") fillSharedMemory();
    if (what == "stand-in:heap-waiting") fillHeap();
    if (what == "stand-in:spin-waiting") spin();
  }
  while (wire::receive(kSocket, &packet, wire::kLargestRequest, true) == wire::Received::Got) {
  }
  return 0;
}
