// Pictures of text: labels drawn at the sign-in screen's fonts read as
// their words (visible word spaces, no glyphs run into each other) and a
// text cut to a narrow label ends in the ellipsis inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace plat::ui {
namespace {

using testing::UiTest;

constexpr double kScale = 2;
// The sign-in form's sizes: its title, its rows, its agreement line.
constexpr double kSignInFontSizes[] = {25, 15, 12};
// Ink: a pixel clearly darker than the white background.
constexpr double kInk = 0.75;

bool inked(const Image& picture, int x, int y) {
  const Color c = picture.pixelAt(x, y);
  return c.alpha > 0 && (c.red + c.green + c.blue) / 3 < kInk;
}

// Columns of the picture that hold ink.
std::vector<bool> inkColumns(const Image& picture) {
  std::vector<bool> columns(static_cast<size_t>(picture.pixelWidth()), false);
  for (int x = 0; x < picture.pixelWidth(); ++x) {
    for (int y = 0; y < picture.pixelHeight() && !columns[static_cast<size_t>(x)]; ++y) {
      columns[static_cast<size_t>(x)] = inked(picture, x, y);
    }
  }
  return columns;
}

struct Gap {
  int from = 0, to = 0;  // blank columns [from, to)
  int width() const { return to - from; }
};

// Runs of blank columns between the first and the last inked one.
std::vector<Gap> gapsOf(const std::vector<bool>& columns) {
  std::vector<Gap> gaps;
  const auto first = std::find(columns.begin(), columns.end(), true);
  if (first == columns.end()) return gaps;
  const int last = static_cast<int>(columns.rend() - std::find(columns.rbegin(), columns.rend(), true)) - 1;
  for (int x = static_cast<int>(first - columns.begin()); x < last;) {
    if (columns[static_cast<size_t>(x)]) {
      ++x;
      continue;
    }
    Gap g{x, x};
    while (!columns[static_cast<size_t>(g.to)]) ++g.to;
    gaps.push_back(g);
    x = g.to;
  }
  return gaps;
}

struct Drawn {
  std::shared_ptr<Label> label;
  std::shared_ptr<Image> picture;
  TextLayoutResult layout;  // as the label lays its text out
  Point origin;             // of the layout in the window, points
};

// A black label on white, its text laid out as the label draws it.
Drawn drawLabel(const std::string& text, double size, const Rect& frame, Size window) {
  Drawn d;
  auto root = std::make_shared<Window>(Rect(0, 0, window.width, window.height));
  root->setBackgroundColor(Color::whiteColor());
  root->makeKeyAndVisible();
  d.label = std::make_shared<Label>(frame);
  d.label->setFont(Font::systemFontOfSize(size));
  d.label->setText(text);
  root->addSubview(d.label);
  d.picture = snapshotImage(*root, kScale);
  TextLayoutOptions options;
  options.font = d.label->font();
  options.width = frame.width();
  options.numberOfLines = d.label->numberOfLines();
  options.lineBreakMode = d.label->lineBreakMode();
  d.layout = layoutText(text, options);
  d.origin = {frame.x(), frame.y() + std::max(0.0, (frame.height() - d.layout.size.height) / 2)};
  return d;
}

class TextPictureTest : public UiTest, public ::testing::WithParamInterface<double> {};

TEST_P(TextPictureTest, WordSpacesShowAndNoGlyphsOverlap) {
  const double size = GetParam();
  for (const std::string text : {"Mia Chen", "Sign in with your phone"}) {
    SCOPED_TRACE(text + " at " + std::to_string(size));
    const Size window{text.size() * size, size * 2};
    const Drawn d = drawLabel(text, size, Rect(4, 0, window.width - 8, window.height), window);
    ASSERT_TRUE(d.picture);
    ASSERT_EQ(d.layout.lines.size(), 1u);
    const std::vector<LaidOutGlyph>& glyphs = d.layout.lines[0].glyphs;

    // Each word space is a run of background columns, and every such run
    // is wider than any gap between the letters of a word.
    const std::vector<Gap> gaps = gapsOf(inkColumns(*d.picture));
    int narrowestSpace = 1 << 30, widestInWord = 0, spaces = 0;
    for (const Gap& gap : gaps) {
      bool atSpace = false;
      for (const LaidOutGlyph& g : glyphs) {
        const double middle = (d.origin.x + d.layout.lines[0].x + g.x + g.advance / 2) * kScale;
        if (g.character == ' ' && middle >= gap.from && middle < gap.to) atSpace = true;
      }
      if (atSpace) {
        ++spaces;
        narrowestSpace = std::min(narrowestSpace, gap.width());
      } else {
        widestInWord = std::max(widestInWord, gap.width());
      }
    }
    EXPECT_EQ(spaces, static_cast<int>(std::count(text.begin(), text.end(), ' ')));
    EXPECT_GT(narrowestSpace, widestInWord);

    // Each glyph drawn alone at its place in the line: no pixel takes ink
    // from two of them.
    std::vector<int> owner(static_cast<size_t>(d.picture->pixelWidth() * d.picture->pixelHeight()), -1);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const LaidOutGlyph& g = glyphs[i];
      if (g.character == ' ') continue;
      std::string one;
      text::appendUtf8(one, g.character);
      const auto alone = drawImage(Size{window.width, window.height}, false, kScale, [&](GraphicsContext& ctx) {
        ctx.drawTextAtPoint(one, {d.origin.x + d.layout.lines[0].x + g.x, d.origin.y}, d.label->font(),
                            Color::blackColor());
      });
      int ink = 0;
      for (int y = 0; y < alone->pixelHeight(); ++y) {
        for (int x = 0; x < alone->pixelWidth(); ++x) {
          if (alone->pixelAt(x, y).alpha <= 0) continue;
          ++ink;
          int& who = owner[static_cast<size_t>(y * alone->pixelWidth() + x)];
          EXPECT_EQ(who, -1) << "glyphs " << who << " and " << i << " share the pixel " << x << "," << y;
          who = static_cast<int>(i);
        }
      }
      EXPECT_GT(ink, 0) << "glyph " << i << " draws nothing";
    }
  }
}

