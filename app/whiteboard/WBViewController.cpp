/*
 * Runs the whiteboard screen: it stacks the background, the drawing view, the button column and
 * the two strips, and turns taps, menu notifications and gestures into actions. viewDidLoad builds
 * the parts in a fixed order, and setIds has to come before it because the ids and the presence of
 * a master shape what is built. The brush button's selected state is the wish to see the strips;
 * doBrush flips it and a repeating timer slides them step by step until both agree. Leaving goes
 * through close, which tells the group first, while clearPage takes the board down.
 */
#include "app/whiteboard/WBViewController.h"

#include <cmath>

#include "app/account/LoginMgr.h"
#include "app/chat/IMMgr.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/CourseExtModel.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/whiteboard/GlobalVars.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBColorView.h"
#include "app/whiteboard/WBDrawView.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "imkit/interface/source/ZELConversation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Screen.h"

namespace {
namespace wbscreen {

// Listeners find these notifications by their text, so the spelling is part of the agreement with
// them.
constexpr const char* kDoBrush = "DOBRUSH";
constexpr const char* kDoCamera = "DOCAMMER";
constexpr const char* kDoSave = "DOSAVE";
constexpr const char* kDoVideo = "DOVIDEO";
constexpr const char* kDoHangup = "DOHANGUP";
constexpr const char* kShare = "SHARETC";
constexpr const char* kShowToolbar = "SHOWTOOLBAR";
constexpr const char* kCloseToolbar = "CLOSETOOLBAR";
constexpr const char* kCloseSketchpad = "CLOSE_SKETCHPAD";
constexpr const char* kMenuBrush = "SKETCHPAD_LIVE_MENU_BRUSH";
constexpr const char* kMenuPicture = "SKETCHPAD_LIVE_MENU_PICTURE";
constexpr const char* kBgImageChance = "Wb_BGImage_Chance";

constexpr const char* kImageEnlarge = "enlarge";
constexpr const char* kImageNarrow = "narrow";
constexpr const char* kImageShare = "share3";
constexpr const char* kImageCamera = "Camera";
constexpr const char* kImageBrush = "Brush";
constexpr const char* kImageReturn = "Return3";
constexpr const char* kImageHangup = "Exit2";

// The item list: 39 × 304 points, 49 from the right edge, 304 above the
// bottom.
constexpr double kItemListWidth = 39;
constexpr double kItemListHeight = 304;
constexpr double kItemListRight = 49;
// The hang-up button: 26 points square, 37 from the right and 12 from the
// top (45 and 23.5 on a tablet).
constexpr double kHangupSide = 26;
constexpr double kHangupRight = 37;
constexpr double kHangupTop = 12;
constexpr double kHangupRightPad = 45;
constexpr double kHangupTopPad = 23.5;
// Where the strips come to rest and leave to, from the view's height.
constexpr double kColorStripHiddenTop = 36;
constexpr double kToolStripHiddenTop = 16;
constexpr int kToolStripGrey = 33;
constexpr double kColorStripAlpha = 0.4;
constexpr double kPictureDelaySeconds = 0.1;

void post(const char* name) { NotificationUtil::postNotification(name); }

}  // namespace wbscreen
}  // namespace

// Without a given type the screen shows its own controls, as a lesson does.
WBViewController::WBViewController() : WBViewController(kWBShowTypeLesson) {}

WBViewController::WBViewController(int showType) : showType_(showType) {}

WBViewController::~WBViewController() {
  // Handlers registered through observe hold a bare this, so they have to be removed here at the
  // latest. Running clearPage a second time does no harm: the drawing view is tested before use.
  clearPage();
  // The column keeps a plain pointer to its delegate and may be held elsewhere, so the pointer is
  // cleared before this object goes.
  if (itemlist_) itemlist_->setDelegate(nullptr);
  GlobalVars::shareInstance().registerOperatorView(toolView_, false);
  GlobalVars::shareInstance().registerOperatorView(colorView_, false);
}

