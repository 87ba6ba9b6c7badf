/*
 * Builds one of the cell's looks and, for a label section, loads the label's members page by page
 * and shows them. A load goes out through pageParams, and its answer comes back to sectionAnswer
 * or filteredAnswer, which both grow memberlistarray_. That list is the centre of the class: the
 * cards in celllist_ follow it by index, the turned table reads it section by section, and a
 * card's tag is a position in it. The loads set page_ to the list's length and send it with the
 * next request. loading_ keeps getdata and reloadtableview from starting a load while one is under
 * way.
 */
#include "app/home/find/findCell.h"

#include <numbers>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/AppNotifications.h"
#include "app/core/JOSN.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/home/follow/FollowCell.h"
#include "app/home/find/FindteacherDelegates.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/home/find/ResponderChain.h"
#include "app/home/follow/FollowMgr.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace labelsection {
namespace ui = plat::ui;

constexpr const char* kLabelIdKey = "label_id";
constexpr const char* kLabelNameKey = "label_name";
constexpr const char* kUidKey = "uid";
constexpr const char* kContentKey = "content";
constexpr const char* kImageKey = "image";
constexpr const char* kNoticedKey = "isNoticed";
constexpr const char* kTargetUidKey = "target_uid";
constexpr const char* kPageSizeKey = "page_size";
constexpr const char* kCurrentCountKey = "current_count";
constexpr const char* kLoginUidKey = "login_uid";
constexpr const char* kLoginTokenKey = "login_token";
constexpr const char* kPageSizeText = "12";
constexpr const char* kFinishedText = "yes";
constexpr const char* kNotFinishedText = "no";
constexpr const char* kSectionLog = "section---------%d";
constexpr const char* kAnswerLog = "ok..";
constexpr const char* kErrorLog = "error...";
constexpr const char* kSearchKey = "search user";
constexpr const char* kPlaceholderFormat = "        %@";
constexpr const char* kArrowImage = "skip";
constexpr const char* kTitleColour = "#000000";
constexpr const char* kLineColour = "#cccccc";
constexpr int kLoadTag = 1000;
constexpr double kArrowWidth = 6;
constexpr double kArrowHeight = 10.5;
constexpr double kArrowRight = 20.5;
// Centres the arrow in the strip's height: (45 - 10.5) / 2 = 17.25.
constexpr double kArrowTop = 17.25;
constexpr double kSectionHeight = 189;
constexpr double kTitleInset = 15;
constexpr double kTitleHeight = 17;
constexpr double kTitleFont = 17;
constexpr double kCardsLeft = 15;
constexpr double kScrollHeight = 160;
constexpr double kStripEdge = 15;
constexpr double kQuarterTurn = std::numbers::pi / 2;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
// A text that gives no colour ends up transparent instead of failing.
ui::Color colour(const char* hex) { return ToolObject::colorWithHexString(hex).value_or(ui::Color::clearColor()); }
std::string loginUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }
}  // namespace labelsection

findCell::findCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {}

// The notification handlers hold a bare pointer to the cell, so they must go before it does.
findCell::~findCell() { NotificationUtil::removeObserver(this); }

std::shared_ptr<findCell> findCell::initWithStyle(plat::ui::TableViewCellStyle style,
                                                  const std::string& reuseIdentifier, int stye,
                                                  const Json::Value& search) {
  // The look is built after the cell belongs to a shared_ptr, because buildLabel calls
  // shared_from_this, which cannot work inside the constructor.
  auto cell = std::make_shared<findCell>(style, reuseIdentifier);
  if (stye == kLiveLook) {
    cell->buildLive();
  } else if (stye != kPlainLook) {
    cell->buildLabel(search);
  }
  return cell;
}

