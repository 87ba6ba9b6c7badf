#include "platform/ui/web/WebDocument.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace plat::ui {

// Named rather than anonymous: the document's record, a class with
// external linkage, holds the container.
namespace webdocument {

// What the engine starts every page from, before the page's own styles:
// the usual look of HTML's elements on a phone.
constexpr const char* kDefaultStyles = R"css(
html { display: block; }
head, title, meta, link, style, script, noscript, template, base { display: none; }
body { display: block; margin: 8px; line-height: 1.25; }
address, article, aside, blockquote, center, dd, details, dialog, div, dl, dt, fieldset, figcaption,
figure, footer, form, h1, h2, h3, h4, h5, h6, header, hr, legend, main, menu, nav, ol, p, pre,
section, summary, ul { display: block; }
li { display: list-item; }
span, a, b, strong, i, em, u, s, strike, del, ins, small, big, sub, sup, code, kbd, samp, var, cite,
q, abbr, mark, label, font { display: inline; }
img { display: inline-block; }
br { display: block; }
p, blockquote, dl, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th, dt { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small, sub, sup { font-size: 0.83em; }
big { font-size: 1.2em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
pre, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
ul, ol, menu { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
ol ol, ul ol { margin-top: 0; margin-bottom: 0; }
dd { margin-left: 40px; }
hr { border-style: solid; border-width: 1px; border-color: #c8c8c8; margin-top: 0.5em; margin-bottom: 0.5em; }
a[href] { color: #0a63c9; text-decoration: underline; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: middle; }
th { text-align: center; }
table[border] { border: 1px solid #808080; }
table[border] td, table[border] th { border: 1px solid #808080; }
)css";

// The largest font size a page may ask for: a glyph is drawn as a
// bitmap, and a page could otherwise ask for glyphs of any size.
constexpr int kLargestFontSize = 512;
constexpr int kDefaultFontSize = 16;
// How far an italic glyph leans: its top moves right by this share of its
// height above the baseline.
constexpr double kSlant = 0.2;
// DejaVu Sans's x-height, a share of the font size.
constexpr double kXHeightShare = 0.55;
// A background picture is tiled at most this many times a draw; smaller
// tiles are first put together into larger ones.
constexpr int kMostTiles = 1024;

Color colorOf(const litehtml::web_color& c) { return Color::fromBytes(c.red, c.green, c.blue, c.alpha / 255.0); }

Rect rectOf(const litehtml::position& p) { return Rect(p.x, p.y, p.width, p.height); }

// A rectangle with its four corners rounded by the radii (each corner by
// the smaller of its two radii, within half the sides).
BezierPath roundedPath(const Rect& r, const litehtml::border_radiuses& radii) {
  const double most = std::min(r.width(), r.height()) / 2;
  auto corner = [most](int x, int y) { return std::clamp<double>(std::min(x, y), 0, most); };
  const double tl = corner(radii.top_left_x, radii.top_left_y);
  const double tr = corner(radii.top_right_x, radii.top_right_y);
  const double br = corner(radii.bottom_right_x, radii.bottom_right_y);
  const double bl = corner(radii.bottom_left_x, radii.bottom_left_y);
  if (tl <= 0 && tr <= 0 && br <= 0 && bl <= 0) return BezierPath::pathWithRect(r);
  BezierPath path;
  const double pi = M_PI;
  path.moveToPoint({r.x() + tl, r.y()});
  path.addLineToPoint({r.maxX() - tr, r.y()});
  if (tr > 0) path.addArcWithCenter({r.maxX() - tr, r.y() + tr}, tr, -pi / 2, 0, true);
  path.addLineToPoint({r.maxX(), r.maxY() - br});
  if (br > 0) path.addArcWithCenter({r.maxX() - br, r.maxY() - br}, br, 0, pi / 2, true);
  path.addLineToPoint({r.x() + bl, r.maxY()});
  if (bl > 0) path.addArcWithCenter({r.x() + bl, r.maxY() - bl}, bl, pi / 2, pi, true);
  path.addLineToPoint({r.x(), r.y() + tl});
  if (tl > 0) path.addArcWithCenter({r.x() + tl, r.y() + tl}, tl, pi, 3 * pi / 2, true);
  path.closePath();
  return path;
}

struct FontRecord {
  Font font;
  double ascent = 0;
  double descent = 0;
  double xHeight = 0;
  unsigned decoration = litehtml::font_decoration_none;
  bool italic = false;
};

struct ClipRecord {
  Rect rect;
  litehtml::border_radiuses radii;
};

class Container final : public litehtml::document_container {
 public:
  Container(std::string url, WebDocument::Resources* resources) : base_(std::move(url)), resources_(resources) {}

  // ---- What the document asks ----

  litehtml::uint_ptr create_font(const char* /*face*/, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    // Every family sets in the layer's own faces (Font.h); bold from
    // weight 600 up; italics slanted when drawn.
    const double points = std::clamp(size, 1, kLargestFontSize);
    FontRecord record;
    record.font = weight >= 600 ? Font::boldSystemFontOfSize(points) : Font::systemFontOfSize(points);
    record.ascent = std::ceil(record.font.ascender());
    record.descent = std::ceil(-record.font.descender());
    record.xHeight = std::round(points * kXHeightShare);
    record.decoration = decoration;
    record.italic = italic == litehtml::fontStyleItalic;
    if (fm) {
      fm->ascent = static_cast<int>(record.ascent);
      fm->descent = static_cast<int>(record.descent);
      fm->height = fm->ascent + fm->descent;
      fm->x_height = static_cast<int>(record.xHeight);
      // Spaces are drawn where a line runs under or through them.
      fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != litehtml::font_decoration_none;
    }
    fonts_.push_back(record);
    return fonts_.size();
  }

  void delete_font(litehtml::uint_ptr) override {
    // Fonts are plain values kept until the document goes.
  }

  int text_width(const char* text, litehtml::uint_ptr font) override {
    const FontRecord* record = fontOf(font);
    if (!record || !text) return 0;
    return static_cast<int>(std::lround(record->font.widthOfText(text)));
  }

  void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                 const litehtml::position& pos) override {
    const FontRecord* record = fontOf(font);
    if (!record || !text) return;
    GraphicsContext& ctx = contextOf(hdc);
    ctx.saveState();
    applyClips(ctx);
    // The box's bottom is the line's descent below the baseline.
    const double baseline = pos.bottom() - record->descent;
    const Color ink = colorOf(color);
    if (record->italic) {
      // No slanted face among the layer's: the upright one is slanted
      // about the baseline, as a browser does for a face without italics.
      ctx.saveState();
      ctx.translate(pos.x, baseline);
      ctx.concat(AffineTransform{1, 0, -kSlant, 1, 0, 0});
      ctx.drawTextAtPoint(text, {0, -record->font.ascender()}, record->font, ink);
      ctx.restoreState();
    } else {
      ctx.drawTextAtPoint(text, {static_cast<double>(pos.x), baseline - record->font.ascender()}, record->font, ink);
    }
    if (record->decoration != litehtml::font_decoration_none) {
      const double thickness = std::max(1.0, record->font.pointSize() / 16);
      ctx.setFillColor(ink);
      auto line = [&](double y) { ctx.fillRect(Rect(pos.x, y, pos.width, thickness)); };
      if (record->decoration & litehtml::font_decoration_underline) line(baseline + thickness);
      if (record->decoration & litehtml::font_decoration_linethrough) line(baseline - record->xHeight / 2);
      if (record->decoration & litehtml::font_decoration_overline) line(baseline - record->ascent);
    }
    ctx.restoreState();
  }

  int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
  int get_default_font_size() const override { return kDefaultFontSize; }
  const char* get_default_font_name() const override { return "sans-serif"; }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    GraphicsContext& ctx = contextOf(hdc);
    ctx.saveState();
    applyClips(ctx);
    const Rect box = rectOf(marker.pos);
    if (!marker.image.empty()) {
      if (auto picture = imageOf(marker.image, marker.baseurl)) ctx.drawImage(*picture, box);
    } else {
      ctx.setFillColor(colorOf(marker.color));
      ctx.setStrokeColor(colorOf(marker.color));
      switch (marker.marker_type) {
        case litehtml::list_style_type_none:
          break;
        case litehtml::list_style_type_circle:
          ctx.setLineWidth(1);
          ctx.strokeEllipseInRect(insetRect(box, EdgeInsets{0.5, 0.5, 0.5, 0.5}));
          break;
        case litehtml::list_style_type_square:
          ctx.fillRect(box);
          break;
        case litehtml::list_style_type_disc:
          ctx.fillEllipseInRect(box);
          break;
        default:
          // Counted markers: the number and a full stop, ending where
          // the marker's box ends.
          if (const FontRecord* record = fontOf(marker.font)) {
            const std::string number = std::to_string(marker.index) + ".";
            const double width = record->font.widthOfText(number);
            // The box is the line's: the number sits on the line's
            // baseline, its font's height centred in the line.
            const double top = box.y() + (box.height() - record->ascent - record->descent) / 2;
            ctx.drawTextAtPoint(number, {box.maxX() - width, top + record->ascent - record->font.ascender()},
                                record->font, colorOf(marker.color));
          }
          break;
      }
    }
    ctx.restoreState();
  }

  void load_image(const char* src, const char* baseurl, bool /*redraw_on_ready*/) override {
    if (!src || !*src) return;
    const std::string url = absolute(src, baseurl);
    if (url.empty() || images_.count(url)) return;
    images_[url] = nullptr;
    if (resources_) resources_->fetchImage(url);
  }

  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
    if (!src) return;
    if (auto picture = imageOf(src, baseurl)) {
      const Size size = picture->size();
      sz.width = static_cast<int>(std::lround(size.width));
      sz.height = static_cast<int>(std::lround(size.height));
    }
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    GraphicsContext& ctx = contextOf(hdc);
    ctx.saveState();
    applyClips(ctx);
    const Rect box = rectOf(bg.clip_box);
    ctx.beginPath();
    ctx.addPath(roundedPath(box, bg.border_radius));
    ctx.clip();
    if (bg.color.alpha > 0) {
      ctx.setFillColor(colorOf(bg.color));
      ctx.fillRect(box);
    }
    if (!bg.image.empty()) {
      if (auto picture = imageOf(bg.image, bg.baseurl.c_str())) drawTiles(ctx, *picture, bg, box);
    }
    ctx.restoreState();
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool /*root*/) override {
    GraphicsContext& ctx = contextOf(hdc);
    ctx.saveState();
    applyClips(ctx);
    const Rect box = rectOf(draw_pos);
    auto shown = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    const auto& r = borders.radius;
    const bool rounded = r.top_left_x || r.top_right_x || r.bottom_right_x || r.bottom_left_x;
    auto alike = [&shown](const litehtml::border& a, const litehtml::border& b) {
      return shown(a) && shown(b) && a.width == b.width && a.color.red == b.color.red &&
             a.color.green == b.color.green && a.color.blue == b.color.blue && a.color.alpha == b.color.alpha;
    };
    const bool same =
        alike(borders.top, borders.left) && alike(borders.top, borders.right) && alike(borders.top, borders.bottom);
    if (rounded && same) {
      // One rounded ring: the box less its inside.
      const double w = borders.top.width;
      BezierPath ring = roundedPath(box, r);
      ctx.beginPath();
      ctx.addPath(ring);
      litehtml::border_radiuses inner = r;
      for (int* v : {&inner.top_left_x, &inner.top_left_y, &inner.top_right_x, &inner.top_right_y,
                     &inner.bottom_right_x, &inner.bottom_right_y, &inner.bottom_left_x, &inner.bottom_left_y}) {
        *v = std::max(0, *v - static_cast<int>(w));
      }
      ctx.addPath(roundedPath(insetRect(box, EdgeInsets{w, w, w, w}), inner));
      ctx.setFillColor(colorOf(borders.top.color));
      ctx.eoFillPath();
    } else {
      // Each side a band along its edge, the corners mitred.
      const double l = shown(borders.left) ? borders.left.width : 0;
      const double t = shown(borders.top) ? borders.top.width : 0;
      const double rt = shown(borders.right) ? borders.right.width : 0;
      const double b = shown(borders.bottom) ? borders.bottom.width : 0;
      const double x0 = box.x(), y0 = box.y(), x1 = box.maxX(), y1 = box.maxY();
      auto band = [&ctx](const litehtml::border& side, std::initializer_list<Point> corners) {
        ctx.setFillColor(colorOf(side.color));
        ctx.beginPath();
        bool first = true;
        for (const Point& p : corners) {
          if (first) ctx.moveTo(p);
          else ctx.lineTo(p);
          first = false;
        }
        ctx.closePath();
        ctx.fillPath();
      };
      if (t > 0) band(borders.top, {{x0, y0}, {x1, y0}, {x1 - rt, y0 + t}, {x0 + l, y0 + t}});
      if (rt > 0) band(borders.right, {{x1, y0}, {x1, y1}, {x1 - rt, y1 - b}, {x1 - rt, y0 + t}});
      if (b > 0) band(borders.bottom, {{x1, y1}, {x0, y1}, {x0 + l, y1 - b}, {x1 - rt, y1 - b}});
      if (l > 0) band(borders.left, {{x0, y1}, {x0, y0}, {x0 + l, y0 + t}, {x0 + l, y1 - b}});
    }
    ctx.restoreState();
  }

  void set_caption(const char* caption) override { title_ = caption ? caption : ""; }

  void set_base_url(const char* base_url) override {
    if (base_url && *base_url) base_ = WebDocument::resolve(base_, base_url);
  }

  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {
    // Style sheets come through import_css; other links are not followed.
  }

  void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
    if (url && *url) clicked_ = absolute(url, nullptr);
  }

  void set_cursor(const char*) override {}

  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    switch (tt) {
      case litehtml::text_transform_uppercase:
        text = plat::text::uppercaseAscii(text);
        break;
      case litehtml::text_transform_lowercase:
        text = plat::text::lowercaseAscii(text);
        break;
      case litehtml::text_transform_capitalize:
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        break;
      default:
        break;
    }
  }

  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    text.clear();
    const std::string address = absolute(url.c_str(), baseurl.empty() ? nullptr : baseurl.c_str());
    if (address.empty() || !resources_) return;
    if (auto sheet = resources_->styleSheet(address)) {
      text = *sheet;
      // Addresses in the sheet start from the sheet's own.
      baseurl = address;
    }
  }

  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radii, bool valid_x,
                bool valid_y) override {
    // A side that does not clip leaves the page's whole extent open.
    constexpr double kOpen = 1e7;
    Rect rect = rectOf(pos);
    if (!valid_x) rect = Rect(-kOpen, rect.y(), 2 * kOpen, rect.height());
    if (!valid_y) rect = Rect(rect.x(), -kOpen, rect.width(), 2 * kOpen);
    clips_.push_back({rect, radii});
  }

