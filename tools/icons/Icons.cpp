// tavolen-icons: draws the application's drawn pictures into the resources
// folder: the chat input bar's toggles, the more panel's buttons, the chat
// bubbles, the marks, avatars and buttons of the chat, live, recording and
// teacher application screens, the live room's board, the sign-in choice
// screen's logos and phone mark, the share targets' buttons (the share
// panel's and the sign-in screen's) and the publish screen's share
// toggles, the message list's notice avatars, the tab bar's items, the
// ground, the notices bell and the back chevron of the bars, the publish menu's
// buttons, the wallet's bill marks, the label choice's "every category"
// globe, and the live tip's turning loading picture (an animated GIF).
// Each is drawn
// by the platform layer's GraphicsContext at the size and scale its file
// has and written as PNG (the board as JPEG: the room asks for
// "blackboard.jpg"); the GIF is encoded with FFmpeg's GIF encoder and
// muxer. Run by scripts/gen-icons at authoring time; the output is
// committed.
//
// It draws as well the pictures of the local server set's content (course
// covers, post and note pictures, avatars, the teachers' introduction
// pictures and the introduction video's still, with their thumbnails, the
// find tab's advert banners, the group advert's picture and the teaching
// categories' pictures) into a second folder, as JPEG (the group advert's
// as the PNG its record names). A thumbnail is at least as large in pixels as
// the largest place that shows it on a 2x screen
// (tests/app/home/LocalPicturesTest.cpp holds those places).
//
// Usage: tavolen-icons RESOURCES_FOLDER LOCAL_CONTENT_PICTURES_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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
#include "tools/Drawing.h"
#include "tools/MediaFileWriter.h"
#include "tools/SeededPeople.h"
#include "tools/TeacherIntroduction.h"

namespace icons {

namespace ui = plat::ui;
using ui::BezierPath;
using ui::Color;
using ui::GraphicsContext;
using ui::Point;
using ui::Rect;

using tooldrawing::arc;
using tooldrawing::circle;
using tooldrawing::degrees;
using tooldrawing::drawWords;
using tooldrawing::fillRect;
using tooldrawing::kPi;
using tooldrawing::polygon;
using tooldrawing::polyline;
using tooldrawing::strokeRound;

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

// Circles, lines, arcs, round strokes, rectangles and words are the
// tools' own (tools/Drawing.h).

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

// A gap in a mark: cleared where the mark lies on nothing (`ground` null),
// painted in the colour of the ground the mark lies on otherwise.
void gap(GraphicsContext& ctx, const BezierPath& path, const Color* ground) {
  if (ground) ctx.fill(path, *ground);
  else punch(ctx, path);
}

// Two people in a 22 x 22 box, the nearer one in front; a gap around the
// nearer person keeps the two apart.
void twoPeople(GraphicsContext& ctx, const Color& ink, const Color* ground) {
  person(ctx, {15.2, 6.6}, 2.9, Rect(11.2, 11.2, 9.8, 11), 17.6, ink);
  gap(ctx, circle({8.8, 7.4}, 4.9), ground);
  gap(ctx, BezierPath::pathWithOvalInRect(Rect(1.1, 11.4, 15.4, 15.4)), ground);
  person(ctx, {8.8, 7.4}, 3.6, Rect(2.4, 12.7, 12.8, 12.8), 19.6, ink);
}

// "Group": the group chat's bar button to the group's page. Two people.
void drawGroup(GraphicsContext& ctx) { twoPeople(ctx, kWhite, nullptr); }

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
  drawWords(ctx, text, Rect(0, y, kSignInLogoWidth, font.lineHeight() + 2), font, colour, ui::TextAlignment::Center);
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

// ---- The share targets ----
// Each target's mark is drawn about the origin, some 22 points across, in
// one colour (`ink`) on a ground that `ground` names (null: on nothing, so
// the mark's gaps are cleared). Three pictures show it: the share panel's
// and sign-in screen's button (37.5 x 37.5: a disc of the target's colour
// with the mark in white), and the publish screen's toggle of sharing the
// new post there (36 x 36, over the screen's dark ground): off, a white
// ring with the mark inside in the target's colour; on, the ring filled
// with the colour and the mark in white.

// A speech bubble: a rounded body and its tail.
struct Bubble {
  Rect body;
  double radius;
  Point tail[3];
};

// The bubble, widened by `grow` on every side (the gap around a bubble in
// front), in `colour`.
void paintBubble(GraphicsContext& ctx, const Bubble& b, double grow, const Color& colour) {
  const Rect grown(b.body.x() - grow, b.body.y() - grow, b.body.width() + 2 * grow, b.body.height() + 2 * grow);
  ctx.fill(BezierPath::pathWithRoundedRect(grown, b.radius + grow), colour);
  fillSoft(ctx, polygon({b.tail[0], b.tail[1], b.tail[2]}), 1.2 + 2 * grow, colour);
}

// "wechat": a chat with friends. Two speech bubbles, the answer in front
// with a gap around it.
void markChat(GraphicsContext& ctx, const Color& ink, const Color* ground) {
  paintBubble(ctx, {Rect(-11, -9.5, 15, 11.5), 5, {{-8, 0}, {-9.5, 4.8}, {-4, 1.5}}}, 0, ink);
  const Bubble answer{Rect(-3, -2.5, 14, 10.5), 4.5, {{8, 7}, {9.8, 11}, {4, 7.5}}};
  ctx.saveState();
  if (!ground) ctx.setBlendMode(ui::BlendMode::Clear);
  paintBubble(ctx, answer, 1.6, ground ? *ground : Color::blackColor());
  ctx.restoreState();
  paintBubble(ctx, answer, 0, ink);
}

// "qq": a message to one friend. One speech bubble with the dots of a
// message being written.
void markMessage(GraphicsContext& ctx, const Color& ink, const Color* ground) {
  paintBubble(ctx, {Rect(-10.5, -9, 21, 15), 6, {{-6.5, 4}, {-8.5, 10.5}, {-0.5, 5}}}, 0, ink);
  for (double x : {-5.0, 0.0, 5.0}) gap(ctx, circle({x, -1.5}, 1.6), ground);
}

// "friend": a post to one's circle of friends. Two people.
void markCircle(GraphicsContext& ctx, const Color& ink, const Color* ground) {
  ctx.saveState();
  // The two are 20 points across in their box, about (11, 11).
  ctx.translate(-12.7, -12.65);
  ctx.scaleBy(1.15, 1.15);
  twoPeople(ctx, ink, ground);
  ctx.restoreState();
}

// "space": one's own page. A house with its door.
void markHome(GraphicsContext& ctx, const Color& ink, const Color* ground) {
  ctx.fill(BezierPath::pathWithRect(Rect(4, -9.5, 3, 6)), ink);
  fillSoft(ctx, polygon({{-10.5, -0.5}, {0, -10}, {10.5, -0.5}}), 1.6, ink);
  ctx.fill(BezierPath::pathWithRect(Rect(-7.5, -2, 15, 11.5)), ink);
  // The door goes down through the foot, leaving no seam under it.
  gap(ctx, BezierPath::pathWithRoundedRect(Rect(-2.3, 2.6, 4.6, 8.4), 1), ground);
}

// "weibo": a post to the public. A mast sending waves both ways.
void markBroadcast(GraphicsContext& ctx, const Color& ink, const Color*) {
  const Point top{0, -3};
  ctx.fill(circle(top, 2.6), ink);
  fillSoft(ctx, polygon({{0, -1}, {-4.2, 10}, {4.2, 10}}), 1.2, ink);
  for (double r : {6.0, 10.5}) {
    strokeRound(ctx, arc(top, r, -42, 42), 2.2, ink);
    strokeRound(ctx, arc(top, r, 138, 222), 2.2, ink);
  }
}

struct ShareTarget {
  void (*mark)(GraphicsContext&, const Color& ink, const Color* ground);
  Color button;  // the button's disc
  Color toggle;  // the publish toggle's ring fill and mark
};

const ShareTarget kShareChat{markChat, Color::fromBytes(26, 173, 25), Color::fromBytes(62, 185, 54)};
const ShareTarget kShareMessage{markMessage, Color::fromBytes(18, 150, 219), Color::fromBytes(30, 150, 230)};
const ShareTarget kShareCircle{markCircle, Color::fromBytes(80, 180, 60), Color::fromBytes(98, 196, 80)};
const ShareTarget kShareHome{markHome, Color::fromBytes(250, 190, 0), Color::fromBytes(250, 190, 30)};
const ShareTarget kShareBroadcast{markBroadcast, Color::fromBytes(230, 22, 45), Color::fromBytes(230, 60, 60)};

void markAt(GraphicsContext& ctx, const ShareTarget& target, Point centre, double scale, const Color& ink,
            const Color* ground) {
  ctx.saveState();
  ctx.translate(centre.x, centre.y);
  ctx.scaleBy(scale, scale);
  target.mark(ctx, ink, ground);
  ctx.restoreState();
}

void drawShareButton(GraphicsContext& ctx, const ShareTarget& target) {
  const Point c{18.75, 18.75};
  ctx.fill(circle(c, 18.25), target.button);
  markAt(ctx, target, c, 1, kWhite, &target.button);
}

constexpr double kToggleRingRadius = 17;
constexpr double kToggleRingWidth = 2;
constexpr double kToggleMarkScale = 0.9;

void drawShareToggleOff(GraphicsContext& ctx, const ShareTarget& target) {
  const Point c{18, 18};
  strokeRound(ctx, circle(c, kToggleRingRadius), kToggleRingWidth, kWhite);
  markAt(ctx, target, c, kToggleMarkScale, target.toggle, nullptr);
}

void drawShareToggleOn(GraphicsContext& ctx, const ShareTarget& target) {
  const Point c{18, 18};
  ctx.fill(circle(c, kToggleRingRadius), target.toggle);
  strokeRound(ctx, circle(c, kToggleRingRadius), kToggleRingWidth, kWhite);
  markAt(ctx, target, c, kToggleMarkScale, kWhite, &target.toggle);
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

// ---- The tab bar's items (24 x 24, drawn at 2x) ----
// One shape for each tab: a white outline on the dark bar while its tab is
// not chosen, filled in the application's orange once it is, the gaps of
// the filled shape cleared so that the bar shows through them.

constexpr double kTabLine = 1.6;

// The home tab (the teachers the user follows and the hot list): a house,
// its roof's eaves over the walls, and its door.
void drawHomeTab(GraphicsContext& ctx, bool chosen) {
  if (!chosen) {
    strokeRound(ctx, polyline({{2.9, 11.3}, {12, 3.4}, {21.1, 11.3}}), kTabLine, kWhite);
    strokeRound(ctx, polyline({{5.4, 9.4}, {5.4, 20.6}, {18.6, 20.6}, {18.6, 9.4}}), kTabLine, kWhite);
    strokeRound(ctx, polyline({{10, 20.6}, {10, 15.4}, {14, 15.4}, {14, 20.6}}), kTabLine, kWhite);
    return;
  }
  fillSoft(ctx, polygon({{2.6, 11.6}, {12, 3}, {21.4, 11.6}}), 1.6, kOrange);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(4.6, 9.5, 14.8, 11.9), 1.4), kOrange);
  // The door goes down through the foot.
  punch(ctx, BezierPath::pathWithRoundedRect(Rect(9.9, 14.6, 4.2, 8), 1));
}

