// tavolen-icons: draws the application's drawn pictures into the resources
// folder: the chat input bar's toggles, the more panel's buttons, the chat
// bubbles, the marks, avatars and buttons of the chat, live, recording and
// teacher application screens, the live room's board, the sign-in choice
// screen's logos and phone mark, the message list's notice avatars, and
// the live tip's turning loading picture (an animated GIF). Each is drawn
// by the platform layer's GraphicsContext at the size and scale its file
// has and written as PNG (the board as JPEG: the room asks for
// "blackboard.jpg"); the GIF is encoded with FFmpeg's GIF encoder and
// muxer. Run by scripts/gen-icons at authoring time; the output is
// committed.
//
// Usage: tavolen-icons RESOURCES_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "platform/ui/AttributedString.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "tools/MediaFileWriter.h"

namespace icons {

namespace ui = plat::ui;
using ui::BezierPath;
using ui::Color;
using ui::GraphicsContext;
using ui::Point;
using ui::Rect;

constexpr double kPi = 3.14159265358979323846;
double degrees(double d) { return d * kPi / 180; }

// The application's colours.
const Color kOrange = Color::fromBytes(0xF2, 0xAD, 0x2E);
const Color kBarGrey = Color::fromBytes(0x78, 0x78, 0x78);
const Color kKeyboardGrey = Color::fromBytes(0x5A, 0x5A, 0x5A);
const Color kArrowGrey = Color::fromBytes(0xAA, 0xAA, 0xAA);
const Color kCameraBlue = Color::fromBytes(0x49, 0x8E, 0xE3);
const Color kPhotoGreen = Color::fromBytes(0x3C, 0xAA, 0x5A);
const Color kLiveRed = Color::fromBytes(0xEB, 0x2D, 0x39);
const Color kOfficialRed = Color::fromBytes(0xEB, 0x4D, 0x4B);
const Color kFailedRed = Color::fromBytes(0xE6, 0x3C, 0x3C);
const Color kReceivedBorder = Color::fromBytes(0xDC, 0xDC, 0xE0);
const Color kSentBlue = Color::fromBytes(0xA0, 0xDC, 0xFF);
const Color kSentBorder = Color::fromBytes(0x86, 0xC8, 0xEE);
const Color kAvatarGround = Color::fromBytes(0xE0, 0xE0, 0xE4);
const Color kAvatarFigure = Color::fromBytes(0xA0, 0xA0, 0xA8);
const Color kBoardGreen = Color::fromBytes(0x2E, 0x4A, 0x3C);
const Color kWhite = Color::whiteColor();
const Color kPraiseCoral = Color::fromBytes(0xF2, 0x6E, 0x5A);
const Color kStarAmber = Color::fromBytes(0xF2, 0xAD, 0x2E);
const Color kTextDark = Color::fromBytes(0x33, 0x33, 0x33);
const Color kTextGrey = Color::fromBytes(0x9F, 0x9F, 0x9F);

// ---- Drawing helpers ----

BezierPath circle(Point c, double r) { return BezierPath::pathWithOvalInRect(Rect(c.x - r, c.y - r, 2 * r, 2 * r)); }

BezierPath polyline(std::initializer_list<Point> points) {
  BezierPath path;
  bool first = true;
  for (Point p : points) {
    if (first) path.moveToPoint(p);
    else path.addLineToPoint(p);
    first = false;
  }
  return path;
}

BezierPath polygon(std::initializer_list<Point> points) {
  BezierPath path = polyline(points);
  path.closePath();
  return path;
}

BezierPath arc(Point c, double r, double fromDegrees, double toDegrees) {
  return BezierPath::pathWithArcCenter(c, r, degrees(fromDegrees), degrees(toDegrees), true);
}

// A stroke with round ends and joins.
void strokeRound(GraphicsContext& ctx, BezierPath path, double width, const Color& colour) {
  path.setLineWidth(width);
  path.setLineCapStyle(ui::LineCap::Round);
  path.setLineJoinStyle(ui::LineJoin::Round);
  ctx.stroke(path, colour);
}

// A filled shape whose corners are rounded by `roundness` (a stroke of
// that width with round joins around it).
void fillSoft(GraphicsContext& ctx, BezierPath path, double roundness, const Color& colour) {
  path.setLineWidth(roundness);
  path.setLineJoinStyle(ui::LineJoin::Round);
  ctx.fill(path, colour);
  ctx.stroke(path, colour);
}

// Makes what `path` covers transparent again.
void punch(GraphicsContext& ctx, const BezierPath& path) {
  ctx.saveState();
  ctx.setBlendMode(ui::BlendMode::Clear);
  ctx.fill(path, Color::blackColor());
  ctx.restoreState();
}

void punchStroke(GraphicsContext& ctx, BezierPath path, double width) {
  ctx.saveState();
  ctx.setBlendMode(ui::BlendMode::Clear);
  strokeRound(ctx, std::move(path), width, Color::blackColor());
  ctx.restoreState();
}

// An arrow head at `tip`, pointing along `degreesOnScreen`.
BezierPath arrowHead(Point tip, double degreesOnScreen, double length, double spread) {
  const double a = degrees(degreesOnScreen);
  const double s = degrees(spread);
  return polygon({tip,
                  {tip.x - length * std::cos(a - s), tip.y - length * std::sin(a - s)},
                  {tip.x - length * std::cos(a + s), tip.y - length * std::sin(a + s)}});
}

// A person: a round head over rounded shoulders cut off at `bottom`.
void person(GraphicsContext& ctx, Point head, double headRadius, const Rect& shoulders, double bottom,
            const Color& colour) {
  ctx.fill(circle(head, headRadius), colour);
  ctx.saveState();
  ctx.clipToRect(Rect(shoulders.x(), shoulders.y(), shoulders.width(), bottom - shoulders.y()));
  ctx.fill(BezierPath::pathWithOvalInRect(shoulders), colour);
  ctx.restoreState();
}

// ---- The chat input bar's toggles (24 x 24): a thin grey ring around a
// glyph, as the bar's other marks are drawn ----

const Point kToggleCentre{12, 12};
constexpr double kToggleRadius = 10.75;
constexpr double kToggleLine = 1.5;

void toggleRing(GraphicsContext& ctx, const Color& colour) {
  strokeRound(ctx, circle(kToggleCentre, kToggleRadius), kToggleLine, colour);
}

// "voice": switches the text field for the hold-to-talk button; the
// sound's waves.
void drawVoice(GraphicsContext& ctx) {
  toggleRing(ctx, kBarGrey);
  ctx.fill(circle({8.6, 12}, 1.6), kBarGrey);
  strokeRound(ctx, arc({8, 12}, 4.2, -48, 48), kToggleLine, kBarGrey);
  strokeRound(ctx, arc({8, 12}, 7.4, -45, 45), kToggleLine, kBarGrey);
}

// "expression": opens the emoji keyboard; a smiling face.
void drawExpression(GraphicsContext& ctx) {
  toggleRing(ctx, kBarGrey);
  ctx.fill(circle({8.7, 9.6}, 1.35), kBarGrey);
  ctx.fill(circle({15.3, 9.6}, 1.35), kBarGrey);
  strokeRound(ctx, arc({12, 12.2}, 4.9, 28, 152), kToggleLine, kBarGrey);
}

// "function": opens the more panel (camera, album, live class); a plus.
void drawFunction(GraphicsContext& ctx) {
  toggleRing(ctx, kBarGrey);
  strokeRound(ctx, polyline({{12, 7.2}, {12, 16.8}}), kToggleLine, kBarGrey);
  strokeRound(ctx, polyline({{7.2, 12}, {16.8, 12}}), kToggleLine, kBarGrey);
}

// "keyboard_im": a toggle while selected (back to the keyboard); also the
// whiteboard menu's text button. A keyboard.
void drawKeyboard(GraphicsContext& ctx) {
  toggleRing(ctx, kKeyboardGrey);
  BezierPath body = BezierPath::pathWithRoundedRect(Rect(5.6, 8, 12.8, 8), 1.6);
  body.setLineWidth(1.2);
  ctx.stroke(body, kKeyboardGrey);
  for (int key = 0; key < 4; ++key) ctx.fill(circle({8.2 + key * 2.53, 10.6}, 0.75), kKeyboardGrey);
  strokeRound(ctx, polyline({{9.3, 13.5}, {14.7, 13.5}}), 1.2, kKeyboardGrey);
}

// ---- The more panel's buttons (60 x 60): a coloured disc with a white
// glyph, as the live room's round buttons ----

void panelDisc(GraphicsContext& ctx, const Color& colour) { ctx.fill(circle({30, 30}, 29.5), colour); }

// "photograph": take a picture with the camera.
void drawPhotograph(GraphicsContext& ctx) {
  panelDisc(ctx, kCameraBlue);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(23.5, 17, 13, 7), 2.2), kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(15, 21, 30, 21), 4), kWhite);
  ctx.fill(circle({30, 31.5}, 7.2), kCameraBlue);
  ctx.fill(circle({30, 31.5}, 4.4), kWhite);
  ctx.fill(circle({40.2, 25.2}, 1.4), kCameraBlue);
}

