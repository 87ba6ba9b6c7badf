#include "platform/ui/web/engine/WebDocument.h"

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
#include "platform/ui/web/wire/WebAddress.h"
#include "platform/ui/web/wire/WebWire.h"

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
// The longest length in points a page is read with, either way: longer
// than the tallest page the view is told of.
constexpr int kLongestPoints = 200000;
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

// How deep a style sheet's blocks may nest (@media inside @media ...),
// and how many combinators one selector may chain ("p p p ...", "a>b>c"):
// the engine reads both by recursion, one frame a level, and a sheet of
// a megabyte nesting either without end overflows its stack. No sheet a
// person's page has comes near either.
constexpr int kDeepestBlock = 32;
constexpr int kMostCombinators = 256;
// How deep @imports may chain, and how many a page may make in all: an
// import already in its own chain (a sheet importing itself, or two
// importing each other) is cut there, as a browser cuts it, and a few
// sheets importing one another many times over make no more imports.
constexpr size_t kDeepestImport = 16;
constexpr int kMostImports = 64;
// What a selector of too many combinators becomes: a type that matches no
// element, so that its rule is read and applies nowhere.
constexpr const char* kDroppedSelector = "x-tavolen-dropped";

// A style sheet as the engine is given it: its blocks cut where they nest
// deeper than kDeepestBlock (the rest of the sheet dropped, the blocks
// left open closed), and each selector of more than kMostCombinators
// combinators made one that matches nothing. Strings, escapes and
// comments are read as CSS reads them, and kept.
std::string boundedSheet(std::string_view sheet) {
  std::string out;
  out.reserve(sheet.size());
  int depth = 0;
  size_t prelude = 0;     // where the text before the next '{' starts in `out`
  int combinators = 0;    // between compound selectors of that text
  bool inCombinator = false;
  bool sawSelector = false;
  const auto startPrelude = [&] {
    prelude = out.size();
    combinators = 0;
    inCombinator = false;
    sawSelector = false;
  };
  for (size_t i = 0; i < sheet.size(); ++i) {
    const char c = sheet[i];
    if (c == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
      const size_t end = sheet.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? sheet.size() : end + 2;
      out.append(sheet.substr(i, stop - i));
      i = stop - 1;
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < sheet.size() && sheet[j] != c && sheet[j] != '\n') j += sheet[j] == '\\' ? 2 : 1;
      j = std::min(j, sheet.size() - 1);
      out.append(sheet.substr(i, j - i + 1));
      i = j;
      sawSelector = true;
      inCombinator = false;
      continue;
    }
    if (c == '\\' && i + 1 < sheet.size()) {
      out.append(sheet.substr(i, 2));
      ++i;
      sawSelector = true;
      inCombinator = false;
      continue;
    }
    if (c == '{') {
      if (depth + 1 > kDeepestBlock) {
        out.resize(prelude);
        break;
      }
      if (combinators > kMostCombinators) {
        out.resize(prelude);
        out += kDroppedSelector;
      }
      out += c;
      ++depth;
      startPrelude();
      continue;
    }
    if (c == '}' || c == ';') {
      if (c == '}') depth = std::max(0, depth - 1);
      out += c;
      startPrelude();
      continue;
    }
    const bool joins = c == '>' || c == '+' || c == '~' || std::isspace(static_cast<unsigned char>(c));
    if (joins) {
      if (sawSelector && !inCombinator) inCombinator = true;
    } else {
      if (inCombinator) ++combinators;
      inCombinator = false;
      sawSelector = true;
    }
    out += c;
  }
  out.append(static_cast<size_t>(depth), '}');
  return out;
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

  int pt_to_px(int pt) const override {
    // Lengths and font sizes in points alike: a page's length of 10^9
    // points would overflow the engine's integers.
    return static_cast<int>(std::lround(std::clamp(pt, -kLongestPoints, kLongestPoints) * 96.0 / 72.0));
  }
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
    if (base_url && *base_url) base_ = webaddress::resolve(base_, base_url);
  }

  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {
    // Style sheets come through import_css; other links are not followed.
  }

  void on_anchor_click(const char*, const litehtml::element::ptr&) override {
    // Links are told with their boxes (links()); a tap is answered there.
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
    const std::string address =
        absolute(importedAddress(url).c_str(), baseurl.empty() ? nullptr : baseurl.c_str());
    if (address.empty() || !resources_) return;
    // The engine reads an imported sheet before the rest of the one that
    // imports it, and names the importing sheet by the base address given
    // it here (a page's own sheets by none): the chain of imports being
    // read is the one up to that sheet.
    const auto parent = std::find(importing_.begin(), importing_.end(), baseurl);
    if (parent != importing_.end()) {
      importing_.erase(parent + 1, importing_.end());
    } else {
      importing_.clear();
      if (!baseurl.empty()) importing_.push_back(baseurl);
    }
    if (std::find(importing_.begin(), importing_.end(), address) != importing_.end() ||
        importing_.size() >= kDeepestImport || imports_ >= kMostImports) {
      return;
    }
    if (auto sheet = resources_->styleSheet(address)) {
      ++imports_;
      text = boundedSheet(*sheet);
      // Addresses in the sheet start from the sheet's own.
      baseurl = address;
      importing_.push_back(address);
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
    const Size screen = this->media.screen;
    media.type = litehtml::media_type_screen;
    media.width = static_cast<int>(viewport.width);
    media.height = static_cast<int>(viewport.height);
    media.device_width = static_cast<int>(screen.width);
    media.device_height = static_cast<int>(screen.height);
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = static_cast<int>(std::lround(96 * this->media.scale));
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

  // The address an @import names as the engine hands it on: its url(...)
  // and its quotes taken off.
  static std::string importedAddress(const std::string& named) {
    std::string address = plat::text::trimWhitespaceAndNewlines(named);
    if (plat::text::lowercaseAscii(address.substr(0, 4)) == "url(" && !address.empty() && address.back() == ')') {
      address = plat::text::trimWhitespaceAndNewlines(address.substr(4, address.size() - 5));
    }
    if (address.size() >= 2 && (address.front() == '"' || address.front() == '\'') && address.back() == address.front()) {
      address = address.substr(1, address.size() - 2);
    }
    return address;
  }

  std::string absolute(const char* reference, const char* baseurl) const {
    const std::string from = baseurl && *baseurl ? webaddress::resolve(base_, baseurl) : base_;
    return webaddress::resolve(from, reference);
  }

  Size viewport;
  WebDocument::Media media;
  // The part of the page a draw shows (page coordinates).
  Rect shown;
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
  // The sheets whose imports are being read, outermost first; the imports
  // made so far.
  std::vector<std::string> importing_;
  int imports_ = 0;
  std::vector<FontRecord> fonts_;
  std::map<std::string, std::shared_ptr<const Image>> images_;
  std::vector<ClipRecord> clips_;
};

// How deep a page's elements may nest. The layout spends time and memory
// on each element by its depth, and no page a person reads nests this
// deep: a page is read down to this depth and cut where it goes deeper.
constexpr int kDeepestNesting = 256;
// How often a cut page is cut again before it is given up as empty.
constexpr int kMostCuts = 8;
// The largest spans of a table cell (HTML's own bounds): the engine makes a
// cell for every column a cell spans.
constexpr long kWidestColumnSpan = 1000;
constexpr long kTallestRowSpan = 65534;

// A part of the page's text to write otherwise before the engine reads it.
struct Rewrite {
  size_t from = 0;
  size_t to = 0;
  std::string with;
};

// What one reading of a text by the parser finds: where it must be cut
// for its tree to nest no deeper than kDeepestNesting (the start of the
// first element placed deeper), and the cells' spans past HTML's bounds
// before that, to write within them.
struct Reading {
  std::optional<size_t> cut;
  std::vector<Rewrite> rewrites;
};

// A span attribute's value as HTML reads it (leading white space, an
// optional "+", digits; anything else ends it), within [1, most]. None
// when the engine's own reading already gives that.
std::optional<long> boundedSpan(std::string_view value, long most) {
  size_t at = 0;
  while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
  if (at < value.size() && value[at] == '+') ++at;
  long number = 0;
  bool digits = false;
  bool over = false;
  for (; at < value.size() && std::isdigit(static_cast<unsigned char>(value[at])); ++at) {
    digits = true;
    number = number * 10 + (value[at] - '0');
    if (number > most) {
      over = true;
      number = most;
    }
  }
  if (!digits || (!over && number <= most)) return std::nullopt;
  return most;
}

// Reads `text` once with the parser (as the engine will) and walks its
// tree without recursion: it may be thousands deep.
Reading read(std::string_view text) {
  GumboOptions options = kGumboDefaultOptions;
  // The parse errors are of no use here, and a broken page has one a tag.
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, text.data(), text.size());
  Reading reading;
  std::vector<std::pair<const GumboNode*, int>> open;
  const GumboVector& top = output->document->v.document.children;
  for (unsigned i = top.length; i-- > 0;) open.emplace_back(static_cast<const GumboNode*>(top.data[i]), 1);
  while (!open.empty()) {
    const auto [node, depth] = open.back();
    open.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& element = node->v.element;
    if (depth > kDeepestNesting) {
      const size_t at = element.start_pos.offset;
      if (!reading.cut || at < *reading.cut) reading.cut = at;
      continue;
    }
    if (element.tag == GUMBO_TAG_STYLE) {
      // The page's own sheets, bounded as a fetched sheet is.
      for (unsigned i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_CDATA && child->type != GUMBO_NODE_WHITESPACE) {
          continue;
        }
        const size_t from = child->v.text.start_pos.offset;
        const size_t length = child->v.text.original_text.length;
        if (length == 0 || from + length > text.size()) continue;
        const std::string_view sheet = text.substr(from, length);
        std::string bounded = boundedSheet(sheet);
        if (bounded != sheet) reading.rewrites.push_back({from, from + length, std::move(bounded)});
      }
    }
    if (element.tag == GUMBO_TAG_TD || element.tag == GUMBO_TAG_TH) {
      for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const bool column = std::string_view(attribute->name) == "colspan";
        if (!column && std::string_view(attribute->name) != "rowspan") continue;
        const auto bounded = boundedSpan(attribute->value, column ? kWidestColumnSpan : kTallestRowSpan);
        const size_t from = attribute->value_start.offset;
        const size_t to = attribute->value_end.offset;
        // (An attribute the parser made, not read from the text, has no
        // place in it.)
        if (bounded && from < to && to <= text.size()) {
          reading.rewrites.push_back({from, to, "\"" + std::to_string(*bounded) + "\""});
        }
      }
    }
    const GumboVector& children = element.children;
    for (unsigned i = children.length; i-- > 0;) {
      open.emplace_back(static_cast<const GumboNode*>(children.data[i]), depth + 1);
    }
  }
  gumbo_destroy_output(&options, output);
  return reading;
}

