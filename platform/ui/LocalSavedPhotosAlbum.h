// LocalSavedPhotosAlbum: the saved-photos album's local implementation.
// Each picture it is given becomes the next "IMG_NNNN.png" of its folder
// ("SavedPhotos" in the data folder), encoded and written on the global
// work queue; the completion follows on the main loop. A test can make it
// refuse every write (setFailure). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/SavedPhotosAlbum.h"

namespace plat::ui {

class LocalSavedPhotosAlbum final : public SavedPhotosAlbum {
 public:
  static constexpr const char* kFolderName = "SavedPhotos";

  void writeImage(const Image::Ptr& image, Completion completion) override;

  // While set, every write keeps nothing and completes with `error`.
  void setFailure(std::optional<std::string> error);
  // The album's folder in the current data folder.
  static std::string folder();
  // The kept pictures' files, oldest first.
  static std::vector<std::string> photoPaths();

 private:
  // The file the next picture goes to (numbers never reused while the
  // data folder stays the same).
  std::string nextPath();

  std::mutex mutex_;
  std::optional<std::string> failure_;
  uint64_t generation_ = 0;
  int next_ = 0;
};

}  // namespace plat::ui
