/*
 * Puts downloaded pictures into image views and buttons. Both setImageWithURL forms hand start a
 * small function that places a picture; start cancels the view's earlier load, shows the
 * placeholder unless it is delayed, asks the loader and places the answer when it comes. Two
 * tables keyed by view pointer are shared: the loads under way, which cancelling uses, and the
 * last load of each view, which lastImageLoad reports. Both hold views weakly, so neither keeps
 * one alive.
 */
#include "platform/net/ImageViewLoading.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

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

// A null op drops whatever load the view has; otherwise the entry goes only if it still holds that
// operation, so a late answer to an older load leaves a newer one listed.
void forget(const View* view, const ImageLoadOperation* op) {
  auto& loads = current();
  auto it = loads.find(view);
  if (it != loads.end() && (!op || it->second.operation.get() == op)) loads.erase(it);
}

// The last load of each view, while the view lives.
struct LastViewLoad {
  std::weak_ptr<View> view;
  ImageViewLoadRecord record;
  uint64_t load = 0;
};
std::map<const View*, LastViewLoad>& lastLoads() {
  static std::map<const View*, LastViewLoad> loads;
  return loads;
}

// The names of the bundle pictures given to loads as placeholders.
std::set<std::string>& placeholderNames() {
  static std::set<std::string> names;
  return names;
}

// Keys are bare pointers, and a new view may get the memory of a dead one, so entries of dead
// views must not linger.
void dropExpired() {
  auto& loads = current();
  for (auto it = loads.begin(); it != loads.end();) it = it->second.view.expired() ? loads.erase(it) : std::next(it);
  auto& last = lastLoads();
  for (auto it = last.begin(); it != last.end();) it = it->second.view.expired() ? last.erase(it) : std::next(it);
}

// Starts a load whose picture `show` puts in place.
std::shared_ptr<ImageLoadOperation> start(View& view, const std::string& url, Image::Ptr placeholder, unsigned options,
                                          ImageProgressBlock progress, ImageViewCompletion completed,
                                          ImageLoader* loader, std::function<void(View&, Image::Ptr)> show) {
  cancelCurrentImageLoad(view);
  dropExpired();
  if (!(options & kImageViewDelayPlaceholder)) show(view, placeholder);
  // A view not owned by a shared_ptr gives an empty weak pointer: the load still runs, but no
  // picture is placed and it is not listed for cancelling.
  std::weak_ptr<View> weak = std::static_pointer_cast<View>(view.weak_from_this().lock());
  const View* key = &view;
  // Filled only after loadImage returns, as the completion block is built before the operation
  // exists; an answer during the call finds it null.
  auto slot = std::make_shared<std::shared_ptr<ImageLoadOperation>>();
  auto done = std::make_shared<bool>(false);
  static uint64_t loads = 0;
  // Tells loads into one view apart: if load 7 is answered after load 8 began there, the numbers
  // differ and the record of load 8 stays untouched.
  const uint64_t load = ++loads;
  lastLoads()[key] = {weak, {url, placeholder, false, false}, load};
  if (placeholder && !placeholder->name().empty()) placeholderNames().insert(placeholder->name());
  ImageLoader& l = loader ? *loader : ImageLoader::sharedInstance();
  auto op = l.loadImage(
      url, options & kImageLoadRetryFailed, std::move(progress),
      [weak, key, slot, done, placeholder, options, show, completed, load](const ImageResult& result) {
        *done = true;
        auto v = weak.lock();
        forget(key, slot->get());
        Image::Ptr image;
        if (result.image) image = Image::imageWithData(*result.image);
        // The record of this load, not of a newer one into the same view.
        auto last = lastLoads().find(key);
        if (v && last != lastLoads().end() && last->second.load == load) {
          last->second.record.answered = true;
          last->second.record.gotPicture = image != nullptr;
        }
        // Without the delay option the placeholder is in place already, so a failure needs no
        // second show.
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

std::optional<ImageViewLoadRecord> lastImageLoad(const View& view) {
  auto& last = lastLoads();
  auto it = last.find(&view);
  if (it == last.end() || it->second.view.expired()) return std::nullopt;
  ImageViewLoadRecord record = it->second.record;
  // Only loads under way are kept in the current list, a newer one in
  // place of the older.
  const auto going = current().find(&view);
  // A cancelled load is unanswered but no longer listed, so it reads as neither answered nor under
  // way.
  record.underWay = !record.answered && going != current().end() && !going->second.view.expired();
  return record;
}

// Compares by name, so another image object with the same name counts too.
bool isLoadPlaceholder(const Image::Ptr& image) {
  return image && !image->name().empty() && placeholderNames().count(image->name()) > 0;
}

void cancelCurrentImageLoad(const View& view) {
  auto& loads = current();
  auto it = loads.find(&view);
  if (it == loads.end()) return;
  auto op = it->second.operation;
  // Unlisted before cancel runs, so code reached from there no longer finds the load; the local
  // copy keeps the operation alive for the call.
  loads.erase(it);
  if (op) op->cancel();
}

}  // namespace plat::net
