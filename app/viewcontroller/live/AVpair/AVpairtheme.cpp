/*
 * Lays a full-screen panel over a view, with a menu of topics near the lower right corner and a
 * second menu to its left for the children of the chosen topic. `array` holds the topics and must
 * be set before `show`, because the menus are sized from it; `array2` holds the current topic's
 * children. Both tables use this object as data source and delegate and are told apart by their
 * tag. A touched topic refills `array2`, rebuilds the second menu, then moves its pointer and
 * frame level with the row.
 */
#include "app/viewcontroller/live/AVpair/AVpairtheme.h"

#include <algorithm>

#include "app/core/BaseModel.h"
#include "app/core/ToolObject.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace avpairtheme {

constexpr const char* kNameKey = "name";
constexpr const char* kChildKey = "childNode";
constexpr const char* kTextColor = "#FFFFFF";
constexpr const char* kShadowColor = "#000000";
constexpr const char* kSelectedColor = "#f2ad2e";
constexpr double kRowHeight = 30;
constexpr double kFontSize = 13;
constexpr double kGap = 15;
constexpr double kSubMenuWidth = 65;
constexpr double kPointerWidth = 9;
constexpr double kPointerHeight = 18;

// A text that cannot be read as a colour gives white.
plat::ui::Color hex(const char* text) {
  return ToolObject::colorWithHexString(text).value_or(plat::ui::Color::whiteColor());
}

// The entry's "childNode" when it is a list; none otherwise.
Json::Value children(const Json::Value& entry) {
  const Json::Value* found = plat::json::find(entry, kChildKey);
  return found && found->isArray() ? *found : Json::Value(Json::arrayValue);
}

}  // namespace avpairtheme

// ---- Row ----

tagTableViewCell::tagTableViewCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier, int stye,
                                   double weith)
    : plat::ui::TableViewCell(style, std::move(reuseIdentifier)) {
  using namespace avpairtheme;
  setFrame(plat::ui::Rect(0, 0, weith, kRowHeight));
  setBackgroundColor(plat::ui::Color::clearColor());
  contentView()->setBackgroundColor(plat::ui::Color::clearColor());
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // The table's tag doubles as the cell's kind: `img` is made for topic rows alone and stays null
  // in the second menu.
  if (stye == kThemeTopicTableTag) {
    img = plat::ui::make<plat::ui::ImageView>(plat::ui::Rect(0, 5, 30, 30));
    img->layer().setCornerRadius(15);
    img->setClipsToBounds(true);
    contentView()->addSubview(img);
  }
  lab = plat::ui::make<plat::ui::Label>(plat::ui::Rect(0, 0, weith, kRowHeight));
  lab->setFont(plat::ui::Font::systemFontOfSize(kFontSize));
  lab->setTextAlignment(plat::ui::TextAlignment::Center);
  lab->setTextColor(hex(kTextColor));
  lab->setShadowColor(hex(kShadowColor));
  lab->setShadowOffset(plat::ui::Size{0, 1});
  contentView()->addSubview(lab);
}

// Sets the colour for both states, so a reused cell loses the highlight of its former row.
void tagTableViewCell::selectrow(bool selected) {
  lab->setTextColor(avpairtheme::hex(selected ? avpairtheme::kSelectedColor : avpairtheme::kTextColor));
}

// ---- Panel ----

Json::Value AVpairtheme::topicsOfContent(const Json::Value& content) {
  Json::Value topics(Json::arrayValue);
  if (!content.isArray()) return topics;
  for (const auto& root : content) {
    for (const auto& topic : avpairtheme::children(root)) topics.append(topic);
  }
  return topics;
}

void AVpairtheme::show(plat::ui::View& screen) {
  initui();
  // The screen now shares ownership of the panel, which keeps it alive until `removeself` takes it
  // out.
  screen.addSubview(shared());
}

void AVpairtheme::removeself() { removeFromSuperview(); }

void AVpairtheme::initdata() {
  // Starts with the children of the first topic, matching the row 0 that `initui` marks as
  // selected.
  array2 = array.isArray() && !array.empty() ? avpairtheme::children(array[0]) : Json::Value(Json::arrayValue);
}

double AVpairtheme::widestName(const Json::Value& entries) const {
  double widest = 0;
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(avpairtheme::kFontSize);
  for (const auto& entry : entries) {
    const std::string name = BaseModel::getStringValueInDic(entry, avpairtheme::kNameKey);
    // The huge bounds keep a long name from wrapping, so its full one-line width is measured. No
    // entries give 0.
    widest = std::max(widest, plat::ui::measureText(name, font, plat::ui::Size{1e9, 1e9}).width);
  }
  return widest;
}

