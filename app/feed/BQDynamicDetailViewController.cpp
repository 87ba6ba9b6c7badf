/*
 * Runs a post's page: the post as the table's header, a row of rewards, the comments and a writing
 * bar. Loading takes the post first, then pages of comments by a time cursor. The bar writes to a
 * target made of a recipient, a parent comment and a row, and unsent text is kept apart for the
 * post and for each row. The post's record is shared with the screen that opened the page, so
 * counts are changed in place and that screen's table is reloaded. Request callbacks hold the page
 * weakly, as it may close first.
 */
#include "app/feed/BQDynamicDetailViewController.h"

#include <algorithm>

#include "app/account/LoginMgr.h"
#include "app/chat/BQAudioMgr.h"
#include "app/chat/SwearwordMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/feed/BQCommentModel.h"
#include "app/feed/BQDynamicCell.h"
#include "app/feed/BQDynamicDetailCell.h"
#include "app/feed/BQDynamicDetailTopCell.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/FeedTexts.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"

namespace dynamicdetail {
namespace ui = plat::ui;

constexpr const char* kTopCellIdentifier = "cellTop";
constexpr const char* kPostCellIdentifier = "cell111";
constexpr const char* kBarColour = "#F2F2F2";
constexpr const char* kTitleKey = "comment";
constexpr const char* kPlaceholderKey = "plDynamic";
constexpr const char* kReplyKey = "reply";
constexpr const char* kReplyPlaceholder = "%@  %@";
constexpr const char* kEmptyKey = "no_send_null";
constexpr const char* kTooLongKey = "bigUp";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kCopyKey = "copy";
constexpr const char* kReportKey = "report";
constexpr const char* kDeleteKey = "delete";
constexpr const char* kDeletedKey = "deleteSuccess";
constexpr const char* kReportedKey = "report_success";
// The positions in which showCommentSheet passes its entries. The sheet's handler tells the
// buttons apart by these numbers, so the order there and the values here must agree.
constexpr int64_t kCopyEntry = 0;
constexpr int64_t kSecondEntry = 1;
constexpr double kBarDownSeconds = 0.2;
// The post's end stays this far above the raised bar.
constexpr double kPostEndMargin = 20;
// The part of the post the table's header holds on the phone, which the
// scroll offsets below count with.
constexpr double kPostHeaderExtra = 10;

using feedtexts::text;

void toast(const std::string& message) { ui::Toast::tip(message); }

std::string signedInUid() { return LoginMgr::sharedInstance().getLoginUserInfo().login_uid; }

// Only the plain space counts as blank: "   " is refused, while a lone line break counts as text.
bool hasNoVisibleText(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace dynamicdetail

// The handlers registered in viewDidLoad capture a bare `this` and must not outlive the page.
BQDynamicDetailViewController::~BQDynamicDetailViewController() { NotificationUtil::removeObserver(this); }

// Needs a shared_ptr that already owns the page, so it cannot be called from the constructor or
// the destructor.
std::shared_ptr<BQDynamicDetailViewController> BQDynamicDetailViewController::self() {
  return std::static_pointer_cast<BQDynamicDetailViewController>(shared_from_this());
}

// Empty until the post is known; rows and reply targets set before that carry an empty owner.
std::string BQDynamicDetailViewController::author() const { return model_ ? model_->content_owner_uid : std::string(); }

// Prefers the id in the record and falls back to the one the page was opened with while there is
// no record or its id is empty.
std::string BQDynamicDetailViewController::postId() const {
  return model_ && !model_->record_id.empty() ? model_->record_id : dynamicId_;
}

void BQDynamicDetailViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace dynamicdetail;
  BaseViewController::viewDidLoad();
  setTitle(text(kTitleKey));
  view()->setBackgroundColor(ui::Color::whiteColor());
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();

  tableView_ = std::make_shared<ui::TableView>(ui::Rect{{0, top}, {bounds.width(), bounds.height() - top}},
                                               ui::TableViewStyle::Grouped);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(ui::Color::clearColor());
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
  view()->addSubview(tableView_);

  inText_ = BQChatToolBarView::init();
  inText_->setFrame({{0, bounds.height() - inText_->frame().height()}, inText_->frame().size});
  inText_->setDelegate(std::static_pointer_cast<BQChatToolBarViewDelegate>(self()));
  inText_->setFrom_type(1);
  inText_->setBackgroundColor(feedtexts::colour(kBarColour));
  inText_->textInputView()->setBackgroundColor(feedtexts::colour(kBarColour));
  inText_->placeholder()->setText(text(kPlaceholderKey));
  inText_->hiddenMore();
  view()->addSubview(inText_);
  // The bar's height at rest, kept because scrollToPostEnd needs it later, when the bar may have
  // another size.
  chatToolH_ = inText_->frame().height();
  // The table was made before the bar's height was known; now it is cut to end where the bar
  // begins.
  tableView_->setFrame({{0, top}, {bounds.width(), inText_->frame().origin.y - top}});

  // Comes after the table and the bar exist: the post cell is installed in the one, and its
  // handlers hide the other.
  buildPostCell();
  sourceData_.clear();
  inStrs_.clear();
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  // A pull fetches the post again as well as the first page of comments, so the counts in the
  // header are renewed too.
  refreshHeader_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->loadData();
  });
  refreshHeader_->installIn(*tableView_);
  parent_cid_ = kCommentNoParent;

  // With a record the post is drawn at once and refreshed afterwards. With only an id the page
  // stays empty until the post has been fetched.
  if (model_) {
    to_uid_ = author();
    showPost();
    // Set before loadData, which asks by dynamicId_ and not by the record.
    dynamicId_ = model_->record_id;
    loadData();
  } else {
    DynamicMgr::sharedInstance().getDynamicDatailWithDid(
        dynamicId_,
        [weak](const std::shared_ptr<BQDynamicModel>& post) {
          auto screen = weak.lock();
          if (!screen || !post) return;
          screen->model_ = post;
          screen->to_uid_ = screen->author();
          screen->showPost();
          // The post has just arrived, so only the comments are fetched; loadData would ask for
          // the post a second time.
          screen->loadNewData();
        },
        [weak](const std::string& message) {
          auto screen = weak.lock();
          if (!screen) return;
          screen->showTextHud(message);
          // The page stays for kCloseDelay so that the message can be read.
          TimeUtil::delayCall(kCloseDelay, [weak] {
            auto shown = weak.lock();
            if (!shown) return;
            auto nav = shown->navigationController();
            // By now the user may have gone back or opened another page. Popping only while this
            // page is on top keeps the wrong one from being closed.
            if (nav && nav->topViewController().get() == shown.get()) nav->popViewControllerAnimated(true);
          });
        });
  }
  if (type_ != BQDynamicCell::kTypeUserPage) {
    NotificationUtil::registerNotification(
        this, [this](const plat::Notification& n) { Praised(n); }, kNotificationPraised);
  }
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { stopPlay(); }, kNotificationStopAudio);
}