// The find-a-teacher tab: a magnifying glass over a teacher.
void drawFindTab(GraphicsContext& ctx, bool chosen) {
  const Point lens{10.4, 10.4};
  const auto teacher = [&](GraphicsContext& c, const Color& colour) {
    c.fill(circle({lens.x, 8.5}, 2.2), colour);
    c.saveState();
    c.clipToEllipse(Rect(lens.x - 5.1, lens.y - 5.1, 10.2, 10.2));
    c.fill(BezierPath::pathWithOvalInRect(Rect(lens.x - 6, 11.9, 12, 9)), colour);
    c.restoreState();
  };
  strokeRound(ctx, polyline({{15.4, 15.4}, {20.6, 20.6}}), 2.8, chosen ? kOrange : kWhite);
  if (!chosen) {
    strokeRound(ctx, circle(lens, 6.9), kTabLine, kWhite);
    teacher(ctx, kWhite);
    return;
  }
  ctx.fill(circle(lens, 7.7), kOrange);
  ctx.saveState();
  ctx.setBlendMode(ui::BlendMode::Clear);
  teacher(ctx, Color::blackColor());
  ctx.restoreState();
}

// A speech bubble with its tail at the lower left, the edge of the
// messages tab's item.
BezierPath tabBubble() {
  const double x0 = 2.8, y0 = 4.2, x1 = 21.2, y1 = 17.4, r = 4.4;
  BezierPath p;
  p.moveToPoint({x0 + r, y0});
  p.addLineToPoint({x1 - r, y0});
  p.addArcWithCenter({x1 - r, y0 + r}, r, degrees(-90), 0, true);
  p.addLineToPoint({x1, y1 - r});
  p.addArcWithCenter({x1 - r, y1 - r}, r, 0, degrees(90), true);
  p.addLineToPoint({11.2, y1});
  p.addLineToPoint({5.9, 21});
  p.addLineToPoint({7.3, y1 - 0.1});
  p.addArcWithCenter({x0 + r, y1 - r}, r, degrees(100), degrees(180), true);
  p.addLineToPoint({x0, y0 + r});
  p.addArcWithCenter({x0 + r, y0 + r}, r, degrees(180), degrees(270), true);
  p.closePath();
  return p;
}

// The messages tab: a speech bubble with the dots of a message.
void drawMessagesTab(GraphicsContext& ctx, bool chosen) {
  if (chosen) {
    fillSoft(ctx, tabBubble(), 0.6, kOrange);
    for (double x : {7.8, 12.0, 16.2}) punch(ctx, circle({x, 10.8}, 1.25));
    return;
  }
  BezierPath edge = tabBubble();
  edge.setLineWidth(kTabLine);
  edge.setLineJoinStyle(ui::LineJoin::Round);
  ctx.stroke(edge, kWhite);
  for (double x : {7.8, 12.0, 16.2}) ctx.fill(circle({x, 10.8}, 1.15), kWhite);
}

// The shoulders of the "me" tab's person, from the left foot over to the
// right one.
BezierPath tabShoulders() {
  BezierPath p;
  p.moveToPoint({4.4, 20.6});
  p.addCurveToPoint({12, 13.4}, {4.4, 16.2}, {7.8, 13.4});
  p.addCurveToPoint({19.6, 20.6}, {16.2, 13.4}, {19.6, 16.2});
  p.closePath();
  return p;
}

// The "me" tab: the user's own person.
void drawMeTab(GraphicsContext& ctx, bool chosen) {
  if (chosen) {
    ctx.fill(circle({12, 7.9}, 4.7), kOrange);
    fillSoft(ctx, tabShoulders(), 1.6, kOrange);
    return;
  }
  strokeRound(ctx, circle({12, 7.9}, 3.9), kTabLine, kWhite);
  strokeRound(ctx, tabShoulders(), kTabLine, kWhite);
}

// ---- Bar marks ----

