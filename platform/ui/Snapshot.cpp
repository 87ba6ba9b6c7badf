/*
 * Lays a view out, renders it into a bitmap and hands the result on as an image, PNG bytes or a
 * file, each function building on the one before.
 */
#include "platform/ui/Snapshot.h"

#include "platform/FileManager.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat::ui {

std::shared_ptr<Image> snapshotImage(View& view, double scale) {
  // Layout comes before the size is read, so pending changes show in the picture. A view in a
  // window has that window's whole tree laid out.
  if (Window* w = view.window()) w->layoutTree();
  else view.layoutIfNeeded();
  const Size size = view.bounds().size;
  if (size.width <= 0 || size.height <= 0) return nullptr;
  return drawImage(size, false, scale, [&](GraphicsContext& ctx) { view.renderInContext(ctx); });
}

std::vector<uint8_t> snapshot(View& view, double scale) {
  auto image = snapshotImage(view, scale);
  return image ? image->pngData() : std::vector<uint8_t>();
}

bool writeSnapshot(View& view, const std::string& path, double scale) {
  const auto png = snapshot(view, scale);
  // Also covers a view without area; the file at path is then left untouched.
  if (png.empty()) return false;
  // Replaces the file whole, never writing through a link in its place.
  return FileManager::writeAtomically(path, png);
}

}  // namespace plat::ui
