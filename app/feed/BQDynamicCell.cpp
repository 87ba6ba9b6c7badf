/*
 * Builds a feed row once, as a column of stacked views, and refills it for one post after another.
 * setModel first runs setHeigetWithModel, which hides the optional parts, shows those this post
 * needs and has layoutColumn stack them; then it fills in words, pictures and author.
 * heightForContent runs that same layout on a prototype, so measured and shown heights agree.
 * Touches act on model_ and reach the host through its blocks or a pushed screen. Answers can
 * arrive after the row was reused, so the author, follow and praise handlers compare the post
 * before changing views.
 */
#include "app/feed/BQDynamicCell.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/IMMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BaseViewController.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/TipsUtil.h"
#include "app/core/ToolObject.h"
#include "app/core/shareView.h"
#include "app/feed/BQDynamicDetailViewController.h"
#include "app/feed/BQDynamicListViewController.h"
#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQDynamicStatusView.h"
#include "app/feed/BQHomeLiveStatusBtn.h"
#include "app/feed/BQLoveView.h"
#include "app/feed/BQMyDynamicListViewController.h"
#include "app/feed/DynamicMgr.h"
#include "app/feed/FeedTexts.h"
#include "app/feed/NoteDetailViewController.h"
#include "app/feed/NoteModel.h"
#include "app/home/follow/FollowMgr.h"
#include "app/live/LiveUtil.h"
#include "app/ui/BQAVPlayerMp4View.h"
#include "app/ui/BQHeadView.h"
#include "app/ui/BQImageBrowserView.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ReportUtil.h"
#include "app/viewcontroller/live/AVpair/AVPairUtil.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace dynamiccell {
namespace ui = plat::ui;

// Values of action_type, which choose the words of the title line in setModel; kCompactAction also
// cuts the row down to its title and author bar.
constexpr int32_t kCompactAction = 5;
constexpr int32_t kPraisedAction = 2;
constexpr int32_t kLookedAction = 3;
constexpr int32_t kRecommendAction = 4;
// These tags double as indexes of kFooterImages and of the button array in initViews, and as the
// multiple of a third of the width where a button starts; they must stay 0, 1 and 2.
constexpr int64_t kPraiseTag = 0;
constexpr int64_t kCommentTag = 1;
constexpr int64_t kMoreTag = 2;
// Positions in the list of titles showMoreSheet passes. The click handler reads the same numbers
// whether or not the courseware entry was taken out.
constexpr int64_t kCoursewareEntry = 0;
constexpr int64_t kShareEntry = 1;
constexpr int64_t kLastEntry = 2;
constexpr int32_t kPlaybackStatus = 2;
constexpr int64_t kReportPost = 3;
// Answers of the teacher's online status.
constexpr int64_t kTeacherOnline = 1;
constexpr int64_t kTeacherBusy = 5;
constexpr int64_t kTeacherOffline = 9;
constexpr const char* kTeacherType = "2";

constexpr const char* kNameColour = "#F2AD2E";
constexpr const char* kFooterTitleColour = "#9F9F9F";
constexpr const char* kLineColour = "#F2F2F2";
constexpr const char* kCallColour = "#00B87E";
constexpr const char* kHeadImage = "head";
constexpr const char* kPostPlaceholder = "home_default";
constexpr const char* kFollowImage = "follow2";
constexpr const char* kPlayImage = "home_playVideo";
constexpr const char* kPhoneImage = "phone3";
constexpr const char* kPraiseImage = "praise";
constexpr const char* kPraisedImage = "praise2";
constexpr const char* kFooterImages[] = {"praise", "comments", "point2"};
constexpr const char* kImageFolder = "user/image/";

// Keys of the feed's table.
constexpr const char* kPraisedKey = "praised";
constexpr const char* kLookedKey = "lookToo";
constexpr const char* kRecommendKey = "recommend";
constexpr const char* kFollowedKey = "Attention";
constexpr const char* kCallHintKey = "hintHeader";
constexpr const char* kCallKey = "callWill";
constexpr const char* kPlayingKey = "playing";
constexpr const char* kPlaybackKey = "backplay";
constexpr const char* kFollowSuccessKey = "followSuccess";
constexpr const char* kBusyKey = "您当前在忙碌状态，不能呼叫老师";
constexpr const char* kTeacherBusyKey = "tip_teacher_busy";
constexpr const char* kTeacherOfflineKey = "tip_teacher_offline";
constexpr const char* kLiveShareKey = "DynamicLiving";
constexpr const char* kOfferShareKey = "DynamicOneToOne";
constexpr const char* kCancelKey = "cancel";
constexpr const char* kCoursewareKey = "courseware";
constexpr const char* kShareKey = "share";
constexpr const char* kReportKey = "report";
constexpr const char* kDeleteKey = "delete";
constexpr const char* kConfirmDeleteKey = "okdelete";
constexpr const char* kDeletedKey = "deleteSuccess";
constexpr const char* kReportedKey = "report_success";
// What a called teacher hears when the call could not reach them.
constexpr const char* kCallOfflineMessage = "call_offline_teacher_send_msg";
constexpr const char* kStatusFailedReport = "获取老师在线状态失败： 失败提示： %@";

