// TeacherIntroduction: Daniel Brooks (200001) introducing himself beside
// a chalkboard that reads "Hello! I'm Dan. Let's talk about travel", one
// drawing for the introduction video's still (tools/icons) and its movie
// (tools/startmovie): the still is the movie's picture at its start, as a
// phone makes a video's still from its first picture.
//
// Both are square: the full-screen player sizes its surface to the
// movie and shows it whole, as wide as the screen; the teacher page's wide
// introduction row fills itself with the still and shows only its middle
// band, where his face and the board's words stand.
//
// He waves and says each line of the board in turn, the line underlined
// while he says it, blinking now and then; then he smiles.
// Header only: the tools are single sources.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "tools/Drawing.h"
#include "tools/SeededPeople.h"

namespace teacherintroduction {

namespace ui = plat::ui;

constexpr double kSide = 640;
constexpr int kSeconds = 10;

// A line of the board and when he says it.
struct Said {
  const char* text;
  ui::Rect rect;
  bool bold;
  double from;
  double to;
};

const ui::Color kWall = ui::Color::fromBytes(0xDC, 0xE8, 0xF0);
const ui::Color kWood = ui::Color::fromBytes(0x9C, 0x6B, 0x4E);
const ui::Color kBoard = ui::Color::fromBytes(0x2E, 0x4A, 0x3C);
const ui::Color kChalkYellow = ui::Color::fromBytes(0xF6, 0xE7, 0x9A);
const ui::Color kUnderline = ui::Color::fromBytes(0xF2, 0xAD, 0x2E);

// The board's green, inside its wooden frame, right of the middle.
const ui::Rect kBoardRect(342, 208, 252, 208);
// His bust left of it: the avatar's 120-point square at this corner and
// scale, his face at the middle band's middle.
const ui::Point kBust{14, 200};
constexpr double kBustScale = 2.6;

inline const std::array<Said, 4>& lines() {
  static const std::array<Said, 4> said = {{
      {"Hello!", {kBoardRect.x(), 226, kBoardRect.width(), 50}, true, 0.5, 2.4},
      {"I'm Dan.", {kBoardRect.x(), 276, kBoardRect.width(), 50}, true, 2.8, 4.4},
      {"Let's talk about", {kBoardRect.x(), 336, kBoardRect.width(), 32}, false, 5.0, 7.8},
      {"travel", {kBoardRect.x(), 368, kBoardRect.width(), 32}, false, 5.0, 7.8},
  }};
  return said;
}

inline ui::Font fontOf(const Said& line) {
  return line.bold ? ui::Font::boldSystemFontOfSize(40) : ui::Font::systemFontOfSize(24);
}

inline bool saying(const Said& line, double t) { return t >= line.from && t < line.to; }

// The wave: his hand raised between his head and the board, swinging,
// while he says hello.
constexpr double kWaveFrom = 0.4;
constexpr double kWaveTo = 2.4;

inline void drawBoard(ui::GraphicsContext& ctx, double t) {
  ctx.fill(ui::BezierPath::pathWithRoundedRect(kBoardRect.insetBy(-12, -12), 10), kWood);
  tooldrawing::fillRect(ctx, kBoardRect, kBoard);
  for (const Said& line : lines()) {
    const ui::Font font = fontOf(line);
    tooldrawing::drawWords(ctx, line.text, line.rect, font, line.bold ? ui::Color::whiteColor() : kChalkYellow,
                           ui::TextAlignment::Center);
    if (!saying(line, t)) continue;
    // The underline comes in over a third of a second, under the words.
    const double width = font.widthOfText(line.text);
    const double drawn = width * std::clamp((t - line.from) * 3, 0.0, 1.0);
    const double y = line.rect.y() + font.lineHeight() + 1;
    tooldrawing::fillRect(ctx, ui::Rect(line.rect.midX() - width / 2, y, drawn, 3), kUnderline);
  }
}

inline seededpeople::Expression expressionAt(double t) {
  seededpeople::Expression face;
  // A blink of a sixth of a second, three times.
  for (const double blink : {3.1, 6.3, 8.9}) face.eyesShut = face.eyesShut || (t >= blink && t < blink + 0.17);
  for (const Said& line : lines()) {
    // The mouth opens and closes some four times a second.
    if (saying(line, t)) face.mouthOpen = 0.6 + 0.4 * std::sin((t - line.from) * 2 * tooldrawing::kPi * 4);
  }
  return face;
}

inline void drawTeacher(ui::GraphicsContext& ctx, double t) {
  const seededpeople::Look& dan = seededpeople::kDaniel;
  const double s = kBustScale;
  // His shirt goes on down to the picture's foot.
  tooldrawing::fillRect(ctx, ui::Rect(kBust.x + 16 * s, kBust.y + 120 * s, 88 * s, kSide), dan.shirt);
  ctx.saveState();
  ctx.translate(kBust.x, kBust.y);
  ctx.scaleBy(s, s);
  seededpeople::drawBust(ctx, dan, false, expressionAt(t));
  ctx.restoreState();
  if (t < kWaveFrom || t >= kWaveTo) return;
  // The arm from his shoulder up beside his head, the open hand swinging.
  const double swing = 4 * std::sin((t - kWaveFrom) * 2 * tooldrawing::kPi * 1.5);
  const ui::Point shoulder{kBust.x + 90 * s, kBust.y + 100 * s};
  const ui::Point elbow{kBust.x + 100 * s, kBust.y + 84 * s};
  const ui::Point hand{kBust.x + (96 + swing) * s, kBust.y + 52 * s};
  ctx.saveState();
  ctx.clipToRect(ui::Rect(0, 0, kBoardRect.x() - 12, kSide));
  tooldrawing::strokeRound(ctx, tooldrawing::polyline({shoulder, elbow, hand}), 11 * s, dan.shirt);
  ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(hand.x - 7 * s, hand.y - 11 * s, 14 * s, 16 * s), 6 * s),
           dan.skin);
  ctx.restoreState();
}

// The picture at `t` seconds (0: the still), drawn into a kSide square.
inline void draw(ui::GraphicsContext& ctx, double t) {
  tooldrawing::fillRect(ctx, ui::Rect(0, 0, kSide, kSide), kWall);
  drawBoard(ctx, t);
  drawTeacher(ctx, t);
}

}  // namespace teacherintroduction
