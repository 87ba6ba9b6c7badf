/*
 * Sends the field's text to LiveMgr and, when the courses arrive, puts them in the base's data_
 * and reloads the table. The row methods then take each course back out through courseAt, for
 * drawing and for opening it by its id. play stands apart from that path and uses none of the
 * search state.
 */
#include "app/home/search/BQSearchLiveViewController.h"

#include "app/home/search/BQLiveSearchCell.h"
#include "app/core/LogUtil.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

bool BQSearchLiveViewController::textFieldShouldReturn(plat::ui::TextField& field) {
  if (field.text().empty()) return false;
  // The answer may come after the screen has been closed. A weak pointer lets the screen go in the
  // meantime, and the block then does nothing.
  std::weak_ptr<BQSearchLiveViewController> weak =
      std::static_pointer_cast<BQSearchLiveViewController>(shared_from_this());
  LiveMgr::sharedInstance().searchWithKey(
      field.text(),
      [weak](const LiveMgr::Courses& courses) {
        auto self = weak.lock();
        if (!self) return;
        // Replaces the rows as a whole, so an empty answer clears the table; a failed search
        // leaves the earlier rows and is only logged.
        self->data_.assign(courses.begin(), courses.end());
        self->table_->reloadData();
      },
      [](const std::string& error) { LogUtil::d("error..." + error); });
  return true;
}

// data_ holds the base record type, so the cast brings back the course; a row out of range or
// another type gives null.
std::shared_ptr<LiveModel> BQSearchLiveViewController::courseAt(const plat::ui::IndexPath& indexPath) const {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(data_.size())) return nullptr;
  return std::dynamic_pointer_cast<LiveModel>(data_[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<plat::ui::TableViewCell> BQSearchLiveViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQLiveSearchCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = std::make_shared<BQLiveSearchCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
  cell->setKey(searchText_->text());
  cell->setModel(courseAt(indexPath));
  return cell;
}

std::optional<double> BQSearchLiveViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath&) {
  return BQLiveSearchCell::kRowHeight;
}

void BQSearchLiveViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                  const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Runs before the course is looked up, so the keyboard goes even when the row yields no course.
  dismissKeyBoard();
  auto course = courseAt(indexPath);
  if (!course) return;
  LiveUtil::sharedInstance().onCourseClickWithCourseID(course->course_id, this, false);
}

void BQSearchLiveViewController::play(const std::string& mediaUrl) {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  // Without a key window, or with a root that is not a view controller, there is nothing to
  // present from and the call ends quietly.
  auto root = window ? std::dynamic_pointer_cast<plat::ui::ViewController>(window->rootViewController()) : nullptr;
  if (!root) return;
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setMediaURL(mediaUrl);
  root->presentViewController(player, true);
}