  void del_clip() override {
    if (!clips_.empty()) clips_.pop_back();
  }

  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = static_cast<int>(viewport.width);
    client.height = static_cast<int>(viewport.height);
  }

  std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }

  void get_media_features(litehtml::media_features& media) const override {
    const Rect screen = Screen::mainScreen().bounds();
    media.type = litehtml::media_type_screen;
    media.width = static_cast<int>(viewport.width);
    media.height = static_cast<int>(viewport.height);
    media.device_width = static_cast<int>(screen.width());
    media.device_height = static_cast<int>(screen.height());
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = static_cast<int>(std::lround(96 * Screen::mainScreen().scale()));
  }

  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "";
  }

  // ---- What the document keeps ----

  void setImage(const std::string& url, std::shared_ptr<const Image> picture) {
    auto it = images_.find(url);
    if (it != images_.end()) it->second = std::move(picture);
  }

  std::string absolute(const char* reference, const char* baseurl) const {
    const std::string from = baseurl && *baseurl ? WebDocument::resolve(base_, baseurl) : base_;
    return WebDocument::resolve(from, reference);
  }

  Size viewport;
  // The part of the page a draw shows (page coordinates).
  Rect shown;
  std::optional<std::string> clicked_;
  std::string title_;
  std::string base_;

 private:
  static GraphicsContext& contextOf(litehtml::uint_ptr hdc) { return *reinterpret_cast<GraphicsContext*>(hdc); }

  const FontRecord* fontOf(litehtml::uint_ptr handle) const {
    return handle >= 1 && handle <= fonts_.size() ? &fonts_[handle - 1] : nullptr;
  }

  std::shared_ptr<const Image> imageOf(const std::string& src, const char* baseurl) const {
    auto it = images_.find(absolute(src.c_str(), baseurl));
    return it == images_.end() ? nullptr : it->second;
  }

  void applyClips(GraphicsContext& ctx) const {
    for (const ClipRecord& clip : clips_) {
      ctx.beginPath();
      ctx.addPath(roundedPath(clip.rect, clip.radii));
      ctx.clip();
    }
  }

  // The picture at its place and size, repeated as the background asks,
  // over the part of the box that the page's drawing shows.
  void drawTiles(GraphicsContext& ctx, const Image& picture, const litehtml::background_paint& bg,
                 const Rect& box) const {
    Size tile{static_cast<double>(bg.image_size.width), static_cast<double>(bg.image_size.height)};
    if (tile.width <= 0 || tile.height <= 0) tile = picture.size();
    if (tile.width < 1 || tile.height < 1) return;
    const Rect area = box.intersection(shown);
    if (area.width() <= 0 || area.height() <= 0) return;
    using litehtml::background_repeat_repeat;
    const bool acrossX = bg.repeat == background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool acrossY = bg.repeat == background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // The first tile at or before the area's edge, on the tiles' grid.
    double x0 = bg.position_x, y0 = bg.position_y;
    if (acrossX) x0 -= std::ceil((x0 - area.x()) / tile.width) * tile.width;
    if (acrossY) y0 -= std::ceil((y0 - area.y()) / tile.height) * tile.height;
    const double columns = acrossX ? std::ceil((area.maxX() - x0) / tile.width) : 1;
    const double rows = acrossY ? std::ceil((area.maxY() - y0) / tile.height) : 1;
    std::shared_ptr<const Image> block;
    const Image* drawn = &picture;
    if (columns * rows > kMostTiles) {
      // Small tiles over a large area: a block of them put together first,
      // so that neither the block nor the area takes more than a few
      // hundred draws.
      const double side = std::sqrt(static_cast<double>(kMostTiles));
      const int across = acrossX ? static_cast<int>(std::ceil(columns / side)) : 1;
      const int down = acrossY ? static_cast<int>(std::ceil(rows / side)) : 1;
      block = drawImage(Size{tile.width * across, tile.height * down}, false, ctx.scale(), [&](GraphicsContext& c) {
        for (int i = 0; i < across; ++i) {
          for (int j = 0; j < down; ++j) {
            c.drawImage(picture, Rect(i * tile.width, j * tile.height, tile.width, tile.height));
          }
        }
      });
      if (!block) return;
      drawn = block.get();
      tile = Size{tile.width * across, tile.height * down};
    }
    for (double y = y0; y < area.maxY() && (acrossY || y == y0); y += tile.height) {
      for (double x = x0; x < area.maxX() && (acrossX || x == x0); x += tile.width) {
        ctx.drawImage(*drawn, Rect(x, y, tile.width, tile.height));
      }
    }
  }

  WebDocument::Resources* resources_;
  std::vector<FontRecord> fonts_;
  std::map<std::string, std::shared_ptr<const Image>> images_;
  std::vector<ClipRecord> clips_;
};