void findCell::buildLive() {
  using namespace labelsection;
  theview_ = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth(), kLiveHeight));
  addSubview(theview_);
  auto arrow = std::make_shared<ui::ImageView>(
      ui::Rect(screenWidth() - kArrowRight, kArrowTop, kArrowWidth, kArrowHeight));
  arrow->setImage(ui::Image::imageNamed(kArrowImage));
  arrow->setTag(kArrowTag);
  theview_->addSubview(arrow);
  entolive_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  entolive_->setFrame(theview_->bounds());
  // Bound while the delegate is still unknown: the action goes to the
  // first object up the chain that answers it.
  entolive_->addTarget(this, [](ui::Control& sender) {
    auto& button = static_cast<ui::Button&>(sender);
    // When nobody up the chain answers, the tap does nothing.
    if (auto* answering = ResponderChain::firstAnswering<finddelegate>(&button)) answering->btnlive(button);
  }, ui::kControlEventTouchUpInside);
  theview_->addSubview(entolive_);
}

void findCell::buildLabel(const Json::Value& search) {
  using namespace labelsection;
  // Only label sections listen for follow changes, as only they keep a list of records to correct.
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
  const double width = screenWidth();
  userview_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, kSectionHeight));
  addSubview(userview_);
  // Kept whole because reloaddata reads the title from it again on each load.
  sectiondic_ = search;
  strsearch_ = ToolObject::getStringValueInDic(search, kLabelIdKey);

  titlelable_ = std::make_shared<ui::Label>(ui::Rect(kTitleInset, kTitleInset, width, kTitleHeight));
  titlelable_->setBackgroundColor(ui::Color::clearColor());
  titlelable_->setTextColor(colour(kTitleColour));
  titlelable_->setFont(ui::Font::systemFontOfSize(kTitleFont));
  titlelable_->setTextAlignment(ui::TextAlignment::Left);
  titlelable_->setText(ToolObject::getStringValueInDic(search, kLabelNameKey));
  userview_->addSubview(titlelable_);

  const ui::Size card = membercell::cardSize();
  // The card's width and the gap JG_ set the spacing of both strips: the cards' places and content
  // width in the scroll view, and the row height in the turned table.
  theweith_ = card.width;
  JG_ = 10;
  theheight_ = membercell::usesFilePictures() ? 200 : 185;
  // The frame must be final here, since the scroll view and the turned table below take their
  // sizes from this view's bounds.
  if (membercell::usesFilePictures()) userview_->setFrame(ui::Rect(0, 0, width, theheight_));
  page_ = 0;
  loading_ = false;

  // Half a point high and ending at theheight_: its top is at 199.5 for a height of 200 and at
  // 184.5 for 185.
  ulineimage_ = std::make_shared<ui::ImageView>(ui::Rect(kTitleInset, theheight_ - 0.5, width, 0.5));
  ulineimage_->setBackgroundColor(colour(kLineColour));
  userview_->addSubview(ulineimage_);
  setClipsToBounds(true);
  memberlistarray_.clear();
  celllist_.clear();

  scrollerview_ = std::make_shared<ui::ScrollView>(userview_->bounds());
  scrollerview_->setShowsHorizontalScrollIndicator(false);
  scrollerview_->setShowsVerticalScrollIndicator(false);
  scrollerview_->setScrollsToTop(false);
  scrollerview_->setBackgroundColor(ui::Color::clearColor());
  userview_->addSubview(scrollerview_);

  const ui::Rect bounds = userview_->bounds();
  // Width and height are swapped because the table is turned about its centre afterwards. In a 375
  // by 200 strip it is made 200 wide and 375 high, moved to the centre (187.5, 100), and after the
  // quarter turn covers the strip exactly. The negative angle makes its downward direction point
  // right, so the first record is at the left.
  tableview_ = std::make_shared<ui::TableView>(ui::Rect(0, 0, bounds.height(), width), ui::TableViewStyle::Plain);
  tableview_->setCenter(ui::Point{bounds.width() / 2, bounds.height() / 2});
  tableview_->setTransform(ui::AffineTransform::makeRotation(-kQuarterTurn));
  tableview_->setBackgroundColor(ui::Color::clearColor());
  tableview_->setScrollsToTop(false);
  tableview_->setShowsVerticalScrollIndicator(false);
  tableview_->setShowsHorizontalScrollIndicator(false);
  tableview_->setBackgroundView(nullptr);
  userview_->addSubview(tableview_);
  // The cell has several delegate bases, so each cast names the one that is meant; the scroll
  // view's delegate is reached through the table's.
  const auto me = std::static_pointer_cast<findCell>(shared_from_this());
  scrollerview_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
      std::static_pointer_cast<ui::TableViewDelegate>(me)));
  tableview_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
}

