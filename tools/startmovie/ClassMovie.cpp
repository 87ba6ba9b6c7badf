// tavolen-class-movie: writes the local server set's class movies, drawn
// as a classroom: a wall, a chalkboard on which the lesson's lines are
// written letter by letter, and the teacher beside it pointing at the line
// being written; the teacher is the course's, Oliver Hayes, as his avatar
// draws him (tools/SeededPeople.h). H.264 (MPEG-4 Part 2 when the encoder
// is missing) in MP4,
// 360 x 640 (the screen's shape: a file fills the playback's full screen
// and, cut a little at top and foot, its small window in front of the
// whiteboard), 10 pictures a second.
// - the live class stream (no mode): 8 s, which the stream plays over and
//   over;
// - the seeded ended course's two recorded files (`--recorded 1` and
//   `--recorded 2`, 14 s and 30 s, the second going on from the first):
//   "Linking words for essays" by its teacher; the wall is one flat colour
//   (kRecordedWall) so that a picture of the playback can tell the video
//   wherever it shows.
// Run by scripts/gen-class-movie and scripts/gen-recorded-class at
// authoring time; the output is committed.
//
// Usage: tavolen-class-movie [--recorded 1|2] OUTPUT.mp4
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
#include "tools/SeededPeople.h"
#include "tools/startmovie/PictureMovie.h"

