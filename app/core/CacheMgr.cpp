/*
 * Measures sizes by adding up the entries below a folder, and clears the folder item by item while
 * turning the freed megabytes into a progress fraction. The overlay view and the total are shared
 * state: clearCache creates the overlay first, then measures, then removes, reporting each step
 * through showProgress. The overlay's parts are checked before use, so measuring and clearing also
 * work without it.
 */
#include "app/core/CacheMgr.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/ui/ShowProgressView.h"
#include "platform/FileManager.h"
#include "platform/Text.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kCacheTable = "quilm";
constexpr const char* kCacheSizeKey = "cache";
constexpr const char* kClearingCacheKey = "clearing_cache";
// The place of the size in the "cache" text.
constexpr const char* kCacheSizePlace = "%.2f";
constexpr float kBytesPerKilobyte = 1024;

float megabytes(uint64_t bytes) {
  // For example, 1572864 bytes give 1536 kilobytes and then 1.5 megabytes.
  return static_cast<float>(bytes) / kBytesPerKilobyte / kBytesPerKilobyte;
}

}  // namespace

CacheMgr& CacheMgr::sharedInstance() {
  static CacheMgr* instance = new CacheMgr();
  return *instance;
}

void CacheMgr::resetForTesting() {
  showProgressView_.reset();
  total_ = 0;
  progressListener_ = nullptr;
}

float CacheMgr::fileSizeAtPath(const std::string& path) const {
  const std::optional<plat::FileAttributes> attributes = plat::FileManager::attributesOfItem(path);
  return attributes ? megabytes(attributes->size) : 0;
}

float CacheMgr::freedSizeAtPath(const std::string& path) const {
  // An item already removed along with its folder measures 0 here, so clearCache does not subtract
  // its size twice.
  float size = fileSizeAtPath(path);
  if (!plat::FileManager::isDirectory(path)) return size;
  if (auto below = plat::FileManager::subpathsOfDirectory(path)) {
    for (const std::string& item : *below) size += fileSizeAtPath(path + "/" + item);
  }
  return size;
}

float CacheMgr::folderSizeAtPath(const std::string& path) {
  if (!plat::FileManager::fileExists(path)) return 0;
  float total = 0;
  if (auto below = plat::FileManager::subpathsOfDirectory(path)) {
    for (const std::string& item : *below) total += fileSizeAtPath(path + "/" + item);
  }
  if (showProgressView_) {
    if (auto caption = showProgressView_->uploadLabel()) {
      // The number is put in by text replacement, so the translated text is never used as a format
      // string; a translation without the place is shown unchanged.
      caption->setText(plat::text::replaceOccurrences(
          LangUtil::langForKey(kCacheSizeKey, kCacheTable), kCacheSizePlace,
          plat::text::format(kCacheSizePlace, static_cast<double>(total))));
    }
  }
  return total;
}

void CacheMgr::showProgress(float progress) {
  if (showProgressView_) {
    // The ring takes the fraction and the label the percentage: 0.25 draws a quarter and reads
    // "25%".
    if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(progress);
    if (auto label = showProgressView_->percentLabel()) {
      label->setText(plat::text::format("%.0f%%", static_cast<double>(progress) * 100));
    }
  }
  if (progressListener_) progressListener_(progress);
}

void CacheMgr::clearCache(const std::string& path) {
  // An overlay left from an earlier call must leave the screen before its pointer is replaced, or
  // this class could no longer remove it.
  if (showProgressView_) showProgressView_->removeFromSuperview();
  showProgressView_ = ShowProgressView::create();
  if (showProgressView_) {
    showProgressView_->setFrame(plat::ui::Screen::mainScreen().bounds());
    if (plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow()) {
      window->addSubview(showProgressView_);
    }
  }
  // Measuring comes before any removal because the total is the divisor of the progress. It also
  // writes the size into the new overlay's caption, which is why the clearing text is set
  // afterwards.
  total_ = folderSizeAtPath(path);
  if (showProgressView_) {
    if (auto caption = showProgressView_->uploadLabel()) {
      caption->setText(LangUtil::langForKey(kClearingCacheKey, kCacheTable));
    }
  }

  if (plat::FileManager::fileExists(path)) {
    // Counts down as items go: with files of 1 and 3 megabytes it runs 4, 3, 0 and the progress
    // 0.25, 1. The clamp at zero keeps float rounding from pushing the progress above 1.
    float remaining = total_;
    const std::vector<std::string> items =
        plat::FileManager::subpathsOfDirectory(path).value_or(std::vector<std::string>());
    for (const std::string& item : items) {
      const std::string itemPath = path + "/" + item;
      // A removed folder takes its contents with it, so it frees their size
      // too; the items listed inside it are gone by the time their turn
      // comes and free nothing.
      remaining = std::max(0.0f, remaining - freedSizeAtPath(itemPath));
      // A folder that holds nothing (or only empty files) is cleared at once.
      const float progress = total_ > 0 ? (total_ - remaining) / total_ : 1.0f;
      showProgress(progress);
      // Removal follows the measuring of the item, since a removed item would measure 0 and the
      // progress would not move.
      plat::FileManager::removeItem(itemPath);
    }
  }

  // The view leaves the window but stays held, so a later folderSizeAtPath still writes to its
  // caption.
  if (showProgressView_) showProgressView_->removeFromSuperview();
  plat::net::ImageLoader::sharedInstance().cleanDisk();
}
