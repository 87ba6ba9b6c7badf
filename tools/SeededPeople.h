// SeededPeople: how the local content's seeded people look, for the
// authoring tools that draw them: their avatars (tools/icons) and the class
// movies in which a teacher stands at the board (tools/startmovie). One
// table, so that a teacher in his class looks as his avatar does. Header
// only: the tools are single sources.
#pragma once

#include "platform/ui/Color.h"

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

}  // namespace seededpeople
