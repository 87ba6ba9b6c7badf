// RecentMsgCell: a row of the recent-messages list: one conversation
// (avatar or composite group avatar, name, one-line preview, relative time,
// unread badge) or one notice row (its picture and an unread dot). Showing
// a conversation also writes its preview text (`detailInfo`) from the
// newest element and, for a person, the peer's name, avatar and official
// flag once the profile arrives; the list stores those fields. A profile
// that arrives after the cell was given another row fills its model only.
// Owned by the table; main thread.
#pragma once

#include <memory>

#include "app/ui/BaseCell.h"

class BadgeValue;
class BQChatModel;
class BQGroupHeadView;
class BQHeadView;
class ChatNoticeModel;
class UserModel;
class ZELElem;

namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

inline constexpr const char* kRecentCellReuseId = "cell";
inline constexpr double kRecentCellHeight = 65;

class RecentMsgCell : public BaseTableViewCell {
 public:
  RecentMsgCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);
  ~RecentMsgCell() override;

  void setModel(const std::shared_ptr<BQChatModel>& model);
  void setNoticeModel(const std::shared_ptr<ChatNoticeModel>& model);
  // Writes the conversation's `detailInfo` from the element.
  void setChatModel(BQChatModel& model, const std::shared_ptr<ZELElem>& elem);

  const std::shared_ptr<BQChatModel>& model() const { return model_; }
  const std::shared_ptr<ChatNoticeModel>& noticeModel() const { return noticeModel_; }
  const std::shared_ptr<BQHeadView>& headView() const { return headView_; }
  const std::shared_ptr<BQGroupHeadView>& groupHeadView() const { return groupHeadView_; }
  const std::shared_ptr<plat::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<plat::ui::Label>& msgLabel() const { return msgLabel_; }
  const std::shared_ptr<plat::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<BadgeValue>& badgeValue() const { return badgeValue_; }
  const std::shared_ptr<plat::ui::View>& unReadTips() const { return unReadTips_; }
  const std::shared_ptr<plat::ui::View>& lineView() const { return lineView_; }
  const std::shared_ptr<plat::ui::View>& longlineView() const { return longlineView_; }

  void layoutSubviews() override;

 private:
  bool shows(const std::shared_ptr<BQChatModel>& model) const;
  void showPeer(const std::shared_ptr<BQChatModel>& model, const UserModel& user);
  void showGroup(const std::shared_ptr<BQChatModel>& model);
  void joinedPreview(BQChatModel& model, const std::string& uid, const std::string& groupName);

  std::shared_ptr<BQChatModel> model_;
  std::shared_ptr<ChatNoticeModel> noticeModel_;
  std::shared_ptr<BQHeadView> headView_;
  std::shared_ptr<BQGroupHeadView> groupHeadView_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::shared_ptr<plat::ui::Label> msgLabel_;
  std::shared_ptr<plat::ui::Label> timeLabel_;
  std::shared_ptr<BadgeValue> badgeValue_;
  std::shared_ptr<plat::ui::View> unReadTips_;
  std::shared_ptr<plat::ui::View> lineView_;
  std::shared_ptr<plat::ui::View> longlineView_;
};
