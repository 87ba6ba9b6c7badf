// WebWire: what the web view and its page process say to each other. The
// application hands the page process a page's bytes and what the page
// names (style sheets, picture bytes); the page process answers what the
// view needs to show the page without asking again: its size, its
// title, the pictures it names, the places of its links and texts, and
// pictures of the part in sight drawn at the screen's scale (tiles).
//
// Every message is a kind and a body, and for tiles their pixels beside
// it; a body is written and read with the codec below. A reader keeps every count and size within what the body
// can hold and within the bounds here, so a body from a peer that lies
// about its lengths is refused before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui::webwire {

enum class Kind : uint32_t {
  // Application to page process.
  Open = 1,      // the page: its address, charset, bytes, the viewport and the part in sight
  Sheets = 2,    // the style sheets it asked for (each had, or not)
  Pictures = 3,  // pictures it names (each one's bytes, or not had)
  Resize = 4,    // a new viewport and part in sight
  Draw = 5,      // tiles of the current layout
  // Page process to application.
  Ready = 101,       // started and confined; waits for a page
  WantSheets = 102,  // the style sheets the page names, before it is laid out
  Laid = 103,        // the page laid out: all the view shows of it
  Tiles = 104,       // tiles asked for
};

bool isRequest(Kind kind);
bool isAnswer(Kind kind);

// Bounds a reader holds a peer to.
// The largest body of a request (a page, or a batch of sheets or pictures).
inline constexpr size_t kLargestRequest = 64u << 20;
// The largest body of an answer (texts, links and tiles of one layout).
inline constexpr size_t kLargestAnswer = 128u << 20;
// The largest address or title.
inline constexpr size_t kLongestText = 64u << 10;
// The widest and tallest page the view is told of, in points: a page asks
// for any size (a font of 10^9 points lays out a page 10^9 points tall),
// and no page a person reads is larger. What lies beyond is not shown.
inline constexpr double kWidestPage = 10000;
inline constexpr double kTallestPage = 200000;
// A tile's side in points, and the largest screen scale tiles are drawn at.
inline constexpr double kTileSide = 256;
inline constexpr double kLargestScale = 4;
// The most links, words and rectangles one layout tells.
inline constexpr size_t kMostLinks = 10000;
inline constexpr size_t kMostLinkRects = 50000;
inline constexpr size_t kMostWords = 200000;
inline constexpr size_t kMostTextBytes = 4u << 20;
// The most style sheets and pictures a page is given.
inline constexpr size_t kMostSheets = 16;
inline constexpr size_t kMostPictures = 64;
// The most tiles one answer carries.
inline constexpr size_t kMostTiles = 64;

// ---- Requests ----

struct Open {
  uint64_t sequence = 0;
  std::string url;      // the page's address (relative addresses start from it)
  std::string charset;  // of the answer's Content-Type, lower case; empty: none named
  Size viewport;
  Size screen;          // the device's screen (media queries)
  double scale = 1;     // the screen's scale: tiles are drawn at it
  Rect visible;         // the part of the page in sight (page coordinates): drawn with each layout
  Rect sight;           // and the part around it, drawn right after
  std::string bytes;    // the page as it came
};

struct Resource {
  std::string url;
  bool had = false;     // false: it could not be had (nothing to draw)
  std::string charset;  // of a sheet's Content-Type; empty: none named
  std::string bytes;
};

struct Sheets {
  uint64_t sequence = 0;
  std::vector<Resource> sheets;
};

struct Pictures {
  uint64_t sequence = 0;
  std::vector<Resource> pictures;
};

struct Resize {
  uint64_t sequence = 0;
  Size viewport;
  Rect visible;
  Rect sight;
};

struct TileKey {
  int32_t column = 0;
  int32_t row = 0;
  bool operator==(const TileKey&) const = default;
  bool operator<(const TileKey& o) const { return row != o.row ? row < o.row : column < o.column; }
};