// An address split into its parts (RFC 3986, appendix B): an absent part
// is none, an empty one (the authority of "file:///a") is empty.
struct Address {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  static Address split(const std::string& text) {
    Address a;
    size_t at = 0;
    const size_t colon = text.find(':');
    const size_t stop = text.find_first_of("/?#");
    if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop) &&
        std::isalpha(static_cast<unsigned char>(text[0]))) {
      bool valid = true;
      for (size_t i = 1; i < colon && valid; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        valid = std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }
      if (valid) {
        a.scheme = plat::text::lowercaseAscii(text.substr(0, colon));
        at = colon + 1;
      }
    }
    std::string rest = text.substr(at);
    if (const size_t hash = rest.find('#'); hash != std::string::npos) {
      a.fragment = rest.substr(hash + 1);
      rest.resize(hash);
    }
    if (const size_t question = rest.find('?'); question != std::string::npos) {
      a.query = rest.substr(question + 1);
      rest.resize(question);
    }
    if (rest.rfind("//", 0) == 0) {
      const size_t slash = rest.find('/', 2);
      a.authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
      rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    a.path = rest;
    return a;
  }

  std::string joined() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (authority) out += "//" + *authority;
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
  }
};

// The path with its "." and ".." segments taken out (RFC 3986, 5.2.4);
// empty segments ("a//b") stay.
std::string withoutDotSegments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.rfind("../", 0) == 0) {
      input.erase(0, 3);
    } else if (input.rfind("./", 0) == 0) {
      input.erase(0, 2);
    } else if (input.rfind("/./", 0) == 0) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.rfind("/../", 0) == 0 || input == "/..") {
      input = input == "/.." ? "/" : input.substr(3);
      const size_t last = output.rfind('/');
      output.resize(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const size_t next = input.find('/', input.front() == '/' ? 1 : 0);
      output += input.substr(0, next);
      input = next == std::string::npos ? "" : input.substr(next);
    }
  }
  return output;
}