void BQDynamicDetailViewController::updateViewForLanguage() { setTitle(feedtexts::text(dynamicdetail::kTitleKey)); }

// Makes the post a header view and not a table row, so it does not count in the rows or sections.
// The cell's handlers take the page weakly: the page owns the cell and the cell owns the handlers,
// so strong pointers would keep all of them alive.
void BQDynamicDetailViewController::buildPostCell() {
  namespace ui = plat::ui;
  topCell_ = std::make_shared<BQDynamicCell>(ui::TableViewCellStyle::Subtitle, dynamicdetail::kPostCellIdentifier);
  topCell_->setVc(self());
  topCell_->setType(type_);
  // On a page opened from a user's own page the avatar does not react to taps.
  if (type_ == BQDynamicCell::kTypeUserPage) topCell_->headImageView()->setUserInteractionEnabled(false);
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  topCell_->setChatBlock([weak] {
    if (auto screen = weak.lock()) screen->commentOnPost();
  });
  topCell_->setPraiseBlock([weak] {
    if (auto screen = weak.lock()) screen->reloadOpener();
  });
  topCell_->setReloadFthDataBlock([weak] {
    if (auto screen = weak.lock()) screen->reloadOpener();
  });
  topCell_->setMainImageBlock([weak] {
    if (auto screen = weak.lock()) screen->inText_->hidden();
  });
  topCell_->setMoreBlock([weak] {
    if (auto screen = weak.lock()) screen->inText_->hidden();
  });
  topCell_->setDelectBlock([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // The id is announced before the page closes, so that lists showing the post can drop it.
    NotificationUtil::postNotification(kNotificationDeleteDynamic, plat::NotificationObject::make(screen->dynamicId_));
    if (auto nav = screen->navigationController()) nav->popViewControllerAnimated(true);
  });
  tableView_->setTableHeaderView(topCell_);
}

