/*
 * Turns the requests about one page into the answers sent back for it. take() decodes a message
 * and mostly records what it asks for, in dirty_, draws_ and sheetsToAsk_; build() reads the HTML
 * again with the style sheets had so far. answer() does the pending work in a fixed order: sheets
 * wanted, the layout with the tiles in sight, the tiles around them, then tiles asked for by Draw.
 * An Open must come first and is taken once. through_ holds the highest sequence taken, so an
 * answer tells which requests it reflects.
 */
#include "platform/ui/web/engine/WebPageSession.h"

#include <algorithm>

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/web/engine/WebCharset.h"
#include "platform/ui/web/engine/WebDocument.h"

namespace plat::ui {
namespace {
namespace webpagesession {
// How many rounds of style sheets a page is given: its own, those they
// import, and those these import.
constexpr int kMostSheetRounds = 3;
}  // namespace webpagesession
}  // namespace

// What the page names as the document is read: the style sheets it asks
// for (served from those had, the others noted) and its pictures, in the
// page's order.
class WebPageSession::Names final : public WebDocument::Resources {
 public:
  explicit Names(const std::map<std::string, std::string>& sheets) : sheets_(sheets) {}

  void fetchImage(const std::string& url) override {
    // The set drops repeats while the vector keeps the order of first mention.
    if (seen_.insert(url).second) pictures.push_back(url);
  }
  std::optional<std::string> styleSheet(const std::string& url) override {
    if (auto it = sheets_.find(url); it != sheets_.end()) return it->second;
    missing.insert(url);
    return std::nullopt;
  }

  std::vector<std::string> pictures;
  // Sorted by address, so sheets are asked for in that order, not the page's.
  std::set<std::string> missing;

