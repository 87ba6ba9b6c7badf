#include "platform/ui/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ConsoleLog.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextAttachment.h"

namespace plat::ui {

namespace {

// The faces of every text, from the Debian packages scripts/install-deps
// installs; the engine sees these files and no other font of the machine.
const char* const kFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",       // fonts-dejavu-core
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",  // fonts-dejavu-core
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",        // fonts-wqy-microhei
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",     // fonts-noto-color-emoji
};

// Every font name of the interface sets Latin text (and most symbols) in
// the first family and falls back to the second for CJK; Pango itself asks
// the family "emoji" for runs of emoji, which the rules below send to the
// emoji face.
const char* const kFamilies = "DejaVu Sans,WenQuanYi Micro Hei";

// The engine's fontconfig rules, in place of the machine's configuration:
// the emoji family; outlines unhinted; faces without a bold (the CJK one)
// emboldened for bold text; the emoji face's bitmaps (one size) scaled to
// the size asked. The Latin face is set at 92% of its width: DejaVu Sans
// is that much wider than the faces the phone's screens are laid out for,
// and at its own width texts those screens fit would be cut.
const char* const kFontRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>0.92</double><double>0</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
  </match>
  <alias binding="same"><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>
  <match target="font">
    <test name="outline" compare="eq"><bool>true</bool></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>true</bool></test>
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="pixelsizefixupfactor" mode="assign">
      <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
    </edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><name>pixelsizefixupfactor</name><double>0</double><double>0</double><name>pixelsizefixupfactor</name></matrix>
      </times>
    </edit>
    <edit name="size" mode="assign"><divide><name>size</name><name>pixelsizefixupfactor</name></divide></edit>
  </match>
</fontconfig>
)";

// Bounds of the shaped-layout cache: entries, and the bytes of their keys
// (texts with their attributes).
constexpr size_t kCachedLayoutLimit = 2048;
constexpr size_t kCachedKeyBytesLimit = size_t{1} << 19;
// The smallest size a font is set at (a size of 0 would be the engine's
// default).
constexpr double kSmallestFontSize = 1.0 / PANGO_SCALE;
constexpr double kUnits = PANGO_SCALE;
const char* const kEllipsisUtf8 = "\xE2\x80\xA6";
constexpr char32_t kEllipsisCharacter = 0x2026;
constexpr char32_t kObjectReplacement = 0xFFFC;

bool isLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }
bool isBlank(char32_t c) { return c == ' ' || c == '\t'; }

// The code point at `byte` of valid UTF-8 and its length.
char32_t decodeAt(const std::string& s, size_t byte, size_t* length) {
  const auto b0 = static_cast<unsigned char>(s[byte]);
  size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  n = std::min(n, s.size() - byte);
  char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[byte + i]) & 0x3F);
  if (length) *length = n;
  return c;
}

// UTF-16 positions of the bytes of a text, and bytes of its units.
struct UnitMap {
  std::vector<uint32_t> unitOfByte;  // bytes + 1
  std::vector<uint32_t> byteOfUnit;  // units + 1
  explicit UnitMap(const std::string& s) {
    unitOfByte.resize(s.size() + 1);
    byteOfUnit.reserve(s.size() + 1);
    uint32_t unit = 0;
    size_t b = 0;
    while (b < s.size()) {
      size_t n = 1;
      const char32_t c = decodeAt(s, b, &n);
      for (size_t i = 0; i < n; ++i) unitOfByte[b + i] = unit;
      // A character past the basic plane takes two units, both at its byte.
      const int taken = c >= 0x10000 ? 2 : 1;
      for (int i = 0; i < taken; ++i) byteOfUnit.push_back(static_cast<uint32_t>(b));
      unit += taken;
      b += n;
    }
    unitOfByte[s.size()] = unit;
    byteOfUnit.push_back(static_cast<uint32_t>(s.size()));
  }
  size_t units() const { return byteOfUnit.size() - 1; }
  size_t byteOf(size_t unit) const { return byteOfUnit[std::min(unit, units())]; }
};

