// Fuzz target: the application's reading of its page process's answers.
// The first byte chooses the kind (a sent sheets list, a layout, tiles or
// the ready word), the second how many pixel attachments travel beside
// the body (at most 7), each given by a two-byte length in pixels; the
// rest is the body. What reads keeps the bounds (the
// page's size, counts, every word within its block's text, every tile's
// pixels its size) and, written again, gives the very same bytes: the
// reader takes no body two ways.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/web/wire/WebWire.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace wire = plat::ui::webwire;
  if (size < 2) return 0;
  size_t at = 2;
  std::vector<wire::Pixels> pixels;
  for (unsigned i = 0; i < data[1] % 8u && at + 2 <= size; ++i, at += 2) {
    pixels.push_back(wire::Pixels::of(std::vector<uint32_t>(static_cast<size_t>(data[at]) << 8 | data[at + 1], 0xff808080u)));
  }
  const std::string body(reinterpret_cast<const char*>(data) + at, size - at);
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
      if (const auto laid = wire::decodeLaid(body, pixels)) {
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
          FUZZ_CHECK(tile.pixels.data &&
                     tile.pixels.count == static_cast<size_t>(tile.pixelWidth) * static_cast<size_t>(tile.pixelHeight));
        }
        FUZZ_CHECK(wire::encode(*laid) == body);
      }
      break;
    default:
      if (const auto tiles = wire::decodeTiles(body, pixels)) {
        FUZZ_CHECK(tiles->tiles.size() <= wire::kMostTiles);
        FUZZ_CHECK(wire::encode(*tiles) == body);
      }
      break;
  }
  return 0;
}