void findCell::setlabid(const std::string& labelId, bool reload, const plat::ui::IndexPath& indexPath,
                        const Json::Value& dic) {
  using namespace labelsection;
  // Without reload this id is what the next load asks for. With reload, reloaddata replaces it by
  // the label id found in dic.
  strsearch_ = labelId;
  selfindexPath_ = indexPath;
  LogUtil::d(plat::text::replaceOccurrences(kSectionLog, "%d", plat::text::format("%d", indexPath.section)));
  if (reload) {
    // Zero makes the request start at the label's beginning and makes sectionAnswer replace the
    // list instead of adding to it.
    page_ = 0;
    reloaddata(ToolObject::getStringValueInDic(dic, kLabelIdKey));
  }
}

Json::Value findCell::pageParams() const {
  using namespace labelsection;
  const auto login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params[kLoginUidKey] = login.login_uid;
  params[kLoginTokenKey] = login.login_token;
  params[kLabelIdKey] = strsearch_;
  params[kPageSizeKey] = kPageSizeText;
  // page_ counts records, not pages: after a first full page it is 12, and the next request sends
  // "12" as the current count.
  params[kCurrentCountKey] = plat::text::format("%d", page_);
  return params;
}

void findCell::reloaddata(const std::string& labelId) {
  using namespace labelsection;
  // Has to come before pageParams, which takes the label id from this member.
  strsearch_ = labelId;
  // The title label exists only in the label look.
  if (titlelable_) titlelable_->setText(ToolObject::getStringValueInDic(sectiondic_, kLabelNameKey));
  Json::Value params = pageParams();
  // The blocks hold the cell until the answer has come.
  auto me = std::static_pointer_cast<findCell>(shared_from_this());
  UserMgr::sharedInstance().queryApiName(
      kLoadApi, &params, 0, kLoadTag,
      [me](const Json::Value& envelope) { me->sectionAnswer(envelope); },
      [me](const std::string&) {
        LogUtil::d(kErrorLog);
        // The list and page_ stay as they were, so the next attempt asks for the same page; with
        // the flag left up, getdata would refuse that attempt.
        me->loading_ = false;
      });
}

void findCell::sectionAnswer(const Json::Value& envelope) {
  using namespace labelsection;
  LogUtil::d(kAnswerLog);
  if (BaseMgr::isAccepted(envelope)) {
    // A first page replaces what is shown; a later one is added behind it.
    if (page_ == 0) {
      finsh_ = false;
      // The cards leave the scroll view before celllist_ is emptied, as that list is how the cell
      // finds them again.
      for (const auto& card : celllist_) card->removeFromSuperview();
      memberlistarray_.clear();
      celllist_.clear();
      if (scrollerview_) {
        scrollerview_->setContentSize(ui::Size{screenWidth(), kScrollHeight});
        scrollerview_->setContentOffset(ui::Point{0, 0});
      }
    }
    const Json::Value content = ToolObject::getArrayValueInDic(envelope, kContentKey);
    for (const Json::Value& record : content) memberlistarray_.push_back(record);
    page_ = static_cast<int>(memberlistarray_.size());
    // The list is passed to its own setter, so its contents do not change there. With 12 cards and
    // 24 records, the first 12 cards are refilled and 12 more are made.
    setrowdata(memberlistarray_);
    if (idblock_) {
      // A page short of 12 is the last one: 7 records report "yes", 12 report "no". A label with
      // exactly 12 members therefore needs a second, empty answer before it reports "yes".
      finsh_ = content.size() < static_cast<Json::ArrayIndex>(kPageSize);
      idblock_({selfindexPath_, memberlistarray_, finsh_ ? kFinishedText : kNotFinishedText});
    }
  }
  // Lowered for a refused answer too, and only after the report has been delivered, so a load
  // begun by getdata still counts as under way while the block runs.
  loading_ = false;
}

