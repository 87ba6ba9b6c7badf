// The find-teacher screen's view tree: the scroll view with its pull to
// refresh, the carousel, the two rows with their avatar stacks and the
// sections with their turned strips, and the strips' table answers.
#include <numbers>

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/feed/BQDynamicModel.h"
#include "app/home/find/FindteacherViewController.h"
#include "app/ui/BQPageControl.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/RefreshCustomText.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace findheader {
namespace ui = plat::ui;

constexpr const char* kLivingKey = "living";
constexpr const char* kOnlineKey = "avpairlist";
constexpr const char* kCoursesKey = "goodleson";
constexpr const char* kAllKey = "all";
constexpr const char* kArrowImage = "skip";
constexpr const char* kRingImage = "head2";
constexpr const char* kPictureKey = "res_url";
constexpr const char* kAvatarKey = "avatar";
constexpr const char* kLabelNameKey = "label_name";
constexpr const char* kUserListKey = "userList";
// The same text as FindTeacherCell::kReuseIdentifier. Rows are both made and looked up with it
// below, so changing only one of those uses would stop their reuse.
constexpr const char* kTeacherCellIdentifier = "searchTableViewCell";
constexpr const char* kCourseCellIdentifier = "GoodTeacherCell";
constexpr const char* kIndicatorColour = "#f2ad2e";
constexpr const char* kRowTextColour = "#5A5A5A";
constexpr const char* kTitleColour = "#000000";
constexpr const char* kSeparatorColour = "#cccccc";

// The scroll view sits under the navigation bar and above the tab bar.
constexpr double kScrollTop = 64;
constexpr double kScrollBottom = 46;
// Carousel pictures are 640 x 250.
constexpr double kAdvertAspect = 250.0 / 640.0;
constexpr double kTextInset = 15;
constexpr double kRowLabelWidth = 150;
constexpr double kRowFont = 14;
// Counted from the screen's right edge to the arrow's left edge: an arrow 6 points wide therefore
// ends 14.5 points short of the edge.
constexpr double kArrowRight = 20.5;
constexpr double kArrowWidth = 6;
constexpr double kArrowHeight = 10.5;
constexpr double kRowArrowTop = 17.25;
constexpr int64_t kArrowTag = 20;
constexpr double kTitleTop = 15;
constexpr double kTitleHeight = 17;
constexpr double kTitleFont = 17;
// The arrow's middle is at 18.25 + 5.25 = 23.5 points, level with the middle of the title at 15 +
// 8.5.
constexpr double kSectionArrowTop = 18.25;
constexpr double kAllWidth = 100;
// Counted back from the arrow's left edge. With a label 100 points wide it leaves 10 points
// between the text and the arrow.
constexpr double kAllGap = 110;
constexpr double kAllFont = 13;
constexpr double kMoreHeight = 32;
constexpr double kSeparatorHeight = 0.5;
constexpr double kContentBottom = 3;
// The avatar stack: rings of 32 points, 22 apart, the last one 58.5
// points from the right edge.
constexpr double kRingSide = 32;
constexpr double kRingStep = 22;
constexpr double kRingRight = 58.5;
constexpr double kRingTop = 6.5;
constexpr double kRingInset = 2;
constexpr double kQuarterTurn = std::numbers::pi / 2;

// A text that yields no colour falls back to clear, so the view is still made.
ui::Color colour(const char* hex) { return ToolObject::colorWithHexString(hex).value_or(ui::Color::clearColor()); }

std::string text(const char* key) { return LangUtil::langForKey(key, kFindTextsTable); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& shown, const char* colourHex,
                                 double font) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setText(shown);
  l->setTextColor(colour(colourHex));
  l->setFont(ui::Font::systemFontOfSize(font));
  l->setBackgroundColor(ui::Color::clearColor());
  return l;
}

std::shared_ptr<ui::ImageView> arrow(double y) {
  auto view = std::make_shared<ui::ImageView>(
      ui::Rect(screenWidth() - kArrowRight, y, kArrowWidth, kArrowHeight));
  view->setImage(ui::Image::imageNamed(kArrowImage));
  return view;
}

// A clear margin view before the first or after the last item.
std::shared_ptr<ui::View> margin() {
  auto view = std::make_shared<ui::View>(ui::Rect(0, 0, screenWidth(), FindteacherViewController::kStripMargin));
  view->setBackgroundColor(ui::Color::clearColor());
  return view;
}
}  // namespace findheader

