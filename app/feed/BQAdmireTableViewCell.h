// BQAdmireTableViewCell: one row of the admiration page: who praised or
// commented on one of the user's posts (avatar, name with the V and crown
// marks, the action word, the comment's text or its voice bubble, or a
// heart, and how long ago), and the post's cover at the right. The voice
// bubble plays the comment through BQAudioMgr, one row at a time: a row
// that starts posts "NotificationPlayAudio" and the others stop their
// icons. From the interface file "BQAdmireTableViewCell" (registered here,
// laid out in code; reuse identifier "tableCell"). Owned by its table;
// main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "platform/NotificationCenter.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

// Posted by an admiration row that starts or stops its voice, with the row
// (BQPlayAudioInfo) as object.
inline constexpr const char* kNotificationAdmirePlayAudio = "NotificationPlayAudio";

class BQAdmireTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "BQAdmireTableViewCell";
  static constexpr const char* kReuseIdentifier = "tableCell";
  static constexpr double kHeight = 96;
  // The bubble: 46 points and one a second, at most 100.
  static constexpr double kBubbleBase = 46;
  static constexpr double kBubbleMost = 100;
  // What the name may not take of the screen's width besides the action word.
  static constexpr double kNameReserve = 155;
  static constexpr const char* kCoverPlaceholder = "home_default";
  static constexpr const char* kAvatarPlaceholder = "default_head.jpg";

  using plat::ui::TableViewCell::TableViewCell;
  ~BQAdmireTableViewCell() override;
  static void registerInterfaceFile();
  static std::shared_ptr<BQAdmireTableViewCell> create();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  // Shows one item of the list.
  void updateWithDic(const Json::Value& dic);
  void voiceViewClick();
  void playAudio();
  void playAudioNotification(const plat::Notification& notification);
  // The name's width for the nickname shown.
  void modifyConstant();

  // The cover's address for an item's post; empty for a kind without one.
  static std::string coverURL(const Json::Value& dic);
  // The bubble's width for a voice of that many seconds.
  static double bubbleWidth(int64_t seconds);

  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::ImageView> cover() const { return cover_.lock(); }
  std::shared_ptr<plat::ui::View> centerView() const { return centerView_.lock(); }
  std::shared_ptr<plat::ui::Label> name() const { return name_.lock(); }
  std::shared_ptr<plat::ui::Label> tagsLab() const { return tagsLab_.lock(); }
  std::shared_ptr<plat::ui::Label> time() const { return time_.lock(); }
  std::shared_ptr<plat::ui::Label> commentLab() const { return commentLab_.lock(); }
  std::shared_ptr<plat::ui::ImageView> admireImage() const { return admireImage_.lock(); }
  std::shared_ptr<plat::ui::ImageView> vipIcon() const { return vipIcon_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownIcon() const { return crownIcon_.lock(); }
  std::shared_ptr<plat::ui::View> voiceView() const { return voiceView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> voiceBgIamge() const { return voiceBgIamge_.lock(); }
  std::shared_ptr<plat::ui::ImageView> voiceImage() const { return voiceImage_.lock(); }
  std::shared_ptr<plat::ui::Label> voiceTimeLab() const { return voiceTimeLab_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  // The layout constraints' constants.
  double nameWidth() const { return nameWidth_; }
  double voiceViewWidth() const { return voiceViewWidth_; }
  double bottomLineHeight() const { return bottomLineHeight_; }
  bool isPlaying() const { return isPlaying_; }
  const std::string& voicePath() const { return voicePath_; }
  // The cover address asked for last (empty before any).
  const std::string& coverAddress() const { return coverAddress_; }

 private:
  void stopIcon();

  double nameWidth_ = 0;
  double voiceViewWidth_ = kBubbleBase;
  double bottomLineHeight_ = 1;
  bool isPlaying_ = false;
  std::string voicePath_;
  std::string coverAddress_;
  // The item's user, so that a late profile of a reused row is dropped.
  std::string shownUid_;
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::ImageView> cover_;
  std::weak_ptr<plat::ui::View> centerView_;
  std::weak_ptr<plat::ui::Label> name_;
  std::weak_ptr<plat::ui::Label> tagsLab_;
  std::weak_ptr<plat::ui::Label> time_;
  std::weak_ptr<plat::ui::Label> commentLab_;
  std::weak_ptr<plat::ui::ImageView> admireImage_;
  std::weak_ptr<plat::ui::ImageView> vipIcon_;
  std::weak_ptr<plat::ui::ImageView> crownIcon_;
  std::weak_ptr<plat::ui::View> voiceView_;
  std::weak_ptr<plat::ui::ImageView> voiceBgIamge_;
  std::weak_ptr<plat::ui::ImageView> voiceImage_;
  std::weak_ptr<plat::ui::Label> voiceTimeLab_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};
