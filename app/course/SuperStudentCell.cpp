/*
 * Builds and fills two kinds of row: one student with badges around a round avatar, and a head row
 * of notes with three bulleted lines and a tinted panel. For both, a builder function is
 * registered under an interface file name, create loads it, and bindOutlet stores the views by
 * name. The student row is filled by setModel each time it is shown for a student. The head row
 * gets its texts once in create, and layOut then stacks the views and sets the height that
 * rowHeight reports.
 */
#include "app/course/SuperStudentCell.h"

#include <cmath>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace {
namespace superstudentcell {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";
constexpr double kCos45 = 0.70710678;
constexpr double kAvatarSide = 50;
constexpr double kBadgeSide = 14;
constexpr double kCrownSide = 18;
constexpr double kBulletWidth = 22;
// The order must match `parts` in buildStudent, which pairs the two by index; a change in one list
// alone would bind views to the wrong names.
constexpr const char* kStudentOutlets[] = {"avatar", "nameLabel", "vipImage", "unreadImage", "crownImage",
                                           "bottomLine"};

ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
ui::Color text() { return ui::Color::fromBytes(90, 90, 90); }
ui::Color lineGrey() { return ui::Color::fromBytes(229, 229, 229); }
std::string tormi(const char* key) { return LangUtil::langForKey(key, kTable); }
double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// Badges start hidden at the origin, since setModel decides on their visibility and centres them
// on the avatar's edge.
std::shared_ptr<ui::ImageView> badge(const char* image, double side) {
  auto v = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {side, side}});
  v->setImage(ui::Image::imageNamed(image));
  v->setHidden(true);
  return v;
}

std::vector<std::shared_ptr<ui::View>> buildStudent(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  auto cell = std::make_shared<SuperStudentCell>(ui::TableViewCellStyle::Default, SuperStudentCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, SuperStudentCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  const double top = (SuperStudentCell::kHeight - kAvatarSide) / 2;
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{15, top}, {kAvatarSide, kAvatarSide}});
  avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
  // The label starts at 15 + 50 + 12 = 77 and ends 15 short of the screen's edge: at a width of
  // 375 it is 375 - 50 - 42 = 283 wide and ends at 360.
  auto name = std::make_shared<ui::Label>(ui::Rect{{15 + kAvatarSide + 12, 0}, {width - kAvatarSide - 42, SuperStudentCell::kHeight}});
  name->setFont(ui::Font::systemFontOfSize(15));
  name->setTextColor(text());
  auto line = std::make_shared<ui::View>(ui::Rect{{15, SuperStudentCell::kHeight - 1}, {width - 15, 1}});
  line->setBackgroundColor(lineGrey());
  const std::vector<std::shared_ptr<ui::View>> parts{avatar, name, badge("home_v_27", kBadgeSide),
                                                     badge("red-dot2", kBadgeSide / 2 + 2), badge("crown", kCrownSide),
                                                     line};
  // Views are added in list order, so the badges that follow the avatar are drawn over it.
  for (size_t i = 0; i < parts.size(); ++i) {
    content.addSubview(parts[i]);
    load.outlet(kStudentOutlets[i], parts[i]);
  }
  return {cell};
}

std::shared_ptr<ui::Label> label(double size, const ui::Color& color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(ui::Font::systemFontOfSize(size));
  l->setTextColor(color);
  // Zero lifts the limit on lines, so the texts can wrap; the bullets set it back to 1.
  l->setNumberOfLines(0);
  return l;
}

std::vector<std::shared_ptr<ui::View>> buildHead(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  auto cell = std::make_shared<SuperHeadCell>(ui::TableViewCellStyle::Default, SuperHeadCell::kInterfaceFile);
  // The height of 200 is provisional, and the subviews get no frames here; layOut sets both once
  // the texts are known.
  cell->setFrame({{0, 0}, {width, 200}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto notes = label(15, text());
  content.addSubview(notes);
  load.outlet("notes", notes);
  for (int i = 1; i <= 3; ++i) {
    auto bullet = label(32, orange());
    bullet->setNumberOfLines(1);
    bullet->setText("\xE2\x80\xA2");
    // Clipping keeps a bullet wider than its narrow column from being replaced by an ellipsis.
    bullet->setLineBreakMode(ui::LineBreakMode::Clipping);
    auto line = label(13, text());
    content.addSubview(bullet);
    content.addSubview(line);
    load.outlet("bullet" + std::to_string(i), bullet);
    load.outlet("line" + std::to_string(i), line);
  }
  auto bottomView = std::make_shared<ui::View>();
  bottomView->setBackgroundColor(ui::Color::fromBytes(255, 248, 234));
  auto bottomLabel = label(12, orange());
  bottomView->addSubview(bottomLabel);
  content.addSubview(bottomView);
  load.outlet("bottomView", bottomView);
  load.outlet("bottomLabel", bottomLabel);
  for (const char* name : {"topLine", "bottomLine"}) {
    auto l = std::make_shared<ui::View>();
    l->setBackgroundColor(lineGrey());
    content.addSubview(l);
    load.outlet(name, l);
  }
  return {cell};
}

}  // namespace superstudentcell
}  // namespace

void SuperStudentCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, superstudentcell::buildStudent);
}

std::shared_ptr<SuperStudentCell> SuperStudentCell::create() {
  // Must come before the load, which finds the builder by its name. Registration happens once, so
  // each create may call it.
  registerInterfaceFile();
  return plat::ui::InterfaceFiles::shared().load<SuperStudentCell>(kInterfaceFile);
}

void SuperStudentCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::ImageView;
  if (name == "avatar") avatar_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "nameLabel") nameLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "vipImage") vipImage_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "unreadImage") unreadImage_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "crownImage") crownImage_ = std::dynamic_pointer_cast<ImageView>(view);
  if (name == "bottomLine") bottomLine_ = view;
}

// Reads `isSelf_`, so that flag has to be set before this call. All badge positions are derived
// from the avatar's frame, and without an avatar view nothing is filled in.
void SuperStudentCell::setModel(const SuperStudentModel& model) {
  using namespace superstudentcell;
  auto avatarView = avatar();
  if (!avatarView) return;
  const plat::ui::Rect frame = avatarView->frame();
  const double r = frame.width() / 2;
  const plat::ui::Point c = frame.center();
  avatarView->layer().setCornerRadius(r);
  avatarView->setClipsToBounds(true);
  if (auto line = bottomLine()) {
    plat::ui::Rect f = line->frame();
    // Uses the cell's current height rather than the one it was built with, and thins the line to
    // half a point.
    line->setFrame({{f.origin.x, bounds().height() - 0.5}, {f.width(), 0.5}});
  }
  const auto user = UserMgr::sharedInstance().getUserInfoById(model.uid);
  if (auto vip = vipImage()) {
    // A user that the lookup does not return counts as having no badge.
    vip->setHidden(!(user && plat::text::longLongValue(user->user_type) == 2 && user->vip_status == 1));
    // The point on the circle 45 degrees below the horizontal: with an avatar 50 wide, r = 25 and
    // the badge's centre lies 17.7 right of and below the avatar's.
    vip->setCenter({c.x + r * kCos45, c.y + r * kCos45});
  }
  if (auto crown = crownImage()) {
    crown->setHidden(!model.had_superstudent_qualify);
    const double halfWidth = crown->frame().width() / 2;
    // `d` is half the crown's diagonal. For a crown 18 wide it is sqrt(2 * 9 * 9) = 12.7, so the
    // offset is 17.7 + 6.4 - 2, about 22, which sets the crown a little outside the circle at the
    // upper left.
    const double d = std::sqrt(2 * halfWidth * halfWidth);
    const double offset = r * kCos45 + d / 2 - 2;
    crown->setCenter({c.x - offset, c.y - offset});
  }
  if (auto unread = unreadImage()) {
    // The dot appears only when `isSelf_` is set and the entry is unread.
    unread->setHidden(!(isSelf_ && !model.is_read));
    unread->setCenter({c.x + r * kCos45, c.y - r * kCos45});
  }
  const auto placeholder = plat::ui::Image::imageNamed(kPlaceholderImage);
  if (model.avatar.empty()) {
    avatarURL_.clear();
    // A reused cell may still be loading the previous student's picture, which would otherwise
    // arrive later and cover the placeholder.
    plat::net::cancelCurrentImageLoad(*avatarView);
    avatarView->setImage(placeholder);
  } else {
    avatarURL_ = ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(model.avatar));
    plat::net::setImageWithURL(*avatarView, avatarURL_, placeholder);
  }
  if (auto name = nameLabel()) name->setText(model.nickname);
}

void SuperHeadCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, superstudentcell::buildHead);
}

void SuperHeadCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  using plat::ui::Label;
  if (name == "notes") notes_ = std::dynamic_pointer_cast<Label>(view);
  // Outlet numbers run from 1 to 3 and the arrays from 0, so "line1" goes to `lines_[0]`.
  for (int i = 1; i <= 3; ++i) {
    if (name == "line" + std::to_string(i)) lines_[i - 1] = std::dynamic_pointer_cast<Label>(view);
    if (name == "bullet" + std::to_string(i)) bullets_[i - 1] = std::dynamic_pointer_cast<Label>(view);
  }
  if (name == "bottomView") bottomView_ = view;
  if (name == "bottomLabel") bottomLabel_ = std::dynamic_pointer_cast<Label>(view);
  if (name == "topLine") topLine_ = view;
  if (name == "bottomLine") bottomLine_ = view;
}

std::shared_ptr<SuperHeadCell> SuperHeadCell::create() {
  using namespace superstudentcell;
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<SuperHeadCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // One line of the notes' font gives the bullets' height.
  if (auto first = cell->line(1)) {
    first->setFont(plat::ui::Font::systemFontOfSize(13));
    // This text serves the measurement and is replaced in the loop below. The huge bounds keep it
    // from wrapping, so the result is the height of a single line.
    first->setText(tormi("become_teacher_sutdent_top1"));
    cell->bulletHeight_ = std::ceil(first->sizeThatFits({10000, 10000}).height);
  }
  if (auto l = cell->notesLabel()) l->setText(tormi("notes"));
  const char* keys[] = {"to_maintain_your_studying_group", "at_least_two_hours_streaming_lessons",
                        "every_vip_student_can_have"};
  for (int i = 1; i <= 3; ++i) {
    if (auto l = cell->line(i)) l->setText(tormi(keys[i - 1]));
  }
  if (auto l = cell->bottomLabel()) l->setText(tormi("please_remember_that_pollwyn_team"));
  // Comes last, because the heights depend on the texts and on `bulletHeight_` set above.
  cell->layOut();
  return cell;
}

// Works downwards with `y` as the next free position: the notes start at 12, and the first
// bulleted line at 12 + 28 = 40. On a 375 wide screen the lines have 375 - 30 - 22 = 323 for their
// text.
void SuperHeadCell::layOut() {
  using namespace superstudentcell;
  const double width = screenWidth();
  const double textWidth = width - 30 - kBulletWidth;
  double y = 12;
  if (auto notes = notesLabel()) {
    notes->setFrame({{15, y}, {width - 30, 20}});
    y += 28;
  }
  for (int i = 1; i <= 3; ++i) {
    auto l = line(i);
    auto b = bullet(i);
    if (!l || !b) continue;
    // A line is never lower than its bullet. If the bullet height is 16 and the text measures
    // 31.2, h is 32 and the next line starts 38 further down.
    const double h = std::max(std::ceil(l->sizeThatFits({textWidth, 10000}).height), bulletHeight_);
    b->setFrame({{15, y}, {kBulletWidth, bulletHeight_}});
    l->setFrame({{15 + kBulletWidth, y}, {textWidth, h}});
    y += h + 6;
  }
  auto view = bottomView();
  auto label = bottomLabel();
  if (view && label) {
    // Width and font size must stay equal to those of `bottomLabel`, or the measured height would
    // not fit the drawn text.
    const double textHeight = NSStringUtils::heightForWith(label->text(), width - 28, orange(),
                                                           plat::ui::Font::systemFontOfSize(12));
    // The panel adds 6 above and 6 below the text, so a text 30 high gives a panel of 42.
    view->setFrame({{0, y + 6}, {width, textHeight + 12}});
    label->setFrame({{14, 6}, {width - 28, textHeight}});
  }
  if (auto top = topLine_.lock()) top->setFrame({{0, 0}, {width, 0.5}});
  // rowHeight reads the panel's frame, so these two lines must follow its placement.
  if (auto bottom = bottomLine_.lock()) bottom->setFrame({{0, rowHeight() - 0.5}, {width, 0.5}});
  setFrame({{0, 0}, {width, rowHeight()}});
}

// The panel is the lowest view, so its bottom edge is the row's height; without a panel the result
// is 0.
double SuperHeadCell::rowHeight() const {
  auto view = bottomView();
  return view ? view->frame().maxY() : 0;
}
