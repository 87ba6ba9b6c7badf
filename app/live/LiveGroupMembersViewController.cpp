/*
 * Lists the students online in a live class, page by page, under a header for the teacher. Each
 * answer is split into row ids, ids of profiles not yet cached and the next cursor, and the rows
 * are added once the lacking profiles have been loaded. Rows hold ids alone, and each cell looks
 * its profile up in the user cache when the table asks for it. The cursor and the list of ids
 * belong together, so starting over resets both before the next request. Callbacks hold the screen
 * weakly, so a late answer does nothing once the screen is gone.
 */
#include "app/live/LiveGroupMembersViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/account/UserUtil.h"
#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/live/LiveCommonChatCell.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/live/UserAlertView.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/Screen.h"

namespace {
namespace livemembers {

namespace ui = plat::ui;

constexpr const char* kTable = "tobrek";
constexpr const char* kRing = "F4BA52";
constexpr const char* kCountColor = "9f9f9f";
constexpr const char* kViewBackground = "e5e5e5";
constexpr const char* kTableBackground = "f2f2f2";
constexpr const char* kTeacherPlaceholder = "default_head.jpg";
constexpr const char* kRowPlaceholder = "head";
constexpr const char* kVBadge = "home_v_38";
constexpr const char* kCrown = "crown_42";
constexpr double kRingSide = 97;
// The header adds up from here: the ring covers 30 to 127, the title 137 to 154 and the count 164
// to 179, inside a header of 198. Changing one height moves what follows, but not the header's own
// height.
constexpr double kRingTop = 30;
constexpr double kRingRadius = 48;
// Centres the avatar in the ring: 3.5 + 90 + 3.5 = 97.
constexpr double kAvatarInset = 3.5;
constexpr double kAvatarSide = 90;
constexpr double kLabelGap = 10;
constexpr double kTitleHeight = 17;
constexpr double kCountHeight = 15;
constexpr int kTeacherType = 2;

// The cell's own layout, as its interface file lays it out.
constexpr double kCellAvatarLeft = 15;
constexpr double kCellAvatarSide = 46;
// The avatar's left margin, its side and the same margin again: 15 + 46 + 15.
constexpr double kCellNameLeft = 76;

// Text that cannot be read as a colour gives a clear colour, so callers need no check.
ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }
std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }
// Both conditions are needed: a teacher without the status, or another type of user with it, gets
// no badge.
bool isVip(const UserModel& user) { return plat::text::intValue(user.user_type) == kTeacherType && user.vip_status == 1; }

// Builds in code what the interface file describes. The outlet names given here have to match
// those in bindOutlet(), otherwise the cell's members stay null.
std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<LiveGroupMemberCell>(ui::TableViewCellStyle::Default,
                                                    LiveGroupMembersViewController::kReuseIdentifier);
  cell->setFrame({{0, 0}, {width, LiveGroupMemberCell::kHeight}});
  cell->contentView()->setFrame(cell->bounds());
  // Centred vertically: (70 - 46) / 2 = 12 points from the top.
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{
      {kCellAvatarLeft, (LiveGroupMemberCell::kHeight - kCellAvatarSide) / 2}, {kCellAvatarSide, kCellAvatarSide}});
  // The name gets the rest of the row less a right margin equal to the left one: on a screen 375
  // wide, 375 - 76 - 15 = 284.
  auto name = std::make_shared<ui::Label>(
      ui::Rect{{kCellNameLeft, 0}, {width - kCellNameLeft - kCellAvatarLeft, LiveGroupMemberCell::kHeight}});
  name->setFont(ui::Font::systemFontOfSize(15));
  name->setTextColor(ui::Color::fromBytes(51, 51, 51));
  cell->contentView()->addSubview(avatar);
  cell->contentView()->addSubview(name);
  load.outlet("imgAvatar", avatar);
  load.outlet("labName", name);
  return {cell};
}

}  // namespace livemembers
}  // namespace

// ---- The row ----

void LiveGroupMemberCell::registerInterfaceFile() {
  // Called from each viewDidLoad(), hence a call that registers the file once only. It has to run
  // before the table creates a cell from that file.
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, livemembers::buildCell);
}

// A view of an unexpected type casts to null and is then treated like a missing outlet; unknown
// names are ignored.
void LiveGroupMemberCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "imgAvatar") imgAvatar_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "labName") labName_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

// Puts a head view with badges where the plain avatar was, using its frame and its parent. This
// relies on the outlets having been bound already; without the avatar no head view is made and
// setContent() does nothing.
void LiveGroupMemberCell::awakeFromNib() {
  plat::ui::TableViewCell::awakeFromNib();
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (!imgAvatar_) return;
  headView_ = std::make_shared<BQHeadView>(imgAvatar_->frame());
  if (plat::ui::View* parent = imgAvatar_->superview()) parent->addSubview(headView_);
  // The plain avatar is hidden but kept, since it still belongs to the cell and is reachable
  // through imgAvatar().
  imgAvatar_->setHidden(true);
  headView_->vImageView()->setHidden(true);
}

