#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/WorkQueue.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextAttachment.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

class TextTest : public UiTest {};

// The faces' own metrics (DejaVu Sans Condensed and its bold, 2048 units
// an em, ascent 1901, descent 483) and, beside them, those of the regular
// cuts, which a squeeze of 92% would show instead.
struct FaceMetrics {
  bool bold;
  double abcd;         // advances of "a", "b", "c" and "d", condensed cut
  double regularAbcd;  // the same in the regular cut
};

TEST_F(TextTest, TheSystemFontIsTheCondensedCutAsDesigned) {
  const FaceMetrics faces[] = {
      {false, 1129.0 + 1170 + 1013 + 1170, 1255.0 + 1300 + 1126 + 1300},
      {true, 1243.0 + 1319 + 1092 + 1319, 1382.0 + 1466 + 1214 + 1466},
  };
  for (const FaceMetrics& face : faces) {
    SCOPED_TRACE(face.bold ? "bold" : "regular");
    // At 10 points, unhinted and unrounded (positions are kept in 1/1024
    // of a point): a synthetic bold would be wider, a squeeze narrower.
    const Font f = face.bold ? Font::boldSystemFontOfSize(10) : Font::systemFontOfSize(10);
    EXPECT_NEAR(f.ascender(), 1901.0 / 2048 * 10, 1.0 / 1024);
    EXPECT_NEAR(f.descender(), -483.0 / 2048 * 10, 1.0 / 1024);
    EXPECT_DOUBLE_EQ(f.lineHeight(), f.ascender() - f.descender());
    EXPECT_NEAR(f.widthOfText("abcd"), face.abcd / 2048 * 10, 4.0 / 1024);
    EXPECT_GT(std::fabs(f.widthOfText("abcd") - 0.92 * face.regularAbcd / 2048 * 10), 0.1);
  }
  EXPECT_DOUBLE_EQ(Font::systemFontOfSize(20).lineHeight(), 2 * Font::systemFontOfSize(10).lineHeight());

  // The faces it sees, by file: the condensed cuts and the fallbacks, none
  // of the regular cuts.
  std::set<std::string> seen;
  for (const std::string& file : textengine::faceFiles()) seen.insert(std::filesystem::canonical(file).string());
  EXPECT_EQ(seen, (std::set<std::string>{"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
                                          "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                          "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}));
}

TEST_F(TextTest, TextMeasuresRightWhileTheEngineReadiesItsFontsInTheBackground) {
  // The set-up readies the usual sizes on the global queue while this
  // thread measures in them (the first start of it in this program does;
  // a later one does nothing).
  textengine::prepareInBackground();
  for (const FaceMetrics& face : {FaceMetrics{false, 1129.0 + 1170 + 1013 + 1170, 0},
                                  FaceMetrics{true, 1243.0 + 1319 + 1092 + 1319, 0}}) {
    for (const double size : {17.0, 16.0, 13.0, 12.0, 15.0, 14.0}) {
      const Font f = face.bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
      EXPECT_NEAR(f.widthOfText("abcd"), face.abcd / 2048 * size, 4.0 / 1024) << size << (face.bold ? " bold" : "");
      EXPECT_NEAR(f.lineHeight(), (1901.0 + 483) / 2048 * size, 2.0 / 1024) << size;
    }
  }
  WorkQueue::global().drain();
}

