/*
 * Builds the header of a saved-note list, fetches its pages and handles taps, sharing and deletes.
 * Data runs from loaddata through the base class's requestPage to showPage, which stores the
 * entries in rows_, moves cursor_ on to the last one and fills in the header parts that depend on
 * the notes. The table callbacks read rows_ by index, so an index is good only until rows_
 * changes. Favourites and courseware share this path; isCourseware_ picks the API, the parameters
 * and the texts, so it has to be set before viewDidLoad runs.
 */
#include "app/feed/NoteDetailViewController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/core/shareView.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteDetailCell.h"
#include "app/feed/NoteModel.h"
#include "app/ui/BaseTableView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/LookBigPicViewController.h"
#include "app/ui/NoDataView.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace notedetail {
namespace ui = plat::ui;

constexpr const char* kContentKey = "content";
constexpr const char* kCreateTimeKey = "create_time";
constexpr const char* kRecordTypeKey = "record_type";
constexpr const char* kIdKey = "id";
constexpr const char* kHeadImage = "head";
constexpr const char* kVipImage = "authority4";
constexpr const char* kNameColour = "#5A5A5A";
constexpr const char* kGreyColour = "#999999";
constexpr const char* kFullAddressMarker = "http:";
constexpr const char* kViewerFullAddressMarker = "http://";
// The cosine and sine of 45 degrees: buildHeader multiplies the avatar's radius by it to reach the
// lower right point of the circle.
constexpr double kDiagonal = 0.7071067811865475;
constexpr double kNameGap = 10;
constexpr double kNameWidth = 150;
constexpr double kNameHeight = 16;
constexpr double kKindGap = 7;
constexpr double kKindHeight = 13;
constexpr double kTitleGap = 12;
constexpr double kTitleRightMargin = 10;
constexpr double kTimeWidth = 150;
constexpr double kTimeRightMargin = 10;
constexpr double kTimeY = 17;
constexpr double kTextRowExtra = 16;
constexpr double kPictureRowExtra = 20;

// Keys of the table.
constexpr const char* kCoursewareTitleKey = "KJ";
constexpr const char* kFavoritesTitleKey = "detail";
constexpr const char* kShareKey = "share";
constexpr const char* kShareTextKey = "GH";
constexpr const char* kEmptyCoursewareKey = "nodata1";
constexpr const char* kEmptyFavoritesKey = "nodata2";
constexpr const char* kEmptyFavoritesSecondKey = "nodata3";

std::string text(const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); }

// A colour text that does not parse gives the clear colour, so a mistyped constant makes a label
// invisible and raises no error.
ui::Color hex(const char* colour) { return ToolObject::colorWithHexString(colour).value_or(ui::Color::clearColor()); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<ui::Label> headerLabel(const ui::Rect& frame, double fontSize, const char* colour) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  label->setTextColor(hex(colour));
  return label;
}

}  // namespace notedetail

NoteDetailViewController::~NoteDetailViewController() = default;

// Needs a std::shared_ptr to own the screen already, since shared_from_this throws without one; it
// can't be called from a constructor. The callbacks below keep only a weak pointer made from it,
// so a pending request does not hold a closed screen alive.
std::shared_ptr<NoteDetailViewController> NoteDetailViewController::self() {
  return std::static_pointer_cast<NoteDetailViewController>(shared_from_this());
}

void NoteDetailViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace notedetail;
  BaseTableViewController::viewDidLoad();
  // The first page is asked for before anything is built; it comes later.
  loaddata(true);
  tableview_->setBackgroundColor(ui::Color::whiteColor());
  buildHeader();
  tableview_->setTableHeaderView(header_);
  installPaging();
  std::weak_ptr<NoteDetailViewController> weak = self();
  if (record_type_ == kNoteRecordLive || record_type_ == kNoteRecordLesson) {
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithTitle(text(kShareKey), ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->share();
        }));
  }
  // Runs last because it retitles the kind label and the share button, which exist only after the
  // steps above. Its own null checks cover a screen without a share button, and a language change
  // before the header is built.
  updateViewForLanguage();
}

