/*
 * Keeps the list of recent conversations: one-to-one chats from the IM kit, groups from GroupMgr
 * and up to two notice rows, with their unread total shown as a badge. loadData first shows the
 * copy stored for the signed-in user; reloadRecentList then rebuilds the rows, and getLaseMessage
 * finds the newest message for them, from the kit's memory or through getDetailInfo. Both ways end
 * in takeNewest, which puts the row into data_. updateNotice and reloadDataTableView follow: they
 * recount, sort and redraw, and queue one write of the stored copy. Answers that come later hold
 * the screen weakly and do nothing once it is gone.
 */
#include "app/chat/BQRecentMsgViewController.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/BQChatModel.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/ChatEmptyView.h"
#include "app/chat/ChatNoticeModel.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/chat/RecentMsgCell.h"
#include "app/core/AppNotifications.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BQTabBarController.h"
#include "app/core/BugMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/ui/NSDateUtils.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"

namespace recentlist {
// The two string tables: listText looks its keys up in the first, chatText in the second.
constexpr const char* kListTable = "varsk";
constexpr const char* kChatTable = "Tolvar";
constexpr const char* kTitleKey = "News";
constexpr const char* kNoDataKey = "No new messages!";
constexpr const char* kNoGroupMessageKey = "younofabiao";
constexpr const char* kAdmireNameKey = "Admire&Discuss";
constexpr const char* kEvaluateNameKey = "Star-class assessmen";
constexpr const char* kAdmireAvatar = "praise3";
constexpr const char* kEvaluateAvatar = "evaluate7";
constexpr const char* kAdmireUser = "admireModel";
constexpr const char* kEvaluateUser = "evaluateModel";
constexpr const char* kNoticeImage = "notice3";
constexpr const char* kVer = "ver";
constexpr const char* kNoticeTagKey = "noticeTag";
constexpr const char* kElemKey = "elem";
constexpr const char* kGroupInfoKey = "groupInfo";

// Report texts for submitBug. LangUtil::fill gets one value for each "%@": two for the first two
// texts, three for the last, so a changed text needs its call changed too.
constexpr const char* kRepeatedReport = "出现重复消息uid:%@ 对方id:%@";
constexpr const char* kZeroIdReport = "出现空消息msgid:0 属于正常 uid:%@ 对方id:%@";
constexpr const char* kFetchFailedReport = "会话列表递归最后一条消息时出错 我:%@ 对方：%@ 时间：%@ ";
constexpr const char* kZeroMsgId = "0";

// Rows stored with a lower "ver" are not read: 2 stops loadData, 3 passes. What saveData writes
// must not fall below this.
constexpr int kMinVersion = 3;
constexpr int32_t kPersonType = 1;
constexpr int32_t kGroupType = 2;
constexpr int64_t kRemovedStatus = 4;
// A group row's time below this (seconds since 1970) is no message's.
constexpr double kNoMessageTime = 10000;

constexpr double kNoticeButtonWidth = 19;
constexpr double kNoticeButtonHeight = 20;
constexpr double kDotSide = 7;
// The dot covers x 17 to 24 and so reaches 5 points past the 19-point button; clipping the button
// to its bounds would cut it.
constexpr double kDotX = 17;
constexpr double kHeaderHeight = 0.1;

std::string listText(const char* key) { return LangUtil::langForKey(key, kListTable); }
std::string chatText(const char* key) { return LangUtil::langForKey(key, kChatTable); }

plat::UserDefaults& defaults() { return plat::UserDefaults::standardUserDefaults(); }

// The element as the stored list keeps it: the keys that tell its kind
// ("text", "imageList", "second") with what the preview and a reload need.
Json::Value elemDictionary(const std::shared_ptr<ZELElem>& elem) {
  // Group tips and system elements get none of the three keys, so elemFromDictionary returns null
  // for them after a reload. An element of a kind not listed here gives an empty object.
  Json::Value dic(Json::objectValue);
  if (auto text = std::dynamic_pointer_cast<ZELTextElem>(elem)) {
    dic["text"] = text->text.value_or("");
  } else if (auto image = std::dynamic_pointer_cast<ZELImageElem>(elem)) {
    Json::Value list(Json::arrayValue);
    for (const auto& version : image->imageList) {
      if (!version) continue;
      Json::Value v(Json::objectValue);
      v["uuid"] = version->uuid.value_or("");
      v["type"] = static_cast<Json::Int64>(version->type);
      v["size"] = version->size;
      v["width"] = version->width;
      v["height"] = version->height;
      v["url"] = version->url.value_or("");
      list.append(v);
    }
    dic["imageList"] = list;
    if (image->path) dic["path"] = *image->path;
  } else if (auto sound = std::dynamic_pointer_cast<ZELSoundElem>(elem)) {
    dic["second"] = sound->second;
    if (sound->uuid) dic["uuid"] = *sound->uuid;
    dic["dataSize"] = sound->dataSize;
  } else if (auto tips = std::dynamic_pointer_cast<ZELGroupTipsElem>(elem)) {
    dic["type"] = static_cast<Json::Int64>(tips->type);
    if (tips->group) dic["group"] = *tips->group;
    if (tips->groupName) dic["groupName"] = *tips->groupName;
  } else if (auto system = std::dynamic_pointer_cast<ZELGroupSystemElem>(elem)) {
    dic["type"] = static_cast<Json::Int64>(system->type);
    if (system->group) dic["group"] = *system->group;
  }
  return dic;
}

// The "%@" text of a stored value; none for an absent or null one.
std::string textOf(const Json::Value& v) { return v.isNull() ? std::string() : plat::json::textForm(v); }

// Reverses elemDictionary by looking at which key is present, not at a stored kind. Numbers are
// checked with isNumeric first because JsonCpp throws when a string or an object is read as an
// integer; a value of the wrong type becomes 0.
std::shared_ptr<ZELElem> elemFromDictionary(const Json::Value& dic) {
  if (!dic.isObject()) return nullptr;
  if (dic.isMember("text")) {
    auto text = std::make_shared<ZELTextElem>();
    // An element stored without a text was written as "", so it comes back with an empty text, not
    // with none.
    text->text = textOf(dic["text"]);
    return text;
  }
  if (dic.isMember("imageList")) {
    auto image = std::make_shared<ZELImageElem>();
    for (const Json::Value& v : dic["imageList"]) {
      if (!v.isObject()) continue;
      auto version = std::make_shared<ZELImage>();
      version->uuid = textOf(v["uuid"]);
      version->type = v["type"].isNumeric() ? v["type"].asInt64() : 0;
      version->size = v["size"].isNumeric() ? v["size"].asInt() : 0;
      version->width = v["width"].isNumeric() ? v["width"].asInt() : 0;
      version->height = v["height"].isNumeric() ? v["height"].asInt() : 0;
      version->url = textOf(v["url"]);
      image->imageList.push_back(version);
    }
    if (dic["path"].isString()) image->path = dic["path"].asString();
    return image;
  }
  if (dic.isMember("second")) {
    auto sound = std::make_shared<ZELSoundElem>();
    sound->second = dic["second"].isNumeric() ? dic["second"].asInt() : 0;
    if (dic["uuid"].isString()) sound->uuid = dic["uuid"].asString();
    sound->dataSize = dic["dataSize"].isNumeric() ? dic["dataSize"].asInt() : 0;
    return sound;
  }
  return nullptr;
}

// A row without a group record counts as not expired, so one-to-one rows can be passed too.
bool groupExpired(const BQChatModel& row) { return row.groupInfo && row.groupInfo->is_expired; }

std::shared_ptr<ZELConversation> conversationOf(const BQChatModel& row) {
  return ZELManager::sharedInstance().getConversation(row.type, std::optional<std::string>(row.user));
}
}  // namespace recentlist