// Redraws the post from the record and fits the header to it. It is called after each change of
// the counts and does nothing while there is no post.
void BQDynamicDetailViewController::showPost() {
  if (!model_) return;
  topCell_->setModel(model_);
  const auto& parts = topCell_->contentView()->subviews();
  // The lower edge of the last subview is taken as the cell's height, so the part added last has
  // to be the lowest one.
  const double height = parts.empty() ? 0 : parts.back()->frame().maxY();
  topCell_->setFrame({topCell_->frame().origin, {topCell_->frame().width(), height}});
  // The table places its rows below the header as high as it is now.
  tableView_->setTableHeaderView(topCell_);
}

void BQDynamicDetailViewController::reloadOpener() {
  // The opener's table is held weakly and may be gone, in which case there is nothing to reload.
  if (auto opener = fTabel_.lock()) opener->reloadData();
}

void BQDynamicDetailViewController::endRefreshing() {
  if (refreshHeader_) refreshHeader_->endRefreshing();
}

// ---- Comment pages ----

void BQDynamicDetailViewController::loadData() {
  // Two requests in a row: the post, then from its answer the first page of comments. After a pull
  // the refresh header keeps turning until the comments arrive or one of the two fails. A record
  // that is already there is updated and not replaced, because the opener draws from the same
  // object.
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  DynamicMgr::sharedInstance().getDynamicDatailWithDid(
      dynamicId_,
      [weak](const std::shared_ptr<BQDynamicModel>& post) {
        auto screen = weak.lock();
        if (!screen || !post) return;
        if (!screen->model_) {
          screen->model_ = post;
          screen->to_uid_ = screen->author();
        } else {
          // The opener's record takes the new counts.
          screen->model_->comment_count = post->comment_count;
          screen->model_->praise_count = post->praise_count;
          screen->model_->rewardList = post->rewardList;
          screen->model_->reward_count = post->reward_count;
        }
        screen->showPost();
        screen->reloadOpener();
        // Back to the first page. The flag has to be raised before addData, which returns at once
        // without it.
        screen->last_time_ = kFirstPageCursor;
        screen->isloadData_ = true;
        screen->addData();
      },
      [weak](const std::string& message) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->showTextHud(message);
        screen->endRefreshing();
      });
}

void BQDynamicDetailViewController::loadNewData() {
  last_time_ = kFirstPageCursor;
  isloadData_ = true;
  addData();
}

// Fetches the next page. isloadData_ is lowered while a request runs, so the many calls made
// during scrolling start only one.
void BQDynamicDetailViewController::addData() {
  if (!isloadData_) return;
  isloadData_ = false;
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  DynamicMgr::sharedInstance().getCommentListWithDid(
      postId(), kPageSize, last_time_,
      [weak](const std::vector<std::shared_ptr<BQCommentModel>>& comments) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->endRefreshing();
        // A full page means there may be more. A shorter one is the last, and the lowered flag
        // then stops further requests.
        screen->isloadData_ = comments.size() == static_cast<size_t>(kPageSize);
        // Old rows go only when the first page has arrived, so a refresh leaves them on screen
        // until there is something to replace them.
        if (screen->last_time_ == kFirstPageCursor) screen->sourceData_.clear();
        screen->sourceData_.insert(screen->sourceData_.end(), comments.begin(), comments.end());
        // The creation time of the last row becomes the cursor of the next request. With no rows
        // the cursor stays at its first value.
        if (!screen->sourceData_.empty()) screen->last_time_ = screen->sourceData_.back()->create_time;
        // Adds one empty draft for each comment received, so that every row has an entry in
        // inStrs_.
        screen->inStrs_.insert(screen->inStrs_.end(), comments.size(), std::string());
        screen->tableView_->reloadData();
      },
      [weak](const std::string& message) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->showTextHud(message);
        screen->endRefreshing();
      });
}

// Expects the comment to be deleted on the server already; this brings the count, the row and its
// draft into line. Both lists lose the same index, or later rows would show their neighbour's
// draft.
void BQDynamicDetailViewController::DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath) {
  if (model_) model_->comment_count -= 1;
  showPost();
  reloadOpener();
  const auto row = static_cast<size_t>(indexPath.row);
  if (indexPath.row >= 0 && row < sourceData_.size()) sourceData_.erase(sourceData_.begin() + indexPath.row);
  if (indexPath.row >= 0 && row < inStrs_.size()) inStrs_.erase(inStrs_.begin() + indexPath.row);
  tableView_->reloadData();
}