void NoteDetailViewController::updateViewForLanguage() {
  using namespace notedetail;
  setTitle(text(isCourseware_ ? kCoursewareTitleKey : kFavoritesTitleKey));
  if (kindLabel_) kindLabel_->setText(kindText());
  if (auto share = navigationItem()->rightBarButtonItem()) share->setTitle(text(kShareKey));
}

// Live classes and lessons have a text for each mode, while a chat with a person has the same one
// in both. Other kinds show the title the opener passed in strtitle_, which is not translated
// here.
std::string NoteDetailViewController::kindText() const {
  switch (record_type_) {
    case kNoteRecordLive:
      return notedetail::text(isCourseware_ ? "kjtitlezb" : "ZBK");
    case kNoteRecordLesson:
      return notedetail::text(isCourseware_ ? "kjtitle1v1" : "notetitle1v1");
    case kNoteRecordPerson:
      return notedetail::text("notetitleLT");
    default:
      return strtitle_;
  }
}

void NoteDetailViewController::buildHeader() {
  namespace ui = plat::ui;
  using namespace notedetail;
  const double width = screenWidth();
  header_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kHeaderHeight}});
  header_->setBackgroundColor(ui::Color::whiteColor());

  headImage_ = std::make_shared<ui::ImageView>(ui::Rect{{kAvatarX, kAvatarY}, {kAvatarSide, kAvatarSide}});
  headImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // Half of the 35-point side gives a radius of 17.5, which turns the square into a circle. The
  // radius shapes the picture only together with masksToBounds.
  headImage_->layer().setCornerRadius(kAvatarSide / 2);
  headImage_->layer().setMasksToBounds(true);
  headImage_->setClipsToBounds(true);
  const std::string address =
      strimage_.find(kFullAddressMarker) != std::string::npos ? strimage_ : ImageUtil::getFullPath(strimage_);
  plat::net::setImageWithURL(*headImage_, address, ui::Image::imageNamed(kHeadImage));
  header_->addSubview(headImage_);

  // Centres the badge on the avatar's edge at 45 degrees down and right. With r = 17.5 the offset
  // is about 12.37, so the centre is (8 + 17.5 + 12.37, 15 + 17.5 + 12.37) = (37.87, 44.87), and
  // the 13.5-point badge starts at about (31.12, 38.12). It is added after the avatar so that it
  // draws on top.
  const double r = kAvatarSide / 2;
  const double centreX = kAvatarX + r + r * kDiagonal;
  const double centreY = kAvatarY + r + r * kDiagonal;
  vipImage_ = std::make_shared<ui::ImageView>(
      ui::Rect{{centreX - kVipSide / 2, centreY - kVipSide / 2}, {kVipSide, kVipSide}});
  vipImage_->setImage(ui::Image::imageNamed(kVipImage));
  // Both flags must be set: a VIP who is no teacher gets no badge, nor does a teacher who is no
  // VIP.
  vipImage_->setHidden(!(isTeacher_ && isVip_));
  header_->addSubview(vipImage_);

  const double nameX = ToolObject::getrightpoint(*headImage_) + kNameGap;
  nameLabel_ = headerLabel({{nameX, kAvatarY}, {kNameWidth, kNameHeight}}, 16, kNameColour);
  nameLabel_->setText(strusername_);
  header_->addSubview(nameLabel_);

  // The lines are stacked from one another's frames, so the order of building matters. The name
  // covers y 15 to 31, the kind line starts 7 lower at 38 and ends at 51, and a header that is not
  // for a live class is then 51 + 7 = 58 high.
  kindLabel_ = headerLabel({{nameX, ToolObject::getbottom(*nameLabel_) + kKindGap}, {width - nameX, kKindHeight}}, 12,
                           kGreyColour);
  kindLabel_->setText(kindText());
  header_->addSubview(kindLabel_);
  // A live class's header ends below its title line, once a page names it.
  if (record_type_ != kNoteRecordLive) {
    header_->setFrame({{0, 0}, {width, ToolObject::getbottom(*kindLabel_) + kKindGap}});
  }

  timeLabel_ = headerLabel({{width - kTimeRightMargin - kTimeWidth, kTimeY}, {kTimeWidth, kKindHeight}}, 12,
                           kGreyColour);
  timeLabel_->setTextAlignment(ui::TextAlignment::Right);
  // Favourites show the time the opener gave. Courseware leaves the label empty until showPage
  // takes a time from the notes.
  if (!isCourseware_) timeLabel_->setText(strtime_);
  header_->addSubview(timeLabel_);
}