void findCell::getdata() {
  // Calls made during a load are dropped, not queued. The flag raised here comes down in
  // sectionAnswer or in the failure block of reloaddata.
  if (loading_) return;
  loading_ = true;
  reloaddata(strsearch_);
}

void findCell::waitForSignIn() {
  // One wait at a time: repeated calls while signed out must not pile up handlers that would each
  // start a load.
  if (signInWait_.isValid()) return;
  signInWait_ = NotificationUtil::registerNotification(
      this,
      [this](const plat::Notification&) {
        plat::NotificationCenter::defaultCenter().removeObserver(signInWait_);
        // The token is cleared before the load is tried, so that reloadtableview can start a new
        // wait if the user turns out to be signed out still.
        signInWait_ = plat::ObserverToken();
        reloadtableview();
      },
      kNotificationUserInfoLoaded);
}

void findCell::reloadtableview() {
  using namespace labelsection;
  if (loading_) return;
  loading_ = true;
  if (!LoginMgr::sharedInstance().isLogin()) {
    // Lowered before the wait begins; otherwise the call made after the sign-in would stop at the
    // check above.
    loading_ = false;
    waitForSignIn();
    return;
  }
  Json::Value params = pageParams();
  auto me = std::static_pointer_cast<findCell>(shared_from_this());
  UserMgr::sharedInstance().queryApiName(
      kLoadApi, &params, 0, kLoadTag, [me](const Json::Value& envelope) { me->filteredAnswer(envelope); },
      [me](const std::string&) {
        LogUtil::d(kErrorLog);
        me->loading_ = false;
      });
}

void findCell::filteredAnswer(const Json::Value& envelope) {
  using namespace labelsection;
  LogUtil::d(kAnswerLog);
  loading_ = false;
  // A refused answer changes neither the list nor page_, so the same page can be asked for again.
  if (!BaseMgr::isAccepted(envelope)) return;
  // The cards already shown stay; only the list starts afresh.
  if (page_ == 0) memberlistarray_.clear();
  const std::string me = loginUid();
  const Json::Value content = ToolObject::getArrayValueInDic(envelope, kContentKey);
  for (const Json::Value& record : content) {
    if (ToolObject::getStringValueInDic(record, kUidKey) == me) continue;
    bool listed = false;
    // Whole records are compared, not just their uid. Records added earlier in this loop are
    // covered as well, so one sent twice in the same answer is listed once.
    for (const Json::Value& held : memberlistarray_) listed = listed || held == record;
    if (listed) continue;
    // Before the record is added, the list's size is the index it will get: with 5 held, the card
    // gets row 5, and the width is then set for 6.
    addCard(record, memberlistarray_.size());
    memberlistarray_.push_back(record);
    setContentWidth(memberlistarray_.size());
  }
  page_ = static_cast<int>(memberlistarray_.size());
  // Judged by what was received, not by what was kept: a full page of 12 with the user's own
  // record left out adds 11 but is not taken for the last page.
  finsh_ = content.size() < static_cast<Json::ArrayIndex>(kPageSize);
}

void findCell::setContentWidth(size_t count) {
  if (!scrollerview_) return;
  // One card and one gap for each record, plus a closing gap: 12 cards of 86 points give 96 * 12 +
  // 10 = 1162.
  scrollerview_->setContentSize(plat::ui::Size{(theweith_ + JG_) * static_cast<double>(count) + JG_,
                                               scrollerview_->frame().height()});
}

// The row must be the index the record has, or is about to get, in memberlistarray_, since it
// becomes both the card's place and its tag.
void findCell::addCard(const Json::Value& record, size_t row) {
  auto card = getmemberview(record, static_cast<int64_t>(row));
  if (scrollerview_) scrollerview_->addSubview(card);
  celllist_.push_back(card);
}

