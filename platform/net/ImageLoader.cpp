/*
 * Answers picture loads from memory, then disk, then the network. Loads of one address gather as
 * waiters in a single entry of fetches_, which lasts from the first load until finish() delivers
 * or the last waiter cancels. Disk work runs on the io queue and posts back to the main loop,
 * where fetches_ and failed_ are used without a lock. Each callback that comes back later checks
 * the alive_ flag before touching the loader.
 */
#include "platform/net/ImageLoader.h"

#include <filesystem>

#include "platform/MainLoop.h"
#include "platform/AppPaths.h"
#include "platform/net/HttpRequest.h"

namespace plat::net {

const char* const kImageEmptyAddressText = "The address is empty";
const char* const kImageFailedBeforeText = "The address failed before";
const char* const kImageNotAPictureText = "Downloaded data is not a picture";
const char* const kImageBadStatusText = "Image request failed with status code ";

namespace {
constexpr const char* kImageCacheFolderName = "ImageCache";
}  // namespace

void ImageLoadOperation::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // The callback is moved out first, so the operation no longer holds it while it runs, and a
  // repeated cancel() finds the flag set and returns.
  auto onCancel = std::move(onCancel_);
  onCancel_ = nullptr;
  if (onCancel) onCancel();
}

ImageLoader::ImageLoader(std::string diskFolder)
    : cache_(std::make_shared<ImageCache>(std::move(diskFolder))),
      io_(std::make_shared<WorkQueue>("plat.imageio")),
      alive_(std::make_shared<bool>(true)) {}

// The flag drops first, so callbacks already posted to the main loop return without using the
// destroyed loader. Cancelling a request drops its blocks without calling them, so fetches_ does
// not change during the loop.
ImageLoader::~ImageLoader() {
  *alive_ = false;
  for (auto& [url, fetch] : fetches_) {
    if (fetch.request) fetch.request->cancel();
  }
  io_->drain();
}

ImageLoader& ImageLoader::sharedInstance() {
  // Made on first use and never deleted, so the destructor does not run for it when the process
  // exits.
  static ImageLoader* loader =
      new ImageLoader((std::filesystem::path(AppPaths::caches()) / kImageCacheFolderName).string());
  return *loader;
}

std::shared_ptr<ImageLoadOperation> ImageLoader::loadImage(const std::string& url,
                                                           unsigned options,
                                                           ImageProgressBlock progress,
                                                           ImageCompletionBlock completion) {
  auto operation = std::make_shared<ImageLoadOperation>();
  // Completes before loadImage() returns. The operation it hands back has no cancel callback, so
  // cancelling it merely sets its flag.
  auto failNow = [&](const char* text) {
    ImageResult result;
    result.error = text;
    result.url = url;
    if (completion) completion(result);
    return operation;
  };
  if (url.empty()) return failNow(kImageEmptyAddressText);
  if ((options & kImageLoadRetryFailed) == 0 && failed_.count(url)) {
    return failNow(kImageFailedBeforeText);
  }
  if (ImageBytes image = cache_->imageFromMemory(url)) {
    ImageResult result;
    result.image = std::move(image);
    result.cacheType = ImageCacheType::Memory;
    result.url = url;
    if (completion) completion(result);
    return operation;
  }
  auto waiter = std::make_shared<Waiter>();
  waiter->operation = operation;
  waiter->progress = std::move(progress);
  waiter->completion = std::move(completion);
  std::weak_ptr<bool> alive = alive_;
  // Operation and waiter refer to each other weakly, so neither keeps the other alive. A caller
  // may let go of the operation and still get its completion, because the waiter is owned by
  // fetches_.
  operation->onCancel_ = [this, alive, url, weakWaiter = std::weak_ptr<Waiter>(waiter)] {
    auto live = alive.lock();
    auto w = weakWaiter.lock();
    if (live && *live && w) dropWaiter(url, w);
  };
  // Must be read before the next line, which creates the entry. The first load of an address sees
  // 0 and starts the disk lookup; a second one sees 1 and just joins the waiters.
  const bool started = fetches_.count(url) != 0;
  fetches_[url].waiters.push_back(std::move(waiter));
  if (!started) lookOnDisk(url);
  return operation;
}

void ImageLoader::lookOnDisk(const std::string& url) {
  std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<ImageCache> cache = cache_;
  // The worker uses its own reference to the cache and leaves the loader alone; members are
  // touched only after the return to the main loop.
  io_->async([this, alive, cache, url] {
    ImageBytes image = cache->imageFromDisk(url);
    postToMain([this, alive, url, image] {
      auto live = alive.lock();
      if (!live || !*live) return;
      if (!fetches_.count(url)) return;  // every waiter cancelled meanwhile
      if (image) {
        ImageResult result;
        result.image = image;
        result.cacheType = ImageCacheType::Disk;
        result.url = url;
        finish(url, result);
      } else {
        download(url);
      }
    });
  });
}

