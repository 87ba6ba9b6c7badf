// ImageCache: the memory and disk store of the image download-and-cache
// kit. Pictures are kept as their encoded bytes (decoding is the view
// side's job), in memory up to a byte limit (least recently used go first)
// and on disk, one file per address under the kit's folder in
// Library/Caches. Owned by an ImageLoader; used on the main thread, disk
// reads and writes may run on its IO queue.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::net {

using ImageBytes = std::shared_ptr<const std::vector<uint8_t>>;

class ImageCache {
 public:
  explicit ImageCache(std::string diskFolder, size_t memoryLimitBytes = 32u << 20);

  ImageBytes imageFromMemory(const std::string& key);
  // Reads the disk copy (and keeps it in memory); null when there is none.
  ImageBytes imageFromDisk(const std::string& key);
  void storeInMemory(const std::string& key, ImageBytes image);
  // Writes the disk copy whole (beside the file, then renamed).
  bool storeOnDisk(const std::string& key, const ImageBytes& image);
  bool diskImageExists(const std::string& key) const;
  bool memoryImageExists(const std::string& key);

  void clearMemory();
  // Removes every file of the disk store.
  void clearDisk();
  // Removes the files of the disk store last written longer ago than
  // `maxAgeSeconds` (by plat::Clock's wall time); the rest stay.
  static constexpr double kDefaultMaxCacheAgeSeconds = 7 * 24 * 3600;
  void cleanDisk(double maxAgeSeconds = kDefaultMaxCacheAgeSeconds);

  // The file of `key`: the folder and the MD5 of the key in hexadecimal.
  std::string cachePathForKey(const std::string& key) const;
  const std::string& diskFolder() const { return folder_; }
  size_t memoryBytes();

 private:
  void trimLocked();
  std::string folder_;
  size_t limit_;
  std::mutex mutex_;
  std::list<std::string> order_;  // most recently used first
  struct Entry {
    ImageBytes image;
    std::list<std::string>::iterator position;
  };
  std::unordered_map<std::string, Entry> memory_;
  size_t bytes_ = 0;
};

// True when `data` begins like a picture file (JPEG, PNG, GIF, WebP, BMP,
// TIFF or HEIF).
bool looksLikeImage(const std::vector<uint8_t>& data);

}  // namespace plat::net