// The page's HTML as the engine is given it: up to where the parser would
// nest its elements deeper than kDeepestNesting (all of it for every
// ordinary page), with its cells' spans within HTML's bounds. Depth is the
// parser's own: the page is read once as the engine reads it. A page that
// is cut is read again up to the cut (later end tags may have made the
// parser move elements that the part before the cut, read alone, leaves
// deeper) and cut again while it goes too deep, so what the engine is
// given has been read whole and found within.
std::string prepared(const std::string& html) {
  // The engine reads the text up to its first NUL.
  std::string_view text(html.c_str());
  Reading reading = read(text);
  for (int cuts = 0; reading.cut; ++cuts) {
    if (cuts == kMostCuts) return std::string();
    text = text.substr(0, std::min(*reading.cut, text.empty() ? 0 : text.size() - 1));
    reading = read(text);
  }
  if (reading.rewrites.empty()) return std::string(text);
  std::sort(reading.rewrites.begin(), reading.rewrites.end(),
            [](const Rewrite& a, const Rewrite& b) { return a.from < b.from; });
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  for (const Rewrite& r : reading.rewrites) {
    if (r.from < at) continue;
    out.append(text.substr(at, r.from - at));
    out += r.with;
    at = r.to;
  }
  out.append(text.substr(at));
  return out;
}

