// Fuzz target: the page process's reading of the application's requests.
// The input is a run of typed frames (a kind byte, a two-byte length and
// the body), each taken in by a page session as the page process takes a
// request, with the answers made after each: every answer reads back as
// its kind with the application's own reader, within the bounds, and
// tells a request it had taken in. A session refuses what does not read
// and anything before its page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/web/engine/WebPageSession.h"
#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ui = plat::ui;
  namespace wire = plat::ui::webwire;
  ui::WebPageSession session;
  bool open = true;
  uint64_t highest = 0;
  ForEachTypedFrame(data, size, 0, [&](uint8_t kindByte, const uint8_t* block, int32_t length) {
    if (!open) return;
    // Kinds 1 to 5 are requests; anything else is refused.
    const auto kind = static_cast<wire::Kind>(kindByte % 8);
    const std::string body(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    if (!session.take(kind, body)) {
      open = false;
      return;
    }
    FUZZ_CHECK(wire::isRequest(kind));
    // Each request's sequence comes first in its body.
    uint64_t sequence = 0;
    if (body.size() >= sizeof sequence) __builtin_memcpy(&sequence, body.data(), sizeof sequence);
    if (sequence > highest) highest = sequence;
    for (const ui::WebPageSession::Answer& answer : session.answers()) {
      switch (answer.kind) {
        case wire::Kind::WantSheets: {
          const auto want = wire::decodeWantSheets(answer.body);
          FUZZ_CHECK(want && want->through <= highest && want->urls.size() <= wire::kMostSheets);
          break;
        }
        case wire::Kind::Laid: {
          const auto laid = wire::decodeLaid(answer.body, wire::viewsOf(answer.pixels));
          FUZZ_CHECK(laid && laid->through <= highest);
          FUZZ_CHECK(laid->size.width <= wire::kWidestPage && laid->size.height <= wire::kTallestPage);
          for (const wire::Tile& tile : laid->tiles) {
            FUZZ_CHECK(!wire::tileRect(tile.key, laid->size).isEmpty());
          }
          break;
        }
        case wire::Kind::Tiles: {
          const auto tiles = wire::decodeTiles(answer.body, wire::viewsOf(answer.pixels));
          FUZZ_CHECK(tiles && tiles->through <= highest);
          break;
        }
        default:
          FUZZ_CHECK(false);
      }
    }
  });
  return 0;
}