// "photo2": choose a picture of the album (and the whiteboard menu's
// picture button). A landscape in a frame.
void drawPhoto(GraphicsContext& ctx) {
  panelDisc(ctx, kPhotoGreen);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(15, 18, 30, 24), 3.2), kWhite);
  ctx.fill(polygon({{18.5, 38.5}, {25.5, 28.5}, {30.5, 34}, {34.5, 30}, {41.5, 38.5}}), kPhotoGreen);
  ctx.fill(circle({36.4, 24.2}, 2.6), kPhotoGreen);
}

// "live_im": start a live class from a group chat. A video camera with
// the red "on air" dot.
void drawLiveIm(GraphicsContext& ctx) {
  panelDisc(ctx, kLiveRed);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(14.5, 22, 22, 16), 3.2), kWhite);
  fillSoft(ctx, polygon({{37.5, 27.2}, {45.5, 22.6}, {45.5, 37.4}, {37.5, 32.8}}), 1.2, kWhite);
  ctx.fill(circle({20.8, 27.6}, 2.5), kLiveRed);
}

// ---- Marks ----

// "live6": the mark of the white "join the live class" title on the
// chat's red banner. A play sign in a ring.
void drawLiveMark(GraphicsContext& ctx) {
  strokeRound(ctx, circle({7, 7}, 5.9), 1.3, kWhite);
  fillSoft(ctx, polygon({{5.6, 4.5}, {9.9, 7}, {5.6, 9.5}}), 0.8, kWhite);
}