TEST_P(TextPictureTest, ALongTextInANarrowLabelEndsInTheEllipsisInsideItsFrame) {
  const double size = GetParam();
  const std::string text = "Sign in with your phone to book a lesson with Mia Chen";
  const Rect frame(10, 0, size * 6, size * 2);
  const Drawn d = drawLabel(text, size, frame, {frame.maxX() + size * 4, frame.height()});
  ASSERT_EQ(d.layout.lines.size(), 1u);
  ASSERT_TRUE(d.layout.truncated);
  const LaidOutLine& line = d.layout.lines[0];
  ASSERT_FALSE(line.glyphs.empty());
  const LaidOutGlyph& dots = line.glyphs.back();
  EXPECT_EQ(dots.character, U'\u2026');
  EXPECT_LE(line.x + dots.x + dots.advance, frame.width() + 1e-9);

  // All ink lies inside the frame, and the last ink is the ellipsis: three
  // dots, in the room the layout gives it.
  const std::vector<bool> columns = inkColumns(*d.picture);
  const int left = static_cast<int>(frame.x() * kScale), right = static_cast<int>(frame.maxX() * kScale);
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    if (x < left || x >= right) {
      EXPECT_FALSE(columns[static_cast<size_t>(x)]) << "ink outside the frame at " << x;
    }
  }
  const double dotsFrom = (d.origin.x + line.x + dots.x) * kScale;
  const double dotsTo = (d.origin.x + line.x + dots.x + dots.advance) * kScale;
  int dotRuns = 0;
  for (int x = static_cast<int>(dotsFrom); x < static_cast<int>(std::ceil(dotsTo)); ++x) {
    if (columns[static_cast<size_t>(x)] && !columns[static_cast<size_t>(x - 1)]) ++dotRuns;
  }
  EXPECT_EQ(dotRuns, 3);
  const auto lastInk = std::find(columns.rbegin(), columns.rend(), true);
  EXPECT_LT(static_cast<int>(columns.rend() - lastInk) - 1, static_cast<int>(std::ceil(dotsTo)));
}

INSTANTIATE_TEST_SUITE_P(SignInFonts, TextPictureTest, ::testing::ValuesIn(kSignInFontSizes));

}  // namespace
}  // namespace plat::ui
