// BQDynamicDetailCell: one comment row of a post's page: the writer's
// avatar and nickname, the text (after "Reply <nickname>: " when it
// answers another user), a voice bubble with the clip's length for a
// voice comment, and the time. The row's height comes from the same
// layout on one sizing cell kept for the whole run, and depends only on
// the record and the local profile cache. A tap on the bubble plays or
// stops the clip through BQAudioMgr; one row plays at a time (a row that
// starts tells the others, "MyNotificationPlayAudio"), and a recording
// that starts ("BQNotificationStopPlayAudio") stops every row. Whether a
// clip plays lives in the record (`isPlaying`), so a reused row shows the
// right icon. Owned by the page's table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/NotificationCenter.h"

class BQCommentModel;
class BQHeadView;

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class BQDynamicDetailCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cell";
  static constexpr double kAvatarX = 8;
  static constexpr double kAvatarY = 15;
  static constexpr double kAvatarSide = 35;
  static constexpr double kBubbleWidth = 50;
  // A voice comment's bubble: 2 points a second beyond 70.
  static constexpr double kBubblePerSecond = 2;
  static constexpr double kBubbleBase = 70;
  static constexpr double kIconInset = 12;

  explicit BQDynamicDetailCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = kReuseIdentifier);
  ~BQDynamicDetailCell() override;

  // The row's height for the comment on a post of that owner (the sizing
  // cell's layout).
  static double heightForContent(const std::shared_ptr<BQCommentModel>& model, const std::string& oid);

  const std::shared_ptr<BQCommentModel>& model() const { return model_; }
  // Shows the comment: layout, time, the writer's profile, the bubble.
  void setModel(std::shared_ptr<BQCommentModel> model);
  // Lays out the text, the reply prefix and the bubble; sets myHeight.
  void setHeigetWithModel(const std::shared_ptr<BQCommentModel>& model);
  const std::string& oid() const { return oid_; }
  void setOid(const std::string& oid) { oid_ = oid; }
  double myHeight() const { return myHeight_; }

  // ---- Voice ----
  void bubblePressed();
  void playAudio();
  // Stops the clip and the icon (a recording starts).
  void stopPlay();
  void playAudioNotification(const plat::Notification& notification);
  void setSelected(bool selected, bool animated) override;

  const std::shared_ptr<BQHeadView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<plat::ui::Label>& msgLabel() const { return msgLabel_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<plat::ui::ImageView>& bubble() const { return bubble_; }
  const std::shared_ptr<plat::ui::Label>& durationLabel() const { return durationLabel_; }
  const std::shared_ptr<plat::ui::ImageView>& audioImg() const { return audioImg_; }

 private:
  void initViews();
  // The icon cycles while `isPlaying` holds.
  void showPlaying(bool playing);

  std::shared_ptr<BQCommentModel> model_;
  std::string oid_;
  double myHeight_ = 0;
  std::shared_ptr<BQHeadView> headView_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::shared_ptr<plat::ui::Label> msgLabel_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<plat::ui::ImageView> bubble_;
  std::shared_ptr<plat::ui::Label> durationLabel_;
  std::shared_ptr<plat::ui::ImageView> audioImg_;
};