// "notice3": the message list's bar button to the notices (19 x 20 points,
// kept as a 38 x 40 picture at scale 1: the class player's menu shows it
// at that size on its report button). A bell with its clapper.
void drawNoticeBell(GraphicsContext& ctx) {
  BezierPath bell;
  bell.moveToPoint({2.3, 15.4});
  bell.addCurveToPoint({4.9, 11.2}, {3.9, 14.4}, {4.9, 13.1});
  bell.addLineToPoint({4.9, 8.4});
  bell.addCurveToPoint({9.5, 3.4}, {4.9, 5.6}, {6.9, 3.4});
  bell.addCurveToPoint({14.1, 8.4}, {12.1, 3.4}, {14.1, 5.6});
  bell.addLineToPoint({14.1, 11.2});
  bell.addCurveToPoint({16.7, 15.4}, {14.1, 13.1}, {15.1, 14.4});
  bell.closePath();
  fillSoft(ctx, bell, 1.2, kWhite);
  ctx.fill(circle({9.5, 2.7}, 1.35), kWhite);
  ctx.fill(BezierPath::pathWithArcCenter({9.5, 16.7}, 2.3, 0, kPi, true), kWhite);
}

// "background2": the ground of the bars (the navigation bars, the pages'
// own top bars, the tips): a dark slate, a little lighter towards the
// foot. The bars stretch its middle; it is opaque, since a bar stands in
// front of what scrolls under it.
void drawBarGround(GraphicsContext& ctx) {
  const Color top = Color::fromBytes(40, 40, 48);
  const Color foot = Color::fromBytes(65, 65, 73);
  for (int row = 0; row < 64; ++row) {
    const double f = row / 63.0;
    const Color c = Color::rgba(top.red + (foot.red - top.red) * f, top.green + (foot.green - top.green) * f,
                                top.blue + (foot.blue - top.blue) * f, 1);
    ctx.fill(BezierPath::pathWithRect(Rect(0, row, 64, 1)), c);
  }
}

// "return": the back button's chevron, white on the bars. The bar's back
// button is 30 points high and stretches its picture to that, so the
// picture is that high with the chevron in its middle 21 points; its
// right-hand column, which a wider button would stretch, stays clear.
void drawBackChevron(GraphicsContext& ctx) {
  strokeRound(ctx, polyline({{10.1, 5.6}, {2.4, 15}, {10.1, 24.4}}), 2.3, kWhite);
}

// ---- The publish menu's buttons (60 x 60): a disc with a white glyph, as
// the more panel's ----

// "live4": start a live class. A video camera.
void drawPublishLive(GraphicsContext& ctx) {
  panelDisc(ctx, kOrange);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(13.5, 21.5, 23, 17), 3.4), kWhite);
  fillSoft(ctx, polygon({{38.5, 27.3}, {46.5, 22.6}, {46.5, 37.4}, {38.5, 32.7}}), 1.2, kWhite);
  ctx.fill(circle({20, 27.3}, 2.5), kOrange);
}

// "text": a post to the moments (words and pictures). A page of lines and
// the pencil writing it.
void drawPublishMoment(GraphicsContext& ctx) {
  panelDisc(ctx, kCameraBlue);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(16, 14, 23, 30), 3), kWhite);
  for (const auto& [y, length] : {std::pair<double, double>{21.5, 15}, {27, 12}, {32.5, 7}}) {
    strokeRound(ctx, polyline({{20.5, y}, {20.5 + length, y}}), 2.2, kCameraBlue);
  }
  // The pencil, its point at the lower left, with a gap of the disc's
  // colour around it where it lies on the page.
  ctx.saveState();
  ctx.translate(31.5, 42);
  ctx.rotate(degrees(-52));
  BezierPath outline;
  outline.moveToPoint({0, 0});
  outline.addLineToPoint({6, -3.4});
  outline.addLineToPoint({21, -3.4});
  outline.addLineToPoint({21, 3.4});
  outline.addLineToPoint({6, 3.4});
  outline.closePath();
  outline.setLineWidth(4);
  outline.setLineJoinStyle(ui::LineJoin::Round);
  ctx.stroke(outline, kCameraBlue);
  ctx.fill(outline, kCameraBlue);
  fillSoft(ctx, polygon({{0.4, 0}, {5.2, -2.7}, {5.2, 2.7}}), 0.8, kWhite);
  ctx.fill(BezierPath::pathWithRect(Rect(6.8, -2.7, 10.4, 5.4)), kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(18, -2.7, 3.6, 5.4), 1.2), kWhite);
  ctx.restoreState();
}

// ---- The wallet's bill marks (40 x 40 points, kept as 80 x 80 pictures
// at scale 1: the rows draw them in their 40-point avatar circle): a disc
// of the kind's colour with a white glyph ----

const Color kBenefitGreen = Color::fromBytes(0x00, 0xB8, 0x7E);
const Color kVipGold = Color::fromBytes(0xD9, 0xA4, 0x1E);

void billDisc(GraphicsContext& ctx, const Color& colour) {
  ctx.fill(circle({20, 20}, 20), colour);
}

// "live_share.png": coins for sharing a class. The share mark: three
// points joined.
void drawShareBill(GraphicsContext& ctx) {
  billDisc(ctx, kCameraBlue);
  const Point from{14, 20}, up{25.6, 13.2}, down{25.6, 26.8};
  strokeRound(ctx, polyline({up, from, down}), 1.9, kWhite);
  for (Point p : {from, up, down}) ctx.fill(circle(p, 3.3), kWhite);
}

// "package.png": coins turned into a red packet. The packet, its flap and
// its gold seal.
void drawRedPacketBill(GraphicsContext& ctx) {
  billDisc(ctx, kOfficialRed);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(12.5, 9, 15, 22), 2.4), kWhite);
  BezierPath flap;
  flap.moveToPoint({12.5, 14.2});
  flap.addCurveToPoint({27.5, 14.2}, {16.5, 18.6}, {23.5, 18.6});
  strokeRound(ctx, flap, 1.5, kOfficialRed);
  ctx.fill(circle({20, 17.6}, 2.9), kStarAmber);
}

// "welfare.png": a benefit given by the service or a teacher. A gift box
// with its ribbon and bow.
void drawBenefitBill(GraphicsContext& ctx) {
  billDisc(ctx, kBenefitGreen);
  strokeRound(ctx, circle({17.2, 12.4}, 2.5), 1.7, kWhite);
  strokeRound(ctx, circle({22.8, 12.4}, 2.5), 1.7, kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(10.5, 15.2, 19, 5.2), 1.2), kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(12, 21.6, 16, 9.4), 1.2), kWhite);
  ctx.fill(BezierPath::pathWithRect(Rect(19, 15, 2, 16.2)), kBenefitGreen);
}

// "super.png": the user became a teacher's VIP student. A crown.
void drawVipBill(GraphicsContext& ctx) {
  billDisc(ctx, kVipGold);
  fillSoft(ctx, polygon({{11.4, 25.6}, {10.4, 15.2}, {15.6, 19.4}, {20, 12.2}, {24.4, 19.4}, {29.6, 15.2}, {28.6, 25.6}}),
           1.4, kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(11.4, 27.2, 17.2, 2.8), 1.4), kWhite);
  for (Point p : {Point{10.2, 13.6}, Point{20, 10.6}, Point{29.8, 13.6}}) ctx.fill(circle(p, 1.6), kWhite);
}

// "recharge.png": coins bought. A coin with a plus.
void drawRechargeBill(GraphicsContext& ctx) {
  billDisc(ctx, kOrange);
  ctx.fill(circle({20, 20}, 10.8), kWhite);
  strokeRound(ctx, circle({20, 20}, 8.3), 1.2, kOrange);
  strokeRound(ctx, polyline({{20, 15.4}, {20, 24.6}}), 2.4, kOrange);
  strokeRound(ctx, polyline({{15.4, 20}, {24.6, 20}}), 2.4, kOrange);
}

// ---- The label choice screen ----