// ---- Writing ----

void BQDynamicDetailViewController::writeOnPost() {
  // Points the bar back at the post: no row, no parent comment, and the post's owner as recipient.
  indexPath_.reset();
  parent_cid_ = kCommentNoParent;
  to_uid_ = author();
  inText_->placeholder()->setText(feedtexts::text(dynamicdetail::kPlaceholderKey));
}

// The target is switched before the text is put in, because didChangeText files text by
// indexPath_. In the other order the post's draft could end up under the row answered before.
void BQDynamicDetailViewController::commentOnPost() {
  writeOnPost();
  inText_->textInputView()->setText(inStr_);
  inText_->inToText();
  // If the bar is already up, the scroll is done here; otherwise didChangeTextViewY does it as the
  // bar rises.
  if (inText_->isShow()) scrollToPostEnd();
}

void BQDynamicDetailViewController::scrollToPostEnd() {
  if (!model_) return;
  // Brings the end of the post just above the bar. With a post of 600, a bar of 50, a table of 300
  // and a top of 64, header is 600 - 50 + 10 = 560 and the offset 560 - 300 + 64 - 20 = 304.
  const double header = BQDynamicCell::heightForContent(*model_) - chatToolH_ + dynamicdetail::kPostHeaderExtra;
  tableView_->setContentOffset(
      {0, header - tableView_->frame().height() + viewTop() - dynamicdetail::kPostEndMargin}, true);
}

void BQDynamicDetailViewController::replyToRow(int row) {
  namespace ui = plat::ui;
  using namespace dynamicdetail;
  // The list may have become shorter since the tap, so the row is checked before it is used.
  if (row < 0 || static_cast<size_t>(row) >= sourceData_.size()) return;
  const auto& comment = sourceData_[static_cast<size_t>(row)];
  const ui::IndexPath path = ui::IndexPath::forRow(row, kCommentSection);
  // The whole target is set before the field gets its text, so a change reported from there is
  // filed under this row.
  indexPath_ = path;
  to_uid_ = comment->from_uid;
  parent_cid_ = comment->comment_id;
  std::string name;
  // The nickname is read from the row on screen, as the record holds only the writer's id. Without
  // a cell the placeholder has no name.
  if (auto cell = std::dynamic_pointer_cast<BQDynamicDetailCell>(tableView_->cellForRowAtIndexPath(path))) {
    name = cell->nameLabel()->text();
  }
  inText_->placeholder()->setText(LangUtil::fill(kReplyPlaceholder, {text(kReplyKey), name}));
  inText_->textInputView()->setText(static_cast<size_t>(row) < inStrs_.size() ? inStrs_[static_cast<size_t>(row)]
                                                                              : std::string());
  inText_->inToText();
  if (inText_->isShow()) tableView_->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, true);
}

// Keeps the draft as it is typed, under the row being answered or under the post. A row without an
// entry is passed over.
void BQDynamicDetailViewController::didChangeText(const std::string& text) {
  if (indexPath_) {
    const auto row = static_cast<size_t>(indexPath_->row);
    if (row < inStrs_.size()) inStrs_[row] = text;
    return;
  }
  inStr_ = text;
}

// An empty text is dropped silently, while a blank or an overlong one gets a message. What is left
// passes through the word filter, and only the filtered text is sent.
void BQDynamicDetailViewController::sendText(const std::string& text) {
  using namespace dynamicdetail;
  if (text.empty()) return;
  if (hasNoVisibleText(text)) {
    toast(feedtexts::text(kEmptyKey));
    return;
  }
  // Counted in UTF-16 units, so an emoji usually takes two or more. A text of exactly
  // kMaxCommentLength still passes.
  if (plat::text::utf16Length(text) > kMaxCommentLength) {
    showTextHud(feedtexts::text(kTooLongKey));
    return;
  }
  // What the comment answers is fixed when it is sent: a tap on another
  // row while the word list loads or the request runs changes nothing of it.
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  SwearwordMgr::sharedInstance().getText(text, [weak, target = replyTarget()](const std::string& filtered) {
    if (auto screen = weak.lock()) screen->sendFiltered(filtered, target);
  });
}