 private:
  // The session's own map, not a copy: it must outlive this object.
  const std::map<std::string, std::string>& sheets_;
  std::set<std::string> seen_;
};

WebPageSession::WebPageSession() = default;
WebPageSession::~WebPageSession() = default;

bool WebPageSession::take(webwire::Kind kind, const std::string& body) {
  using webwire::Kind;
  if (kind == Kind::Open) {
    const auto request = webwire::decodeOpen(body);
    return request && !opened_ && open(*request);
  }
  if (!opened_) return false;
  switch (kind) {
    case Kind::Sheets: {
      const auto request = webwire::decodeSheets(body);
      // Sheets that were not asked for are refused before any state changes.
      if (!request || !waitingForSheets_) return false;
      through_ = std::max(through_, request->sequence);
      for (const webwire::Resource& sheet : request->sheets) {
        if (sheets_.size() >= webwire::kMostSheets) break;
        // A sheet that was not had gets an entry too, so styleSheet() finds it and it is not asked
        // for again.
        sheets_[sheet.url] =
            sheet.had ? webcharset::toUtf8(sheet.bytes, sheet.charset.empty() ? "utf-8" : sheet.charset) : "";
      }
      // Cleared before build(), which sets it again when the new sheets import others. Once a
      // build ends without waiting, further Sheets are refused, so the document and the pictures
      // set on it stay.
      waitingForSheets_ = false;
      build();
      return true;
    }
    case Kind::Pictures: {
      const auto request = webwire::decodePictures(body);
      if (!request) return false;
      through_ = std::max(through_, request->sequence);
      for (const webwire::Resource& picture : request->pictures) {
        std::shared_ptr<const Image> image;
        if (picture.had) image = Image::imageWithData(std::vector<uint8_t>(picture.bytes.begin(), picture.bytes.end()));
        if (document_) document_->setImage(picture.url, std::move(image));
      }
      // One layout serves the whole batch, and any other change taken before the next answer().
      dirty_ = true;
      return true;
    }
    case Kind::Resize: {
      const auto request = webwire::decodeResize(body);
      if (!request) return false;
      through_ = std::max(through_, request->sequence);
      viewport_ = request->viewport;
      visible_ = request->visible;
      sight_ = request->sight;
      dirty_ = true;
      return true;
    }
    case Kind::Draw: {
      const auto request = webwire::decodeDraw(body);
      if (!request) return false;
      through_ = std::max(through_, request->sequence);
      visible_ = request->visible;
      sight_ = request->sight;
      draws_.push_back(request->tiles);
      return true;
    }
    default:
      return false;
  }
}

bool WebPageSession::open(const webwire::Open& request) {
  opened_ = true;
  through_ = request.sequence;
  url_ = request.url;
  viewport_ = request.viewport;
  screen_ = request.screen;
  scale_ = request.scale;
  visible_ = request.visible;
  sight_ = request.sight;
  html_ = webcharset::toUtf8(request.bytes, webcharset::charsetOf(request.bytes, request.charset));
  build();
  return true;
}

// Reads the whole page anew, as sheets are looked up while the document is constructed. If the
// page links a, a imports b, b imports c and c imports d, the three rounds fetch a, b and c; the
// fourth build finds d missing but no round left, and the page is laid out without it.
void WebPageSession::build() {
  names_ = std::make_unique<Names>(sheets_);
  document_.reset();
  document_ = std::make_unique<WebDocument>(html_, url_, names_.get(), WebDocument::Media{screen_, scale_});
  // Sheets it names that it was not given: asked for, as long as rounds
  // and room are left; the page is laid out once they come.
  std::erase_if(names_->missing, [this](const std::string& url) { return sheets_.count(url) != 0; });
  if (!names_->missing.empty() && sheetRounds_ < webpagesession::kMostSheetRounds &&
      sheets_.size() < webwire::kMostSheets) {
    ++sheetRounds_;
    // This flag lasts until the sheets arrive; sheetsToAsk_ only until answer() has asked for them
    // once.
    waitingForSheets_ = true;
    sheetsToAsk_ = true;
    return;
  }
  dirty_ = true;
}

// Appends one entry to pixels for each tile returned, in the same order, so the two match by
// position; a key that is skipped adds to neither.
std::vector<webwire::Tile> WebPageSession::drawn(const std::vector<webwire::TileKey>& keys,
                                                 std::vector<std::shared_ptr<webwire::SharedPixels>>* pixels) {
  std::vector<webwire::Tile> tiles;
  if (!document_) return tiles;
  const Size page = document_->size();
  for (const webwire::TileKey& key : keys) {
    if (tiles.size() == webwire::kMostTiles) break;
    const Rect area = webwire::tileRect(key, page);
    if (area.isEmpty()) continue;
    const GraphicsContext::PixelSize across = GraphicsContext::pixelSizeOf(area.size, scale_);
    // Drawn where it is sent from: no copy of its pixels on the way.
    std::shared_ptr<webwire::SharedPixels> memory =
        webwire::SharedPixels::make(static_cast<size_t>(across.width) * static_cast<size_t>(across.height));
    if (!memory) continue;
    {
      // The context ends with this block, before its memory is handed on.
      GraphicsContext context(area.size, scale_, memory->data());
      // Every pixel painted: the memory may hold anything before.
      context.setFillColor(Color::whiteColor());
      context.fillRect(Rect(Point(), area.size));
      // Brings the tile's corner to the context's origin: for an area starting at (0, 512), the
      // page's point (10, 520) is drawn at (10, 8).
      context.translate(-area.x(), -area.y());
      document_->draw(context, area);
    }
    webwire::Tile tile;
    tile.key = key;
    tile.pixelWidth = across.width;
    tile.pixelHeight = across.height;
    tiles.push_back(tile);
    pixels->push_back(std::move(memory));
  }
  return tiles;
}

// When send answers false the call ends at once, and flags already cleared stay cleared.
void WebPageSession::answer(const std::function<bool(Answer)>& send) {
  if (sheetsToAsk_) {
    sheetsToAsk_ = false;
    webwire::WantSheets want;
    want.through = through_;
    for (const std::string& url : names_->missing) {
      // Sheets held count towards the limit: with 5 held, at most kMostSheets less 5 are asked
      // for.
      if (want.urls.size() + sheets_.size() >= webwire::kMostSheets) break;
      want.urls.push_back(url);
    }
    if (!send({webwire::Kind::WantSheets, webwire::encode(want), {}})) return;
  }
  // Nothing is laid out while the sheets are awaited.
  if (waitingForSheets_) return;
  if (dirty_ && document_) {
    dirty_ = false;
    webwire::Laid laid;
    laid.through = through_;
    laid.layout = ++layout_;
    // Must precede the links, texts and tiles below, which depend on where this layout puts the
    // boxes.
    laid.size = document_->layout(viewport_);
    laid.title = document_->title().substr(0, webwire::kLongestText);
    for (const std::string& url : names_->pictures) {
      if (told_.size() >= webwire::kMostPictures) break;
      // told_ lasts across layouts, so a picture is named to the owner once. The length is tested
      // first, so an address too long takes no place in told_.
      if (url.size() <= webwire::kLongestText && told_.insert(url).second) laid.pictures.push_back(url);
    }
    laid.links = document_->links();
    std::erase_if(laid.links, [](const webwire::Link& link) { return link.url.size() > webwire::kLongestText; });
    laid.blocks = document_->texts();
    laid.scale = scale_;
    // What is in sight comes with the layout; what lies around it right
    // after, so that the view shows the page the sooner.
    const std::vector<webwire::TileKey> inSight = webwire::tilesMeeting(visible_, laid.size);
    std::vector<std::shared_ptr<webwire::SharedPixels>> pixels;
    laid.tiles = drawn(inSight, &pixels);
    // Sent before what lies around the sight is drawn.
    std::string body = webwire::encode(laid);
    if (!send({webwire::Kind::Laid, std::move(body), std::move(pixels)})) return;
    std::vector<webwire::TileKey> around = webwire::tilesMeeting(sight_, laid.size);
    // Keeps a tile from being drawn and sent twice: with A and B in sight and A, B and C around,
    // only C is left.
    std::erase_if(around, [&](const webwire::TileKey& key) {
      return std::find(inSight.begin(), inSight.end(), key) != inSight.end();
    });
    if (!around.empty()) {
      webwire::Tiles tiles;
      tiles.through = through_;
      tiles.layout = layout_;
      std::vector<std::shared_ptr<webwire::SharedPixels>> pixels;
      tiles.tiles = drawn(around, &pixels);
      std::string body = webwire::encode(tiles);
      if (!send({webwire::Kind::Tiles, std::move(body), std::move(pixels)})) return;
    }
    // Tiles asked of an earlier layout came with this one.
    draws_.clear();
  }
  // Each Draw gets its own answer, even when none of its keys gives a tile.
  for (const std::vector<webwire::TileKey>& keys : draws_) {
    webwire::Tiles tiles;
    tiles.through = through_;
    tiles.layout = layout_;
    std::vector<std::shared_ptr<webwire::SharedPixels>> pixels;
    tiles.tiles = drawn(keys, &pixels);
    std::string body = webwire::encode(tiles);
    if (!send({webwire::Kind::Tiles, std::move(body), std::move(pixels)})) return;
  }
  draws_.clear();
}

// Its callback never refuses, so all work that is ready is done in one call and held in memory
// together.
std::vector<WebPageSession::Answer> WebPageSession::answers() {
  std::vector<Answer> out;
  answer([&out](Answer a) {
    out.push_back(std::move(a));
    return true;
  });
  return out;
}

}  // namespace plat::ui