litehtml::context& engineContext() {
  static litehtml::context* context = [] {
    auto* made = new litehtml::context();
    made->load_master_stylesheet(kDefaultStyles);
    return made;
  }();
  return *context;
}

// ---- Reading the laid-out tree ----

bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool inFlow(const litehtml::element::ptr& element) {
  const litehtml::style_display display = element ? element->get_display() : litehtml::display_inline;
  return display == litehtml::display_inline || display == litehtml::display_inline_text ||
         display == litehtml::display_inline_block;
}

// A leaf of the tree that shows words (not white space, a break or a
// picture).
bool showsWords(const litehtml::element::ptr& leaf) {
  if (!leaf || !leaf->is_visible() || leaf->get_children_count() != 0) return false;
  std::string own;
  leaf->get_text(own);
  return std::any_of(own.begin(), own.end(), [](char c) { return !isWhite(c); });
}

Rect boxOf(const litehtml::element::ptr& element) { return rectOf(element->get_placement()); }

// The box a block-level element is drawn in: its content with its padding
// and border.
Rect borderBoxOf(const litehtml::element::ptr& element) {
  litehtml::position box = element->get_placement();
  const litehtml::margins padding = element->get_paddings();
  const litehtml::margins border = element->get_borders();
  box.x -= padding.left + border.left;
  box.y -= padding.top + border.top;
  box.width += padding.left + padding.right + border.left + border.right;
  box.height += padding.top + padding.bottom + border.top + border.bottom;
  return rectOf(box);
}