// Builds one menu from its lower right corner, so more rows make it grow upwards. The views go out
// through the reference parameters, replacing what the caller held there; a former menu must be
// taken off the panel first.
void AVpairtheme::buildMenu(double width, double right, double bottom, int rows, int tag,
                            std::shared_ptr<plat::ui::View>& menu, std::shared_ptr<plat::ui::TableView>& table,
                            std::shared_ptr<plat::ui::ImageView>& backing) {
  using namespace avpairtheme;
  // The extra 10 points are a margin of 5 above and below the table: 4 rows give 30 * 4 + 10 =
  // 130.
  const double height = kRowHeight * rows + 10;
  menu = plat::ui::make<plat::ui::View>(plat::ui::Rect(right - width, bottom - height, width, height));
  backing = plat::ui::make<plat::ui::ImageView>(plat::ui::Rect(0, 0, width, height));
  backing->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.2));
  backing->layer().setCornerRadius(3);
  menu->addSubview(backing);
  table = plat::ui::make<plat::ui::TableView>(plat::ui::Rect(0, 5, width, kRowHeight * rows));
  // The tag has to be set before the table loads, since `listOf` picks the list by it.
  table->setTag(tag);
  table->setScrollEnabled(false);
  table->setBackgroundColor(plat::ui::Color::clearColor());
  table->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::SingleLine);
  // `shared()` needs a shared_ptr owner, and the weak references keep the tables from holding the
  // panel that owns them.
  auto self = std::static_pointer_cast<AVpairtheme>(shared());
  table->setDataSource(std::weak_ptr<plat::ui::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<plat::ui::TableViewDelegate>(self));
  menu->addSubview(table);
  table->reloadData();
  addSubview(menu);
}

void AVpairtheme::initui() {
  using namespace avpairtheme;
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  setFrame(screen);
  x = screen.width() - 64;
  y = screen.height() - 115;
  // Anything but a list becomes an empty one, so that the sizes below count topics.
  if (!array.isArray()) array = Json::Value(Json::arrayValue);
  auto back = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
  back->setFrame(plat::ui::Rect(0, 0, screen.width(), screen.height()));
  back->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.2));
  // The panel owns the button and the button owns this handler, so a strong capture would form a
  // cycle. The locked pointer also keeps the panel alive while it removes itself.
  std::weak_ptr<AVpairtheme> weak = std::static_pointer_cast<AVpairtheme>(shared());
  back->addTarget(
      this,
      [weak](plat::ui::Control&) {
        if (auto self = weak.lock()) self->removeself();
      },
      plat::ui::kControlEventTouchUpInside);
  // Added first, so the button lies under the menus and receives the touches that miss them.
  addSubview(back);

  initdata();
  selectrow = 0;
  weith1 = widestName(array) + 4;
  buildMenu(weith1, x, y, static_cast<int>(array.size()), kThemeTopicTableTag, view1, tableview1, imgageview1);
  imgarrow1 = plat::ui::make<plat::ui::ImageView>(plat::ui::Rect(x, y - 38, kPointerWidth, kPointerHeight));
  imgarrow1->setImage(plat::ui::Image::imageNamed(kThemePointerImage));
  addSubview(imgarrow1);

  weith2 = kSubMenuWidth;
  // The second menu ends 15 points left of the first, which leaves room for the pointer, 9 points
  // wide, between them.
  buildMenu(weith2, view1->frame().origin.x - kGap, y, static_cast<int>(array2.size()), kThemeSubTopicTableTag, view2,
            tableview2, imageview2);
  view2->setHidden(array2.empty());
  imgarrow2 = plat::ui::make<plat::ui::ImageView>(
      plat::ui::Rect(view2->frame().origin.x + view2->frame().width(), y - 38, kPointerWidth, kPointerHeight));
  imgarrow2->setImage(plat::ui::Image::imageNamed(kThemePointerImage));
  // This pointer stays hidden until a touched topic has children.
  imgarrow2->setHidden(true);
  addSubview(imgarrow2);
}

