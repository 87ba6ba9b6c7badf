/*
 * Searches users and posts by one word and shows both in a single table, users in section 0 and
 * posts in section 1. A submitted word goes through sercherteacher, while pull-to-refresh and
 * paging go through loadmore; both hand the server's envelope to takeAnswer, which fills data_
 * (users, raw JSON) and data2_ (post records) and moves the cursor strlasttime_. The table
 * callbacks and cell taps read those two lists, and rows are turned into posts through postAt.
 * viewDidLoad has to run before any search, since it creates the table that takeAnswer reloads.
 * Requests and delayed calls hold the screen weakly, so an answer that comes after the screen has
 * gone is dropped.
 */
#include "app/home/search/searchViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/core/shareView.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/search/SearchFieldLayout.h"
#include "app/home/search/SearchPost.h"
#include "app/home/search/SearchValues.h"
#include "app/home/search/aboutUserViewController.h"
#include "app/live/LiveUtil.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace searchscreen {
namespace ui = plat::ui;

constexpr const char* kSearchApi = "/v3/discovery/search";
constexpr const char* kSearchPageApi = "/v2/discovery/search";
constexpr const char* kShareApi = "/base/share/createStaticDynamic";
constexpr const char* kDeleteApi = "/v2/dynamic/delete";
constexpr const char* kUserListKey = "userList";
constexpr const char* kPostListKey = "dynamicList";
constexpr const char* kContentKey = "content";
constexpr const char* kDynamicIdKey = "dynamic_id";
// Sent as text, like the other request values. It goes with kLastUserTile: of four tiles, tags 0
// to 2 open a user and tag 3 opens the related users, so a change of one needs a look at the
// other.
constexpr const char* kUsersShown = "4";
constexpr const char* kReportTable = "kesra";
constexpr const char* kRepeatedReportKey = "repeated report";
constexpr int kRequestTag = 0;
// Positions in the list of options that btnshare gives the sheet; reordering that list without
// these would run the wrong action.
constexpr int kShareChoice = 0;
constexpr int kSecondChoice = 1;
constexpr int kLastUserTile = 2;

using searchvalues::hex;
using searchvalues::kStudentType;
using searchvalues::text;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// Gives an empty array when the content is missing, the key is missing or the value is not an
// array, so callers can loop over the result and take its size without checks. The list is
// returned as a copy and outlives the envelope.
Json::Value listIn(const Json::Value& envelope, const char* key) {
  const Json::Value* content = plat::json::find(envelope, kContentKey);
  const Json::Value* list = content ? plat::json::find(*content, key) : nullptr;
  return list && list->isArray() ? *list : Json::Value(Json::arrayValue);
}
}  // namespace searchscreen

// The registration is keyed by this object's address, so it must end before the object does.
searchViewController::~searchViewController() { NotificationUtil::removeObserver(this); }

// Works only while a shared_ptr owns the screen, so it can't be used in the constructor or
// destructor.
std::shared_ptr<searchViewController> searchViewController::self() {
  return std::static_pointer_cast<searchViewController>(shared_from_this());
}

void searchViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace searchscreen;
  BaseViewController::viewDidLoad();
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::Default);
  auto& root = *view();
  root.setBackgroundColor(ui::Color::whiteColor());
  strlasttime_.clear();

  searchlayout::FieldLook look;
  look.leftImage = "search2";
  look.fontSize = 14;
  look.placeholder = text("search user");
  look.background = hex("#F2F2F2");
  look.tint = hex("#F2AD2E");
  // The field and the table get the screen as delegate through shared pointers of the interface
  // type, all cast from this one pointer.
  auto screen = self();
  searchText_ = searchlayout::makeSearchField(root.frame().size.width, look,
                                              std::static_pointer_cast<ui::TextFieldDelegate>(screen));
  root.addSubview(searchText_);
  searchText_->becomeFirstResponder();
  // The button is made from the finished field, so the field has to exist first.
  cancel_ = searchlayout::makeCancelButton(*searchText_, text("cancel"));
  cancel_->addTarget(this, [this](ui::Control&) { popView(); }, ui::kControlEventTouchUpInside);
  root.addSubview(cancel_);

  const double top = viewTop();
  table_ = std::make_shared<ui::TableView>(
      ui::Rect{{0, top + 1}, {root.frame().size.width, root.frame().size.height - top}}, ui::TableViewStyle::Plain);
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(screen));
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(screen));
  table_->setBackgroundColor(ui::Color::clearColor());
  table_->setSeparatorColor(ui::Color::clearColor());
  root.addSubview(table_);

  // Both lists start empty before the refresh controls go in, so the first layout of the table
  // shows no rows and no section headers.
  data_ = Json::Value(Json::arrayValue);
  data2_.clear();
  // The screen owns header_ and footer_, and they keep these callbacks; a strong pointer in them
  // would form a cycle and the screen would never be freed.
  std::weak_ptr<searchViewController> weak = screen;
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto s = weak.lock()) s->pullDown();
  });
  header_->installIn(*table_);
  footer_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto s = weak.lock()) s->pullUp();
  });
  footer_->installIn(*table_);
}

void searchViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
}

// Undoes this screen's look for whatever comes next: the light status bar returns and the
// navigation bar is shown again. It runs when a detail screen is pushed as well as on leaving,
// which is why viewWillAppear sets the default status bar each time.
void searchViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void searchViewController::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>&,
                                        const plat::ui::Event&) {
  view()->endEditing(true);
}

// Scrolling the results puts the keyboard away. The check keeps a scroll event from asking for the
// view before it is loaded.
void searchViewController::scrollViewDidScroll(plat::ui::ScrollView&) {
  if (isViewLoaded()) view()->endEditing(true);
}

void searchViewController::popView() {
  auto nav = navigationController();
  if (!nav) return;
  nav->setNavigationBarHidden(false, true);
  nav->popViewControllerAnimated(false);
}

// ---- Searching ----

bool searchViewController::textFieldShouldReturn(plat::ui::TextField& field) {
  sercherteacher(field.text());
  return true;
}

// The word comes from strsearch_, the last one submitted, not from the field. Paging therefore
// stays with the shown results while the user edits the field without pressing return. An empty
// lastUpdateTime asks for the first page.
Json::Value searchViewController::searchParams(const std::string& lastUpdateTime) const {
  Json::Value params(Json::objectValue);
  params["content"] = strsearch_;
  params["user_count"] = "0";
  params["user_page_size"] = searchscreen::kUsersShown;
  params["last_update_time"] = lastUpdateTime;
  params["dynamic_page_size"] = plat::text::textFromInteger(kPostPageSize);
  return params;
}

void searchViewController::sercherteacher(const std::string& text) {
  // Must come before searchParams, which reads strsearch_.
  strsearch_ = text;
  view()->endEditing(true);
  Json::Value params = searchParams("");
  std::weak_ptr<searchViewController> weak = self();
  UserMgr::sharedInstance().postApiName(
      searchscreen::kSearchApi, &params, false,
      [weak](const Json::Value& envelope) {
        auto s = weak.lock();
        // The old results stay on screen until an answer is accepted. Passing false replaces users
        // and posts together, and only then does the list jump to its top; a refused answer leaves
        // the scroll position alone.
        if (!s || !s->takeAnswer(envelope, false)) return;
        s->table_->setContentOffset({0, 0}, false);
      },
      [](const std::string& error) { LogUtil::d("error..." + error); });
}

void searchViewController::loadmore() {
  Json::Value params = searchParams(strlasttime_);
  // Decided when the request leaves and carried into the callback, because strlasttime_ may have
  // moved by the time the answer arrives. With no posts loaded the cursor is empty, so a pull-up
  // then also counts as a refresh and replaces the users.
  const bool refresh = strlasttime_.empty();
  std::weak_ptr<searchViewController> weak = self();
  UserMgr::sharedInstance().queryApiName(
      searchscreen::kSearchPageApi, &params, 0, searchscreen::kRequestTag,
      [weak, refresh](const Json::Value& envelope) {
        if (auto s = weak.lock()) s->takeAnswer(envelope, !refresh);
      },
      [](const std::string& error) { LogUtil::d("error..." + error); });
}

