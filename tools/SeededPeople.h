// SeededPeople: how the local content's seeded people look, for the
// authoring tools that draw them: their avatars (tools/icons), the class
// movies in which a teacher stands at the board and the teacher's
// introduction (tools/startmovie). One table, so that a teacher in his
// class looks as his avatar does, and one bust, drawn alike in the avatar,
// the introduction's still and its movie. Header only: the tools are single
// sources.
#pragma once

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "tools/Drawing.h"

namespace seededpeople {

struct Look {
  plat::ui::Color ground;  // behind the avatar's bust
  plat::ui::Color skin;
  plat::ui::Color hair;
  plat::ui::Color shirt;
  bool longHair;
  bool glasses;
};

inline plat::ui::Color rgb(int r, int g, int b) { return plat::ui::Color::fromBytes(r, g, b); }

// Mia Chen, the seeded student (100001).
inline const Look kMia{rgb(0xE9, 0xC4, 0x6A), rgb(0xF6, 0xD5, 0xB8), rgb(0x2B, 0x22, 0x1E), rgb(0xE7, 0x6F, 0x51), true,
                       false};
// Leo Wang, the second student (100002), who is in the live class.
inline const Look kLeo{rgb(0xF4, 0xA2, 0x61), rgb(0xF1, 0xC2, 0x9B), rgb(0x1A, 0x1A, 0x1F), rgb(0x26, 0x46, 0x53), false,
                       true};
// Daniel Brooks, the teacher of travel and daily life (200001).
inline const Look kDaniel{rgb(0x45, 0x7B, 0x9D), rgb(0xE8, 0xB4, 0x8E), rgb(0x6B, 0x43, 0x26), rgb(0x1D, 0x35, 0x57),
                          false, false};
// Grace Miller, the exam teacher (200002).
inline const Look kGrace{rgb(0x8A, 0xB1, 0x7D), rgb(0xD9, 0x9E, 0x73), rgb(0xE9, 0xC0, 0x5F), rgb(0x6D, 0x4C, 0x9F), true,
                         true};
// Oliver Hayes (200003), who teaches the live class and the recorded one.
inline const Look kOliver{rgb(0xA8, 0xDA, 0xDC), rgb(0x8D, 0x5A, 0x3B), rgb(0x1E, 0x16, 0x12), rgb(0x5E, 0x9C, 0x6B),
                          false, false};

// The people of the host's outside accounts (tools/host), who have no
// account here until they first sign in with it: Sam Rivers on QQ and Nora
// Lind on Weibo; their avatars are the pictures the outside services hand
// out for them.
inline const Look kSam{rgb(0xB5, 0x83, 0x8D), rgb(0xE0, 0xAC, 0x84), rgb(0x8C, 0x5A, 0x2B), rgb(0x3D, 0x5A, 0x80), false,
                       false};
inline const Look kNora{rgb(0x9C, 0xC5, 0xA1), rgb(0xF3, 0xCF, 0xB3), rgb(0x5C, 0x37, 0x2A), rgb(0xC0, 0x5C, 0x7E), true,
                        false};

// The avatars' ink (eyes, glasses, smile), which shows on every skin.
inline const plat::ui::Color kInk = rgb(0x2B, 0x2D, 0x42);

// How the face looks at a moment: the eyes shut in a blink, the mouth
// opened by a share of its widest (0: the smile).
struct Expression {
  bool eyesShut = false;
  double mouthOpen = 0;
};

// A head and shoulders in a 120-point square (the head's middle, between
// eyes and mouth, at the square's middle); the ground only when asked.
inline void drawBust(plat::ui::GraphicsContext& ctx, const Look& face, bool ground, const Expression& expression = {}) {
  namespace ui = plat::ui;
  using tooldrawing::arc;
  using tooldrawing::circle;
  using tooldrawing::polygon;
  using tooldrawing::polyline;
  using tooldrawing::strokeRound;
  const ui::Color white = ui::Color::whiteColor();
  if (ground) ctx.fill(ui::BezierPath::pathWithRect(ui::Rect(0, 0, 120, 120)), face.ground);
  if (face.longHair) ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(30, 26, 60, 70), 26), face.hair);
  ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(16, 88, 88, 70), 32), face.shirt);
  ctx.fill(ui::BezierPath::pathWithRect(ui::Rect(51, 72, 18, 22)), face.skin);
  ctx.fill(polygon({{51, 92}, {60, 101}, {69, 92}}), face.skin);
  ctx.fill(ui::BezierPath::pathWithOvalInRect(ui::Rect(36, 28, 48, 54)), face.skin);
  // The hair over the forehead: a cap cut off above the eyes.
  ctx.saveState();
  ctx.clipToRect(ui::Rect(0, 0, 120, 42));
  ctx.fill(ui::BezierPath::pathWithOvalInRect(ui::Rect(33, 22, 54, 44)), face.hair);
  ctx.restoreState();
  if (face.longHair) {
    ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(32, 34, 8, 40), 4), face.hair);
    ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(80, 34, 8, 40), 4), face.hair);
  } else {
    ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(35, 36, 5, 14), 2.5), face.hair);
    ctx.fill(ui::BezierPath::pathWithRoundedRect(ui::Rect(80, 36, 5, 14), 2.5), face.hair);
  }
  // The eyes, each with a glint that shows on every skin; shut, a line.
  for (double x : {50.0, 70.0}) {
    if (expression.eyesShut) {
      strokeRound(ctx, polyline({{x - 3.5, 53.5}, {x + 3.5, 53.5}}), 1.8, kInk);
    } else {
      ctx.fill(circle({x, 53}, 3), kInk);
      ctx.fill(circle({x + 1, 52}, 1), white);
    }
  }
  if (face.glasses) {
    strokeRound(ctx, circle({50, 53}, 6.5), 1.6, kInk);
    strokeRound(ctx, circle({70, 53}, 6.5), 1.6, kInk);
    strokeRound(ctx, polyline({{56.5, 52}, {63.5, 52}}), 1.6, kInk);
  }
  if (expression.mouthOpen > 0) {
    // Speaking: the smile opened, its top straight, its foot as round
    // as the smile's and lower the wider the mouth is open.
    const double depth = 3 + 6 * std::min(1.0, expression.mouthOpen);
    ui::BezierPath mouth;
    mouth.moveToPoint({52, 66});
    mouth.addLineToPoint({68, 66});
    mouth.addCurveToPoint({52, 66}, {68, 66 + depth * 1.33}, {52, 66 + depth * 1.33});
    mouth.closePath();
    ctx.fill(mouth, kInk);
  } else {
    strokeRound(ctx, arc({60, 64}, 8, 30, 150), 2.4, kInk);
  }
}

}  // namespace seededpeople