// "Group": the group chat's bar button to the group's page. Two people,
// the nearer one in front.
void drawGroup(GraphicsContext& ctx) {
  person(ctx, {15.2, 6.6}, 2.9, Rect(11.2, 11.2, 9.8, 11), 17.6, kWhite);
  // A gap around the nearer person keeps the two apart.
  punch(ctx, circle({8.8, 7.4}, 4.9));
  punch(ctx, BezierPath::pathWithOvalInRect(Rect(1.1, 11.4, 15.4, 15.4)));
  person(ctx, {8.8, 7.4}, 3.6, Rect(2.4, 12.7, 12.8, 12.8), 19.6, kWhite);
}

// "skip2": the grey disclosure arrow of rows that open a page.
void drawSkip(GraphicsContext& ctx) { strokeRound(ctx, polyline({{1.8, 1.8}, {6.2, 7}, {1.8, 12.2}}), 1.5, kArrowGrey); }

// "official": the avatar of the application's own account (its notices
// and messages). A loudspeaker on the notices' red; the avatar views clip
// it to a circle, so the glyph keeps to the middle.
void drawOfficial(GraphicsContext& ctx) {
  ctx.fill(BezierPath::pathWithRect(Rect(0, 0, 100, 100)), kOfficialRed);
  fillSoft(ctx, polygon({{33, 42}, {58, 29}, {58, 71}, {33, 58}}), 4, kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(23, 41, 12, 18), 3), kWhite);
  strokeRound(ctx, polyline({{38, 60}, {42, 72}}), 5, kWhite);
  strokeRound(ctx, arc({60, 50}, 10.5, -40, 40), 4, kWhite);
  strokeRound(ctx, arc({60, 50}, 19, -38, 38), 4, kWhite);
}

