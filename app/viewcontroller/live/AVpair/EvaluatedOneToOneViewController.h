// EvaluatedOneToOneViewController: a one-to-one lesson the student has
// already evaluated, opened from the lesson list with the lesson record's
// id: the teacher's avatar, name and badges, the lesson length, what it
// cost (the struck original price and the unpaid part when there are
// any), the stars and the tags given. It only shows; it loads once, in
// viewDidLoad. The record ("singlelive/record/getInfo") is read with the
// evaluation readings the course screens share, whatever its values hold.
// Held by std::shared_ptr; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui
class UserModel;

class EvaluatedOneToOneViewController : public BaseViewController, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "EvaluatedOneToOneViewController";
  static constexpr int kStarCount = 5;

  const std::string& courseId() const { return courseId_; }
  void setCourseId(const std::string& recordId) { courseId_ = recordId; }

  static void registerInterfaceFile();
  void loadView() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void viewDidLoad() override;

  // Fills the page from a record dictionary (the request's answer): asks
  // for the teacher's profile and shows the rest at once (showRecord).
  void fillWithRecord(const Json::Value& record);
  // The record's stars, minutes, tags and money lines.
  void showRecord(const Json::Value& record);
  void setStar(const Json::Value& value);
  void setupTag(const Json::Value& value);

  // ---- Outlets ----
  plat::ui::View* leftView() const { return leftView_.get(); }
  plat::ui::View* centerView() const { return centerView_.get(); }
  plat::ui::View* rightView() const { return rightView_.get(); }
  double leftViewWidth() const;
  double centerViewWidth() const;
  double rightViewWidth() const;
  plat::ui::View* avatarBgView() const { return avatarBgView_.get(); }
  plat::ui::ImageView* avatar() const { return avatar_.get(); }
  plat::ui::ImageView* vipIcon() const { return vipIcon_.get(); }
  plat::ui::ImageView* crownIcon() const { return crownIcon_.get(); }
  plat::ui::Label* nameLab() const { return nameLab_.get(); }
  plat::ui::Label* timeTitle() const { return timeTitle_.get(); }
  plat::ui::Label* timeLb() const { return timeLb_.get(); }
  plat::ui::Label* costTitle() const { return costTitle_.get(); }
  plat::ui::Label* moneyLab() const { return moneyLab_.get(); }
  plat::ui::Label* unpayMoneyLab() const { return unpayMoneyLab_.get(); }
  plat::ui::Label* originMoneyLab() const { return originMoneyLab_.get(); }
  plat::ui::View* starview() const { return starview_.get(); }
  const std::vector<std::shared_ptr<plat::ui::Button>>& starList() const { return starList_; }
  plat::ui::View* tagview() const { return tagview_.get(); }
  // The tag buttons, in order.
  std::vector<plat::ui::Button*> tagButtons() const;

 private:
  void layoutPage();
  void showTeacher(const std::shared_ptr<UserModel>& user);

  std::string courseId_;
  // Outlets are weak in the interface file's sense: the view tree owns
  // them; the page keeps handles.
  std::shared_ptr<plat::ui::View> leftView_;
  std::shared_ptr<plat::ui::View> centerView_;
  std::shared_ptr<plat::ui::View> rightView_;
  std::shared_ptr<plat::ui::View> avatarBgView_;
  std::shared_ptr<plat::ui::ImageView> avatar_;
  std::shared_ptr<plat::ui::ImageView> vipIcon_;
  std::shared_ptr<plat::ui::ImageView> crownIcon_;
  std::shared_ptr<plat::ui::Label> nameLab_;
  std::shared_ptr<plat::ui::Label> timeTitle_;
  std::shared_ptr<plat::ui::Label> timeLb_;
  std::shared_ptr<plat::ui::Label> costTitle_;
  std::shared_ptr<plat::ui::Label> moneyLab_;
  std::shared_ptr<plat::ui::Label> unpayMoneyLab_;
  std::shared_ptr<plat::ui::Label> originMoneyLab_;
  std::shared_ptr<plat::ui::View> starview_;
  std::vector<std::shared_ptr<plat::ui::Button>> starList_;
  std::shared_ptr<plat::ui::View> tagview_;
};
