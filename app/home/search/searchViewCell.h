// searchViewCell: a full-width card of one post of the search answer (a
// post dictionary): the owner's round avatar with the teacher's grade
// badge, name, time and follow button; the square picture with the
// live-class badge, or the one-to-one call bar under it; the post's text;
// and a bottom bar of praise, comments and the menu dots. Praise is sent
// here (one request at a time); the other taps go to the delegate
// (`searchcelldelegate`) with the index path the cell was filled with.
// Every follow change posted as "ATTENTIONCHANCE" for the post's owner
// shows or hides the follow button, from the cell's creation to its
// release. A reused cell keeps what the previous post left where the new
// post's kind or live state leaves a part unchanged. Owned by its table;
// main thread.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <json/value.h>

#include "platform/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
class TextView;
class View;
}  // namespace plat::ui

class searchcelldelegate {
 public:
  virtual ~searchcelldelegate() = default;
  // A praise succeeded: the cell's copy of the post, marked praised.
  virtual void btngood(const plat::ui::IndexPath& indexPath, const Json::Value& post) = 0;
  virtual void btncoment(const plat::ui::IndexPath& indexPath) = 0;
  virtual void btnshare(const plat::ui::IndexPath& indexPath) = 0;
  // Following the owner succeeded.
  virtual void addfav(const plat::ui::IndexPath& indexPath) = 0;
  virtual void usercenter(const plat::ui::IndexPath& indexPath) = 0;
  virtual void bigbtn(const plat::ui::IndexPath& indexPath) = 0;
};

class searchViewCell : public plat::ui::TableViewCell {
 public:
  static constexpr double kAvatarInset = 8;
  static constexpr double kAvatarSide = 90;
  static constexpr double kOneToOneBarHeight = 29;
  static constexpr double kBottomBarHeight = 40;
  // Everything of a row but its text: 81 above the picture, a 375-point
  // picture and the bottom bar.
  static constexpr double kRowHeightWithoutText = 496;
  static constexpr double kTextFontSize = 13;
  static constexpr const char* kTimeFormat = "MM-dd HH:mm";
  static constexpr const char* kPraisedImage = "praise2";
  static constexpr const char* kPraiseImage = "praise";

  searchViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  ~searchViewCell() override;

  // The row height of a post: its text fitted in a text view of the
  // screen's width, plus 496, plus the call bar for a one-to-one offer.
  static double rowHeight(const Json::Value& post);
  // The height a text view of the screen's width gives the text.
  static double textHeight(const std::string& text);

  void setdata(const Json::Value& post, const plat::ui::IndexPath& index);
  // YES hides the call bar (0 high); the text and the bottom bar follow it.
  void hiddenonebyone(bool hidden, const plat::ui::IndexPath& index);
  // A follow change: {"target_uid", "content"}.
  void datachance(const plat::Notification& notification);

  // ---- Taps ----
  void btnhead();
  void btnbigTap();
  void btnfav();
  void btncall();
  void btnbottom(plat::ui::Button& button);
  void playpraised();

  std::weak_ptr<searchcelldelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<searchcelldelegate> delegate) { delegate_ = std::move(delegate); }

  std::shared_ptr<plat::ui::ImageView> icon() const { return icon_; }
  std::shared_ptr<plat::ui::Label> labname() const { return labname_; }
  std::shared_ptr<plat::ui::Label> labtime() const { return labtime_; }
  std::shared_ptr<plat::ui::Button> btnadd() const { return btnadd_; }
  std::shared_ptr<plat::ui::ImageView> imgbig() const { return imgbig_; }
  std::shared_ptr<plat::ui::Button> call() const { return call_; }
  std::shared_ptr<plat::ui::View> onebyoneview() const { return onebyoneview_; }
  std::shared_ptr<plat::ui::Label> labonebyone() const { return labonebyone_; }
  std::shared_ptr<plat::ui::TextView> labcomment() const { return labcomment_; }
  std::shared_ptr<plat::ui::View> playtype() const { return playtype_; }
  std::shared_ptr<plat::ui::Label> labplaytype() const { return labplaytype_; }
  std::shared_ptr<plat::ui::View> bottomview() const { return bottomview_; }
  std::shared_ptr<plat::ui::ImageView> imglevel() const { return imglevel_; }
  std::shared_ptr<plat::ui::ImageView> imageviewliving() const { return imageviewliving_; }
  std::shared_ptr<plat::ui::Button> btnbig() const { return btnbig_; }
  std::shared_ptr<plat::ui::Button> headButton() const { return btnheadView_; }
  // The bottom bar's icons, count labels and buttons, by third.
  const std::array<std::shared_ptr<plat::ui::ImageView>, 3>& imgbottom() const { return imgbottom_; }
  const std::array<std::shared_ptr<plat::ui::Label>, 3>& labcount() const { return labcount_; }
  const std::array<std::shared_ptr<plat::ui::Button>, 3>& bottomButtons() const { return bottomButtons_; }
  const Json::Value& thedic() const { return thedic_; }
  const plat::ui::IndexPath& theindex() const { return theindex_; }
  const std::string& strid() const { return strid_; }
  bool loading() const { return loading_; }

 private:
  void buildBottomBar(double width);
  void showLiveStatus(int64_t status);
  std::shared_ptr<searchcelldelegate> liveDelegate() const { return delegate_.lock(); }

  std::weak_ptr<searchcelldelegate> delegate_;
  std::shared_ptr<plat::ui::ImageView> icon_;
  std::shared_ptr<plat::ui::Label> labname_;
  std::shared_ptr<plat::ui::Label> labtime_;
  std::shared_ptr<plat::ui::Button> btnadd_;
  std::shared_ptr<plat::ui::ImageView> imgbig_;
  std::shared_ptr<plat::ui::Button> call_;
  std::shared_ptr<plat::ui::View> onebyoneview_;
  std::shared_ptr<plat::ui::Label> labonebyone_;
  std::shared_ptr<plat::ui::TextView> labcomment_;
  std::shared_ptr<plat::ui::View> playtype_;
  std::shared_ptr<plat::ui::Label> labplaytype_;
  std::shared_ptr<plat::ui::View> bottomview_;
  std::shared_ptr<plat::ui::ImageView> imglevel_;
  std::shared_ptr<plat::ui::ImageView> imageviewliving_;
  std::shared_ptr<plat::ui::Button> btnbig_;
  std::shared_ptr<plat::ui::Button> btnheadView_;
  std::array<std::shared_ptr<plat::ui::ImageView>, 3> imgbottom_;
  std::array<std::shared_ptr<plat::ui::Label>, 3> labcount_;
  std::array<std::shared_ptr<plat::ui::Button>, 3> bottomButtons_;
  Json::Value thedic_{Json::objectValue};
  plat::ui::IndexPath theindex_;
  std::string strid_;
  bool loading_ = false;
};