// "tips_message_failed": a message that was not sent; a tap sends it
// again. A white "!" on a red disc.
void drawFailed(GraphicsContext& ctx) {
  ctx.fill(circle({10, 10}, 9.5), kFailedRed);
  strokeRound(ctx, polyline({{10, 5}, {10, 11.3}}), 2.3, kWhite);
  ctx.fill(circle({10, 14.8}, 1.35), kWhite);
}

// ---- Chat bubbles (40 x 30) ----
// The rows stretch a bubble with a left cap of half its width and a top
// cap of two thirds of its height: the column at x = 20 and the row at
// y = 20 are stretched, so both cross only the flat body. The tail lies
// in the top cap beside the first line of text (rows 7 to 18), the
// corners keep to the caps (radius 6.5).

void drawBubbleFacingLeft(GraphicsContext& ctx, const Color& body, const Color& border) {
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(6, 0, 34, 30), 6.5), border);
  ctx.fill(polygon({{7, 7}, {0.2, 12.5}, {7, 18}}), border);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(7, 1, 32, 28), 5.5), body);
  ctx.fill(polygon({{8, 8.5}, {2, 12.5}, {8, 16.5}}), body);
}

// "bubble": a received message, its tail towards the sender's avatar on
// the left.
void drawReceivedBubble(GraphicsContext& ctx) { drawBubbleFacingLeft(ctx, kWhite, kReceivedBorder); }

// "bubble2": a sent message, the mirror image in the sent blue.
void drawSentBubble(GraphicsContext& ctx) {
  ctx.translate(40, 0);
  ctx.scaleBy(-1, 1);
  drawBubbleFacingLeft(ctx, kSentBlue, kSentBorder);
}

// ---- The recording screen (white on its dark bars) ----

// "switch": turns to the other camera. A camera with two turning arrows.
void drawSwitchCamera(GraphicsContext& ctx) {
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(9, 2.2, 9, 3.6), 1.2), kWhite);
  BezierPath body = BezierPath::pathWithRoundedRect(Rect(2.2, 5, 22.6, 15), 3);
  body.setLineWidth(1.6);
  ctx.stroke(body, kWhite);
  const Point c{13.5, 12.6};
  strokeRound(ctx, arc(c, 4.6, 200, 322), 1.4, kWhite);
  ctx.fill(arrowHead({c.x + 4.6 * std::cos(degrees(330)), c.y + 4.6 * std::sin(degrees(330))}, 60, 2.8, 32), kWhite);
  strokeRound(ctx, arc(c, 4.6, 20, 142), 1.4, kWhite);
  ctx.fill(arrowHead({c.x + 4.6 * std::cos(degrees(150)), c.y + 4.6 * std::sin(degrees(150))}, 240, 2.8, 32), kWhite);
}

// "picture2": picks a video or picture of the album instead of recording.
void drawAlbum(GraphicsContext& ctx) {
  BezierPath frame = BezierPath::pathWithRoundedRect(Rect(1.5, 2, 27, 20), 3);
  frame.setLineWidth(1.6);
  ctx.stroke(frame, kWhite);
  ctx.fill(polygon({{5, 18.6}, {11.6, 10.4}, {16.4, 15.6}, {19.8, 12.6}, {25, 18.6}}), kWhite);
  ctx.fill(circle({21, 7.6}, 2.2), kWhite);
}

// "uploadVideo": the play mark over the thumbnail of the introduction
// video on the teacher application form.
void drawVideoPlay(GraphicsContext& ctx) {
  ctx.fill(circle({18, 18}, 16.5), Color::rgba(0, 0, 0, 0.45));
  strokeRound(ctx, circle({18, 18}, 16.5), 2, kWhite);
  fillSoft(ctx, polygon({{14.5, 11}, {25.5, 18}, {14.5, 25}}), 1.5, kWhite);
}

