#include "app/feed/BQDynamicCell.h"

#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace dynamiccell {
constexpr double kInset = 10;
constexpr double kLineHeight = 20;
}  // namespace dynamiccell

BQDynamicCell::BQDynamicCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseTableViewCell(style, reuseIdentifier) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  const double width = ui::Screen::mainScreen().bounds().width();
  setFrame({{0, 0}, {width, kRowHeight}});
  const auto grey = ToolObject::colorWithHexString("#5A5A5A").value_or(ui::Color::blackColor());
  nameLabel_ = std::make_shared<ui::Label>(ui::Rect{{kInset, kInset}, {width - 2 * kInset, kLineHeight}});
  nameLabel_->setFont(ui::Font::boldSystemFontOfSize(13));
  nameLabel_->setTextColor(grey);
  contentView()->addSubview(nameLabel_);
  textLine_ = std::make_shared<ui::Label>(
      ui::Rect{{kInset, kInset + kLineHeight}, {width - 2 * kInset, kLineHeight}});
  textLine_->setFont(ui::Font::systemFontOfSize(13));
  textLine_->setTextColor(grey);
  contentView()->addSubview(textLine_);
}

double BQDynamicCell::heightForContent(const BQDynamicModel&) { return kRowHeight; }

void BQDynamicCell::setModel(std::shared_ptr<BQDynamicModel> model) {
  model_ = std::move(model);
  nameLabel_->setText(model_ ? model_->nickname : std::string());
  textLine_->setText(model_ ? model_->msg : std::string());
}