// How deep a page's elements may nest. The parser and the layout spend
// time and memory on each element by its depth, so a page of thousands of
// nested elements would hold the main thread for minutes; no page a person
// reads nests this deep.
constexpr int kDeepestNesting = 256;
// How many tags (each starts with a '<') a trial reading takes in beyond the
// last one. The parser itself spends time by the square of the depth, so a
// page is read in steps that can only nest a few thousand levels deeper
// than the step before, and its reading stops at the first that goes too
// deep.
constexpr size_t kTagsPerTrial = 4096;
// How often a cut page is cut again before it is given up as empty.
constexpr int kMostCuts = 8;

// Where `text` must be cut for the tree the parser builds of it to nest no
// deeper than kDeepestNesting: the start of the first element that it
// places deeper. None when every element lies within.
std::optional<size_t> tooDeepIn(std::string_view text) {
  GumboOptions options = kGumboDefaultOptions;
  // The parse errors are of no use here, and a broken page has one a tag.
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
  std::optional<size_t> cut;
  // Depth first without recursion: the tree may be thousands deep.
  std::vector<std::pair<const GumboNode*, int>> open;
  const GumboVector& top = output->document->v.document.children;
  for (unsigned i = 0; i < top.length; ++i) open.emplace_back(static_cast<const GumboNode*>(top.data[i]), 1);
  while (!open.empty()) {
    const auto [node, depth] = open.back();
    open.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    if (depth > kDeepestNesting) {
      const size_t at = node->v.element.start_pos.offset;
      if (!cut || at < *cut) cut = at;
      continue;
    }
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      open.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth + 1);
    }
  }
  gumbo_destroy_output(&options, output);
  return cut;
}

