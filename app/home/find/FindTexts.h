// The string table of the find-teacher tab's texts: its screen, cards and
// grid.
#pragma once

inline constexpr const char* kFindTextsTable = "dunmere";