int toPangoUnits(double points) { return static_cast<int>(std::lround(points * kUnits)); }

bool boundedWidth(double width) {
  return width > 0 && width < kUnboundedWidth && width * kUnits < std::numeric_limits<int>::max() / 2;
}

PangoFontDescription* describe(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family_static(d, kFamilies);
  pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(d, std::max(font.pointSize(), kSmallestFontSize) * kUnits);
  return d;
}

guint16 channel(double component) {
  return static_cast<guint16>(std::lround(std::clamp(component, 0.0, 1.0) * 65535));
}

// ---- Cache keys: the bytes of everything a layout depends on ----

void keyBytes(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }
void keyNumber(std::string& key, double v) { keyBytes(key, &v, sizeof v); }
void keyFont(std::string& key, const Font& f) {
  key += f.fontName();
  key += '\0';
  keyNumber(key, f.pointSize());
}
void keyColour(std::string& key, const Color& c) {
  keyNumber(key, c.red);
  keyNumber(key, c.green);
  keyNumber(key, c.blue);
  keyNumber(key, c.alpha);
}
template <class T, class F>
void keyOptional(std::string& key, const std::optional<T>& v, F f) {
  key += v ? '\1' : '\0';
  if (v) f(*v);
}

// False when the text holds an attachment (it is asked where it stands at
// each layout, so such layouts are not kept).
bool layoutKey(const AttributedString& text, const TextLayoutOptions& o, std::string& key) {
  key.reserve(text.string().size() + 96);
  keyNumber(key, o.width);
  keyNumber(key, o.lineSpacing);
  const int enums[] = {o.numberOfLines, static_cast<int>(o.lineBreakMode), static_cast<int>(o.alignment)};
  keyBytes(key, enums, sizeof enums);
  keyFont(key, o.font);
  keyColour(key, o.color);
  const size_t length = text.string().size();
  keyBytes(key, &length, sizeof length);
  key += text.string();
  size_t i = 0;
  const size_t units = text.length();
  while (i < units) {
    text::Range r;
    const TextAttributes a = text.attributesAtIndex(i, &r);
    if (a.attachment) return false;
    keyBytes(key, &r, sizeof r);
    keyOptional(key, a.font, [&](const Font& f) { keyFont(key, f); });
    keyOptional(key, a.foregroundColor, [&](const Color& c) { keyColour(key, c); });
    keyOptional(key, a.backgroundColor, [&](const Color& c) { keyColour(key, c); });
    keyOptional(key, a.kern, [&](double k) { keyNumber(key, k); });
    keyOptional(key, a.underlineStyle, [&](int u) { keyBytes(key, &u, sizeof u); });
    keyOptional(key, a.strikethroughStyle, [&](int s) { keyBytes(key, &s, sizeof s); });
    keyOptional(key, a.strikethroughColor, [&](const Color& c) { keyColour(key, c); });
    keyOptional(key, a.border, [&](const TextBorder& b) {
      keyNumber(key, b.strokeWidth);
      keyColour(key, b.strokeColor);
      keyColour(key, b.fillColor);
      keyNumber(key, b.cornerRadius);
      keyBytes(key, &b.insets, sizeof b.insets);
    });
    i = std::max(r.end(), i + 1);
  }
  return true;
}

}  // namespace

// One line of a shaped text: a line of one of its Pango layouts (the text
// laid out, or the last line shown made again to end in the ellipsis).
struct NativeLine {
  PangoLayoutLine* line = nullptr;
  size_t byteOffset = 0;  // of its layout's text in the whole text
  // Where an ellipsis the engine appended starts in its layout's text.
  size_t ellipsisFrom = std::string::npos;
  double advance = 0;  // the line's advance, trailing spaces included
};