// The one place where an answer changes the lists. A refused envelope returns false before
// anything is touched. With keepUsers the new posts are appended and the users stay; without it
// both lists are replaced.
bool searchViewController::takeAnswer(const Json::Value& envelope, bool keepUsers) {
  using namespace searchscreen;
  if (!BaseMgr::isAccepted(envelope)) return false;
  if (!keepUsers) {
    data_ = listIn(envelope, kUserListKey);
    data2_.clear();
  }
  const Json::Value posts = listIn(envelope, kPostListKey);
  for (const Json::Value& post : posts) data2_.push_back(searchpost::recordForPost(post));
  // The cursor is the creation time of the last post in the whole list, not of this page. An empty
  // further page thus leaves it where it was, and an empty list clears it, which makes the next
  // loadmore a first page.
  strlasttime_ = data2_.empty() ? std::string() : data2_.back()->create_time;
  // Both lists must be final here, since the table reads its row counts and headers from them.
  table_->reloadData();
  endIndicators();
  // Paging stays open after a full page and after an empty one.
  datalast_ = posts.size() % kPostPageSize != 0;
  setEmptyFooter();
  return true;
}

void searchViewController::pullDown() {
  // With no word submitted yet there is nothing to repeat, so the indicator is stopped and no
  // request is sent.
  if (strsearch_.empty()) {
    header_->endRefreshing();
    return;
  }
  // Clearing the cursor first is what turns loadmore into a refresh. datalast_ isn't consulted, so
  // a refresh works even after the last page.
  strlasttime_.clear();
  loadmore();
}

void searchViewController::pullUp() {
  // Set by takeAnswer from the size of the latest page: 7 posts give 7 % 20 = 7, so the list has
  // ended and the pull-up only stops its indicator, while 20 posts give 0 and the next page is
  // requested.
  if (datalast_) {
    endIndicators();
    return;
  }
  loadmore();
}

void searchViewController::endIndicators() {
  if (header_) header_->endRefreshing();
  if (footer_) footer_->endRefreshing();
}

// Sets the table's own footer view, which is separate from the pull-up control in footer_. The
// message appears only when users and posts are both empty, and it is removed again as soon as
// either list has an entry, so this must follow each change that can empty or fill them.
void searchViewController::setEmptyFooter() {
  namespace ui = plat::ui;
  if (!data_.empty() || !data2_.empty()) {
    table_->setTableFooterView(nullptr);
    return;
  }
  auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {searchscreen::screenWidth(), kEmptyFooterHeight}});
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(searchscreen::text("Did not find the relevant content"));
  table_->setTableFooterView(label);
}

// ---- The table ----

int searchViewController::numberOfSectionsInTableView(plat::ui::TableView&) { return 2; }

int searchViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  // All users share one row: the cell gets the whole of data_ and lays out the tiles itself. Posts
  // have one row each.
  if (section == kUserSection) return data_.empty() ? 0 : 1;
  return static_cast<int>(data2_.size());
}

std::optional<double> searchViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  const bool empty = section == kUserSection ? data_.empty() : data2_.empty();
  // Uses the same emptiness test as the header view below; the two must agree, or an empty section
  // would keep a 30-point gap.
  return empty ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<plat::ui::View> searchViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                      int section) {
  namespace ui = plat::ui;
  using namespace searchscreen;
  const bool empty = section == kUserSection ? data_.empty() : data2_.empty();
  if (empty) return nullptr;
  const double width = screenWidth();
  auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kSectionHeaderHeight}});
  header->setBackgroundColor(hex("#F2F2F2"));
  auto label = std::make_shared<ui::Label>(ui::Rect{{10, 0}, {width, kSectionHeaderHeight}});
  label->setBackgroundColor(ui::Color::clearColor());
  label->setTextColor(hex("#272636"));
  label->setFont(ui::Font::systemFontOfSize(14));
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setText(text(section == kUserSection ? "user" : "content"));
  header->addSubview(label);
  return header;
}

std::optional<double> searchViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                             const plat::ui::IndexPath& indexPath) {
  if (indexPath.section == kUserSection) return kUsersRowHeight;
  auto post = postAt(indexPath);
  // A post's height depends on its content. A row that no longer has a post takes no space.
  return post ? BQDynamicCell::heightForContent(*post) : 0;
}