TEST_F(TextTest, TheFacesAreScannedOnceAndThenReadFromTheirCache) {
  // This program found the cache the build made of its faces.
  EXPECT_EQ(textengine::faceSource(), textengine::FaceSource::Cache);

  // A face folder without a cache: the first start scans it and writes the
  // cache, the second reads the cache.
  ScopedTestHome home;
  const std::filesystem::path folder = std::filesystem::path(home.path()) / "faces";
  const std::filesystem::path cache = std::filesystem::path(home.path()) / "cache";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(cache);
  for (const char* face : {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
                           "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}) {
    std::filesystem::create_symlink(face, folder / std::filesystem::path(face).filename());
  }
  const textengine::FaceFolderLoad first = textengine::loadFaceFolder(folder.string(), cache.string());
  EXPECT_EQ(first.source, textengine::FaceSource::Scanned);
  EXPECT_EQ(first.faces, 2u);
  EXPECT_FALSE(std::filesystem::is_empty(cache));
  const textengine::FaceFolderLoad second = textengine::loadFaceFolder(folder.string(), cache.string());
  EXPECT_EQ(second.source, textengine::FaceSource::Cache);
  EXPECT_EQ(second.faces, 2u);
}

// A face the build lists that came after the build made its folder (or
// that the folder lacks for any other reason) is added as its own file;
// a listed face the machine lacks is not.
TEST_F(TextTest, AListedFaceTheFolderLacksIsAddedAsItsFile) {
  const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
  const std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  const std::string absent = "/usr/share/fonts/truetype/dejavu/NoSuchFace.ttf";
  const struct {
    const char* what;
    std::vector<std::string> linked, listed;
    size_t faces, filesAdded;
  } cases[] = {
      {"the folder holds every listed face", {regular, emoji}, {regular, emoji}, 2, 0},
      {"a listed face the folder lacks", {regular}, {regular, emoji}, 2, 1},
      {"a listed face the machine lacks", {regular}, {regular, absent}, 1, 0},
  };
  ScopedTestHome home;
  int n = 0;
  for (const auto& c : cases) {
    const std::filesystem::path folder = std::filesystem::path(home.path()) / ("faces" + std::to_string(n));
    const std::filesystem::path cache = std::filesystem::path(home.path()) / ("cache" + std::to_string(n++));
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(cache);
    for (const std::string& face : c.linked) {
      std::filesystem::create_symlink(face, folder / std::filesystem::path(face).filename());
    }
    const textengine::FaceFolderLoad load = textengine::loadFaceFolder(folder.string(), cache.string(), c.listed);
    EXPECT_EQ(load.source, textengine::FaceSource::Scanned) << c.what;
    EXPECT_EQ(load.faces, c.faces) << c.what;
    EXPECT_EQ(load.filesAdded, c.filesAdded) << c.what;
  }
}

TEST_F(TextTest, MeasureSetsShapedLines) {
  const Font f = Font::systemFontOfSize(10);
  const double line = f.lineHeight();
  const auto w = [&](const char* s) { return f.widthOfText(s); };
  // One line of the CJK face: its ideographs are an em wide.
  const Size cjk = measureText("\u4f60", f, {100, 1000});
  EXPECT_NEAR(cjk.width, 10, 1e-9);
  struct Case {
    const char* text;
    double width;
    double lineSpacing;
    int lines;
    Size expected;
  } cases[] = {
      {"", 100, 0, 0, {0, 0}},
      {"abcd", 100, 0, 0, {w("abcd"), line}},
      {"ab cd", 100, 0, 0, {w("ab cd"), line}},
      // "ab cd" does not fit a point less than its width: it breaks after
      // the space, which the first line's width leaves out.
      {"ab cd", w("ab cd") - 1, 0, 0, {std::max(w("ab"), w("cd")), 2 * line}},
      {"ab cd", w("ab cd") - 1, 4, 0, {std::max(w("ab"), w("cd")), 2 * line + 4}},
      // A word longer than the line breaks between characters.
      {"abcdefgh", w("abcd") + 0.5, 0, 0, {w("abcd"), 2 * line}},
      // Ideographs break anywhere: two of them a line.
      {"\u4f60\u597d\u4e16\u754c", 25, 0, 0, {20, 2 * cjk.height}},
      {"a\nb", 100, 0, 0, {std::max(w("a"), w("b")), 2 * line}},
      // Forced breaks; a break ending the text starts no line.
      {"a\n\nb\n", 100, 0, 0, {std::max(w("a"), w("b")), 3 * line}},
      // A word a line, two lines shown.
      {"ab cd ef", w("ab") + 1, 0, 0, {w("ab"), 3 * line}},
      {"ab cd ef", w("ab") + 1, 0, 2, {w("ab"), 2 * line}},
  };
  for (const Case& c : cases) {
    const Size s = measureText(c.text, f, {c.width, 1000}, c.lineSpacing, c.lines);
    EXPECT_NEAR(s.width, c.expected.width, 1e-9) << c.text << " in " << c.width;
    EXPECT_NEAR(s.height, c.expected.height, 1e-9) << c.text << " in " << c.width;
  }
  // Letters take their shaped advances: "A" and "V" kern together, bold is
  // wider, a height limit keeps only the lines that fit.
  EXPECT_LT(w("AV"), w("A") + w("V"));
  EXPECT_DOUBLE_EQ(measureText("AV", f, {100, 100}).width, w("AV"));
  ASSERT_LE(w("cd"), w("ab"));
  ASSERT_LE(w("ef"), w("ab"));
  EXPECT_GT(measureText("ab", Font::boldSystemFontOfSize(10), {100, 100}).width, w("ab"));
  EXPECT_DOUBLE_EQ(measureText("a b c d", f, {6, 2.5 * line}).height, 2 * line);
  EXPECT_TRUE(Font::fontWithName("Helvetica-Bold", 12).isBold());
  EXPECT_FALSE(Font::fontWithName("HelveticaNeue-Medium", 12).isBold());
  // Emoji set in the emoji face, at the size of the text.
  const Size emoji = measureText("\U0001F642", f, {100, 100});
  EXPECT_GT(emoji.width, 8);
  EXPECT_LT(emoji.width, 16);
  EXPECT_LT(emoji.height, 1.2 * line);
}

TEST_F(TextTest, SameTextFontAndWidthGiveTheSameSizeEveryTime) {
  const std::string text = "Teachers from everywhere \u8001\u5e08\u4eec show their lessons, every day of the week \U0001F642";
  const Font f = Font::systemFontOfSize(14);
  const Size first = measureText(text, f, {200, 10000});
  EXPECT_GE(first.height, 3 * f.lineHeight());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(measureText(text, f, {200, 10000}), first);
  // After enough other texts to push it out of the engine's cache, it is
  // laid out anew to the same size.
  for (int i = 0; i < 3000; ++i) measureText(text + std::to_string(i), f, {200, 10000});
  EXPECT_EQ(measureText(text, f, {200, 10000}), first);
  // And the layout that draws has that size and those lines.
  TextLayoutOptions options;
  options.font = f;
  options.width = 200;
  const TextLayoutResult layout = layoutText(text, options);
  EXPECT_EQ(layout.size, first);
  double height = 0;
  for (const LaidOutLine& l : layout.lines) height = l.top + l.height;
  EXPECT_DOUBLE_EQ(height, first.height);
}

TEST_F(TextTest, TextMeasuresAlikeFromManyThreadsWhileItIsDrawn) {
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    texts.push_back("Lesson " + std::to_string(i) + " \u8001\u5e08 with Mia Chen \U0001F642 " + std::string(i % 7, 'w'));
  }
  const Font f = Font::systemFontOfSize(13);
  std::vector<Size> expected;
  for (const std::string& t : texts) expected.push_back(measureText(t, f, {120, 1000}));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < texts.size(); ++i) {
          // Each thread also lays out texts of its own, so that the cache
          // changes under the others.
          measureText(texts[i] + std::to_string(t * 1000 + round), f, {120, 1000});
          if (measureText(texts[i], f, {120, 1000}) != expected[i]) ++mismatches;
          if (Font::systemFontOfSize(13 + t).lineHeight() <= 0) ++mismatches;
        }
      }
    });
  }
  auto window = std::make_shared<Window>(Rect(0, 0, 130, 60));
  window->makeKeyAndVisible();
  auto label = std::make_shared<Label>(Rect(0, 0, 120, 60));
  label->setFont(f);
  label->setNumberOfLines(0);
  window->addSubview(label);
  for (const std::string& t : texts) {
    label->setText(t);
    ASSERT_TRUE(snapshotImage(*window, 1));
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(TextTest, LabelSizesToFitAndTruncatesItsLastLine) {
  auto label = make<Label>(Rect(0, 0, 40, 100));
  const Font f = Font::systemFontOfSize(10);
  label->setFont(f);
  label->setText("abcdefghijkl");
  label->sizeToFit();
  // One line by default: the whole text's width, whole points.
  EXPECT_EQ(label->frame().size, (Size{std::ceil(f.widthOfText("abcdefghijkl")), std::ceil(f.lineHeight())}));
  // The word breaks between characters: the first line takes the letters
  // that fit 40 points, the second the rest.
  const std::string letters = "abcdefghijkl";
  std::string first;
  while (first.size() < letters.size() && f.widthOfText(letters.substr(0, first.size() + 1)) <= 40) {
    first = letters.substr(0, first.size() + 1);
  }
  const std::string second = letters.substr(first.size());
  ASSERT_FALSE(first.empty());
  ASSERT_LE(f.widthOfText(second), 40);
  label->setNumberOfLines(0);
  label->setFrame(Rect(0, 0, 40, 100));
  EXPECT_EQ(label->sizeThatFits({40, 100}),
            (Size{std::ceil(std::max(f.widthOfText(first), f.widthOfText(second))), std::ceil(2 * f.lineHeight())}));

  TextLayoutOptions options;
  options.font = f;
  options.width = 30;
  options.numberOfLines = 1;
  options.lineBreakMode = LineBreakMode::TruncatingTail;
  const auto layout = layoutText(std::string("abcdefghijkl"), options);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.truncated);
  // As many letters as leave room for the ellipsis within 30 points.
  std::string kept;
  for (char c : std::string("abcdefghijkl")) {
    if (f.widthOfText(kept + c + "\u2026") > 30) break;
    kept += c;
  }
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(layout.lines[0].text, kept + "\u2026");
  // (The ellipsis takes its glyph's advance, rounded apart from the shaped one.)
  EXPECT_NEAR(layout.lines[0].width, f.widthOfText(kept + "\u2026"), 2.0 / 1024);
  EXPECT_LE(layout.lines[0].width, 30);
  // Two lines of a longer text: the second is cut and ends in the ellipsis.
  options.numberOfLines = 2;
  const auto two = layoutText(std::string("ab cd ef gh ij kl mn"), options);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_TRUE(two.truncated);
  EXPECT_EQ(two.lines[1].glyphs.back().character, U'\u2026');
  EXPECT_LE(two.lines[1].width, 30);
  // A later paragraph left out ends the last line shown in the ellipsis too.
  const auto paragraphs = layoutText(std::string("ab\ncd\nef"), options);
  ASSERT_EQ(paragraphs.lines.size(), 2u);
  EXPECT_EQ(paragraphs.lines[1].text, "cd\u2026");
}

