// The recent list between rebuilds: received, sent and read messages,
// group changes, and what the user does with a row.
#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQChatViewController.h"
#include "app/chat/BQFindFiendViewController.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQGroupListViewController.h"
#include "app/chat/BQImTextTypeModel.h"
#include "app/chat/BQRecentMsgViewController.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/NetMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/feed/BQImageArrayMgr.h"
#include "app/feed/BQPublishViewController.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemSound.h"
#include "platform/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"

namespace recentupdates {
constexpr int32_t kPersonType = 1;
constexpr int32_t kGroupType = 2;
// Values of ZELGroupSystemElem::type: the first has the conversation marked read, the second
// carries a message in userData.
constexpr int64_t kSystemReadType = 4;
constexpr int64_t kSystemDataType = 255;
constexpr double kDeleteReloadSeconds = 0.5;

// A missing conversation or a negative count reads as 0. Callers cast the result to uint32_t,
// where -1 would become 4294967295.
int unreadOf(const std::shared_ptr<ZELConversation>& conversation) {
  return conversation ? std::max(0, conversation->getUnReadMessageNum()) : 0;
}
}  // namespace recentupdates

// Goes over the batch twice: the first pass updates rows and posts notifications, the second looks
// for group changes in the first elements. The alert comes last, so a batch of ten messages sounds
// and vibrates at most once.
void BQRecentMsgViewController::recentMsgList(const plat::Notification& note) {
  using namespace recentupdates;
  auto batch = note.object.as<BQNewMessages>();
  // isNew_ is a member because updateFromFirstElem sets it too. It is cleared for each batch so
  // that an earlier one cannot trigger the alert.
  isNew_ = false;
  if (!batch) return;
  ZELManager& im = ZELManager::sharedInstance();
  const std::string me = im.getLoginUser().value_or("");
  const std::string uid = loginUid();
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  std::vector<std::pair<std::shared_ptr<ZELMessage>, std::shared_ptr<ZELConversation>>> kept;
  for (const auto& msg : batch->msgs) {
    if (!msg) continue;
    auto conversation = msg->getConversation();
    if (!conversation) continue;
    const std::string receiver = conversation->getReceiver();
    // A conversation with oneself is left out of both passes.
    if (receiver == me) continue;
    // Kept before the filters below, so messages from the admin account and from groups not in the
    // list still reach the second pass.
    kept.emplace_back(msg, conversation);
    if (conversation->getType() == kPersonType) {
      // The unread count decides on the alert, not the arrival: a message in a conversation
      // already read stays silent.
      if (unreadOf(conversation) > 0) isNew_ = true;
      // Admin messages can raise the alert but add no row here and post no chat notification.
      if (receiver == admin) continue;
      auto row = std::make_shared<BQChatModel>();
      row->unreadCount = static_cast<uint32_t>(unreadOf(conversation));
      row->type = kPersonType;
      row->user = receiver;
      getAllUserInfo({}, {row});
      plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationChatMessage, msg);
    } else if (conversation->getType() == kGroupType) {
      auto group = superGroup(receiver);
      if (!group) continue;
      if (unreadOf(conversation) > 0) isNew_ = true;
      auto row = groupRow(*group);
      row->groupInfo = group;
      // Held in seconds; RecentMsgCell multiplies by 1000 when it formats the time.
      row->latestTimestamp = static_cast<double>(msg->timestamp());
      row->sender.clear();
      const std::string sender = msg->sender();
      // The sender is stored for other people with a positive numeric id. For one's own messages
      // it stays empty, and RecentMsgCell::showGroup then puts no name before the preview.
      if (sender != uid && plat::text::intValue(sender) > 0) row->sender = sender;
      const int elems = msg->elemCount();
      // The preview comes from the last element, while the second pass judges a message by its
      // first. With no elements the pointer is null and the cell leaves detailInfo alone.
      row->elem = elems > 0 ? msg->getElem(elems - 1) : nullptr;
      addModel(row);
      plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationChatMessage, msg);
      updateNotice();
    }
  }
  for (const auto& [msg, conversation] : kept) {
    // This must run before isNew_ is tested below, since a created or joined message can still set
    // it.
    if (msg->elemCount() > 0) updateFromFirstElem(msg->getElem(0), conversation);
  }
  if (isNew_) {
    if (IMMgr::sharedInstance().isShock()) plat::SystemSound::play(plat::kSystemSoundVibrate);
    if (IMMgr::sharedInstance().isSound()) plat::SystemSound::play(plat::kSystemSoundNewMessage);
  }
}

