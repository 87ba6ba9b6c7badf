#include "app/feed/LearningNoteViewController.h"

#include "app/account/UserMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/MyNoteCell.h"
#include "app/feed/NoteContent.h"
#include "app/feed/NoteListRows.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/ui/NoDataView.h"
#include "app/ui/RefreshCustomText.h"
#include "app/ui/ReportUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/Screen.h"

namespace learningnote {
namespace ui = plat::ui;

constexpr const char* kContentKey = "content";
constexpr const char* kRecordIdKey = "record_id";
constexpr const char* kTitleKey = "mynote";
constexpr const char* kEmptyKey = "nodata2";
constexpr const char* kEmptySecondKey = "nodata3";
constexpr const char* kDeleteActionColour = "f2f2f2";
// A swipe action with no visible title: the row's own decoration shows.
constexpr const char* kDeleteActionTitle = "          ";
// A live class's row: its title, the gaps around it and the lines above.
constexpr double kLiveHeadExtra = 12 + 52 + 12;
constexpr double kPicturePanelExtra = 26;
constexpr double kTextPanelExtra = 25;

std::string text(const char* key) { return LangUtil::langForKey(key, kFeedTextsTable); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace learningnote

LearningNoteViewController::~LearningNoteViewController() { NotificationUtil::removeObserver(this); }

std::shared_ptr<LearningNoteViewController> LearningNoteViewController::self() {
  return std::static_pointer_cast<LearningNoteViewController>(shared_from_this());
}

void LearningNoteViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace learningnote;
  BaseTableViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto me = self();
  tableview_->setBaseTbDelegate(std::static_pointer_cast<BaseTableViewDelegate>(me));
  footer_ = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth(), kFooterHeight));
  footer_->setBackgroundColor(ui::Color::whiteColor());
  tableview_->setTableFooterView(footer_);
  std::weak_ptr<LearningNoteViewController> weak = me;
  refreshHeader_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->loadtada(true);
  });
  refreshHeader_->installIn(*tableview_);
  refreshFooter_ = ui::RefreshComponent::create<CustomTextBackFooter>([weak] {
    if (auto screen = weak.lock()) screen->loadtada(false);
  });
  refreshFooter_->installIn(*tableview_);
  NotificationUtil::registerNotification(
      this,
      [weak](const plat::Notification&) {
        if (auto screen = weak.lock()) screen->loadtada(true);
      },
      kReloadListViewNotification);
  updateViewForLanguage();
  loadtada(true);
}

void LearningNoteViewController::updateViewForLanguage() { setTitle(learningnote::text(learningnote::kTitleKey)); }

void LearningNoteViewController::loadtada(bool firstPage) {
  using namespace learningnote;
  if (firstPage) {
    finished_ = false;
    ++generation_;
  } else if (finished_) {
    if (refreshFooter_) refreshFooter_->endRefreshing();
    return;
  }
  Json::Value params(Json::objectValue);
  params["current_count"] = firstPage ? 0u : static_cast<Json::UInt>(entries_.size());
  params["page_size"] = plat::text::textFromInteger(kPageSize);
  params["target_uid"] = tag_id_;
  std::weak_ptr<LearningNoteViewController> weak = self();
  const uint64_t generation = generation_;
  pageRequest_ = UserMgr::sharedInstance().queryApiName(
      kListApi, &params, 0, kRequestTag, false,
      [weak, generation, firstPage](const Json::Value& envelope) {
        auto screen = weak.lock();
        if (!screen || generation != screen->generation_) return;
        // Another code changes nothing, not even the refresh controls.
        if (!BaseMgr::isAccepted(envelope)) return;
        const Json::Value* page = plat::json::find(envelope, kContentKey);
        screen->showPage(page ? *page : Json::Value(), firstPage);
      },
      [weak, generation](const std::string&) {
        auto screen = weak.lock();
        if (!screen || generation != screen->generation_) return;
        if (screen->entries_.empty()) screen->tableview_->showNetErrorPage();
        screen->endRefreshing();
      });
}

void LearningNoteViewController::showPage(const Json::Value& page, bool firstPage) {
  using namespace learningnote;
  if (firstPage) entries_ = Json::Value(Json::arrayValue);
  const Json::ArrayIndex count = page.isArray() ? page.size() : 0;
  finished_ = count != static_cast<Json::ArrayIndex>(kPageSize);
  for (Json::ArrayIndex i = 0; i < count; ++i) entries_.append(page[i]);
  tableview_->reloadData();
  endRefreshing();
  // Added once; the screen never takes it away.
  if (entries_.empty() && !noDataView_) {
    noDataView_ = std::make_shared<NoDataView>(text(kEmptyKey), text(kEmptySecondKey));
    view()->addSubview(noDataView_);
  }
  tableview_->hideNetErrorPage();
}

void LearningNoteViewController::endRefreshing() {
  if (refreshHeader_) refreshHeader_->endRefreshing();
  if (refreshFooter_) refreshFooter_->endRefreshing();
}