std::shared_ptr<plat::ui::TableViewCell> searchViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  if (indexPath.section == kUserSection) {
    auto cell = std::dynamic_pointer_cast<searchCelltype1>(tableView.dequeueReusableCellWithIdentifier(kUsersCellIdentifier));
    if (!cell) cell = std::make_shared<searchCelltype1>(ui::TableViewCellStyle::Default, kUsersCellIdentifier, 1);
    // Set on new and reused cells alike, as a reused one still holds the users of an earlier
    // search.
    cell->setdata(data_);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<BQDynamicCell>(tableView.dequeueReusableCellWithIdentifier(kPostCellIdentifier));
  if (!cell) cell = std::make_shared<BQDynamicCell>(ui::TableViewCellStyle::Default, kPostCellIdentifier);
  auto post = postAt(indexPath);
  auto screen = self();
  // A reused cell still carries another row's post and callbacks, so model and blocks are all set
  // again on each pass.
  cell->setVc(screen);
  cell->setType(1);
  cell->setModel(post);
  std::weak_ptr<searchViewController> weak = screen;
  // This block remembers the row, not the post, so it is right only for the order in which the
  // cell was set up. The reload at the end of DeleteCellWithIndexPath renews it.
  cell->setDelectBlock([weak, indexPath] {
    if (auto s = weak.lock()) s->DeleteCellWithIndexPath(indexPath);
  });
  // Captures the post itself, so it opens the right one even if rows have moved since. The detail
  // screen shares this record with the list and is also given the table.
  cell->setChatBlock([weak, post] {
    auto s = weak.lock();
    if (!s || !post) return;
    auto detail = std::make_shared<BQDynamicDetailViewController>();
    detail->setModel(post);
    detail->setType(1);
    detail->setF_tabel(s->table_);
    s->pushViewController(detail, true);
  });
  return cell;
}

// Changes only the local list and sends no request; the server-side delete is in deletePost.
void searchViewController::DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath) {
  if (!postAt(indexPath)) return;
  // The post goes before its row, so that the row count the table reads matches the removal.
  data2_.erase(data2_.begin() + indexPath.row);
  table_->deleteRowsAtIndexPaths({indexPath}, plat::ui::TableViewRowAnimation::Right);
  std::weak_ptr<searchViewController> weak = self();
  // Rows below the deleted one have moved up, but their cells keep the old positions: after row 2
  // goes, the former row 3 stands at 2 with a delete block for 3. The reload gives the cells their
  // new positions, and the delay lets the row slide out first.
  TimeUtil::delayCall(static_cast<float>(kReloadAfterDeleteSeconds), [weak] {
    if (auto s = weak.lock()) s->table_->reloadData();
  });
}

// The bounds check for access to data2_ by index path. It gives null for the user section, a
// negative row or a row past the end: with 5 posts, rows 0 to 4 are valid. Callers treat null as
// nothing to do, which covers taps that arrive after the list has shrunk.
std::shared_ptr<BQDynamicModel> searchViewController::postAt(const plat::ui::IndexPath& indexPath) const {
  if (indexPath.section != kPostSection || indexPath.row < 0 || indexPath.row >= static_cast<int>(data2_.size())) {
    return nullptr;
  }
  return data2_[static_cast<size_t>(indexPath.row)];
}