// The page's HTML up to where the parser would nest its elements deeper
// than kDeepestNesting (all of it for every ordinary page). Depth is the
// parser's own: the page is read as the engine reads it, and what the
// engine is given has been read whole and found within.
std::string withinNesting(const std::string& html) {
  // The engine reads the text up to its first NUL.
  std::string_view text(html.c_str());
  size_t from = 0;
  std::optional<size_t> cut;
  while (!cut) {
    // The next trial ends just before the tag past kTagsPerTrial more.
    size_t end = from;
    for (size_t tags = 0; end != std::string_view::npos && tags <= kTagsPerTrial; ++tags) {
      end = text.find('<', tags == 0 ? end : end + 1);
    }
    if (end == std::string_view::npos) end = text.size();
    cut = tooDeepIn(text.substr(0, end));
    if (!cut && end == text.size()) return text.size() == html.size() ? html : std::string(text);
    from = end;
  }
  // The part before the cut, read alone, may nest otherwise than as the
  // start of the whole page (later end tags make the parser move elements
  // it had placed), so it is read again, and cut again while it goes too
  // deep.
  for (int cuts = 0; cut; ++cuts) {
    if (cuts == kMostCuts) return std::string();
    text = text.substr(0, std::min(*cut, text.empty() ? 0 : text.size() - 1));
    cut = tooDeepIn(text);
  }
  return std::string(text);
}