// Cells are reused, so both branches set the picture, the name and the two badges. Skipping one of
// them would leave the previous student's value in the row.
void LiveGroupMemberCell::setContent(const std::shared_ptr<UserModel>& model) {
  using namespace livemembers;
  if (!headView_) return;
  auto placeholder = plat::ui::Image::imageNamed(kRowPlaceholder);
  if (!model) {
    headView_->imageView()->setImage(placeholder);
    if (labName_) labName_->setText("");
    headView_->vImageView()->setHidden(true);
    headView_->vipImageView()->setHidden(true);
    return;
  }
  plat::net::setImageWithURL(*headView_->imageView(), UserUtil::getImageFullPathWithPath(model->avatar), placeholder);
  if (labName_) labName_->setText(model->nickname);
  headView_->vImageView()->setHidden(!isVip(*model));
  headView_->vipImageView()->setHidden(!model->had_superstudent_qualify);
}

// ---- The screen ----

std::shared_ptr<LiveGroupMembersViewController> LiveGroupMembersViewController::initWithLiveModel(
    std::shared_ptr<LiveModel> model, int64_t memberCount) {
  // The screen has to be owned by a shared_ptr: viewDidLoad(), loadMore() and others call
  // shared_from_this(), which throws std::bad_weak_ptr otherwise.
  return std::make_shared<LiveGroupMembersViewController>(std::move(model), memberCount);
}

LiveGroupMembersViewController::LiveGroupMembersViewController(std::shared_ptr<LiveModel> model,
                                                               int64_t memberCount)
    : liveModel_(std::move(model)), memberCount_(memberCount) {}

LiveGroupMembersViewController::~LiveGroupMembersViewController() = default;

void LiveGroupMembersViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (plat::ui::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// The order matters: the cell file is registered before the table can ask for rows, the header is
// built before it is handed over, and the first page is requested once everything is in place.
void LiveGroupMembersViewController::viewDidLoad() {
  using namespace livemembers;
  BaseViewController::viewDidLoad();
  // Starts at the first-page cursor, the same value refresh() goes back to.
  lastCreateTime_ = kFirstCursor;
  view()->setBackgroundColor(hex(kViewBackground));
  setTitle(text("Online Users"));
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  const double top = viewTop();
  mTableView_ = std::make_shared<ui::TableView>(ui::Rect{{0, top}, {screen.width, screen.height - top}});
  mTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  mTableView_->setBackgroundColor(hex(kTableBackground));
  LiveGroupMemberCell::registerInterfaceFile();
  mTableView_->registerNibForCellReuseIdentifier(LiveGroupMemberCell::kInterfaceFile, kReuseIdentifier);
  auto self = std::static_pointer_cast<LiveGroupMembersViewController>(shared_from_this());
  mTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  mTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  buildHeader();
  mTableView_->setTableHeaderView(tableHeadView_);
  view()->addSubview(mTableView_);

  // The screen owns the refresh components and they own these callbacks, so a strong pointer here
  // would form a cycle and keep the screen alive.
  std::weak_ptr<LiveGroupMembersViewController> weak = self;
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->refresh();
  });
  header_->installIn(*mTableView_);
  footer_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // Both indicators stop before the request goes out, not when the answer comes. A failed
    // request therefore has no spinner to end.
    screen->header_->endRefreshing();
    screen->footer_->endRefreshing();
    screen->loadMore();
  });
  footer_->installIn(*mTableView_);
  loadMore();
}

