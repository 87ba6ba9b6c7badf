// Fuzz target: a movie file as a server sends it (a downloaded video that
// the player opens), read by the movie reader and by the player's item. A
// movie that reads has a non-negative duration and picture size, its first
// picture (if any) is a real bitmap, and the item is ready exactly for
// what reads with a duration and either has no picture size or decodes a
// first picture (which its layer then shows); nothing else is opened.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/MainLoop.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/MovieAsset.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
std::string moviePath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("tavolen-fuzz-movie-" + std::to_string(getpid()) + ".mp4")).string();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bound = [] {
    plat::MainLoop::main().bindToCurrentThread();
    return true;
  }();
  (void)bound;
  const std::string path = moviePath();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
  const auto asset = plat::ui::MovieAsset::assetWithPath(path);
  const bool movie = asset->isReadable() && asset->duration().isValid();
  bool pictures = false;
  bool firstPicture = false;
  if (asset->isReadable()) {
    FUZZ_CHECK(asset->duration().value >= 0);
    const plat::ui::Size picture = asset->naturalSize();
    FUZZ_CHECK(std::isfinite(picture.width) && std::isfinite(picture.height));
    FUZZ_CHECK(picture.width >= 0 && picture.height >= 0);
    pictures = picture.width > 0 && picture.height > 0;
    if (const auto frame = asset->copyFirstFrame()) {
      FUZZ_CHECK(frame->pixelWidth() > 0 && frame->pixelHeight() > 0);
      firstPicture = true;
    }
  }
  auto item = plat::net::MediaPlayerItem::itemWithURL("file://" + path);
  // The first picture is decoded on the item's own thread.
  plat::MainLoop::main().runUntil(
      [&] { return item->status() != plat::net::MediaPlayerItemStatus::Unknown; }, std::chrono::seconds(30));
  FUZZ_CHECK(item->status() != plat::net::MediaPlayerItemStatus::Unknown);
  FUZZ_CHECK((item->status() == plat::net::MediaPlayerItemStatus::ReadyToPlay) ==
             (movie && (!pictures || firstPicture)));
  if (item->status() == plat::net::MediaPlayerItemStatus::ReadyToPlay && pictures) {
    const auto shown = item->currentPicture();
    FUZZ_CHECK(shown && shown->pixelWidth() > 0 && shown->pixelHeight() > 0);
  }
  std::remove(path.c_str());
  return 0;
}
