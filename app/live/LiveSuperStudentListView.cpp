/*
 * Shows a row of user avatars that scrolls sideways beside a button. The ids sit in a shared
 * vector: the strip, the caller that passed it and pending profile loads use the same one, so a
 * change made outside the strip shows only after a reload. Source reads that vector for the
 * collection view and reports taps to the delegate. toggleAnima and showWithAnimaX move the strip
 * and mark the move in isAnimaing_; tmpX_ keeps the left edge to which toggleAnima returns.
 */
#include "app/live/LiveSuperStudentListView.h"

#include <algorithm>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/live/LiveSuperStudentCollectionViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace {
namespace superstrip {
// Room the list leaves at its right end.
constexpr double kListRightGap = 20;
// In a strip 300 wide, hideBtnSuper makes the list 288 wide with this gap; a later updateFrame
// makes it 280 with the other.
constexpr double kBareListRightGap = 12;
}  // namespace superstrip
}  // namespace

// The strip's data source and delegate, held by the strip.
class LiveSuperStudentListView::Source : public plat::ui::CollectionViewDataSource,
                                         public plat::ui::CollectionViewDelegate {
 public:
  explicit Source(LiveSuperStudentListView& owner) : owner_(owner) {}

  int collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int) override {
    return static_cast<int>(owner_.dataList_->size());
  }

  std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      plat::ui::CollectionView& view, const plat::ui::IndexPath& path) override {
    auto cell = std::dynamic_pointer_cast<LiveSuperStudentCollectionViewCell>(
        view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    // The shared list may have shrunk since the last reload; such a row gets its cell without a
    // user.
    if (!cell || path.row < 0 || static_cast<size_t>(path.row) >= owner_.dataList_->size()) return cell;
    const std::string uid = (*owner_.dataList_)[path.row];
    const auto known = UserMgr::sharedInstance().getUserInfoById(uid);
    // A cached profile with an empty avatar counts as unknown and is loaded too.
    if (known && !known->avatar.empty()) {
      cell->setContent(uid);
      return cell;
    }
    // The answer fills the cell only while it still shows that entry (a
    // reused cell belongs to another one by then).
    std::weak_ptr<LiveSuperStudentCollectionViewCell> weakCell = cell;
    std::weak_ptr<plat::ui::View> weakList = view.shared();
    // Copies the pointer, not the ids, so fill compares with the list as it is when the answer
    // comes.
    const Users list = owner_.dataList_;
    auto fill = [weakCell, weakList, list, uid](const std::string& shown) {
      auto c = weakCell.lock();
      auto v = std::dynamic_pointer_cast<plat::ui::CollectionView>(weakList.lock());
      if (!c || !v) return;
      const auto at = v->indexPathForCell(*c);
      // If B was asked for at row 1 of {A, B} and the list is {C, A, B} by now, row 1 holds A and
      // the answer is dropped.
      if (!at || at->row < 0 || static_cast<size_t>(at->row) >= list->size() || (*list)[at->row] != uid) return;
      c->setContent(shown);
    };
    // Both outcomes end in fill. A failure passes the id asked for, so setContent still shows the
    // cached avatar or the placeholder; a success without a user passes an empty id.
    UserMgr::sharedInstance().loadUserInfoWithId(
        uid, [fill](const std::shared_ptr<UserModel>& user) { fill(user ? user->uid : std::string()); },
        [fill, uid](const std::string&) { fill(uid); });
    return cell;
  }

  void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&, const plat::ui::IndexPath& path) override {
    if (path.row < 0 || static_cast<size_t>(path.row) >= owner_.dataList_->size()) return;
    if (auto d = owner_.delegate_.lock()) d->itemClick((*owner_.dataList_)[path.row]);
  }

 private:
  // The strip creates and holds this object, so the reference is good only while the strip lives.
  LiveSuperStudentListView& owner_;
};

// A null list becomes an empty one, which lets the other methods use dataList_ unchecked.
LiveSuperStudentListView::LiveSuperStudentListView(const plat::ui::Rect& frame, Users users)
    : LiveViewBox(frame), dataList_(users ? std::move(users) : std::make_shared<std::vector<std::string>>()) {
  initViews();
}

std::shared_ptr<LiveSuperStudentListView> LiveSuperStudentListView::initWithFrame(const plat::ui::Rect& frame,
                                                                                  Users users) {
  return std::make_shared<LiveSuperStudentListView>(frame, std::move(users));
}

