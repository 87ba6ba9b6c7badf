/*
 * Turns a settings item into a table cell and carries out the item's tap. cellForItem takes a cell
 * from the table's reuse pool or makes one; only a new cell gets content from an interface file,
 * while setItem then refreshes the texts and the accessory on both. The accessory views are made
 * on first use and kept by the cell, so a reused cell can change from one kind of item to another.
 * selectItem works from the item alone and needs no cell.
 */
#include "app/ui/HLSettingCell.h"

#include <random>

#include "app/core/BaseViewController.h"
#include "app/core/NotificationUtil.h"
#include "app/course/UserTagsModel.h"
#include "app/profile/UserInfoView.h"
#include "app/ui/AvatarViews.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/SimpleCellModel.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace settingcell {
constexpr double kTagFontSize = 12;

// The engine is seeded once and kept between calls without a lock, so calls must stay on one
// thread. Drawing the three bytes in separate statements fixes their order, which the arguments of
// a single call would not.
plat::ui::Color randomColor() {
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<int> byte(0, 255);
  const int r = byte(engine);
  const int g = byte(engine);
  const int b = byte(engine);
  return plat::ui::Color::fromBytes(r, g, b);
}
}  // namespace settingcell

HLSettingCell::HLSettingCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setUpBg();
  setSubViews();
}

void HLSettingCell::setUpBg() {
  auto bg = std::make_shared<plat::ui::View>();
  bg->setBackgroundColor(plat::ui::Color::whiteColor());
  setBackgroundView(bg);
  auto selectedBg = std::make_shared<plat::ui::View>();
  selectedBg->setBackgroundColor(plat::ui::Color::fromBytes(237, 233, 218));
  setSelectedBackgroundView(selectedBg);
}

void HLSettingCell::setSubViews() {
  textLabel()->setBackgroundColor(plat::ui::Color::clearColor());
  textLabel()->setFont(plat::ui::Font::systemFontOfSize(12));
  if (auto detail = detailTextLabel()) detail->setBackgroundColor(plat::ui::Color::clearColor());
}

// Walks the tags from left to right; `x` is the right edge of the last tag placed and starts at
// 10, so the first tag lands at 20. With a width of 320 and two tags of 140 by 15, the first sits
// at (20, 10) and moves `x` to 160. The second would need 160 + 10 + 140 + 30 = 340, so it goes to
// (20, 35). The result has one frame for each size, in the same order.
std::vector<plat::ui::Rect> HLSettingCell::tagFrames(const std::vector<plat::ui::Size>& sizes, double width) {
  std::vector<plat::ui::Rect> frames;
  double x = 10;
  double y = 10;
  for (const plat::ui::Size& s : sizes) {
    double left = x + 10;
    // A tag stays on the line only when at least 30 points remain to the right of it. One wider
    // than the whole row also gets a new line, at its full width.
    if (x + 10 + s.width + 20 + 10 > width) {
      y = y + 10 + s.height;
      left = 20;
    }
    frames.push_back({{left, y}, s});
    x = left + s.width;
  }
  return frames;
}

std::shared_ptr<HLSettingCell> HLSettingCell::cellWithTableView(plat::ui::TableView& tableView,
                                                                const std::string& identifier,
                                                                const std::string& nibName,
                                                                const HLSettingItem::Records& modelArray) {
  // A cell from the pool is returned before the file name and records are looked at. A pooled cell
  // of another class fails the cast and counts as none.
  if (auto reused = std::dynamic_pointer_cast<HLSettingCell>(tableView.dequeueReusableCellWithIdentifier(identifier))) {
    return reused;
  }
  auto cell = std::make_shared<HLSettingCell>(plat::ui::TableViewCellStyle::Value1, identifier);
  if (!nibName.empty()) cell->addCustomContent(nibName, modelArray);
  return cell;
}

// Chooses by the class of the loaded view, not by the file's name. A failed load or a class not
// listed here leaves the cell without custom content. For the two user views, an empty list or a
// first record of another class reaches setUserModel as null.
void HLSettingCell::addCustomContent(const std::string& nibName, const HLSettingItem::Records& modelArray) {
  auto v = plat::ui::InterfaceFiles::shared().loadLast(nibName);
  if (!v) return;
  const std::shared_ptr<plat::Record> first = modelArray.empty() ? nullptr : modelArray.front();
  if (auto info = std::dynamic_pointer_cast<UserInfoView>(v)) {
    info->setUserModel(std::dynamic_pointer_cast<UserModel>(first));
  } else if (auto status = std::dynamic_pointer_cast<OnlineStatusView>(v)) {
    status->setUserModel(std::dynamic_pointer_cast<UserModel>(first));
  } else if (std::dynamic_pointer_cast<UserTagsView>(v)) {
    // The texts are measured in the same font that the buttons get below; a different one would
    // make the frames too small or too large.
    const plat::ui::Font font = plat::ui::Font::systemFontOfSize(settingcell::kTagFontSize);
    std::vector<std::string> texts;
    std::vector<plat::ui::Size> sizes;
    for (const auto& record : modelArray) {
      auto tag = std::dynamic_pointer_cast<UserTagsModel>(record);
      // A record of another class still takes a place, with an empty title, so that texts, sizes
      // and frames share one index.
      texts.push_back(tag ? tag->value() : std::string());
      sizes.push_back(NSStringUtils::sizeWithFont(texts.back(), font));
    }
    const auto frames = tagFrames(sizes, plat::ui::Screen::mainScreen().bounds().width());
    for (size_t i = 0; i < frames.size(); ++i) {
      auto button = std::make_shared<plat::ui::Button>(frames[i]);
      button->setTitle(texts[i], plat::ui::kControlStateNormal);
      button->titleLabel()->setFont(font);
      button->setBackgroundColor(settingcell::randomColor());
      addSubview(button);
      customViews_.push_back(button);
    }
    // Leaving here keeps the loaded tags view out of the cell: it only selected this branch, and
    // the buttons are already added.
    return;
  } else if (auto avatar = std::dynamic_pointer_cast<UserAvatarItem>(v)) {
    if (auto row = std::dynamic_pointer_cast<SimpleCellModel>(first)) {
      if (auto caption = avatar->leftText()) caption->setText(row->leftText);
      avatar->setAvatarURL(row->cellValue);
    }
  } else {
    return;
  }
  addSubview(v);
  customViews_.push_back(v);
}