// "world": the row of every category (50 x 50, clipped to a circle). A
// globe of meridians and parallels.
void drawEveryCategory(GraphicsContext& ctx) {
  const Color ground = Color::fromBytes(0x5B, 0x9B, 0xD5);
  ctx.fill(BezierPath::pathWithRect(Rect(0, 0, 50, 50)), ground);
  const Point c{25, 25};
  const double r = 14.5;
  strokeRound(ctx, circle(c, r), 2, kWhite);
  ctx.saveState();
  ctx.clipToEllipse(Rect(c.x - r, c.y - r, 2 * r, 2 * r));
  BezierPath meridian = BezierPath::pathWithOvalInRect(Rect(c.x - 6.5, c.y - r, 13, 2 * r));
  meridian.setLineWidth(1.6);
  ctx.stroke(meridian, kWhite);
  strokeRound(ctx, polyline({{c.x, c.y - r}, {c.x, c.y + r}}), 1.6, kWhite);
  for (double y : {-7.0, 0.0, 7.0}) strokeRound(ctx, polyline({{c.x - r, c.y + y}, {c.x + r, c.y + y}}), 1.6, kWhite);
  ctx.restoreState();
}

// ---- The local content's pictures (the local server set's files) ----
// What the seeded records stand for: each course's cover, each post's and
// note's picture, the teachers' introduction pictures, the introduction
// video's still and every seeded person's avatar, drawn as flat shapes with
// the words they carry. Each is laid out in points of its own and drawn
// at its file's size; a thumbnail ("-s") is the same drawing at a smaller
// size. The application's
// views centre a picture, so the middle of each is kept clear of words and
// edges: what lies there is the picture's own colour at a glance.

const Color kInk = seededpeople::kInk;
const Color kPaper = Color::fromBytes(0xFF, 0xFD, 0xF7);
const Color kLineGrey = Color::fromBytes(0xD5, 0xD8, 0xDE);
const Color kTeacherBlue = Color::fromBytes(0x45, 0x7B, 0x9D);
const Color kCoral = Color::fromBytes(0xE7, 0x6F, 0x51);
const Color kTeal = Color::fromBytes(0x2A, 0x9D, 0x8F);
const Color kAmber = Color::fromBytes(0xE9, 0xA0, 0x3B);
const Color kLeafGreen = Color::fromBytes(0x5E, 0x9C, 0x6B);
const Color kPlum = Color::fromBytes(0x6D, 0x4C, 0x9F);
const Color kWood = Color::fromBytes(0x9C, 0x6B, 0x4E);

// A seeded person as their avatar shows them: each with their own ground,
// skin, hair and shirt, so that people are told apart in a list (the class
// movies draw a teacher from the same table).
using Face = seededpeople::Look;
using seededpeople::kDaniel;
using seededpeople::kGrace;
using seededpeople::kLeo;
using seededpeople::kMia;
using seededpeople::kNora;
using seededpeople::kOliver;
using seededpeople::kSam;

using seededpeople::drawBust;

void drawAvatarMia(GraphicsContext& ctx) { drawBust(ctx, kMia, true); }
void drawAvatarLeo(GraphicsContext& ctx) { drawBust(ctx, kLeo, true); }
void drawAvatarDaniel(GraphicsContext& ctx) { drawBust(ctx, kDaniel, true); }
void drawAvatarGrace(GraphicsContext& ctx) { drawBust(ctx, kGrace, true); }
void drawAvatarOliver(GraphicsContext& ctx) { drawBust(ctx, kOliver, true); }
void drawAvatarSam(GraphicsContext& ctx) { drawBust(ctx, kSam, true); }
void drawAvatarNora(GraphicsContext& ctx) { drawBust(ctx, kNora, true); }

// A speech bubble with its tail below, at `tailX`, its words in the middle.
void speechBubble(GraphicsContext& ctx, const Rect& body, double tailX, const Color& colour, const std::string& words,
                  double fontSize, const Color& wordsColour) {
  ctx.fill(BezierPath::pathWithRoundedRect(body, body.height() / 3), colour);
  const double bottom = body.y() + body.height();
  fillSoft(ctx, polygon({{tailX - 14, bottom - 2}, {tailX - 8, bottom + 24}, {tailX + 16, bottom - 2}}), 3, colour);
  const ui::Font font = ui::Font::boldSystemFontOfSize(fontSize);
  const double h = font.lineHeight() + 2;
  drawWords(ctx, words, Rect(body.x(), body.y() + (body.height() - h) / 2, body.width(), h), font, wordsColour,
            ui::TextAlignment::Center);
}

// A course cover (640 x 360): its picture alone, with no words. The lists
// lay the course's title, price and state over a cover's lower part, where
// words drawn in the picture would lie under theirs. Each scene is drawn
// 292 high and stands in the cover's middle.
void coverGround(GraphicsContext& ctx, const Color& ground) {
  fillRect(ctx, Rect(0, 0, 640, 360), ground);
  ctx.translate(0, 34);
}

// "Small talk that works": two people's bubbles, a question and its answer.
void drawCourseSmallTalk(GraphicsContext& ctx) {
  coverGround(ctx, Color::fromBytes(0xFF, 0xF1, 0xE0));
  speechBubble(ctx, Rect(150, 36, 230, 104), 190, kTeacherBlue, "How's your day?", 26, kWhite);
  speechBubble(ctx, Rect(262, 158, 230, 104), 440, kCoral, "Great, thanks!", 26, kWhite);
}

// "IELTS speaking, part two": the part's cue card beside a microphone.
void drawCourseExamSpeaking(GraphicsContext& ctx) {
  coverGround(ctx, Color::fromBytes(0xE3, 0xF2, 0xEF));
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(164, 34, 212, 232), 14), kLineGrey);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(160, 30, 212, 232), 14), kWhite);
  drawWords(ctx, "Part 2", Rect(184, 48, 170, 36), ui::Font::boldSystemFontOfSize(26), kPlum);
  drawWords(ctx, "Describe a place", Rect(184, 88, 180, 30), ui::Font::systemFontOfSize(20), kInk);
  for (double y : {136.0, 206.0, 230.0}) {
    ctx.fill(BezierPath::pathWithRoundedRect(Rect(184, y, y == 230 ? 110 : 164, 9), 4.5), kLineGrey);
  }
  // The microphone on its stand.
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(420, 52, 64, 112), 32), kPlum);
  for (double y : {80.0, 100.0, 120.0}) strokeRound(ctx, polyline({{432, y}, {472, y}}), 3, Color::rgba(1, 1, 1, 0.35));
  strokeRound(ctx, arc({452, 140}, 46, 0, 180), 7, kInk);
  strokeRound(ctx, polyline({{452, 186}, {452, 250}}), 7, kInk);
  strokeRound(ctx, polyline({{416, 254}, {488, 254}}), 8, kInk);
}

// A toy block with a letter on its face.
void letterBlock(GraphicsContext& ctx, const Rect& face, const Color& colour, const std::string& letter) {
  const double depth = 14;
  ctx.fill(polygon({{face.x(), face.y()}, {face.x() + depth, face.y() - depth},
                    {face.x() + face.width() + depth, face.y() - depth}, {face.x() + face.width(), face.y()}}),
           Color::rgba(colour.red * 0.8 + 0.2, colour.green * 0.8 + 0.2, colour.blue * 0.8 + 0.2, 1));
  ctx.fill(polygon({{face.x() + face.width(), face.y()}, {face.x() + face.width() + depth, face.y() - depth},
                    {face.x() + face.width() + depth, face.y() + face.height() - depth},
                    {face.x() + face.width(), face.y() + face.height()}}),
           Color::rgba(colour.red * 0.75, colour.green * 0.75, colour.blue * 0.75, 1));
  ctx.fill(BezierPath::pathWithRect(face), colour);
  const ui::Font font = ui::Font::boldSystemFontOfSize(60);
  const double h = font.lineHeight() + 2;
  drawWords(ctx, letter, Rect(face.x(), face.y() + (face.height() - h) / 2, face.width(), h), font, kWhite,
            ui::TextAlignment::Center);
}

