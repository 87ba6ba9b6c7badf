/*
 * Builds and fills the table cell of one live entry: header, main picture, text and a bar with
 * three buttons. The views are made in code by buildCell, registered as if it were an interface
 * file, and handed over under names that bindOutlet matches to the cell's members. init registers
 * that builder before it loads the cell. setCellModel then puts the model's data into the views,
 * calls layout to stack them, and writes the resulting height back into the model. Button taps end
 * in callbacks that the cell's user may set.
 */
#include "app/live/MyLiveCell.h"

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

PLAT_RECORD_FIELDS(MyLiveModel, BaseModel, PLAT_FIELD(owner_uid), PLAT_FIELD(create_time), PLAT_FIELD(mainImage),
                   PLAT_FIELD(content), PLAT_FIELD(cellHeight))

namespace mylivecell {
namespace ui = plat::ui;

constexpr double kMargin = 8;
constexpr double kAvatarSide = 40;
constexpr double kHeaderHeight = 56;
constexpr double kBottomHeight = 40;
constexpr const char* kImageFolder = "user/image/";
constexpr const char* kHeadPlaceholder = "head";

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// Adds a text button over the full height of the bar. It has no action yet; buildCell connects it
// once the cell's outlets are listed.
std::shared_ptr<ui::Button> barButton(ui::View& bar, const char* title, double x, double width) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setFrame({{x, 0}, {width, kBottomHeight}});
  b->setTitle(title, ui::kControlStateNormal);
  b->setTitleColor(ui::Color::fromBytes(159, 159, 159), ui::kControlStateNormal);
  b->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  bar.addSubview(b);
  return b;
}

// Makes the view tree with first positions, each derived from the view above. At a width of 320
// the picture ends at 56 + 320 = 376, the text starts at 384 and the bar at 384 + 18 + 8 = 410.
// The cell height of 300 is provisional, since layout replaces it.
std::vector<std::shared_ptr<ui::View>> buildCell(ui::InterfaceFileLoad& load) {
  const double width = screenWidth();
  auto cell = std::make_shared<MyLiveCell>(ui::TableViewCellStyle::Default, MyLiveCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, 300}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  ui::View& content = *cell->contentView();
  auto avatar = std::make_shared<ui::ImageView>(ui::Rect{{kMargin, kMargin}, {kAvatarSide, kAvatarSide}});
  content.addSubview(avatar);
  auto nickname = std::make_shared<ui::Label>(ui::Rect{{kHeaderHeight, kMargin}, {width - 160, 20}});
  nickname->setFont(ui::Font::systemFontOfSize(15));
  nickname->setTextColor(ui::Color::fromBytes(90, 90, 90));
  content.addSubview(nickname);
  auto time = std::make_shared<ui::Label>(ui::Rect{{kHeaderHeight, 30}, {width - 160, 16}});
  time->setFont(ui::Font::systemFontOfSize(12));
  time->setTextColor(ui::Color::fromBytes(159, 159, 159));
  content.addSubview(time);
  auto main = std::make_shared<ui::ImageView>(ui::Rect{{0, kHeaderHeight}, {width, width}});
  main->setContentMode(ui::ContentMode::ScaleAspectFill);
  main->setClipsToBounds(true);
  content.addSubview(main);
  auto status = ui::Button::buttonWithType(ui::ButtonType::Custom);
  status->setFrame({{width - 70, kMargin}, {60, 24}});
  status->setBackgroundColor(ui::Color::fromBytes(231, 44, 72));
  status->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
  status->layer().setCornerRadius(12);
  content.addSubview(status);
  auto text = std::make_shared<ui::Label>(ui::Rect{{kMargin, main->frame().maxY() + kMargin}, {width - 2 * kMargin, 18}});
  text->setFont(ui::Font::systemFontOfSize(14));
  text->setTextColor(ui::Color::fromBytes(90, 90, 90));
  content.addSubview(text);
  auto bottom = std::make_shared<ui::View>(ui::Rect{{0, text->frame().maxY() + kMargin}, {width, kBottomHeight}});
  content.addSubview(bottom);
  const double third = width / 3;
  auto like = barButton(*bottom, "like", 0, third);
  auto chat = barButton(*bottom, "chat", third, third);
  auto more = barButton(*bottom, "more", 2 * third, third);
  auto line = std::make_shared<ui::View>(ui::Rect{{0, kBottomHeight - 1}, {width, 1}});
  line->setBackgroundColor(ui::Color::fromBytes(226, 226, 226));
  bottom->addSubview(line);
  // These names are the link to bindOutlet, which compares the same strings. A name changed on one
  // side only leaves its member unset, without any message.
  const std::vector<std::pair<const char*, std::shared_ptr<ui::View>>> outlets{
      {"avatarView", avatar}, {"nicknameLabel", nickname}, {"timeLabel", time},   {"mainView", main},
      {"statusBtn", status},  {"descriptionLabel", text},  {"likeBtn", like},     {"chatBtn", chat},
      {"optionBtn", more},    {"bottomV", bottom},         {"bottomLine", line}};
  for (const auto& [outlet, view] : outlets) load.outlet(outlet, view);
  // The buttons belong to the cell, so a strong pointer in their actions would form a cycle and
  // keep the cell alive for good.
  std::weak_ptr<MyLiveCell> weak = cell;
  auto wire = [&](const std::shared_ptr<ui::Button>& button, void (MyLiveCell::*action)()) {
    button->addTarget(
        cell.get(), [weak, action](ui::Control&) { if (auto self = weak.lock()) ((*self).*action)(); },
        ui::kControlEventTouchUpInside);
  };
  wire(like, &MyLiveCell::likeBtnClick);
  wire(chat, &MyLiveCell::chatBtnClick);
  wire(more, &MyLiveCell::optionBtnClick);
  return {cell};
}
}  // namespace mylivecell

void MyLiveCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, mylivecell::buildCell);
}

// Registers the builder first, since load looks it up by kInterfaceFile. The result can be null if
// loading fails, and callers must allow for that.
std::shared_ptr<MyLiveCell> MyLiveCell::init() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<MyLiveCell>(kInterfaceFile, nullptr);
  if (cell) cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  return cell;
}

// Each view is cast to the type its member needs. A view of another type gives null, which is why
// the code below tests every outlet before it uses it.
void MyLiveCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  namespace ui = plat::ui;
  auto label = [&] { return std::dynamic_pointer_cast<ui::Label>(view); };
  auto button = [&] { return std::dynamic_pointer_cast<ui::Button>(view); };
  auto image = [&] { return std::dynamic_pointer_cast<ui::ImageView>(view); };
  if (name == "avatarView") avatarView_ = image();
  if (name == "nicknameLabel") nicknameLabel_ = label();
  if (name == "timeLabel") timeLabel_ = label();
  if (name == "mainView") mainView_ = image();
  if (name == "statusBtn") statusBtn_ = button();
  if (name == "descriptionLabel") descriptionLabel_ = label();
  if (name == "likeBtn") likeBtn_ = button();
  if (name == "chatBtn") chatBtn_ = button();
  if (name == "optionBtn") optionBtn_ = button();
  if (name == "bottomV") bottomV_ = view;
  if (name == "bottomLine") bottomLine_ = view;
}

void MyLiveCell::awakeFromNib() {
  if (auto avatar = avatarView()) {
    // Half the width as radius turns the 40-point square into a circle of radius 20.
    avatar->layer().setCornerRadius(avatar->frame().size.width / 2);
    avatar->setClipsToBounds(true);
  }
  if (auto text = descriptionLabel()) {
    // Zero lines means no limit, so the text can wrap as far as layout's measurement needs. The 16
    // taken off the width is the margin of 8 on both sides.
    text->setNumberOfLines(0);
    text->setPreferredMaxLayoutWidth(mylivecell::screenWidth() - 16);
  }
  // Set before layout, which uses it for both the height and the position of the line.
  bottomLineHeight_ = 0.5;
  layout();
}

