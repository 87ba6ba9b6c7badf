#include "platform/net/ImageViewLoading.h"

#include <map>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace plat::net {

namespace {
using plat::ui::Image;
using plat::ui::View;

// The load under way for each view.
struct Current {
  std::weak_ptr<View> view;
  std::shared_ptr<ImageLoadOperation> operation;
};
std::map<const View*, Current>& current() {
  static std::map<const View*, Current> loads;
  return loads;
}

void forget(const View* view, const ImageLoadOperation* op) {
  auto& loads = current();
  auto it = loads.find(view);
  if (it != loads.end() && (!op || it->second.operation.get() == op)) loads.erase(it);
}

void dropExpired() {
  auto& loads = current();
  for (auto it = loads.begin(); it != loads.end();) it = it->second.view.expired() ? loads.erase(it) : std::next(it);
}

// Starts a load whose picture `show` puts in place.
std::shared_ptr<ImageLoadOperation> start(View& view, const std::string& url, Image::Ptr placeholder, unsigned options,
                                          ImageProgressBlock progress, ImageViewCompletion completed,
                                          ImageLoader* loader, std::function<void(View&, Image::Ptr)> show) {
  cancelCurrentImageLoad(view);
  dropExpired();
  if (!(options & kImageViewDelayPlaceholder)) show(view, placeholder);
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(view.weak_from_this().lock());
  const View* key = &view;
  auto slot = std::make_shared<std::shared_ptr<ImageLoadOperation>>();
  auto done = std::make_shared<bool>(false);
  ImageLoader& l = loader ? *loader : ImageLoader::sharedInstance();
  auto op = l.loadImage(
      url, options & kImageLoadRetryFailed, std::move(progress),
      [weak, key, slot, done, placeholder, options, show, completed](const ImageResult& result) {
        *done = true;
        auto v = weak.lock();
        forget(key, slot->get());
        Image::Ptr image;
        if (result.image) image = Image::imageWithData(*result.image);
        if (v) {
          if (image) show(*v, image);
          else if (options & kImageViewDelayPlaceholder) show(*v, placeholder);
        }
        if (completed) completed(image, result);
      });
  *slot = op;
  // A memory hit has finished already; only loads under way are kept.
  if (op && !*done && !weak.expired()) current()[key] = {weak, op};
  return op;
}
}  // namespace

std::shared_ptr<ImageLoadOperation> setImageWithURL(plat::ui::ImageView& view, const std::string& url,
                                                    Image::Ptr placeholder, unsigned options,
                                                    ImageProgressBlock progress, ImageViewCompletion completed,
                                                    ImageLoader* loader) {
  return start(view, url, std::move(placeholder), options, std::move(progress), std::move(completed), loader,
               [](View& v, Image::Ptr image) { static_cast<plat::ui::ImageView&>(v).setImage(std::move(image)); });
}

std::shared_ptr<ImageLoadOperation> setImageWithURL(plat::ui::Button& button, const std::string& url, unsigned state,
                                                    Image::Ptr placeholder, unsigned options,
                                                    ImageViewCompletion completed, ImageLoader* loader) {
  return start(button, url, std::move(placeholder), options, {}, std::move(completed), loader,
               [state](View& v, Image::Ptr image) { static_cast<plat::ui::Button&>(v).setImage(std::move(image), state); });
}

void cancelCurrentImageLoad(const View& view) {
  auto& loads = current();
  auto it = loads.find(&view);
  if (it == loads.end()) return;
  auto op = it->second.operation;
  loads.erase(it);
  if (op) op->cancel();
}

}  // namespace plat::net
