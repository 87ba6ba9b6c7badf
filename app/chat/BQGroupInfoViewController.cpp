/*
 * Runs the group screen as one table whose header is the member grid, with this object as data
 * source and delegate of both. viewDidLoad builds the views, fixes the rows by who is signed in,
 * shows the stored members and then asks the server for its list. When the grid counts its items
 * it schedules relayoutGrid, which gives it its real height and puts it back into the table. Taps
 * lead to a member's page or, for the owner, to an editor whose saved text comes back through a
 * block into the record and the row.
 */
#include "app/chat/BQGroupInfoViewController.h"

#include "app/account/UserUtil.h"
#include "app/chat/BQGroupInfoCell.h"
#include "app/chat/BQGroupInfoModel.h"
#include "app/chat/BQGroupInfoNameViewController.h"
#include "app/chat/BQGroupInfoTableCell.h"
#include "app/chat/BQGroupInfoViewModel.h"
#include "app/chat/BQGrouoBulletinViewController.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/GroupUserModel.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "platform/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"

namespace groupinfo {
constexpr const char* kOwnerKey = "group_owner";
constexpr const char* kNameKey = "group_name";
constexpr const char* kExpiryKey = "group_expiration_time";
constexpr const char* kBulletinKey = "group_bulletin";
constexpr const char* kNoBulletinKey = "noset";
constexpr const char* kFirstMembers = "-1";
constexpr const char* kTitleFormat = "%s(%d)";
// Row numbers must match the order in which viewDidLoad fills tabelData_: owner 0, name 1, then
// the bulletin at 2 for the owner. For other users row 2 is the expiry and the bulletin is row 3.
constexpr int kNameRow = 1;
// The owner has no expiry row, so the bulletin is the third.
constexpr int kOwnersBulletinRow = 2;
constexpr double kItemsPerLine = 4;
constexpr double kGridSideRoom = 20;
constexpr double kNameRoom = 25;
constexpr double kItemSpacing = 0.1;
constexpr double kGridFooter = 10;
constexpr double kOwnerRowHeight = 45;
constexpr double kHeaderHeight = 0.1;
constexpr double kFooterHeight = 0;
// Seconds from the grid's item count to relayoutGrid, which leaves the grid time to lay out its
// cells so that contentSize matches the new count.
constexpr float kRelayoutDelay = 0.1f;

std::string text(const char* key) { return LangUtil::langForKey(key, BQGroupInfoViewController::kTable); }
}  // namespace groupinfo

// shared_from_this needs a screen already owned by a shared_ptr, so this must not be called from a
// constructor.
std::weak_ptr<BQGroupInfoViewController> BQGroupInfoViewController::weakSelf() {
  return std::static_pointer_cast<BQGroupInfoViewController>(shared_from_this());
}

// A quarter of the width left after the side room, so that four items fit on a line with the
// insets and gaps. At a width of 375 an item is (375 - 20) / 4 = 88.75; four take 355, the insets
// 18 and three gaps 0.3, in all 373.3.
double BQGroupInfoViewController::itemWidth() {
  return (view()->bounds().width() - groupinfo::kGridSideRoom) / groupinfo::kItemsPerLine;
}

// Having no bulletin is kept apart from a text because the callers fill the gap differently: the
// row shows the "noset" text, while the editor opens empty.
std::optional<std::string> BQGroupInfoViewController::bulletin() const {
  if (!groupInfo_ || groupInfo_->notification.empty()) return std::nullopt;
  return groupInfo_->notification;
}

void BQGroupInfoViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace groupinfo;
  BaseViewController::viewDidLoad();
  // Later steps dereference groupInfo_ without a check, so a screen opened with no record works on
  // an empty one.
  if (!groupInfo_) groupInfo_ = std::make_shared<BQGroupInfoModel>();
  auto self = std::static_pointer_cast<BQGroupInfoViewController>(shared_from_this());
  const ui::Rect bounds = view()->bounds();

  ui::CollectionViewFlowLayout layout;
  layout.minimumInteritemSpacing = kItemSpacing;
  layout.minimumLineSpacing = kItemSpacing;
  layout.sectionInset = {15, 9, 10, 9};
  layout.footerHeight = kGridFooter;
  // The height of 0 is only a start; relayoutGrid sets the real one after the items are laid out.
  collectionView_ = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, bounds.width(), 0), layout);
  collectionView_->setBackgroundColor(ui::Color::whiteColor());
  collectionView_->registerClassForCellWithReuseIdentifier<BQGroupInfoCell>(BQGroupInfoCell::kReuseIdentifier);
  // The screen owns the grid and the table, so both get weak references to it; shared ones would
  // form a cycle and keep the screen alive.
  collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
  collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
  // A strip in the screen's own background colour that parts the white grid from the rows. It
  // starts at the top, and relayoutGrid moves it to the grid's bottom edge.
  gridFooter_ = std::make_shared<ui::View>(ui::Rect(0, 0, bounds.width(), kGridFooter));
  gridFooter_->setBackgroundColor(view()->backgroundColor());
  collectionView_->addSubview(gridFooter_);

  const double top = viewTop();
  tableView_ = std::make_shared<ui::TableView>(ui::Rect(0, top, bounds.width(), bounds.height() - top),
                                               ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  tableView_->setTableHeaderView(collectionView_);
  view()->addSubview(tableView_);

  // Read once, before the rows are made, because it decides how many there are, whether arrows
  // show and whether a tap opens an editor. A record set after this point changes neither the flag
  // nor the rows.
  isOwer_ = groupInfo_->isOwnedBySignedInUser();
  tabelData_.clear();
  tabelData_.push_back(std::make_shared<BQGroupInfoViewModel>(text(kOwnerKey), groupInfo_->uid));
  tabelData_.push_back(std::make_shared<BQGroupInfoViewModel>(text(kNameKey), groupInfo_->name));
  if (!isOwer_) {
    tabelData_.push_back(std::make_shared<BQGroupInfoViewModel>(
        text(kExpiryKey), TimeUtil::getTimestrWithTimestamp(groupInfo_->expire_time, kDateFormat)));
  }
  tabelData_.push_back(
      std::make_shared<BQGroupInfoViewModel>(text(kBulletinKey), bulletin().value_or(text(kNoBulletinKey))));

  // The stored list goes in before the request starts, so it can't overwrite a fetched one. An
  // empty store leaves data_ alone.
  GroupMgr::Members cached = GroupMgr::sharedInstance().GetMyServerGroupMembers(groupInfo_->group_id);
  if (!cached.empty()) data_ = std::move(cached);
  reloadBoth();
  getNewGroupMembers();
}

void BQGroupInfoViewController::reloadBoth() {
  if (collectionView_) collectionView_->reloadData();
  if (tableView_) tableView_->reloadData();
}

// A failure only shows its text as a toast, so the members already on screen stay. The weak
// capture lets the screen close while the request is under way; a late answer is then dropped.
void BQGroupInfoViewController::getNewGroupMembers() {
  auto weak = weakSelf();
  GroupMgr::sharedInstance().GetMyServerGroupMembers(
      groupInfo_->group_id, groupinfo::kFirstMembers, Json::Value(),
      [weak](const GroupMgr::Members& members) {
        auto screen = weak.lock();
        // Fresh records are other objects than the ones shown, so any
        // member fetched is new to the grid; none leaves it as it is.
        if (!screen || members.empty()) return;
        screen->data_ = members;
        screen->reloadBoth();
      },
      [](const std::string& text) { plat::ui::Toast::tip(text); });
}

// Makes the header as tall as the grid's content. The header is taken off and set again so that
// the table takes up the new height and moves the rows below it. Only the table is reloaded here:
// reloading the grid would count its items again and schedule another relayout, without end.
void BQGroupInfoViewController::relayoutGrid() {
  if (!collectionView_ || !tableView_) return;
  plat::ui::Rect frame = collectionView_->frame();
  const double height = collectionView_->contentSize().height;
  frame.size.height = height;
  collectionView_->setFrame(frame);
  if (gridFooter_) {
    gridFooter_->setFrame(plat::ui::Rect(0, height - groupinfo::kGridFooter, frame.width(), groupinfo::kGridFooter));
  }
  tableView_->setTableHeaderView(nullptr);
  tableView_->setTableHeaderView(collectionView_);
  tableView_->reloadData();
}

// The row holds its own copy of the name, so record and row are both changed. The title is built
// from the name and the member count: "Study" with a count of 12 gives "Study(12)".
void BQGroupInfoViewController::setGroupName(const std::string& name, const plat::ui::IndexPath& indexPath) {
  groupInfo_->name = name;
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < tabelData_.size()) {
    tabelData_[static_cast<size_t>(indexPath.row)]->text = name;
  }
  setTitle(plat::text::format(groupinfo::kTitleFormat, name.c_str(), groupInfo_->group_number_count));
  if (tableView_) tableView_->reloadData();
}

void BQGroupInfoViewController::setGroupNnotification(const std::string& notification,
                                                      const plat::ui::IndexPath& indexPath) {
  groupInfo_->notification = notification;
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < tabelData_.size()) {
    tabelData_[static_cast<size_t>(indexPath.row)]->text = notification;
  }
  // The reload also asks for the row heights again, which a longer or shorter bulletin needs.
  if (tableView_) tableView_->reloadData();
}

// ---- Grid ----