// Returns copies, so the target of a running request does not follow later taps.
BQDynamicDetailViewController::ReplyTarget BQDynamicDetailViewController::replyTarget() const {
  return ReplyTarget{to_uid_, parent_cid_, indexPath_};
}

void BQDynamicDetailViewController::sendFiltered(const std::string& text, const ReplyTarget& target) {
  // This record is what the list will show once the server has answered. It carries the filtered
  // text, so the writer sees what the others see.
  auto comment = std::make_shared<BQCommentModel>();
  comment->to_uid = target.toUid;
  comment->parent_cid = target.parentCid;
  comment->content = text;
  DynamicMgr::sharedInstance().commentWithDid(postId(), text, target.toUid, target.parentCid,
                                              whenSent(comment, target.row), whenSendFailed());
}

void BQDynamicDetailViewController::sendAudioData(const std::string& data, uint64_t duration) {
  using namespace dynamicdetail;
  // The file name is built from the signed-in user's id. It serves as the name of the upload and
  // as `audio` in the local record, and a non-empty `audio` is what makes the row show a voice
  // bubble.
  const auto names = NSStringUtils::getFileNamesWithLoginID(signedInUid());
  const std::string name = NSStringUtils::getAacURL(names.empty() ? std::string() : names.front());
  const std::string length = std::to_string(duration);
  const ReplyTarget target = replyTarget();
  auto comment = std::make_shared<BQCommentModel>();
  comment->to_uid = target.toUid;
  comment->parent_cid = target.parentCid;
  comment->audio = name;
  comment->duration = static_cast<int32_t>(duration);
  comment->content_type = kCommentVoice;
  DynamicMgr::sharedInstance().commentWithDid(postId(), name, std::vector<uint8_t>(data.begin(), data.end()),
                                              length, target.toUid, target.parentCid, whenSent(comment, target.row),
                                              whenSendFailed());
}

// Builds the success handler shared by text and voice comments. The record is finished here
// because its id is known only from the answer; without a "content" field the id stays empty.
std::function<void(const Json::Value&)> BQDynamicDetailViewController::whenSent(
    const std::shared_ptr<BQCommentModel>& comment, const std::optional<plat::ui::IndexPath>& replied) {
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  return [weak, comment, replied](const Json::Value& envelope) {
    auto screen = weak.lock();
    if (!screen) return;
    const Json::Value* id = plat::json::find(envelope, "content");
    comment->comment_id = id ? plat::json::textForm(*id) : std::string();
    screen->sent(comment, replied);
  };
}

std::function<void(const std::string&)> BQDynamicDetailViewController::whenSendFailed() {
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  return [weak](const std::string& message) {
    if (auto screen = weak.lock()) screen->showTextHud(message);
  };
}

// Completes the record with what the client knows and adds it as the last row, without fetching
// the list again.
void BQDynamicDetailViewController::sent(const std::shared_ptr<BQCommentModel>& comment,
                                         const std::optional<plat::ui::IndexPath>& replied) {
  comment->from_uid = dynamicdetail::signedInUid();
  comment->create_time = NSDateUtils::timeStampMsec();
  comment->dynamic_id = postId();
  sourceData_.push_back(comment);
  tableView_->reloadData();
  // Clears the draft of what was answered when sending began, not of what the bar points at now.
  // Other drafts stay.
  if (replied) {
    const auto row = static_cast<size_t>(replied->row);
    if (row < inStrs_.size()) inStrs_[row].clear();
  } else {
    inStr_.clear();
  }
  inText_->hidden();
  if (model_) model_->comment_count += 1;
  showPost();
  // The new row gets its draft entry, as rows from the server do in addData.
  inStrs_.emplace_back();
  reloadOpener();
  writeOnPost();
  // Read last, after the new row and the resized header have changed the content. With content of
  // 900 in a table of 500 the offset is 400, which shows the new comment at the bottom; shorter
  // content does not scroll.
  const double content = tableView_->contentSize().height;
  const double shown = tableView_->frame().height();
  if (content > shown) tableView_->setContentOffset({0, content - shown}, true);
}

// ---- Long press ----

