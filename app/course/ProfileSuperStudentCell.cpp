/*
 * Builds the row's views in code, registers that builder under the interface file's name, and
 * fills the strip from a user's list. create loads the views, whose outlets arrive through
 * bindOutlet, and then attaches the taps. setModel rebuilds the strip on each call and decides
 * through `stripBecomes_` what a later tap on it reports to the delegate. setIsSelf has to come
 * before setModel, which reads the flag but is not run again by it.
 */
#include "app/course/ProfileSuperStudentCell.h"

#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/course/SuperStudentModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {
namespace profilesupercell {
namespace ui = plat::ui;
constexpr const char* kTable = "quilm";
constexpr double kCos45 = 0.70710678;
constexpr double kGap = 8;
constexpr double kStripTop = 40;
constexpr double kStripHeight = 40;
constexpr double kPlusSide = 30;
constexpr double kBadgeSide = 12;

// The outlet names must match those in bindOutlet, or the members stay empty. On a screen 375 wide
// the strip starts at 15 + 30 + 12 = 57 and is 375 - 57 - 15 = 303 wide, and the plus image is
// centred on it at y = 40 + 5.
std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<ProfileSuperStudentCell>(ui::TableViewCellStyle::Default,
                                                        ProfileSuperStudentCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, ProfileSuperStudentCell::kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto title = std::make_shared<ui::Label>(ui::Rect{{15, 10}, {width - 30, 20}});
  title->setFont(ui::Font::systemFontOfSize(15));
  title->setTextColor(ui::Color::fromBytes(90, 90, 90));
  auto plus = std::make_shared<ui::ImageView>(ui::Rect{{15, kStripTop + (kStripHeight - kPlusSide) / 2}, {kPlusSide, kPlusSide}});
  plus->setImage(ui::Image::imageNamed("add4"));
  // Image views ignore touches by default, and create puts a tap recognizer on this one.
  plus->setUserInteractionEnabled(true);
  const double stripLeft = 15 + kPlusSide + 12;
  auto strip = std::make_shared<ui::ScrollView>(ui::Rect{{stripLeft, kStripTop}, {width - stripLeft - 15, kStripHeight}});
  auto tip = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {width - stripLeft - 15, kStripHeight}});
  tip->setFont(ui::Font::systemFontOfSize(13));
  tip->setTextColor(ui::Color::fromBytes(159, 159, 159));
  content.addSubview(title);
  content.addSubview(plus);
  content.addSubview(strip);
  content.addSubview(tip);
  load.outlet("studentTitle", title);
  load.outlet("plusView", plus);
  load.outlet("studentView", strip);
  load.outlet("tipLabel", tip);
  return {cell};
}
}  // namespace profilesupercell
}  // namespace

void ProfileSuperStudentCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, profilesupercell::build);
}

std::shared_ptr<ProfileSuperStudentCell> ProfileSuperStudentCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<ProfileSuperStudentCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // The recognizers belong to the cell's own subviews, so capturing a shared_ptr here would make
  // the cell keep itself alive.
  ProfileSuperStudentCell* raw = cell.get();
  if (auto strip = cell->studentView()) {
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    // Kept from the built layout because setModel moves the strip and needs this edge to move it
    // back.
    cell->stripLeft_ = strip->frame().origin.x;
    strip->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [raw](plat::ui::GestureRecognizer&) { raw->stripTapped(); }));
  }
  if (auto plus = cell->plusView()) {
    plus->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>(
        [raw](plat::ui::GestureRecognizer&) { raw->plusTapped(); }));
  }
  if (auto tip = cell->tipLabel()) tip->setHidden(true);
  return cell;
}

// The members are weak, as the view tree owns the views. An outlet of an unexpected type leaves
// its member null, which the users of these getters check.
void ProfileSuperStudentCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "studentTitle") studentTitle_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "studentView") studentView_ = std::dynamic_pointer_cast<plat::ui::ScrollView>(view);
  if (name == "plusView") plusView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "tipLabel") tipLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