struct ShapedText::Native {
  std::string utf8;  // the text laid out (valid UTF-8)
  std::vector<PangoLayout*> layouts;
  std::vector<NativeLine> lines;
  // The room each attachment takes, by its UTF-16 index.
  std::vector<std::pair<size_t, Rect>> attachments;
};

namespace {

class Engine {
 public:
  static Engine& shared() {
    // Never destroyed: layouts may be released by late static destructors.
    static Engine* engine = new Engine();
    return *engine;
  }

  std::recursive_mutex mutex;
  PangoContext* context = nullptr;

  textengine::LineMetrics metrics(const Font& font) {
    const auto key = std::make_pair(font.pointSize(), font.isBold());
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, "", 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double baseline = pango_layout_get_baseline(layout) / kUnits;
    g_object_unref(layout);
    const textengine::LineMetrics m{baseline, logical.height / kUnits - baseline};
    metrics_.emplace(key, m);
    return m;
  }

  std::shared_ptr<const ShapedText> cached(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->value;
  }

  void keep(std::string key, std::shared_ptr<const ShapedText> value) {
    keyBytes_ += key.size();
    lru_.push_front({std::move(key), std::move(value)});
    index_.emplace(lru_.front().key, lru_.begin());
    while (lru_.size() > kCachedLayoutLimit || (keyBytes_ > kCachedKeyBytesLimit && lru_.size() > 1)) {
      keyBytes_ -= lru_.back().key.size();
      index_.erase(lru_.back().key);
      lru_.pop_back();  // the layout is released under the lock held
    }
  }

 private:
  Engine() {
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcTrue);
    for (const char* file : kFaceFiles) {
      if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file))) {
        ConsoleLog::logf("text engine: the face %s is missing (scripts/install-deps installs it)", file);
      }
    }
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
    context = pango_font_map_create_context(map);
    g_object_unref(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("en"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
  }

  struct Entry {
    std::string key;
    std::shared_ptr<const ShapedText> value;
  };
  std::list<Entry> lru_;
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
  size_t keyBytes_ = 0;
  std::map<std::pair<double, bool>, textengine::LineMetrics> metrics_;
};