// ---- Live rooms and players ----

// "Audience3": the viewer count's mark over the class video, beside the
// count in white with a black shadow; the figure has the same shadow.
void drawAudience(GraphicsContext& ctx) {
  const Color shadow = Color::rgba(0, 0, 0, 0.45);
  person(ctx, {7.5, 4.7}, 2.8, Rect(2.5, 8.5, 10, 10), 13.5, shadow);
  person(ctx, {7, 4.2}, 2.8, Rect(2, 8, 10, 10), 13, kWhite);
}

// "main_badge": the thumb of the class player's position slider.
void drawSliderThumb(GraphicsContext& ctx) {
  ctx.fill(circle({10, 10.6}, 9), Color::rgba(0, 0, 0, 0.22));
  ctx.fill(circle({10, 10}, 8.6), kWhite);
  ctx.fill(circle({10, 10}, 4), kOrange);
}

// "return2": the back arrow of the sign-in and recharge pages (shown
// tinted black: only its shape counts).
void drawBackArrow(GraphicsContext& ctx) {
  strokeRound(ctx, polyline({{10, 2}, {2.5, 10.5}, {10, 19}}), 2, Color::fromBytes(0x33, 0x33, 0x33));
}

// "tab_contact_pressed": the live list's avatar until the real one comes
// (clipped to a circle), in the colours of the default head.
void drawAvatarPlaceholder(GraphicsContext& ctx) {
  ctx.fill(BezierPath::pathWithRect(Rect(0, 0, 40, 40)), kAvatarGround);
  person(ctx, {20, 15}, 7, Rect(7, 25.5, 26, 26), 40, kAvatarFigure);
}

// A small deterministic generator, so the board is the same on every run.
struct Noise {
  uint32_t state = 0x2468ace1;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
  }
};

// "blackboard.jpg": the class room's board behind the broadcast, the
// screen's size: chalkboard green with the grain of its surface and a few
// wiped-out chalk traces.
ui::Image::Ptr drawBoard(ui::Size size) {
  Noise noise;
  auto board = ui::drawImage(size, true, 1, [&](GraphicsContext& ctx) {
    ctx.fill(BezierPath::pathWithRect(Rect(0, 0, size.width, size.height)), kBoardGreen);
    for (int trace = 0; trace < 9; ++trace) {
      const double x = noise.next() * size.width;
      const double y = noise.next() * size.height;
      const double w = 80 + noise.next() * 160;
      ctx.saveState();
      ctx.translate(x, y);
      ctx.rotate(degrees(-12 + noise.next() * 24));
      ctx.fill(BezierPath::pathWithOvalInRect(Rect(-w / 2, -14, w, 28)), Color::rgba(1, 1, 1, 0.035));
      ctx.restoreState();
    }
  });
  auto grained = std::make_shared<ui::Image>(*board);
  for (uint32_t& p : grained->mutablePixels()) {
    const int shift = static_cast<int>(std::lround((noise.next() - 0.5) * 10));
    const auto channel = [&](int at) {
      const int v = static_cast<int>((p >> at) & 0xFF) + shift;
      return static_cast<uint32_t>(std::clamp(v, 0, 255)) << at;
    };
    p = 0xFF000000u | channel(16) | channel(8) | channel(0);
  }
  return grained;
}

// ---- The live tip's loading picture (an animated GIF) ----
// 40 x 40 pixels, shown at half its size on the tip's dark ground: a grey
// track with the orange arc of the loading mark ("Load_Animation") turning
// once a second. A GIF pixel is opaque or clear, so the drawing's soft
// edges are laid over the tip's colour and only what is mostly covered is
// kept.

constexpr int kLoadingSide = 40;
constexpr int kLoadingFrames = 12;
constexpr int kLoadingDelayCentiseconds = 8;
const Color kLoadingTrack = Color::fromBytes(0x6A, 0x6A, 0x6A);
const Color kTipGround = Color::fromBytes(0x2A, 0x2A, 0x2A);