// ---- Creation and loading ----

BQRecentMsgViewController::BQRecentMsgViewController() : BQRecentMsgViewController(kRecentShowTab) {}

// from_type_ is derived once from the way the screen was opened: 2 from a live room, 1 otherwise.
BQRecentMsgViewController::BQRecentMsgViewController(int64_t showType)
    : showType_(showType), from_type_(showType == kRecentShowFromLive ? 2 : 1) {}

BQRecentMsgViewController::~BQRecentMsgViewController() {
  // The observers capture a plain this pointer. Left registered, they would run on a destroyed
  // screen at the next notification.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<BQRecentMsgViewController> BQRecentMsgViewController::self() {
  // shared_from_this needs a shared_ptr that already owns the screen, so neither this nor weakSelf
  // can be used from the constructor.
  return std::static_pointer_cast<BQRecentMsgViewController>(shared_from_this());
}

std::weak_ptr<BQRecentMsgViewController> BQRecentMsgViewController::weakSelf() { return self(); }

std::string BQRecentMsgViewController::loginUid() {
  return LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
}

std::string BQRecentMsgViewController::recentDataKey() const {
  // The uid in the key gives each user a stored list of their own. It is read at the time of the
  // call, not remembered from the load.
  return std::string(kRecentDataKeyPrefix) + loginUid();
}

void BQRecentMsgViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  namespace ui = plat::ui;
  using namespace recentlist;
  navigationItem()->setTitle(listText(kTitleKey));
  data_.clear();
  // The notice button and its dot exist only when the screen is shown as a tab; elsewhere unRead_
  // stays null, which reloadRecentList checks for.
  if (showType_ == kRecentShowTab) {
    auto button = std::make_shared<ui::View>(ui::Rect(0, 0, kNoticeButtonWidth, kNoticeButtonHeight));
    auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kNoticeButtonWidth, kNoticeButtonHeight));
    image->setImage(ui::Image::imageNamed(kNoticeImage));
    button->addSubview(image);
    unRead_ = std::make_shared<ui::View>(ui::Rect(kDotX, 0, kDotSide, kDotSide));
    unRead_->setBackgroundColor(ui::Color::whiteColor());
    unRead_->layer().setCornerRadius(kDotSide / 2);
    unRead_->setHidden(true);
    button->addSubview(unRead_);
    // The screen owns the navigation item and through it the button. A strong pointer in the tap
    // handler would close that circle and keep the screen alive for good.
    std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
    button->setUserInteractionEnabled(true);
    button->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto screen = weak.lock()) screen->ToNotList();
    }));
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::itemWithCustomView(button));
    canClick_ = true;
  }
  observeNotifications();

  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  // The table fills the space between the top offset and the tab bar: a view 667 high with 64
  // above and 49 below leaves 554.
  table_ = std::make_shared<ui::TableView>(
      ui::Rect(0, top, bounds.width(), bounds.height() - tabBarHeight() - top), ui::TableViewStyle::Grouped);
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table_->setBackgroundColor(ui::Color::clearColor());
  table_->setScrollsToTop(true);
  // The table gets weak pointers to the screen, which itself owns the table.
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
  view()->addSubview(table_);
  initNotice();

  // Takes the table's frame and is added after it, so the "no messages" view covers the table
  // while it isn't hidden.
  ChatEmptyView empty = makeChatEmptyView(table_->frame(), bounds.width(), listText(kNoDataKey));
  noNotiView_ = empty.view;
  noDataLabel_ = empty.label;
  view()->addSubview(noNotiView_);
  // Comes last because it fills the table and switches the empty view, both of which must exist by
  // now.
  loadData();
}

void BQRecentMsgViewController::updateViewForLanguage() {
  using namespace recentlist;
  navigationItem()->setTitle(listText(kTitleKey));
  // The notice rows carry their names as finished text, so a language change has to write them
  // anew before the table is redrawn. A row that doesn't exist yet is made here, the evaluation
  // row only if its line is to be shown.
  if (!admireModel_) admireModel_ = makeNoticeRow(kNoticeTagAdmire);
  admireModel_->nickname = listText(kAdmireNameKey);
  if (showEvaluateLine_) {
    if (!evaluateModel_) evaluateModel_ = makeNoticeRow(kNoticeTagEvaluate);
    evaluateModel_->nickname = listText(kEvaluateNameKey);
  }
  if (noDataLabel_) noDataLabel_->setText(listText(kNoDataKey));
  if (table_) table_->reloadData();
}

void BQRecentMsgViewController::observeNotifications() {
  auto& center = plat::NotificationCenter::defaultCenter();
  // The handlers may run before viewDidLoad has made the table, or while it is still empty, which
  // is why the methods they reach check table_ and noNotiView_ first.
  center.addObserver(this, kNotificationRecentListChange, [this](const plat::Notification&) { reloadRecentList(); });
  center.addObserver(this, kNotificationNewMessage, [this](const plat::Notification& n) { recentMsgList(n); });
  center.addObserver(this, kNotificationNotifyMessage, [this](const plat::Notification& n) { recieveMessage(n); });
  center.addObserver(this, kNotificationLoggedOut, [this](const plat::Notification&) { logout(); });
  center.addObserver(this, kNotificationUserInfoLoaded, [this](const plat::Notification&) { login_success(); });
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { initNotice(); }, kNotificationUserInfoLoaded);
  center.addObserver(this, kNotificationCleanUnRead, [this](const plat::Notification& n) { cleanUnRead(n); });
  center.addObserver(this, kNotificationSendMessage, [this](const plat::Notification& n) { sendMsgUpdateList(n); });
  // A stored list still waiting for its turn is written before the
  // application ends or goes to the background.
  for (const char* leaving : {plat::ui::kApplicationWillTerminateNotification,
                              plat::ui::kApplicationDidEnterBackgroundNotification}) {
    center.addObserver(this, leaving, [this](const plat::Notification&) {
      // With nothing queued the stored copy has no change waiting, and the write is left out.
      if (saveQueued_) saveData();
    });
  }
}