// The casts tell the element kinds apart; a null or different element has no effect. Membership
// and system changes pass false to updateGroupInfo, while a created or joined message passes true
// so that the unread count is read again as well.
void BQRecentMsgViewController::updateFromFirstElem(const std::shared_ptr<ZELElem>& first,
                                                    const std::shared_ptr<ZELConversation>& conversation) {
  using namespace recentupdates;
  if (auto tips = std::dynamic_pointer_cast<ZELGroupTipsElem>(first)) {
    updateGroupInfo(tips->group.value_or(""), false);
  } else if (auto system = std::dynamic_pointer_cast<ZELGroupSystemElem>(first)) {
    if (system->type == kSystemReadType) {
      if (conversation) conversation->setReadMessage();
      updateGroupInfo(system->group.value_or(""), false);
    } else if (system->type == kSystemDataType) {
      auto parsed = IMMgr::sharedInstance().getImTextTypeWithJosn(system->userData.value_or(""));
      // The payload goes through the same reader as chat text, and kinds other than a record are
      // ignored here.
      if (parsed && parsed->textType == BQImTextTypeRecord) updateGroupInfo(system->group.value_or(""), false);
    }
  } else if (auto text = std::dynamic_pointer_cast<ZELTextElem>(first)) {
    auto parsed = IMMgr::sharedInstance().getImTextTypeWithJosn(text->text.value_or(""));
    if (parsed && (parsed->textType == BQImTextTypeGroupCreated || parsed->textType == BQImTextTypeJoined)) {
      // Set whatever the unread count is, so being added to a group alerts the user even when the
      // count reads 0.
      isNew_ = true;
      if (conversation) updateGroupInfo(conversation->getReceiver(), true);
    }
  }
}

// The note carries either a chat model, which is changed in place, or the bare id of a person, for
// whom a new row is made. Other objects are ignored.
void BQRecentMsgViewController::sendMsgUpdateList(const plat::Notification& note) {
  using namespace recentupdates;
  if (auto model = note.object.as<BQChatModel>()) {
    if (model->type == kGroupType) {
      if (auto group = superGroup(model->user)) {
        // The user has just written in this chat, so nothing in it counts as unread.
        model->unreadCount = 0;
        model->nickname = group->name;
        // create_time is text in milliseconds and latestTimestamp is in seconds: "1500000000000"
        // becomes 1500000000.
        model->latestTimestamp = plat::text::doubleValue(group->create_time) / 1000;
        model->members = group->group_list;
        model->groupOwner = group->uid;
        model->groupInfo = group;
      }
    }
    getAllUserInfo({}, {model});
    return;
  }
  if (auto identifier = note.object.as<std::string>()) {
    auto row = std::make_shared<BQChatModel>();
    row->unreadCount = 0;
    row->type = kPersonType;
    row->user = *identifier;
    getAllUserInfo({}, {row});
  }
}

void BQRecentMsgViewController::cleanUnRead(const plat::Notification& note) {
  auto receiver = note.object.as<std::string>();
  if (!receiver) return;
  // The lock covers the search and the write together, so the index found still names the same
  // row. The mutex is recursive, so code called below on this thread may lock it again.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const size_t at = data_.find(*receiver);
  if (at != RecentRows::npos) data_[at]->unreadCount = 0;
  reloadDataTableView();
}