// Call this before the view loads. viewDidLoad hands the ids to the drawing view and uses the
// presence of a master to choose the brush button, the menu handlers and the double tap; a later
// call changes the fields but redoes none of that.
void WBViewController::setIds(const std::string& gid, const std::optional<std::string>& peerid,
                              const std::optional<std::string>& master) {
  gid_ = gid;
  peerid_ = peerid;
  master_ = master;
}

void WBViewController::observe(const std::string& name, void (WBViewController::*handler)()) {
  NotificationUtil::registerNotification(
      this, [this, handler](const plat::Notification&) { (this->*handler)(); }, name);
}

// The order matters: the drawing view exists before classBegin passes it the ids, and the column,
// its buttons and the strips exist before setShowTypeStatus and the folding step touch them.
void WBViewController::viewDidLoad() {
  namespace ui = plat::ui;
  BaseViewController::viewDidLoad();
  NotificationUtil::registerNotification(
      this, [this](const plat::Notification& n) { bgchance(n.userInfo); }, wbscreen::kBgImageChance);
  observe(ui::kMenuControllerDidHideMenuNotification, &WBViewController::handlerMenuHid);

  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  view()->setFrame(bounds);
  drawView_ = WBDrawView::create(view()->frame());
  drawView_->setBackgroundColor(ui::Color::clearColor());
  view()->addSubview(drawView_);
  // The drawing view goes to the back first and the background after it, which leaves the
  // background lowest and the strokes above it.
  view()->sendSubviewToBack(drawView_.get());
  // The rooms lay the view over theirs without showing the screen, so its
  // appearance may never come: the title bar's backdrop goes at once.
  hideNavBackground();

  // Without live information the course fields keep what they had and the background is made
  // without an address.
  if (auto info = liveinfo()) {
    cur_course_id_ = info->course_id;
    cur_course_title_ = info->course_title;
    cur_teacher_uid_ = info->teacher_uid;
  }
  const auto ext = liveinfo() ? CourseExtModel::fromJsonText(liveinfo()->course_ext) : std::nullopt;
  bgView_ = ext ? ui::make<WBBgView>(view()->frame(), ext->wb_bg_url) : ui::make<WBBgView>(view()->frame());
  bgView_->setBackgroundColor(ui::Color::darkGrayColor());
  view()->addSubview(bgView_);
  view()->sendSubviewToBack(bgView_.get());

  setupButtons();
  setupColorView();
  setupToolView();
  bViewSliding_ = false;
  bShowToolColorView_ = false;
  classBegin();
  setShowTypeStatus(showType_);

  // Starts folded without an animation: the fold button gets the selected state and image that
  // flipFold would give it, so the next tap unfolds.
  if (hiddenitem_) {
    if (ui::Button* fold = itemlist_->getbtn(0)) {
      fold->setSelected(true);
      fold->setImage(ui::Image::imageNamed(wbscreen::kImageNarrow), ui::kControlStateNormal);
    }
    for (const auto& b : {buttonBrush_, buttonVideo_, buttonCamera_, buttonSave_}) {
      if (b) b->setHidden(true);
    }
  }
  GlobalVars::shareInstance().registerOperatorView(toolView_, true);
  GlobalVars::shareInstance().registerOperatorView(colorView_, true);

  // Closures that may outlive the screen hold it weakly. shared_from_this needs a shared pointer
  // to own the screen already, so the view must not be loaded from the constructor.
  std::weak_ptr<WBViewController> weakSelf = std::static_pointer_cast<WBViewController>(shared_from_this());
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
    if (auto self = weakSelf.lock()) self->longPress(g);
  });
  view()->addGestureRecognizer(press);
  // The double tap is added only when no master was given; the long press is there in both cases.
  if (!master_) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
      if (auto self = weakSelf.lock()) self->handlerTapGesture(g);
    });
    tap->setNumberOfTapsRequired(2);
    view()->addGestureRecognizer(tap);
  }
}

void WBViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  hideNavBackground();
}

void WBViewController::hideNavBackground() {
  if (auto nav = getNavBackgroudView()) {
    nav->setAlpha(0);
    nav->setHidden(true);
  }
}