// Starts the content afresh: the old scroll view leaves with all that was laid on it, and the new
// one gets its own refresh header. It has to run before makeRow and addSection, which use
// scrollview_ without checking it.
void FindteacherViewController::addtableview() {
  using namespace findheader;
  if (scrollview_) scrollview_->removeFromSuperview();
  scrollview_.reset();
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  // On a screen 667 points high this gives 667 - 64 - 46 = 557 points.
  scrollview_ = std::make_shared<ui::ScrollView>(
      ui::Rect(0, kScrollTop, screen.width, screen.height - kScrollTop - kScrollBottom));
  scrollview_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(scrollview_);
  // The screen holds the header in header_, so a strong pointer in the header's closure would keep
  // the two alive through each other.
  std::weak_ptr<FindteacherViewController> weak = self();
  header_ = ui::RefreshComponent::create<CustomTextNormalHeader>([weak] {
    if (auto screen = weak.lock()) screen->getConfig(false);
  });
  header_->installIn(*scrollview_);
}

// Makes one row with title, arrow and a button over its whole area, adds it to the scroll view and
// hands the button out through the last argument. The tag is what btnlive tells the rows apart by.
std::shared_ptr<plat::ui::View> FindteacherViewController::makeRow(double y, const char* titleKey, int64_t tag,
                                                                   std::shared_ptr<plat::ui::Button>* button) {
  using namespace findheader;
  const double width = screenWidth();
  auto row = std::make_shared<ui::View>(ui::Rect(0, y, width, kRowHeight));
  row->setBackgroundColor(ui::Color::whiteColor());
  row->addSubview(label(ui::Rect(kTextInset, 0, kRowLabelWidth, kRowHeight), text(titleKey), kRowTextColour, kRowFont));
  auto skip = arrow(kRowArrowTop);
  // The tag marks the arrow as the one image view that layAvatars must leave in the row.
  skip->setTag(kArrowTag);
  row->addSubview(skip);
  *button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  (*button)->setFrame(ui::Rect(0, 0, width, kRowHeight));
  (*button)->setTag(tag);
  (*button)->addTarget(this, [this](ui::Control& sender) { btnlive(static_cast<ui::Button&>(sender)); },
                       ui::kControlEventTouchUpInside);
  row->addSubview(*button);
  scrollview_->addSubview(row);
  return row;
}

// Rebuilds the whole view tree from the current lists, top to bottom, with y as the running
// offset: carousel if there are adverts, live row, online row if there are teachers, then the
// sections. Nothing is patched in place, so it can be called again after any change of the lists.
void FindteacherViewController::resetscrollview() {
  using namespace findheader;
  addtableview();
  if (theview_) theview_->removeFromSuperview();
  const double width = screenWidth();
  double y = 0;
  // The previous carousel goes with its timer, also when no advert follows.
  if (adview_) adview_->removeAdvert();
  adview_.reset();
  if (!adlist_.empty()) {
    // The height follows the picture's shape: a width of 320 gives 320 x 250 / 640 = 125 points.
    adview_ = WJAdvertCircle::initWithFrame(ui::Rect(0, 0, width, width * kAdvertAspect));
    adview_->setDelegate(std::static_pointer_cast<WJAdvertClickDelegate>(self()));
    std::vector<std::string> pictures;
    std::vector<std::string> indices;
    for (Json::ArrayIndex i = 0; i < adlist_.size(); ++i) {
      pictures.push_back(ToolObject::getStringValueInDic(adlist_[i], kPictureKey));
      // The carousel is given each advert's position as text. clickWithUrl reads that text back as
      // an index into adlist_, so both vectors must keep the list's order and length.
      indices.push_back(plat::text::format("%d", static_cast<int>(i)));
    }
    // An empty list does not get here, so this is false for exactly one advert and true from two
    // on.
    const bool moving = adlist_.size() != 1;
    adview_->showImages(pictures, indices, moving, moving);
    adview_->pageControl()->setCurrentPageIndicatorTintColor(colour(kIndicatorColour));
    adview_->pageControl()->setPageIndicatorTintColor(ui::Color::whiteColor());
    scrollview_->addSubview(adview_);
    y = adview_->frame().maxY() + kGap;
  }

  theview_ = makeRow(y, kLivingKey, kLiveRowTag, &entolive_);
  // The live row is laid even when the list is empty; it then shows its title and arrow without
  // avatars.
  setliving(arrayliving_, *theview_);
  y = theview_->frame().maxY() + kGap;

  // Cleared before the test, so that with no teacher online the members do not go on pointing at a
  // row of the scroll view just dropped.
  theAVpairview_.reset();
  entoAVpairList_.reset();
  if (!array1V1_.empty()) {
    theAVpairview_ = makeRow(y, kOnlineKey, kOnlineRowTag, &entoAVpairList_);
    setliving(array1V1_, *theAVpairview_);
    y = theAVpairview_->frame().maxY() + kGap;
  }
  // The avatars were added after the buttons and take touches themselves, so without this step a
  // tap on an avatar would not reach the row's button.
  theview_->bringSubviewToFront(entolive_.get());
  if (theAVpairview_) theAVpairview_->bringSubviewToFront(entoAVpairList_.get());

  // The entries hold weak pointers; the scroll view is what keeps the section views alive.
  sections_.clear();
  // The courses count as one more section behind the labels. Three label sections and some courses
  // give 4, and index 3 is then the courses.
  const size_t count = static_cast<size_t>(labelSectionCount()) + (arraybest_.empty() ? 0 : 1);
  // y stays the top of the first section for all calls; addSection works out each section's own
  // offset from its index.
  for (size_t i = 0; i < count; ++i) addSection(i, y);
  endRefreshing();
}