TEST_F(TextTest, AttributedRangesAndAttachmentBounds) {
  struct Recording : TextAttachment {
    Point position;
    Rect attachmentBounds(const Rect&, Point glyph, size_t) override {
      position = glyph;
      return Rect(0, 0, 30, 40);
    }
  };
  TextAttributes big;
  big.font = Font::systemFontOfSize(20);
  AttributedString text("ab", {});
  text.addAttributes(big, {1, 1});
  auto attachment = std::make_shared<Recording>();
  text.append(AttributedString::withAttachment(attachment));
  text.append(AttributedString("c"));
  EXPECT_EQ(text.length(), 4u);
  text::Range effective;
  EXPECT_EQ(text.attributesAtIndex(1, &effective).font, big.font);
  EXPECT_EQ(effective, (text::Range{1, 1}));
  EXPECT_FALSE(text.attributesAtIndex(0).font.has_value());
  ASSERT_EQ(text.attachments().size(), 1u);
  EXPECT_EQ(text.attachments()[0].first, 2u);

  TextLayoutOptions options;
  options.font = Font::systemFontOfSize(10);
  const auto layout = layoutText(text, options);
  ASSERT_EQ(layout.lines.size(), 1u);
  // "a" at 10 points and "b" at 20 put the attachment after them.
  const double before = options.font.widthOfText("a") + big.font->widthOfText("b");
  EXPECT_NEAR(attachment->position.x, before, 1e-9);
  EXPECT_NEAR(layout.size.width, before + 30 + options.font.widthOfText("c"), 1e-9);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 4u);
  EXPECT_EQ(layout.lines[0].glyphs[2].attachment, attachment);
  EXPECT_NEAR(layout.lines[0].glyphs[2].advance, 30, 1e-9);
  // The attachment stands on the baseline: 40 high plus the 20-point
  // font's descent.
  EXPECT_NEAR(layout.size.height, 40 - big.font->descender(), 1e-9);
  EXPECT_EQ(text.attributedSubstring({1, 2}).string(), "b\xEF\xBF\xBC");
  text.replaceCharacters({0, 1}, "xyz");
  EXPECT_EQ(text.string(), "xyzb\xEF\xBF\xBC" "c");
}