bool BQDynamicDetailViewController::tableViewShouldShowMenuForRowAtIndexPath(plat::ui::TableView&,
                                                                             const plat::ui::IndexPath& indexPath) {
  // The rewards row has no sheet.
  if (indexPath.section != kCommentSection) return false;
  inText_->hidden();
  indexPathDelete_ = indexPath;
  showCommentSheet(indexPath.row);
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  // The row flashes a little later than the sheet opens. It may have been deleted in between, so
  // the row count is checked before it is selected.
  TimeUtil::delayCall(kFlashDelay, [weak, indexPath] {
    auto screen = weak.lock();
    if (!screen || indexPath.row >= screen->tableView_->numberOfRowsInSection(kCommentSection)) return;
    screen->tableView_->selectRowAtIndexPath(indexPath, true, plat::ui::TableViewScrollPosition::None);
    screen->tableView_->deselectRowAtIndexPath(indexPath, true);
  });
  return true;
}

bool BQDynamicDetailViewController::tableViewCanPerformAction(plat::ui::TableView&, const std::string&,
                                                              const plat::ui::IndexPath&) {
  // The sheet above stands in for the system's copy menu.
  return false;
}

void BQDynamicDetailViewController::showCommentSheet(int row) {
  using namespace dynamicdetail;
  if (row < 0 || static_cast<size_t>(row) >= sourceData_.size()) return;
  const auto& comment = *sourceData_[static_cast<size_t>(row)];
  // An empty writer id never counts as one's own; otherwise it would match an empty signed-in id
  // and offer to delete.
  const bool own = !comment.from_uid.empty() && comment.from_uid == signedInUid();
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     text(kCancelKey), std::nullopt, {text(kCopyKey), text(own ? kDeleteKey : kReportKey)});
  // The tag is the handler's only link back to the comment.
  sheet->setTag(row);
  sheet->showInView(view().get());
  // A voice comment has no words to copy.
  if (comment.content_type == kCommentVoice) sheet->removeItemWithIndex(kCopyEntry);
}

void BQDynamicDetailViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  using namespace dynamicdetail;
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  const int64_t row = sheet.tag();
  // The list can change while the sheet is open, so the row in the tag is checked again.
  if (row < 0 || static_cast<size_t>(row) >= sourceData_.size()) return;
  // A copy of the pointer keeps the record alive whatever happens to the list during the request.
  const std::shared_ptr<BQCommentModel> comment = sourceData_[static_cast<size_t>(row)];
  if (buttonIndex == kCopyEntry) {
    plat::ui::Pasteboard::generalPasteboard().setString(comment->content);
    return;
  }
  if (buttonIndex != kSecondEntry) return;
  // The same test that chose the label of the entry, so the button does what it says.
  if (!comment->from_uid.empty() && comment->from_uid == signedInUid()) {
    deleteComment(comment);
    return;
  }
  ReportUtil::sharedInstance().showalvwithtype(
      kReportComment, false, comment->comment_id, comment->from_uid, view().get(),
      [](const Json::Value&) { toast(text(kReportedKey)); }, [](const std::string& message) { toast(message); });
}

// The row leaves the table only after the server has agreed. The message comes before the check
// for the page, so the user is told even when the page has been closed.
void BQDynamicDetailViewController::deleteComment(const std::shared_ptr<BQCommentModel>& comment) {
  using namespace dynamicdetail;
  std::weak_ptr<BQDynamicDetailViewController> weak = self();
  DynamicMgr::sharedInstance().deleteCommentWithDid(
      comment->comment_id,
      [weak, comment](const Json::Value&) {
        toast(text(kDeletedKey));
        auto screen = weak.lock();
        if (!screen) return;
        // The row of the comment now: a page may have come meanwhile.
        const auto at = std::find(screen->sourceData_.begin(), screen->sourceData_.end(), comment);
        if (at == screen->sourceData_.end()) return;
        screen->DeleteCellWithIndexPath(
            plat::ui::IndexPath::forRow(static_cast<int>(at - screen->sourceData_.begin()), kCommentSection));
      },
      [](const std::string& message) { toast(message); });
}

// ---- Bar movements ----

void BQDynamicDetailViewController::didChangeTextViewY(double y, bool isShow) {
  namespace ui = plat::ui;
  const double top = viewTop();
  const ui::Rect frame = tableView_->frame();
  // The table ends at the bar's upper edge: with y at 400 and a top of 64 it is 336 high.
  const ui::Rect resized{frame.origin, {frame.width(), y - top}};
  if (!isShow) {
    // The animation takes the table itself, so it does not depend on the page.
    auto table = tableView_;
    ui::View::animateWithDuration(dynamicdetail::kBarDownSeconds, [table, resized] { table->setFrame(resized); });
    return;
  }
  // Set without animation on the way up, because the scroll that follows is worked out from the
  // new height.
  tableView_->setFrame(resized);
  // What is being answered stays in view above the bar: the chosen comment, or the end of the
  // post.
  if (indexPath_) {
    tableView_->scrollToRowAtIndexPath(*indexPath_, ui::TableViewScrollPosition::Bottom, true);
  } else {
    scrollToPostEnd();
  }
}