// Lays one section: title, arrow and "all" label first, the turned strip over them, and the button
// over the strip. The order matters, because the strip covers the full section and would otherwise
// take the button's taps.
void FindteacherViewController::addSection(size_t index, double top) {
  using namespace findheader;
  const double width = screenWidth();
  const bool courses = static_cast<int>(index) == labelSectionCount();
  const bool last = index + 1 == static_cast<size_t>(labelSectionCount()) + (arraybest_.empty() ? 0 : 1);
  const double h = courses ? kCourseSectionHeight : kSectionHeight;
  // Multiplying by kSectionHeight holds although the course section has another height, because
  // that section comes last and only label sections stand above it.
  auto section = std::make_shared<ui::View>(ui::Rect(0, top + kSectionHeight * static_cast<double>(index), width, h));
  section->setBackgroundColor(ui::Color::whiteColor());

  const std::string title =
      courses ? text(kCoursesKey)
              : ToolObject::getStringValueInDic(arraysection_[static_cast<Json::ArrayIndex>(index)], kLabelNameKey);
  section->addSubview(label(ui::Rect(kTextInset, kTitleTop, width, kTitleHeight), title, kTitleColour, kTitleFont));
  auto skip = arrow(kSectionArrowTop);
  section->addSubview(skip);
  // On a screen 375 points wide the arrow starts at 354.5 and the label at 244.5, ending at 344.5.
  const double allX = skip->frame().origin.x - kAllGap;
  auto all = label(ui::Rect(allX, kTitleTop, kAllWidth, kTitleHeight), text(kAllKey), kRowTextColour, kAllFont);
  all->setTextAlignment(ui::TextAlignment::Right);
  section->addSubview(all);

  auto strip = std::make_shared<ui::TableView>(ui::Rect(0, 0, width, h), ui::TableViewStyle::Plain);
  // The box is as wide as the section is high, and centred on the section. For a width of 375 and
  // a height of 200 it is (87.5, -87.5, 200, 375) with its centre at (187.5, 100), so the quarter
  // turn makes it cover (0, 0, 375, 200). It is set before the transform, while the frame still
  // describes the unturned box.
  strip->setFrame(ui::Rect(width / 2 - h / 2, h / 2 - width / 2, h, width));
  // The turn to the left makes the table's downward direction run to the right: the first item
  // stands at the left, and a row's height becomes an item's width.
  strip->setTransform(ui::AffineTransform::makeRotation(-kQuarterTurn));
  auto me = self();
  strip->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  strip->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  // The title, arrow and label lie beneath the strip and show only because it is clear.
  strip->setBackgroundColor(ui::Color::clearColor());
  strip->setSeparatorColor(ui::Color::clearColor());
  strip->setShowsVerticalScrollIndicator(false);
  strip->setShowsHorizontalScrollIndicator(false);
  strip->setScrollsToTop(false);
  strip->setBackgroundView(nullptr);
  // The tag is the strip's only link to its data. The table answers below take a tag under
  // labelSectionCount() as a label section and any other as the courses.
  strip->setTag(static_cast<int64_t>(index));
  section->addSubview(strip);

  auto more = ui::Button::buttonWithType(ui::ButtonType::Custom);
  more->setFrame(ui::Rect(allX, 0, kAllWidth, kMoreHeight));
  more->setTag(static_cast<int64_t>(index));
  more->addTarget(this, [this](ui::Control& sender) { btnmore(static_cast<ui::Button&>(sender)); },
                  ui::kControlEventTouchUpInside);
  section->addSubview(more);

  // Each section overwrites the content height with its own bottom edge, so the last one laid
  // decides how far the screen scrolls.
  scrollview_->setContentSize(ui::Size{width, section->frame().maxY() + kContentBottom});
  if (!last) {
    auto line = std::make_shared<ui::ImageView>(ui::Rect(kTextInset, h - kSeparatorHeight, width, kSeparatorHeight));
    line->setBackgroundColor(colour(kSeparatorColour));
    section->addSubview(line);
  }
  scrollview_->addSubview(section);
  sections_.push_back(SectionViews{section, strip, more});
}