// ---- Stored list ----

void BQRecentMsgViewController::loadData() {
  using namespace recentlist;
  const std::string stored = defaults().stringForKey(recentDataKey()).value_or("");
  if (!stored.empty()) {
    const auto list = plat::json::parse(stored);
    // Any failure while parsing ends the load silently.
    if (!list || !list->isArray()) return;
    for (const Json::Value& entry : *list) {
      // The list is encoded twice, as saveData writes it: an array of strings, each of them the
      // JSON text of one row.
      const auto dic = entry.isString() ? plat::json::parse(entry.asString()) : std::nullopt;
      if (!dic || !dic->isObject()) return;
      // A row of an older version ends the load where it stands.
      if (plat::json::intValue((*dic)[kVer]) < kMinVersion) return;
      const Json::Value& tag = (*dic)[kNoticeTagKey];
      const int noticeTag = plat::json::intValue(tag);
      // A tag that is present, not null and not -1 marks a notice row; the rest are read as chats.
      if (dic->isMember(kNoticeTagKey) && !tag.isNull() && noticeTag != -1) {
        initNotice();
        std::shared_ptr<ChatNoticeModel> notice;
        const char* avatar = kAdmireAvatar;
        const char* name = kAdmireNameKey;
        if (noticeTag == kNoticeTagAdmire) {
          // The list takes the screen's own notice object, not a copy, so that later changes to
          // admireModel_ or evaluateModel_ show in the row and reloadDataTableView can take that
          // same object out again.
          notice = admireModel_;
        } else if (noticeTag == kNoticeTagEvaluate) {
          notice = evaluateModel_;
          avatar = kEvaluateAvatar;
          name = kEvaluateNameKey;
        }
        // A tag that is neither of the two known ones, or a notice row that hasn't been made, is
        // passed over and the load goes on.
        if (!notice) continue;
        notice->fillFromDictionary(*dic);
        // Written after the stored fields on purpose: the name saved earlier may be in another
        // language than the one now set.
        notice->avatar = avatar;
        notice->nickname = listText(name);
        data_.push_back(notice);
        continue;
      }
      auto model = std::make_shared<BQChatModel>();
      model->fillFromDictionary(*dic);
      // The message element is rebuilt apart from the row's other fields, as saveData also adds it
      // apart from toDictionary.
      if ((*dic)[kElemKey].isObject()) model->elem = elemFromDictionary((*dic)[kElemKey]);
      data_.push_back(model);
    }
  }
  checkHasData();
  if (table_) table_->reloadData();
}

void BQRecentMsgViewController::saveData() {
  using namespace recentlist;
  // Cleared before writing, so that a change made from now on queues a new write, and a turn still
  // waiting in saveDataSoon finds nothing to do.
  saveQueued_ = false;
  Json::Value rows(Json::arrayValue);
  const Rows copy = data_.rows();
  for (const auto& row : copy) {
    if (!row) continue;
    Json::Value dic = row->toDictionary();
    if (row->elem) dic[kElemKey] = elemDictionary(row->elem);
    dic[kVer] = kRecentDataVersion;
    rows.append(plat::json::write(dic, plat::json::Style::kCompact));
  }
  defaults().setObject(Json::Value(plat::json::write(rows, plat::json::Style::kCompact)), recentDataKey());
  defaults().synchronize();
}

// Joins the writes of one turn of the main loop: three refreshes in a row set the flag once and
// write once.
void BQRecentMsgViewController::saveDataSoon() {
  if (saveQueued_) return;
  saveQueued_ = true;
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  plat::postToMain([weak] {
    auto screen = weak.lock();
    // The flag is read again because the list may have been written in between, for example when
    // the application went to the background.
    if (screen && screen->saveQueued_) screen->saveData();
  });
}

