// The view side of the image download-and-cache kit: fills an image view
// (or a button's image) from an address through the ImageLoader. The
// placeholder shows at once; the decoded picture replaces it on the main
// loop (before the call returns when the memory cache has it); progress
// and completion are told on the main loop. A newer load into the same
// view cancels the older one, so a reused cell never shows a late
// picture. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"

namespace plat::ui {
class Button;
class ImageView;
class View;
}  // namespace plat::ui

namespace plat::net {

enum ImageViewLoadOptions : unsigned {
  kImageViewRetryFailed = kImageLoadRetryFailed,
  // The placeholder shows only once the load has failed.
  kImageViewDelayPlaceholder = 1u << 8,
};

using ImageViewCompletion = std::function<void(plat::ui::Image::Ptr image, const ImageResult& result)>;

// `loader` null: the shared loader.
std::shared_ptr<ImageLoadOperation> setImageWithURL(plat::ui::ImageView& view, const std::string& url,
                                                    plat::ui::Image::Ptr placeholder = nullptr, unsigned options = 0,
                                                    ImageProgressBlock progress = {},
                                                    ImageViewCompletion completed = {}, ImageLoader* loader = nullptr);
// The same for a button's image in a control state.
std::shared_ptr<ImageLoadOperation> setImageWithURL(plat::ui::Button& button, const std::string& url,
                                                    unsigned state, plat::ui::Image::Ptr placeholder = nullptr,
                                                    unsigned options = 0, ImageViewCompletion completed = {},
                                                    ImageLoader* loader = nullptr);
// Stops the view's load under way (its completion is not called).
void cancelCurrentImageLoad(const plat::ui::View& view);

// The last load started into a view that still lives: its placeholder,
// whether its answer came (a picture or a failure; a cancelled load is
// never answered) and whether it is still on its way (neither answered nor
// cancelled). Read by the host, which tells a placeholder still shown
// after the answer from one shown while the picture is on its way.
struct ImageViewLoadRecord {
  std::string url;
  plat::ui::Image::Ptr placeholder;
  bool answered = false;
  bool gotPicture = false;
  bool underWay = false;
};
std::optional<ImageViewLoadRecord> lastImageLoad(const plat::ui::View& view);
// Whether a load was given this bundle picture (by its name) as its
// placeholder.
bool isLoadPlaceholder(const plat::ui::Image::Ptr& image);

}  // namespace plat::net
