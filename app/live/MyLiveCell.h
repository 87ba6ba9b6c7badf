// MyLiveCell: a feed-style row of a live post, built from the interface
// file "MyLiveCell": the author's round avatar, nickname and time, a
// square main picture (or an 18-point strip without one, its status button
// hidden), the text, and a bottom bar with like, chat and more buttons
// that run their callbacks. Setting the record lays the row out and
// stores its height in the record. MyLiveModel is that record. Owned by
// its table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseModel.h"
#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class ImageView;
class Label;
}  // namespace plat::ui

class MyLiveModel : public BaseModel {
  PLAT_RECORD(MyLiveModel)

  inline static const char* const kNoPhoto = "no photo";

  std::string owner_uid;
  // Milliseconds since 1970, as text.
  std::string create_time;
  // A picture path under the resource base, or "no photo".
  std::string mainImage;
  std::string content;
  double cellHeight = 0;
};

class MyLiveCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "MyLiveCell";
  static constexpr double kNoPictureHeight = 18;

  using BaseCell::BaseCell;
  // The cell of the interface file, without selection style.
  static std::shared_ptr<MyLiveCell> init();
  static void registerInterfaceFile();

  void awakeFromNib() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void setCellModel(const std::shared_ptr<MyLiveModel>& model);
  const std::shared_ptr<MyLiveModel>& cellModel() const { return cellModel_; }
  // "HH:mm" on the current local day, else "MM-dd HH:mm".
  static std::string timeText(const std::string& milliseconds);

  void chatBtnClick();
  void likeBtnClick();
  void optionBtnClick();
  void setChatOption(std::function<void()> block) { chatOption_ = std::move(block); }
  void setLikeOption(std::function<void()> block) { likeOption_ = std::move(block); }
  void setMoreOption(std::function<void()> block) { moreOption_ = std::move(block); }

  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::Label> nicknameLabel() const { return nicknameLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> timeLabel() const { return timeLabel_.lock(); }
  std::shared_ptr<plat::ui::ImageView> mainView() const { return mainView_.lock(); }
  std::shared_ptr<plat::ui::Button> statusBtn() const { return statusBtn_.lock(); }
  std::shared_ptr<plat::ui::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
  std::shared_ptr<plat::ui::View> bottomV() const { return bottomV_.lock(); }
  double mainImageHieght() const { return mainImageHieght_; }
  double bottomLineHeight() const { return bottomLineHeight_; }

 private:
  void layout();

  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::Label> nicknameLabel_;
  std::weak_ptr<plat::ui::Label> timeLabel_;
  std::weak_ptr<plat::ui::ImageView> mainView_;
  std::weak_ptr<plat::ui::Button> statusBtn_;
  std::weak_ptr<plat::ui::Label> descriptionLabel_;
  std::weak_ptr<plat::ui::Button> likeBtn_;
  std::weak_ptr<plat::ui::Button> chatBtn_;
  std::weak_ptr<plat::ui::Button> optionBtn_;
  std::weak_ptr<plat::ui::View> bottomV_;
  std::weak_ptr<plat::ui::View> bottomLine_;
  double mainImageHieght_ = 0;
  double bottomLineHeight_ = 1;
  std::function<void()> chatOption_;
  std::function<void()> likeOption_;
  std::function<void()> moreOption_;
  std::shared_ptr<MyLiveModel> cellModel_;
};