// ---- Rebuild ----

std::shared_ptr<BQChatModel> BQRecentMsgViewController::groupRow(const BQGroupInfoModel& group) const {
  auto row = std::make_shared<BQChatModel>();
  row->type = recentlist::kGroupType;
  auto conversation = ZELManager::sharedInstance().getConversation(recentlist::kGroupType, group.group_id);
  // A negative count is raised to 0 before the cast; -1 would otherwise become 4294967295 unread
  // messages.
  row->unreadCount = conversation ? static_cast<uint32_t>(std::max(0, conversation->getUnReadMessageNum())) : 0;
  row->user = group.group_id;
  row->nickname = group.name;
  // The creation time is a text in milliseconds, the row holds seconds: "1500000000000" gives
  // 1500000000. It stands in until a message supplies a time.
  row->latestTimestamp = plat::text::doubleValue(group.create_time) / 1000;
  row->members = group.group_list;
  row->groupOwner = group.uid;
  // A copy of the record, so later changes to the caller's group don't reach this row.
  row->groupInfo = std::make_shared<BQGroupInfoModel>(group);
  return row;
}

// Searches the group list from the start and returns its shared record, or null when the id isn't
// there.
std::shared_ptr<BQGroupInfoModel> BQRecentMsgViewController::superGroup(const std::string& groupId) const {
  for (const auto& group : GroupMgr::sharedInstance().superGroupList()) {
    if (group && group->group_id == groupId) return group;
  }
  return nullptr;
}

void BQRecentMsgViewController::reloadRecentList() {
  using namespace recentlist;
  ZELManager& im = ZELManager::sharedInstance();
  const std::string me = im.getLoginUser().value_or("");
  // Without an IM user the method leaves before data_ is cleared, so the rows already shown stay.
  if (me.empty()) return;
  // Every conversation's unread count is read: the kit logs their count.
  ZELUnreadCountBatch unreadReads;
  // data_ is emptied here, but the new rows are gathered in a list of their own. They enter data_
  // one at a time in takeNewest, once their newest message is known.
  data_.clear();
  Rows rows;
  const std::string admin = AppServerMgr::sharedInstance().getImAdminAccount();
  const int count = im.ConversationCount();
  for (int i = 0; i < count; ++i) {
    auto conversation = im.getConversationByIndex(i);
    if (!conversation) continue;
    const std::string receiver = conversation->getReceiver();
    // Groups are skipped here because they come from GroupMgr below, where they also appear
    // without any conversation. The user's own id and the administrative account get no row.
    if (receiver == me || conversation->getType() != kPersonType || receiver == admin) continue;
    auto row = std::make_shared<BQChatModel>();
    row->unreadCount = static_cast<uint32_t>(std::max(0, conversation->getUnReadMessageNum()));
    row->type = kPersonType;
    row->user = receiver;
    rows.push_back(row);
  }
  for (const auto& group : GroupMgr::sharedInstance().superGroupList()) {
    if (!group) continue;
    auto row = groupRow(*group);
    // The row keeps the list's own record.
    row->groupInfo = group;
    rows.push_back(row);
  }
  if (unRead_) unRead_->setHidden(!IMMgr::sharedInstance().isUpdateBusiNotify());
  getAllUserInfo({}, rows);
}

// The first argument is not used: the rows go straight on to the search for their newest messages.
void BQRecentMsgViewController::getAllUserInfo(const std::vector<std::string>&, const Rows& newData) {
  getLaseMessage(newData);
}

// Tells a notice by its runtime type, not by a field. Such rows have no IM conversation and must
// be kept out of the kit's calls.
bool BQRecentMsgViewController::isNoticeRow(const std::shared_ptr<BQChatModel>& row) const {
  return std::dynamic_pointer_cast<ChatNoticeModel>(row) != nullptr;
}