constexpr double kNameX = 110;
constexpr double kNameY = 15;
// Taken off the screen's width to give the name's width: at 375 the name is 195 wide and runs from
// x 110 to 305, which leaves 70 at the right for the follow button.
constexpr double kNameRightRoom = 180;
constexpr double kTimeGap = 5;
constexpr double kFollowExtra = 24;
constexpr double kStatusInset = 10;
constexpr double kStatusTop = 15;
constexpr double kCallGap = 5;
constexpr double kCallExtraWidth = 15;
constexpr double kCallExtraHeight = 4;
constexpr double kCallTitleInset = 5;
constexpr double kCallCorner = 4;
constexpr double kFooterButtonY = 10;
constexpr double kFooterButtonHeight = 45;
constexpr double kFooterTitleInset = 5;
constexpr double kArrivalSeconds = 1;
constexpr double kArrivalDrop = 100;
constexpr double kArrivalRise = 80;
constexpr double kArrivalStartScale = 0.4;
constexpr double kArrivalMidScale = 0.8;

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

using feedtexts::colour;
using feedtexts::text;

ui::Image::Ptr picture(const char* name) { return ui::Image::imageNamed(name); }

void toast(const std::string& message) { ui::Toast::tip(message); }

ui::Window* keyWindow() { return ui::Application::sharedApplication().keyWindow(); }

// The three parts are joined as they are, so the resource address has to bring its own closing
// slash.
std::string storedPicture(const std::string& name) {
  return AppServerMgr::sharedInstance().getResUrl() + kImageFolder + name;
}
}  // namespace dynamiccell

BQDynamicCell::BQDynamicCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : BaseTableViewCell(style, reuseIdentifier) {
  setBackgroundColor(plat::ui::Color::whiteColor());
  setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  // The views come before the registrations, because both notification handlers change them.
  initViews();
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification&) { updateViewForLanguage(); }, "LANGUAGE_UPDATE");
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { datachance(n); }, kAttentionChangeNotification);
}

// The registered handlers hold a bare this, so they must be gone before the cell is.
BQDynamicCell::~BQDynamicCell() { NotificationUtil::removeObserver(this); }

// Works only once a shared_ptr owns the cell, so it cannot be used from the constructor.
std::shared_ptr<BQDynamicCell> BQDynamicCell::self() {
  return std::static_pointer_cast<BQDynamicCell>(shared_from_this());
}

// The order in which parts are added to contView_ is their order down the row, and layoutColumn
// gives them their real y later; the zero origins here are placeholders. lineView_ has to stay
// last and visible, since heightForContent takes its bottom edge as the height of the row.
void BQDynamicCell::initViews() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  const double width = screenWidth();
  contView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, 0}});
  contView_->setBackgroundColor(ui::Color::whiteColor());
  contentView()->addSubview(contView_);

  titleView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kTitleHeight}});
  titleName_ = std::make_shared<ui::Label>(ui::Rect{{kTextInset, 0}, {width - 2 * kTextInset, kTitleHeight}});
  titleName_->setFont(ui::Font::systemFontOfSize(14));
  titleView_->addSubview(titleName_);
  contView_->addSubview(titleView_);

  midView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, width + kTopBarHeight}});
  midView_->setClipsToBounds(true);
  topName_ = std::make_shared<ui::Label>(ui::Rect{{kNameX, kNameY}, {width - kNameRightRoom, 0}});
  topName_->setFont(ui::Font::systemFontOfSize(16));
  // The height comes from the font, so the font is set first; the time label below is then placed
  // from this label's bottom edge.
  topName_->setFrame({topName_->frame().origin, {width - kNameRightRoom, topName_->font().lineHeight()}});
  midView_->addSubview(topName_);
  topTime_ = std::make_shared<ui::Label>(
      ui::Rect{{kNameX, topName_->frame().maxY() + kTimeGap}, {width - kNameRightRoom, 0}});
  topTime_->setFont(ui::Font::systemFontOfSize(12));
  topTime_->setTextColor(colour(kFooterTitleColour));
  topTime_->setFrame({topTime_->frame().origin, {width - kNameRightRoom, topTime_->font().lineHeight()}});
  midView_->addSubview(topTime_);
  auto follow = picture(kFollowImage);
  // The button is as wide as its picture plus 24; without the picture it keeps those 24 and stays
  // touchable.
  const double followWidth = (follow ? follow->size().width : 0) + kFollowExtra;
  btnGZ_ = std::make_shared<ui::Button>(ui::Rect{{width - followWidth, 0}, {followWidth, kTopBarHeight}});
  btnGZ_->setImage(follow, ui::kControlStateNormal);
  btnGZ_->addTarget(this, [this](ui::Control&) { gzClick(); }, ui::kControlEventTouchUpInside);
  midView_->addSubview(btnGZ_);

  mainImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, kTopBarHeight}, {width, width}});
  mainImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  mainImageView_->setClipsToBounds(true);
  mainImageView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { mainPressed(); }));
  midView_->addSubview(mainImageView_);
  auto play = picture(kPlayImage);
  const ui::Size playSize = play ? play->size() : ui::Size{};
  // Centred in mainImageView_'s own coordinates, which are a square of the screen's width; it is a
  // child of that view and so disappears with it.
  playImageView_ = std::make_shared<ui::ImageView>(
      ui::Rect{{(width - playSize.width) / 2, (width - playSize.height) / 2}, playSize});
  playImageView_->setImage(play);
  mainImageView_->addSubview(playImageView_);

  playingBtn_ = createPlayingBtnWithFrame({{kAvatarInset, kTopBarHeight + kStatusTop}, {0, 0}});
  midView_->addSubview(playingBtn_);
  dynamicStatusView_ = std::make_shared<BQDynamicStatusView>();
  midView_->addSubview(dynamicStatusView_);

  // Added last to midView_, so it is drawn over the picture and the status views where they
  // overlap.
  headImageView_ = std::make_shared<BQHeadView>(ui::Rect{{kAvatarInset, kAvatarInset}, {kAvatarSide, kAvatarSide}});
  headImageView_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { bubblePressed(); }));
  midView_->addSubview(headImageView_);
  contView_->addSubview(midView_);

  oneToOneView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kCallRowHeight}});
  callHint_ = std::make_shared<ui::Label>();
  callHint_->setFont(ui::Font::systemFontOfSize(kTextFontSize));
  oneToOneView_->addSubview(callHint_);
  callBtn_ = createCallBtnWithFrame({{0, 0}, {0, 0}});
  oneToOneView_->addSubview(callBtn_);
  contView_->addSubview(oneToOneView_);
  fitCallBtn();

  mainContentTopView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kSpacerHeight}});
  contView_->addSubview(mainContentTopView_);
  mainContent_ = std::make_shared<ui::Label>(ui::Rect{{kTextInset, 0}, {width - 2 * kTextInset, 0}});
  mainContent_->setFont(ui::Font::systemFontOfSize(kTextFontSize));
  mainContent_->setNumberOfLines(0);
  contView_->addSubview(mainContent_);

  footView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kFooterHeight}});
  const double third = width / 3;
  // Pointers to the members, so the loop can store each new button in the field that its tag
  // stands for.
  std::shared_ptr<ui::Button>* buttons[] = {&btnPraise_, &btnComment_, &btnMore_};
  for (int64_t tag = kPraiseTag; tag <= kMoreTag; ++tag) {
    auto button = std::make_shared<ui::Button>(ui::Rect{{third * tag, kFooterButtonY}, {third, kFooterButtonHeight}});
    button->setTag(tag);
    button->setImage(picture(kFooterImages[tag]), ui::kControlStateNormal);
    button->setTitleColor(colour(kFooterTitleColour), ui::kControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
    button->setTitleEdgeInsets({0, kFooterTitleInset, 0, 0});
    button->addTarget(this, [this](ui::Control& c) { btnClick(static_cast<ui::Button&>(c)); },
                      ui::kControlEventTouchUpInside);
    footView_->addSubview(button);
    *buttons[tag] = button;
  }
  // Gives the praise button a second look, which setSelected switches to; the other two buttons
  // have just one.
  btnPraise_->setImage(picture(kPraisedImage), ui::kControlStateSelected);
  contView_->addSubview(footView_);

  lineView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kSeparatorHeight}});
  lineView_->setBackgroundColor(colour(kLineColour));
  contView_->addSubview(lineView_);
}

