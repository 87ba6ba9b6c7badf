// The user-visible texts of the feed's cells and post page, by key, from
// the feed's string table; and the colours they share. Free functions;
// main thread.
#pragma once

#include <string>

namespace plat::ui {
struct Color;
}

namespace feedtexts {

// The text of `key` in the feed's table (the key itself when missing).
std::string text(const std::string& key);
// "#RRGGBB" as an opaque colour.
plat::ui::Color colour(const char* hex);

}  // namespace feedtexts