ui::Image::Ptr loadingFrame(int index) {
  return ui::drawImage({kLoadingSide, kLoadingSide}, false, 1, [&](GraphicsContext& ctx) {
    const Point c{20, 20};
    strokeRound(ctx, circle(c, 14), 4, kLoadingTrack);
    const double start = -90 + index * 360.0 / kLoadingFrames;
    strokeRound(ctx, arc(c, 14, start, start + 110), 4.4, kOrange);
  });
}

// Opaque where the drawing covers at least half a pixel (its colour laid
// over the tip's ground), clear elsewhere: ARGB values, 0 for clear.
uint32_t gifPixel(uint32_t premultiplied) {
  const uint32_t a = premultiplied >> 24;
  if (a < 128) return 0;
  const auto over = [&](int at, double ground) {
    const double covered = ((premultiplied >> at) & 0xFF) / 255.0;  // colour times coverage
    const double v = covered + ground * (1 - a / 255.0);
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)) << at;
  };
  return 0xFF000000u | over(16, kTipGround.red) | over(8, kTipGround.green) | over(0, kTipGround.blue);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeLoadingGif(const std::string& path) {
  // One palette for every picture: clear first, then each colour drawn.
  std::vector<std::vector<uint32_t>> frames;
  std::map<uint32_t, uint8_t> palette{{0u, 0}};
  for (int i = 0; i < kLoadingFrames; ++i) {
    const auto picture = loadingFrame(i);
    std::vector<uint32_t> pixels;
    for (uint32_t p : picture->pixels()) {
      pixels.push_back(gifPixel(p));
      palette.emplace(pixels.back(), 0);
    }
    frames.push_back(std::move(pixels));
  }
  if (palette.size() > 256) {
    std::fprintf(stderr, "the loading picture has %zu colours, more than a GIF holds\n", palette.size());
    return false;
  }
  uint8_t next = 0;
  for (auto& [colour, index] : palette) index = next++;

  const auto configure = [](AVCodecContext& enc) {
    enc.width = kLoadingSide;
    enc.height = kLoadingSide;
    enc.pix_fmt = AV_PIX_FMT_PAL8;
    enc.time_base = AVRational{1, 100};
  };
  MediaFileWriter out;
  AVDictionary* options = nullptr;
  // Played over and over.
  av_dict_set(&options, "loop", "0", 0);
  const bool opened = out.open("gif", path, avcodec_find_encoder(AV_CODEC_ID_GIF), configure, &options);
  av_dict_free(&options);
  if (!opened) return false;
  for (int i = 0; i < kLoadingFrames; ++i) {
    AVFrame* frame = out.nextFrame();
    if (!frame) return false;
    auto* colours = reinterpret_cast<uint32_t*>(frame->data[1]);
    std::fill(colours, colours + 256, 0u);
    for (const auto& [colour, index] : palette) colours[index] = colour;
    for (int y = 0; y < kLoadingSide; ++y) {
      for (int x = 0; x < kLoadingSide; ++x) {
        frame->data[0][y * frame->linesize[0] + x] = palette[frames[i][y * kLoadingSide + x]];
      }
    }
    if (!out.write(static_cast<int64_t>(i) * kLoadingDelayCentiseconds, kLoadingDelayCentiseconds)) return false;
  }
  return out.finish(kLoadingDelayCentiseconds);
}

// The application's logo (the share thumbnail and the search index's
// picture): a white speech bubble with a mortarboard on the application's
// orange.
void drawLogo(GraphicsContext& ctx) {
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(0, 0, 120, 120), 26), kOrange);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(20, 26, 80, 58), 16), kWhite);
  fillSoft(ctx, polygon({{36, 78}, {31, 97}, {56, 80}}), 3, kWhite);
  fillSoft(ctx, polygon({{60, 37}, {86, 49}, {60, 61}, {34, 49}}), 2.5, kOrange);
  BezierPath cap;
  cap.moveToPoint({45, 54});
  cap.addLineToPoint({45, 64});
  cap.addCurveToPoint({75, 64}, {52, 72}, {68, 72});
  cap.addLineToPoint({75, 54});
  cap.addLineToPoint({60, 61});
  cap.closePath();
  ctx.fill(cap, kOrange);
  strokeRound(ctx, polyline({{80, 51.5}, {80, 65}}), 2.4, kOrange);
  ctx.fill(circle({80, 67}, 2.8), kOrange);
}