std::shared_ptr<membercell> findCell::getmemberview(const Json::Value& record, int64_t row) {
  auto card = std::make_shared<membercell>();
  // Must come before setdata, which builds the select button with the delegate known at that
  // moment.
  card->setDelegate(std::static_pointer_cast<memberdelegate>(std::static_pointer_cast<findCell>(shared_from_this())));
  card->setdata(record, row);
  const plat::ui::Size size = card->frame().size;
  // Placed after setdata, which puts the card back at the origin. Row 2 of 99-point cards starts
  // at 15 + 2 * 109 = 233.
  card->setFrame(plat::ui::Rect(labelsection::kCardsLeft + static_cast<double>(row) * (JG_ + theweith_), 0,
                                size.width, size.height));
  return card;
}

void findCell::setrowdata(const Records& records) {
  memberlistarray_ = records;
  page_ = static_cast<int>(memberlistarray_.size());
  if (memberlistarray_.size() < celllist_.size()) {
    // Afterwards there are as many cards as records, so the index below is valid in both lists.
    remove();
    for (size_t i = 0; i < celllist_.size(); ++i) celllist_[i]->resetdata(memberlistarray_[i]);
    return;
  }
  for (size_t i = 0; i < memberlistarray_.size(); ++i) {
    if (i < celllist_.size()) {
      // The card keeps its tag and place, since card i shows record i before and after.
      celllist_[i]->resetdata(memberlistarray_[i]);
    } else {
      addCard(memberlistarray_[i], i);
      setContentWidth(memberlistarray_.size());
    }
  }
}

void findCell::remove() {
  while (celllist_.size() > memberlistarray_.size()) {
    // Dropped from the end, so that the remaining cards keep their indexes, tags and places.
    celllist_.back()->removeFromSuperview();
    celllist_.pop_back();
    setContentWidth(celllist_.size());
  }
}

void findCell::setarray(const Records& records, const plat::ui::IndexPath& indexPath, const std::string& strsearch,
                        bool last) {
  selfindexPath_ = indexPath;
  strsearch_ = strsearch;
  finsh_ = last;
  loading_ = false;
  // A list that may still grow is shown from its start; for a finished one the scroll position is
  // left alone.
  if (!last && scrollerview_) scrollerview_->setContentOffset(plat::ui::Point{0, 0}, false);
  memberlistarray_ = records;
  // Only the turned table is refreshed here, and only after the list is replaced, as it takes its
  // section count and rows from that list. The scroll view's cards are the work of setrowdata.
  if (tableview_) tableview_->reloadData();
}

void findCell::btn(plat::ui::Button& sender) {
  auto d = delegate();
  const int64_t index = sender.tag();
  // The list can be replaced while older cards are still there, so a tag outside it is ignored, as
  // is a tap when the delegate is gone.
  if (!d || index < 0 || static_cast<size_t>(index) >= memberlistarray_.size()) return;
  d->btnselect(memberlistarray_[static_cast<size_t>(index)]);
}

void findCell::datachance(const plat::Notification& notification) {
  using namespace labelsection;
  const auto change = notification.object.as<Json::Value>();
  // A notification that carries no JSON record is ignored.
  if (!change) return;
  const int64_t target = plat::text::integerValue(ToolObject::getStringValueInDic(*change, kTargetUidKey));
  const bool followed = plat::text::integerValue(ToolObject::getStringValueInDic(*change, kContentKey)) == 1;
  // Corrects the stored records only, and each one with this uid. The cards listen for the same
  // notification themselves; without this step a later refill would bring the old follow state
  // back.
  for (Json::Value& record : memberlistarray_) {
    if (plat::text::integerValue(ToolObject::getStringValueInDic(record, kUidKey)) != target) continue;
    Json::Value corrected = record;
    corrected[kNoticedKey] = followed ? "1" : "0";
    record = corrected;
  }
}