TEST_F(TextTest, AStruckRunDrawsItsLineThroughItsGlyphsOnly) {
  TextAttributes strike;
  strike.strikethroughStyle = 1;
  strike.strikethroughColor = Color::redColor();
  strike.foregroundColor = Color::blackColor();
  strike.font = Font::systemFontOfSize(20);
  TextAttributes plain;
  plain.font = Font::systemFontOfSize(20);
  AttributedString text("MMMM", strike);
  text.append(AttributedString("    MMMM", plain));
  TextLayoutOptions options;
  const auto layout = layoutText(text, options);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 12u);
  EXPECT_EQ(layout.lines[0].glyphs[0].strikethrough, std::optional<Color>(Color::redColor()));
  EXPECT_FALSE(layout.lines[0].glyphs[11].strikethrough.has_value());
  // Without a colour of its own the line takes the text's.
  TextAttributes grey = strike;
  grey.strikethroughColor.reset();
  grey.foregroundColor = Color::grayColor();
  EXPECT_EQ(layoutText(AttributedString("M", grey), options).lines[0].glyphs[0].strikethrough,
            std::optional<Color>(Color::grayColor()));

  auto window = std::make_shared<Window>(Rect(0, 0, 300, 40));
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto label = std::make_shared<Label>(Rect(0, 0, 300, 40));
  label->setAttributedText(text);
  window->addSubview(label);
  const auto picture = snapshotImage(*window, 1);
  ASSERT_TRUE(picture);
  auto redIn = [&](double from, double to) {
    int red = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x) {
        const Color c = picture->pixelAt(x, y);
        if (c.red - c.green > 0.3 && c.red - c.blue > 0.3) ++red;
      }
    }
    return red;
  };
  const double struckEnd = layout.lines[0].glyphs[3].advance * 4;
  EXPECT_GT(redIn(0, struckEnd), 20);
  EXPECT_EQ(redIn(struckEnd + 2, 300), 0);
}

