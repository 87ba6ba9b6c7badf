// LiveEndView: the full-screen view form of a finished course's end, built
// from the interface file "LiveEndView" (subviews by tag: 1 the not-
// following text, 2 the follow button, 3 the other note, 4 the course
// picture, 5 the ended button, 6 the description, 7 the money line, 8 the
// minutes, 9 the content box). It loads the teacher's record (the owner
// sees the saved-class tip, a viewer who follows the already-following
// text, another viewer the follow button) and the bill (its minutes and
// the income or cost line); a bill that does not come keeps the box, the
// money line and the minutes hidden. No screen shows it. Held by
// std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>

#include <json/value.h>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

class LiveBillModel;
class LiveModel;
namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class LiveEndView : public BaseView, public plat::ui::InterfaceFileObject {
 public:
  static constexpr const char* kInterfaceFile = "LiveEndView";
  enum Tag { kLab1 = 1, kBtnAdd = 2, kLab2 = 3, kImg = 4, kBtnEnd = 5, kLabDesc = 6, kLabMoney = 7, kLabTime = 8,
             kViewBox = 9 };

  using BaseView::BaseView;

  static void registerInterfaceFile();
  static std::shared_ptr<LiveEndView> loadFromInterfaceFile();
  void awakeFromNib() override;

  void setLiveinfo(std::shared_ptr<LiveModel> model) { liveinfo_ = std::move(model); }
  const std::shared_ptr<LiveModel>& liveinfo() const { return liveinfo_; }
  void loadData();
  // The bill dictionary (the answer's "content").
  void setData(const Json::Value& dic);
  void btnClick();

  bool isOwner() const { return isOwner_; }
  int64_t teacher_id() const { return teacher_id_; }
  const std::shared_ptr<LiveBillModel>& bill() const { return bill_; }
  const std::shared_ptr<plat::ui::Label>& lab1() const { return lab1_; }
  const std::shared_ptr<plat::ui::Label>& lab2() const { return lab2_; }
  const std::shared_ptr<plat::ui::Button>& btnAdd() const { return btnAdd_; }
  const std::shared_ptr<plat::ui::ImageView>& img() const { return img_; }
  const std::shared_ptr<plat::ui::Button>& btnEnd() const { return btnEnd_; }
  const std::shared_ptr<plat::ui::Label>& labDesc() const { return labDesc_; }
  const std::shared_ptr<plat::ui::Label>& labMoney() const { return labMoney_; }
  const std::shared_ptr<plat::ui::Label>& labTime() const { return labTime_; }
  const std::shared_ptr<plat::ui::View>& viewBox() const { return viewBox_; }

 private:
  std::shared_ptr<plat::ui::Label> lab1_;
  std::shared_ptr<plat::ui::Label> lab2_;
  std::shared_ptr<plat::ui::Button> btnAdd_;
  std::shared_ptr<plat::ui::ImageView> img_;
  std::shared_ptr<plat::ui::Button> btnEnd_;
  std::shared_ptr<plat::ui::Label> labDesc_;
  std::shared_ptr<plat::ui::Label> labMoney_;
  std::shared_ptr<plat::ui::Label> labTime_;
  Json::Value dic_;
  std::shared_ptr<plat::ui::View> viewBox_;
  bool isOwner_ = false;
  int64_t teacher_id_ = 0;
  std::shared_ptr<LiveBillModel> bill_;
  std::shared_ptr<LiveModel> liveinfo_;
};
