// MyNoteCell: one row of the learning notes list: the related user's round
// picture (with the VIP badge of a verified teacher), name and the time,
// the record's kind ("from the group" for group chats), a live class's
// course title, and the grey preview panel with one note of the record:
// its text, or its picture in a clipping box at most 170 high (thumbnail
// under the full picture). The delete decoration waits beyond the right
// edge for a swipe. Laid out from a list entry; owned by its table; main
// thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/feed/NotePreviewCell.h"

namespace plat::ui {
struct IndexPath;
}  // namespace plat::ui

class MyNoteCell : public NotePreviewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MyNoteCell";
  static constexpr double kAvatarX = 15;
  static constexpr double kAvatarY = 15;
  static constexpr double kAvatarSide = 35;
  static constexpr double kVipSide = 13.5;
  static constexpr double kTextX = 60;
  static constexpr double kNameY = 15;
  static constexpr double kNameHeight = 17;
  static constexpr double kKindHeight = 13;
  static constexpr double kTextMargin = 75;
  static constexpr double kPictureMargin = 120;
  static constexpr double kPictureY = 14;
  static constexpr double kPanelTextY = 11;
  // A row's height before its panel (a live class's adds its title).
  static constexpr double kHeadHeight = 64;

  // initWithStyle:reuseIdentifier:frame: of the phone.
  MyNoteCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier, const plat::ui::Rect& frame);

  // Lays the row out for a list entry (the index is not consulted).
  void setdata(const Json::Value& entry, const plat::ui::IndexPath& indexPath);

  // ---- What rows and the list share ----
  // The kind line: the record's kind, or for a group chat (and any other
  // kind) "from the group" with the entry's "group_name".
  static std::string kindText(const Json::Value& entry);
  static int64_t recordType(const Json::Value& entry);
  // A live class's course title, at width W − 75 (font 14).
  static double titleHeight(const std::string& title, double screenWidth);
  // A text preview's height at width W − 75 (font 15).
  static double textHeight(const std::string& text, double screenWidth);
  // The picture box's height at width W − 120: at most 170.
  static double boxHeight(const Json::Value& entry, double screenWidth);
  // The entry's picture address (a stored picture's name completed below
  // the resource base) and its thumbnail's.
  static std::string pictureURL(const Json::Value& entry);
  static bool isTeacher(const Json::Value& entry);
  static bool isVip(const Json::Value& entry);

  std::shared_ptr<plat::ui::ImageView> userimage() const { return userimage_; }
  std::shared_ptr<plat::ui::ImageView> iconVip() const { return iconVip_; }
  std::shared_ptr<plat::ui::Label> username() const { return username_; }
  std::shared_ptr<plat::ui::Label> labeltime() const { return labeltime_; }
  std::shared_ptr<plat::ui::Label> labeltype() const { return labeltype_; }
  std::shared_ptr<plat::ui::Label> labeltitle() const { return labeltitle_; }
  std::shared_ptr<plat::ui::View> bgview() const { return bgview_; }

 private:
  std::shared_ptr<plat::ui::ImageView> userimage_;
  std::shared_ptr<plat::ui::ImageView> iconVip_;
  std::shared_ptr<plat::ui::Label> username_;
  std::shared_ptr<plat::ui::Label> labeltime_;
  std::shared_ptr<plat::ui::Label> labeltype_;
  std::shared_ptr<plat::ui::Label> labeltitle_;
  std::shared_ptr<plat::ui::View> bgview_;
};