std::shared_ptr<plat::ui::Button> BQDynamicCell::createCallBtnWithFrame(const plat::ui::Rect& frame) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  auto button = std::make_shared<ui::Button>(frame);
  button->setBackgroundImage(ImageUtil::createImageWithColor(colour(kCallColour)), ui::kControlStateNormal);
  button->layer().setCornerRadius(kCallCorner);
  // The green is a background image, which would show square corners past the rounded layer
  // without clipping.
  button->setClipsToBounds(true);
  button->setTintColor(ui::Color::whiteColor());
  button->setTitleColor(ui::Color::whiteColor(), ui::kControlStateNormal);
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  button->setImage(picture(kPhoneImage), ui::kControlStateNormal);
  button->setTitleEdgeInsets({0, kCallTitleInset, 0, 0});
  button->addTarget(this, [this](ui::Control&) { callClick(); }, ui::kControlEventTouchUpInside);
  return button;
}

// Lays out the hint and the call button from the current words. It runs when the row is built and
// again on a language change, so it must give the same result however often it is called.
void BQDynamicCell::fitCallBtn() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  callHint_->setText(text(kCallHintKey));
  callHint_->sizeToFit();
  callHint_->setFrame({{kTextInset, (kCallRowHeight - callHint_->frame().height()) / 2}, callHint_->frame().size});
  callBtn_->setTitle(text(kCallKey), ui::kControlStateNormal);
  // The title inset of the previous run is cleared before fitting, so that it cannot affect the
  // measured size; it is put back at the end.
  callBtn_->setTitleEdgeInsets({0, 0, 0, 0});
  callBtn_->sizeToFit();
  const ui::Size fitted = callBtn_->frame().size;
  // The extra width makes room for the inset between icon and title: a fitted 60 by 24 becomes 75
  // by 28.
  const ui::Size size{fitted.width + kCallExtraWidth, fitted.height + kCallExtraHeight};
  callBtn_->setFrame({{callHint_->frame().maxX() + kCallGap, (kCallRowHeight - size.height) / 2}, size});
  callBtn_->setTitleEdgeInsets({0, kCallTitleInset, 0, 0});
}

std::shared_ptr<BQHomeLiveStatusBtn> BQDynamicCell::createPlayingBtnWithFrame(const plat::ui::Rect& frame) {
  auto button = std::make_shared<BQHomeLiveStatusBtn>();
  button->setFrame(frame);
  // A live course's state shows in the status view alone.
  button->setHidden(true);
  button->setUserInteractionEnabled(false);
  return button;
}

void BQDynamicCell::setplayingBtnWhthText(const std::string& title) {
  playingBtn_->setTitle(title, plat::ui::kControlStateNormal);
}

double BQDynamicCell::heightForContent(const BQDynamicModel& model) {
  // Made once and never released (nor shown): its column gives every
  // row's height.
  static const std::shared_ptr<BQDynamicCell>& prototype =
      *new std::shared_ptr<BQDynamicCell>(std::make_shared<BQDynamicCell>(plat::ui::TableViewCellStyle::Default, "cell"));
  // Runs just the layout half of setModel, so measuring loads no picture, asks for no user and
  // leaves the model as it is. The bottom of the last part is the height, as that part is never
  // hidden.
  prototype->setHeigetWithModel(model);
  const auto& parts = prototype->contView_->subviews();
  return parts.empty() ? 0 : parts.back()->frame().maxY();
}