// beginPage has to come first: it refuses a next page after the last one, and for a first page it
// raises the generation that requestPage then records. The cursor goes back to "-1" only for a
// first page; a next page sends the create_time showPage stored. The record type is sent for
// courseware only.
void NoteDetailViewController::loaddata(bool firstPage) {
  using namespace notedetail;
  if (!beginPage(firstPage)) return;
  if (firstPage) cursor_ = kFirstPageCursor;
  Json::Value params(Json::objectValue);
  params["record_id"] = strid_;
  params[kCreateTimeKey] = cursor_;
  params["page_size"] = plat::text::textFromInteger(kPageSize);
  if (isCourseware_) params[kRecordTypeKey] = static_cast<Json::Int64>(record_type_);
  requestPage(isCourseware_ ? kCoursewareListApi : kFavoritesListApi, params, firstPage);
}

// Runs for accepted answers only, and always after viewDidLoad has built the header, since it uses
// timeLabel_ unchecked. takePage must come before the rest, because the cursor and the title are
// read from the updated rows_.
void NoteDetailViewController::showPage(const Json::Value& page, bool firstPage) {
  using namespace notedetail;
  takePage(page, firstPage);
  const Json::ArrayIndex count = page.isArray() ? page.size() : 0;
  // The cursor comes from the last row held, so an empty next page leaves it as it was, and an
  // empty first page leaves it at "-1". Deleting a row does not touch it: if the last row goes,
  // the next request still continues from that note's time.
  if (!rows_.empty()) cursor_ = ToolObject::getStringValueInDic(rows_[rows_.size() - 1], kCreateTimeKey);
  // Uses the last entry of this page, not of the whole list, so the time shown changes with each
  // page that has entries.
  if (isCourseware_ && count > 0) {
    timeLabel_->setText(NoteContent::timeText(ToolObject::getStringValueInDic(page[count - 1], kCreateTimeKey)));
  }
  // The record and its first note must both be of the live kind. A next page sets the title again
  // from the same rows_[0], which does no harm.
  if (!rows_.empty() && record_type_ == kNoteRecordLive &&
      plat::text::integerValue(ToolObject::getStringValueInDic(rows_[0], kRecordTypeKey)) == kNoteRecordLive) {
    showTitleLine();
  }
  if (rows_.empty() && !noDataView()) {
    showNoData(isCourseware_ ? std::make_shared<NoDataView>(text(kEmptyCoursewareKey), std::string())
                             : std::make_shared<NoDataView>(text(kEmptyFavoritesKey), text(kEmptyFavoritesSecondKey)));
  }
}