// Nothing changes until the server answers. Then an existing row is updated in place, or a group
// without a row gets a new one. With isLastMsg the row also gets a fresh unread count and passes
// through getAllUserInfo; otherwise a table reload is enough.
void BQRecentMsgViewController::updateGroupInfo(const std::string& groupId, bool isLastMsg) {
  // The screen may be gone when the answer comes, so the callback holds it weakly and does nothing
  // if the lock fails.
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  GroupMgr::sharedInstance().GetMyServerGroupInfo(
      groupId,
      [weak, isLastMsg](const std::shared_ptr<BQGroupInfoModel>& group) {
        auto screen = weak.lock();
        if (!screen || !group) return;
        const size_t at = screen->data_.find(group->group_id);
        const std::shared_ptr<BQChatModel> found = at == RecentRows::npos ? nullptr : screen->data_[at];
        if (found) {
          found->members = group->group_list;
          found->groupInfo = group;
          found->nickname = group->name;
          if (isLastMsg) {
            // Read when the answer arrives rather than when the request was made, so messages
            // received in between are counted.
            found->unreadCount = static_cast<uint32_t>(recentupdates::unreadOf(
                ZELManager::sharedInstance().getConversation(recentupdates::kGroupType, group->group_id)));
            screen->getAllUserInfo({}, {found});
          } else {
            screen->reloadDataTableView();
          }
          // Posted after the row is updated, so observers that look at the row find the new
          // values. A newly created row posts nothing here.
          plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationUpdateGroupInfo, group);
          return;
        }
        auto row = screen->groupRow(*group);
        row->groupInfo = group;
        // No message is at hand for a group that had no row, so its time starts at 0.
        row->latestTimestamp = 0;
        screen->getAllUserInfo({}, {row});
      },
      [](const std::string& text) { plat::ui::Toast::tip(text); });
}

void BQRecentMsgViewController::removeGroup(const std::string& groupId) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The reference matters: the erase below has to change GroupMgr's own list and not a copy.
  auto& groups = GroupMgr::sharedInstance().superGroupList();
  auto g = std::find_if(groups.begin(), groups.end(),
                        [&](const std::shared_ptr<BQGroupInfoModel>& group) { return group && group->group_id == groupId; });
  if (g != groups.end()) groups.erase(g);
  const size_t r = data_.find(groupId);
  if (r != RecentRows::npos) {
    data_.erase(r);
    logout();
  }
  reloadDataTableView();
}

// Runs from the back callback that openRow gives a group chat. The chat is popped without
// animation so that no transition is still running when the publish screen is presented.
void BQRecentMsgViewController::goLiving(const std::string& groupId) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
  DeviceMgr::sharedInstance().checkCamera();
  DeviceMgr::sharedInstance().checkMic();
  auto publish = std::make_shared<BQPublishViewController>();
  publish->setIsSuper(true);
  publish->setGroupId(groupId);
  publish->setPublishType(kPublishLiveClass);
  presentViewController(plat::ui::NavigationController::withRootViewController(publish), true);
  NotificationUtil::postNotification(kNotificationCheckNetSpeed);
}

void BQRecentMsgViewController::ToGroup() { pushViewController(std::make_shared<BQGroupListViewController>(), true); }

void BQRecentMsgViewController::ToFind() { pushViewController(std::make_shared<BQFindFiendViewController>(), true); }

// ---- Deleting and opening rows ----

bool BQRecentMsgViewController::tableViewCanEditRowAtIndexPath(plat::ui::TableView&,
                                                              const plat::ui::IndexPath& indexPath) {
  const size_t index = static_cast<size_t>(indexPath.row);
  // A negative row turns into a huge size_t and is rejected by the same comparison: -1 becomes the
  // largest index.
  if (index >= data_.size() || !data_[index]) return false;
  const auto& row = data_[index];
  const auto notice = std::dynamic_pointer_cast<ChatNoticeModel>(row);
  const int32_t type = notice ? notice->type : row->type;
  // Group rows and the admin account's row cannot be deleted.
  return type != recentupdates::kGroupType && !row->is_admin;
}

plat::ui::TableViewCellEditingStyle BQRecentMsgViewController::tableViewEditingStyleForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  return tableViewCanEditRowAtIndexPath(tableView, indexPath) ? plat::ui::TableViewCellEditingStyle::Delete
                                                             : plat::ui::TableViewCellEditingStyle::None;
}