// Finds the newest message for the rows given. Conversations with a message in memory are
// collected and handled together on a later turn; the others ask the kit for a page. A row's done
// handler runs when its search has ended, and the counter the handlers share tells when
// updateNotice is due.
void BQRecentMsgViewController::getLaseMessage(const Rows& rows) {
  using namespace recentlist;
  auto counter = std::make_shared<size_t>(0);
  const size_t total = rows.size();
  bool started = false;
  // Read once for every row: the stored sign-in is parsed at each read.
  const std::string uid = loginUid();
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  struct HeldNewest {
    std::shared_ptr<ZELConversation> conversation;
    std::shared_ptr<BQChatModel> row;
    SeenIds seen;
    std::vector<std::shared_ptr<ZELMessage>> msgs;
    std::function<void()> done;
  };
  std::shared_ptr<std::vector<HeldNewest>> fromCache;
  for (const auto& row : rows) {
    if (!row || isNoticeRow(row)) continue;
    auto conversation = conversationOf(*row);
    if (!conversation) continue;
    started = true;
    auto done = [weak, counter, total, row, conversation] {
      auto screen = weak.lock();
      if (!screen) return;
      if (++*counter == total) screen->updateNotice();
      if (row->type != kGroupType) return;
      const auto& info = row->groupInfo;
      // A time below 10000 seconds can't be a message's, so a group nobody has written in is
      // sorted by its creation time.
      if (row->latestTimestamp < kNoMessageTime && info) {
        row->latestTimestamp = plat::text::doubleValue(info->create_time) / 1000;
      }
      if (!row->elem) row->detailInfo = chatText(kNoGroupMessageKey);
      // An expired group shows no unread messages; the kit is told as well, or its next count
      // would bring them back.
      if (groupExpired(*row) && conversation->getUnReadMessageNum() > 0) {
        row->unreadCount = 0;
        conversation->setReadMessage();
      }
    };
    // Message ids met during this row's search, by conversation. A fresh map for each row keeps
    // the searches apart.
    auto seen = std::make_shared<std::map<std::string, std::vector<std::string>>>();
    // The kit holds each conversation's newest messages once its store is
    // loaded: the row takes its newest from there, and only a conversation
    // with none held asks for a page, so that a list of many conversations
    // starts no read, task or log line for each of them.
    auto held = conversation->getLastMsgs(1);
    if (held.empty()) {
      getDetailInfo(conversation, 1, nullptr, row, seen, uid, std::move(done));
      continue;
    }
    if (!fromCache) fromCache = std::make_shared<std::vector<HeldNewest>>();
    fromCache->push_back(HeldNewest{conversation, row, seen, std::move(held), std::move(done)});
  }
  // As a page's answer does, the held newest messages come on a later turn
  // of the main loop (what asked for the list may change more first), all
  // in one.
  if (fromCache) {
    plat::postToMain([weak, fromCache, uid] {
      auto screen = weak.lock();
      if (!screen) return;
      for (HeldNewest& newest : *fromCache) {
        // The handler is moved out of the collected entry, which is used once and then dropped
        // with the vector.
        screen->takeNewest(newest.conversation, 1, newest.row, newest.seen, uid,
                           std::make_shared<std::function<void()>>(std::move(newest.done)), newest.msgs);
      }
    });
  }
  // No search was started, for example with an empty list, so no handler will come to run
  // updateNotice.
  if (!started) updateNotice();
}

void BQRecentMsgViewController::getDetailInfo(const std::shared_ptr<ZELConversation>& conversation, int count,
                                              const std::shared_ptr<ZELMessage>& lastMsg,
                                              const std::shared_ptr<BQChatModel>& model, const SeenIds& allMsg,
                                              const std::string& uid, std::function<void()> back) {
  using namespace recentlist;
  auto done = std::make_shared<std::function<void()>>(std::move(back));
  std::weak_ptr<BQRecentMsgViewController> weak = weakSelf();
  // A null lastMsg starts at the newest message, a given one continues behind it. Conversation and
  // row are held strongly so that they last until the answer, the screen weakly.
  conversation->getMessage(
      count, lastMsg,
      [weak, conversation, count, model, allMsg, uid, done](const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
        if (auto screen = weak.lock()) screen->takeNewest(conversation, count, model, allMsg, uid, done, msgs);
      },
      [weak, conversation, uid, done](int, const std::string&) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->submitBug(LangUtil::fill(kFetchFailedReport, {uid, conversation->getReceiver(), NSDateUtils::timeStamp()}));
        // A failed fetch also ends the row's search: without this call the shared counter would
        // stay one short. The row itself isn't added here.
        if (*done) (*done)();
      });
}