// The item is stored first because both steps read it from the field. A null item leaves the texts
// and icon as they were and clears the accessory.
void HLSettingCell::setItem(std::shared_ptr<HLSettingItem> item) {
  item_ = std::move(item);
  setUpData();
  setUpAccessoryView();
}

void HLSettingCell::setUpData() {
  if (!item_) return;
  if (!item_->icon().empty()) imageView()->setImage(plat::ui::Image::imageNamed(item_->icon()));
  textLabel()->setText(item_->title());
  if (auto detail = detailTextLabel()) detail->setText(item_->subTitle());
}

// Each branch sets both the accessory and the selection style, because a reused cell arrives with
// those of its last item. A null item fails all three casts and ends in the last branch.
void HLSettingCell::setUpAccessoryView() {
  if (std::dynamic_pointer_cast<HLSettingArrowItem>(item_)) {
    setAccessoryView(imgView());
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Default);
  } else if (std::dynamic_pointer_cast<HLSettingSwitchItem>(item_)) {
    setAccessoryView(switchView());
    // A switch row does not highlight, as the switch itself takes the touch.
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  } else if (auto label = std::dynamic_pointer_cast<HLSettingLabelItem>(item_)) {
    auto view = labelView();
    view->setText(label->text());
    view->setFont(plat::ui::Font::systemFontOfSize(12));
    setAccessoryView(view);
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Default);
  } else {
    setAccessoryView(nullptr);
    setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Default);
  }
}

std::shared_ptr<plat::ui::ImageView> HLSettingCell::imgView() {
  if (!imgView_) imgView_ = plat::ui::make<plat::ui::ImageView>(plat::ui::Image::imageNamed("CellArrow"));
  return imgView_;
}

std::shared_ptr<plat::ui::Switch> HLSettingCell::switchView() {
  if (!switchView_) switchView_ = std::make_shared<plat::ui::Switch>();
  return switchView_;
}

// Size, colour and alignment are set only when the label is made here; a label given through
// setLabelView keeps its own. Text and font are set again for each label item.
std::shared_ptr<plat::ui::Label> HLSettingCell::labelView() {
  if (!labelView_) {
    labelView_ = std::make_shared<plat::ui::Label>();
    labelView_->setBounds({{0, 0}, {100, 44}});
    labelView_->setTextColor(plat::ui::Color::redColor());
    labelView_->setTextAlignment(plat::ui::TextAlignment::Right);
  }
  return labelView_;
}

// A rect at x 0 with width 320 becomes x -10 with width 340, so its right edge moves from 320 to
// 330. Passing a cell's present frame back in widens it once more.
void HLSettingCell::setFrame(const plat::ui::Rect& rect) {
  plat::ui::Rect wide = rect;
  wide.origin.x -= 10;
  wide.size.width += 20;
  plat::ui::TableViewCell::setFrame(wide);
}

void HLSettingCell::sendNoti(const plat::ui::View& sender) {
  Json::Value info(Json::objectValue);
  info["error"] = "10001";
  // The cast makes the tag match the width that %ld reads.
  NotificationUtil::postNotification(plat::text::format("%ld", static_cast<long>(sender.tag())), {}, info);
}

// A null item still gives a cell: it asks for no interface file, passes no records and ends
// without an accessory.
std::shared_ptr<HLSettingCell> HLSettingCell::cellForItem(plat::ui::TableView& tableView,
                                                          const std::shared_ptr<HLSettingItem>& item) {
  auto cell = cellWithTableView(tableView, "cell", item ? item->nibName() : std::string(),
                                item ? item->modelArray() : HLSettingItem::Records{});
  cell->setItem(item);
  cell->setClipsToBounds(true);
  return cell;
}

// An option wins over a screen, so an arrow item that has both runs the option and pushes nothing.
// Plain and switch items without an option leave `screenClass` empty, and the tap does nothing.
void HLSettingCell::selectItem(const std::shared_ptr<HLSettingItem>& item, BaseViewController& host) {
  if (!item) return;
  if (item->option()) {
    item->option()();
    return;
  }
  HLSettingItem::ScreenClass screenClass;
  if (auto arrow = std::dynamic_pointer_cast<HLSettingArrowItem>(item)) screenClass = arrow->destVcClass();
  if (auto label = std::dynamic_pointer_cast<HLSettingLabelItem>(item)) screenClass = label->destVcClass();
  if (!screenClass) return;
  // The screen is made anew for each tap, and it may come back null. Its title is set before the
  // push, so it is in place when the screen appears.
  auto screen = screenClass();
  if (!screen) return;
  screen->setTitle(item->title());
  host.pushViewController(screen, true);
}