// May run once per page: the label is created the first time and only refilled afterwards.
// Requires a row in rows_, which the caller checks.
void NoteDetailViewController::showTitleLine() {
  namespace ui = plat::ui;
  using namespace notedetail;
  const double width = screenWidth();
  const double x = nameLabel_->frame().minX();
  const double lineWidth = width - x - kTitleRightMargin;
  if (!titleLabel_) {
    titleLabel_ = headerLabel({{x, ToolObject::getbottom(*kindLabel_) + kTitleGap}, {lineWidth, 0}}, 14, kNameColour);
    titleLabel_->setNumberOfLines(NoteDetailCell::kMaxLines);
    header_->addSubview(titleLabel_);
  }
  titleLabel_->setText(NoteContent::ofSavedNote(rows_[0]).title);
  // The width is fixed and the height left open, so the text wraps and the label's line limit
  // bounds the result. The kind line ends at 51 and the title starts at 63; a fitted height of 17
  // ends it at 80 and makes the header 80 + 12 = 92 high.
  const ui::Size fitted = titleLabel_->sizeThatFits({lineWidth, ui::kUnboundedWidth});
  titleLabel_->setFrame({{x, ToolObject::getbottom(*kindLabel_) + kTitleGap}, {lineWidth, fitted.height}});
  header_->setFrame({{0, 0}, {width, ToolObject::getbottom(*titleLabel_) + kTitleGap}});
  // The header's height has just changed, so it is handed to the table again to have the rows laid
  // out below the new edge.
  tableview_->setTableHeaderView(header_);
}

// Both the table, through rowHeight, and the cell, through setdata, get their height from here, so
// the two agree. A text 40 high gives a row of 40 + 16 = 56. Any type other than text is measured
// as a picture box, in the screen's width less the cell's margin, plus 20.
double NoteDetailViewController::gethight(const Json::Value& note) {
  using namespace notedetail;
  const double width = screenWidth();
  const UploadModel content = NoteContent::ofSavedNote(note);
  if (NoteContent::contentType(note) == kSavedNoteText) {
    return NoteDetailCell::textSize(content.text, width).height + kTextRowExtra;
  }
  return NoteContent::boxHeight(width - NoteDetailCell::kPictureMargin, content) + kPictureRowExtra;
}

// The server builds the page first, and the panel opens only when an accepted answer arrives. That
// answer's "content" is appended to the resource address to form the link. The user's id goes
// along for favourites only, but the record type is sent in both modes, unlike in loaddata.
void NoteDetailViewController::share() {
  using namespace notedetail;
  Json::Value params(Json::objectValue);
  if (!isCourseware_) params["uid"] = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  params["record_id"] = strid_;
  params[kRecordTypeKey] = static_cast<Json::Int64>(record_type_);
  std::weak_ptr<NoteDetailViewController> weak = self();
  shareRequest_ = UserMgr::sharedInstance().queryApiName(
      isCourseware_ ? kCoursewareShareApi : kFavoritesShareApi, &params, 0, kRequestTag, false,
      [weak](const Json::Value& envelope) {
        auto screen = weak.lock();
        if (!screen || !BaseMgr::isAccepted(envelope)) return;
        const std::string page = AppServerMgr::sharedInstance().getResUrl() +
                                 ToolObject::getStringValueInDic(envelope, kContentKey);
        // Looked up when the answer arrives, as the screen may have left its navigation controller
        // by then; the panel then goes over the screen's own view.
        auto nav = screen->navigationController();
        shareView::sharedInstance()->showsharealvwithimage(screen->headImage_->image(), text(kShareTextKey), page,
                                                         screen->strusername_, true,
                                                         nav ? nav->view() : screen->view());
      },
      nullptr);
}

std::shared_ptr<plat::ui::TableViewCell> NoteDetailViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  // The cast gives null both for an empty reuse queue and for a cell of another class, so either
  // case ends in a new cell.
  auto cell = std::dynamic_pointer_cast<NoteDetailCell>(
      tableView.dequeueReusableCellWithIdentifier(NoteDetailCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<NoteDetailCell>(plat::ui::TableViewCellStyle::Default, NoteDetailCell::kReuseIdentifier);
  }
  const Json::Value& note = rows_[static_cast<Json::ArrayIndex>(indexPath.row)];
  cell->setdata(note, indexPath, gethight(note));
  return cell;
}

void NoteDetailViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                               const plat::ui::IndexPath& indexPath) {
  // The sign is tested before the cast, because a negative row would turn into a huge unsigned
  // index. openPictureAtRow relies on this check and does none itself.
  if (indexPath.row < 0 || static_cast<Json::ArrayIndex>(indexPath.row) >= rows_.size()) return;
  openPictureAtRow(static_cast<size_t>(indexPath.row));
}

// Text notes do nothing on a tap. The viewer gets the pictures of the loaded rows only, so its
// index counts pictures, not rows: with text, picture, text, picture, a tap on row 3 gives two
// addresses and index 1.
void NoteDetailViewController::openPictureAtRow(size_t row) {
  namespace ui = plat::ui;
  using namespace notedetail;
  if (NoteContent::contentType(rows_[static_cast<Json::ArrayIndex>(row)]) != kSavedNotePicture) return;
  std::vector<std::string> urls;
  int64_t index = 0;
  for (Json::ArrayIndex i = 0; i < rows_.size(); ++i) {
    if (NoteContent::contentType(rows_[i]) != kSavedNotePicture) continue;
    // Read before the push, while the size still equals the position this picture is about to
    // take.
    if (i == row) index = static_cast<int64_t>(urls.size());
    urls.push_back(NoteContent::pictureURL(NoteContent::ofSavedNote(rows_[i]).imageurl, kViewerFullAddressMarker));
  }
  // Every picture zooms from the tapped row's box.
  auto cell = std::dynamic_pointer_cast<NoteDetailCell>(
      tableview_->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0)));
  // One view per address, the same one repeated. The entries are null when the table has no cell
  // for the row.
  std::vector<std::shared_ptr<ui::ImageView>> views(urls.size(), cell ? cell->picture() : nullptr);
  ui::Application::sharedApplication().setStatusBarHidden(true, true);
  auto viewer = LookBigPicViewController::init();
  viewer->initWithAllBigUrlArray(urls, urls, shared_from_this(), index);
  viewer->pushChildViewControllerWithArray(views);
  if (auto nav = navigationController()) nav->pushViewController(viewer, true);
}

plat::ui::View* NoteDetailViewController::deleteDecorationOf(plat::ui::TableViewCell& cell) const {
  auto* shown = dynamic_cast<NoteDetailCell*>(&cell);
  return shown ? shown->deleteview().get() : nullptr;
}

// The id is copied now and travels with the row, because rows_ may change before the server
// answers; removeNote then looks the note up again. The row stays on screen until the server has
// confirmed.
void NoteDetailViewController::deleteNoteAtIndexPath(const plat::ui::IndexPath& indexPath) {
  using namespace notedetail;
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (isCourseware_ || indexPath.row < 0 || row >= rows_.size()) return;
  const std::string id = ToolObject::getStringValueInDic(rows_[row], kIdKey);
  std::weak_ptr<NoteDetailViewController> weak = self();
  // Only closes the swipe with an animation; rows_ and the table's rows stay as they are.
  auto leaveEditing = [weak](const std::string&) {
    if (auto screen = weak.lock()) screen->tableview_->setEditing(false, true);
  };
  ReportUtil::sharedInstance().deleteFavRecords(
      id,
      [weak, id, row](const Json::Value&) {
        if (auto screen = weak.lock()) screen->removeNote(id, row);
      },
      leaveEditing);
}

void NoteDetailViewController::removeNote(const std::string& id, size_t row) {
  const auto at = takeOut(notedetail::kIdKey, id, static_cast<Json::ArrayIndex>(row));
  // The note may already be gone, for instance after a reload during the request. The table then
  // has nothing to remove.
  if (!at) return;
  // With no notes left the table is not touched: listeners are told first, then the screen closes.
  // Otherwise rows_ has already shrunk when removeShownRow animates the row away, as the table's
  // row count comes from rows_.
  if (rows_.empty()) {
    NotificationUtil::postNotification(kReloadListViewNotification);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return;
  }
  removeShownRow(*at);
}
