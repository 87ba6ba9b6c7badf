/*
 * Keeps encoded pictures in memory under a byte limit and on disk as one file per key. A disk hit
 * is also put into memory, while storing in memory and storing on disk are separate calls. The
 * map, the recency list and the byte total describe the same set of entries and change together
 * under one mutex. The disk methods do their file work without holding that mutex.
 */
#include "platform/net/ImageCache.h"

#include <mbedtls/md5.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Clock.h"
#include "platform/FileManager.h"

namespace plat::net {

ImageCache::ImageCache(std::string diskFolder, size_t memoryLimitBytes)
    : folder_(std::move(diskFolder)), limit_(memoryLimitBytes) {}

std::string ImageCache::cachePathForKey(const std::string& key) const {
  unsigned char digest[16];
  mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  // Each byte becomes two digits, high half first, so 0xA7 gives "a7" and the name is 32
  // characters long. Slashes or great length in a key therefore never reach the file system.
  for (unsigned char b : digest) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return (std::filesystem::path(folder_) / name).string();
}

ImageBytes ImageCache::imageFromMemory(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = memory_.find(key);
  if (it == memory_.end()) return nullptr;
  // splice relinks the node without copying it, so the position stored in the entry stays valid.
  order_.splice(order_.begin(), order_, it->second.position);
  return it->second.image;
}

bool ImageCache::memoryImageExists(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_.count(key) != 0;
}

void ImageCache::storeInMemory(const std::string& key, ImageBytes image) {
  if (!image) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = memory_.find(key);
  if (it != memory_.end()) {
    // An older picture under the same key leaves the total first; otherwise its bytes would count
    // for good and shrink the room for others.
    bytes_ -= it->second.image->size();
    order_.erase(it->second.position);
    memory_.erase(it);
  }
  order_.push_front(key);
  // The size is read before the pointer is moved into the entry, and the key is already at the
  // front of the list because the entry stores that position.
  bytes_ += image->size();
  memory_.emplace(key, Entry{std::move(image), order_.begin()});
  trimLocked();
}

void ImageCache::trimLocked() {
  // The newest entry stays even when it alone is over the limit.
  while (bytes_ > limit_ && order_.size() > 1) {
    // This refers to the list's own string, so the list node goes last. With a limit of 100 and
    // sizes 60, 50 and 30 from newest to oldest, the total of 140 drops to 110, then to 60.
    const std::string& oldest = order_.back();
    auto it = memory_.find(oldest);
    bytes_ -= it->second.image->size();
    memory_.erase(it);
    order_.pop_back();
  }
}

size_t ImageCache::memoryBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

ImageBytes ImageCache::imageFromDisk(const std::string& key) {
  std::ifstream in(cachePathForKey(key), std::ios::binary);
  if (!in) return nullptr;
  auto data = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return nullptr;
  ImageBytes image = std::move(data);
  // The lock is taken only in here, after the file has been read, so a slow disk does not hold up
  // memory lookups.
  storeInMemory(key, image);
  return image;
}

bool ImageCache::storeOnDisk(const std::string& key, const ImageBytes& image) {
  if (!image) return false;
  // The folder is made (a link in its place replaced) and the picture
  // replaces its file whole: nothing is written through a link, so no
  // picture lands outside the data folder.
  if (!FileManager::createDirectory(folder_, true)) return false;
  return FileManager::writeAtomically(cachePathForKey(key), *image);
}

bool ImageCache::diskImageExists(const std::string& key) const {
  std::error_code ec;
  // The error_code form makes a missing or unreadable path answer false instead of throwing.
  return std::filesystem::is_regular_file(cachePathForKey(key), ec);
}

void ImageCache::clearMemory() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Callers that still hold a picture keep it, as its bytes are shared.
  memory_.clear();
  order_.clear();
  bytes_ = 0;
}

void ImageCache::clearDisk() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  FileManager::createDirectory(folder_, true);
}

void ImageCache::cleanDisk(double maxAgeSeconds) {
  const std::optional<std::vector<std::string>> names = FileManager::contentsOfDirectory(folder_);
  if (!names) return;
  // The cut-off is the present wall time less the age; the default of 7 days is 604800 seconds. A
  // file written exactly at the cut-off stays.
  const WallTime oldest =
      Clock::current().wallNow() -
      std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(maxAgeSeconds));
  for (const std::string& name : *names) {
    const std::string path = folder_ + "/" + name;
    const std::optional<FileAttributes> attributes = FileManager::attributesOfItem(path);
    if (attributes && !attributes->isDirectory && attributes->modificationDate < oldest) {
      FileManager::removeItem(path);
    }
  }
}

bool looksLikeImage(const std::vector<uint8_t>& d) {
  auto starts = [&](const char* magic, size_t n, size_t at = 0) {
    // The length is checked before the comparison, so data shorter than a signature is never read
    // past its end. Explicit lengths let signatures contain zero bytes, and the offset skips the
    // four size bytes in front of "WEBP" and "ftyp".
    return d.size() >= at + n && std::memcmp(d.data() + at, magic, n) == 0;
  };
  return starts("\xFF\xD8\xFF", 3) ||                        // JPEG
         starts("\x89PNG\r\n\x1A\n", 8) ||                   // PNG
         starts("GIF87a", 6) || starts("GIF89a", 6) ||       // GIF
         (starts("RIFF", 4) && starts("WEBP", 4, 8)) ||      // WebP
         starts("BM", 2) ||                                  // BMP
         starts("II*\0", 4) || starts("MM\0*", 4) ||         // TIFF
         (starts("ftyp", 4, 4) && (starts("heic", 4, 8) || starts("heix", 4, 8) ||
                                   starts("mif1", 4, 8) || starts("msf1", 4, 8)));  // HEIF
}

}  // namespace plat::net