// Builds the column and ties its places to actions. A teacher gets four entries and others five,
// since the share entry sits at place 1 and pushes the rest up by one.
void WBViewController::setupButtons() {
  namespace ui = plat::ui;
  const ui::Rect screen = ui::Screen::mainScreen().bounds();
  const double width = screen.size.width;
  const double height = screen.size.height;
  Json::Value pair(Json::arrayValue);
  pair.append(wbscreen::kImageBrush);
  pair.append(wbscreen::kImageBrush);
  Json::Value entries(Json::arrayValue);
  entries.append(wbscreen::kImageEnlarge);
  if (!isTeacher_) entries.append(wbscreen::kImageShare);
  entries.append(wbscreen::kImageCamera);
  entries.append(pair);
  entries.append(wbscreen::kImageReturn);

  itemlist_ = ui::make<itemlistview>(
      ui::Rect{{width - wbscreen::kItemListRight, height - wbscreen::kItemListHeight},
               {wbscreen::kItemListWidth, wbscreen::kItemListHeight}});
  itemlist_->setImgarry(entries);
  itemlist_->setDelegate(this);
  view()->addSubview(itemlist_);

  std::weak_ptr<WBViewController> weakSelf = std::static_pointer_cast<WBViewController>(shared_from_this());
  // Adds a second target beside the one that reports to the delegate. A tap on a role button
  // therefore reaches itemAction too, which ignores a tag other than 0, so the action runs once. A
  // place without a button leaves its field null, which is why later code tests these fields.
  auto role = [&](int place, std::shared_ptr<ui::Button>* field, void (WBViewController::*action)()) {
    ui::Button* raw = itemlist_->getbtn(place);
    if (!raw) return;
    *field = std::static_pointer_cast<ui::Button>(raw->shared());
    raw->addTarget(
        this,
        [weakSelf, action](ui::Control&) {
          if (auto self = weakSelf.lock()) ((*self).*action)();
        },
        ui::kControlEventTouchUpInside);
  };
  // For a teacher camera, brush and video are at places 1, 2 and 3; for others at 2, 3 and 4. This
  // has to match the order in which the entries were appended above.
  const int shift = isTeacher_ ? 0 : 1;
  // The button kept in buttonSave_ runs share, not doSave.
  if (!isTeacher_) role(1, &buttonSave_, &WBViewController::share);
  role(1 + shift, &buttonCamera_, &WBViewController::doCamera);
  role(2 + shift, &buttonBrush_, &WBViewController::doBrush);
  role(3 + shift, &buttonVideo_, &WBViewController::doVideo);

  const bool pad = ui::Screen::mainScreen().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
  buttonHangup_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  buttonHangup_->setFrame({{width - (pad ? wbscreen::kHangupRightPad : wbscreen::kHangupRight),
                            pad ? wbscreen::kHangupTopPad : wbscreen::kHangupTop},
                           {wbscreen::kHangupSide, wbscreen::kHangupSide}});
  buttonHangup_->setImage(ui::Image::imageNamed(wbscreen::kImageHangup), ui::kControlStateNormal);
  buttonHangup_->setImage(ui::Image::imageNamed(wbscreen::kImageHangup), ui::kControlStateHighlighted);
  buttonHangup_->addTarget(
      this,
      [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->doHangup();
      },
      ui::kControlEventTouchUpInside);
  view()->addSubview(buttonHangup_);
}

void WBViewController::setupColorView() {
  namespace ui = plat::ui;
  const ui::Rect b = view()->bounds();
  // Starts just below the visible area, its top on the view's bottom edge, ready for slideAnimate
  // to raise it.
  colorView_ = ui::make<WBColorView>(ui::Rect{{0, b.size.height}, {b.size.width, kStripHeight}});
  colorView_->setHidden(true);
  colorView_->setController(std::static_pointer_cast<WBViewController>(shared_from_this()));
  colorView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, wbscreen::kColorStripAlpha));
  view()->addSubview(colorView_);
}

