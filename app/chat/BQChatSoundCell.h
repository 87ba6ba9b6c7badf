// BQChatSoundCell: the voice row. The bubble grows with the clip's length;
// the voice icon animates while the clip plays and a red dot marks a
// received clip not yet played (the IM message's customInt 1 marks it
// played, for good). A tap plays or stops the clip through BQAudioMgr,
// fetching the clip through the IM kit the first time; only one voice row
// plays at a time: a row that starts tells the others
// ("MyNotificationPlayAudio"), and recording stops every row
// ("BQNotificationStopPlayAudio"). In a chat opened from a live room voice
// is refused. Owned by the chat table; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/chat/BQChatMsgCell.h"
#include "platform/NotificationCenter.h"

class BQChatSoundModel;

inline constexpr const char* kNotificationPlayAudio = "MyNotificationPlayAudio";
inline constexpr const char* kNotificationStopPlayAudio = "BQNotificationStopPlayAudio";
inline constexpr const char* kStopThisFunctionKey = "stopThisfunction";
// customInt of a received voice message that was played.
inline constexpr int kChatVoicePlayed = 1;
// The duration label's and bubble's height.
inline constexpr double kChatVoiceBubbleHeight = 41;

// What "MyNotificationPlayAudio" carries as its object: the row that
// started (user information holds JSON only). Observers compare `cell`
// with themselves.
struct BQPlayAudioInfo {
  const void* cell = nullptr;
};

class BQChatSoundCell : public BQChatMsgCell {
 public:
  explicit BQChatSoundCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
  ~BQChatSoundCell() override;

  void setContent(const std::shared_ptr<BQChatBaseModel>& model) override;
  void bubblePressed();
  void playAudio();
  // Ends this row's playing ("BQNotificationStopPlayAudio").
  void stopPlay();
  void playAudioNotification(const plat::Notification& notification);

  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  void delete2() override;

  int32_t from_type() const { return from_type_; }
  void setFrom_type(int32_t type) { from_type_ = type; }
  const std::shared_ptr<plat::ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<plat::ui::ImageView>& audioImg() const { return audioImg_; }
  const std::shared_ptr<plat::ui::ImageView>& unReadImg() const { return unReadImg_; }

  // Label width for a clip of that many seconds: 2 a second plus 60, at
  // most screen width − 121.
  static double labelWidthForSecond(int32_t second);

 private:
  std::shared_ptr<BQChatSoundModel> soundModel() const;
  // Plays the model's data; the finish block ends the model's playing and
  // this row's icon.
  void playData(const std::shared_ptr<BQChatSoundModel>& model);

  int32_t from_type_ = 0;
  std::shared_ptr<plat::ui::Label> contentLabel_;
  std::shared_ptr<plat::ui::ImageView> audioImg_;
  std::shared_ptr<plat::ui::ImageView> unReadImg_;
};