void findCell::setliving(const Records& items) {
  using namespace labelsection;
  // Only the live look has this view.
  if (!theview_) return;
  std::vector<std::string> pictures;
  for (const Json::Value& item : items) {
    const auto content = JOSN::stringToJson(ToolObject::getStringValueInDic(item, kContentKey));
    // Content that cannot be parsed adds an empty text instead of being skipped, so the pictures
    // stay in step with the items.
    pictures.push_back(content ? ToolObject::getStringValueInDic(*content, kImageKey) : std::string());
  }
  FindteacherViewController::layAvatars(*theview_, pictures);
  // Above the avatars, so that the whole strip stays one tap target.
  if (entolive_) {
    entolive_->removeFromSuperview();
    theview_->addSubview(entolive_);
  }
}

void findCell::resettextfiled() {
  using namespace labelsection;
  if (!textfiled_) return;
  textfiled_->setPlaceholder(LangUtil::fill(kPlaceholderFormat, {LangUtil::langForKey(kSearchKey, kFollowTextsTable)}));
}

// Each record is a section of its own with a single row, so a section number is an index into the
// list, and the first header and last footer can serve as the strip's edges.
int findCell::numberOfSectionsInTableView(plat::ui::TableView&) { return static_cast<int>(memberlistarray_.size()); }

int findCell::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> findCell::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace labelsection;
  auto row = std::dynamic_pointer_cast<FindTeacherCell>(
      tableView.dequeueReusableCellWithIdentifier(FindTeacherCell::kReuseIdentifier));
  if (!row) {
    row = FindTeacherCell::initWithStyle(ui::TableViewCellStyle::Default, FindTeacherCell::kReuseIdentifier);
    row->setBackgroundColor(ui::Color::clearColor());
    row->contentView()->setBackgroundColor(ui::Color::clearColor());
    // Turns the card upright again inside the turned table. Once is enough, since a reused row
    // keeps its transform.
    row->setTransform(ui::AffineTransform::makeRotation(kQuarterTurn));
  }
  const auto me = std::static_pointer_cast<findCell>(shared_from_this());
  row->setDelegate(std::static_pointer_cast<findteacherdelegate>(me));
  const size_t section = static_cast<size_t>(indexPath.section);
  // A section beyond the list gets an empty record rather than a read past its end.
  row->setdata(section < memberlistarray_.size() ? memberlistarray_[section] : Json::Value(Json::objectValue),
               indexPath, tableView.tag());
  return row;
}

std::optional<double> findCell::tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  // Height in the turned table is distance along the strip: 99 + 10 = 109 points from card to
  // card.
  return theweith_ + JG_;
}

std::optional<double> findCell::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  return section == 0 ? labelsection::kStripEdge : 0;
}

std::optional<double> findCell::tableViewHeightForFooterInSection(plat::ui::TableView&, int section) {
  // Only the last section has a closing edge. With a single record, section 0 has both the header
  // and the footer.
  return section + 1 == static_cast<int>(memberlistarray_.size()) ? labelsection::kStripEdge : 0;
}

std::shared_ptr<plat::ui::View> findCell::tableViewViewForHeaderInSection(plat::ui::TableView&, int section) {
  // The same test as for the header's height, so a view is made only where there is room for it.
  if (section != 0) return nullptr;
  auto edge = std::make_shared<plat::ui::View>(
      plat::ui::Rect(0, 0, labelsection::screenWidth(), labelsection::kStripEdge));
  edge->setBackgroundColor(plat::ui::Color::clearColor());
  return edge;
}

std::shared_ptr<plat::ui::View> findCell::tableViewViewForFooterInSection(plat::ui::TableView&, int section) {
  // Matches the footer's height, which is zero for the other sections.
  if (section + 1 != static_cast<int>(memberlistarray_.size())) return nullptr;
  auto edge = std::make_shared<plat::ui::View>(
      plat::ui::Rect(0, 0, labelsection::screenWidth(), labelsection::kStripEdge));
  edge->setBackgroundColor(plat::ui::Color::clearColor());
  return edge;
}
