/*
 * Lists the choices the server returns for one theme level and stores the tapped one in the shared
 * filterModel, which both the row drawing and the tap handling use. Loading the view empties the
 * list and sends the request; the reply goes through rowsFromAnswer into array_, and a table
 * reload then builds the cells from it. Row positions and array_ positions are the same, with
 * position 0 kept for the "不限" entry. A tap changes the filter first and then leaves the screen
 * through right().
 */
#include "app/course/selectdirectionViewController.h"

#include "app/account/UserMgr.h"
#include "app/core/ToolObject.h"
#include "app/home/find/filterModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/ConsoleLog.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace directionchoice {
namespace ui = plat::ui;
// Used both to ask the table for a reusable cell and to create a new one; the two must match or no
// cell would be reused.
constexpr const char* kCellIdentifier = "desCell";
constexpr const char* kIdKey = "id";
constexpr const char* kNameKey = "name";
constexpr const char* kLevelKey = "level";
constexpr const char* kLevel = "2";
constexpr const char* kTextColour = "#5A5A5A";
constexpr const char* kLoadFailedLog = "教学方向加载失败";
constexpr double kFontSize = 13;
constexpr double kBorderWidth = 0.25;
constexpr double kImageRight = 42;
constexpr double kImageTop = 8.5;
}  // namespace directionchoice

desCell::desCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  using namespace directionchoice;
  const double width = ui::Screen::mainScreen().bounds().width();
  // The x position comes from the screen's width, not the cell's: on a 375-point screen the image
  // starts at 333 and ends at 354, 21 points from the edge.
  imgselect_ = std::make_shared<ui::ImageView>(ui::Rect(width - kImageRight, kImageTop, kSide, kSide));
  contentView()->addSubview(imgselect_);
  // Must follow the creation of imgselect_, because setselect writes through that pointer.
  setselect(true);
}

// The flag and the picture change together here, so isSelect() agrees with the image on show.
void desCell::setselect(bool selected) {
  selected_ = selected;
  imgselect_->setImage(plat::ui::Image::imageNamed(selected ? kSelectedImage : kUnselectedImage));
}

void selectdirectionViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // The table has no rows at all, not even "不限", until an accepted answer fills the array.
  array_.clear();
  if (tableview_) {
    tableview_->setBackgroundColor(plat::ui::Color::clearColor());
    tableview_->setBackgroundView(nullptr);
  }
  loadhttpdata();
}

void selectdirectionViewController::loadhttpdata() {
  using namespace directionchoice;
  Json::Value params(Json::objectValue);
  params[kLevelKey] = kLevel;
  // The reply handler holds the screen weakly, so a request under way does not keep it alive; a
  // reply that comes after the screen is gone is dropped. shared_from_this() needs the controller
  // to be owned by a shared_ptr already.
  std::weak_ptr<selectdirectionViewController> weak =
      std::static_pointer_cast<selectdirectionViewController>(shared_from_this());
  UserMgr::sharedInstance().queryApiName(
      kApiName, &params, 0, kRequestTag,
      [weak](const Json::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        auto rows = rowsFromAnswer(reply);
        // A refused answer leaves array_ as it was and causes no reload.
        if (!rows) return;
        self->array_ = std::move(*rows);
        if (self->tableview_) self->tableview_->reloadData();
      },
      [](const std::string&) { plat::ConsoleLog::log(kLoadFailedLog); });
}

std::optional<std::vector<Json::Value>> selectdirectionViewController::rowsFromAnswer(const Json::Value& reply) {
  // The object test comes first because isMember may only be asked of an object or a null value.
  if (!reply.isObject() || !reply.isMember("code")) return std::nullopt;
  if (plat::text::intValue(ToolObject::getStringValueInDic(reply, "code")) != 0) return std::nullopt;
  // Row 0 is a plain string, not a dictionary, so the table methods treat it by its index and
  // never look up an id or name in it. Two themes in "content" give three rows; a missing or
  // non-array "content" gives this one row.
  std::vector<Json::Value> rows{Json::Value(kAnyTitle)};
  const Json::Value& content = reply["content"];
  if (content.isArray()) {
    for (const Json::Value& theme : content) rows.push_back(theme);
  }
  return rows;
}

void selectdirectionViewController::right() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int selectdirectionViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(array_.size());
}

std::shared_ptr<plat::ui::TableViewCell> selectdirectionViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace directionchoice;
  // The cast gives null both when there is nothing to reuse and when the cell is of another type;
  // either way a new one is made. Fixed styling is set only then, while text and check mark are
  // set on each use.
  auto cell = std::dynamic_pointer_cast<desCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<desCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    cell->layer().setBorderWidth(kBorderWidth);
    cell->layer().setBorderColor(view()->backgroundColor());
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
    if (auto colour = ToolObject::colorWithHexString(kTextColour)) cell->textLabel()->setTextColor(*colour);
  }
  // As an unsigned value a negative row becomes huge, so the single upper bound check below
  // rejects it too.
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= array_.size()) return cell;
  // Read again for each cell, so a plain reload moves the check mark after a choice. With
  // directionID "7", row 0 is unchecked and the theme whose id reads "7" is checked.
  const std::string chosen = filterModel::sharedInstance().directionID;
  if (row == 0) {
    cell->textLabel()->setText(kAnyTitle);
    cell->setselect(chosen.empty());
  } else {
    const std::string id = ToolObject::getStringValueInDic(array_[row], kIdKey);
    cell->textLabel()->setText(ToolObject::getStringValueInDic(array_[row], kNameKey));
    cell->setselect(id == chosen);
  }
  return cell;
}

std::optional<double> selectdirectionViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                      const plat::ui::IndexPath&) {
  return kRowHeight;
}

void selectdirectionViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                     const plat::ui::IndexPath& indexPath) {
  using namespace directionchoice;
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= array_.size()) return;
  filterModel& filter = filterModel::sharedInstance();
  if (row == 0) {
    // An empty directionID is the state the cell method reads as "不限", so clearing it is what
    // selects row 0.
    filter.directionID.clear();
    filter.direction.clear();
  } else {
    filter.directionID = ToolObject::getStringValueInDic(array_[row], kIdKey);
    filter.direction = ToolObject::getStringValueInDic(array_[row], kNameKey);
    if (tableview_) tableview_->reloadData();
  }
  right();
}
