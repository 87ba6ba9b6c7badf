// tavolen-start-movie: writes the first-run introduction "start.mp4" from
// the project's own pictures and texts: a warm ground with drifting rings,
// the globe rising and turning, the name, the promise and what the
// application offers fading in and standing until the end (nothing in it
// asks for a tap: the movie plays by itself and gives way to the sign-in
// screen). H.264 (MPEG-4 Part 2 when the
// encoder is missing) in MP4, 360 x 640 (the screen's shape), 4 s at 20
// pictures a second. Run by scripts/gen-start-movie at authoring time; the
// output is committed.
//
// Usage: tavolen-start-movie RESOURCES_FOLDER OUTPUT.mp4
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "tools/startmovie/PictureMovie.h"

namespace startmovie {

namespace ui = plat::ui;

constexpr int kWidth = 360;
constexpr int kHeight = 640;
constexpr int kFps = 20;
constexpr int kFrames = 4 * kFps;
constexpr double kPi = 3.14159265358979323846;

struct Pictures {
  ui::Image::Ptr globe;
  ui::Image::Ptr ring;
};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// 0 before `from`, 1 after `to`, eased in between.
double ease(double t, double from, double to) {
  const double x = clamp01((t - from) / (to - from));
  return x * x * (3 - 2 * x);
}
ui::Color mix(const ui::Color& a, const ui::Color& b, double f) {
  return ui::Color::rgba(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                         a.blue + (b.blue - a.blue) * f, 1);
}

void drawCentredText(ui::GraphicsContext& ctx, const std::string& text, double y, const ui::Font& font,
                     double alpha) {
  if (alpha <= 0) return;
  ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = ui::Color::rgba(1, 1, 1, alpha);
  ui::ParagraphStyle centred;
  centred.alignment = ui::TextAlignment::Center;
  attributes.paragraphStyle = centred;
  ctx.drawText(text, ui::Rect(0, y, kWidth, font.lineHeight() * 2), attributes);
}

// `round`: cut to the circle in the picture's square (the globe is drawn
// on a square ground that the label rows clip so).
void drawPicture(ui::GraphicsContext& ctx, const ui::Image::Ptr& picture, ui::Point centre, double side,
                 double turn, double alpha, bool round = false) {
  if (!picture || alpha <= 0 || side <= 0) return;
  ctx.saveState();
  ctx.translate(centre.x, centre.y);
  ctx.rotate(turn);
  if (round) ctx.clipToEllipse(ui::Rect(-side / 2, -side / 2, side, side));
  ctx.drawImage(*picture, ui::Rect(-side / 2, -side / 2, side, side), ui::BlendMode::Normal, alpha);
  ctx.restoreState();
}

// Picture `index` of the movie.
ui::Image::Ptr frameAt(int index, const Pictures& pictures) {
  const double t = static_cast<double>(index) / kFps;
  return ui::drawImage({kWidth, kHeight}, true, 1, [&](ui::GraphicsContext& ctx) {
    // The ground: the application's orange, darker towards the bottom.
    const ui::Color top = ui::Color::fromBytes(0xf2, 0xad, 0x2e);
    const ui::Color bottom = ui::Color::fromBytes(0xe0, 0x6a, 0x32);
    constexpr int kBands = 80;
    for (int band = 0; band < kBands; ++band) {
      ctx.setFillColor(mix(top, bottom, static_cast<double>(band) / (kBands - 1)));
      ctx.fillRect(ui::Rect(0, band * kHeight / static_cast<double>(kBands), kWidth,
                            kHeight / static_cast<double>(kBands) + 1));
    }
    // Rings drifting upwards, each at its own pace, from the first picture on.
    for (int ring = 0; ring < 7; ++ring) {
      const double speed = 40 + 13 * ring;
      const double y = std::fmod(kHeight + 80 - (ring * 97 + speed * t), kHeight + 160) - 80;
      const double x = 30 + std::fmod(ring * 131.0, kWidth - 60) + 12 * std::sin(t * 2 + ring);
      drawPicture(ctx, pictures.ring, {x, y}, 24 + 9 * ring, 0, 0.22);
    }
    // The globe rises, grows and turns.
    const double rise = ease(t, 0, 1.2);
    drawPicture(ctx, pictures.globe, {kWidth / 2.0, 560 - 330 * rise}, 70 + 80 * rise, t * kPi / 6, 1, true);
    // The name, then the promise.
    drawCentredText(ctx, "Tavolen", 330 - 16 * ease(t, 0.8, 1.6), ui::Font::boldSystemFontOfSize(46),
                    ease(t, 0.8, 1.6));
    drawCentredText(ctx, "English with real teachers", 410, ui::Font::systemFontOfSize(19), ease(t, 1.4, 2.2));
    drawCentredText(ctx, "Lessons \u00b7 Live classes \u00b7 Chat", 442, ui::Font::systemFontOfSize(15),
                    ease(t, 1.8, 2.6));
  });
}

bool write(const std::string& path, const Pictures& pictures) {
  const PictureMovie movie{kWidth, kHeight, kFps, kFrames, kFps * 2, "24", 600000};
  return writePictureMovie(path, movie, [&pictures](int i) { return frameAt(i, pictures); });
}

}  // namespace startmovie

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RESOURCES_FOLDER OUTPUT.mp4\n", argv[0]);
    return 2;
  }
  // The encoder's statistics are no news.
  av_log_set_level(AV_LOG_ERROR);
  const std::string resources = argv[1];
  startmovie::Pictures pictures;
  pictures.globe = plat::ui::Image::imageWithContentsOfFile(resources + "/world@2x.png");
  pictures.ring = plat::ui::Image::imageWithContentsOfFile(resources + "/头像@3x.png");
  if (!pictures.globe || !pictures.ring) {
    std::fprintf(stderr, "%s: the pictures are missing in %s\n", argv[0], resources.c_str());
    return 1;
  }
  if (!startmovie::write(argv[2], pictures)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