litehtml::context& engineContext() {
  static litehtml::context* context = [] {
    auto* made = new litehtml::context();
    made->load_master_stylesheet(kDefaultStyles);
    return made;
  }();
  return *context;
}

}  // namespace webdocument

struct WebDocument::Impl {
  explicit Impl(std::string url, Resources* resources) : container(std::move(url), resources) {}
  webdocument::Container container;
  litehtml::document::ptr document;
};

WebDocument::WebDocument(const std::string& html, const std::string& url, Resources* resources)
    : impl_(std::make_unique<Impl>(url, resources)) {
  impl_->document = litehtml::document::createFromUTF8(webdocument::withinNesting(html).c_str(), &impl_->container,
                                                         &webdocument::engineContext());
}

WebDocument::~WebDocument() = default;

Size WebDocument::layout(Size viewport) {
  viewport_ = viewport;
  impl_->container.viewport = viewport;
  const int width = std::max(1, static_cast<int>(std::floor(viewport.width)));
  if (!impl_->document) {
    size_ = Size{static_cast<double>(width), 0};
    return size_;
  }
  // A change of the viewport may choose other styles of the page's media
  // queries.
  impl_->document->media_changed();
  impl_->document->render(width);
  size_ = Size{static_cast<double>(std::max(width, impl_->document->width())),
               static_cast<double>(std::max(0, impl_->document->height()))};
  return size_;
}

