// The grade page's rows. LevelHeadCell (interface file "LevelHeadCell"):
// the signed-in teacher's round avatar with a red border, his grade, the
// next grade in a round view, the points count and the progress bar
// towards the next grade. LevelCell (interface file "LevelCell"): the fixed
// text on what grades bring, two titles and six bulleted lines; update()
// measures it into cellHeight. LevelProgressBar: a track with a filled part
// of `progress` (0 to 1) of its width. Owned by their page; main thread.
#pragma once

#include <array>
#include <memory>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

class UserModel;
namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class LevelProgressBar : public plat::ui::View {
 public:
  explicit LevelProgressBar(const plat::ui::Rect& frame = plat::ui::Rect());
  float progress() const { return progress_; }
  // Clamped to 0..1; animated over 0.3 s when asked.
  void setProgress(float progress, bool animated);
  std::shared_ptr<plat::ui::View> fill() const { return fill_; }
  void layoutSubviews() override;

 private:
  float progress_ = 0;
  std::shared_ptr<plat::ui::View> fill_;
};

class LevelHeadCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LevelHeadCell";
  static constexpr double kHeight = 200;

  using BaseCell::BaseCell;
  // The file's last top-level object, no selection style, the avatar and
  // the next-grade view round, the signed-in user's avatar loading.
  static std::shared_ptr<LevelHeadCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::Label> selfLevelLabel() const { return selfLevelLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> approachLevelLabel() const { return approachLevelLabel_.lock(); }
  std::shared_ptr<plat::ui::View> approachView() const { return approachView_.lock(); }
  std::shared_ptr<plat::ui::Label> countValue() const { return countValue_.lock(); }
  std::shared_ptr<LevelProgressBar> progress() const { return progress_.lock(); }
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }

 private:
  std::shared_ptr<UserModel> userModel_;
  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::Label> selfLevelLabel_;
  std::weak_ptr<plat::ui::Label> approachLevelLabel_;
  std::weak_ptr<plat::ui::View> approachView_;
  std::weak_ptr<plat::ui::Label> countValue_;
  std::weak_ptr<LevelProgressBar> progress_;
};

class LevelCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LevelCell";

  using BaseCell::BaseCell;
  // The file's last top-level object with its texts, fonts and colours;
  // the bottom line hidden.
  static std::shared_ptr<LevelCell> create();
  static void registerInterfaceFile();
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  // Lays the cell out; cellHeight becomes the bottom line's bottom plus
  // its height.
  void update();
  void layoutSubviews() override;

  std::shared_ptr<plat::ui::Label> title1() const { return title1_.lock(); }
  std::shared_ptr<plat::ui::Label> title2() const { return title2_.lock(); }
  // Labels and bullets 1 to 6 (index 0 is 1).
  std::shared_ptr<plat::ui::Label> label(int i) const { return labels_.at(static_cast<size_t>(i)).lock(); }
  std::shared_ptr<plat::ui::Label> dot(int i) const { return dots_.at(static_cast<size_t>(i)).lock(); }
  double dotHeight(int i) const { return dotHeights_.at(static_cast<size_t>(i)); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }

 private:
  void setUp();
  std::weak_ptr<plat::ui::Label> title1_;
  std::weak_ptr<plat::ui::Label> title2_;
  std::array<std::weak_ptr<plat::ui::Label>, 6> labels_;
  std::array<std::weak_ptr<plat::ui::Label>, 6> dots_;
  std::array<double, 6> dotHeights_{};
  std::weak_ptr<plat::ui::View> bottomLine_;
};