// Uses the teacher's profile only if it is cached at this moment. Otherwise the placeholder
// picture stays and no badge is added.
void LiveGroupMembersViewController::buildHeader() {
  using namespace livemembers;
  const double width = ui::Screen::mainScreen().bounds().width();
  tableHeadView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kHeaderHeight}});
  tableHeadView_->setBackgroundColor(ui::Color::whiteColor());

  ring_ = std::make_shared<ui::Control>(ui::Rect{{(width - kRingSide) / 2, kRingTop}, {kRingSide, kRingSide}});
  ring_->layer().setCornerRadius(kRingRadius);
  ring_->layer().setBorderWidth(1);
  ring_->layer().setBorderColor(hex(kRing));
  ring_->setClipsToBounds(true);
  auto avatar = std::make_shared<ui::ImageView>(
      ui::Rect{{kAvatarInset, kAvatarInset}, {kAvatarSide, kAvatarSide}});
  avatar->setImage(ui::Image::imageNamed(kTeacherPlaceholder));
  avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar->layer().setCornerRadius(kAvatarSide / 2);
  avatar->setClipsToBounds(true);
  // Lets touches through to the ring, which carries the tap action.
  avatar->setUserInteractionEnabled(false);
  ring_->addSubview(avatar);
  tableHeadView_->addSubview(ring_);

  auto title = std::make_shared<ui::Label>(
      ui::Rect{{0, ring_->frame().maxY() + kLabelGap}, {width, kTitleHeight}});
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setText(text("live viewers"));
  title->setTextColor(hex(kRing));
  title->setFont(ui::Font::systemFontOfSize(17));
  tableHeadView_->addSubview(title);
  labNum_ = std::make_shared<ui::Label>(ui::Rect{{0, title->frame().maxY() + kLabelGap}, {width, kCountHeight}});
  labNum_->setTextAlignment(ui::TextAlignment::Center);
  // Shows the number given at construction; the pages loaded later do not change it.
  labNum_->setText(LangUtil::fill(text("viewers num"), {std::to_string(memberCount_)}));
  labNum_->setTextColor(hex(kCountColor));
  labNum_->setFont(ui::Font::systemFontOfSize(15));
  tableHeadView_->addSubview(labNum_);

  // Without a live model the id is an empty string.
  const std::string teacherUid = liveModel_ ? std::to_string(liveModel_->teacher_uid) : std::string();
  const auto teacher = UserMgr::sharedInstance().getUserInfoById(teacherUid);
  if (teacher) {
    plat::net::setImageWithURL(*avatar, UserUtil::getImageFullPathWithPath(teacher->avatar),
                               ui::Image::imageNamed(kTeacherPlaceholder));
    const double r = kRingSide / 2;
    const ui::Rect ring = ring_->frame();
    if (isVip(*teacher)) {
      auto v = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kVBadge));
      v->sizeToFit();
      // Centres the badge on the ring's edge at 45 degrees, lower right. With r = 48.5 the offset
      // r * 0.7071 is about 34.3, so the centre lies about 82.8 points from the ring's left and
      // top. It goes into the header because the ring clips its subviews.
      v->setCenter({ring.minX() + r + r * M_SQRT1_2, ring.minY() + r + r * M_SQRT1_2});
      tableHeadView_->addSubview(v);
    }
    if (teacher->had_superstudent_qualify) {
      auto image = ui::Image::imageNamed(kCrown);
      // A missing image gives an empty square instead of a null access.
      const double side = image ? image->size().width : 0;
      auto crown = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {side, side}});
      crown->setImage(image);
      // The opposite corner, upper left, and 5 points further out on each axis: about 39.3 left of
      // and above the ring's centre.
      crown->setCenter({ring.midX() - (r * M_SQRT1_2 + 5), ring.midY() - (r * M_SQRT1_2 + 5)});
      tableHeadView_->addSubview(crown);
    }
  }
  // A teacher looking at their own class gets no tap action on the ring, just as tapping one's own
  // row does nothing.
  if (teacherUid != LoginMgr::sharedInstance().getLoginUserInfo().login_uid) {
    std::weak_ptr<LiveGroupMembersViewController> weak =
        std::static_pointer_cast<LiveGroupMembersViewController>(shared_from_this());
    ring_->addTarget(
        this,
        [weak, teacherUid](ui::Control&) {
          // The card opens a moment after the touch, so the screen is looked up when the delay
          // ends and nothing happens if it has closed meanwhile.
          TimeUtil::delayCall(static_cast<float>(kCardDelaySeconds), [weak, teacherUid] {
            if (auto screen = weak.lock()) screen->showCard(teacherUid, true);
          });
        },
        ui::kControlEventTouchUpInside);
  }
}

// Asks for the page after the current cursor. An error is ignored and leaves the cursor and the
// rows as they were, so the next pull asks for the same page again.
void LiveGroupMembersViewController::loadMore() {
  const std::string courseId = liveModel_ ? liveModel_->course_id : std::string();
  std::weak_ptr<LiveGroupMembersViewController> weak =
      std::static_pointer_cast<LiveGroupMembersViewController>(shared_from_this());
  LiveMgr::sharedInstance().courseOnlineStudentListWithCourseID(
      courseId, lastCreateTime_,
      [weak](const Json::Value& content) {
        if (auto screen = weak.lock()) screen->checkAndLoadMore(content);
      },
      [](const std::string&) {});
}

