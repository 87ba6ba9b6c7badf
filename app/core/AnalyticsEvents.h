// The analytics kit's counted events that more than one screen sends,
// spelled once. Each is sent with plat::Analytics::event and a label that
// tells its cases apart.
#pragma once

// An advert was tapped (label: the advert's target).
inline constexpr const char* kAdvertTapEvent = "10001";
// The whole list of a teaching label was opened (label: the label's name).
inline constexpr const char* kLabelListEvent = "10000";