// Decides which parts this post shows and how tall the variable ones are. setModel relies on it to
// undo what the previous post left visible, and heightForContent on it to measure, so anything
// that changes the row's height belongs here.
void BQDynamicCell::setHeigetWithModel(const BQDynamicModel& model) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  const double width = screenWidth();
  // Everything optional is hidden first; what the code below, or later setModel, does not show
  // again stays hidden. A new optional part needs a place in this list, or a reused row may keep
  // it from another post.
  for (ui::View* part : {static_cast<ui::View*>(dynamicStatusView_.get()), titleView_.get(),
                         static_cast<ui::View*>(mainImageView_.get()), mainContentTopView_.get(), oneToOneView_.get(),
                         footView_.get(), static_cast<ui::View*>(playingBtn_.get()),
                         static_cast<ui::View*>(btnGZ_.get()), static_cast<ui::View*>(playImageView_.get())}) {
    part->setHidden(true);
  }
  headImageView_->vImageView()->setHidden(true);
  headImageView_->vipImageView()->setHidden(true);
  // Off by default; setModel turns it on for the kinds of post whose picture can be opened.
  mainImageView_->setUserInteractionEnabled(false);
  if (model.action_type == kCompactAction) {
    titleView_->setHidden(false);
    mainContent_->setHidden(true);
    // midView_ clips its content, so shrinking it to the avatar's bottom plus the inset removes
    // the picture area. The footer, spacer and call row stay hidden from the loop above.
    midView_->setFrame({midView_->frame().origin, {width, headImageView_->frame().maxY() + kAvatarInset}});
    layoutColumn();
    return;
  }
  // Put back in full because the cell may last have shown a compact row.
  midView_->setFrame({midView_->frame().origin, {width, width + kTopBarHeight}});
  mainContentTopView_->setHidden(false);
  footView_->setHidden(false);
  mainImageView_->setHidden(false);
  titleView_->setHidden(model.action_type == kDynamicOwnAction);
  if (model.data_type == kDynamicOneToOneOffer) {
    // The call row takes the place of the spacer above the text.
    oneToOneView_->setHidden(false);
    mainContentTopView_->setHidden(true);
  }
  if (model.data_type == kDynamicLiveCourse) dynamicStatusView_->setHidden(false);
  mainContent_->setText(model.msg);
  const double textWidth = width - 2 * kTextInset;
  // The width is fixed and the height left open, so the text wraps as it does in the label, which
  // has no limit on its lines.
  const double textHeight =
      ui::measureText(model.msg, mainContent_->font(), {textWidth, ui::kUnboundedWidth}).height;
  mainContent_->setFrame({mainContent_->frame().origin, {textWidth, textHeight}});
  // A post without words gives up its place in the column, so the footer moves up.
  mainContent_->setHidden(model.msg.empty());
  layoutColumn();
}

// Stacks the visible parts from the top, keeping x and size, and makes the column as tall as they
// need. Hidden parts are skipped and keep an old frame: parts 40 and 435 high with a hidden one
// between them land at y 0 and 40, and the column ends at 475. Sizes must therefore be final
// before this runs.
void BQDynamicCell::layoutColumn() {
  double y = 0;
  for (const auto& part : contView_->subviews()) {
    if (part->isHidden()) continue;
    part->setFrame({{part->frame().origin.x, y}, part->frame().size});
    y = part->frame().maxY();
  }
  contView_->setFrame({contView_->frame().origin, {contView_->frame().width(), y}});
}

// Sets the title line with its first part in the accent colour. The pattern puts the name at the
// very start, which is why the coloured range can begin at 0.
void BQDynamicCell::setTitleName(const std::string& name, const std::string& content) {
  namespace ui = plat::ui;
  ui::TextAttributes plain;
  plain.font = titleName_->font();
  plain.foregroundColor = titleName_->textColor();
  ui::AttributedString words(LangUtil::fill("%@ %@", {name, content}), plain);
  ui::TextAttributes leading;
  leading.foregroundColor = dynamiccell::colour(dynamiccell::kNameColour);
  // Attributed ranges count UTF-16 units, not bytes: a name of three Chinese characters counts 3
  // though it takes 9 bytes in UTF-8, and an emoji outside the basic plane counts 2.
  words.addAttributes(leading, {0, plat::text::utf16Length(name)});
  titleName_->setAttributedText(words);
}

// A count of zero or less shows the icon without a number.
void BQDynamicCell::setCountTitle(plat::ui::Button& button, int64_t count) const {
  button.setTitle(count > 0 ? plat::text::format("%lld", static_cast<long long>(count)) : std::string(),
                  plat::ui::kControlStateNormal);
}

