/*
 * Turns each message struct into a flat byte string and back, and maps page coordinates to tiles.
 * An encode overload appends its fields through a Writer; the decoder of the same kind takes them
 * in the same order through a Reader, so any change to one side's order or types needs the same
 * change on the other. The Reader keeps one position and one failure flag, and a decoder returns a
 * message only if every field passed its bounds and the body ended exactly there. Tile pixels
 * bypass the byte string: the body holds just their keys and sizes, which getTiles pairs by index
 * with the pixels handed to the decoder.
 */
#include "platform/ui/web/wire/WebWire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace plat::ui::webwire {

// Kind has a fixed underlying type, so a number read from a peer may match no enumerator; such a
// value falls to the default here and in isAnswer and is neither. A new kind has to be listed in
// one of the two switches to be recognised.
bool isRequest(Kind kind) {
  switch (kind) {
    case Kind::Open:
    case Kind::Sheets:
    case Kind::Pictures:
    case Kind::Resize:
    case Kind::Draw:
      return true;
    default:
      return false;
  }
}

bool isAnswer(Kind kind) {
  switch (kind) {
    case Kind::Ready:
    case Kind::WantSheets:
    case Kind::Laid:
    case Kind::Tiles:
      return true;
    default:
      return false;
  }
}

namespace {
namespace webwirecodec {

// The side of the largest tile in pixels.
constexpr double kLargestTilePixels = kTileSide * kLargestScale;
// The farthest a rectangle of a page may lie from its origin: a little
// past the largest page, so that a box at its edge still reads.
constexpr double kFarthest = 4 * kTallestPage;

// Fields are appended back to back with no tags or padding, numbers as their bytes in memory, so
// both ends need the same byte order and type widths.
class Writer {
 public:
  // T decides how many bytes are written. Callers cast sizes to uint32_t because a bare size_t
  // would write eight bytes on a 64-bit build where the Reader takes four.
  template <typename T>
  void put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t at = out_.size();
    out_.resize(at + sizeof(T));
    std::memcpy(out_.data() + at, &value, sizeof(T));
  }
  // A four-byte length, then the bytes with no terminator, so an empty string costs four bytes and
  // embedded zeros survive.
  void text(const std::string& s) {
    put<uint32_t>(static_cast<uint32_t>(s.size()));
    out_.append(s);
  }
  void size(Size s) {
    put(s.width);
    put(s.height);
  }
  void rect(const Rect& r) {
    put(r.x());
    put(r.y());
    put(r.width());
    put(r.height());
  }
  void key(TileKey k) {
    put(k.column);
    put(k.row);
  }
  void raw(const void* data, size_t bytes) {
    if (bytes) out_.append(static_cast<const char*>(data), bytes);
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Holds a reference to the body, which must outlive it. at_ never passes in_.size(), so the
// subtractions that find what is left cannot wrap. A failed read clears ok_ for good, after which
// get() refuses and done() stays false.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}

  template <typename T>
  bool get(T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!ok_ || in_.size() - at_ < sizeof(T)) return fail();
    // Copied rather than read through a cast pointer, since a field may start at any offset,
    // aligned or not.
    std::memcpy(value, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool number(double* value, double least, double most) {
    if (!get(value)) return false;
    // The finite test is what stops NaN, for which both range comparisons are false.
    if (!std::isfinite(*value) || *value < least || *value > most) return fail();
    return true;
  }
  bool text(std::string* s, size_t longest) {
    uint32_t length = 0;
    if (!get(&length)) return false;
    // The length is checked against the caller's limit and the bytes left before assign()
    // allocates anything.
    if (length > longest || in_.size() - at_ < length) return fail();
    s->assign(in_, at_, length);
    at_ += length;
    return true;
  }
  bool raw(void* data, size_t bytes) {
    if (!ok_ || in_.size() - at_ < bytes) return fail();
    if (bytes) std::memcpy(data, in_.data() + at_, bytes);
    at_ += bytes;
    return true;
  }
  // Read as a byte and limited to 0 and 1, because copying any other value straight into a bool
  // would be undefined.
  bool flag(bool* value) {
    uint8_t byte = 0;
    if (!get(&byte)) return false;
    if (byte > 1) return fail();
    *value = byte == 1;
    return true;
  }
  bool size(Size* s, double most) { return number(&s->width, 0, most) && number(&s->height, 0, most); }
  // Width and height may be zero but not negative. The target is written only once all four
  // numbers have passed.
  bool rect(Rect* r) {
    double x = 0, y = 0, w = 0, h = 0;
    if (!number(&x, -kFarthest, kFarthest) || !number(&y, -kFarthest, kFarthest) || !number(&w, 0, kFarthest) ||
        !number(&h, 0, kFarthest)) {
      return false;
    }
    *r = Rect(x, y, w, h);
    return true;
  }
  bool key(TileKey* k) {
    if (!get(&k->column) || !get(&k->row)) return false;
    // With the present bounds, ceil(10000 / 256) gives 40 columns and ceil(200000 / 256) gives 782
    // rows, so the last valid key is column 39, row 781.
    const int32_t columns = static_cast<int32_t>(std::ceil(kWidestPage / kTileSide));
    const int32_t rows = static_cast<int32_t>(std::ceil(kTallestPage / kTileSide));
    if (k->column < 0 || k->column >= columns || k->row < 0 || k->row >= rows) return fail();
    return true;
  }
  // A count of elements each at least `leastBytes` long: never more than
  // the rest of the body can hold, nor than `most`.
  bool count(uint32_t* n, size_t leastBytes, size_t most) {
    if (!get(n)) return false;
    // Three elements of at least 13 bytes need 39 bytes left. Testing `most` first keeps the
    // product small, and the caller may then resize to *n without a tiny body causing a huge
    // allocation.
    if (*n > most || static_cast<size_t>(*n) * leastBytes > in_.size() - at_) return fail();
    return true;
  }
  size_t left() const { return in_.size() - at_; }
  bool done() const { return ok_ && at_ == in_.size(); }
  // Returns false so that a check can refuse and mark the reader in one statement.
  bool fail() {
    ok_ = false;
    return false;
  }

 private:
  const std::string& in_;
  size_t at_ = 0;
  bool ok_ = true;
};

void putResources(Writer& w, uint64_t sequence, const std::vector<Resource>& resources) {
  w.put(sequence);
  w.put<uint32_t>(static_cast<uint32_t>(resources.size()));
  for (const Resource& r : resources) {
    w.text(r.url);
    w.put<uint8_t>(r.had ? 1 : 0);
    w.text(r.charset);
    w.text(r.bytes);
  }
}

bool getResources(Reader& r, uint64_t* sequence, std::vector<Resource>* out, size_t most) {
  uint32_t n = 0;
  // 13 is the size of a resource whose strings are all empty: three four-byte lengths and the
  // one-byte flag. It must follow any change to the fields putResources writes.
  if (!r.get(sequence) || !r.count(&n, 13, most)) return false;
  out->resize(n);
  for (Resource& res : *out) {
    if (!r.text(&res.url, kLongestText) || !r.flag(&res.had) || !r.text(&res.charset, kLongestText) ||
        !r.text(&res.bytes, kLargestRequest)) {
      return false;
    }
  }
  return true;
}

// A tile's head in the body; its pixels travel beside the body, one
// attachment a tile in the tiles' order.
void putTiles(Writer& w, const std::vector<Tile>& tiles) {
  w.put<uint32_t>(static_cast<uint32_t>(tiles.size()));
  for (const Tile& t : tiles) {
    w.key(t.key);
    w.put(t.pixelWidth);
    w.put(t.pixelHeight);
  }
}

bool getTiles(Reader& r, std::vector<Pixels>* pixels, std::vector<Tile>* out) {
  uint32_t n = 0;
  // A tile head is 16 bytes: two for the key and two for the pixel size, each an int32_t. A count
  // that differs from the attachments is refused here, so indexing both vectors by i below stays
  // in range.
  if (!r.count(&n, 16, kMostTiles) || n != pixels->size()) return r.fail();
  out->resize(n);
  for (size_t i = 0; i < n; ++i) {
    Tile& t = (*out)[i];
    if (!r.key(&t.key) || !r.get(&t.pixelWidth) || !r.get(&t.pixelHeight)) return false;
    // The sign tests come before the casts to size_t, where a negative side would turn huge. Each
    // side is at most 256 * 4 = 1024, so the product cannot overflow; a 512 by 256 tile must bring
    // exactly 131072 pixels.
    if (t.pixelWidth <= 0 || t.pixelHeight <= 0 || t.pixelWidth > kLargestTilePixels ||
        t.pixelHeight > kLargestTilePixels ||
        (*pixels)[i].count != static_cast<size_t>(t.pixelWidth) * static_cast<size_t>(t.pixelHeight) ||
        !(*pixels)[i].data) {
      return r.fail();
    }
    // Moves the hold on the memory into the tile, so no pixels are copied; the caller's entry is
    // spent.
    t.pixels = std::move((*pixels)[i]);
  }
  return true;
}

}  // namespace webwirecodec
}  // namespace

std::string encode(const Open& m) {
  webwirecodec::Writer w;
  w.put(m.sequence);
  w.text(m.url);
  w.text(m.charset);
  w.size(m.viewport);
  w.size(m.screen);
  w.put(m.scale);
  w.rect(m.visible);
  w.rect(m.sight);
  w.text(m.bytes);
  return w.take();
}

std::string encode(const Sheets& m) {
  webwirecodec::Writer w;
  webwirecodec::putResources(w, m.sequence, m.sheets);
  return w.take();
}

std::string encode(const Pictures& m) {
  webwirecodec::Writer w;
  webwirecodec::putResources(w, m.sequence, m.pictures);
  return w.take();
}

std::string encode(const Resize& m) {
  webwirecodec::Writer w;
  w.put(m.sequence);
  w.size(m.viewport);
  w.rect(m.visible);
  w.rect(m.sight);
  return w.take();
}

// The rectangles come before the tile count because decodeDraw checks that count against the bytes
// that remain after them.
std::string encode(const Draw& m) {
  webwirecodec::Writer w;
  w.put(m.sequence);
  w.put(m.layout);
  w.rect(m.visible);
  w.rect(m.sight);
  w.put<uint32_t>(static_cast<uint32_t>(m.tiles.size()));
  for (const TileKey& k : m.tiles) w.key(k);
  return w.take();
}

std::string encode(const Ready& m) {
  webwirecodec::Writer w;
  w.put(m.through);
  return w.take();
}

std::string encode(const WantSheets& m) {
  webwirecodec::Writer w;
  w.put(m.through);
  w.put<uint32_t>(static_cast<uint32_t>(m.urls.size()));
  for (const std::string& url : m.urls) w.text(url);
  return w.take();
}

// Nested lists are written depth first: each link's count and rectangles follow its address, and
// each block's words follow its text and rectangle. Scale and tile heads close the body; the
// tiles' pixels are not written and have to be sent beside it.
std::string encode(const Laid& m) {
  webwirecodec::Writer w;
  w.put(m.through);
  w.put(m.layout);
  w.size(m.size);
  w.text(m.title);
  w.put<uint32_t>(static_cast<uint32_t>(m.pictures.size()));
  for (const std::string& url : m.pictures) w.text(url);
  w.put<uint32_t>(static_cast<uint32_t>(m.links.size()));
  for (const Link& link : m.links) {
    w.text(link.url);
    w.put<uint32_t>(static_cast<uint32_t>(link.rects.size()));
    for (const Rect& r : link.rects) w.rect(r);
  }
  w.put<uint32_t>(static_cast<uint32_t>(m.blocks.size()));
  for (const Block& block : m.blocks) {
    w.text(block.text);
    w.rect(block.rect);
    w.put<uint32_t>(static_cast<uint32_t>(block.words.size()));
    for (const Word& word : block.words) {
      w.put(word.start);
      w.put(word.length);
      w.rect(word.rect);
    }
  }
  w.put(m.scale);
  webwirecodec::putTiles(w, m.tiles);
  return w.take();
}

std::string encode(const Tiles& m) {
  webwirecodec::Writer w;
  w.put(m.through);
  w.put(m.layout);
  webwirecodec::putTiles(w, m.tiles);
  return w.take();
}

// The || chain reads in encode's order and stops at the first bad field. The scale must lie from
// 0.25 to 4, and done() comes last so that trailing bytes are refused.
std::optional<Open> decodeOpen(const std::string& body) {
  webwirecodec::Reader r(body);
  Open m;
  if (!r.get(&m.sequence) || !r.text(&m.url, kLongestText) || !r.text(&m.charset, kLongestText) ||
      !r.size(&m.viewport, kWidestPage) || !r.size(&m.screen, kWidestPage) ||
      !r.number(&m.scale, 1.0 / kLargestScale, kLargestScale) || !r.rect(&m.visible) || !r.rect(&m.sight) ||
      !r.text(&m.bytes, kLargestRequest) || !r.done()) {
    return std::nullopt;
  }
  return m;
}

std::optional<Sheets> decodeSheets(const std::string& body) {
  webwirecodec::Reader r(body);
  Sheets m;
  if (!webwirecodec::getResources(r, &m.sequence, &m.sheets, kMostSheets) || !r.done()) return std::nullopt;
  return m;
}

std::optional<Pictures> decodePictures(const std::string& body) {
  webwirecodec::Reader r(body);
  Pictures m;
  if (!webwirecodec::getResources(r, &m.sequence, &m.pictures, kMostPictures) || !r.done()) return std::nullopt;
  return m;
}

std::optional<Resize> decodeResize(const std::string& body) {
  webwirecodec::Reader r(body);
  Resize m;
  if (!r.get(&m.sequence) || !r.size(&m.viewport, kWidestPage) || !r.rect(&m.visible) || !r.rect(&m.sight) ||
      !r.done()) {
    return std::nullopt;
  }
  return m;
}

std::optional<Draw> decodeDraw(const std::string& body) {
  webwirecodec::Reader r(body);
  Draw m;
  uint32_t n = 0;
  // Each key takes 8 bytes, two int32_t. Every key is range-checked below, but whether it lies on
  // the current page is not known here.
  if (!r.get(&m.sequence) || !r.get(&m.layout) || !r.rect(&m.visible) || !r.rect(&m.sight) ||
      !r.count(&n, 8, kMostTiles)) {
    return std::nullopt;
  }
  m.tiles.resize(n);
  for (TileKey& k : m.tiles) {
    if (!r.key(&k)) return std::nullopt;
  }
  if (!r.done()) return std::nullopt;
  return m;
}

std::optional<Ready> decodeReady(const std::string& body) {
  webwirecodec::Reader r(body);
  Ready m;
  if (!r.get(&m.through) || !r.done()) return std::nullopt;
  return m;
}

std::optional<WantSheets> decodeWantSheets(const std::string& body) {
  webwirecodec::Reader r(body);
  WantSheets m;
  uint32_t n = 0;
  // Four bytes is the least an address takes: the length of an empty string.
  if (!r.get(&m.through) || !r.count(&n, 4, kMostSheets)) return std::nullopt;
  m.urls.resize(n);
  for (std::string& url : m.urls) {
    if (!r.text(&url, kLongestText)) return std::nullopt;
  }
  if (!r.done()) return std::nullopt;
  return m;
}

// Takes the pixels by value, since getTiles moves them out into the tiles. On failure the
// half-filled message and the pixels are dropped together.
std::optional<Laid> decodeLaid(const std::string& body, std::vector<Pixels> pixels) {
  webwirecodec::Reader r(body);
  Laid m;
  uint32_t n = 0;
  // size() has one limit for both sides, so it is given the larger, the height's, and the width is
  // then held to its own.
  if (!r.get(&m.through) || !r.get(&m.layout) || !r.size(&m.size, kTallestPage) || m.size.width > kWidestPage ||
      !r.text(&m.title, kLongestText) || !r.count(&n, 4, kMostPictures)) {
    return std::nullopt;
  }
  m.pictures.resize(n);
  for (std::string& url : m.pictures) {
    if (!r.text(&url, kLongestText)) return std::nullopt;
  }
  if (!r.count(&n, 8, kMostLinks)) return std::nullopt;
  m.links.resize(n);
  size_t rects = 0;
  for (Link& link : m.links) {
    uint32_t k = 0;
    // The rectangle limit is shared by all links: after one with 30000, the next may have at most
    // 20000. Because each count is kept within what remains, the subtraction cannot go below zero.
    // 32 is a rectangle's four doubles.
    if (!r.text(&link.url, kLongestText) || !r.count(&k, 32, kMostLinkRects - rects)) return std::nullopt;
    rects += k;
    link.rects.resize(k);
    for (Rect& rect : link.rects) {
      if (!r.rect(&rect)) return std::nullopt;
    }
  }
  // A block takes at least 40 bytes: a text length, a rectangle and a word count. Blocks have no
  // limit of their own and borrow that of the words.
  if (!r.count(&n, 40, kMostWords)) return std::nullopt;
  m.blocks.resize(n);
  size_t words = 0;
  size_t bytes = 0;
  for (Block& block : m.blocks) {
    uint32_t k = 0;
    // Text bytes and words are budgets across the whole layout, like the link rectangles above. A
    // word is also 40 bytes: start, length and rectangle.
    if (!r.text(&block.text, kMostTextBytes - bytes) || !r.rect(&block.rect) || !r.count(&k, 40, kMostWords - words)) {
      return std::nullopt;
    }
    bytes += block.text.size();
    words += k;
    block.words.resize(k);
    for (Word& word : block.words) {
      if (!r.get(&word.start) || !r.get(&word.length) || !r.rect(&word.rect)) return std::nullopt;
      // A word lies within its block's text.
      if (word.length == 0 || word.start > block.text.size() || word.length > block.text.size() - word.start) {
        return std::nullopt;
      }
    }
  }
  if (!r.number(&m.scale, 1.0 / kLargestScale, kLargestScale) || !webwirecodec::getTiles(r, &pixels, &m.tiles) ||
      !r.done()) {
    return std::nullopt;
  }
  return m;
}

std::optional<Tiles> decodeTiles(const std::string& body, std::vector<Pixels> pixels) {
  webwirecodec::Reader r(body);
  Tiles m;
  if (!r.get(&m.through) || !r.get(&m.layout) || !webwirecodec::getTiles(r, &pixels, &m.tiles) || !r.done()) {
    return std::nullopt;
  }
  return m;
}

// The result shares ownership of the vector but points at its first element, so the buffer lives
// until the last copy of `data` goes.
Pixels Pixels::of(std::vector<uint32_t> pixels) {
  auto held = std::make_shared<std::vector<uint32_t>>(std::move(pixels));
  Pixels out;
  out.count = held->size();
  out.data = std::shared_ptr<const uint32_t>(held, held->data());
  return out;
}

bool Pixels::operator==(const Pixels& other) const {
  if (count != other.count) return false;
  // Two empty sets are equal whatever their pointers, and a shared pointer spares the comparison.
  // Past this line the pointers differ, so one may be null and must be tested before memcmp.
  if (count == 0 || data == other.data) return true;
  return data && other.data && std::memcmp(data.get(), other.data.get(), count * sizeof(uint32_t)) == 0;
}

// Points outside the largest page are pulled to its edge, so the key is always one Reader::key
// accepts. The point (300, 600) gives column 1, row 2.
TileKey tileAt(Point point) {
  const auto index = [](double v, double most) {
    const double cell = std::floor(std::clamp(v, 0.0, most) / kTileSide);
    // Keeps a point on the far edge in the last tile when the bound is a whole multiple of the
    // side: a bound of 512 would otherwise give index 2 where only 0 and 1 exist.
    return static_cast<int32_t>(std::min(cell, std::ceil(most / kTileSide) - 1));
  };
  return {index(point.x, kWidestPage), index(point.y, kTallestPage)};
}

// Tiles at the right and bottom edges come out smaller: on a page 600 points wide, column 2 starts
// at 512 and is 88 wide.
Rect tileRect(TileKey key, Size page) {
  const Rect whole(key.column * kTileSide, key.row * kTileSide, kTileSide, kTileSide);
  return whole.intersection(Rect(0, 0, page.width, page.height));
}

std::vector<TileKey> tilesMeeting(const Rect& rect, Size page) {
  std::vector<TileKey> out;
  const Rect area = rect.intersection(Rect(0, 0, page.width, page.height));
  if (area.isEmpty()) return out;
  const TileKey first = tileAt(area.origin);
  // The far edge is exclusive, so it is drawn in slightly: an area from 0 to 256 needs column 0
  // alone, while 256 itself would fall in column 1.
  const TileKey last = tileAt({area.maxX() - 1e-6, area.maxY() - 1e-6});
  for (int32_t row = first.row; row <= last.row; ++row) {
    for (int32_t column = first.column; column <= last.column; ++column) {
      // Stops at the limit decodeDraw and getTiles hold a message to, keeping the upper rows: an
      // area four tiles wide is cut after 16 rows. A caller cannot tell from the result that tiles
      // were left out.
      if (out.size() == kMostTiles) return out;
      out.push_back({column, row});
    }
  }
  return out;
}

}  // namespace plat::ui::webwire