// Both ids are kept as text and compared by their integer values.
bool searchViewController::isOwnPost(const BQDynamicModel& post) const {
  return plat::text::integerValue(post.content_owner_uid) ==
         plat::text::integerValue(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
}

// ---- The users row and the post cell ----

void searchViewController::btn(plat::ui::Button& button) {
  const int64_t tag = button.tag();
  // Tag 3 is the tile after the three users. It passes the field's current text, which may differ
  // from the submitted word in strsearch_.
  if (tag > searchscreen::kLastUserTile) {
    auto related = std::make_shared<aboutUserViewController>();
    related->setStrsearch(searchText_->text());
    if (auto nav = navigationController()) nav->pushViewController(related, true);
    return;
  }
  // Fewer users than tiles is normal: with two users, tag 2 has no entry and the tap does nothing.
  if (tag < 0 || tag >= static_cast<int64_t>(data_.size())) return;
  gomyview(ToolObject::getStringValueInDic(data_[static_cast<Json::ArrayIndex>(tag)], "uid"));
}

void searchViewController::btngood(const plat::ui::IndexPath& indexPath, const Json::Value& post) {
  if (!postAt(indexPath)) return;
  // Puts a new record in the slot instead of changing the old one. A cell already set up keeps the
  // earlier record in its chat block until the table reloads.
  data2_[static_cast<size_t>(indexPath.row)] = searchpost::recordForPost(post);
}

void searchViewController::btncoment(const plat::ui::IndexPath& indexPath) { godynamic(indexPath); }

void searchViewController::addfav(const plat::ui::IndexPath& indexPath) {
  // Marks this one post through its shared record. Other posts of the same owner are not changed
  // here; datachance does that.
  if (auto post = postAt(indexPath)) post->is_notice = true;
}

void searchViewController::usercenter(const plat::ui::IndexPath& indexPath) {
  if (auto post = postAt(indexPath)) gomyview(post->content_owner_uid);
}

void searchViewController::bigbtn(const plat::ui::IndexPath& indexPath) {
  auto post = postAt(indexPath);
  if (!post) return;
  // A live course opens its live page by record id; posts of other types open the detail screen,
  // the same as a comment tap.
  if (post->data_type == kDynamicLiveCourse) {
    LiveUtil::sharedInstance().presentLivePageWithVc(this, post->record_id);
    return;
  }
  godynamic(indexPath);
}

// Opens the detail screen on a fresh record, unlike the chat block, so changes made there to the
// model don't reach data2_. Only the fields set below are carried over.
void searchViewController::godynamic(const plat::ui::IndexPath& indexPath) {
  auto post = postAt(indexPath);
  if (!post) return;
  auto record = std::make_shared<BQDynamicModel>();
  // The signed-in user stands as uid, while the post's author goes into content_owner_uid further
  // down.
  record->uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  record->record_id = post->record_id;
  record->data_type = post->data_type;
  record->action_type = kDynamicOwnAction;
  record->content = post->content;
  record->comment_count = post->comment_count;
  record->praise_count = post->praise_count;
  record->create_time = post->create_time;
  record->live_status = post->live_status;
  record->is_praised = post->is_praised;
  // Picture and message are read out of the JSON held in the post's content, not from the list
  // record's own fields.
  const Json::Value body = searchpost::contentObject(post->content);
  record->image = ToolObject::getStringValueInDic(body, "image");
  record->msg = ToolObject::getStringValueInDic(body, "msg");
  record->content_owner_uid = post->content_owner_uid;
  auto detail = std::make_shared<BQDynamicDetailViewController>();
  detail->setModel(record);
  pushViewController(detail, true);
}

void searchViewController::gomyview(const std::string& uid) {
  if (auto nav = navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, uid);
}

void searchViewController::datachance(const plat::Notification& notification) {
  auto change = notification.object.as<Json::Value>();
  // A notification whose object is not a JSON value is ignored.
  if (!change) return;
  const int64_t target = plat::text::integerValue(ToolObject::getStringValueInDic(*change, "target_uid"));
  const bool followed = plat::text::boolValue(ToolObject::getStringValueInDic(*change, "content"));
  // Goes through the whole list, since one owner can have several posts in the results.
  for (const auto& post : data2_) {
    if (plat::text::integerValue(post->content_owner_uid) == target) post->is_notice = followed;
  }
}

// ---- The post menu ----

void searchViewController::btnshare(const plat::ui::IndexPath& indexPath) {
  // The sheet reports only which button was pressed, so the row is kept here for
  // actionSheetClickedButtonAtIndex.
  nowindexpath_ = indexPath;
  auto post = postAt(indexPath);
  if (!post) return;
  auto sheet = BQActionSheet::create(
      std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()), searchscreen::text("cancel"),
      std::nullopt, {searchscreen::text("share"), searchscreen::text(isOwnPost(*post) ? "delete" : "report")});
  sheet->setTag(indexPath.row);
  sheet->showInView(view().get());
  menu_ = sheet;
}

// The second button was labelled by isOwnPost in btnshare, and the same test picks the action
// here; both must stay alike, or a button marked report could delete. Other indices do nothing.
void searchViewController::actionSheetClickedButtonAtIndex(BQActionSheet&, int64_t buttonIndex) {
  auto post = postAt(nowindexpath_);
  if (!post) return;
  if (buttonIndex == searchscreen::kShareChoice) {
    sharePost(post);
  } else if (buttonIndex == searchscreen::kSecondChoice) {
    if (isOwnPost(*post)) {
      deletePost(post);
    } else {
      reportPost(*post);
    }
  }
}