struct Draw {
  uint64_t sequence = 0;
  uint32_t layout = 0;  // the layout the tiles are of
  Rect visible;         // the part in sight now, and around it (later layouts draw them)
  Rect sight;
  std::vector<TileKey> tiles;
};

// ---- Answers ----

// Every answer says the last request it took in: the application knows
// the page process has caught up when that is the last it sent.
struct Ready {
  uint64_t through = 0;
};

struct WantSheets {
  uint64_t through = 0;
  std::vector<std::string> urls;
};

// Pixels read in place: premultiplied ARGB, native byte order, `count` of
// them where `data` points. What holds them (a read-only mapping of shared
// memory its sender sealed, or a buffer of this process) lives as long as
// `data` is held.
struct Pixels {
  std::shared_ptr<const uint32_t> data;
  size_t count = 0;
  // A buffer of this process's, held by the pixels.
  static Pixels of(std::vector<uint32_t> pixels);
  // The same count of the same pixels.
  bool operator==(const Pixels& other) const;
};

struct Tile {
  TileKey key;
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  // Rows of pixelWidth. Travel beside the body (a sender leaves them out:
  // its pixels are in shared memory of their own).
  Pixels pixels;
};

// A link: its address resolved against the page's, and the boxes a tap
// follows it in (page coordinates).
struct Link {
  std::string url;
  std::vector<Rect> rects;
};

// A word of a block: where it lies in the block's text and where it is drawn.
struct Word {
  uint32_t start = 0;
  uint32_t length = 0;
  Rect rect;
};

// A block of words (a heading, a paragraph, a list item) as the page draws
// it: its text with white space read as one space, where its words are
// drawn, and each word.
struct Block {
  std::string text;
  Rect rect;
  std::vector<Word> words;
};

struct Laid {
  uint64_t through = 0;
  uint32_t layout = 0;  // counts the page's layouts, from 1
  Size size;            // the page's size, within the bounds above
  std::string title;
  // Pictures the page names that it was not given yet (resolved addresses).
  std::vector<std::string> pictures;
  std::vector<Link> links;
  std::vector<Block> blocks;
  double scale = 1;
  std::vector<Tile> tiles;
};

// Tiles asked for, or those of the part around the sight that follow a
// layout unasked.
struct Tiles {
  uint64_t through = 0;
  uint32_t layout = 0;
  std::vector<Tile> tiles;
};

// ---- Codec ----

std::string encode(const Open& m);
std::string encode(const Sheets& m);
std::string encode(const Pictures& m);
std::string encode(const Resize& m);
std::string encode(const Draw& m);
std::string encode(const Ready& m);
std::string encode(const WantSheets& m);
std::string encode(const Laid& m);
std::string encode(const Tiles& m);

// None when the body is not a whole, well-formed message of that kind
// within the bounds (lengths past the body's end, a count larger than the
// body could hold, a number that is not finite, a tile whose pixels do
// not match its size, bytes left over).
std::optional<Open> decodeOpen(const std::string& body);
std::optional<Sheets> decodeSheets(const std::string& body);
std::optional<Pictures> decodePictures(const std::string& body);
std::optional<Resize> decodeResize(const std::string& body);
std::optional<Draw> decodeDraw(const std::string& body);
std::optional<Ready> decodeReady(const std::string& body);
std::optional<WantSheets> decodeWantSheets(const std::string& body);
// A layout's and tiles' pixels travel beside their body, one attachment a
// tile, in the tiles' order; a reader takes them in and refuses a body
// whose tiles they do not match.
std::optional<Laid> decodeLaid(const std::string& body, std::vector<Pixels> pixels = {});
std::optional<Tiles> decodeTiles(const std::string& body, std::vector<Pixels> pixels = {});

// The tile that holds a point of a page of `size`, and the page's rectangle
// a tile covers (cut to the page).
TileKey tileAt(Point point);
Rect tileRect(TileKey key, Size page);
// The tiles of a page of `size` that meet `rect`, row by row (at most
// kMostTiles).
std::vector<TileKey> tilesMeeting(const Rect& rect, Size page);

}  // namespace plat::ui::webwire
