// The chat-room lists: the user's IM chat rooms and the public ones.
#include "app/chat/BQGroupListViewController.h"
#include "app/chat/BQPublicGroupListViewController.h"

#include "app/chat/BQChatViewController.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/whiteboard/WBViewController.h"
#include "imkit/Vossa/source/ZELGroupInfo.h"
#include "imkit/Vossa/source/ZELGroupManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace chatrooms {
constexpr const char* kMyRoomsTitle = "我的聊天室";
constexpr const char* kPublicButton = "公共";
constexpr const char* kCreateButton = "创建聊天室";
constexpr const char* kNameAlertTitle = "请输入群名称";
constexpr const char* kCancel = "取消";
constexpr const char* kConfirm = "确认";
constexpr const char* kPublicTitle = "公共聊天室";
constexpr const char* kJoinMessage = "1";
// The public search: every group (no name), the group information flag.
constexpr const char* kAnyName = "";
constexpr uint64_t kSearchFlags = 1;
// The alert is built with the cancel button and one other; this is the index of that other, the
// confirm button.
constexpr int kConfirmIndex = 1;
constexpr double kCreateX = 60;
constexpr double kCreateWidth = 200;
constexpr double kCreateHeight = 35;

// The table takes the space from `top` to the bottom of `root`: with a height of 667 and a top of
// 64 it is 603 high. It comes back without data source or delegate, which the caller sets.
std::shared_ptr<plat::ui::TableView> plainList(plat::ui::View& root, double top) {
  const plat::ui::Rect bounds = root.bounds();
  auto table = std::make_shared<plat::ui::TableView>(plat::ui::Rect(0, top, bounds.width(), bounds.height() - top),
                                                     plat::ui::TableViewStyle::Grouped);
  root.addSubview(table);
  return table;
}

std::shared_ptr<plat::ui::TableViewCell> nameCell(plat::ui::TableView& tableView, const std::string& text) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(BQGroupListViewController::kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default,
                                                     BQGroupListViewController::kCellIdentifier);
  }
  // Set on every call, because a reused cell still shows the text of the row it served before.
  cell->textLabel()->setText(text);
  return cell;
}

// Gives null for a row outside the list, so callers must test the result: with three rooms, rows 0
// to 2 give a room, while -1 and 3 give null.
std::shared_ptr<ZELGroupInfo> roomAt(const std::vector<std::shared_ptr<ZELGroupInfo>>& rooms, int row) {
  if (row < 0 || static_cast<size_t>(row) >= rooms.size()) return nullptr;
  return rooms[static_cast<size_t>(row)];
}

// Without a title the chat keeps its own; an empty string counts as a title and is set. The group
// id is set before the push, so the chat has it when its view loads.
void pushGroupChat(BaseViewController& from, const std::string& groupId, const std::optional<std::string>& title) {
  auto chat = std::make_shared<BQChatViewController>();
  if (title) chat->setTitle(*title);
  chat->setGid(groupId);
  from.pushViewController(chat, true);
}
}  // namespace chatrooms

// ---- My chat rooms ----

BQGroupListViewController::~BQGroupListViewController() { plat::NotificationCenter::defaultCenter().removeObserver(this); }

void BQGroupListViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace chatrooms;
  BaseViewController::viewDidLoad();
  // The table gets weak references to its data source and delegate, and the closures below capture
  // weakly too. The notification centre outlives this screen, so a strong capture there would keep
  // the screen from being destroyed, and its destructor is what removes the observer.
  auto self = std::static_pointer_cast<BQGroupListViewController>(shared_from_this());
  std::weak_ptr<BQGroupListViewController> weakSelf = self;
  setTitle(kMyRoomsTitle);
  table_ = plainList(*view(), viewTop());
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationUpdataGroupList,
                                                        [weakSelf](const plat::Notification&) {
                                                          if (auto s = weakSelf.lock()) s->updataGroupList();
                                                        });
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::itemWithTitle(kPublicButton, ui::BarButtonItemStyle::Plain, [weakSelf](ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->ToGroup();
      }));
  createButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  // The button starts at the same height as the table and is added after it, so it lies over the
  // table's top.
  createButton_->setFrame(ui::Rect(kCreateX, viewTop(), kCreateWidth, kCreateHeight));
  createButton_->setBackgroundColor(ui::Color::redColor());
  createButton_->setTitle(kCreateButton, ui::kControlStateNormal);
  createButton_->addTarget(
      this, [weakSelf](ui::Control&) {
        if (auto s = weakSelf.lock()) s->createGroup();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(createButton_);
  // Fills the table with the groups GroupMgr already holds; later changes come through the
  // observer registered above.
  updataGroupList();
}

void BQGroupListViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The request and the refresh are separate steps: updataGroupList() shows what GroupMgr holds at
  // this moment, without waiting for an answer. Groups that arrive later reach the table through
  // the notification.
  IMMgr::sharedInstance().requestGroupList();
  updataGroupList();
}

// Replaces the rows and reloads in one step, so the table's row count keeps matching `data_`. The
// pointer argument is ignored, and a call before the view has loaded only stores the list.
void BQGroupListViewController::updataGroupList(const void*) {
  data_ = GroupMgr::sharedInstance().groupList();
  if (table_) table_->reloadData();
}

void BQGroupListViewController::ToGroup() { pushViewController(std::make_shared<BQPublicGroupListViewController>(), true); }