void BQDynamicCell::setModel(std::shared_ptr<BQDynamicModel> model) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  model_ = std::move(model);
  // The author belongs to the previous post; openCourseware falls back to the post's own fields
  // until the new one is known.
  user_.reset();
  if (!model_) return;
  BQDynamicModel& post = *model_;
  // Must come before the rest: it hides parts that the steps below show again, and it sets the
  // frames they read.
  setHeigetWithModel(post);
  btnPraise_->setSelected(post.is_praised);

  switch (post.action_type) {
    case kDynamicOwnAction:
      break;
    case kPraisedAction:
      setTitleName(post.rel_nickname, text(kPraisedKey));
      break;
    case kLookedAction:
      setTitleName(post.rel_nickname, text(kLookedKey));
      break;
    case kRecommendAction:
      setTitleName(text(kRecommendKey), std::string());
      break;
    case kCompactAction:
      setTitleName(post.rel_nickname, text(kFollowedKey));
      break;
    default:
      break;
  }
  setCountTitle(*btnPraise_, post.praise_count);
  setCountTitle(*btnComment_, post.comment_count);

  if (post.live_status == 0 || post.live_status == 1) {
    setplayingBtnWhthText(text(kPlayingKey));
  } else if (post.live_status == kPlaybackStatus) {
    setplayingBtnWhthText(text(kPlaybackKey));
  }
  playingBtn_->setHidden(true);

  // A post opens on a tap and carries the play sign if it has a video. A live course opens too. An
  // offer shows one shared picture and stays untouchable, as the layout left it.
  switch (post.data_type) {
    case kDynamicPost:
      loadImage();
      mainImageView_->setUserInteractionEnabled(true);
      playImageView_->setHidden(post.video.empty());
      break;
    case kDynamicOneToOneOffer:
      plat::net::setImageWithURL(*mainImageView_, AppServerMgr::sharedInstance().getResUrl() + kOneToOneOfferImage,
                                 picture(kPostPlaceholder));
      break;
    case kDynamicLiveCourse:
      loadImage();
      mainImageView_->setUserInteractionEnabled(true);
      break;
    default:
      break;
  }

  dynamicStatusView_->setModel(model_);
  // Read after the view has its model, so that any size the model gives it counts. It is aligned
  // to the right: in a bar 375 wide, a status 80 wide starts at x 285, 15 below the picture's top.
  const ui::Rect status = dynamicStatusView_->frame();
  dynamicStatusView_->setFrame(
      {{midView_->frame().width() - kStatusInset - status.width(), mainImageView_->frame().origin.y + kStatusTop},
       status.size});
  topTime_->setText(TimeUtil::getMyDateTimestamp(post.create_time));

  // Such a post brings its author along, so no lookup is made. Returning here also skips the
  // follow button and the arrival animation.
  if (post.isFine) {
    showAuthor(post.avatar, post.nickname, post.user_type, post.vip_status, post.had_superstudent_qualify);
    dynamicStatusView_->setHidden(false);
    btnGZ_->setHidden(true);
    return;
  }
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  // Kept by the handler to tell whether the cell still shows the post the question was asked for.
  const std::shared_ptr<BQDynamicModel> shown = model_;
  UserMgr::sharedInstance().getUserWithUid(post.content_owner_uid, [weak, shown](const std::shared_ptr<UserModel>& user) {
    auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
    // A reused cell shows another post by now.
    if (!cell || !user || cell->model_ != shown) return;
    cell->user_ = user;
    cell->showAuthor(user->avatar, user->nickname, user->user_type, user->vip_status, user->had_superstudent_qualify);
    // The layout hid the follow button, so it appears at the earliest with this answer, and just
    // on the home list for another user's post whose author is not yet followed.
    cell->btnGZ_->setHidden(shown->is_notice || cell->isOwnPost() || cell->type_ != kTypeHome);
  });
  // The flag is cleared in the model itself, so scrolling the row away and back does not play the
  // arrival again. A picture the model already holds replaces the one being loaded.
  if (post.is_new) {
    post.is_new = false;
    if (post.imageData) mainImageView_->setImage(post.imageData);
    playArrival();
  }
}

// Fills the author bar from plain values, so that setModel can feed it from the post or from the
// looked-up user. The first badge needs both a teacher and a vip status of 1; the second depends
// on the student flag alone.
void BQDynamicCell::showAuthor(const std::string& avatar, const std::string& nickname, const std::string& userType,
                               int32_t vipStatus, bool superStudent) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  ImageUtil::showThumbnail(*headImageView_->imageView(), avatar, picture(kHeadImage));
  topName_->setText(nickname);
  headImageView_->vImageView()->setHidden(!(userType == kTeacherType && vipStatus == 1));
  headImageView_->vipImageView()->setHidden(!superStudent);
}

// The row enters from 100 points below at 0.4 of its size, rises in the first half second to 80
// above its place at 0.8, and settles in the second half. It moves by transform, so the frames set
// by layoutColumn stay untouched; the blocks hold the column, not the cell.
void BQDynamicCell::playArrival() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  auto column = contView_;
  column->setTransform(ui::AffineTransform::makeTranslation(0, kArrivalDrop).scaled(kArrivalStartScale,
                                                                                     kArrivalStartScale));
  ui::View::animateKeyframesWithDuration(kArrivalSeconds, 0, ui::kAnimationOptionNone, [column] {
    ui::View::addKeyframeWithRelativeStartTime(0, 0.5, [column] {
      column->setTransform(
          ui::AffineTransform::makeTranslation(0, -kArrivalRise).scaled(kArrivalMidScale, kArrivalMidScale));
    });
    ui::View::addKeyframeWithRelativeStartTime(0.5, 0.5,
                                               [column] { column->setTransform(ui::AffineTransform::identity()); });
  });
}