// "One-to-one: phonics for beginners": letter blocks, stacked.
void drawCoursePhonics(GraphicsContext& ctx) {
  coverGround(ctx, Color::fromBytes(0xFF, 0xF3, 0xC4));
  // The wooden floor the blocks stand on, down to the cover's edge: dark
  // enough that the white price a live card writes over it reads.
  fillRect(ctx, Rect(0, 236, 640, 96), Color::fromBytes(0xB0, 0x80, 0x48));
  letterBlock(ctx, Rect(196, 190, 92, 86), kCoral, "A");
  letterBlock(ctx, Rect(352, 190, 92, 86), kTeal, "c");
  letterBlock(ctx, Rect(274, 66, 92, 86), kTeacherBlue, "b");
  // Sounds coming off the blocks.
  strokeRound(ctx, arc({470, 110}, 22, -50, 50), 5, kAmber);
  strokeRound(ctx, arc({470, 110}, 42, -45, 45), 5, kAmber);
  strokeRound(ctx, arc({170, 110}, 22, 130, 230), 5, kAmber);
  strokeRound(ctx, arc({170, 110}, 42, 135, 225), 5, kAmber);
}

// A card of lines (the posts' and notes' lists): rows of words from
// `firstRow` down, `step` apart, each after a coloured mark; a tick in the
// mark of the rows `ticked` counts.
struct ListRows {
  std::vector<std::string> rows;
  double left;
  double firstRow;  // the first row's middle
  double step;
  double fontSize;
  size_t ticked;  // rows with a tick (a checklist), or 0 for numbered discs
};

void drawListRows(GraphicsContext& ctx, const ListRows& list) {
  const Color marks[] = {kTeacherBlue, kCoral, kTeal, kAmber, kPlum};
  const ui::Font font = ui::Font::systemFontOfSize(list.fontSize);
  const double h = font.lineHeight() + 2;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    const double y = list.firstRow + static_cast<double>(i) * list.step;
    const Point mark{list.left + 15, y};
    if (list.ticked == 0) {
      ctx.fill(circle(mark, 15), marks[i % 5]);
      drawWords(ctx, std::to_string(i + 1), Rect(mark.x - 15, y - (font.lineHeight() * 0.7 + 2) / 2, 30, font.lineHeight()),
                ui::Font::boldSystemFontOfSize(list.fontSize * 0.7), kWhite, ui::TextAlignment::Center);
    } else {
      BezierPath box = BezierPath::pathWithRoundedRect(Rect(mark.x - 13, y - 13, 26, 26), 5);
      box.setLineWidth(3);
      ctx.stroke(box, kInk);
      if (i < list.ticked) strokeRound(ctx, polyline({{mark.x - 8, y}, {mark.x - 2, y + 7}, {mark.x + 12, y - 12}}), 5, kLeafGreen);
    }
    drawWords(ctx, list.rows[i], Rect(list.left + 44, y - h / 2, 1000, h), font, kInk);
  }
}

// The posts' pictures (640 x 640) keep their top left corner to their
// ground: the feed's post lays its author's large avatar over the
// picture's top there (some 60 pixels down and 170 across), so what the
// picture shows starts below it.
constexpr double kPostTop = 88;

// Post 400001: "Five phrases that make small talk easy." Its cream card of
// five phrases.
void drawPostPhrases(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 640), Color::fromBytes(0xFD, 0xE8, 0xD7));
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(66, kPostTop + 8, 508, 512), 28), Color::fromBytes(0xF2, 0xCF, 0xB5));
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(60, kPostTop, 508, 512), 28), Color::fromBytes(0xFF, 0xF6, 0xE5));
  drawWords(ctx, "5 phrases for small talk", Rect(60, kPostTop + 36, 508, 48), ui::Font::boldSystemFontOfSize(36),
            kCoral, ui::TextAlignment::Center);
  drawListRows(ctx, {{"How's your week going?", "Lovely weather today!", "What do you do?", "Any plans for the weekend?",
                      "That sounds great!"},
                     96, kPostTop + 148, 68, 28, 0});
}

// Post 400002: "My speaking checklist for the week before the exam." A
// checklist on a clipboard's yellow pad, the first three ticked.
void drawPostChecklist(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 640), Color::fromBytes(0xE6, 0xF0, 0xE8));
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(96, kPostTop, 448, 532), 26), kWood);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(122, kPostTop + 40, 396, 470), 10), Color::fromBytes(0xFF, 0xF4, 0xC2));
  // The clip, right of the corner the avatar covers.
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(250, kPostTop - 18, 140, 50), 12), Color::fromBytes(0x8D, 0x99, 0xAE));
  drawWords(ctx, "Exam week checklist", Rect(122, kPostTop + 64, 396, 44), ui::Font::boldSystemFontOfSize(32),
            kLeafGreen, ui::TextAlignment::Center);
  drawListRows(ctx, {{"Record a 2-minute talk", "Plan notes in 1 minute", "Learn linking words", "Practise with a friend",
                      "Sleep well!"},
                     150, kPostTop + 152, 66, 26, 3});
}

// Post 400003: "Ordered my coffee in English today!" A cup on a cafe
// table, steaming, and the order said.
void drawPostCoffee(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 640), Color::fromBytes(0xF3, 0xE3, 0xD3));
  fillRect(ctx, Rect(0, 490, 640, 150), kWood);
  fillRect(ctx, Rect(0, 490, 640, 14), Color::fromBytes(0xB5, 0x83, 0x64));
  // The cafe's menu board on the wall.
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(440, 60, 150, 170), 12), kBoardGreen);
  drawWords(ctx, "MENU", Rect(440, 76, 150, 34), ui::Font::boldSystemFontOfSize(26), kWhite, ui::TextAlignment::Center);
  for (double y : {128.0, 158.0, 188.0}) strokeRound(ctx, polyline({{466, y}, {564, y}}), 4, Color::rgba(1, 1, 1, 0.6));
  speechBubble(ctx, Rect(50, kPostTop + 4, 330, 96), 140, kWhite, "A latte, please!", 32, kInk);
  // The saucer, the cup and its handle, the coffee, the steam.
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(180, 450, 280, 50)), kWhite);
  strokeRound(ctx, circle({418, 356}, 36), 16, kTeal);
  BezierPath cup;
  cup.moveToPoint({216, 270});
  cup.addLineToPoint({424, 270});
  cup.addCurveToPoint({360, 470}, {424, 400}, {400, 470});
  cup.addLineToPoint({280, 470});
  cup.addCurveToPoint({216, 270}, {240, 470}, {216, 400});
  cup.closePath();
  ctx.fill(cup, kTeal);
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(216, 256, 208, 30)), Color::fromBytes(0x6F, 0x4E, 0x37));
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(286, 262, 68, 14)), Color::fromBytes(0xD9, 0xB8, 0x8F));
  for (double x : {276.0, 320.0, 364.0}) {
    BezierPath steam;
    steam.moveToPoint({x, 238});
    steam.addCurveToPoint({x, 178}, {x - 18, 218}, {x + 18, 198});
    strokeRound(ctx, steam, 6, Color::rgba(1, 1, 1, 0.9));
  }
}