// ---- The sign-in choice screen ----

// The logo over the screen's caption (200 x 126): the application's mark,
// its name and the promise in the language of the session.
constexpr double kSignInLogoWidth = 200;
constexpr double kSignInMarkSide = 64;

void drawCentredWords(GraphicsContext& ctx, const std::string& text, double y, const ui::Font& font,
                      const Color& colour) {
  ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = colour;
  ui::ParagraphStyle centred;
  centred.alignment = ui::TextAlignment::Center;
  attributes.paragraphStyle = centred;
  ctx.drawText(text, Rect(0, y, kSignInLogoWidth, font.lineHeight() + 2), attributes);
}

void drawSignInLogo(GraphicsContext& ctx, const std::string& promise) {
  ctx.saveState();
  ctx.translate((kSignInLogoWidth - kSignInMarkSide) / 2, 0);
  ctx.scaleBy(kSignInMarkSide / 120, kSignInMarkSide / 120);
  drawLogo(ctx);
  ctx.restoreState();
  drawCentredWords(ctx, "Tavolen", 70, ui::Font::boldSystemFontOfSize(28), kTextDark);
  drawCentredWords(ctx, promise, 106, ui::Font::systemFontOfSize(13), kTextGrey);
}

// "logo_en": the logo of a session in English (or any language but
// Chinese).
void drawLogoEnglish(GraphicsContext& ctx) { drawSignInLogo(ctx, "English with real teachers"); }

// "logo_traditional": in traditional Chinese.
void drawLogoTraditional(GraphicsContext& ctx) { drawSignInLogo(ctx, "\u8ddf\u771f\u4eba\u8001\u5e2b\u5b78\u82f1\u8a9e"); }

// "logo_zh": the screen's own logo, kept in simplified Chinese.
void drawLogoSimplified(GraphicsContext& ctx) { drawSignInLogo(ctx, "\u8ddf\u771f\u4eba\u8001\u5e08\u5b66\u82f1\u8bed"); }

// "login_phone": the mark of the phone-number sign-in, as large as the
// outside platforms' marks beside it so that the marks form one column. A
// phone on the application's orange.
void drawSignInPhone(GraphicsContext& ctx) {
  ctx.fill(circle({18.75, 18.75}, 18.25), kOrange);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(12.25, 8, 13, 21.5), 2.6), kWhite);
  ctx.fill(BezierPath::pathWithRect(Rect(13.9, 10.6, 9.7, 13.8)), kOrange);
  ctx.fill(circle({18.75, 26.9}, 1.15), kOrange);
}

// ---- The message list's notice rows (90 x 90 discs, as their avatars) ----

// A heart, its lobes' tops at `top`, its tip at `top` + 1.35 `size`.
BezierPath heart(double centreX, double top, double size) {
  const auto at = [&](double x, double y) { return Point{centreX + x * size, top + y * size}; };
  BezierPath path;
  path.moveToPoint(at(0, 1.35));
  path.addCurveToPoint(at(-1, 0.45), at(-0.45, 1.0), at(-1, 0.8));
  path.addCurveToPoint(at(0, 0.3), at(-1, -0.15), at(-0.2, -0.25));
  path.addCurveToPoint(at(1, 0.45), at(0.2, -0.25), at(1, -0.15));
  path.addCurveToPoint(at(0, 1.35), at(1, 0.8), at(0.45, 1.0));
  path.closePath();
  return path;
}

// "praise3": the row of praise and comments on the user's posts. A heart
// in a speech bubble on coral.
void drawPraiseNotices(GraphicsContext& ctx) {
  ctx.fill(circle({45, 45}, 44.5), kPraiseCoral);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(21, 23, 48, 36), 11), kWhite);
  fillSoft(ctx, polygon({{31, 55}, {27, 68}, {43, 58}}), 2, kWhite);
  ctx.fill(heart(45, 32, 10.5), kPraiseCoral);
}