// The words of one block as they are gathered: its text with white space
// read as one space (none at its ends), each word's place in it and the
// union of the boxes of the leaves that drew it.
class BlockText {
 public:
  explicit BlockText(size_t* budget) : budget_(budget) {}

  // White space that parts words, whether drawn or not: a line's last
  // space is left undrawn where the line wraps, yet parts the words too.
  void space() { pendingSpace_ = true; }

  void leaf(const std::string& text, const Rect& box) {
    ++leaf_;
    for (char c : text) {
      if (isWhite(c)) {
        pendingSpace_ = true;
        continue;
      }
      if (*budget_ == 0) return;
      if (words_.empty() || pendingSpace_) {
        if (!out_.empty()) out_ += ' ';
        webwire::Word word;
        word.start = static_cast<uint32_t>(out_.size());
        words_.push_back(word);
        wordLeaf_ = 0;
        pendingSpace_ = false;
      }
      out_ += c;
      --*budget_;
      webwire::Word& word = words_.back();
      ++word.length;
      // Each leaf's box counts once for the word it draws part of.
      if (!box.isEmpty() && wordLeaf_ != leaf_) {
        word.rect = word.rect.isEmpty() ? box : word.rect.unionWith(box);
        wordLeaf_ = leaf_;
      }
    }
  }

  std::string& text() { return out_; }
  std::vector<webwire::Word>& words() { return words_; }

 private:
  size_t* budget_;
  std::string out_;
  std::vector<webwire::Word> words_;
  bool pendingSpace_ = false;
  // Counts the leaves read; the one that last grew the current word's box.
  uint64_t leaf_ = 0;
  uint64_t wordLeaf_ = 0;
};

}  // namespace webdocument

struct WebDocument::Impl {
  explicit Impl(std::string url, Resources* resources) : container(std::move(url), resources) {}
  webdocument::Container container;
  litehtml::document::ptr document;
};

WebDocument::WebDocument(const std::string& html, const std::string& url, Resources* resources, Media media)
    : impl_(std::make_unique<Impl>(url, resources)) {
  impl_->container.media = media;
  impl_->document = litehtml::document::createFromUTF8(webdocument::prepared(html).c_str(), &impl_->container,
                                                         &webdocument::engineContext());
}

WebDocument::~WebDocument() = default;

WebMedia WebMedia::ofMainScreen() {
  return {Screen::mainScreen().bounds().size, Screen::mainScreen().scale()};
}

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
  // The page asks for any size; the view is told one within the bounds.
  size_ = Size{std::min(static_cast<double>(std::max(width, impl_->document->width())), webwire::kWidestPage),
               std::min(static_cast<double>(std::max(0, impl_->document->height())), webwire::kTallestPage)};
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