// Pixels of the emoji's own colours (saturated, unlike the black, grey
// and red texts around them) and pixels of any ink, in columns [from, to).
struct EmojiInk {
  int coloured = 0;
  int inked = 0;
  int red = 0;
};
EmojiInk emojiInk(const Image& picture, double from, double to, double scale) {
  EmojiInk ink;
  for (int y = 0; y < picture.pixelHeight(); ++y) {
    for (int x = static_cast<int>(from * scale); x < static_cast<int>(to * scale); ++x) {
      const Color c = picture.pixelAt(x, y);
      if (c.alpha < 0.5) continue;
      ++ink.inked;
      const double high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
      if (c.red > 0.8 && c.green < 0.2 && c.blue < 0.2) ++ink.red;
      else if (high - low > 0.4) ++ink.coloured;
    }
  }
  return ink;
}

TEST_F(TextTest, EmojiShowInOutlinedAndShadowedText) {
  TextLayoutOptions options;
  options.font = Font::systemFontOfSize(30);
  const TextLayoutResult layout = layoutText("M\xF0\x9F\x98\x80M", options);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].glyphs.size(), 3u);
  const LaidOutGlyph& emoji = layout.lines[0].glyphs[1];
  const double from = layout.lines[0].x + emoji.x, to = from + emoji.advance;
  constexpr double kScale = 2;
  const auto draw = [&](TextDrawingMode mode, std::optional<Color> shadow) {
    GraphicsContext ctx(Size{layout.size.width, layout.size.height}, false, kScale);
    ctx.setTextDrawingMode(mode);
    ctx.setLineWidth(1);
    ctx.drawTextLayout(layout, Point{0, 0}, shadow);
    return ctx.makeImage();
  };
  const auto filled = draw(TextDrawingMode::Fill, std::nullopt);
  const auto outlined = draw(TextDrawingMode::Stroke, std::nullopt);
  const auto shadowed = draw(TextDrawingMode::Fill, Color::redColor());
  ASSERT_TRUE(filled && outlined && shadowed);
  const EmojiInk asFilled = emojiInk(*filled, from, to, kScale);
  ASSERT_GT(asFilled.coloured, 200);

  // Outlined text draws the emoji as it is, among the letters' outlines.
  const EmojiInk asOutlined = emojiInk(*outlined, from, to, kScale);
  EXPECT_GT(asOutlined.coloured, asFilled.coloured * 9 / 10);
  EXPECT_GT(emojiInk(*outlined, 0, from, kScale).inked, 0);

  // A shadow has the emoji's whole shape in its colour, as for the letters.
  const EmojiInk asShadow = emojiInk(*shadowed, from, to, kScale);
  EXPECT_EQ(asShadow.coloured, 0);
  EXPECT_NEAR(asShadow.red, asFilled.inked, asFilled.inked / 20);
  EXPECT_GT(emojiInk(*shadowed, 0, from, kScale).red, 0);
}

}  // namespace
}  // namespace plat::ui