// Works on its arguments alone and changes no state of the screen; the cache is passed in as a
// test. For teacher 7 and the entries 7 at "100" and 12 at "90", neither cached, it gives the
// cursor "90", the missing ids "7,12" and the single row "12".
LiveGroupMembersViewController::PageTake LiveGroupMembersViewController::readPage(
    const Json::Value& page, int64_t teacherUid, const std::function<bool(const std::string& uid)>& isCached) {
  PageTake take;
  // An answer that is not a list gives an empty result: no cursor, nothing missing and no rows.
  if (!page.isArray()) return take;
  for (const Json::Value& entry : page) {
    if (!entry.isObject()) continue;
    const std::string uid = BaseModel::getStringValueInDic(entry, "uid");
    // The comma goes in only when an id is already there, so the list has none at its start or
    // end. The teacher's id is included, though it makes no row.
    if (!isCached(uid)) take.missing += (take.missing.empty() ? "" : ",") + uid;
    // Each timed entry overwrites the one before, so the last one wins. The teacher's entry counts
    // too, so paging moves on even when it closes the page.
    if (const Json::Value* time = plat::json::find(entry, "create_time")) take.cursor = plat::json::textForm(*time);
    // The page carries ids as text and the model as a number, so they are compared as numbers.
    if (plat::text::longLongValue(uid) != teacherUid) take.rows.push_back(uid);
  }
  return take;
}

void LiveGroupMembersViewController::checkAndLoadMore(const Json::Value& page) {
  UserMgr& users = UserMgr::sharedInstance();
  PageTake take = readPage(page, liveModel_ ? liveModel_->teacher_uid : 0,
                           [&users](const std::string& uid) { return users.getUserInfoById(uid) != nullptr; });
  // Without a timed entry the cursor keeps its value and is not emptied.
  if (take.cursor) lastCreateTime_ = *take.cursor;
  std::weak_ptr<LiveGroupMembersViewController> weak =
      std::static_pointer_cast<LiveGroupMembersViewController>(shared_from_this());
  // The rows are moved into the callback because it may run after this method has returned. From
  // here on take.rows must not be used, while take.missing is still valid.
  auto append = [weak, rows = std::move(take.rows)] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->datalist_.insert(screen->datalist_.end(), rows.begin(), rows.end());
    if (screen->mTableView_) screen->mTableView_->reloadData();
  };
  // With all the profiles cached there is nothing to wait for, and the rows appear at once.
  if (take.missing.empty()) {
    append();
    return;
  }
  // Runs the same append once the profiles have arrived, so the new rows find names and pictures
  // in the cache when they are drawn.
  users.loadUserInfoWithIdsStr(take.missing, "uid", append, [](const std::string&) {});
}

// The table is reloaded right after the list is emptied, so it does not go on asking for rows that
// no longer exist while the request runs.
void LiveGroupMembersViewController::refresh() {
  if (header_) header_->endRefreshing();
  lastCreateTime_ = kFirstCursor;
  datalist_.clear();
  if (mTableView_) mTableView_->reloadData();
  loadMore();
}

int LiveGroupMembersViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(datalist_.size());
}

std::shared_ptr<plat::ui::TableViewCell> LiveGroupMembersViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<LiveGroupMemberCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  // The table has to be given a cell, so an empty one stands in if the registered type cannot be
  // had.
  if (!cell) return std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kReuseIdentifier);
  const size_t row = static_cast<size_t>(path.row);
  // A row beyond the list, or an id without a cached profile, gives null, which setContent() turns
  // into a blank row with the placeholder.
  cell->setContent(row < datalist_.size() ? UserMgr::sharedInstance().getUserInfoById(datalist_[row]) : nullptr);
  return cell;
}

std::optional<double> LiveGroupMembersViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                       const plat::ui::IndexPath&) {
  return LiveGroupMemberCell::kHeight;
}

void LiveGroupMembersViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                      const plat::ui::IndexPath& path) {
  const size_t row = static_cast<size_t>(path.row);
  if (row >= datalist_.size()) return;
  const std::string& uid = datalist_[row];
  if (uid == LoginMgr::sharedInstance().getLoginUserInfo().login_uid) return;
  const auto user = UserMgr::sharedInstance().getUserInfoById(uid);
  // The id in the profile is preferred; the row's own id serves when the profile is not cached or
  // has none.
  showCard(user && !user->uid.empty() ? user->uid : uid, false);
}

// The callbacks keep their own copy of the id, as the reference passed in may point into the list,
// which a refresh empties while the card is open. They are all set before the card is shown.
void LiveGroupMembersViewController::showCard(const std::string& uid, bool isOwner) {
  std::weak_ptr<LiveGroupMembersViewController> weak =
      std::static_pointer_cast<LiveGroupMembersViewController>(shared_from_this());
  auto card = UserAlertView::init();
  card->setPrivateClick([weak, uid] {
    if (auto screen = weak.lock()) LiveUtil::sharedInstance().goChatWithVc(screen.get(), uid, kLiveChatFromType);
  });
  card->setShowIndex([weak, uid] {
    auto screen = weak.lock();
    // Null both when the screen is gone and when it is in no navigation stack; in either case the
    // tap does nothing.
    if (plat::ui::NavigationController* nav = screen ? screen->navigationController() : nullptr) {
      UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
    }
  });
  card->setAttentionClick([] {});
  card->show(uid, isOwner);
}
