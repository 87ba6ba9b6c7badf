// ImageLoader: the network side of the image download-and-cache kit.
//
// Fills pictures from addresses: a load answers from the memory cache at
// once, else from the disk cache, else downloads the address once (loads of
// the same address while it is under way share that one download), keeps
// the bytes in memory and on disk and delivers them on the main loop. An
// address whose download failed for good (an error status or bytes that are
// no picture) fails again at once unless the load asks to retry it. The view
// side of the interface layer decodes the bytes and places them. Process-
// wide instance: sharedInstance(); tests make their own over a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/WorkQueue.h"
#include "platform/net/ImageCache.h"

namespace plat::net {

class HttpRequest;

enum ImageLoadOptions : unsigned {
  kImageLoadNoOptions = 0,
  // Try an address again even though it failed before.
  kImageLoadRetryFailed = 1u << 0,
};

enum class ImageCacheType { None, Disk, Memory };

extern const char* const kImageEmptyAddressText;   // "The address is empty"
extern const char* const kImageFailedBeforeText;   // "The address failed before"
extern const char* const kImageNotAPictureText;    // "Downloaded data is not a picture"
extern const char* const kImageBadStatusText;      // "Image request failed with status code "

struct ImageResult {
  ImageBytes image;  // null on failure
  std::optional<std::string> error;
  ImageCacheType cacheType = ImageCacheType::None;
  std::string url;
};

using ImageProgressBlock = std::function<void(int64_t received, int64_t expected)>;
using ImageCompletionBlock = std::function<void(const ImageResult& result)>;

// One caller's load; cancel() drops its blocks (and the download, when no
// other load shares it).
class ImageLoadOperation {
 public:
  void cancel();
  bool isCancelled() const { return cancelled_; }

 private:
  friend class ImageLoader;
  std::function<void()> onCancel_;
  bool cancelled_ = false;
};

class ImageLoader {
 public:
  // Keeps its disk store in `diskFolder`.
  explicit ImageLoader(std::string diskFolder);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  static ImageLoader& sharedInstance();

  // Main thread. A memory hit, an empty address and an address that failed
  // before complete before the call returns; everything else on a later
  // turn of the main loop. Progress comes on the main loop while the
  // download runs.
  std::shared_ptr<ImageLoadOperation> loadImage(const std::string& url, unsigned options,
                                                ImageProgressBlock progress,
                                                ImageCompletionBlock completion);
  // In memory or on disk.
  bool cachedImageExistsForURL(const std::string& url);
  // Drops the memory copies / removes the disk store.
  void clearMemory();
  void clearDisk();
  // Removes the disk copies older than the store's maximum age.
  void cleanDisk();
  ImageCache& imageCache() { return *cache_; }

  // Seconds of silence after which a download fails.
  void setDownloadTimeOut(double seconds) { timeOut_ = seconds; }

 private:
  struct Waiter {
    std::weak_ptr<ImageLoadOperation> operation;
    ImageProgressBlock progress;
    ImageCompletionBlock completion;
  };
  struct Fetch {
    std::vector<std::shared_ptr<Waiter>> waiters;
    std::shared_ptr<HttpRequest> request;
  };
  void lookOnDisk(const std::string& url);
  void download(const std::string& url);
  void finish(const std::string& url, const ImageResult& result);
  void dropWaiter(const std::string& url, const std::shared_ptr<Waiter>& waiter);

  std::shared_ptr<ImageCache> cache_;
  std::shared_ptr<WorkQueue> io_;
  std::map<std::string, Fetch> fetches_;
  std::set<std::string> failed_;
  double timeOut_ = 15;
  // Guards callbacks that outlive the loader.
  std::shared_ptr<bool> alive_;
};

}  // namespace plat::net