// The note pictures are at most 0.55 as high as wide: a note's box shows
// at most 170 points of a picture as wide as the screen less 106 (on a
// screen up to 414 points wide), so such a picture shows whole, its foot
// too.
// Note 500002 (640 x 352): a slide of the small-talk lesson, its opening
// lines as a question and its answer.
void drawNoteOpeners(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 352), kPaper);
  fillRect(ctx, Rect(0, 0, 640, 72), kTeacherBlue);
  drawWords(ctx, "Opening lines", Rect(0, 15, 640, 42), ui::Font::boldSystemFontOfSize(34), kWhite,
            ui::TextAlignment::Center);
  speechBubble(ctx, Rect(56, 90, 370, 66), 110, Color::fromBytes(0xD4, 0xE6, 0xF1), "Lovely day, isn't it?", 28, kInk);
  speechBubble(ctx, Rect(214, 192, 370, 66), 530, Color::fromBytes(0xFA, 0xD6, 0xCB), "It really is!", 28, kInk);
  drawWords(ctx, "Ask, listen, follow up.", Rect(0, 298, 640, 36), ui::Font::systemFontOfSize(26), kTeacherBlue,
            ui::TextAlignment::Center);
}

// Note 500004 (900 x 300): the three steps of a small talk, from opening
// to closing, each named under its card (the cards' upper halves stay one
// colour: a viewer that zooms in on the middle shows the middle card's).
void drawNoteSteps(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 900, 300), kPaper);
  const struct {
    const char* step;
    const char* said;
    Color colour;
  } steps[] = {{"Open", "Hi!", kTeacherBlue}, {"Follow up", "Really?", kAmber}, {"Close", "Bye!", kLeafGreen}};
  for (int i = 0; i < 3; ++i) {
    const double x = 60 + i * 270;
    ctx.fill(BezierPath::pathWithRoundedRect(Rect(x, 20, 240, 210), 22), steps[i].colour);
    ctx.fill(BezierPath::pathWithRoundedRect(Rect(x + 50, 170, 140, 46), 16), kWhite);
    drawWords(ctx, steps[i].said, Rect(x + 50, 175, 140, 36), ui::Font::boldSystemFontOfSize(26), steps[i].colour,
              ui::TextAlignment::Center);
    drawWords(ctx, steps[i].step, Rect(x, 240, 240, 42), ui::Font::boldSystemFontOfSize(32), kInk,
              ui::TextAlignment::Center);
    if (i < 2) fillSoft(ctx, polygon({{x + 246, 111}, {x + 264, 125}, {x + 246, 139}}), 3, kInk);
  }
}

// Note 550002 (800 x 440): the course's page of useful phrases.
void drawNotePhrases(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 800, 440), kPaper);
  fillRect(ctx, Rect(0, 0, 800, 80), kInk);
  drawWords(ctx, "Useful phrases", Rect(0, 16, 800, 48), ui::Font::boldSystemFontOfSize(38), kWhite,
            ui::TextAlignment::Center);
  drawListRows(ctx, {{"Start: How's it going?", "Ask: What do you do?", "Follow up: Oh, really?", "Share: Me too!",
                      "Close: Nice talking to you!"},
                     100, 130, 68, 30, 0});
}

// The introduction video's still: Daniel beside the class board, the
// introduction movie's first picture (tools/TeacherIntroduction.h).
void drawVideoStill(GraphicsContext& ctx) { teacherintroduction::draw(ctx, 0); }

// The introduction pictures (120 x 120), one to each teacher's text.

// Daniel: "Let us talk about travel and daily life." A suitcase with its
// labels.
void drawIntroTravel(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), Color::fromBytes(0xBD, 0xE0, 0xFE));
  ctx.fill(circle({96, 24}, 12), Color::fromBytes(0xFF, 0xCE, 0x40));
  BezierPath handle = BezierPath::pathWithRoundedRect(Rect(46, 22, 28, 20), 6);
  handle.setLineWidth(5);
  ctx.stroke(handle, kInk);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(22, 34, 76, 64), 10), kCoral);
  fillRect(ctx, Rect(38, 34, 6, 64), Color::fromBytes(0xC2, 0x56, 0x3C));
  fillRect(ctx, Rect(76, 34, 6, 64), Color::fromBytes(0xC2, 0x56, 0x3C));
  ctx.fill(circle({90, 86}, 7), kWhite);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(26, 78, 16, 12), 2), Color::fromBytes(0xFF, 0xCE, 0x40));
  ctx.fill(circle({36, 104}, 5), kInk);
  ctx.fill(circle({84, 104}, 5), kInk);
}

// Grace: "I help students prepare for exams." A marked paper and a pencil.
void drawIntroExams(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), Color::fromBytes(0xE8, 0xE2, 0xF4));
  // The paper's middle is left blank, the marks kept to its top and foot.
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(22, 8, 70, 104), 6), kWhite);
  drawWords(ctx, "A+", Rect(58, 9, 32, 26), ui::Font::boldSystemFontOfSize(20), kFailedRed, ui::TextAlignment::Center);
  for (double y : {94.0, 102.0}) fillRect(ctx, Rect(32, y, y == 102 ? 30 : 46, 3), kLineGrey);
  strokeRound(ctx, polyline({{32, 20}, {38, 26}, {50, 14}}), 3, kLeafGreen);
  ctx.saveState();
  ctx.translate(94, 62);
  ctx.rotate(degrees(30));
  fillRect(ctx, Rect(-6, -34, 12, 56), kAmber);
  fillRect(ctx, Rect(-6, -40, 12, 8), Color::fromBytes(0xF2, 0x8F, 0xA0));
  ctx.fill(polygon({{-6, 22}, {6, 22}, {0, 36}}), Color::fromBytes(0xF1, 0xD3, 0xA8));
  ctx.fill(polygon({{-2, 31}, {2, 31}, {0, 36}}), kInk);
  ctx.restoreState();
}

// Oliver: "Stories and songs for young learners." An open book under two
// notes of a song.
void drawIntroStories(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), Color::fromBytes(0xFF, 0xF3, 0xC4));
  ctx.fill(polygon({{12, 58}, {60, 66}, {108, 58}, {108, 104}, {60, 112}, {12, 104}}), kTeal);
  ctx.fill(polygon({{16, 54}, {58, 62}, {58, 104}, {16, 96}}), kWhite);
  ctx.fill(polygon({{62, 62}, {104, 54}, {104, 96}, {62, 104}}), kWhite);
  for (double y : {68.0, 78.0, 88.0}) {
    strokeRound(ctx, polyline({{24, y - 4}, {50, y + 1}}), 2.5, kLineGrey);
    strokeRound(ctx, polyline({{70, y + 1}, {96, y - 4}}), 2.5, kLineGrey);
  }
  // Two joined notes.
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(34, 32, 14, 10)), kPlum);
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(68, 26, 14, 10)), kPlum);
  strokeRound(ctx, polyline({{46, 36}, {46, 10}}), 3, kPlum);
  strokeRound(ctx, polyline({{80, 30}, {80, 4}}), 3, kPlum);
  fillSoft(ctx, polygon({{46, 10}, {80, 4}, {80, 11}, {46, 17}}), 1, kPlum);
}

// The find tab's advert banners (640 x 250, drawn at 2x): the carousel is
// as wide as the screen and 250/640 of that high. Their words keep above
// the page dots at the middle of the foot.

// A rounded tag with its word, its left end at `x`; where it ends.
double tag(GraphicsContext& ctx, double x, double y, const std::string& word, const Color& ground, const Color& ink) {
  const ui::Font font = ui::Font::boldSystemFontOfSize(17);
  const double width = font.widthOfText(word) + 26;
  const double height = font.lineHeight() + 10;
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(x, y, width, height), height / 2), ground);
  drawWords(ctx, word, Rect(x, y + 5, width, font.lineHeight() + 2), font, ink, ui::TextAlignment::Center);
  return x + width;
}