void searchViewController::sharePost(const std::shared_ptr<BQDynamicModel>& post) {
  using namespace searchscreen;
  // Held weakly because the answer comes later, when the cell may be gone; the share then goes on
  // without a picture. The post is held strongly, so its data remains even if it leaves the list
  // meanwhile.
  std::weak_ptr<plat::ui::TableViewCell> cell = table_->cellForRowAtIndexPath(nowindexpath_);
  Json::Value params(Json::objectValue);
  params[kDynamicIdKey] = post->record_id;
  std::weak_ptr<searchViewController> weak = self();
  UserMgr::sharedInstance().queryApiName(
      kShareApi, &params, 0, kRequestTag,
      [weak, post, cell](const Json::Value& envelope) {
        auto s = weak.lock();
        if (!s || !BaseMgr::isAccepted(envelope)) return;
        // Only the search results' own post cell shows the owner's avatar.
        plat::ui::Image::Ptr picture;
        if (auto card = std::dynamic_pointer_cast<searchViewCell>(cell.lock())) picture = card->icon()->image();
        // The envelope's content is here a plain string, the path of the page created for this
        // share.
        s->share(ToolObject::getStringValueInDic(envelope, kContentKey), *post, picture);
      },
      [](const std::string& error) { LogUtil::d("error..." + error); });
}

// Picks the words by post type: a live course says the teacher is live when live_status is 1 and
// uses the class text otherwise, and a plain post gives its own message. Types not listed share
// with empty words.
void searchViewController::share(const std::string& sharePath, const BQDynamicModel& post,
                                 const plat::ui::Image::Ptr& image) {
  std::string words;
  switch (post.data_type) {
    case kDynamicLiveCourse:
      words = LangUtil::fill(searchscreen::text(post.live_status == 1 ? "teacherliving" : "teacheronclass"),
                             {post.nickname});
      break;
    case kDynamicOneToOneOffer:
      words = LangUtil::fill(searchscreen::text("teacheronebyone"), {post.nickname});
      break;
    case kDynamicPost:
      words = post.msg;
      break;
    default:
      break;
  }
  // Base and path are joined with no separator, so the slash between them has to come from one of
  // the two.
  shareView::sharedInstance()->showsharealvwithimage(image, words, AppServerMgr::sharedInstance().getResUrl() + sharePath,
                                                     post.nickname, true);
}

void searchViewController::deletePost(const std::shared_ptr<BQDynamicModel>& post) {
  Json::Value params(Json::objectValue);
  params[searchscreen::kDynamicIdKey] = post->record_id;
  std::weak_ptr<searchViewController> weak = self();
  UserMgr::sharedInstance().queryApiName(
      searchscreen::kDeleteApi, &params, 0, searchscreen::kRequestTag,
      [weak, post](const Json::Value& envelope) {
        auto s = weak.lock();
        if (!s || !BaseMgr::isAccepted(envelope)) return;
        // The deleted post itself goes, wherever it stands now.
        std::erase(s->data2_, post);
        s->table_->reloadData();
        // The deleted post may have been the last entry, in which case the empty message is due.
        s->setEmptyFooter();
      },
      [](const std::string& error) { LogUtil::d("error..." + error); });
}

void searchViewController::reportPost(const BQDynamicModel& post) {
  // Every type other than the student's counts as a teacher.
  const bool teacher = plat::text::integerValue(post.user_type) != searchscreen::kStudentType;
  ReportUtil::sharedInstance().showalvwithtype(
      kReportKindPost, teacher, post.record_id, post.content_owner_uid, view().get(),
      [](const Json::Value&) { plat::ui::Toast::tip(searchscreen::text("report success")); },
      [](const std::string& message) {
        // The failure comes as text only, so a repeated report is recognised by comparing it with
        // the same entry in the current language. That one is shown to the user; other failures
        // are just logged.
        if (message == LangUtil::langForKey(searchscreen::kRepeatedReportKey, searchscreen::kReportTable)) {
          plat::ui::Toast::tip(message);
        } else {
          LogUtil::d(message);
        }
      });
}