// Replaces the second menu after `array2` or `weith2` has changed. The new menu again ends at `y`,
// so `resettableview` must run afterwards to bring it level with the topic.
void AVpairtheme::newtableview2() {
  using namespace avpairtheme;
  // Must come before `buildMenu`, which overwrites `view2`; the old menu would otherwise stay on
  // the panel.
  if (view2) view2->removeFromSuperview();
  buildMenu(weith2, view1->frame().origin.x - kGap, y, static_cast<int>(array2.size()), kThemeSubTopicTableTag, view2,
            tableview2, imageview2);
  const bool some = !array2.empty();
  view2->setHidden(!some);
  if (imgarrow2) {
    plat::ui::Rect frame = imgarrow2->frame();
    // The menu's right edge is the same whatever its width, as `buildMenu` places it from the
    // right.
    frame.origin.x = view2->frame().origin.x + view2->frame().width();
    imgarrow2->setFrame(frame);
    imgarrow2->setHidden(!some);
    // The new menu was added last and would otherwise lie above the pointer.
    bringSubviewToFront(imgarrow2.get());
  }
}

// Moves the pointer beside a topic and shifts the second menu so that it spans the pointer. `row`
// counts from 1, unlike the table's own index.
void AVpairtheme::resettableview(int row) {
  using namespace avpairtheme;
  if (!imgarrow2 || !view2) return;
  const double n = static_cast<double>(array.size());
  plat::ui::Rect pointer = imgarrow2->frame();
  // Takes the row's bottom edge and goes up 24, which centres the 18-point pointer in the 30-point
  // row. With `y` 552, 4 topics and row 2, the row spans 457 to 487 and the pointer starts at 552
  // - 5 - 60 - 24 = 463.
  pointer.origin.y = y - 5 - (n - row) * kRowHeight - 24;
  imgarrow2->setFrame(pointer);
  const double pointerTop = pointer.origin.y;
  const double pointerBottom = pointerTop + pointer.height();
  plat::ui::Rect menu = view2->frame();
  // A menu that starts too low moves up to 20 points above the pointer. In the same example two
  // children make a menu 70 high with its top at 482; that is below 458, so the top becomes 443.
  if (menu.origin.y > pointerTop - 5) {
    menu.origin.y = pointerTop - 20;
  } else if (menu.origin.y + menu.height() < pointerBottom + 5) {
    menu.origin.y = pointerBottom + 20 - menu.height();
  }
  view2->setFrame(menu);
}

// Uses the height rule of `buildMenu` but keeps the top edge, so here the bottom edge moves.
void AVpairtheme::resethight() {
  if (!view2) return;
  plat::ui::Rect frame = view2->frame();
  frame.size.height = avpairtheme::kRowHeight * static_cast<double>(array2.size()) + 10;
  view2->setFrame(frame);
}

// Returns a reference to the member itself, so replacing `array` or `array2` changes what the
// caller sees.
const Json::Value& AVpairtheme::listOf(const plat::ui::TableView& table) const {
  return table.tag() == kThemeTopicTableTag ? array : array2;
}

int AVpairtheme::tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int) {
  const Json::Value& list = listOf(tableView);
  return list.isArray() ? static_cast<int>(list.size()) : 0;
}

std::shared_ptr<plat::ui::TableViewCell> AVpairtheme::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  const int tag = static_cast<int>(tableView.tag());
  auto cell = std::dynamic_pointer_cast<tagTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kTagTableViewCellId));
  if (!cell) {
    cell = plat::ui::make<tagTableViewCell>(plat::ui::TableViewCellStyle::Default, kTagTableViewCellId, tag,
                                            tableView.frame().width());
  }
  const Json::Value& list = listOf(tableView);
  // A negative row turns into a huge unsigned index, so the one upper check also covers it.
  const auto index = static_cast<Json::ArrayIndex>(indexPath.row);
  cell->lab->setText(list.isArray() && index < list.size()
                         ? BaseModel::getStringValueInDic(list[index], avpairtheme::kNameKey)
                         : std::string());
  // Rows of the second menu are passed false and keep the plain colour.
  cell->selectrow(tag == kThemeTopicTableTag && indexPath.row == selectrow);
  return cell;
}

std::optional<double> AVpairtheme::tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) {
  return avpairtheme::kRowHeight;
}

void AVpairtheme::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  if (tableView.tag() != kThemeTopicTableTag) return;
  const auto index = static_cast<Json::ArrayIndex>(indexPath.row);
  if (!array.isArray() || index >= array.size()) return;
  selectrow = indexPath.row;
  array2 = avpairtheme::children(array[index]);
  // The width can grow but does not shrink: it starts at 65, and a later topic with short names
  // keeps the widest width reached.
  weith2 = std::max(weith2, widestName(array2));
  newtableview2();
  // Reloading recolours both the old and the new selected row, since the cells compare their row
  // with `selectrow`.
  tableview1->reloadData();
  resettableview(selectrow + 1);
}