// Calls f(byte in the layout's text, x, advance, natural advance, is the
// ellipsis) for each cluster of a line, left to right, in Pango units. The
// ellipsis Pango puts in takes the rest of the line's room; its natural
// advance is its glyphs' own.
template <class F>
void forEachCluster(PangoLayoutLine* line, F f) {
  int x = 0;
  for (GSList* r = line->runs; r; r = r->next) {
    const auto* run = static_cast<const PangoGlyphItem*>(r->data);
    const PangoGlyphString* glyphs = run->glyphs;
    const bool ellipsis = (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0;
    int i = 0;
    while (i < glyphs->num_glyphs) {
      int j = i + 1;
      int width = glyphs->glyphs[i].geometry.width;
      while (j < glyphs->num_glyphs && !glyphs->glyphs[j].attr.is_cluster_start) width += glyphs->glyphs[j++].geometry.width;
      int natural = width;
      if (ellipsis) {
        natural = 0;
        for (int k = i; k < j; ++k) {
          PangoRectangle logical;
          pango_font_get_glyph_extents(run->item->analysis.font, glyphs->glyphs[k].glyph, nullptr, &logical);
          natural += logical.width;
        }
      }
      f(static_cast<size_t>(run->item->offset + glyphs->log_clusters[i]), x, width, natural, ellipsis);
      x += width;
      i = j;
    }
  }
}

// Pango attributes of the text's runs within bytes [from, to), placed from
// 0; an ellipsis appended after `to` takes the attributes of what it ends.
PangoAttrList* attributesOf(const AttributedString& text, const UnitMap& units, const std::string& utf8,
                            size_t from, size_t to, bool ellipsisAppended, const TextLayoutOptions& o,
                            const std::vector<std::pair<size_t, Rect>>& attachments) {
  PangoAttrList* list = pango_attr_list_new();
  // A word broken between its characters shows no hyphen.
  pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
  const auto local = [&](size_t byte) { return static_cast<guint>(std::clamp(byte, from, to) - from); };
  const guint extendedEnd = static_cast<guint>(to - from + (ellipsisAppended ? std::strlen(kEllipsisUtf8) : 0));
  const auto add = [&](PangoAttribute* a, guint start, guint end, bool extends) {
    a->start_index = start;
    a->end_index = extends && end == to - from ? extendedEnd : end;
    pango_attr_list_insert(list, a);
  };
  size_t i = 0;
  const size_t count = text.length();
  while (i < count) {
    text::Range r;
    const TextAttributes a = text.attributesAtIndex(i, &r);
    const size_t next = std::max(r.end(), i + 1);
    const size_t b0 = units.byteOf(i), b1 = units.byteOf(next);
    i = next;
    if (b1 <= from || b0 >= to) continue;
    const guint s = local(b0), e = local(b1);
    if (a.font && !(*a.font == o.font)) {
      PangoFontDescription* d = describe(*a.font);
      add(pango_attr_font_desc_new(d), s, e, true);
      pango_font_description_free(d);
    }
    const Color fg = a.foregroundColor.value_or(o.color);
    add(pango_attr_foreground_new(channel(fg.red), channel(fg.green), channel(fg.blue)), s, e, true);
    // An alpha of 0 is "unset" to the renderer: the smallest one stands for it.
    add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(fg.alpha))), s, e, true);
    if (a.kern && *a.kern != 0) add(pango_attr_letter_spacing_new(toPangoUnits(*a.kern)), s, e, true);
    if (a.underlineStyle.value_or(0) != 0) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), s, e, true);
    if (a.strikethroughStyle.value_or(0) != 0) {
      const Color c = a.strikethroughColor.value_or(fg);
      add(pango_attr_strikethrough_new(TRUE), s, e, true);
      add(pango_attr_strikethrough_color_new(channel(c.red), channel(c.green), channel(c.blue)), s, e, true);
    }
    if (a.attachment) {
      // Each attachment character takes its attachment's room, standing on
      // the baseline (a negative y lowers it).
      for (size_t b = std::max(b0, from); b < std::min(b1, to);) {
        size_t n = 1;
        const char32_t c = decodeAt(utf8, b, &n);
        if (c == kObjectReplacement) {
          const size_t unit = units.unitOfByte[b];
          auto found = std::find_if(attachments.begin(), attachments.end(),
                                    [&](const auto& p) { return p.first == unit; });
          const Rect room = found == attachments.end() ? Rect() : found->second;
          PangoRectangle rect{0, toPangoUnits(-(room.height() + room.y())), toPangoUnits(std::max(0.0, room.width())),
                              toPangoUnits(std::max(0.0, room.height()))};
          add(pango_attr_shape_new(&rect, &rect), local(b), local(b + n), false);
        }
        b += n;
      }
    }
  }
  return list;
}

struct LayoutRequest {
  const std::string* text = nullptr;
  size_t from = 0, to = 0;
  bool ellipsisAppended = false;
  double width = kUnboundedWidth;
  bool wrap = false;
  PangoWrapMode wrapMode = PANGO_WRAP_WORD_CHAR;
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
};

