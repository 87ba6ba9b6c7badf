// Snapshot: pictures of a view tree through the bitmap drawing context:
// an image of a view at a scale, and PNG bytes of it (the key window for
// the host's --snapshot pictures).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class Image;
class View;

// The view drawn into a bitmap of its bounds size, not opaque, at
// `scale` (0: the main screen's scale).
std::shared_ptr<Image> snapshotImage(View& view, double scale = 0);
// The same as PNG bytes; empty when the view has no area.
std::vector<uint8_t> snapshot(View& view, double scale = 0);
// Writes the PNG to `path`; false when it cannot be written.
bool writeSnapshot(View& view, const std::string& path, double scale = 0);

}  // namespace plat::ui