void LiveSuperStudentListView::initViews() {
  namespace ui = plat::ui;
  btnSuper_ = std::make_shared<ui::Button>(ui::Rect{{0, 0}, {kButtonSide, kButtonSide}});
  btnSuper_->setImage(ui::Image::imageNamed(kAddImage), ui::kControlStateNormal);
  // This runs inside the constructor, where shared_from_this() does not work yet, so the action
  // holds a plain `this`.
  btnSuper_->addTarget(
      this, [this](ui::Control&) { btnSuperClick(); }, ui::kControlEventTouchUpInside);
  addSubview(btnSuper_);

  ui::CollectionViewFlowLayout layout;
  layout.itemSize = {kItemSide, kItemSide};
  layout.scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
  layout.minimumLineSpacing = kLineSpacing;
  listView_ = std::make_shared<ui::CollectionView>(
      ui::Rect{{kListLeft, 0}, {bounds().width() - btnSuper_->frame().width() - superstrip::kBareListRightGap,
                                kItemSide}},
      layout);
  listView_->setBackgroundColor(ui::Color::clearColor());
  listView_->setShowsHorizontalScrollIndicator(false);
  listView_->registerClassForCellWithReuseIdentifier<LiveSuperStudentCollectionViewCell>(kCellIdentifier);
  source_ = std::make_shared<Source>(*this);
  listView_->setDataSource(source_);
  listView_->setDelegate(source_);
  addSubview(listView_);
}

void LiveSuperStudentListView::updateFrame(const plat::ui::Rect& frame) {
  setFrame(frame);
  updateChildFrame();
  // A move of the strip during an animation also moves the place toggleAnima returns to. The
  // fraction is cut: 12.7 becomes 12.
  if (isAnimaing_) tmpX_ = static_cast<int64_t>(frame.origin.x);
}

void LiveSuperStudentListView::updateChildFrame() {
  plat::ui::Rect list = listView_->frame();
  if (btnSuper_->isHidden()) {
    list.origin.x = 0;
    list.size.width = bounds().width() - superstrip::kListRightGap;
  } else {
    list.origin.x = kListLeft;
    list.size.width = bounds().width() - btnSuper_->frame().width() - superstrip::kListRightGap;
  }
  listView_->setFrame(list);
}

void LiveSuperStudentListView::addUser(const std::string& uid) {
  auto& list = *dataList_;
  // Removing the id first keeps it single and moves a known user to the front: adding C to {A, B,
  // C} gives {C, A, B}.
  list.erase(std::remove(list.begin(), list.end(), uid), list.end());
  list.insert(list.begin(), uid);
  listView_->reloadData();
}

void LiveSuperStudentListView::removeUser(const std::string& uid) {
  auto& list = *dataList_;
  list.erase(std::remove(list.begin(), list.end(), uid), list.end());
  listView_->reloadData();
}

void LiveSuperStudentListView::hideBtnSuper() {
  // updateChildFrame reads this flag, so later frame changes keep the list at the left edge.
  btnSuper_->setHidden(true);
  plat::ui::Rect list = listView_->frame();
  list.origin.x = 0;
  list.size.width = bounds().width() - superstrip::kBareListRightGap;
  listView_->setFrame(list);
  listView_->reloadData();
}

void LiveSuperStudentListView::btnSuperClick() {
  if (auto d = delegate_.lock()) d->btnSuperClick();
}

void LiveSuperStudentListView::toggleAnima(bool hide) {
  namespace ui = plat::ui;
  isAnimaing_ = true;
  // shared_from_this() needs a strip held by a shared_ptr, as initWithFrame makes it.
  std::weak_ptr<LiveSuperStudentListView> weak = std::static_pointer_cast<LiveSuperStudentListView>(shared_from_this());
  // Clears the flag whether the animation finished or was cut short; the weak pointer does not
  // keep the strip alive for it.
  auto done = [weak](bool) {
    if (auto self = weak.lock()) self->isAnimaing_ = false;
  };
  if (hide) {
    // Kept for the way back, so the strip must be at its on-screen place when it is hidden.
    tmpX_ = static_cast<int64_t>(frame().origin.x);
    setAlpha(1);
    ui::View::animateWithDuration(
        kAnimaSeconds,
        [this] {
          ui::Rect f = frame();
          f.origin.x = ui::Screen::mainScreen().bounds().width();
          setFrame(f);
          setAlpha(0);
        },
        done);
    return;
  }
  setAlpha(0);
  ui::View::animateWithDuration(
      kAnimaSeconds,
      [this] {
        // Only x is restored; a y changed while the strip was hidden is kept.
        ui::Rect f = frame();
        f.origin.x = static_cast<double>(tmpX_);
        setFrame(f);
        setAlpha(1);
      },
      done);
}

void LiveSuperStudentListView::showWithAnimaX(double x, double y) {
  namespace ui = plat::ui;
  isAnimaing_ = true;
  std::weak_ptr<LiveSuperStudentListView> weak = std::static_pointer_cast<LiveSuperStudentListView>(shared_from_this());
  setAlpha(0);
  ui::View::animateWithDuration(
      kAnimaSeconds,
      [this, x, y] {
        // Starts from the current frame, so the caller places the strip at its starting point
        // first. tmpX_ is not touched.
        ui::Rect f = frame();
        f.origin = {x, y};
        setFrame(f);
        setAlpha(1);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->isAnimaing_ = false;
      });
}