void ImageLoader::download(const std::string& url) {
  auto request = HttpRequest::requestWithURL(url);
  request->setTimeOutSeconds(timeOut_);
  std::weak_ptr<bool> alive = alive_;
  request->setBytesReceivedBlock([this, alive, url](HttpRequest&, int64_t received,
                                                    int64_t expected) {
    auto live = alive.lock();
    if (!live || !*live) return;
    auto it = fetches_.find(url);
    if (it == fetches_.end()) return;
    // Iterates over a copy, because a progress block may cancel a load or start another for this
    // address and so change the stored list.
    auto waiters = it->second.waiters;
    for (auto& waiter : waiters) {
      if (waiter->progress) waiter->progress(received, expected);
    }
  });
  request->setCompletionBlock([this, alive, url](HttpRequest& r) {
    auto live = alive.lock();
    if (!live || !*live) return;
    ImageResult result;
    result.url = url;
    const int status = r.responseStatusCode();
    // An answer of any status arrives in the completion block, so error statuses are sorted out
    // here: a 404 gives the status text ending in "404".
    if (status < 200 || status > 299) {
      result.error = kImageBadStatusText + std::to_string(status);
    } else if (!looksLikeImage(r.responseData())) {
      result.error = kImageNotAPictureText;
    } else {
      // One copy of the body is shared by the memory cache, the disk write and the result.
      auto image = std::make_shared<const std::vector<uint8_t>>(r.responseData());
      cache_->storeInMemory(url, image);
      std::shared_ptr<ImageCache> cache = cache_;
      // Delivery does not wait for the disk write, and the task captures the cache rather than the
      // loader.
      io_->async([cache, url, image] { cache->storeOnDisk(url, image); });
      result.image = image;
    }
    // An answer that is no picture fails for good; the loader does not ask
    // again unless told to.
    if (result.error) failed_.insert(url);
    else failed_.erase(url);
    finish(url, result);
  });
  request->setFailedBlock([this, alive, url](HttpRequest& r) {
    auto live = alive.lock();
    if (!live || !*live) return;
    // No answer (no connection, a time-out): worth trying again later.
    ImageResult result;
    result.url = url;
    // failed_ is left alone on this path, so the next plain load of the address goes out again.
    result.error = r.error() ? r.error()->description : kHttpConnectionFailureText;
    finish(url, result);
  });
  // Stored before the start, so that dropWaiter() and the destructor can reach the request to
  // cancel it.
  fetches_[url].request = request;
  request->startAsynchronous();
}

void ImageLoader::finish(const std::string& url, const ImageResult& result) {
  auto it = fetches_.find(url);
  if (it == fetches_.end()) return;
  std::vector<std::shared_ptr<Waiter>> waiters = std::move(it->second.waiters);
  // The entry goes before any completion runs, so a completion that loads the same address again
  // does not join a fetch that is already over. This may release the loader's reference to the
  // request whose block is running; deliverResult() holds its own until that block returns.
  fetches_.erase(it);
  for (auto& waiter : waiters) {
    auto operation = waiter->operation.lock();
    // The load is over, so a later cancel() has nothing to drop.
    if (operation) operation->onCancel_ = nullptr;
    if (waiter->completion) waiter->completion(result);
  }
}

void ImageLoader::dropWaiter(const std::string& url, const std::shared_ptr<Waiter>& waiter) {
  auto it = fetches_.find(url);
  if (it == fetches_.end()) return;
  auto& waiters = it->second.waiters;
  waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
  // Others still wait, so the download goes on: of two loads sharing it, cancelling one changes
  // nothing for the other.
  if (!waiters.empty()) return;
  // There is no request yet while the disk lookup runs. Erasing the entry is then enough, as the
  // lookup's result finds no fetch and stops.
  if (it->second.request) it->second.request->cancel();
  fetches_.erase(it);
}

bool ImageLoader::cachedImageExistsForURL(const std::string& url) {
  // Memory is asked first, which spares the disk check on a hit. That disk check runs on the
  // calling thread.
  return cache_->memoryImageExists(url) || cache_->diskImageExists(url);
}

// Addresses in failed_ are not forgotten here or in clearDisk(); only a successful download takes
// one out.
void ImageLoader::clearMemory() { cache_->clearMemory(); }

void ImageLoader::clearDisk() {
  std::shared_ptr<ImageCache> cache = cache_;
  // After every disk write already queued.
  io_->sync([cache] { cache->clearDisk(); });
}

void ImageLoader::cleanDisk() {
  std::shared_ptr<ImageCache> cache = cache_;
  // Uses the cache's default age and waits for the work to end. Copies in memory stay, whatever
  // their age.
  io_->sync([cache] { cache->cleanDisk(); });
}

}  // namespace plat::net