void LearningNoteViewController::btnRefreshClick() { loadtada(true); }

void LearningNoteViewController::clearDataSource() { entries_ = Json::Value(Json::arrayValue); }

double LearningNoteViewController::gethight2(const Json::Value& entry, const plat::ui::IndexPath&) {
  using namespace learningnote;
  const double width = screenWidth();
  const UploadModel note = NoteContent::ofSavedNote(entry);
  double height = MyNoteCell::kHeadHeight;
  if (MyNoteCell::recordType(entry) == kNoteRecordLive) height = MyNoteCell::titleHeight(note.title, width) + kLiveHeadExtra;
  if (NoteContent::contentType(entry) == kSavedNotePicture) return height + kPicturePanelExtra + MyNoteCell::boxHeight(entry, width);
  return height + MyNoteCell::textHeight(note.text, width) + kTextPanelExtra;
}

int LearningNoteViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(entries_.size());
}

std::shared_ptr<plat::ui::TableViewCell> LearningNoteViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyNoteCell>(tableView.dequeueReusableCellWithIdentifier(MyNoteCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<MyNoteCell>(plat::ui::TableViewCellStyle::Default, MyNoteCell::kReuseIdentifier,
                                        plat::ui::Rect(0, 0, learningnote::screenWidth(), 44));
  }
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row >= 0 && row < entries_.size()) cell->setdata(entries_[row], indexPath);
  return cell;
}

std::optional<double> LearningNoteViewController::tableViewHeightForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row < 0 || row >= entries_.size()) return 0.0;
  return gethight2(entries_[row], indexPath);
}

void LearningNoteViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                 const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row < 0 || row >= entries_.size()) return;
  const Json::Value& entry = entries_[row];
  auto detail = std::make_shared<NoteDetailViewController>();
  detail->setStrid(ToolObject::getStringValueInDic(entry, learningnote::kRecordIdKey));
  detail->setStrimage(ToolObject::getStringValueInDic(entry, "avatar"));
  detail->setStrusername(ToolObject::getStringValueInDic(entry, "nickname"));
  detail->setIsCourseware(false);
  detail->setRecord_type(MyNoteCell::recordType(entry));
  detail->setStrtime(NoteContent::timeText(ToolObject::getStringValueInDic(entry, "create_time")));
  if (MyNoteCell::recordType(entry) == kNoteRecordGroup) detail->setStrtitle(MyNoteCell::kindText(entry));
  detail->setIsTeacher(MyNoteCell::isTeacher(entry));
  detail->setIsVip(MyNoteCell::isVip(entry));
  pushViewController(detail, true);
}

bool LearningNoteViewController::tableViewCanEditRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  return true;
}

std::vector<plat::ui::TableViewRowAction> LearningNoteViewController::tableViewEditActionsForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath&) {
  using namespace learningnote;
  std::weak_ptr<LearningNoteViewController> weak = self();
  plat::ui::TableViewRowAction action;
  action.style = plat::ui::TableViewRowActionStyle::Default;
  action.title = kDeleteActionTitle;
  action.backgroundColor = ToolObject::colorWithHexString(kDeleteActionColour);
  action.handler = [weak](const plat::ui::TableViewRowAction&, const plat::ui::IndexPath& indexPath) {
    if (auto screen = weak.lock()) screen->deleteEntryAtIndexPath(indexPath);
  };
  return {action};
}

void LearningNoteViewController::deleteEntryAtIndexPath(const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  if (indexPath.row < 0 || row >= entries_.size()) return;
  const std::string recordId = ToolObject::getStringValueInDic(entries_[row], learningnote::kRecordIdKey);
  std::weak_ptr<LearningNoteViewController> weak = self();
  ReportUtil::sharedInstance().deleteRecord(
      recordId,
      [weak, recordId, row](const Json::Value&) {
        if (auto screen = weak.lock()) screen->removeEntry(recordId, row);
      },
      [weak](const std::string&) {
        if (auto screen = weak.lock()) screen->tableview_->setEditing(false, true);
      });
}

void LearningNoteViewController::removeEntry(const std::string& recordId, Json::ArrayIndex row) {
  // The list may have changed while the request ran.
  const auto found = notelistrows::findEntry(entries_, learningnote::kRecordIdKey, recordId, row);
  if (!found) return;
  const Json::ArrayIndex at = *found;
  Json::Value removed;
  entries_.removeIndex(at, &removed);
  if (entries_.empty()) {
    loadtada(true);
    return;
  }
  const bool shorterThanScreen =
      notelistrows::removeRow(*tableview_, at, entries_.size(), [](plat::ui::TableViewCell& cell) -> plat::ui::View* {
        auto* shown = dynamic_cast<MyNoteCell*>(&cell);
        return shown ? shown->deleteview().get() : nullptr;
      });
  if (shorterThanScreen) {
    std::weak_ptr<LearningNoteViewController> weak = self();
    TimeUtil::delayCall(notelistrows::kRefillDelay, [weak] {
      if (auto screen = weak.lock()) screen->loadtada(false);
    });
  }
}
