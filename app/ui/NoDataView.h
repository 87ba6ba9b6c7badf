// NoDataView: what an empty list shows in its place: the "HomeHat"
// picture and one or two centred lines of text on white. Owned by the
// screen that shows it; main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class NoDataView : public plat::ui::View {
 public:
  // A nil or empty second text leaves the second line hidden.
  NoDataView(const std::string& text, const std::optional<std::string>& secondtext);

  std::shared_ptr<plat::ui::ImageView> imageView() const { return image_; }
  std::shared_ptr<plat::ui::Label> firstLabel() const { return first_; }
  std::shared_ptr<plat::ui::Label> secondLabel() const { return second_; }

 private:
  std::shared_ptr<plat::ui::ImageView> image_;
  std::shared_ptr<plat::ui::Label> first_;
  std::shared_ptr<plat::ui::Label> second_;
};