int BQGroupInfoViewController::collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int) {
  auto weak = weakSelf();
  // Counting is the sign that the grid is about to lay out anew, so the height correction is
  // scheduled from here. It has to wait, since contentSize still describes the old items at this
  // moment.
  TimeUtil::delayCall(groupinfo::kRelayoutDelay, [weak] {
    if (auto screen = weak.lock()) screen->relayoutGrid();
  });
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::CollectionViewCell> BQGroupInfoViewController::collectionViewCellForItemAtIndexPath(
    plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQGroupInfoCell>(
      collectionView.dequeueReusableCellWithReuseIdentifier(BQGroupInfoCell::kReuseIdentifier, indexPath));
  if (cell && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < data_.size()) {
    cell->setUser(data_[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

std::optional<plat::ui::Size> BQGroupInfoViewController::collectionViewSizeForItemAtIndexPath(
    plat::ui::CollectionView&, const plat::ui::IndexPath&) {
  const double w = itemWidth();
  // The item is a square plus 25 for the name below it: a width of 88.75 gives a height of 113.75.
  return plat::ui::Size{w, w + groupinfo::kNameRoom};
}

void BQGroupInfoViewController::collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&,
                                                                      const plat::ui::IndexPath& indexPath) {
  // data_ is replaced whole when a fetch arrives, so a tapped index is checked against the present
  // list.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= data_.size()) return;
  const auto& member = data_[static_cast<size_t>(indexPath.row)];
  auto* nav = navigationController();
  if (member && nav) UserUtil::sharedInstance().goUserIndexWithVc(*nav, member->uid);
}

// ---- Rows ----

int BQGroupInfoViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(tabelData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQGroupInfoViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  auto cell = std::dynamic_pointer_cast<BQGroupInfoTableCell>(
      tableView.dequeueReusableCellWithIdentifier(BQGroupInfoTableCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<BQGroupInfoTableCell>();
  cell->setBackgroundColor(ui::Color::whiteColor());
  // A dequeued cell may still show another row's texts; they are blanked before the range check,
  // so an index out of range gives an empty cell.
  cell->title()->setText("");
  cell->content()->setText("");
  if (!isOwer_) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->arrowView()->setHidden(!isOwer_);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tabelData_.size()) return cell;
  const auto& row = tabelData_[static_cast<size_t>(indexPath.row)];
  // The owner's row is filled by uid, not by setModel, because its text is the bare uid and the
  // cell shows an avatar and nickname instead. Its arrow is hidden even for the owner, as the row
  // opens no editor.
  if (indexPath.row == 0) {
    cell->title()->setText(row->title);
    cell->setUid(groupInfo_->uid);
    cell->arrowView()->setHidden(true);
  } else {
    cell->setModel(row);
  }
  return cell;
}

std::optional<double> BQGroupInfoViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                 const plat::ui::IndexPath& indexPath) {
  // The owner's row shows no wrapped text, so it has a fixed height and its uid is never measured.
  if (indexPath.row == 0) return groupinfo::kOwnerRowHeight;
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tabelData_.size()) return 0;
  return BQGroupInfoTableCell::heightForModel(tabelData_[static_cast<size_t>(indexPath.row)]);
}

std::optional<double> BQGroupInfoViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return groupinfo::kHeaderHeight;
}

std::optional<double> BQGroupInfoViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return groupinfo::kFooterHeight;
}

void BQGroupInfoViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& indexPath) {
  using namespace groupinfo;
  tableView.deselectRowAtIndexPath(indexPath, true);
  // This check must come before the row numbers are compared: for a user who isn't the owner, row
  // 2 is the expiry and would open the bulletin editor.
  if (!isOwer_ || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= tabelData_.size()) return;
  const auto& row = tabelData_[static_cast<size_t>(indexPath.row)];
  auto weak = weakSelf();
  if (indexPath.row == kNameRow) {
    auto editor = std::make_shared<BQGroupInfoNameViewController>();
    editor->setTitle(row->title);
    editor->setText(row->text);
    editor->setGroupId(groupInfo_->group_id);
    // The editor holds the screen weakly and keeps the index path by value. That path stays right
    // because the rows are neither added nor removed after viewDidLoad.
    editor->setTextBlock([weak, indexPath](const std::string& saved) {
      if (auto screen = weak.lock()) screen->setGroupName(saved, indexPath);
    });
    pushViewController(editor, true);
  } else if (indexPath.row == kOwnersBulletinRow) {
    auto editor = std::make_shared<BQGrouoBulletinViewController>();
    editor->setTitle(row->title);
    // Taken from the record and not from the row, whose text may be the "noset" placeholder; that
    // would otherwise appear in the editor as if it were the bulletin.
    editor->setText(bulletin().value_or(""));
    editor->setGroupId(groupInfo_->group_id);
    editor->setTextBlock([weak, indexPath](const std::string& saved) {
      if (auto screen = weak.lock()) screen->setGroupNnotification(saved, indexPath);
    });
    pushViewController(editor, true);
  }
}
