// tavolen-class-movie: writes the local server set's live class stream, the
// picture a viewer of the seeded live course sees: a classroom wall, a
// chalkboard on which the lesson's lines are written letter by letter, and
// the teacher beside it pointing at the line being written. H.264 (MPEG-4
// Part 2 when the encoder is missing) in MP4, 360 x 640 (the screen's
// shape), 8 s at 10 pictures a second; the stream plays it over and over.
// Run by scripts/gen-class-movie at authoring time; the output is
// committed.
//
// Usage: tavolen-class-movie OUTPUT.mp4
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Font.h"
#include "tools/startmovie/PictureMovie.h"

namespace classmovie {

namespace ui = plat::ui;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFps = 10;
constexpr int kFrames = 8 * kFps;
constexpr double kPi = 3.14159265358979323846;

// The board and the lines written on it, each from its own second on at
// kLettersPerSecond.
const ui::Rect kBoard(24, 150, 312, 210);
constexpr double kLettersPerSecond = 9;
struct BoardLine {
  const char* text;
  double from;
  double size;
  double y;
};
const std::vector<BoardLine> kLines = {
    {"Everyday English", 0.2, 26, 166},
    {"A: How's it going?", 2.2, 20, 222},
    {"B: Not bad, thanks!", 4.4, 20, 262},
    {"    And you?", 6.4, 20, 302},
};

ui::Color rgb(int r, int g, int b) { return ui::Color::fromBytes(r, g, b); }
ui::Color mix(const ui::Color& a, const ui::Color& b, double f) {
  return ui::Color::rgba(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                         a.blue + (b.blue - a.blue) * f, 1);
}

// The letters of `text` written by `t`.
std::string written(const BoardLine& line, double t) {
  const std::string text = line.text;
  const double letters = std::max(0.0, (t - line.from) * kLettersPerSecond);
  return text.substr(0, std::min(text.size(), static_cast<size_t>(letters)));
}

ui::TextAttributes chalk(double size) {
  ui::TextAttributes attributes;
  attributes.font = ui::Font::boldSystemFontOfSize(size);
  attributes.foregroundColor = rgb(0xf4, 0xf1, 0xe6);
  return attributes;
}

// Where the chalk is now: the end of the line being written, or resting
// below the last one.
ui::Point chalkTip(double t) {
  const BoardLine* current = nullptr;
  for (const BoardLine& line : kLines) {
    if (t >= line.from) current = &line;
  }
  if (!current) return {kBoard.x() + 40, kBoard.y() + 30};
  const std::string text = written(*current, t);
  const double width = ui::Font::boldSystemFontOfSize(current->size).widthOfText(text);
  return {kBoard.x() + 18 + width, current->y + current->size * 0.9};
}

void drawRoom(ui::GraphicsContext& ctx) {
  // The wall, lighter towards the ceiling, and the floor.
  const ui::Color top = rgb(0xe9, 0xe2, 0xd3);
  const ui::Color bottom = rgb(0xcf, 0xc4, 0xae);
  constexpr int kBands = 60;
  for (int band = 0; band < kBands; ++band) {
    ctx.setFillColor(mix(top, bottom, static_cast<double>(band) / (kBands - 1)));
    ctx.fillRect(ui::Rect(0, band * 520.0 / kBands, kWidth, 520.0 / kBands + 1));
  }
  ctx.setFillColor(rgb(0x9a, 0x6b, 0x45));
  ctx.fillRect(ui::Rect(0, 520, kWidth, 120));
  ctx.setFillColor(rgb(0x86, 0x5a, 0x38));
  for (int plank = 0; plank < 4; ++plank) ctx.fillRect(ui::Rect(0, 540 + plank * 26, kWidth, 2));
  // A window's light on the wall, top right.
  ctx.setFillColor(ui::Color::rgba(1, 1, 1, 0.35));
  ctx.fillRect(ui::Rect(250, 40, 80, 80));
  ctx.setFillColor(rgb(0xb9, 0xa9, 0x8c));
  ctx.fillRect(ui::Rect(288, 40, 4, 80));
  ctx.fillRect(ui::Rect(250, 78, 80, 4));
}

void drawBoard(ui::GraphicsContext& ctx, double t) {
  // The wooden frame, the green board and its chalk tray.
  ctx.setFillColor(rgb(0x8b, 0x5e, 0x34));
  ctx.fillRect(kBoard.insetBy(-8, -8));
  ctx.setFillColor(rgb(0x2f, 0x5d, 0x46));
  ctx.fillRect(kBoard);
  ctx.setFillColor(rgb(0x7a, 0x51, 0x2c));
  ctx.fillRect(ui::Rect(kBoard.x() - 8, kBoard.maxY() + 8, kBoard.width() + 16, 8));
  // Old chalk dust.
  ctx.setFillColor(ui::Color::rgba(1, 1, 1, 0.06));
  ctx.fillEllipseInRect(ui::Rect(60, 300, 180, 40));
  for (const BoardLine& line : kLines) {
    const std::string text = written(line, t);
    if (text.empty()) continue;
    ctx.drawText(text, ui::Rect(kBoard.x() + 18, line.y, kBoard.width() - 30, line.size * 1.6), chalk(line.size));
  }
  // The title's underline once the title is written.
  const double underline = std::clamp((t - 2.0) * 3, 0.0, 1.0);
  if (underline > 0) {
    ctx.setFillColor(rgb(0xf2, 0xad, 0x2e));
    ctx.fillRect(ui::Rect(kBoard.x() + 18, 202, 210 * underline, 3));
  }
}

void drawTeacher(ui::GraphicsContext& ctx, double t) {
  // She stands right of the board's middle, swaying a little.
  const double sway = 4 * std::sin(t * 2 * kPi / 4);
  const ui::Point shoulder{228 + sway, 430};
  const ui::Point tip = chalkTip(t);
  // The pointing arm, from the shoulder to the chalk.
  const double reach = 0.8;
  const ui::Point hand{shoulder.x + (tip.x - shoulder.x) * reach, shoulder.y + (tip.y - shoulder.y) * reach};
  ctx.setStrokeColor(rgb(0x3d, 0x6f, 0xb6));
  ctx.setLineWidth(16);
  ctx.setLineCap(ui::LineCap::Round);
  ctx.beginPath();
  ctx.moveTo(shoulder);
  ctx.lineTo(hand);
  ctx.strokePath();
  ctx.setFillColor(rgb(0xe8, 0xb8, 0x94));
  ctx.fillEllipseInRect(ui::Rect(hand.x - 9, hand.y - 9, 18, 18));
  // The pointer in her hand.
  ctx.setStrokeColor(rgb(0x6b, 0x45, 0x23));
  ctx.setLineWidth(3);
  ctx.beginPath();
  ctx.moveTo(hand);
  ctx.lineTo(tip);
  ctx.strokePath();
  // Body, neck, head and hair.
  ctx.setFillColor(rgb(0x3d, 0x6f, 0xb6));
  ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(shoulder.x - 20, 415, 100, 150), 36),
           rgb(0x3d, 0x6f, 0xb6));
  ctx.setFillColor(rgb(0xe8, 0xb8, 0x94));
  ctx.fillRect(ui::Rect(shoulder.x + 22, 392, 16, 28));
  const ui::Rect head(shoulder.x + 2, 336, 56, 64);
  // Hair behind the face, showing above it and down its sides.
  ctx.setFillColor(rgb(0x4a, 0x33, 0x26));
  ctx.fillEllipseInRect(ui::Rect(head.x() - 7, head.y() - 9, head.width() + 14, head.height() + 4));
  ctx.fillRect(ui::Rect(head.x() - 7, head.midY() - 4, head.width() + 14, 30));
  ctx.setFillColor(rgb(0xe8, 0xb8, 0x94));
  ctx.fillEllipseInRect(head);
  // A fringe over the forehead.
  ctx.setFillColor(rgb(0x4a, 0x33, 0x26));
  ctx.fillEllipseInRect(ui::Rect(head.x() + 2, head.y() - 6, head.width() - 4, 24));
  // Eyes that blink now and then, and a smile.
  const bool blink = std::fmod(t, 3.0) > 2.85;
  ctx.setFillColor(rgb(0x2a, 0x1d, 0x16));
  for (const double x : {head.x() + 18, head.x() + 38}) {
    ctx.fillEllipseInRect(ui::Rect(x - 3, head.y() + 30, 6, blink ? 1.5 : 6));
  }
  ctx.setStrokeColor(rgb(0xa8, 0x4b, 0x3c));
  ctx.setLineWidth(2.5);
  ctx.beginPath();
  const ui::Point mouth{head.midX(), head.y() + 40};
  for (int step = 0; step <= 12; ++step) {
    // The lower part of a circle: y grows downwards.
    const double a = kPi * (0.2 + 0.6 * step / 12.0);
    const ui::Point p{mouth.x + 9 * std::cos(a), mouth.y + 7 * std::sin(a)};
    if (step == 0) {
      ctx.moveTo(p);
    } else {
      ctx.lineTo(p);
    }
  }
  ctx.strokePath();
}

// Picture `index` of the movie.
ui::Image::Ptr frameAt(int index) {
  const double t = static_cast<double>(index) / kFps;
  return ui::drawImage({kWidth, kHeight}, true, 1, [&](ui::GraphicsContext& ctx) {
    drawRoom(ctx);
    drawBoard(ctx, t);
    drawTeacher(ctx, t);
  });
}

bool write(const std::string& path) {
  const PictureMovie movie{kWidth, kHeight, kFps, kFrames, kFps * 4, "27", 300000};
  return writePictureMovie(path, movie, [](int i) { return frameAt(i); });
}

}  // namespace classmovie

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.mp4\n", argv[0]);
    return 2;
  }
  // The encoder's statistics are no news.
  av_log_set_level(AV_LOG_ERROR);
  if (!classmovie::write(argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