void BQDynamicCell::loadImage() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  if (!model_) return;
  // A post without a picture (a course without one) keeps the placeholder
  // and asks for nothing.
  if (model_->image.empty()) {
    // A load begun for the previous post could otherwise finish late and cover the placeholder.
    plat::net::cancelCurrentImageLoad(*mainImageView_);
    mainImageView_->setImage(picture(kPostPlaceholder));
    return;
  }
  const std::string full = storedPicture(model_->image);
  std::weak_ptr<ui::View> weakView = mainImageView_;
  // Loads in two steps: the small picture first, then the full one with the small one as its
  // placeholder, so the row does not fall back to the stock picture in between. If the full
  // picture fails, the thumbnail stays; if both fail, the stock picture is set.
  plat::net::setImageWithURL(
      *mainImageView_, storedPicture(NSStringUtils::getThumbnailImageURL(model_->image)), picture(kPostPlaceholder),
      0, {}, [weakView, full](ui::Image::Ptr thumbnail, const plat::net::ImageResult&) {
        auto view = std::static_pointer_cast<ui::ImageView>(weakView.lock());
        if (!view) return;
        plat::net::setImageWithURL(*view, full, thumbnail ? thumbnail : picture(kPostPlaceholder), 0, {},
                                   [weakView, thumbnail](ui::Image::Ptr image, const plat::net::ImageResult&) {
                                     auto shown = std::static_pointer_cast<ui::ImageView>(weakView.lock());
                                     if (shown && !image && !thumbnail) shown->setImage(picture(kPostPlaceholder));
                                   });
      });
}

// The ids are compared as numbers, so "042" and "42" are the same user. Empty ids are ruled out
// first: a missing author or a signed-out user matches nobody.
bool BQDynamicCell::isOwnPost() const {
  const std::string own = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  return model_ && !own.empty() && !model_->content_owner_uid.empty() &&
         plat::text::integerValue(model_->content_owner_uid) == plat::text::integerValue(own);
}

// The screen to open others from: baseVC_ if it is still there, else vc_. Both are weak, so the
// answer may be null.
std::shared_ptr<plat::ui::ViewController> BQDynamicCell::pushTarget() const {
  if (auto base = baseVC_.lock()) return base;
  return vc_.lock();
}

void BQDynamicCell::push(const std::shared_ptr<plat::ui::ViewController>& screen) const {
  auto target = pushTarget();
  if (!target) return;
  // Screens of the app's own base class push through their own method; another kind of screen uses
  // its navigation controller, and without one nothing opens.
  if (auto base = std::dynamic_pointer_cast<BaseViewController>(target)) {
    base->pushViewController(screen, true);
  } else if (auto nav = target->navigationController()) {
    nav->pushViewController(screen, true);
  }
}

// ---- Touches ----

void BQDynamicCell::bubblePressed() {
  auto host = vc_.lock();
  // On a user's page the avatar does nothing; elsewhere it opens the page of the post's author.
  if (!host || type_ == kTypeUserPage || !model_) return;
  if (auto nav = host->navigationController()) UserUtil::sharedInstance().goUserIndexWithVc(*nav, model_->content_owner_uid);
}

void BQDynamicCell::mainPressed() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  // The host is told first, even when the row has no post or the tap opens nothing.
  if (mainImageBlock_) mainImageBlock_();
  if (!model_) return;
  ui::Window* window = keyWindow();
  if (model_->data_type == kDynamicPost && window) {
    // The video goes before the picture: a post with both plays, with the picture now on the row
    // as its still.
    if (!model_->video.empty()) {
      auto player = BQAVPlayerMp4View::initWithFrame(window->bounds());
      player->imageView()->setImage(mainImageView_->image());
      window->addSubview(player);
      player->playWithName(model_->video);
      return;
    }
    // The null target asks for window coordinates, the space the browser is added in, so it knows
    // where on the screen the picture was.
    const ui::Rect from = mainImageView_->convertRectToView(mainImageView_->bounds(), nullptr);
    auto browser = BQImageBrowserView::initWithThumbnail(mainImageView_->image(), storedPicture(model_->image), from);
    window->addSubview(browser);
    return;
  }
  if (model_->data_type == kDynamicLiveCourse) {
    if (!vc_.lock()) return;
    LiveUtil::sharedInstance().onCourseClickWithCourseID(model_->record_id, pushTarget().get(), false);
  }
}

// Follows the post's author. The author and the post are captured at the tap, because the row may
// show another post when the answer comes.
void BQDynamicCell::gzClick() {
  using namespace dynamiccell;
  if (!model_) return;
  const std::string author = model_->content_owner_uid;
  std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
  const std::shared_ptr<BQDynamicModel> post = model_;
  FollowMgr::sharedInstance().addFollowById(
      author,
      [weak, post, author](const Json::Value&) {
        // The cached profile, the user store and the post are updated even if the cell is gone.
        // The button is hidden only while the cell still shows this post, whereas the host's
        // reload runs whenever the cell is alive.
        if (auto profile = UserMgr::sharedInstance().getUserInfoById(author)) profile->notice_status = 1;
        UserMgr::sharedInstance().updataUserInfoWithUid(author, 1);
        post->is_notice = true;
        auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
        if (cell && cell->model_ == post) cell->btnGZ_->setHidden(true);
        toast(text(kFollowSuccessKey));
        if (cell && cell->reloadFthDataBlock_) cell->reloadFthDataBlock_();
      },
      [](const std::string& message) { toast(message); });
}

