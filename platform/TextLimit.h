// TextLimit: the length cut of typed texts, kept apart from Text.h so that
// the few inputs that limit their length include it alone. Pure; any
// thread. Defined with the other text rules in Text.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::text {

// The text held to `maxUnits` UTF-16 units the way typed texts are cut:
// unchanged when it is no longer; cut at `maxUnits` when the character
// there is a single unit; else the whole composed character sequences that
// cover the first `maxUnits` units (which may reach past them, never
// splitting one).
std::string cutToComposedLength(std::string_view text, size_t maxUnits);

}  // namespace plat::text