void BQGroupListViewController::createGroup() {
  namespace ui = plat::ui;
  using namespace chatrooms;
  auto alert = ui::AlertView::create(kNameAlertTitle, "", {}, std::string(kCancel), {kConfirm});
  alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
  std::weak_ptr<BQGroupListViewController> weakSelf =
      std::static_pointer_cast<BQGroupListViewController>(shared_from_this());
  // Weak because the alert holds both the field and the click handler; a strong capture in the
  // handler would keep the field alive along with it.
  std::weak_ptr<ui::TextField> weakField = alert->textFieldAtIndex(0);
  alert->setClickHandler([weakSelf, weakField](int index) {
    auto field = weakField.lock();
    // The keyboard goes down for either button, before cancel leaves the handler.
    if (field) field->resignFirstResponder();
    if (index != kConfirmIndex) return;
    // The name as typed, also when it is empty.
    IMMgr::sharedInstance().createGroupWithName(field ? field->text() : std::string(),
                                                [weakSelf](const std::string& groupId) {
                                                  // The group's creation doesn't depend on this
                                                  // screen: if the screen has gone by the time the id
                                                  // arrives, the group exists and only the opening of
                                                  // its chat is skipped.
                                                  if (auto s = weakSelf.lock()) pushGroupChat(*s, groupId, std::nullopt);
                                                });
  });
  alert->show();
}

int BQGroupListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQGroupListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto room = chatrooms::roomAt(data_, indexPath.row);
  // A row without a room, or a room without a name, gets a cell with empty text, so the table is
  // never handed a null cell.
  return chatrooms::nameCell(tableView, room ? room->groupName.value_or("") : std::string());
}

void BQGroupListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto room = chatrooms::roomAt(data_, indexPath.row);
  if (!room) return;
  const std::string name = room->groupName.value_or("");
  const std::string groupId = room->group.value_or("");
  // The name alone decides the destination: a room called exactly kWhiteboardGroupName opens the
  // whiteboard, any other the chat. A room with no name takes the chat path with an empty title.
  if (name == kWhiteboardGroupName) {
    auto board = std::make_shared<WBViewController>();
    board->setTitle(name);
    // The ids go in before the push, so the board has them when its view loads.
    board->setIds(groupId, std::nullopt, kWhiteboardRole);
    pushViewController(board, true);
    return;
  }
  chatrooms::pushGroupChat(*this, groupId, name);
}

// ---- Public chat rooms ----

void BQPublicGroupListViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace chatrooms;
  BaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<BQPublicGroupListViewController>(shared_from_this());
  std::weak_ptr<BQPublicGroupListViewController> weakSelf = self;
  setTitle(kPublicTitle);
  table_ = plainList(*view(), viewTop());
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  curPageIndex_ = 0;
  // Only this first page is ever asked for.
  ZELGroupManager::sharedInstance()->SearchGroup(
      std::string(kAnyName), kSearchFlags, std::nullopt, static_cast<uint32_t>(curPageIndex_), kPageSize,
      [weakSelf](uint64_t, const ZELGroupInfoList& groups) {
        // The answer may come after the user has left; the groups are then dropped.
        auto screen = weakSelf.lock();
        if (!screen) return;
        // Moves from 0 to 1 on a successful answer. After a failed search it stays at 0 and the
        // table stays empty, since the failure handler does nothing.
        ++screen->curPageIndex_;
        screen->data_.insert(screen->data_.end(), groups.begin(), groups.end());
        if (screen->table_) screen->table_->reloadData();
      },
      [](int32_t, const std::string&) {});
}

// Opens the chat by id alone, with no title passed on. Both outcomes of a join that lead to a chat
// end here.
void BQPublicGroupListViewController::openChat(const std::string& groupId) {
  chatrooms::pushGroupChat(*this, groupId, std::nullopt);
}

int BQPublicGroupListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQPublicGroupListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // Rows follow the order in which the search returned the groups.
  auto room = chatrooms::roomAt(data_, indexPath.row);
  return chatrooms::nameCell(tableView, room ? room->groupName.value_or("") : std::string());
}

void BQPublicGroupListViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                       const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto room = chatrooms::roomAt(data_, indexPath.row);
  if (!room) return;
  const std::string groupId = room->group.value_or("");
  std::weak_ptr<BQPublicGroupListViewController> weakSelf =
      std::static_pointer_cast<BQPublicGroupListViewController>(shared_from_this());
  // Joining comes before the chat, so a tap opens nothing until the kit answers. The id is
  // captured by copy, because the row may no longer be at hand by then.
  ZELGroupManager::sharedInstance()->JoinGroup(
      groupId, std::string(chatrooms::kJoinMessage),
      [weakSelf, groupId] {
        auto screen = weakSelf.lock();
        if (!screen) return;
        screen->openChat(groupId);
        // The user's own groups have just grown by one, so their list is requested again. This is
        // skipped, like the chat, when the screen has gone.
        IMMgr::sharedInstance().requestGroupList();
      },
      [weakSelf, groupId](int32_t code, const std::string&) {
        auto screen = weakSelf.lock();
        // Being a member already is reported as an error but is as good as a join, so the chat
        // opens. The group list is not requested again, as the membership did not change. Any
        // other code leaves the user on this list.
        if (screen && code == kIMAlreadyGroupMember) screen->openChat(groupId);
      });
}