std::vector<WebDocument::Text> WebDocument::texts() const {
  std::vector<Text> out;
  if (!impl_->document) return out;
  size_t budget = webwire::kMostTextBytes;
  size_t wordsLeft = webwire::kMostWords;
  // The words of a block and the union of where they are drawn.
  std::function<void(const litehtml::element::ptr&, webdocument::BlockText*, Rect*)> gather =
      [&](const litehtml::element::ptr& element, webdocument::BlockText* text, Rect* rect) {
        if (!element) return;
        if (!element->is_visible()) {
          // The space a wrapped line ends with is left undrawn, and still
          // parts the words on either side.
          if (element->get_children_count() == 0 && element->is_white_space()) text->space();
          return;
        }
        // A line break, or a block inside the block, parts words as the page
        // draws them apart.
        if (element->is_break()) {
          text->space();
          return;
        }
        if (element->get_children_count() == 0) {
          std::string own;
          element->get_text(own);
          const bool words = webdocument::showsWords(element);
          const Rect box = words ? webdocument::boxOf(element) : Rect();
          text->leaf(own, box.width() > 0 && box.height() > 0 ? box : Rect());
          if (words && box.width() > 0 && box.height() > 0) *rect = rect->isEmpty() ? box : rect->unionWith(box);
          return;
        }
        for (size_t i = 0; i < element->get_children_count(); ++i) {
          const litehtml::element::ptr child = element->get_child(static_cast<int>(i));
          const bool flows = webdocument::inFlow(child);
          if (!flows) text->space();
          gather(child, text, rect);
          if (!flows) text->space();
        }
      };
  std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& element) {
    if (!element || !element->is_visible() || budget == 0 || wordsLeft == 0) return;
    bool ownWords = false;
    for (size_t i = 0; i < element->get_children_count() && !ownWords; ++i) {
      ownWords = webdocument::showsWords(element->get_child(static_cast<int>(i)));
    }
    if (!ownWords) {
      for (size_t i = 0; i < element->get_children_count(); ++i) visit(element->get_child(static_cast<int>(i)));
      return;
    }
    webdocument::BlockText text(&budget);
    Rect rect;
    gather(element, &text, &rect);
    if (text.text().empty() || rect.isEmpty()) return;
    std::vector<webwire::Word>& words = text.words();
    // A word too long for what is left of the budget was cut short.
    std::erase_if(words, [](const webwire::Word& w) { return w.length == 0 || w.rect.isEmpty(); });
    if (words.size() > wordsLeft) words.resize(wordsLeft);
    wordsLeft -= words.size();
    out.push_back({std::move(text.text()), rect, std::move(words)});
  };
  visit(impl_->document->root());
  return out;
}

std::vector<WebDocument::Link> WebDocument::links() const {
  std::vector<Link> out;
  if (!impl_->document) return out;
  size_t rectsLeft = webwire::kMostLinkRects;
  // Where a link is drawn: each leaf inside it (a word, a space between
  // them, a picture) and each box of its own that is not a line's part,
  // neighbours on one line joined.
  std::function<void(const litehtml::element::ptr&, std::vector<Rect>*)> boxes =
      [&](const litehtml::element::ptr& element, std::vector<Rect>* rects) {
        if (!element || !element->is_visible() || rectsLeft == 0) return;
        const size_t children = element->get_children_count();
        Rect box = children == 0 ? webdocument::boxOf(element)
                                 : (webdocument::inFlow(element) && element->get_display() != litehtml::display_inline_block
                                        ? Rect()
                                        : webdocument::borderBoxOf(element));
        if (box.width() > 0 && box.height() > 0) {
          Rect* last = rects->empty() ? nullptr : &rects->back();
          if (last && last->y() == box.y() && last->height() == box.height() && std::abs(last->maxX() - box.x()) <= 1) {
            *last = last->unionWith(box);
          } else {
            rects->push_back(box);
            --rectsLeft;
          }
        }
        for (size_t i = 0; i < children; ++i) boxes(element->get_child(static_cast<int>(i)), rects);
      };
  std::function<void(const litehtml::element::ptr&)> visit = [&](const litehtml::element::ptr& element) {
    if (!element || !element->is_visible() || out.size() == webwire::kMostLinks || rectsLeft == 0) return;
    const char* tag = element->get_tagName();
    const char* href = tag && std::string_view(tag) == "a" ? element->get_attr("href") : nullptr;
    if (href && *href) {
      Link link;
      link.url = impl_->container.absolute(href, nullptr);
      boxes(element, &link.rects);
      if (!link.url.empty() && !link.rects.empty()) out.push_back(std::move(link));
      return;
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) visit(element->get_child(static_cast<int>(i)));
  };
  visit(impl_->document->root());
  return out;
}

void WebDocument::setImage(const std::string& url, std::shared_ptr<const Image> image) {
  impl_->container.setImage(url, std::move(image));
}

const std::string& WebDocument::title() const { return impl_->container.title_; }

const std::string& WebDocument::baseURL() const { return impl_->container.base_; }

}  // namespace plat::ui