// A null item still gives an entry, an empty picture address, so the number of rings matches the
// number of classes.
void FindteacherViewController::setliving(const std::vector<std::shared_ptr<BQDynamicModel>>& living,
                                          plat::ui::View& row) {
  std::vector<std::string> pictures;
  for (const auto& item : living) pictures.push_back(item ? item->image : std::string());
  layAvatars(row, pictures);
}

void FindteacherViewController::setliving(const Json::Value& teachers, plat::ui::View& row) {
  std::vector<std::string> pictures;
  for (const Json::Value& teacher : teachers) {
    pictures.push_back(ToolObject::getStringValueInDic(teacher, findheader::kAvatarKey));
  }
  layAvatars(row, pictures);
}

// Replaces the row's avatars with one ring for each picture. The number is not limited here; the
// list handed in decides it. The new rings land above the row's button, so callers must bring the
// button to the front afterwards.
void FindteacherViewController::layAvatars(plat::ui::View& row, const std::vector<std::string>& pictures) {
  using namespace findheader;
  // Works on a copy of the list, since removing a view changes the row's own list during the walk.
  const std::vector<std::shared_ptr<ui::View>> old = row.subviews();
  for (const auto& view : old) {
    // The title and the button are not image views and stay; the arrow is one and stays by its
    // tag.
    if (dynamic_cast<ui::ImageView*>(view.get()) && view->tag() != kArrowTag) view->removeFromSuperview();
  }
  const double width = screenWidth();
  const double count = static_cast<double>(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Counts back from the last ring, whose left edge is fixed at 58.5 points from the right. With
    // a width of 375 and three pictures the rings start at 272.5, 294.5 and 316.5, each covering
    // 10 points of the one before.
    const double x = width - kRingRight - kRingStep * (count - 1 - static_cast<double>(i));
    auto ring = std::make_shared<ui::ImageView>(ui::Rect(x, kRingTop, kRingSide, kRingSide));
    ring->setImage(ui::Image::imageNamed(kRingImage));
    ring->setBackgroundColor(ui::Color::whiteColor());
    ring->setUserInteractionEnabled(true);
    ring->layer().setCornerRadius(kRingSide / 2);
    ring->layer().setMasksToBounds(true);
    // 32 - 2 x 2 = 28 points, which leaves a 2-point rim of the ring around the round picture.
    const double inner = kRingSide - 2 * kRingInset;
    auto picture = std::make_shared<ui::ImageView>(ui::Rect(kRingInset, kRingInset, inner, inner));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer().setCornerRadius(inner / 2);
    ImageUtil::showThumbnail(*picture, pictures[i], ui::Image::imageNamed(kHeadPlaceholderImage));
    ring->addSubview(picture);
    row.addSubview(ring);
  }
}

int FindteacherViewController::labelSectionCount() const { return static_cast<int>(arraysection_.size()); }

std::shared_ptr<plat::ui::View> FindteacherViewController::sectionView(size_t index) const {
  // Null for an index without a section, and also once a rebuild has let the view go.
  return index < sections_.size() ? sections_[index].view.lock() : nullptr;
}
std::shared_ptr<plat::ui::TableView> FindteacherViewController::strip(size_t index) const {
  return index < sections_.size() ? sections_[index].strip.lock() : nullptr;
}
std::shared_ptr<plat::ui::Button> FindteacherViewController::moreButton(size_t index) const {
  return index < sections_.size() ? sections_[index].more.lock() : nullptr;
}

// ---- The strips ----

int FindteacherViewController::numberOfSectionsInTableView(plat::ui::TableView& tableView) {
  const int64_t t = tableView.tag();
  if (t < labelSectionCount()) {
    // A negative tag must stop here: Json::ArrayIndex is unsigned, and the cast would turn it into
    // a huge index.
    if (t < 0) return 0;
    return static_cast<int>(
        ToolObject::getArrayValueInDic(arraysection_[static_cast<Json::ArrayIndex>(t)], findheader::kUserListKey).size());
  }
  return static_cast<int>(arraybest_.size());
}

int FindteacherViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::optional<double> FindteacherViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                                  const plat::ui::IndexPath&) {
  // The step along the strip from one item to the next. A teacher card takes its width plus the
  // gap, 86 + 10 = 96 or 99 + 10 = 109 points.
  return tableView.tag() < labelSectionCount() ? theweith_ + JG_ : kCourseItemWidth;
}

std::optional<double> FindteacherViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int section) {
  // Only the first item has the margin before it; a margin on every section would push the cards
  // apart.
  return section == 0 ? kStripMargin : 0;
}

std::shared_ptr<plat::ui::View> FindteacherViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                           int section) {
  return section == 0 ? findheader::margin() : nullptr;
}

std::optional<double> FindteacherViewController::tableViewHeightForFooterInSection(plat::ui::TableView& tableView,
                                                                                   int section) {
  // The course strip has no closing margin, unlike the teacher strips.
  // tableViewViewForFooterInSection makes the same choice, and the two must agree.
  if (tableView.tag() >= labelSectionCount()) return 0;
  return section + 1 == numberOfSectionsInTableView(tableView) ? kStripMargin : 0;
}

std::shared_ptr<plat::ui::View> FindteacherViewController::tableViewViewForFooterInSection(
    plat::ui::TableView& tableView, int section) {
  if (tableView.tag() >= labelSectionCount()) return nullptr;
  return section + 1 == numberOfSectionsInTableView(tableView) ? findheader::margin() : nullptr;
}

// Picks the row type by the strip's tag and the record by the path's section. Delegate, colours,
// turn and size are set once, when a cell is made; a reused cell keeps them and only gets new
// data.
std::shared_ptr<plat::ui::TableViewCell> FindteacherViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace findheader;
  const int64_t t = tableView.tag();
  const auto item = static_cast<Json::ArrayIndex>(indexPath.section);
  const bool teachers = t < labelSectionCount();
  std::shared_ptr<ui::TableViewCell> made;
  std::shared_ptr<ui::TableViewCell> cell;
  if (teachers) {
    // The cast gives null when there is no cell to reuse as well as when it is of another type,
    // and both cases lead to a new row.
    auto row = std::dynamic_pointer_cast<FindTeacherCell>(tableView.dequeueReusableCellWithIdentifier(kTeacherCellIdentifier));
    if (!row) {
      row = FindTeacherCell::initWithStyle(ui::TableViewCellStyle::Default, kTeacherCellIdentifier);
      row->setDelegate(std::static_pointer_cast<findteacherdelegate>(self()));
      made = row;
    }
    const Json::Value users =
        t >= 0 ? ToolObject::getArrayValueInDic(arraysection_[static_cast<Json::ArrayIndex>(t)], kUserListKey)
               : Json::Value(Json::arrayValue);
    // applyDefaultContent replaces the lists before the strips are rebuilt, so an old strip can
    // ask for an item that a shorter list no longer has. It gets an empty record instead of a read
    // past the end.
    row->setdata(item < users.size() ? users[item] : Json::Value(Json::objectValue), indexPath, t);
    cell = row;
  } else {
    auto card = std::dynamic_pointer_cast<GoodTeacherCell>(tableView.dequeueReusableCellWithIdentifier(kCourseCellIdentifier));
    if (!card) {
      card = std::make_shared<GoodTeacherCell>(ui::TableViewCellStyle::Default, kCourseCellIdentifier, indexPath);
      card->setDelegate(std::static_pointer_cast<GoodTeacherdelegate>(self()));
      made = card;
    }
    card->setdata(item < arraybest_.size() ? arraybest_[item] : Json::Value(Json::objectValue), indexPath);
    cell = card;
  }
  if (made) {
    made->setBackgroundColor(ui::Color::clearColor());
    made->contentView()->setBackgroundColor(ui::Color::clearColor());
    // The cell is turned back upright: its bounds are the item as it
    // stands, as wide as the item's step along the strip and as high as
    // the strip.
    made->setTransform(ui::AffineTransform::makeRotation(kQuarterTurn));
    // Asks the height method itself, so the cell's size cannot drift from the step the table uses.
    const double along = tableViewHeightForRowAtIndexPath(tableView, indexPath).value_or(0);
    made->setBounds(ui::Rect(0, 0, along, tableView.bounds().width()));
    made->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A strip shorter than the screen still moves under the finger.
    const double width = screenWidth();
    if (tableView.contentSize().height < width) {
      tableView.setContentSize(ui::Size{tableView.contentSize().width, width + 1});
    }
  }
  return cell;
}

void FindteacherViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {}