// "evaluate7": the row of the teachers' star ratings of the user's
// classes. A star on amber.
void drawEvaluationNotices(GraphicsContext& ctx) {
  ctx.fill(circle({45, 45}, 44.5), kStarAmber);
  BezierPath star;
  for (int corner = 0; corner < 10; ++corner) {
    const double r = corner % 2 == 0 ? 25 : 10.5;
    const double a = degrees(-90 + corner * 36);
    const Point p{45 + r * std::cos(a), 47.5 + r * std::sin(a)};
    if (corner == 0) star.moveToPoint(p);
    else star.addLineToPoint(p);
  }
  star.closePath();
  fillSoft(ctx, star, 3.5, kWhite);
}

// ---- The pictures ----

struct Picture {
  const char* file;
  ui::Size size;  // points
  double scale;
  void (*draw)(GraphicsContext&);
};

const Picture kPictures[] = {
    {"voice.png", {24, 24}, 1, drawVoice},
    {"expression.png", {24, 24}, 1, drawExpression},
    {"function.png", {24, 24}, 1, drawFunction},
    {"keyboard_im.png", {24, 24}, 1, drawKeyboard},
    {"photograph.png", {60, 60}, 1, drawPhotograph},
    {"photo2.png", {60, 60}, 1, drawPhoto},
    {"live_im.png", {60, 60}, 1, drawLiveIm},
    {"live6.png", {14, 14}, 1, drawLiveMark},
    {"Group.png", {22, 22}, 1, drawGroup},
    {"skip2.png", {8, 14}, 1, drawSkip},
    {"official.png", {100, 100}, 1, drawOfficial},
    {"tips_message_failed.png", {20, 20}, 1, drawFailed},
    {"bubble.png", {40, 30}, 1, drawReceivedBubble},
    {"bubble2.png", {40, 30}, 1, drawSentBubble},
    {"switch@2x.png", {27, 22}, 2, drawSwitchCamera},
    {"picture2@2x.png", {30, 24}, 2, drawAlbum},
    {"Audience3@2x.png", {14, 14}, 2, drawAudience},
    {"main_badge@2x.png", {20, 20}, 2, drawSliderThumb},
    {"return2@2x.png", {12, 21}, 2, drawBackArrow},
    {"tab_contact_pressed@2x.png", {40, 40}, 2, drawAvatarPlaceholder},
    {"uploadVideo@2x.png", {36, 36}, 2, drawVideoPlay},
    {"live_common_logo.png", {120, 120}, 1, drawLogo},
    {"logo_en@2x.png", {kSignInLogoWidth, 126}, 2, drawLogoEnglish},
    {"logo_traditional@2x.png", {kSignInLogoWidth, 126}, 2, drawLogoTraditional},
    {"logo_zh@2x.png", {kSignInLogoWidth, 126}, 2, drawLogoSimplified},
    {"login_phone@2x.png", {37.5, 37.5}, 2, drawSignInPhone},
    {"praise3.png", {90, 90}, 1, drawPraiseNotices},
    {"evaluate7.png", {90, 90}, 1, drawEvaluationNotices},
};

}  // namespace icons

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCES_FOLDER\n", argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const std::string folder = argv[1];
  bool ok = true;
  const auto write = [&](const std::string& file, const std::vector<uint8_t>& bytes) {
    if (!icons::writeFile(folder + "/" + file, bytes)) {
      std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), file.c_str());
      ok = false;
    }
  };
  for (const icons::Picture& p : icons::kPictures) {
    write(p.file, plat::ui::drawImage(p.size, false, p.scale, p.draw)->pngData());
  }
  // The phone's screen, in points.
  write("blackboard.jpg", icons::drawBoard({375, 667})->jpegData(0.85));
  if (!icons::writeLoadingGif(folder + "/loading_1.gif")) {
    std::fprintf(stderr, "%s: cannot write %s/loading_1.gif\n", argv[0], folder.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