// Takes the time as text in milliseconds and compares calendar days, not a span of 24 hours. A
// time of today reads like 09:05; yesterday evening already gets the longer form, like 03-07
// 21:40. The year is not shown.
std::string MyLiveCell::timeText(const std::string& milliseconds) {
  const auto ms = static_cast<int64_t>(plat::text::doubleValue(milliseconds));
  const plat::WallTime when{std::chrono::milliseconds(ms)};
  const plat::DateFormatter day("yyyyMMdd");
  const bool today = day.stringFromDate(when) == day.stringFromDate(plat::Clock::current().wallNow());
  return plat::DateFormatter(today ? "HH:mm" : "MM-dd HH:mm").stringFromDate(when);
}

void MyLiveCell::setCellModel(const std::shared_ptr<MyLiveModel>& model) {
  namespace ui = plat::ui;
  using namespace mylivecell;
  cellModel_ = model;
  // A null model is stored too, but the views then keep what they showed before.
  if (!model) return;
  const std::string base = AppServerMgr::sharedInstance().getResUrl() + kImageFolder;
  // The user may be unknown. The name is then empty, and the avatar address is built from an empty
  // file name.
  auto user = UserMgr::sharedInstance().getUserInfoById(model->owner_uid);
  if (auto avatar = avatarView()) {
    plat::net::setImageWithURL(*avatar, base + NSStringUtils::getThumbnailImageURL(user ? user->avatar : ""),
                               ui::Image::imageNamed(kHeadPlaceholder));
  }
  if (auto nickname = nicknameLabel()) nickname->setText(user ? user->nickname : "");
  auto main = mainView();
  // Both an empty name and kNoPhoto count as no picture. The height chosen here takes effect in
  // layout further down.
  if (!model->mainImage.empty() && model->mainImage != MyLiveModel::kNoPhoto) {
    mainImageHieght_ = screenWidth();
    if (main) plat::net::setImageWithURL(*main, base + model->mainImage, ui::Image::imageNamed(kHeadPlaceholder));
  } else {
    mainImageHieght_ = kNoPictureHeight;
    if (auto status = statusBtn()) status->setHidden(true);
    // Removes the picture that an earlier model may have left in a reused cell.
    if (main) main->setImage(nullptr);
  }
  if (auto time = timeLabel()) time->setText(timeText(model->create_time));
  if (auto text = descriptionLabel()) text->setText(model->content);
  // Has to follow the text and the picture height, because it measures the one and uses the other.
  layout();
  // Read after layout, when the bar has its final place. At width 320 with a picture and a text 18
  // high, the bar runs from 410 to 450, so cellHeight becomes 450.
  if (auto bottom = bottomV()) model->cellHeight = bottom->frame().maxY();
}

// Stacks picture, text and bar from the header down, with y as the lower edge so far. A missing
// view leaves y unchanged, so the next one moves up into its place.
void MyLiveCell::layout() {
  namespace ui = plat::ui;
  using namespace mylivecell;
  const double width = screenWidth();
  double y = kHeaderHeight;
  if (auto main = mainView()) {
    main->setFrame({{0, y}, {width, mainImageHieght_}});
    y = main->frame().maxY();
  }
  if (auto text = descriptionLabel()) {
    // The height of 10000 is only a generous bound, so that the width alone decides how the text
    // wraps.
    const ui::Size fit = text->sizeThatFits({width - 2 * kMargin, 10000});
    text->setFrame({{kMargin, y + kMargin}, {width - 2 * kMargin, fit.height}});
    y = text->frame().maxY();
  }
  if (auto bottom = bottomV()) {
    bottom->setFrame({{0, y + kMargin}, {width, kBottomHeight}});
    // With a line height of 0.5 the line sits at 39.5, flush with the lower edge of the bar.
    if (auto line = bottomLine_.lock()) line->setFrame({{0, kBottomHeight - bottomLineHeight_}, {width, bottomLineHeight_}});
    ui::Rect f = frame();
    // The cell ends where the bar ends; without a bar its frame stays as it was.
    f.size.height = bottom->frame().maxY();
    setFrame(f);
  }
}

void MyLiveCell::chatBtnClick() {
  // The callback is optional, and a tap without one does nothing. The other two buttons follow the
  // same rule.
  if (chatOption_) chatOption_();
}

void MyLiveCell::likeBtnClick() {
  if (likeOption_) likeOption_();
}

void MyLiveCell::optionBtnClick() {
  if (moreOption_) moreOption_();
}
