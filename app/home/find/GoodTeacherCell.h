// GoodTeacherCell: the card of one recommended course in the find-teacher
// tab's horizontal course list: the course picture in its poster frame,
// the teacher's nickname, two lines of course text and a "free" badge for
// a course without a price. The list is a turned table; the screen turns
// the cell back, so the card's coordinates here are the upright card's
// (163 points along the list). An invisible button over the card, bound
// to no target, sends thebtn up the responder chain to the screen, which
// opens the course of the button's tag (the item's index). Owned by its
// table; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/home/find/FindTexts.h"
#include "app/ui/BaseCell.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
struct IndexPath;
}  // namespace plat::ui

class GoodTeacherdelegate {
 public:
  virtual ~GoodTeacherdelegate() = default;
  virtual void thebtn(plat::ui::Button& sender) = 0;
};

class GoodTeacherCell : public BaseCell {
 public:
  static constexpr double kCardWidth = 163;

  GoodTeacherCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier,
                  const plat::ui::IndexPath& indexPath);

  // Shows the course item ("nickname", "course_unit_price", "content": a
  // JSON text with "msg" and "image").
  void setdata(const Json::Value& item, const plat::ui::IndexPath& indexPath);

  std::shared_ptr<GoodTeacherdelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GoodTeacherdelegate> delegate) { delegate_ = std::move(delegate); }
  const Json::Value& dic() const { return dic_; }

  const std::shared_ptr<plat::ui::View>& bgview() const { return bgview_; }
  const std::shared_ptr<plat::ui::ImageView>& imageview() const { return imageview_; }
  const std::shared_ptr<plat::ui::ImageView>& bgimageview() const { return bgimageview_; }
  const std::shared_ptr<plat::ui::Label>& lablename() const { return lablename_; }
  const std::shared_ptr<plat::ui::Label>& labledetail() const { return labledetail_; }
  const std::shared_ptr<plat::ui::Label>& labpay() const { return labpay_; }
  const std::shared_ptr<plat::ui::Button>& btn() const { return btn_; }

 private:
  std::shared_ptr<plat::ui::View> bgview_;
  std::shared_ptr<plat::ui::ImageView> imageview_;
  std::shared_ptr<plat::ui::ImageView> bgimageview_;
  std::shared_ptr<plat::ui::Label> lablename_;
  std::shared_ptr<plat::ui::Label> labledetail_;
  std::shared_ptr<plat::ui::Label> labpay_;
  std::shared_ptr<plat::ui::Button> btn_;
  Json::Value dic_;
  std::weak_ptr<GoodTeacherdelegate> delegate_;
};