void WBViewController::setupToolView() {
  namespace ui = plat::ui;
  const ui::Rect b = view()->bounds();
  toolView_ = ui::make<WBToolView>(ui::Rect{{0, b.size.height}, {b.size.width, kStripHeight}});
  toolView_->setHidden(true);
  toolView_->setController(std::static_pointer_cast<WBViewController>(shared_from_this()));
  toolView_->setBackgroundColor(
      ui::Color::fromBytes(wbscreen::kToolStripGrey, wbscreen::kToolStripGrey, wbscreen::kToolStripGrey));
  // Added after the colour strip and so drawn over it, which lets the colour strip come out from
  // behind this one.
  view()->addSubview(toolView_);
}

// In the live type the screen shows none of its own controls; brush and picture are then reached
// through two menu notifications, observed only with a master. In other types the controls are
// shown and the brush appears only with a master.
void WBViewController::setShowTypeStatus(int type) {
  if (type != kWBShowTypeLive) {
    itemlist_->setHidden(false);
    for (const auto& b : {buttonCamera_, buttonHangup_, buttonSave_, buttonVideo_}) {
      if (b) b->setHidden(false);
    }
    if (buttonBrush_) buttonBrush_->setHidden(!master_);
    return;
  }
  for (const auto& b : {buttonBrush_, buttonCamera_, buttonHangup_, buttonSave_, buttonVideo_}) {
    if (b) b->setHidden(true);
  }
  itemlist_->setHidden(true);
  if (master_) {
    observe(wbscreen::kMenuBrush, &WBViewController::handlerBrush);
    observe(wbscreen::kMenuPicture, &WBViewController::handlerPicture);
  }
}

void WBViewController::classBegin() {
  // Absent ids become empty text; the drawing view takes an empty master to mean that this user
  // may not draw.
  if (drawView_) drawView_->classBegin(gid_, peerid_.value_or(""), master_.value_or(""));
}

// ---- Folding ----

void WBViewController::itemAction(plat::ui::Button& button) {
  // Other places have their own targets from setupButtons, so only the fold button at place 0 is
  // handled here.
  if (button.tag() != 0) return;
  flipFold(true);
}

// The flag is not read: each call flips the current state. Unlike a tap, it posts no toolbar
// notification.
void WBViewController::hiddenitem(bool /*flag*/) { flipFold(false); }

// The fold button's selected state is the record of being folded. It is flipped first, since the
// notification, the image and the direction of the animation all follow from the new value.
void WBViewController::flipFold(bool postIt) {
  namespace ui = plat::ui;
  ui::Button* fold = itemlist_ ? itemlist_->getbtn(0) : nullptr;
  if (!fold) return;
  fold->setSelected(!fold->isSelected());
  if (fold->isSelected()) {
    if (postIt) wbscreen::post(wbscreen::kCloseToolbar);
    fold->setImage(ui::Image::imageNamed(wbscreen::kImageNarrow), ui::kControlStateNormal);
    // Folding hides the brush button, so an open set of strips is closed first by the same path as
    // a tap on the brush.
    if (buttonBrush_ && buttonBrush_->isSelected()) doBrush();
  } else {
    if (postIt) wbscreen::post(wbscreen::kShowToolbar);
    fold->setImage(ui::Image::imageNamed(wbscreen::kImageEnlarge), ui::kControlStateNormal);
  }
  itemlist_->toggleAnima(fold->isSelected(), *fold);
}

// ---- Brush and strips ----

void WBViewController::doBrush() {
  // The selected state flips even while a slide is running. slideShowToolColorView ignores the
  // request then, and slideAnimate compares the two when the slide ends.
  if (!buttonBrush_ || !itemlist_) return;
  double offset = 0;
  if (buttonBrush_->isSelected()) {
    buttonBrush_->setSelected(false);
    slideShowToolColorView(false);
    offset = kItemListShift;
  } else {
    buttonBrush_->setSelected(true);
    slideShowToolColorView(true);
    offset = -kItemListShift;
  }
  plat::ui::Rect target = itemlist_->frame();
  // The column moves up to make room for the strips and down by the same amount when they go, so
  // an on and off pair brings it back to where it was.
  target.origin.y += offset;
  ToolObject::moveview(itemlist_, target, kItemListMoveSeconds, nullptr);
  wbscreen::post(wbscreen::kDoBrush);
}