// Takes the first message of a page into the row. Except after a removed message, which starts
// another fetch, each way out calls done exactly once, as the counter in getLaseMessage needs.
void BQRecentMsgViewController::takeNewest(const std::shared_ptr<ZELConversation>& conversation, int count,
                                           const std::shared_ptr<BQChatModel>& model, const SeenIds& allMsg,
                                           const std::string& uid, const std::shared_ptr<std::function<void()>>& done,
                                           const std::vector<std::shared_ptr<ZELMessage>>& msgs) {
  using namespace recentlist;
  auto finish = [done] {
    if (*done) (*done)();
  };
  // Nothing is left to show, perhaps because the messages before were all removed ones. A
  // one-to-one chat is then deleted together with its row; a group stays in the list without a
  // message.
  if (msgs.empty() || !msgs.front()) {
    if (model->type == kPersonType) {
      if (ZELManager::sharedInstance().deleteConversationAndMessages(kPersonType, model->user)) {
        removeModel(model->user);
      }
    } else {
      addModel(model);
    }
    finish();
    return;
  }
  const auto& newest = msgs.front();
  const int elems = newest->elemCount();
  // The last element of the message is the one previewed; a message without elements gives null.
  const auto elem = elems > 0 ? newest->getElem(elems - 1) : nullptr;
  model->latestTimestamp = static_cast<double>(newest->timestamp());
  // Emptied first because the row may hold the sender of an earlier message.
  model->sender.clear();
  auto& seen = (*allMsg)[conversation->getReceiver()];
  const std::string msgId = newest->msgId();
  // The kit gave a message this search has already passed. Reporting it and stopping keeps the
  // search from going round in a circle.
  if (std::find(seen.begin(), seen.end(), msgId) != seen.end()) {
    submitBug(LangUtil::fill(kRepeatedReport, {uid, model->user}));
    addModel(model);
    finish();
    return;
  }
  if (msgId == kZeroMsgId) {
    submitBug(LangUtil::fill(kZeroIdReport, {uid, model->user}));
    addModel(model);
    finish();
    return;
  }
  seen.push_back(msgId);
  if (newest->status() == kRemovedStatus) {
    // A removed message isn't shown: the search goes on with the next older one. done is handed on
    // instead of being called, so the row still counts once.
    getDetailInfo(conversation, count, newest, model, allMsg, uid, *done);
    return;
  }
  seen.clear();
  const std::string sender = newest->sender();
  // The sender is named in groups only, and not for the user's own messages or for ids whose
  // number value isn't above 0.
  if (model->type == kGroupType && sender != uid && plat::text::intValue(sender) > 0) {
    model->sender = sender;
  }
  model->elem = elem;
  addModel(model);
  finish();
}

// Erases the row found for the same user before adding the new one, so a conversation doesn't
// appear twice. The place at the end is provisional: reloadDataTableView sorts the list later.
void BQRecentMsgViewController::addModel(const std::shared_ptr<BQChatModel>& model) {
  if (!model) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  data_.erase(data_.find(model->user));
  data_.push_back(model);
}

void BQRecentMsgViewController::removeModel(const std::string& identifier) {
  // The mutex is recursive, so code reached from the refresh below may take it again on this
  // thread.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  data_.erase(data_.find(identifier));
  reloadDataTableView();
}

// Starts the requests for the notice rows that are due. The refresh follows in either case, so the
// chats gathered so far are shown.
void BQRecentMsgViewController::updateNotice() {
  if (updateAdmireModel_) getAdmireRecentInfo();
  if (updateEvaluateModel_) getEvaluateRecentInfo();
  if (!updateAdmireModel_ && !updateEvaluateModel_) checkHasData();
  reloadDataTableView();
}

