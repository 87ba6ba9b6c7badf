// Fuzz target: the application's reading of its page process's answers.
// The first byte chooses the kind (a sent sheets list, a layout, tiles or
// the ready word), the rest is the body. What reads keeps the bounds (the
// page's size, counts, every word within its block's text, every tile's
// pixels its size) and, written again, gives the very same bytes: the
// reader takes no body two ways.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/web/wire/WebWire.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace wire = plat::ui::webwire;
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      if (const auto ready = wire::decodeReady(body)) FUZZ_CHECK(wire::encode(*ready) == body);
      break;
    case 1:
      if (const auto want = wire::decodeWantSheets(body)) {
        FUZZ_CHECK(want->urls.size() <= wire::kMostSheets);
        FUZZ_CHECK(wire::encode(*want) == body);
      }
      break;
    case 2:
      if (const auto laid = wire::decodeLaid(body)) {
        FUZZ_CHECK(laid->size.width <= wire::kWidestPage && laid->size.height <= wire::kTallestPage);
        FUZZ_CHECK(laid->pictures.size() <= wire::kMostPictures && laid->links.size() <= wire::kMostLinks);
        size_t words = 0;
        for (const wire::Block& block : laid->blocks) {
          for (const wire::Word& word : block.words) {
            FUZZ_CHECK(word.length > 0 && word.start + word.length <= block.text.size());
            FUZZ_CHECK(std::isfinite(word.rect.width()) && word.rect.width() >= 0);
            ++words;
          }
        }
        FUZZ_CHECK(words <= wire::kMostWords);
        for (const wire::Tile& tile : laid->tiles) {
          FUZZ_CHECK(tile.pixels.size() == static_cast<size_t>(tile.pixelWidth) * static_cast<size_t>(tile.pixelHeight));
        }
        FUZZ_CHECK(wire::encode(*laid) == body);
      }
      break;
    default:
      if (const auto tiles = wire::decodeTiles(body)) {
        FUZZ_CHECK(tiles->tiles.size() <= wire::kMostTiles);
        FUZZ_CHECK(wire::encode(*tiles) == body);
      }
      break;
  }
  return 0;
}