void WBViewController::closetoolbar() {
  // Does nothing when the brush is off, so it can be called without knowing whether the strips are
  // open.
  if (buttonBrush_ && buttonBrush_->isSelected()) doBrush();
}

void WBViewController::slideShowToolColorView(bool show) {
  // One slide at a time: a request during a slide, for the state already reached, or before the
  // strips exist is dropped.
  if (bViewSliding_ || bShowToolColorView_ == show || !toolView_ || !colorView_) return;
  slidingToShown_ = show;
  bViewSliding_ = true;
  std::weak_ptr<WBViewController> weakSelf = std::static_pointer_cast<WBViewController>(shared_from_this());
  // The timer repeats until slideAnimate or clearPage stops it. It holds the screen weakly, so a
  // running slide does not keep a closed screen alive.
  mAniTimer_ = plat::Timer(plat::seconds(kSlideTickSeconds), true, [weakSelf] {
    if (auto self = weakSelf.lock()) self->slideAnimate();
  });
}

// Moves one strip by one step per tick. Showing raises the tool strip to the bottom edge, then the
// colour strip to sit on top of it; hiding lowers the colour strip first and then the tool strip.
// The frames themselves tell which stage is reached, so no stage counter is needed. Positions are
// cut to whole points to give exact resting places.
void WBViewController::slideAnimate() {
  namespace ui = plat::ui;
  // A slide settled on the tick before: the timer ends now.
  if (!bViewSliding_) {
    mAniTimer_.invalidate();
    return;
  }
  const double h = view()->bounds().size.height;
  const double restBottom = std::trunc(h);
  const double colorBottom = std::trunc(h - kStripHeight);
  bool complete = false;
  ui::Rect tool = toolView_->frame();
  ui::Rect color = colorView_->frame();
  if (slidingToShown_) {
    if (tool.maxY() > restBottom) {
      // Unhiding takes a tick of its own; the movement starts with the next one.
      if (toolView_->isHidden()) {
        toolView_->setHidden(false);
      } else {
        tool.origin.y -= kSlideStep;
        if (tool.maxY() <= restBottom) {
          // A step may overshoot, so the strip is set exactly on its resting place. The colour
          // strip is put at the same top, hidden behind it, so that its own rise starts from
          // there.
          tool.origin.y = restBottom - tool.size.height;
          color.origin.y = tool.origin.y;
          colorView_->setFrame(color);
        }
        toolView_->setFrame(tool);
      }
    } else if (color.maxY() <= colorBottom) {
      complete = true;
    } else if (colorView_->isHidden()) {
      colorView_->setHidden(false);
    } else {
      color.origin.y -= kSlideStep;
      if (color.maxY() <= colorBottom) {
        // Corrects the overshoot of the last step, so that the colour strip's lower edge ends one
        // strip height above the bottom.
        color.origin.y = colorBottom - color.size.height;
        complete = true;
      }
      colorView_->setFrame(color);
    }
  } else {
    // For a height of 667 the colour strip is lowered to a top of 631 and the tool strip to 683.
    // The first is still on screen but behind the tool strip, and is hidden on arrival; the second
    // is fully below the edge.
    const double colorRest = std::trunc(h - wbscreen::kColorStripHiddenTop);
    const double toolRest = std::trunc(h + wbscreen::kToolStripHiddenTop);
    if (color.origin.y < colorRest) {
      color.origin.y += kSlideStep;
      if (color.origin.y >= colorRest) {
        color.origin.y = colorRest;
        colorView_->setHidden(true);
      }
      colorView_->setFrame(color);
    } else if (tool.origin.y < toolRest) {
      tool.origin.y += kSlideStep;
      if (tool.origin.y >= toolRest) {
        tool.origin.y = toolRest;
        toolView_->setHidden(true);
        complete = true;
      }
      toolView_->setFrame(tool);
    } else {
      complete = true;
    }
  }
  if (!complete) return;
  // The slide counts as settled before the brush is compared, because the early return below
  // relies on the cleared bViewSliding_ to end the timer on its next tick.
  bShowToolColorView_ = slidingToShown_;
  bViewSliding_ = false;
  const bool brushOn = buttonBrush_ && buttonBrush_->isSelected();
  if (brushOn != slidingToShown_) {
    // The brush was toggled during the slide: the strips stay, the flag
    // follows the brush, and the timer ends on the next tick.
    bShowToolColorView_ = brushOn;
    return;
  }
  mAniTimer_.invalidate();
}