void WebDocument::draw(GraphicsContext& context, const Rect& clip) {
  if (!impl_->document) return;
  const litehtml::position shown(static_cast<int>(std::floor(clip.x())), static_cast<int>(std::floor(clip.y())),
                                 static_cast<int>(std::ceil(clip.width())) + 1,
                                 static_cast<int>(std::ceil(clip.height())) + 1);
  impl_->container.shown = Rect(shown.x, shown.y, shown.width, shown.height);
  context.saveState();
  impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &shown);
  context.restoreState();
}

std::optional<std::string> WebDocument::tap(Point point) {
  const litehtml::document::ptr& document = impl_->document;
  if (!document) return std::nullopt;
  // A finger is a pointer that comes over the point, presses, lifts and
  // goes: the press and the lift on one link follow it.
  impl_->container.clicked_.reset();
  const int x = static_cast<int>(std::floor(point.x));
  const int y = static_cast<int>(std::floor(point.y));
  litehtml::position::vector redraw;
  document->on_mouse_over(x, y, x, y, redraw);
  document->on_lbutton_down(x, y, x, y, redraw);
  document->on_lbutton_up(x, y, x, y, redraw);
  document->on_mouse_leave(redraw);
  return std::exchange(impl_->container.clicked_, std::nullopt);
}

