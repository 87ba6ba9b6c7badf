// SavedPhotosAlbum: the device's saved-photos album, to which an
// application adds pictures. A write completes on the main loop, with the
// reason when the picture could not be kept. The album belongs to the
// system; the local implementation (LocalSavedPhotosAlbum) keeps each
// picture as a PNG file under the data folder. Process-wide through
// shared(); main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace plat::ui {

class SavedPhotosAlbum {
 public:
  // Nothing on success, else the reason.
  using Completion = std::function<void(const std::optional<std::string>& error)>;

  virtual ~SavedPhotosAlbum() = default;

  static SavedPhotosAlbum& shared();
  static void setShared(std::shared_ptr<SavedPhotosAlbum> album);

  // Adds the picture to the album; the completion (when not empty) runs on
  // a later turn of the main loop, whatever happened.
  virtual void writeImage(const Image::Ptr& image, Completion completion) = 0;
};

// The shared album's write, as applications call it.
void writeImageToSavedPhotosAlbum(const Image::Ptr& image, SavedPhotosAlbum::Completion completion);

}  // namespace plat::ui
