#include "app/ui/NoDataView.h"

#include "app/core/ToolObject.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kNoDataPicture = "HomeHat";
constexpr const char* kTextColour = "#5A5A5A";
constexpr double kTop = 64;
constexpr double kLineHeight = 14;

std::shared_ptr<plat::ui::Label> line(const std::string& text, double top, double width) {
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect{{0, top}, {width, kLineHeight}});
  label->setFont(plat::ui::Font::systemFontOfSize(13));
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setTextColor(ToolObject::colorWithHexString(kTextColour).value_or(plat::ui::Color::clearColor()));
  label->setText(text);
  return label;
}
}  // namespace

NoDataView::NoDataView(const std::string& text, const std::optional<std::string>& secondtext)
    : plat::ui::View(plat::ui::Rect{{0, kTop}, plat::ui::Screen::mainScreen().bounds().size}) {
  const double width = plat::ui::Screen::mainScreen().bounds().size.width;
  setBackgroundColor(plat::ui::Color::whiteColor());
  image_ = std::make_shared<plat::ui::ImageView>(plat::ui::Rect{{width / 2 - 39.75, 100.5}, {79.5, 52}});
  image_->setImage(plat::ui::Image::imageNamed(kNoDataPicture));
  addSubview(image_);
  first_ = line(text, ToolObject::getbottom(*image_) + 20.5, width);
  addSubview(first_);
  second_ = line(secondtext.value_or(""), ToolObject::getbottom(*first_) + 16.5, width);
  second_->setHidden(!secondtext || secondtext->empty());
  addSubview(second_);
}