namespace webdocument {
// The text with its runs of white space read as one space, none at its ends.
std::string collapsed(const std::string& in) {
  std::string out;
  bool space = false;
  for (char c : in) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// A leaf of the tree that shows words (not white space, a break or a
// picture).
bool showsWords(const litehtml::element::ptr& leaf) {
  if (!leaf || !leaf->is_visible() || leaf->get_children_count() != 0) return false;
  std::string own;
  leaf->get_text(own);
  return !collapsed(own).empty();
}
}  // namespace webdocument

std::optional<Rect> WebDocument::rectOfText(const std::string& text) const {
  if (!impl_->document || text.empty()) return std::nullopt;
  using webdocument::collapsed;
  const std::string wanted = collapsed(text);
  std::optional<Rect> found;
  // The text an element shows (its hidden parts left out), children
  // first, so that the innermost element that holds the text is found.
  std::function<std::string(const litehtml::element::ptr&)> shown = [&](const litehtml::element::ptr& element) {
    std::string own;
    if (!element || !element->is_visible()) return own;
    if (element->get_children_count() == 0) {
      element->get_text(own);
    } else {
      for (size_t i = 0; i < element->get_children_count() && !found; ++i) {
        own += shown(element->get_child(static_cast<int>(i)));
      }
    }
    if (!found && collapsed(own).find(wanted) != std::string::npos) {
      const litehtml::position box = element->get_placement();
      if (box.width > 0 && box.height > 0) found = webdocument::rectOf(box);
    }
    return own;
  };
  shown(impl_->document->root());
  return found;
}

std::vector<WebDocument::Text> WebDocument::texts() const {
  std::vector<Text> out;
  if (!impl_->document) return out;
  // The words of a block and the union of where they are drawn.
  std::function<void(const litehtml::element::ptr&, std::string*, Rect*)> gather =
      [&](const litehtml::element::ptr& element, std::string* text, Rect* rect) {
        if (!element || !element->is_visible()) return;
        // A line break, or a block inside the block, parts words as the page
        // draws them apart (collapsed later).
        if (element->is_break()) {
          text->push_back(' ');
          return;
        }
        if (element->get_children_count() == 0) {
          element->get_text(*text);
          const litehtml::position box = element->get_placement();
          if (webdocument::showsWords(element) && box.width > 0 && box.height > 0) {
            const Rect r = webdocument::rectOf(box);
            *rect = rect->isEmpty() ? r : rect->unionWith(r);
          }
          return;
        }
        for (size_t i = 0; i < element->get_children_count(); ++i) {
          const litehtml::element::ptr child = element->get_child(static_cast<int>(i));
          const litehtml::style_display display = child ? child->get_display() : litehtml::display_inline;
          const bool inFlow = display == litehtml::display_inline || display == litehtml::display_inline_text ||
                              display == litehtml::display_inline_block;
          if (!inFlow) text->push_back(' ');
          gather(child, text, rect);
          if (!inFlow) text->push_back(' ');
        }
      };
  std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& element) {
    if (!element || !element->is_visible()) return;
    bool ownWords = false;
    for (size_t i = 0; i < element->get_children_count() && !ownWords; ++i) {
      ownWords = webdocument::showsWords(element->get_child(static_cast<int>(i)));
    }
    if (!ownWords) {
      for (size_t i = 0; i < element->get_children_count(); ++i) visit(element->get_child(static_cast<int>(i)));
      return;
    }
    std::string text;
    Rect rect;
    gather(element, &text, &rect);
    text = webdocument::collapsed(text);
    if (!text.empty() && !rect.isEmpty()) out.push_back({std::move(text), rect});
  };
  visit(impl_->document->root());
  return out;
}

void WebDocument::setImage(const std::string& url, std::shared_ptr<const Image> image) {
  impl_->container.setImage(url, std::move(image));
}

const std::string& WebDocument::title() const { return impl_->container.title_; }

const std::string& WebDocument::baseURL() const { return impl_->container.base_; }

std::string WebDocument::resolve(const std::string& base, const std::string& reference) {
  using webdocument::Address;
  // Tabs and line breaks inside an address are dropped, spaces around it
  // trimmed, as browsers read an attribute's address.
  std::string cleaned;
  for (char c : plat::text::trimWhitespaceAndNewlines(reference)) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  const Address ref = Address::split(cleaned);
  if (ref.scheme) return ref.joined();
  const Address from = Address::split(base);
  if (!from.scheme) return cleaned;
  Address out;
  out.scheme = from.scheme;
  if (ref.authority) {
    out.authority = ref.authority;
    out.path = webdocument::withoutDotSegments(ref.path);
    out.query = ref.query;
  } else {
    out.authority = from.authority;
    if (ref.path.empty()) {
      out.path = from.path;
      out.query = ref.query ? ref.query : from.query;
    } else {
      if (ref.path.front() == '/') {
        out.path = webdocument::withoutDotSegments(ref.path);
      } else if (from.authority && from.path.empty()) {
        out.path = webdocument::withoutDotSegments("/" + ref.path);
      } else {
        const size_t slash = from.path.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : from.path.substr(0, slash + 1);
        out.path = webdocument::withoutDotSegments(directory + ref.path);
      }
      out.query = ref.query;
    }
  }
  out.fragment = ref.fragment;
  return out.joined();
}

std::optional<std::string> WebDocument::filePath(const std::string& url) {
  const webdocument::Address address = webdocument::Address::split(url);
  if (address.scheme != "file") return std::nullopt;
  if (address.authority && !address.authority->empty() &&
      plat::text::lowercaseAscii(*address.authority) != "localhost") {
    return std::nullopt;
  }
  if (address.path.empty() || address.path.front() != '/') return std::nullopt;
  std::optional<std::string> path = plat::text::removePercentEscapes(address.path);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace plat::ui