void BQDynamicCell::callClick() {
  using namespace dynamiccell;
  // Checked on the device before the server is asked, as a user already in a call cannot start
  // another.
  if (DeviceMgr::sharedInstance().getIsBusy()) {
    TipsUtil::showUpWithText(text(kBusyKey));
    return;
  }
  if (!model_) return;
  const std::string author = model_->content_owner_uid;
  const std::string className = this->className();
  // The handlers capture strings and not the cell, so the call goes through to the right teacher
  // even if the row is reused meanwhile.
  UserMgr::sharedInstance().getOnlineStatusForSinglelive(
      author,
      [author](const Json::Value& status) {
        // Going through text accepts the status as a JSON number or as a string: 5 and "5" both
        // mean busy.
        const int64_t value = plat::text::integerValue(plat::json::textForm(status));
        if (value == kTeacherOnline) {
          AVPairUtil::sharedInstance().goAVPairWithmodel(UserMgr::sharedInstance().getUserInfoById(author), {}, {});
          return;
        }
        // Busy and offline each give a tip and send the teacher a message; a status outside the
        // three known ones ends here in silence.
        if (value != kTeacherBusy && value != kTeacherOffline) return;
        TipsUtil::showUpWithText(text(value == kTeacherBusy ? kTeacherBusyKey : kTeacherOfflineKey));
        IMMgr::sharedInstance().sendJosnMsg(kCallOfflineMessage, Json::Value(author), kTeacherCallFailedType, "",
                                            nullptr, nullptr);
      },
      [className](const std::string& message) {
        // The user sees nothing of this failure; it goes to the log under the name of this class.
        BugMgr::sharedInstance().bugInfo(LangUtil::fill(kStatusFailedReport, {message}), className);
      });
}

void BQDynamicCell::btnClick(plat::ui::Button& button) {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  switch (button.tag()) {
    case kPraiseTag: {
      if (!model_) return;
      if (ui::Window* window = keyWindow()) {
        auto heart = std::make_shared<BQLoveView>();
        window->addSubview(heart);
        const auto& icon = *btnPraise_->imageView();
        // The heart starts at the middle of the praise icon, converted to window coordinates
        // because the window is its parent.
        heart->showWithPoint(icon.convertPointToView({icon.bounds().width() / 2, icon.bounds().height() / 2}, nullptr));
      }
      const std::shared_ptr<BQDynamicModel> post = model_;
      // Changed before the server answers, so the touch shows at once: a count of 3 reads 4
      // straight away.
      post->is_praised = true;
      post->praise_count += 1;
      btnPraise_->setTitle(plat::text::format("%lld", static_cast<long long>(post->praise_count)),
                           ui::kControlStateNormal);
      btnPraise_->setSelected(true);
      std::weak_ptr<ui::Responder> weak = weak_from_this();
      DynamicMgr::sharedInstance().praiseWithDid(
          post->record_id,
          [weak, post](const Json::Value&) {
            auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
            if (!cell) return;
            if (cell->praiseBlock_) cell->praiseBlock_();
            // Praise given on a user's page is also announced with the post's id, once the server
            // has accepted it.
            if (cell->type_ == kTypeUserPage) {
              NotificationUtil::postNotification(kNotificationPraised, plat::NotificationObject::make(post->record_id));
            }
          },
          [weak, post](const std::string& message) {
            // The count is taken back on the captured post even if the cell is gone; the button's
            // number follows only if the row still shows that post.
            post->praise_count -= 1;
            auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
            if (cell && cell->model_ == post) {
              cell->btnPraise_->setTitle(plat::text::format("%lld", static_cast<long long>(post->praise_count)),
                                         ui::kControlStateNormal);
            }
            toast(message);
          });
      return;
    }
    case kCommentTag:
      // The host's block runs before openDetail, which then opens the page itself for just the two
      // list screens it knows.
      if (chatBlock_) chatBlock_();
      openDetail();
      return;
    case kMoreTag:
      if (moreBlock_) moreBlock_();
      showMoreSheet();
      return;
    default:
      return;
  }
}

void BQDynamicCell::openDetail() {
  namespace ui = plat::ui;
  auto host = vc_.lock();
  if (!host || !model_) return;
  std::shared_ptr<ui::TableView> table;
  if (auto list = std::dynamic_pointer_cast<BQDynamicListViewController>(host)) {
    table = list->tableView();
  } else if (std::dynamic_pointer_cast<BQMyDynamicListViewController>(host)) {
    // This host's table is found by walking up from the cell to the nearest table that holds it.
    // If there is none, the page still opens, with a null table.
    for (ui::View* up = superview(); up; up = up->superview()) {
      if (auto found = std::dynamic_pointer_cast<ui::TableView>(up->shared())) {
        table = found;
        break;
      }
    }
  } else {
    // Other hosts open the post through their chatBlock.
    return;
  }
  auto detail = std::make_shared<BQDynamicDetailViewController>();
  // The page gets the row's own model object, not just an id.
  detail->setModel(model_);
  detail->setF_tabel(table);
  detail->setType(type_);
  push(detail);
}

void BQDynamicCell::showMoreSheet() {
  using namespace dynamiccell;
  if (!model_) return;
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     text(kCancelKey), std::nullopt,
                                     {text(kCoursewareKey), text(kShareKey), text(isOwnPost() ? kDeleteKey : kReportKey)});
  sheet->setTag(kMoreSheetTag);
  sheet->showInView(this);
  // Only a course that has a playback keeps the courseware entry.
  if (model_->live_status != kPlaybackStatus) sheet->removeItemWithIndex(kCoursewareEntry);
}

void BQDynamicCell::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  using namespace dynamiccell;
  // openCourseware, share and report use model_ without testing it; this is the check they rely
  // on.
  if (buttonIndex == sheet.cancelButtonIndex() || !model_) return;
  // The more sheet and the delete sheet share this delegate, and the tag tells them apart. The
  // delete sheet has one entry besides cancel, so any other button confirms.
  if (sheet.tag() == kDeleteSheetTag) {
    const std::shared_ptr<BQDynamicModel> post = model_;
    std::weak_ptr<plat::ui::Responder> weak = weak_from_this();
    DynamicMgr::sharedInstance().deleteWithDid(
        post->record_id,
        [weak](const Json::Value&) {
          toast(text(kDeletedKey));
          // The cell takes nothing out of the list itself; it tells the host through the block,
          // provided it is still alive.
          auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
          if (cell && cell->delectBlock_) cell->delectBlock_();
        },
        [](const std::string& message) { toast(message); });
    return;
  }
  if (sheet.tag() != kMoreSheetTag) return;
  switch (buttonIndex) {
    case kCoursewareEntry:
      openCourseware();
      return;
    case kShareEntry:
      share();
      return;
    case kLastEntry:
      // Asks the same question that chose the entry's words in showMoreSheet, so the action fits
      // the label.
      if (isOwnPost()) {
        confirmDelete();
      } else {
        report();
      }
      return;
    default:
      return;
  }
}