namespace classmovie {

namespace ui = plat::ui;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFps = 10;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLettersPerSecond = 9;
// Before this, a line is written already when the movie starts.
constexpr double kBefore = -100;

// A line written on the board from its own second on at kLettersPerSecond.
struct BoardLine {
  const char* text;
  double from;
  double size;
  double y;
};

// A stretch of the movie in which the teacher waves, or points at `at`.
struct Gesture {
  double from;
  double to;
  ui::Point at;
};

struct Scene {
  int seconds = 0;
  int gopSeconds = 4;
  bool flatWall = false;   // else lighter towards the ceiling
  ui::Rect board;
  std::vector<BoardLine> lines;
  double underlineFrom = 0;  // the title's underline, drawn in a third of a second
  double underlineY = 0;
  ui::Point shoulder;      // the teacher's right shoulder, before any sway
  seededpeople::Look teacher = seededpeople::kOliver;  // skin and hair
  ui::Color clothes;
  double sway = 4;         // points the teacher sways by
  bool dust = true;        // old chalk dust low on the board
  bool walks = false;      // along the board, to stay near the pointer's tip
  double arm = 0;          // the arm's greatest length; 0: four fifths of the way to the tip
  std::vector<Gesture> waves;
  std::vector<Gesture> pointing;
};

ui::Color rgb(int r, int g, int b) { return ui::Color::fromBytes(r, g, b); }
ui::Color mix(const ui::Color& a, const ui::Color& b, double f) {
  return ui::Color::rgba(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                         a.blue + (b.blue - a.blue) * f, 1);
}

// The wall of the recorded class: tests of the playback's pictures look
// for it where the video shows.
const ui::Color kRecordedWall = rgb(0xe4, 0xdb, 0xc8);

// The live class stream: everyday small talk.
Scene liveStream() {
  Scene scene;
  scene.seconds = 8;
  scene.board = ui::Rect(24, 150, 312, 210);
  scene.lines = {
      {"Everyday English", 0.2, 26, 166},
      {"A: How's it going?", 2.2, 20, 222},
      {"B: Not bad, thanks!", 4.4, 20, 262},
      {"    And you?", 6.4, 20, 302},
  };
  scene.underlineFrom = 2.0;
  scene.underlineY = 202;
  scene.shoulder = {228, 430};
  // In the shirt of his avatar.
  scene.clothes = scene.teacher.shirt;
  return scene;
}

// The recorded class, the course "Linking words for essays" by Oliver
// Hayes, in two files: he greets the class and writes the topic, then
// (the board wiped but for the title) the linking words and an example,
// points at each word in turn and says goodbye.
Scene recordedClass(int part) {
  Scene scene;
  scene.gopSeconds = 15;
  scene.flatWall = true;
  // The wall shows left of the board, where the playback's small window
  // and its full screen show the same wall.
  scene.board = ui::Rect(64, 108, 276, 276);
  scene.underlineY = 198;
  scene.shoulder = {200, 454};
  scene.clothes = rgb(0x8a, 0x3b, 0x4a);
  scene.sway = 0;
  scene.walks = true;
  scene.dust = false;  // the board is written down to its foot
  scene.arm = 100;
  const double x = scene.board.x() + 18;
  if (part == 1) {
    scene.seconds = 14;
    scene.lines = {
        {"Linking words", 2.4, 30, 122},
        {"for essays", 4.4, 30, 158},
        {"idea 1 + idea 2", 7.0, 22, 214},
        {"joined by one word", 9.6, 22, 248},
    };
    scene.underlineFrom = 6.0;
    scene.waves = {{0, 2.2, {}}};
  } else {
    scene.seconds = 30;
    scene.lines = {
        {"Linking words", kBefore, 30, 122},
        {"for essays", kBefore, 30, 158},
        {"however = but", 1.0, 22, 214},
        {"moreover = also", 3.2, 22, 248},
        {"therefore = so", 6.6, 22, 282},
        {"It rained; however,", 9.6, 20, 318},
        {"we went out.", 12.4, 20, 346},
    };
    scene.underlineFrom = kBefore;
    scene.pointing = {{15.0, 17.5, {x + 46, 230}}, {17.5, 20.0, {x + 50, 264}}, {20.0, 22.5, {x + 50, 298}}};
    scene.waves = {{24.0, 27.5, {}}};
  }
  return scene;
}

const Gesture* during(const std::vector<Gesture>& gestures, double t) {
  for (const Gesture& g : gestures) {
    if (t >= g.from && t < g.to) return &g;
  }
  return nullptr;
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

// Where the pointer is now: what the teacher points at, else the end of
// the line being written, or resting below the last one.
ui::Point pointerTip(const Scene& scene, double t) {
  if (const Gesture* g = during(scene.pointing, t)) return g->at;
  const BoardLine* current = nullptr;
  for (const BoardLine& line : scene.lines) {
    if (t >= line.from) current = &line;
  }
  if (!current) return {scene.board.x() + 40, scene.board.y() + 30};
  const std::string text = written(*current, t);
  const double width = ui::Font::boldSystemFontOfSize(current->size).widthOfText(text);
  return {scene.board.x() + 18 + width, current->y + current->size * 0.9};
}

// Where a walking teacher's shoulder is: a little right of the pointer's
// tip, within the room's middle, the steps eased over the last 0.6 s.
double walkedTo(const Scene& scene, double t) {
  double sum = 0;
  constexpr int kSteps = 7;
  for (int step = 0; step < kSteps; ++step) {
    const double at = t - step * 0.1;
    const double x = during(scene.waves, at) ? scene.shoulder.x : pointerTip(scene, at).x + 60;
    sum += std::clamp(x, 150.0, scene.shoulder.x + 30);
  }
  return sum / kSteps;
}

void drawRoom(ui::GraphicsContext& ctx, const Scene& scene) {
  // The wall and the floor.
  if (scene.flatWall) {
    ctx.setFillColor(kRecordedWall);
    ctx.fillRect(ui::Rect(0, 0, kWidth, 520));
  } else {
    const ui::Color top = rgb(0xe9, 0xe2, 0xd3);
    const ui::Color bottom = rgb(0xcf, 0xc4, 0xae);
    constexpr int kBands = 60;
    for (int band = 0; band < kBands; ++band) {
      ctx.setFillColor(mix(top, bottom, static_cast<double>(band) / (kBands - 1)));
      ctx.fillRect(ui::Rect(0, band * 520.0 / kBands, kWidth, 520.0 / kBands + 1));
    }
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

void drawBoard(ui::GraphicsContext& ctx, const Scene& scene, double t) {
  const ui::Rect& board = scene.board;
  // The wooden frame, the green board and its chalk tray.
  ctx.setFillColor(rgb(0x8b, 0x5e, 0x34));
  ctx.fillRect(board.insetBy(-8, -8));
  ctx.setFillColor(rgb(0x2f, 0x5d, 0x46));
  ctx.fillRect(board);
  ctx.setFillColor(rgb(0x7a, 0x51, 0x2c));
  ctx.fillRect(ui::Rect(board.x() - 8, board.maxY() + 8, board.width() + 16, 8));
  // Old chalk dust.
  if (scene.dust) {
    ctx.setFillColor(ui::Color::rgba(1, 1, 1, 0.06));
    ctx.fillEllipseInRect(ui::Rect(60, board.maxY() - 60, 180, 40));
  }
  for (const BoardLine& line : scene.lines) {
    const std::string text = written(line, t);
    if (text.empty()) continue;
    ctx.drawText(text, ui::Rect(board.x() + 18, line.y, board.width() - 30, line.size * 1.6), chalk(line.size));
  }
  // The title's underline once the title is written.
  const double underline = std::clamp((t - scene.underlineFrom) * 3, 0.0, 1.0);
  if (underline > 0) {
    ctx.setFillColor(rgb(0xf2, 0xad, 0x2e));
    ctx.fillRect(ui::Rect(board.x() + 18, scene.underlineY, 210 * underline, 3));
  }
}

void drawTeacher(ui::GraphicsContext& ctx, const Scene& scene, double t) {
  // The teacher stands right of the board's middle, swaying a little, or
  // walks along it.
  const double sway = scene.sway * std::sin(t * 2 * kPi / 4);
  const ui::Point shoulder{(scene.walks ? walkedTo(scene, t) : scene.shoulder.x) + sway, scene.shoulder.y};
  const double top = shoulder.y - 94;  // of the head
  const ui::Color skin = scene.teacher.skin;
  const ui::Color hair = scene.teacher.hair;
  ctx.setStrokeColor(scene.clothes);
  ctx.setLineWidth(16);
  ctx.setLineCap(ui::LineCap::Round);
  if (during(scene.waves, t)) {
    // The arm raised beside the head, the open hand swinging.
    const double swing = 14 * std::sin(t * 2 * kPi * 1.2);
    const ui::Point hand{shoulder.x + 74 + swing, shoulder.y - 112};
    ctx.beginPath();
    ctx.moveTo(shoulder);
    ctx.lineTo({shoulder.x + 70, shoulder.y - 40});
    ctx.lineTo(hand);
    ctx.strokePath();
    ctx.setFillColor(skin);
    ctx.fillEllipseInRect(ui::Rect(hand.x - 11, hand.y - 14, 22, 26));
  } else {
    // The pointing arm, from the shoulder towards the pointer's tip.
    const ui::Point tip = pointerTip(scene, t);
    const double dx = tip.x - shoulder.x;
    const double dy = tip.y - shoulder.y;
    const double distance = std::hypot(dx, dy);
    const double reach = scene.arm > 0 && distance > 0 ? std::min(1.0, scene.arm / distance) : 0.8;
    const ui::Point hand{shoulder.x + dx * reach, shoulder.y + dy * reach};
    ctx.beginPath();
    ctx.moveTo(shoulder);
    ctx.lineTo(hand);
    ctx.strokePath();
    ctx.setFillColor(skin);
    ctx.fillEllipseInRect(ui::Rect(hand.x - 9, hand.y - 9, 18, 18));
    // The pointer in the hand.
    ctx.setStrokeColor(rgb(0x6b, 0x45, 0x23));
    ctx.setLineWidth(3);
    ctx.beginPath();
    ctx.moveTo(hand);
    ctx.lineTo(tip);
    ctx.strokePath();
  }
  // Body, neck, head and hair.
  ctx.setFillColor(scene.clothes);
  ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(shoulder.x - 20, shoulder.y - 15, 100, 150), 36),
           scene.clothes);
  ctx.setFillColor(skin);
  ctx.fillRect(ui::Rect(shoulder.x + 22, top + 56, 16, 28));
  const ui::Rect head(shoulder.x + 2, top, 56, 64);
  ctx.setFillColor(hair);
  if (scene.teacher.longHair) {
    // Hair behind the face, showing above it and down its sides.
    ctx.fillEllipseInRect(ui::Rect(head.x() - 7, head.y() - 9, head.width() + 14, head.height() + 4));
    ctx.fillRect(ui::Rect(head.x() - 7, head.midY() - 4, head.width() + 14, 30));
  } else {
    // Short hair, showing above the face and at the temples.
    ctx.fillEllipseInRect(ui::Rect(head.x() - 3, head.y() - 7, head.width() + 6, head.height() * 0.7));
  }
  ctx.setFillColor(skin);
  ctx.fillEllipseInRect(head);
  // A fringe over the forehead, or the short hair's top.
  ctx.setFillColor(hair);
  if (scene.teacher.longHair) {
    ctx.fillEllipseInRect(ui::Rect(head.x() + 2, head.y() - 6, head.width() - 4, 24));
  } else {
    ctx.fillEllipseInRect(ui::Rect(head.x() + 4, head.y() - 5, head.width() - 8, 16));
  }
  // Eyes that blink now and then, each with a glint while open, and a
  // smile: in the avatar's ink, which shows on every skin.
  const bool blink = std::fmod(t, 3.0) > 2.85;
  const ui::Color ink = rgb(0x2b, 0x2d, 0x42);
  for (const double x : {head.x() + 18, head.x() + 38}) {
    ctx.setFillColor(ink);
    ctx.fillEllipseInRect(ui::Rect(x - 3, head.y() + 30, 6, blink ? 1.5 : 6));
    if (!blink) {
      ctx.setFillColor(ui::Color::whiteColor());
      ctx.fillEllipseInRect(ui::Rect(x - 0.2, head.y() + 31, 2, 2));
    }
  }
  ctx.setStrokeColor(ink);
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

// Picture `index` of the scene's movie.
ui::Image::Ptr frameAt(const Scene& scene, int index) {
  const double t = static_cast<double>(index) / kFps;
  return ui::drawImage({kWidth, kHeight}, true, 1, [&](ui::GraphicsContext& ctx) {
    drawRoom(ctx, scene);
    drawBoard(ctx, scene, t);
    drawTeacher(ctx, scene, t);
  });
}

bool write(const std::string& path, const Scene& scene) {
  const PictureMovie movie{kWidth, kHeight, kFps, scene.seconds * kFps, kFps * scene.gopSeconds, "27", 300000};
  return writePictureMovie(path, movie, [&](int i) { return frameAt(scene, i); });
}

}  // namespace classmovie

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  const std::string part = argc == 4 ? argv[2] : "";
  if (argc != 2 && !(argc == 4 && mode == "--recorded" && (part == "1" || part == "2"))) {
    std::fprintf(stderr, "usage: %s [--recorded 1|2] OUTPUT.mp4\n", argv[0]);
    return 2;
  }
  const std::string output = argv[argc - 1];
  const classmovie::Scene scene =
      argc == 2 ? classmovie::liveStream() : classmovie::recordedClass(part == "1" ? 1 : 2);
  // The encoder's statistics are no news.
  av_log_set_level(AV_LOG_ERROR);
  if (!classmovie::write(output, scene)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
    return 1;
  }
  return 0;
}