// The first advert: Daniel's page. Daniel, and what he teaches one to one.
void drawAdvertTeacher(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 250), Color::fromBytes(0xDC, 0xE8, 0xF0));
  ctx.fill(circle({150, 268}, 190), Color::fromBytes(0xC4, 0xD9, 0xE8));
  ctx.fill(circle({570, 30}, 70), Color::fromBytes(0xE6, 0xEF, 0xF5));
  ctx.saveState();
  ctx.translate(36, 20);
  ctx.scaleBy(1.9, 1.9);
  drawBust(ctx, kDaniel, false);
  ctx.restoreState();
  drawWords(ctx, "Talk with Daniel", Rect(300, 52, 330, 50), ui::Font::boldSystemFontOfSize(38), kInk);
  drawWords(ctx, "Travel and daily life", Rect(300, 104, 330, 34), ui::Font::systemFontOfSize(24), kTeacherBlue);
  tag(ctx, 300, 152, "One-to-one lessons", kOrange, kWhite);
}

// The second advert: the live course "Small talk that works". Its two
// bubbles, its title and its teacher.
void drawAdvertCourse(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 640, 250), Color::fromBytes(0xFF, 0xF1, 0xE0));
  ctx.fill(circle({600, 236}, 120), Color::fromBytes(0xFF, 0xE4, 0xC6));
  speechBubble(ctx, Rect(28, 34, 204, 74), 64, kTeacherBlue, "How's your day?", 22, kWhite);
  speechBubble(ctx, Rect(92, 132, 188, 74), 250, kCoral, "Great, thanks!", 22, kWhite);
  drawWords(ctx, "Small talk", Rect(318, 40, 320, 48), ui::Font::boldSystemFontOfSize(38), kInk);
  drawWords(ctx, "that works", Rect(318, 86, 320, 48), ui::Font::boldSystemFontOfSize(38), kInk);
  drawWords(ctx, "with Daniel Brooks", Rect(318, 138, 320, 32), ui::Font::systemFontOfSize(22), kTeacherBlue);
  tag(ctx, 318, 180, "Live class", kLiveRed, kWhite);
}

// The group advert's picture (600 x 300, drawn at 750 x 375: the advert's
// page shows it as wide as the screen, 375 points on a 2x screen; the
// chat's advert row keeps its shape): the summer camp by the sea. A sky
// lighter towards the sea, clouds, the sun, waves and the beach.
void drawAdvertSummerCamp(GraphicsContext& ctx) {
  const Color skyTop = Color::fromBytes(70, 150, 230);
  const Color skyFoot = Color::fromBytes(150, 203, 243);
  // Bands one pixel of the file high (0.8 points), edge to edge.
  constexpr double kBand = 0.8;
  for (int band = 0; band * kBand < 220; ++band) {
    const double f = band * kBand / 220;
    fillRect(ctx, Rect(0, band * kBand, 600, kBand),
             Color::rgba(skyTop.red + (skyFoot.red - skyTop.red) * f, skyTop.green + (skyFoot.green - skyTop.green) * f,
                         skyTop.blue + (skyFoot.blue - skyTop.blue) * f, 1));
  }
  // The sun with its glow.
  for (int ring = 6; ring > 0; --ring) ctx.fill(circle({470, 90}, 53 + ring * 1.6), Color::rgba(1, 0.85, 0.35, 0.08));
  ctx.fill(circle({470, 90}, 53), Color::fromBytes(255, 206, 64));
  // Clouds.
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(52, 50, 117, 90)), kWhite);
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(172, 37, 86, 66)), Color::fromBytes(255, 244, 214));
  ctx.fill(BezierPath::pathWithOvalInRect(Rect(265, 91, 71, 55)), kWhite);
  // The sea: its waves, each edge a swell.
  const Color sea = Color::fromBytes(32, 110, 190);
  const Color foam = Color::fromBytes(120, 185, 235);
  const auto swell = [](double y, double height, double phase) {
    // From beyond the left edge to beyond the right one: no end shows.
    BezierPath path;
    path.moveToPoint({-10, y + height * std::sin(-10 / 48.0 + phase)});
    for (int x = 0; x <= 610; x += 10) path.addLineToPoint({static_cast<double>(x), y + height * std::sin(x / 48.0 + phase)});
    return path;
  };
  BezierPath water = swell(210, 5, 0);
  water.addLineToPoint({610, 300});
  water.addLineToPoint({-10, 300});
  water.closePath();
  ctx.fill(water, sea);
  strokeRound(ctx, swell(210, 5, 0), 3, foam);
  for (const auto& [y, phase] : {std::pair<double, double>{232, 1.3}, {250, 2.6}}) {
    strokeRound(ctx, swell(y, 4, phase), 2.2, foam);
  }
  // The beach, a long dune at the front.
  BezierPath sand;
  sand.moveToPoint({0, 272});
  sand.addCurveToPoint({600, 262}, {180, 250}, {400, 252});
  sand.addLineToPoint({600, 300});
  sand.addLineToPoint({0, 300});
  sand.closePath();
  ctx.fill(sand, Color::fromBytes(240, 214, 160));
}

// The teaching categories' pictures (120 x 120; the label rows clip them
// to a circle): a ground of the category's own colour with a white glyph
// in the middle.

// "Speaking": two people talking.
void drawLabelSpeaking(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), kTeal);
  markAt(ctx, kShareChat, {60, 61}, 2.8, kWhite, &kTeal);
}

// "Exams": a marked paper.
void drawLabelExams(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), kPlum);
  ctx.fill(BezierPath::pathWithRoundedRect(Rect(36, 24, 48, 66), 6), kWhite);
  drawWords(ctx, "A+", Rect(36, 32, 48, 34), ui::Font::boldSystemFontOfSize(26), kPlum, ui::TextAlignment::Center);
  for (const auto& [y, length] : {std::pair<double, double>{70, 28}, {79, 20}}) {
    strokeRound(ctx, polyline({{46, y}, {46 + length, y}}), 3, kLineGrey);
  }
  // The tick, with a gap of the ground where it crosses the paper.
  strokeRound(ctx, polyline({{66, 90}, {74, 98}, {90, 80}}), 11, kPlum);
  strokeRound(ctx, polyline({{66, 90}, {74, 98}, {90, 80}}), 6, kWhite);
}

// "Beginners": the first letters, on toy blocks.
void drawLabelBeginners(GraphicsContext& ctx) {
  fillRect(ctx, Rect(0, 0, 120, 120), kAmber);
  const struct {
    Rect face;
    const char* letter;
  } blocks[] = {{Rect(26, 62, 30, 30), "A"}, {Rect(64, 62, 30, 30), "B"}, {Rect(45, 28, 30, 30), "C"}};
  for (const auto& b : blocks) {
    ctx.fill(BezierPath::pathWithRoundedRect(b.face, 5), kWhite);
    const ui::Font font = ui::Font::boldSystemFontOfSize(22);
    drawWords(ctx, b.letter, Rect(b.face.x(), b.face.y() + (b.face.height() - font.lineHeight() - 2) / 2, b.face.width(),
                                  font.lineHeight() + 2),
              font, kAmber, ui::TextAlignment::Center);
  }
}

// A picture of the local content: its file, its size in pixels (drawn at
// scale 1) and the size the drawing is laid out in (a thumbnail is the
// full drawing scaled down).
struct ContentPicture {
  const char* file;
  ui::Size size;
  ui::Size drawn;
  void (*draw)(GraphicsContext&);
};

