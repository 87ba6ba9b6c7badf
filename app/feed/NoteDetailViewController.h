// NoteDetailViewController: the notes of one record (a live class, a
// one-to-one lesson, a chat with a person or a group chat) as a list of
// texts and pictures under a header naming the related user and the
// record's kind. Two modes: favourites (the notes the signed-in user kept
// for the record; a swipe deletes one) and courseware (the notes the
// lesson and live-class screens kept by themselves; nothing is deleted).
// Pages of 20 notes go by the last note's "create_time"; a pull-down loads
// the first page again, a pull-up the next one. A picture opens the
// big-picture viewer at it; live classes and lessons share their notes as
// a static web page. Deleting the last favourite posts "reloadListView"
// and closes the screen. The opener sets the record and the related user
// before the screen shows. Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseMgr.h"
#include "app/feed/NoteListViewController.h"

namespace plat::ui {
class ImageView;
class Label;
class View;
}  // namespace plat::ui

// Posted (no object) when the last favourite of a record was deleted.
inline constexpr const char* kReloadListViewNotification = "reloadListView";

class NoteDetailViewController : public NoteListViewController {
 public:
  static constexpr const char* kFirstPageCursor = "-1";
  static constexpr const char* kFavoritesListApi = "/account/favorites/getList";
  static constexpr const char* kCoursewareListApi = "/account/courseware/getList";
  static constexpr const char* kFavoritesShareApi = "/base/share/createStaticFavorites";
  static constexpr const char* kCoursewareShareApi = "/base/share/createStaticCourseware";
  // Header geometry.
  static constexpr double kHeaderHeight = 31;
  static constexpr double kAvatarX = 8;
  static constexpr double kAvatarY = 15;
  static constexpr double kAvatarSide = 35;
  static constexpr double kVipSide = 13.5;

  ~NoteDetailViewController() override;

  // ---- What the opener sets ----
  bool isCourseware() const { return isCourseware_; }
  void setIsCourseware(bool on) { isCourseware_ = on; }
  const std::string& strid() const { return strid_; }
  void setStrid(const std::string& id) { strid_ = id; }
  int64_t record_type() const { return record_type_; }
  void setRecord_type(int64_t type) { record_type_ = type; }
  const std::string& strusername() const { return strusername_; }
  void setStrusername(const std::string& name) { strusername_ = name; }
  // An address when it holds "http:", else a stored picture's name.
  const std::string& strimage() const { return strimage_; }
  void setStrimage(const std::string& image) { strimage_ = image; }
  const std::string& strtime() const { return strtime_; }
  void setStrtime(const std::string& time) { strtime_ = time; }
  const std::string& strtitle() const { return strtitle_; }
  void setStrtitle(const std::string& title) { strtitle_ = title; }
  bool isTeacher() const { return isTeacher_; }
  void setIsTeacher(bool on) { isTeacher_ = on; }
  bool isVip() const { return isVip_; }
  void setIsVip(bool on) { isVip_ = on; }

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  // ---- Actions ----
  // The first page (YES) or the next one.
  void loaddata(bool firstPage);
  // Asks for the static page of the notes and shows the share panel.
  void share();
  // Deletes the favourite of the row (favourites mode).
  void deleteNoteAtIndexPath(const plat::ui::IndexPath& indexPath);
  // The row's height for the saved note.
  static double gethight(const Json::Value& note);

  // ---- State ----
  const Json::Value& notes() const { return rows_; }
  const std::string& cursor() const { return cursor_; }
  std::shared_ptr<plat::ui::View> headerView() const { return header_; }
  std::shared_ptr<plat::ui::ImageView> headImage() const { return headImage_; }
  std::shared_ptr<plat::ui::ImageView> vipImage() const { return vipImage_; }
  std::shared_ptr<plat::ui::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<plat::ui::Label> kindLabel() const { return kindLabel_; }
  std::shared_ptr<plat::ui::Label> timeLabel() const { return timeLabel_; }
  // The live class's title line; null until a first page names it.
  std::shared_ptr<plat::ui::Label> titleLabel() const { return titleLabel_; }
  // The last share request (null before the first).
  const BaseMgr::RequestHandle& shareRequest() const { return shareRequest_; }

  // ---- Table ----
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(
      plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;

 protected:
  void loadPage(bool firstPage) override { loaddata(firstPage); }
  double rowHeight(const Json::Value& row) const override { return gethight(row); }
  // Courseware is kept by the screens themselves: nothing is deleted.
  bool rowsMayGo() const override { return !isCourseware_; }
  void deleteRowAtIndexPath(const plat::ui::IndexPath& indexPath) override { deleteNoteAtIndexPath(indexPath); }
  plat::ui::View* deleteDecorationOf(plat::ui::TableViewCell& cell) const override;

 private:
  std::shared_ptr<NoteDetailViewController> self();
  void buildHeader();
  // The kind line's text for the record's kind and the mode.
  std::string kindText() const;
  void showPage(const Json::Value& page, bool firstPage) override;
  // The live class's title line under the kind line, from the first note.
  void showTitleLine();
  // Opens the big-picture viewer at the picture note of the row.
  void openPictureAtRow(size_t row);
  void removeNote(const std::string& id, size_t row);

  bool isCourseware_ = false;
  std::string strid_;
  int64_t record_type_ = 0;
  std::string strusername_;
  std::string strimage_;
  std::string strtime_;
  std::string strtitle_;
  bool isTeacher_ = false;
  bool isVip_ = false;

  std::string cursor_ = kFirstPageCursor;
  std::shared_ptr<plat::ui::View> header_;
  std::shared_ptr<plat::ui::ImageView> headImage_;
  std::shared_ptr<plat::ui::ImageView> vipImage_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::shared_ptr<plat::ui::Label> kindLabel_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<plat::ui::Label> titleLabel_;
  BaseMgr::RequestHandle shareRequest_;
};