PangoLayout* makeLayout(const LayoutRequest& req, PangoAttrList* attrs, const Font& font) {
  PangoLayout* layout = pango_layout_new(Engine::shared().context);
  pango_layout_set_auto_dir(layout, FALSE);
  PangoFontDescription* d = describe(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  std::string shown = req.text->substr(req.from, req.to - req.from);
  if (req.ellipsisAppended) shown += kEllipsisUtf8;
  pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  if ((req.wrap || req.ellipsize != PANGO_ELLIPSIZE_NONE) && boundedWidth(req.width)) {
    pango_layout_set_width(layout, toPangoUnits(req.width));
    pango_layout_set_wrap(layout, req.wrapMode);
    pango_layout_set_ellipsize(layout, req.ellipsize);
  }
  return layout;
}

// Where the ellipsis Pango put in a line starts in its layout's text.
size_t ellipsisStart(PangoLayoutLine* line) {
  for (GSList* r = line->runs; r; r = r->next) {
    const PangoItem* item = static_cast<const PangoGlyphItem*>(r->data)->item;
    if ((item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0) return static_cast<size_t>(item->offset);
  }
  return std::string::npos;
}

// Where the paragraph holding `byte` ends (its break, or the text's end).
size_t paragraphEnd(const std::string& s, size_t byte) {
  while (byte < s.size()) {
    size_t n = 1;
    if (isLineBreak(decodeAt(s, byte, &n))) return byte;
    byte += n;
  }
  return s.size();
}

// Width of a line without its trailing spaces (the ellipsis at its own
// advance), in points.
double trimmedWidth(const NativeLine& line, const std::string& utf8) {
  int width = 0;
  forEachCluster(line.line, [&](size_t byte, int x, int, int natural, bool ellipsis) {
    const bool appended = byte >= line.ellipsisFrom;
    if (!ellipsis && !appended && isBlank(decodeAt(utf8, line.byteOffset + byte, nullptr))) return;
    width = std::max(width, x + natural);
  });
  return width / kUnits;
}

bool endsWithBreak(const std::string& s) {
  size_t b = s.size();
  while (b > 0 && (static_cast<unsigned char>(s[b - 1]) & 0xC0) == 0x80) --b;
  return b > 0 && isLineBreak(decodeAt(s, b - 1, nullptr));
}

std::string preparedText(const std::string& source) {
  std::string s = text::isValidUtf8(source) ? source : text::decodeUtf8Lenient(source);
  // The engine reads a NUL as the text's end: it sets as a space.
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

PangoEllipsizeMode ellipsizeOf(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncatingHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    default: return PANGO_ELLIPSIZE_END;
  }
}

// Lays the text out (the engine's lock held). `rooms` gives the
// attachments' room when already asked.
std::shared_ptr<ShapedText> build(const AttributedString& text, const TextLayoutOptions& o,
                                  const std::vector<std::pair<size_t, Rect>>* rooms) {
  auto shaped = std::make_shared<ShapedText>();
  shaped->native = std::make_unique<ShapedText::Native>();
  ShapedText::Native& native = *shaped->native;
  TextLayoutResult& result = shaped->geometry;
  if (text.string().empty()) return shaped;
  native.utf8 = preparedText(text.string());
  const std::string& utf8 = native.utf8;
  const UnitMap units(utf8);
  const double width = o.width > 0 ? o.width : kUnboundedWidth;
  const bool bounded = boundedWidth(width);
  const double fragmentHeight = o.font.lineHeight();

  if (rooms) {
    native.attachments = *rooms;
  } else {
    for (const auto& [index, attachment] : text.attachments()) {
      native.attachments.emplace_back(
          index, attachment->attachmentBounds(Rect(0, 0, width, fragmentHeight), Point{0, 0}, index));
    }
  }

  // Truncating and clipping modes still wrap by words when more than one
  // line may show; only the last line shown is cut.
  LayoutRequest whole;
  whole.text = &utf8;
  whole.to = utf8.size();
  whole.width = width;
  whole.wrap = o.lineBreakMode == LineBreakMode::WordWrapping ||
               o.lineBreakMode == LineBreakMode::CharWrapping || o.numberOfLines != 1;
  whole.wrapMode = o.lineBreakMode == LineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR;
  PangoLayout* main = makeLayout(whole, attributesOf(text, units, utf8, 0, utf8.size(), false, o, native.attachments), o.font);
  native.layouts.push_back(main);
  for (GSList* l = pango_layout_get_lines_readonly(main); l; l = l->next) {
    native.lines.push_back({static_cast<PangoLayoutLine*>(l->data), 0, std::string::npos, 0});
  }
  // A break that ends the text starts no line of its own.
  if (native.lines.size() > 1 && native.lines.back().line->length == 0 && endsWithBreak(utf8)) native.lines.pop_back();

  bool cut = false;
  if (o.numberOfLines > 0 && native.lines.size() > static_cast<size_t>(o.numberOfLines)) {
    native.lines.resize(static_cast<size_t>(o.numberOfLines));
    cut = true;
  }
  const bool truncating = o.lineBreakMode == LineBreakMode::TruncatingTail ||
                          o.lineBreakMode == LineBreakMode::TruncatingHead ||
                          o.lineBreakMode == LineBreakMode::TruncatingMiddle;
  if (truncating && !native.lines.empty()) {
    const NativeLine last = native.lines.back();
    const bool tooWide = bounded && trimmedWidth(last, utf8) > width + 1e-9;
    if (cut || tooWide) {
      // The last line shown is made again from the rest of its paragraph,
      // cut to the width with the ellipsis; when later paragraphs are left
      // out, it ends in the ellipsis in any case.
      LayoutRequest tail;
      tail.text = &utf8;
      tail.from = static_cast<size_t>(last.line->start_index);
      tail.to = paragraphEnd(utf8, tail.from);
      tail.width = width;
      tail.ellipsize = cut ? PANGO_ELLIPSIZE_END : ellipsizeOf(o.lineBreakMode);
      if (cut && tail.to < utf8.size()) {
        while (tail.to > tail.from && isBlank(static_cast<unsigned char>(utf8[tail.to - 1]))) --tail.to;
        tail.ellipsisAppended = true;
      }
      PangoLayout* layout = makeLayout(
          tail, attributesOf(text, units, utf8, tail.from, tail.to, tail.ellipsisAppended, o, native.attachments),
          o.font);
      // An ellipsis at the end follows the last word, not the space after it.
      const size_t gap = tail.ellipsize == PANGO_ELLIPSIZE_END && !tail.ellipsisAppended
                             ? ellipsisStart(pango_layout_get_line_readonly(layout, 0))
                             : std::string::npos;
      if (gap != std::string::npos && gap > 0 && isBlank(static_cast<unsigned char>(utf8[tail.from + gap - 1]))) {
        g_object_unref(layout);
        tail.to = tail.from + gap;
        while (tail.to > tail.from && isBlank(static_cast<unsigned char>(utf8[tail.to - 1]))) --tail.to;
        tail.ellipsisAppended = true;
        layout = makeLayout(
            tail, attributesOf(text, units, utf8, tail.from, tail.to, true, o, native.attachments), o.font);
      }
      native.layouts.push_back(layout);
      native.lines.back() = {pango_layout_get_line_readonly(layout, 0), tail.from,
                             tail.ellipsisAppended ? tail.to - tail.from : std::string::npos, 0};
      result.truncated = true;
    }
  }
  result.truncated = result.truncated || cut;

  // Geometry: lines stacked with the spacing between them.
  double top = 0, widest = 0;
  for (size_t i = 0; i < native.lines.size(); ++i) {
    NativeLine& nl = native.lines[i];
    PangoRectangle logical;
    pango_layout_line_get_extents(nl.line, nullptr, &logical);
    nl.advance = logical.width / kUnits;
    LaidOutLine line;
    line.baseline = -logical.y / kUnits;
    line.height = logical.height / kUnits;
    line.width = trimmedWidth(nl, utf8);
    line.top = top;
    const size_t localEnd = std::min<size_t>(static_cast<size_t>(nl.line->start_index + nl.line->length), nl.ellipsisFrom);
    const size_t b0 = nl.byteOffset + static_cast<size_t>(nl.line->start_index);
    const size_t b1 = nl.byteOffset + localEnd;
    line.range = {units.unitOfByte[b0], units.unitOfByte[b1] - units.unitOfByte[b0]};
    top += line.height + (i + 1 < native.lines.size() ? o.lineSpacing : 0);
    widest = std::max(widest, line.width);
    result.lines.push_back(std::move(line));
  }
  const double box = bounded ? width : widest;
  for (LaidOutLine& l : result.lines) {
    switch (o.alignment) {
      case TextAlignment::Center: l.x = (box - l.width) / 2; break;
      case TextAlignment::Right: l.x = box - l.width; break;
      default: l.x = 0; break;
    }
  }
  result.size = {widest, top};

  // Attachments hear where they stand; one that then asks for another
  // room is laid out again in it.
  if (!native.attachments.empty() && !rooms) {
    std::vector<std::pair<size_t, Rect>> asked = native.attachments;
    for (size_t i = 0; i < native.lines.size(); ++i) {
      const NativeLine& nl = native.lines[i];
      const LaidOutLine& line = result.lines[i];
      forEachCluster(nl.line, [&](size_t byte, int x, int, int, bool ellipsis) {
        if (ellipsis || byte >= nl.ellipsisFrom) return;
        const size_t unit = units.unitOfByte[nl.byteOffset + byte];
        for (auto& [index, room] : asked) {
          if (index != unit) continue;
          for (const auto& [at, attachment] : text.attachments()) {
            if (at == index) {
              room = attachment->attachmentBounds(Rect(0, line.top, width, fragmentHeight), Point{x / kUnits, line.top},
                                                  index);
            }
          }
        }
      });
    }
    if (asked != native.attachments) return build(text, o, &asked);
  }
  return shaped;
}

}  // namespace

ShapedText::~ShapedText() {
  if (!native) return;
  std::lock_guard<std::recursive_mutex> lock(Engine::shared().mutex);
  for (PangoLayout* layout : native->layouts) g_object_unref(layout);
  native.reset();
}

namespace textengine {

LineMetrics metricsOf(const Font& font) {
  Engine& engine = Engine::shared();
  std::lock_guard<std::recursive_mutex> lock(engine.mutex);
  return engine.metrics(font);
}

double advanceWidthOf(std::string_view utf8, const Font& font) {
  std::string line;
  line.reserve(utf8.size());
  for (char c : utf8) {
    if (c != '\n' && c != '\r') line += c;
  }
  TextLayoutOptions options;
  options.font = font;
  options.numberOfLines = 1;
  options.lineBreakMode = LineBreakMode::Clipping;
  const auto shaped = shape(AttributedString(line), options);
  return shaped->native->lines.empty() ? 0 : shaped->native->lines.front().advance;
}

std::shared_ptr<const ShapedText> shape(const AttributedString& text, const TextLayoutOptions& options) {
  Engine& engine = Engine::shared();
  std::string key;
  const bool keepable = layoutKey(text, options, key);
  std::lock_guard<std::recursive_mutex> lock(engine.mutex);
  if (keepable) {
    if (auto hit = engine.cached(key)) return hit;
  }
  std::shared_ptr<const ShapedText> shaped = build(text, options, nullptr);
  if (keepable) engine.keep(std::move(key), shaped);
  return shaped;
}

void addGlyphs(TextLayoutResult& layout, const AttributedString& text, const TextLayoutOptions& options) {
  if (!layout.shaped) return;
  const ShapedText::Native& native = *layout.shaped->native;
  std::lock_guard<std::recursive_mutex> lock(Engine::shared().mutex);
  const UnitMap units(native.utf8);
  text::Range runRange{0, 0};
  TextAttributes run;
  const auto attributesAt = [&](size_t unit) -> const TextAttributes& {
    if (unit < runRange.location || unit >= runRange.end()) run = text.attributesAtIndex(unit, &runRange);
    return run;
  };
  for (size_t i = 0; i < native.lines.size() && i < layout.lines.size(); ++i) {
    const NativeLine& nl = native.lines[i];
    LaidOutLine& line = layout.lines[i];
    line.glyphs.clear();
    line.glyphs.reserve(static_cast<size_t>(line.range.length));
    line.text.clear();
    forEachCluster(nl.line, [&](size_t byte, int x, int width, int natural, bool ellipsis) {
      const bool dots = ellipsis || byte >= nl.ellipsisFrom;
      const size_t global = std::min(nl.byteOffset + std::min(byte, nl.ellipsisFrom), native.utf8.size());
      // The ellipsis stands for the character before it.
      size_t unit = units.unitOfByte[global];
      if (dots && byte >= nl.ellipsisFrom && unit > 0) --unit;
      const TextAttributes& a = attributesAt(unit);
      LaidOutGlyph g;
      g.character = dots ? kEllipsisCharacter : decodeAt(native.utf8, global, nullptr);
      g.index = unit;
      g.x = x / kUnits;
      g.advance = (dots ? natural : width) / kUnits;
      g.font = a.font.value_or(options.font);
      g.color = a.foregroundColor.value_or(options.color);
      g.background = a.backgroundColor;
      g.border = a.border;
      g.underline = a.underlineStyle.value_or(0) != 0;
      if (a.strikethroughStyle.value_or(0) != 0) g.strikethrough = a.strikethroughColor.value_or(g.color);
      if (a.attachment && g.character == kObjectReplacement) {
        g.attachment = a.attachment;
        for (const auto& [index, room] : native.attachments) {
          if (index == unit) g.attachmentBounds = room;
        }
      }
      line.glyphs.push_back(std::move(g));
    });
    // What the line shows, in the order of its text.
    std::string shown;
    bool dotsShown = false;
    for (GSList* r = nl.line->runs; r; r = r->next) {
      const PangoItem* item = static_cast<const PangoGlyphItem*>(r->data)->item;
      const size_t begin = static_cast<size_t>(item->offset);
      const size_t end = begin + static_cast<size_t>(item->length);
      if ((item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0 || begin >= nl.ellipsisFrom) {
        if (!dotsShown) shown += kEllipsisUtf8;
        dotsShown = true;
        continue;
      }
      const size_t stop = std::min(end, nl.ellipsisFrom);
      shown.append(native.utf8, nl.byteOffset + begin, stop - begin);
      if (stop < end && !dotsShown) {
        shown += kEllipsisUtf8;
        dotsShown = true;
      }
    }
    line.text = std::move(shown);
  }
}

void paintLines(void* cairoContext, const TextLayoutResult& layout, Point origin, Paint paint,
                std::optional<Color> colour, double alpha, double clipHeight) {
  if (!layout.shaped || layout.lines.empty()) return;
  auto* cr = static_cast<cairo_t*>(cairoContext);
  const ShapedText::Native& native = *layout.shaped->native;
  std::lock_guard<std::recursive_mutex> lock(Engine::shared().mutex);
  cairo_save(cr);
  const bool group = alpha < 1;
  if (group) cairo_push_group(cr);
  for (size_t i = 0; i < native.lines.size() && i < layout.lines.size(); ++i) {
    const LaidOutLine& line = layout.lines[i];
    if (i > 0 && line.top > clipHeight) break;
    const double x = origin.x + line.x, y = origin.y + line.top + line.baseline;
    if (paint == Paint::Fill) {
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout_line(cr, native.lines[i].line);
      continue;
    }
    const Color c = colour ? *colour : line.glyphs.empty() ? Color::blackColor() : line.glyphs.front().color;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_line_path(cr, native.lines[i].line);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    if (paint == Paint::Stroke) cairo_stroke(cr);
    else cairo_fill(cr);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, std::clamp(alpha, 0.0, 1.0));
  }
  cairo_restore(cr);
}

}  // namespace textengine
}  // namespace plat::ui