const ContentPicture kContentPictures[] = {
    {"avatar/100001.jpg", {480, 480}, {120, 120}, drawAvatarMia},
    {"avatar/100001-s.jpg", {240, 240}, {120, 120}, drawAvatarMia},
    {"avatar/100002.jpg", {480, 480}, {120, 120}, drawAvatarLeo},
    {"avatar/100002-s.jpg", {240, 240}, {120, 120}, drawAvatarLeo},
    {"avatar/200001.jpg", {480, 480}, {120, 120}, drawAvatarDaniel},
    {"avatar/200001-s.jpg", {240, 240}, {120, 120}, drawAvatarDaniel},
    {"avatar/200002.jpg", {480, 480}, {120, 120}, drawAvatarGrace},
    {"avatar/200002-s.jpg", {240, 240}, {120, 120}, drawAvatarGrace},
    {"avatar/200003.jpg", {480, 480}, {120, 120}, drawAvatarOliver},
    {"avatar/200003-s.jpg", {240, 240}, {120, 120}, drawAvatarOliver},
    // The host's outside accounts' avatars, which only the sign-in fetches.
    {"avatar/outside-sam.jpg", {480, 480}, {120, 120}, drawAvatarSam},
    {"avatar/outside-nora.jpg", {480, 480}, {120, 120}, drawAvatarNora},
    {"course/300001.jpg", {1280, 720}, {640, 360}, drawCourseSmallTalk},
    {"course/300001-s.jpg", {640, 360}, {640, 360}, drawCourseSmallTalk},
    {"course/300002.jpg", {1280, 720}, {640, 360}, drawCourseExamSpeaking},
    {"course/300002-s.jpg", {640, 360}, {640, 360}, drawCourseExamSpeaking},
    {"course/300003.jpg", {1280, 720}, {640, 360}, drawCoursePhonics},
    {"course/300003-s.jpg", {640, 360}, {640, 360}, drawCoursePhonics},
    // The name gives the size the text lays the picture out at, in points.
    {"intro/200001.jpg.120x120.jpg", {240, 240}, {120, 120}, drawIntroTravel},
    {"intro/200002.jpg.120x120.jpg", {240, 240}, {120, 120}, drawIntroExams},
    {"intro/200003.jpg.120x120.jpg", {240, 240}, {120, 120}, drawIntroStories},
    {"advert/find-teacher.jpg", {1280, 500}, {640, 250}, drawAdvertTeacher},
    {"advert/find-course.jpg", {1280, 500}, {640, 250}, drawAdvertCourse},
    {"advert/summer-camp.png", {750, 375}, {600, 300}, drawAdvertSummerCamp},
    {"label/speaking.jpg", {120, 120}, {120, 120}, drawLabelSpeaking},
    {"label/exams.jpg", {120, 120}, {120, 120}, drawLabelExams},
    {"label/beginners.jpg", {120, 120}, {120, 120}, drawLabelBeginners},
    {"note/500002.jpg", {640, 352}, {640, 352}, drawNoteOpeners},
    {"note/500002-s.jpg", {160, 88}, {640, 352}, drawNoteOpeners},
    {"note/500004.jpg", {900, 300}, {900, 300}, drawNoteSteps},
    {"note/500004-s.jpg", {225, 75}, {900, 300}, drawNoteSteps},
    {"note/550002.jpg", {800, 440}, {800, 440}, drawNotePhrases},
    {"note/550002-s.jpg", {200, 110}, {800, 440}, drawNotePhrases},
    {"post/400001.jpg", {640, 640}, {640, 640}, drawPostPhrases},
    {"post/400001-s.jpg", {320, 320}, {640, 640}, drawPostPhrases},
    {"post/400002.jpg", {640, 640}, {640, 640}, drawPostChecklist},
    {"post/400002-s.jpg", {320, 320}, {640, 640}, drawPostChecklist},
    {"post/400003.jpg", {640, 640}, {640, 640}, drawPostCoffee},
    {"post/400003-s.jpg", {320, 320}, {640, 640}, drawPostCoffee},
    // The still is asked for at full size under both names.
    {"video/intro.jpg", {640, 640}, {640, 640}, drawVideoStill},
    {"video/intro-s.jpg", {640, 640}, {640, 640}, drawVideoStill},
};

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
    {"wechat@2x.png", {37.5, 37.5}, 2, [](GraphicsContext& c) { drawShareButton(c, kShareChat); }},
    {"wechat320160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOff(c, kShareChat); }},
    {"wechat420160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOn(c, kShareChat); }},
    {"qq@2x.png", {37.5, 37.5}, 2, [](GraphicsContext& c) { drawShareButton(c, kShareMessage); }},
    {"qq320160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOff(c, kShareMessage); }},
    {"qq420160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOn(c, kShareMessage); }},
    {"friend@2x.png", {37.5, 37.5}, 2, [](GraphicsContext& c) { drawShareButton(c, kShareCircle); }},
    {"friend320160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOff(c, kShareCircle); }},
    {"friend420160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOn(c, kShareCircle); }},
    {"space@2x.png", {37.5, 37.5}, 2, [](GraphicsContext& c) { drawShareButton(c, kShareHome); }},
    {"space320160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOff(c, kShareHome); }},
    {"space420160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOn(c, kShareHome); }},
    {"weibo@2x.png", {37.5, 37.5}, 2, [](GraphicsContext& c) { drawShareButton(c, kShareBroadcast); }},
    {"weibo320160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOff(c, kShareBroadcast); }},
    {"weibo420160125@2x.png", {36, 36}, 2, [](GraphicsContext& c) { drawShareToggleOn(c, kShareBroadcast); }},
    {"praise3.png", {90, 90}, 1, drawPraiseNotices},
    {"evaluate7.png", {90, 90}, 1, drawEvaluationNotices},
    {"live_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawHomeTab(c, false); }},
    {"live2_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawHomeTab(c, true); }},
    {"one_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawFindTab(c, false); }},
    {"one2_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawFindTab(c, true); }},
    {"news_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawMessagesTab(c, false); }},
    {"news2_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawMessagesTab(c, true); }},
    {"center_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawMeTab(c, false); }},
    {"center2_v2@2x.png", {24, 24}, 2, [](GraphicsContext& c) { drawMeTab(c, true); }},
    {"notice3.png", {19, 20}, 2, drawNoticeBell},
    {"background2.png", {64, 64}, 1, drawBarGround},
    {"return@2x.png", {12, 30}, 2, drawBackChevron},
    {"live4@2x.png", {60, 60}, 2, drawPublishLive},
    {"text@2x.png", {60, 60}, 2, drawPublishMoment},
    {"live_share.png", {40, 40}, 2, drawShareBill},
    {"package.png", {40, 40}, 2, drawRedPacketBill},
    {"welfare.png", {40, 40}, 2, drawBenefitBill},
    {"super.png", {40, 40}, 2, drawVipBill},
    {"recharge.png", {40, 40}, 2, drawRechargeBill},
    {"world@2x.png", {50, 50}, 2, drawEveryCategory},
};

}  // namespace icons

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOURCES_FOLDER LOCAL_CONTENT_PICTURES_FOLDER\n", argv[0]);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  const std::string folder = argv[1];
  const std::string content = argv[2];
  bool ok = true;
  const auto writeInto = [&](const std::string& into, const std::string& file, const std::vector<uint8_t>& bytes) {
    if (!icons::writeFile(into + "/" + file, bytes)) {
      std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], into.c_str(), file.c_str());
      ok = false;
    }
  };
  const auto write = [&](const std::string& file, const std::vector<uint8_t>& bytes) { writeInto(folder, file, bytes); };
  for (const icons::Picture& p : icons::kPictures) {
    write(p.file, plat::ui::drawImage(p.size, false, p.scale, p.draw)->pngData());
  }
  // The phone's screen, in points.
  write("blackboard.jpg", icons::drawBoard({375, 667})->jpegData(0.85));
  for (const icons::ContentPicture& p : icons::kContentPictures) {
    const auto picture = plat::ui::drawImage(p.size, true, 1, [&](plat::ui::GraphicsContext& ctx) {
      ctx.scaleBy(p.size.width / p.drawn.width, p.size.height / p.drawn.height);
      p.draw(ctx);
    });
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(content + "/" + p.file).parent_path(), made);
    const std::string file = p.file;
    const bool png = file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0;
    writeInto(content, p.file, png ? picture->pngData() : picture->jpegData(0.9));
  }
  if (!icons::writeLoadingGif(folder + "/loading_1.gif")) {
    std::fprintf(stderr, "%s: cannot write %s/loading_1.gif\n", argv[0], folder.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