void ProfileSuperStudentCell::stripTapped() {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // The general tap is reported first, and the invitation follows it only when setModel left the
  // strip empty for a visitor.
  delegate->clickSuperStudentCell();
  if (stripBecomes_) delegate->clickBecomeSuperStudent();
}

void ProfileSuperStudentCell::plusTapped() {
  if (auto delegate = delegate_.lock()) delegate->clickBecomeSuperStudent();
}

void ProfileSuperStudentCell::setModel(const UserModel& user) {
  using namespace profilesupercell;
  namespace ui = plat::ui;
  auto strip = studentView();
  if (!strip) return;
  // Iterates over a copy, because removing a view changes the strip's own list of subviews.
  for (const auto& v : std::vector<std::shared_ptr<ui::View>>(strip->subviews())) v->removeFromSuperview();
  avatarURLs_.clear();
  stripBecomes_ = false;
  ui::Rect frame = strip->frame();
  // Only the left edge moves and the right one is held, so repeated calls do not drift. On a 375
  // wide screen the right edge stays at 360: the strip is 318 wide from 42 without the plus image,
  // or 303 wide from 57 with it.
  if (isSelf_ || user.is_thisTeacher_superstudent) {
    const double right = frame.maxX();
    frame = {{kSelfStripLeft, frame.origin.y}, {right - kSelfStripLeft, frame.height()}};
    if (auto plus = plusView()) plus->setHidden(true);
  } else {
    const double right = frame.maxX();
    frame = {{stripLeft_, frame.origin.y}, {right - stripLeft_, frame.height()}};
    if (auto plus = plusView()) plus->setHidden(false);
  }
  strip->setFrame(frame);
  auto tip = tipLabel();
  const double h = frame.height();
  const Json::Value& list = user.superstudentList;
  if (list.isArray() && !list.empty()) {
    if (tip) tip->setHidden(true);
    double right = 0;
    Json::ArrayIndex i = 0;
    for (const Json::Value& dic : list) {
      const SuperStudentModel entry = SuperStudentModel::fromDic(dic);
      // With a strip height of 40 the avatars start at 0, 48, 96 and so on.
      const double x = static_cast<double>(i++) * (h + kGap);
      auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{x, 0}, {h, h}});
      avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
      avatar->layer().setCornerRadius(h / 2);
      avatar->setClipsToBounds(true);
      const auto placeholder = ui::Image::imageNamed("head");
      if (entry.avatar.empty()) {
        avatar->setImage(placeholder);
        // The empty entry keeps the addresses in step with the avatars by index.
        avatarURLs_.push_back("");
      } else {
        avatarURLs_.push_back(ImageUtil::getFullPath(NSStringUtils::getThumbnailImageURL(entry.avatar)));
        plat::net::setImageWithURL(*avatar, avatarURLs_.back(), placeholder);
      }
      strip->addSubview(avatar);
      right = avatar->frame().maxX();
      if (entry.vip_status == 1) {
        auto badge = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {kBadgeSide, kBadgeSide}});
        badge->setImage(ui::Image::imageNamed("authority7"));
        const ui::Point c = avatar->frame().center();
        // Puts the mark on the circle's lower right edge, 45 degrees from the centre, then 2
        // points up. For h = 40 the offset is 40 * 0.7071 / 2 = 14.1, so the first avatar's mark
        // is centred near (34.1, 32.1).
        badge->setCenter({c.x + h * kCos45 / 2, c.y + h * kCos45 / 2 - 2});
        strip->addSubview(badge);
      }
    }
    // The width ends at the last avatar, 136 for three of them at height 40; a height of 0 leaves
    // nothing to scroll vertically.
    strip->setContentSize({right, 0});
    return;
  }
  strip->setContentSize({0, 0});
  if (tip) {
    tip->setHidden(false);
    // Strip and tip share a parent, so the strip's adjusted frame can be used as it is.
    tip->setFrame(frame);
    tip->setText(LangUtil::langForKey(isSelf_ ? "do_not_havevip_students_yet" : "become_teacher_first_vip_student",
                                      kTable));
  }
  stripBecomes_ = !isSelf_;
}