void BQRecentMsgViewController::reloadDataTableView() {
  using namespace recentlist;
  unReadNum_ = 0;
  ZELUnreadCountBatch unreadReads;
  // Works on a copy of the row pointers: the rows changed are the list's own, while the list may
  // change without upsetting the loop.
  const Rows copy = data_.rows();
  for (const auto& row : copy) {
    if (!row) continue;
    if (groupExpired(*row)) {
      // An expired group is placed by the time it expired, not by its last message.
      row->latestTimestamp = plat::text::doubleValue(row->groupInfo->expire_time) / 1000;
      row->unreadCount = 0;
    }
    if (!isNoticeRow(row)) {
      auto conversation = conversationOf(*row);
      const int unread = conversation ? std::max(0, conversation->getUnReadMessageNum()) : 0;
      // The kit's count replaces the one kept in the row, so an expired group is set to 0 once
      // more below. With 5 unread messages it shows 0 and adds nothing to the total, and the kit
      // marks the 5 as read. A count above 0 also proves that the conversation isn't null.
      row->unreadCount = static_cast<uint32_t>(unread);
      if (row->type == kGroupType && groupExpired(*row) && unread > 0) {
        row->unreadCount = 0;
        conversation->setReadMessage();
      }
    }
    unReadNum_ += static_cast<int32_t>(row->unreadCount);
  }
  badgeValue();
  // Notice rows are taken out and put back, so they appear at most once and vanish when their line
  // is switched off.
  auto removeRow = [this](const std::shared_ptr<ChatNoticeModel>& notice) {
    if (!notice) return;
    data_.remove(std::static_pointer_cast<BQChatModel>(notice));
  };
  removeRow(admireModel_);
  if (admireModel_ && showAdmireModelLine_) data_.push_back(admireModel_);
  removeRow(evaluateModel_);
  if (evaluateModel_ && showEvaluateLine_) data_.push_back(evaluateModel_);
  checkHasData();
  // Newest first: times 300, 100, 200 become 300, 200, 100. The sort is stable, so rows with equal
  // times don't change places from one refresh to the next.
  data_.stableSort([](const std::shared_ptr<BQChatModel>& a, const std::shared_ptr<BQChatModel>& b) {
    return b->latestTimestamp < a->latestTimestamp;
  });
  if (table_) table_->reloadData();
  // A burst of messages refreshes the list once a message: the stored copy
  // is written once for all of them.
  saveDataSoon();
}

void BQRecentMsgViewController::badgeValue() {
  const std::string text = plat::text::format("%d", unReadNum_);
  // The text is set for a total of 0 too, as "0".
  tabBarItem()->setBadgeValue(text);
  // Written (and the file replaced) only when it changed: a refresh comes
  // with every message.
  if (recentlist::defaults().stringForKey(kMessageBadgeNumberKey) != text) {
    recentlist::defaults().setObject(Json::Value(text), kMessageBadgeNumberKey);
    recentlist::defaults().synchronize();
  }
  UserUtil::updateApplicationBadgeNum();
}

void BQRecentMsgViewController::checkHasData() {
  // The empty view is hidden as soon as there is one row, notice rows included.
  if (noNotiView_) noNotiView_->setHidden(!data_.empty());
}

void BQRecentMsgViewController::submitBug(const std::string& text) {
  BugMgr::sharedInstance().bugInfo(text, kRecentBugClass);
}

void BQRecentMsgViewController::logout() {
  // Leaves any chat opened from this list before the other screens are told to go back.
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationPopToViewController);
}

void BQRecentMsgViewController::login_success() {
  // Takes the previous rows off the screen; the stored copy isn't touched.
  data_.clear();
  if (table_) table_->reloadData();
}

// ---- Table ----

int BQRecentMsgViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  // Counts data_ as it is now, which may already differ from what the table last drew.
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQRecentMsgViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RecentMsgCell>(tableView.dequeueReusableCellWithIdentifier(kRecentCellReuseId));
  if (!cell) cell = std::make_shared<RecentMsgCell>(plat::ui::TableViewCellStyle::Default, kRecentCellReuseId);
  const size_t index = static_cast<size_t>(indexPath.row);
  // data_ can shrink before the table is reloaded, so a row asked for may be gone. It gets an
  // unfilled cell instead of a read past the end.
  if (index >= data_.size()) return cell;
  const auto& row = data_[index];
  // Tried first, because a notice is also a BQChatModel and would otherwise be shown as a chat.
  if (auto notice = std::dynamic_pointer_cast<ChatNoticeModel>(row)) {
    cell->setNoticeModel(notice);
  } else {
    cell->setModel(row);
  }
  const bool last = index + 1 == data_.size();
  // Both lines are set for each cell, since a reused one may come from another place in the list.
  // With three rows, row 2 gets the long line, rows 0 and 1 the other.
  cell->lineView()->setHidden(last);
  cell->longlineView()->setHidden(!last);
  return cell;
}

std::optional<double> BQRecentMsgViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath&) {
  // One fixed height, so no row has to be measured.
  return kRecentCellHeight;
}

std::optional<double> BQRecentMsgViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  // A tenth of a point, here and for the footer, leaves practically no gap around the rows of the
  // grouped table.
  return recentlist::kHeaderHeight;
}

std::optional<double> BQRecentMsgViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return recentlist::kHeaderHeight;
}
