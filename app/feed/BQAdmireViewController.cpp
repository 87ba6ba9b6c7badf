/*
 * Builds a paged table and an empty-state view, then fills them from one server request at a time.
 * viewDidLoad makes both views before it calls loadData, whose answer appends to data_, moves the
 * lastTime_ cursor and reloads the table. Rows about to show call loadData again, so scrolling
 * drives the paging. isloadData_ is the gate between the two: closed when a request leaves, opened
 * again by the answer if more may follow.
 */
#include "app/feed/BQAdmireViewController.h"

#include "app/chat/BQAudioMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/LangUtil.h"
#include "app/feed/BQAdmireTableViewCell.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/FeedTexts.h"
#include "platform/Json.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace admirepage {
namespace ui = plat::ui;
constexpr const char* kTitleKey = "Admire&Discuss";
constexpr const char* kEmptyKey = "no evaluate";
constexpr const char* kEmptyPicture = "blank";
constexpr const char* kEmptyColour = "#333333";
constexpr double kPictureSide = 85;
constexpr double kPictureTop = 80;
constexpr double kTextGap = 14;
constexpr double kTextFont = 15;

// The field as text, a number included; a missing key and a JSON null both give an empty string.
std::string textOf(const Json::Value& item, const char* key) {
  const Json::Value* v = plat::json::find(item, key);
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}
}  // namespace admirepage

// The player is a shared object that outlives this screen, so a voice comment still playing would
// go on after the screen is gone.
BQAdmireViewController::~BQAdmireViewController() { BQAudioMgr::sharedInstance().stopPlay(); }

void BQAdmireViewController::viewDidLoad() {
  namespace ui = plat::ui;
  using namespace admirepage;
  BaseViewController::viewDidLoad();
  updateViewForLanguage();
  // shared_from_this needs an owner, so the screen must already be held by a shared_ptr when its
  // view loads.
  const auto me = std::static_pointer_cast<BQAdmireViewController>(shared_from_this());
  const ui::Rect bounds = view()->bounds();
  const double top = viewTop();
  table_ = ui::make<ui::TableView>(ui::Rect{{0, top}, {bounds.width(), bounds.height() - top}},
                                   ui::TableViewStyle::Plain);
  table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  table_->setBackgroundColor(ui::Color::clearColor());
  table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  BQAdmireTableViewCell::registerInterfaceFile();
  table_->registerNibForCellReuseIdentifier(BQAdmireTableViewCell::kInterfaceFile,
                                            BQAdmireTableViewCell::kReuseIdentifier);
  view()->addSubview(table_);

  // Takes the table's frame and is added after it, so it covers the table once shown; it stays
  // hidden until an answer leaves data_ empty.
  noNotiView_ = std::make_shared<ui::View>(table_->frame());
  noNotiView_->setBackgroundColor(ui::Color::whiteColor());
  auto picture = std::make_shared<ui::ImageView>(
      ui::Rect{{(bounds.width() - kPictureSide) / 2, kPictureTop}, {kPictureSide, kPictureSide}});
  picture->setImage(ui::Image::imageNamed(kEmptyPicture));
  noNotiView_->addSubview(picture);
  auto label = std::make_shared<ui::Label>();
  label->setFont(ui::Font::systemFontOfSize(kTextFont));
  label->setTextColor(feedtexts::colour(kEmptyColour));
  label->setText(feedtexts::text(kEmptyKey));
  label->sizeToFit();
  // Centring needs the fitted width, so sizeToFit comes first. On a view 375 wide the picture sits
  // at x 145 and spans y 80 to 165, which puts the label at y 179.
  label->setFrame({{(bounds.width() - label->frame().width()) / 2, picture->frame().maxY() + kTextGap},
                   label->frame().size});
  noNotiView_->addSubview(label);
  noNotiView_->setHidden(true);
  view()->addSubview(noNotiView_);
  // Comes last because the answer's handler uses table_ and noNotiView_ without a null check.
  loadData();
}

void BQAdmireViewController::updateViewForLanguage() {
  setTitle(LangUtil::langForKey(admirepage::kTitleKey, "varsk"));
}

void BQAdmireViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  IMMgr::sharedInstance().setIsUpdateAdmire(false);
}

void BQAdmireViewController::loadData() {
  // A closed gate means a request is under way, the last page was short or a request failed. Many
  // rows can ask in one scroll; this keeps them from fetching the same page twice.
  if (!isloadData_) return;
  isloadData_ = false;
  // The request may outlast the screen; a weak pointer lets the screen go and the answer is then
  // dropped.
  std::weak_ptr<BQAdmireViewController> weak = std::static_pointer_cast<BQAdmireViewController>(shared_from_this());
  IMMgr::sharedInstance().getAdmireList(
      lastTime_, kPageSize,
      [weak](const Json::Value& answer) {
        auto screen = weak.lock();
        if (!screen) return;
        const Json::Value* content = plat::json::find(answer, "content");
        // An answer without a "content" array counts as a page of no items, which also ends the
        // paging.
        const Json::ArrayIndex count = content && content->isArray() ? content->size() : 0;
        for (Json::ArrayIndex i = 0; i < count; ++i) screen->data_.append((*content)[i]);
        // Eight items open the gate; five or none leave it closed. With exactly 16 items in all, a
        // third request brings none and closes it.
        screen->isloadData_ = count == static_cast<Json::ArrayIndex>(kPageSize);
        if (!screen->data_.empty()) {
          screen->lastTime_ = admirepage::textOf(screen->data_[screen->data_.size() - 1], "create_time");
        }
        // The reload makes rows appear, and those call loadData; the rows, the cursor and the gate
        // must be up to date by then.
        screen->table_->reloadData();
        if (screen->data_.empty()) screen->noNotiView_->setHidden(false);
        IMMgr::sharedInstance().setIsUpdateAdmire(false);
      },
      [](const Json::Value&) {
        // Nothing shows; paging stays off for this visit.
      });
}

int BQAdmireViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(data_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQAdmireViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQAdmireTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(BQAdmireTableViewCell::kReuseIdentifier, indexPath));
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  // The row is cast to an unsigned index above, so a negative one needs its own test. A row out of
  // range returns the cell unfilled.
  if (!cell || indexPath.row < 0 || row >= data_.size()) return cell;
  cell->updateWithDic(data_[row]);
  // Set on each fill, since cells are reused and the last row changes when a page is added.
  cell->bottomLine()->setHidden(row + 1 == data_.size());
  return cell;
}

void BQAdmireViewController::tableViewWillDisplayCell(plat::ui::TableView&, plat::ui::TableViewCell&,
                                                      const plat::ui::IndexPath& indexPath) {
  // Adding the lead, rather than subtracting it from the size, avoids unsigned wrap-around on
  // short lists. With 8 rows even row 0 asks for more (0 + 10 >= 8); with 16 rows, row 6 is the
  // first to ask.
  if (static_cast<size_t>(indexPath.row) + kPrefetchLead >= data_.size()) loadData();
}

void BQAdmireViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                              const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<Json::ArrayIndex>(indexPath.row);
  // A row out of range opens nothing but still loses its selection below.
  if (indexPath.row >= 0 && row < data_.size()) {
    auto detail = std::make_shared<BQDynamicDetailViewController>();
    detail->setDynamic_id(admirepage::textOf(data_[row], "dynamic_id"));
    pushViewController(detail, true);
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
}