void BQRecentMsgViewController::tableViewCommitEditingStyle(plat::ui::TableView& tableView,
                                                           plat::ui::TableViewCellEditingStyle style,
                                                           const plat::ui::IndexPath& indexPath) {
  if (style != plat::ui::TableViewCellEditingStyle::Delete) return;
  // Checked again because the list may have changed since the editing style was given. deleteRow
  // indexes data_ without a check and relies on this one.
  if (!tableViewCanEditRowAtIndexPath(tableView, indexPath)) return;
  deleteRow(static_cast<size_t>(indexPath.row));
}

void BQRecentMsgViewController::deleteRow(size_t index) {
  // This copy of the pointer keeps the model alive after data_.erase.
  const auto row = data_[index];
  if (auto notice = std::dynamic_pointer_cast<ChatNoticeModel>(row)) {
    // A notice has no conversation to delete; clearing the flag for its tag takes that step's
    // place.
    if (notice->noticeTag == kNoticeTagAdmire) setshowAdmireModeLine(false);
    if (notice->noticeTag == kNoticeTagEvaluate) setShowEvaluateLine(false);
  } else {
    // The conversation goes first. If that fails, the row stays, so the list does not hide a chat
    // that still exists.
    if (!ZELManager::sharedInstance().deleteConversationAndMessages(recentupdates::kPersonType, row->user)) {
      checkHasData();
      return;
    }
    // removeAll takes no user, so the person has to be set just before it.
    BQImageArrayMgr::sharedInstance().setUser(row->user);
    BQImageArrayMgr::sharedInstance().removeAll();
  }
  // The data is changed before the table, so the row count the table asks for already matches the
  // deletion.
  data_.erase(index);
  if (table_) {
    table_->deleteRowsAtIndexPaths({plat::ui::IndexPath::forRow(static_cast<int>(index), 0)},
                                   plat::ui::TableViewRowAnimation::Fade);
  }
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  // One full reload follows half a second later, leaving time for the fade. The timer is held in a
  // member so that it outlives this call.
  reloadTimer_ = plat::Timer(plat::seconds(recentupdates::kDeleteReloadSeconds), false, [weak] {
    if (auto screen = weak.lock()) screen->reloadDataTableView();
  });
  checkHasData();
}

void BQRecentMsgViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const size_t index = static_cast<size_t>(indexPath.row);
  if (index >= data_.size() || !data_[index]) return;
  openRow(data_[index]);
}

// A notice opens its own list and loses its dot; other rows open a chat screen, set up fully
// before it is pushed.
void BQRecentMsgViewController::openRow(const std::shared_ptr<BQChatModel>& row) {
  if (auto notice = std::dynamic_pointer_cast<ChatNoticeModel>(row)) {
    if (notice->noticeTag == kNoticeTagAdmire) ToDiscussList();
    if (notice->noticeTag == kNoticeTagEvaluate) ToEvaluateList();
    // The reload makes RecentMsgCell::setNoticeModel read the cleared flag and hide the dot.
    notice->showTips = false;
    if (table_) table_->reloadData();
    return;
  }
  auto chat = std::make_shared<BQChatViewController>();
  chat->setUid(row->user);
  if (row->type == recentupdates::kGroupType) {
    // For a group, user holds the group id, so the chat gets the same value as uid and gid.
    chat->setGid(row->user);
    chat->setFrom_type(kChatFromOrdinary);
    std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
    const std::string groupId = row->user;
    // The id is captured by value and the screen weakly, so the callback keeps neither the row nor
    // this screen alive.
    chat->setBack([weak, groupId] {
      if (auto screen = weak.lock()) screen->goLiving(groupId);
    });
    if (auto group = superGroup(row->user)) chat->setGroupInfo(group);
  } else {
    chat->setTitle(row->nickname);
    chat->setFrom_type(static_cast<int32_t>(from_type_));
  }
  pushViewController(chat, true);
}