void BQDynamicCell::openCourseware() {
  using namespace dynamiccell;
  const BQDynamicModel& post = *model_;
  // The author comes from the looked-up user when there is one. The post's own fields serve where
  // they are the source anyway, and also while the lookup has not answered, when user_ is still
  // null.
  const bool fromPost = post.isFine || !user_;
  auto notes = std::make_shared<NoteDetailViewController>();
  notes->setStrid(post.record_id);
  notes->setStrimage(fromPost ? post.avatar : user_->avatar);
  notes->setStrusername(fromPost ? post.nickname : user_->nickname);
  notes->setRecord_type(kNoteRecordLive);
  notes->setIsCourseware(true);
  notes->setIsVip((fromPost ? post.vip_status : user_->vip_status) == 1);
  notes->setIsTeacher((fromPost ? post.user_type : user_->user_type) == kTeacherType);
  push(notes);
}

// Asks the server for the page to share, then shows the share panel with words and a picture
// chosen by the kind of post. The cell must still be alive when the answer comes, since the
// nickname and the picture are read from its views.
void BQDynamicCell::share() {
  namespace ui = plat::ui;
  using namespace dynamiccell;
  const std::shared_ptr<BQDynamicModel> post = model_;
  std::weak_ptr<ui::Responder> weak = weak_from_this();
  DynamicMgr::sharedInstance().shareDynamicWithDid(
      post->record_id,
      [weak, post](const Json::Value& envelope) {
        auto cell = std::static_pointer_cast<BQDynamicCell>(weak.lock());
        ui::Window* window = keyWindow();
        if (!cell || !window) return;
        const std::string nickname = cell->topName_->text();
        std::string words;
        switch (post->data_type) {
          case kDynamicLiveCourse:
            words = LangUtil::fill(text(kLiveShareKey), {nickname});
            break;
          case kDynamicOneToOneOffer:
            words = nickname + text(kOfferShareKey);
            break;
          case kDynamicPost:
            words = post->msg;
            break;
          default:
            break;
        }
        // An offer's main picture is the same for all offers, so the author's avatar is shared in
        // its place.
        const ui::Image::Ptr shown = post->data_type == kDynamicOneToOneOffer ? cell->headImageView_->imageView()->image()
                                                                              : cell->mainImageView_->image();
        // The answer's "content" is a path, put after the resource address; without it the bare
        // address is shared.
        const Json::Value* page = plat::json::find(envelope, "content");
        shareView::sharedInstance()->showsharealvanhidewithimage(
            shown, words, AppServerMgr::sharedInstance().getResUrl() + (page ? plat::json::textForm(*page) : ""),
            nickname, window->shared());
      },
      [](const std::string& message) { toast(message); });
}

// The second step of a deletion: nothing is sent from here. The tag leads the answer back to the
// delete branch of actionSheetClickedButtonAtIndex.
void BQDynamicCell::confirmDelete() {
  using namespace dynamiccell;
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     text(kCancelKey), std::nullopt, {text(kConfirmDeleteKey)});
  sheet->setTag(kDeleteSheetTag);
  sheet->showInView(this);
}

void BQDynamicCell::report() {
  using namespace dynamiccell;
  ReportUtil::sharedInstance().showalvwithtype(
      kReportPost, false, model_->record_id, model_->content_owner_uid, this,
      [](const Json::Value&) { toast(text(kReportedKey)); }, [](const std::string& message) { toast(message); });
}

// ---- Notifications ----

void BQDynamicCell::datachance(const plat::Notification& notification) {
  // Rows that show nothing, or a post without an author id, have nothing to match. Otherwise every
  // row of the author concerned reacts, not just the one that was tapped.
  if (!model_ || model_->content_owner_uid.empty()) return;
  auto change = notification.object.as<Json::Value>();
  if (!change || ToolObject::getStringValueInDic(*change, "target_uid") != model_->content_owner_uid) return;
  // Any content other than zero means followed: "1" hides the button, while "0" brings it back,
  // though just on the home list. The model changes along with it, so a later refill agrees with
  // what is shown.
  if (plat::text::integerValue(ToolObject::getStringValueInDic(*change, "content")) != 0) {
    btnGZ_->setHidden(true);
    model_->is_notice = true;
  } else {
    if (type_ == kTypeHome) btnGZ_->setHidden(false);
    model_->is_notice = false;
  }
}

void BQDynamicCell::updateViewForLanguage() {
  using namespace dynamiccell;
  if (model_) {
    // The same choice as in setModel, repeated because the words were copied into the button when
    // the post was set.
    if (model_->live_status == 0 || model_->live_status == 1) {
      setplayingBtnWhthText(text(kPlayingKey));
    } else if (model_->live_status == kPlaybackStatus) {
      setplayingBtnWhthText(text(kPlaybackKey));
    } else {
      playingBtn_->setHidden(true);
    }
  }
  // Runs even without a post: the call row's words are set when the cell is built, and words of a
  // new length need new frames.
  fitCallBtn();
}