// Dragging puts the bar down but leaves the target and the drafts as they were.
void BQDynamicDetailViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { inText_->hidden(); }

// ---- Notifications ----

void BQDynamicDetailViewController::Praised(const plat::Notification& notification) {
  auto id = notification.object.as<std::string>();
  // The notification reaches the page for other posts too, so the id is compared. The count itself
  // is not changed here; the post is only drawn again from its record.
  if (!id || !model_ || *id != model_->record_id) return;
  showPost();
  reloadOpener();
}

// Clears the flag in all loaded records, including those with no cell on screen, so that no row
// comes back with a moving icon. The player is not touched here, and the table is reloaded only if
// a flag was set.
void BQDynamicDetailViewController::stopPlay() {
  bool changed = false;
  for (const auto& comment : sourceData_) {
    if (!comment->isPlaying) continue;
    comment->isPlaying = false;
    changed = true;
  }
  if (changed) tableView_->reloadData();
}

// ---- Table ----

int BQDynamicDetailViewController::numberOfSectionsInTableView(plat::ui::TableView&) { return 2; }

// The rewards row is there even without rewards; its height and the hidden panel make it
// disappear.
int BQDynamicDetailViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == kPostSection ? 1 : static_cast<int>(sourceData_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQDynamicDetailViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  namespace ui = plat::ui;
  using namespace dynamicdetail;
  if (indexPath.section == kPostSection) {
    // The cast gives null when there is no cell to reuse, and a new one is made under the same
    // identifier.
    auto cell = std::dynamic_pointer_cast<BQDynamicDetailTopCell>(tableView.dequeueReusableCellWithIdentifier(kTopCellIdentifier));
    if (!cell) cell = std::make_shared<BQDynamicDetailTopCell>(ui::TableViewCellStyle::Default, kTopCellIdentifier);
    if (model_) cell->userList(model_->rewardList, model_->reward_count);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<BQDynamicDetailCell>(
      tableView.dequeueReusableCellWithIdentifier(BQDynamicDetailCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<BQDynamicDetailCell>();
  cell->setOid(author());
  const auto row = static_cast<size_t>(indexPath.row);
  // A row past the end gets a null record and shows as an empty row, in line with the height of 0
  // given below.
  cell->setModel(row < sourceData_.size() ? sourceData_[row] : nullptr);
  return cell;
}

std::optional<double> BQDynamicDetailViewController::tableViewHeightForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (indexPath.section == kPostSection) {
    // No post, a value that is not an array and an empty list all give kNoHeight, so the height
    // formula gets at least one user.
    if (!model_ || !model_->rewardList.isArray() || model_->rewardList.empty()) return kNoHeight;
    return BQDynamicDetailTopCell::heightWithUserList(model_->rewardList);
  }
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= sourceData_.size() || !sourceData_[row]) return 0.0;
  // Measured with the same layout method the cell uses, so a change there applies to both.
  return BQDynamicDetailCell::heightForContent(sourceData_[row], author());
}

std::optional<double> BQDynamicDetailViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  // The post is the table's header, which this table lays out at its own
  // height: section 0 needs no header to make room for it.
  return kNoHeight;
}

std::optional<double> BQDynamicDetailViewController::tableViewHeightForFooterInSection(plat::ui::TableView&, int) {
  return kNoHeight;
}

void BQDynamicDetailViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                             const plat::ui::IndexPath& indexPath) {
  // Asks for the next page kPrefetchRows before the end, so it can arrive before the user gets
  // there. This runs for each row that appears, and addData ignores the call while a request runs
  // or after the last page.
  if (indexPath.row + kPrefetchRows >= static_cast<int>(sourceData_.size())) addData();
}

void BQDynamicDetailViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                     const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // A tap on the rewards row ends with the deselection above.
  if (indexPath.section == kCommentSection) replyToRow(indexPath.row);
}