// ---- Other controls ----

void WBViewController::share() { wbscreen::post(wbscreen::kShare); }

void WBViewController::doCamera() {
  // Listeners hear of it before the picture choice opens.
  wbscreen::post(wbscreen::kDoCamera);
  pickPicture();
}

void WBViewController::doSave() {
  // The picture is taken first, so listeners are told once saveScreen has returned.
  saveScreen();
  wbscreen::post(wbscreen::kDoSave);
}

void WBViewController::doVideo() {
  wbscreen::post(wbscreen::kDoVideo);
  // Leaving is not immediate: close waits for its message to be sent.
  close();
}

void WBViewController::doHangup() {
  wbscreen::post(wbscreen::kDoHangup);
  close();
}

void WBViewController::handlerBrush() { doBrush(); }

void WBViewController::handlerPicture() {
  std::weak_ptr<WBViewController> weakSelf = std::static_pointer_cast<WBViewController>(shared_from_this());
  TimeUtil::delayCall(static_cast<float>(wbscreen::kPictureDelaySeconds), [weakSelf] {
    // Not once the board is torn down.
    auto self = weakSelf.lock();
    // The weak pointer covers a screen released during the 0.1 s, and the drawView_ test one that
    // still exists but has been through clearPage.
    if (self && self->drawView_) self->doCamera();
  });
}

void WBViewController::handlerMenuHid() {
  // The notification comes from the shared menu, whoever opened it, so the state is tested before
  // it is given up.
  if (isFirstResponder()) resignFirstResponder();
}

// Tells the group that the whiteboard closes, and dismisses the screen only from the success
// callback. Without a group conversation for gid_ nothing is sent and the screen stays; it also
// stays when sending fails, as that callback does nothing.
void WBViewController::close() {
  const auto conversation = ZELManager::sharedInstance().getConversation(kIMConversationGroup, gid_);
  if (!conversation) return;
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = LiveMsgObj(kLiveMsgWhiteboardClose, std::string(), LoginMgr::sharedInstance().getLoginUserInfo().login_uid)
                   .getJsonStr();
  auto message = std::make_shared<ZELMessage>();
  message->addElem(elem);
  // Sending may finish after the screen is gone; then neither the dismissal nor the closing
  // notification happens.
  std::weak_ptr<WBViewController> weakSelf = std::static_pointer_cast<WBViewController>(shared_from_this());
  sendBQMessage(
      *conversation, message,
      [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->dismissViewControllerAnimated(true);
        wbscreen::post(wbscreen::kCloseSketchpad);
      },
      [](int, const std::string&) {});
}

// Takes the board down and may run before the destructor, which calls it again. Afterwards
// drawView_ is null, and classBegin and the delayed picture handler test for that.
void WBViewController::clearPage() {
  cur_course_title_.clear();
  cur_course_id_.clear();
  // The timer stops together with the sliding flag; a flag left set would make
  // slideShowToolColorView refuse later requests.
  mAniTimer_.invalidate();
  bViewSliding_ = false;
  if (drawView_) {
    // The drawing view is closed while still held here, then taken from its parent and released.
    drawView_->close();
    drawView_->removeFromSuperview();
    drawView_.reset();
  }
  if (bgView_) bgView_->removePageObserver();
  // Removes the handlers registered for this screen in one go, including the two menu handlers of
  // the live type, so a cleared screen no longer reacts to notifications.
  NotificationUtil::removeObserver(this);
}
