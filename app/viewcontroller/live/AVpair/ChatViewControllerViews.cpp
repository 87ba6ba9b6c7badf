// The lesson room's views: whiteboard mode, the pictures when a camera
// opens or closes, the item list, folding, the keyboard, dragging the
// small window and the share card.
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/shareView.h"
#include "app/live/LiveTipsView.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "app/viewcontroller/live/AVpair/AVpairtheme.h"
#include "app/viewcontroller/live/AVpair/ChatViewController.h"
#include "app/viewcontroller/live/AVpair/TimerView.h"
#include "app/viewcontroller/live/AVpair/avpairmessage.h"
#include "app/viewcontroller/live/AVpair/translationListView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Touch.h"

namespace chatviews {
namespace ui = plat::ui;
// Length of the shrink when the whiteboard opens and of the growth back when it closes; StartTimer
// uses it both ways.
constexpr double kAnimationSeconds = 0.5;
// Pause between the end of the shrink in didStopAnimation and showWB.
constexpr double kWhiteboardDelay = 0.2;
constexpr double kToolbarLift = 90;
constexpr double kKeyboardGap = 12;
constexpr double kListGap = 5;
constexpr const char* kLessonTable = "demvo";

// The views are created elsewhere and may not exist yet, so a null pointer is skipped here instead
// of at each caller.
void setHiddenIf(const std::shared_ptr<ui::View>& v, bool hidden) {
  if (v) v->setHidden(hidden);
}
}  // namespace chatviews

// The small window's starting place and size. The height follows the screen's proportions, so a
// width of 100 on a 400 by 800 screen gives 200. A screen without width would divide by zero, so a
// square is returned instead.
plat::ui::Rect ChatViewController::smallRect() const {
  const plat::ui::Rect screen = const_cast<ChatViewController*>(this)->view()->bounds();
  const double w = smallimagewidth;
  return plat::ui::Rect(10, 10, w, screen.width() > 0 ? w * screen.height() / screen.width() : w);
}

// Which view holds the small window depends on the partner's camera. While it is open the
// partner's picture fills the room and the cover keeps the corner; while it is closed the
// partner's view is itself the small one.
plat::ui::View* ChatViewController::smallPicture() const {
  if (othersizeopencammer) return thedefaultprv.get();
  return _imageView.get();
}

// ---- Pictures ----

void ChatViewController::layoutPictures(bool partnerCameraOpen) {
  const plat::ui::Rect screen = view()->bounds();
  const bool ownOff = btnclosecammer && btnclosecammer->isSelected();
  // In whiteboard mode both pictures live in the small container, so no frames are swapped. Only
  // the cover changes: it fills the container with the partner's image while the partner's camera
  // is closed. It uses the container's bounds, not its frame, because the cover is placed in the
  // container's own coordinates.
  if (ispant) {
    if (thedefaultprv) {
      if (partnerCameraOpen) {
        thedefaultprv->setHidden(true);
      } else {
        if (defaultPreviewImageView) defaultPreviewImageView->setImage(userimage);
        if (hvxImageview) thedefaultprv->setFrame(hvxImageview->bounds());
        thedefaultprv->setHidden(false);
      }
    }
    return;
  }
  if (partnerCameraOpen) {
    // The corner has to be read before the partner's picture is enlarged, or the place the user
    // dragged it to is lost. With the partner's view at (30, 40), that view goes full screen and
    // the own picture and the cover both land at (30, 40). A closed own picture is left alone, as
    // ownCameraChanged gave it zero size.
    const plat::ui::Rect small = _imageView ? _imageView->frame() : smallRect();
    if (_imageView) _imageView->setFrame(screen);
    if (_previewView && !ownOff) _previewView->setFrame(small);
    if (thedefaultprv) thedefaultprv->setFrame(small);
  } else {
    // The cover knows the current corner even while it is hidden, since dragSmallWindow moves it
    // along with the own picture.
    const plat::ui::Rect small = thedefaultprv ? thedefaultprv->frame() : smallRect();
    if (_previewView && !ownOff) _previewView->setFrame(screen);
    if (_imageView) _imageView->setFrame(small);
    // With both cameras closed the cover goes to the origin in the size of the partner's picture.
    // From then on its frame no longer tells where the small window is, and StartTimer allows for
    // that.
    if (ownOff && thedefaultprv && _imageView) {
      thedefaultprv->setFrame(plat::ui::Rect(0, 0, _imageView->frame().width(), _imageView->frame().height()));
    }
    if (blogimageview) {
      // A centred square that reaches 20 points past the top and bottom of the screen. On a 400 by
      // 800 screen the side is 840, x is -220 and y is -20.
      const double side = screen.height() + 40;
      blogimageview->setFrame(plat::ui::Rect((screen.width() - side) / 2, -20, side, side));
    }
  }
}

// Rearranges the pictures after the own camera opens or closes. It relies on othersizeopencammer
// and ispant being current, and on the frames still holding the former places.
void ChatViewController::ownCameraChanged(bool on) {
  if (ispant) {
    if (thedefaultprv) {
      if (on && othersizeopencammer) {
        thedefaultprv->setHidden(true);
      } else {
        if (defaultPreviewImageView) defaultPreviewImageView->setImage(userimage);
        thedefaultprv->setHidden(false);
      }
    }
    if (!on && _previewView && thedefaultprv) {
      const plat::ui::Rect c = thedefaultprv->frame();
      // A closed own picture is reduced to zero size at the cover's corner rather than hidden, so
      // opening the camera again only needs a new frame.
      _previewView->setFrame(plat::ui::Rect(c.x(), c.y(), 0, 0));
    }
    return;
  }
  const plat::ui::Rect screen = view()->bounds();
  if (on) {
    if (othersizeopencammer) {
      if (_previewView && thedefaultprv) _previewView->setFrame(thedefaultprv->frame());
      if (_imageView) _imageView->setFrame(screen);
    } else {
      // While both cameras were closed the cover sat at the origin, so it first takes the
      // partner's small frame back. Later drags and mode changes read the corner from it.
      if (thedefaultprv && _imageView) thedefaultprv->setFrame(_imageView->frame());
      if (_previewView) _previewView->setFrame(screen);
    }
    chatviews::setHiddenIf(thedefaultprv, true);
    return;
  }
  if (thedefaultprv) {
    // Outside the whiteboard the cover stands in for the own picture, so it shows the own
    // portrait; in whiteboard mode the same view shows the partner's image.
    if (defaultPreviewImageView) defaultPreviewImageView->setImage(Myimage ? Myimage->image() : nullptr);
    thedefaultprv->setHidden(false);
    if (_previewView) {
      // The corner is copied before the cover may be sent to the origin below, so the order of
      // these two steps matters.
      const plat::ui::Rect c = thedefaultprv->frame();
      _previewView->setFrame(plat::ui::Rect(c.x(), c.y(), 0, 0));
    }
    if (!othersizeopencammer && _imageView) {
      thedefaultprv->setFrame(plat::ui::Rect(0, 0, _imageView->frame().width(), _imageView->frame().height()));
    }
  }
}

// ---- Whiteboard mode ----

void ChatViewController::itemAction(plat::ui::Button& button) {
  // The room's buttons are dead in whiteboard mode; the way back from there is dovideo.
  if (ispant) return;
  switch (button.tag()) {
    case kItemFoldTag: {
      button.setSelected(!button.isSelected());
      const bool folded = button.isSelected();
      const bool vip = otherusermode && otherusermode->is_thisTeacher_superstudent;
      chatviews::setHiddenIf(chatview, folded);
      chatviews::setHiddenIf(tralistview, folded);
      chatviews::setHiddenIf(sysMsgView, folded);
      chatviews::setHiddenIf(btnchance, folded);
      chatviews::setHiddenIf(btnclosecammer, folded);
      // A partner who already has the VIP flag keeps this button hidden even when the controls
      // unfold.
      if (btnaddvip) btnaddvip->setHidden(folded || vip);
      button.setImage(plat::ui::Image::imageNamed(folded ? "narrow" : "enlarge"), plat::ui::kControlStateNormal);
      if (itemlist) {
        if (plat::ui::Button* first = itemlist->getbtn(0)) itemlist->toggleAnima(folded, *first);
      }
      // The whiteboard keeps its own fold state, so it is told as well. If it does not exist yet,
      // showWB hands it the state when creating it.
      if (wbview) wbview->hiddenitem(folded);
      break;
    }
    case kItemSketchpadTag:
      // An open theme panel is dropped before the switch, so it does not stay on top of the
      // whiteboard.
      if (avpair) {
        avpair->removeself();
        avpair.reset();
      }
      chanceplant(&button);
      break;
    case kItemThemeTag:
      // The panel is rebuilt from the themes already loaded; the request goes out only while there
      // are none.
      if (themarray.isArray() && !themarray.empty()) {
        if (avpair) avpair->removeself();
        avpair = std::make_shared<AVpairtheme>();
        avpair->array = themarray;
        avpair->show(*view());
      } else {
        loadthem();
      }
      break;
    default:
      break;
  }
}

// A switch made on this device. Clearing beinvplant makes plant send the signal to the partner;
// with the flag set plant switches silently, so a switch that came from the partner is not sent
// back.
void ChatViewController::chanceplant(plat::ui::Button* button) {
  beinvplant = false;
  plant(button);
}

// Toggles between video and whiteboard. The frames are prepared and the animation started while
// ispant still holds the former mode, and it flips only afterwards. didStopAnimation reads the new
// value, so it must not run before this method has finished.
void ChatViewController::plant(plat::ui::Button* button) {
  const plat::ui::Rect screen = view()->bounds();
  const bool ownOn = !(btnclosecammer && btnclosecammer->isSelected());
  if (!ispant) {
    if (!beinvplant) sendSignal(kAvpairSignalPlant);
    StartTimer(true);
    if (_imageView) _imageView->blockImageForKey("master");
  } else {
    if (ownOn) {
      if (othersizeopencammer) {
        // The own picture takes over the container's place before StartTimer enlarges the
        // container to the screen, so it ends up in the corner where the small window was.
        if (_previewView && hvxImageview) _previewView->setFrame(hvxImageview->frame());
      } else {
        chatviews::setHiddenIf(thedefaultprv, true);
        if (_previewView) _previewView->setFrame(screen);
      }
    } else if (!othersizeopencammer) {
      chatviews::setHiddenIf(thedefaultprv, true);
    }
    StartTimer(false);
    if (!beinvplant) sendSignal(kAvpairSignalClosePlant);
  }
  ispant = !ispant;
  if (button) button->setSelected(!button->isSelected());
}

// Animates the container between full screen and the small window; didStopAnimation finishes the
// change. The blocks hold the room weakly, so a room closed during the animation is not kept alive
// or touched.
void ChatViewController::StartTimer(bool into) {
  const plat::ui::Rect screen = view()->bounds();
  auto weak = weakRoom();
  if (hiddenview) {
    const plat::ui::Rect h = hiddenview->frame();
    hiddenview->setFrame(plat::ui::Rect(h.x() + 1, h.y(), h.width(), h.height()));
  }
  if (into) {
    const plat::ui::Rect small = smallRect();
    // The small window's corner is normally read from the cover. With both cameras closed the
    // cover lies at the origin, so the partner's view supplies the corner instead.
    const bool bothClosed = !othersizeopencammer && btnclosecammer && btnclosecammer->isSelected();
    plat::ui::View* corner = bothClosed ? static_cast<plat::ui::View*>(_imageView.get()) : thedefaultprv.get();
    const plat::ui::Rect place = corner ? plat::ui::Rect(corner->frame().x(), corner->frame().y(), small.width(),
                                                         small.height())
                                        : small;
    plat::ui::View::animateWithDuration(
        chatviews::kAnimationSeconds,
        [weak, place, bothClosed] {
          auto self = weak.lock();
          if (!self) return;
          if (self->hvxImageview) self->hvxImageview->setFrame(place);
          // The pictures fill the container, so their frames start at zero instead of repeating
          // its position. A container at (30, 50) sized 100 by 200 gets children at (0, 0) sized
          // 100 by 200.
          const plat::ui::Rect inside(0, 0, place.width(), place.height());
          if (self->_imageView) self->_imageView->setFrame(inside);
          if (self->thedefaultprv) self->thedefaultprv->setFrame(inside);
          if (bothClosed && self->blogimageview) self->blogimageview->setFrame(inside);
        },
        [weak](bool) {
          if (auto self = weak.lock()) self->didStopAnimation();
        });
    return;
  }
  // Taken before the animation, because the container's own frame is about to become the whole
  // screen. Whichever picture is small afterwards returns to this spot, including any drag made
  // over the whiteboard.
  const plat::ui::Rect former = hvxImageview ? hvxImageview->frame() : smallRect();
  const bool ownOff = btnclosecammer && btnclosecammer->isSelected();
  plat::ui::View::animateWithDuration(
      chatviews::kAnimationSeconds,
      [weak, former, screen, ownOff] {
        auto self = weak.lock();
        if (!self) return;
        if (self->othersizeopencammer) {
          if (self->thedefaultprv) self->thedefaultprv->setFrame(former);
          if (self->hvxImageview) self->hvxImageview->setFrame(screen);
          if (self->_imageView) self->_imageView->setFrame(screen);
        } else {
          if (self->_imageView) self->_imageView->setFrame(former);
          if (self->thedefaultprv) {
            self->thedefaultprv->setFrame(ownOff ? plat::ui::Rect(0, 0, former.width(), former.height()) : former);
          }
          if (self->hvxImageview) self->hvxImageview->setFrame(screen);
          const double side = screen.height() + 40;
          if (self->blogimageview) {
            self->blogimageview->setFrame(plat::ui::Rect((screen.width() - side) / 2, -20, side, side));
          }
        }
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->didStopAnimation();
      });
}

// Second half of a mode switch, run when the animation ends. Entering hides the room's controls
// and schedules the whiteboard; leaving restores the controls, their stacking order and the cover,
// then hides the whiteboard.
void ChatViewController::didStopAnimation() {
  auto weak = weakRoom();
  if (ispant) {
    chatviews::setHiddenIf(itemlist, true);
    chatviews::setHiddenIf(btnclose, true);
    chatviews::setHiddenIf(btnchance, true);
    if (thedefaultprv) {
      if (othersizeopencammer) {
        thedefaultprv->setHidden(true);
      } else {
        if (defaultPreviewImageView) defaultPreviewImageView->setImage(userimage);
        thedefaultprv->setHidden(false);
      }
    }
    TimeUtil::delayCall(chatviews::kWhiteboardDelay, [weak] {
      if (auto self = weak.lock()) self->showWB();
    });
    return;
  }
  chatviews::setHiddenIf(btnclose, false);
  if (_imageView) _imageView->blockImageForKey("null");
  // The chat list's visibility serves as the record of folding, so this button stays hidden if the
  // controls were folded on the whiteboard.
  if (btnchance) btnchance->setHidden(chatview && chatview->isHidden());
  chatviews::setHiddenIf(itemlist, false);
  auto root = view();
  for (const std::shared_ptr<plat::ui::View>& v :
       std::initializer_list<std::shared_ptr<plat::ui::View>>{itemlist, chatview, tralistview, timer, btnchance,
                                                              btnclose, btnclosecammer, btnaddvip}) {
    // Only direct children of the room's view can be raised, so views placed elsewhere are passed
    // over. Later entries end up above earlier ones.
    if (v && v->superview() == root.get()) root->bringSubviewToFront(v.get());
  }
  if (thedefaultprv) {
    const bool ownOff = btnclosecammer && btnclosecammer->isSelected();
    if (ownOff && defaultPreviewImageView) defaultPreviewImageView->setImage(Myimage ? Myimage->image() : nullptr);
    thedefaultprv->setHidden(!ownOff);
  }
  // The whiteboard is hidden, not destroyed, so showWB finds the same one with its content the
  // next time.
  if (wbview) {
    wbview->closetoolbar();
    wbview->view()->setHidden(true);
  }
  // Raised last, so the away tip lies above the controls just brought forward.
  if (otherstatus == "leave" && tipview) root->bringSubviewToFront(tipview.get());
}

// Creates the whiteboard on first use and reuses it later; the ids and the teacher flag are passed
// only at creation. The room must be owned by a shared_ptr, since it hands itself over through
// shared_from_this.
void ChatViewController::showWB() {
  auto root = view();
  if (!wbview) {
    wbview = std::make_shared<WBViewController>();
    wbview->setLiveVC(std::static_pointer_cast<plat::ui::ViewController>(shared_from_this()));
    wbview->setTager_id(strOtherId);
    wbview->setRecode_id(strroomcode);
    wbview->setIsAvPair(true);
    wbview->setHiddenitem(chatview && chatview->isHidden());
    wbview->setIsTeacher(isTeacher);
    wbview->setIds(strgid, loginUid(), std::string("teacher"));
  }
  wbview->view()->setHidden(false);
  if (wbview->view()->superview() != root.get()) {
    wbview->view()->setFrame(root->bounds());
    root->addSubview(wbview->view());
  }
  // The tip moves into the whiteboard's view, which would otherwise cover it.
  if (otherstatus == "leave" && tipview) wbview->view()->addSubview(tipview);
  // The whiteboard now lies over the room, so these views are raised above it again. One without a
  // parent is added, and one that belongs to another parent is left there.
  for (const std::shared_ptr<plat::ui::View>& v : std::initializer_list<std::shared_ptr<plat::ui::View>>{
           hvxImageview, tralistview, chatview, timer, btnclosecammer}) {
    if (!v) continue;
    if (v->superview() == root.get()) {
      root->bringSubviewToFront(v.get());
    } else if (!v->superview()) {
      root->addSubview(v);
    }
  }
  if (sysMsgView && sysMsgView->superview()) sysMsgView->superview()->bringSubviewToFront(sysMsgView.get());
  if (btnaddvip) root->addSubview(btnaddvip);
  toolbaron = false;
}

// ---- Folding and the whiteboard's notices ----

void ChatViewController::hiddenitem(bool hide) {
  // Unlike the fold button in itemAction, this leaves the VIP button untouched when the partner
  // has the flag, so it can never uncover it.
  const bool vip = otherusermode && otherusermode->is_thisTeacher_superstudent;
  chatviews::setHiddenIf(chatview, hide);
  chatviews::setHiddenIf(tralistview, hide);
  chatviews::setHiddenIf(sysMsgView, hide);
  chatviews::setHiddenIf(btnchance, hide);
  chatviews::setHiddenIf(btnclosecammer, hide);
  if (btnaddvip && !vip) btnaddvip->setHidden(hide);
  if (!itemlist) return;
  if (plat::ui::Button* first = itemlist->getbtn(0)) {
    first->setSelected(!first->isSelected());
    itemlist->toggleAnima(first->isSelected(), *first);
  }
}

// Returns from the whiteboard at the user's wish. beinvplant is cleared so that the partner is
// told, and plant gets no button because none of the room's buttons was pressed.
void ChatViewController::dovideo() {
  beinvplant = false;
  befinsh = false;
  plant(nullptr);
  putInputHome();
}

void ChatViewController::dobrush() {
  toolbaron = !toolbaron;
  view()->endEditing(true);
  wbbeagn();
}

// Places both lists from their stored home frames, not from where they are now, so repeated calls
// do not add up. A list at home on y 500 goes to 410 with the toolbar on and back to 500 with it
// off.
void ChatViewController::wbbeagn() {
  view()->endEditing(true);
  const double lift = toolbaron ? chatviews::kToolbarLift : 0;
  if (chatview) chatview->setFrame(plat::ui::Rect(firstrect1.x(), firstrect1.y() - lift, firstrect1.width(),
                                                  firstrect1.height()));
  if (tralistview) tralistview->setFrame(plat::ui::Rect(firstrect2.x(), firstrect2.y() - lift, firstrect2.width(),
                                                        firstrect2.height()));
}

void ChatViewController::showtoolbar() { hiddenitem(false); }

void ChatViewController::closetoolbar() { hiddenitem(true); }

// ---- Keyboard ----

void ChatViewController::keyboardWasChange(const plat::Notification& notification) {
  const Json::Value& end = notification.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
  const double top = end["y"].asDouble();
  const double bottom = view()->bounds().height();
  // A keyboard whose top is above the bottom of the view counts as open and clears the controls
  // away; one that ends at or below the bottom brings them back.
  hidden(top < bottom);
  if (chatview) {
    const plat::ui::Rect f = chatview->frame();
    // The input rests 12 points above the keyboard, and the list 5 above the input. With the
    // keyboard at 500, an input 40 high goes to 448 and a list 100 high to 343. The minimum keeps
    // both on screen when the keyboard has left: at a bottom of 800 the input goes to 748.
    chatview->setFrame(plat::ui::Rect(f.x(), std::min(top, bottom) - chatviews::kKeyboardGap - f.height(), f.width(),
                                      f.height()));
    if (tralistview) {
      const plat::ui::Rect t = tralistview->frame();
      tralistview->setFrame(plat::ui::Rect(t.x(), chatview->frame().y() - chatviews::kListGap - t.height(),
                                           t.width(), t.height()));
    }
  }
  reftip();
}

// Makes room for the keyboard and undoes it afterwards. In whiteboard mode the whole small
// container goes; in video mode only the small pictures do, so an open partner picture stays
// visible behind the text.
void ChatViewController::hidden(bool hide) {
  const bool vip = otherusermode && otherusermode->is_thisTeacher_superstudent;
  chatviews::setHiddenIf(timer, hide);
  chatviews::setHiddenIf(btnchance, hide);
  chatviews::setHiddenIf(btnclosecammer, hide);
  if (btnaddvip && !vip) btnaddvip->setHidden(hide);
  chatviews::setHiddenIf(btnclose, hide);
  chatviews::setHiddenIf(itemlist, hide);
  if (hide) {
    if (_imageView) _imageView->blockImageForKey("master");
    if (ispant) {
      chatviews::setHiddenIf(_imageView, true);
      chatviews::setHiddenIf(hvxImageview, true);
    } else {
      if (!othersizeopencammer) chatviews::setHiddenIf(_imageView, true);
      chatviews::setHiddenIf(thedefaultprv, true);
    }
    return;
  }
  // In whiteboard mode the cover was not hidden one by one and returns with its container, and the
  // image key stays at the value plant set. In video mode the cover returns only if it stands in
  // for a closed own camera.
  if (!ispant) {
    if (_imageView) _imageView->blockImageForKey("null");
    if (btnclosecammer && btnclosecammer->isSelected()) chatviews::setHiddenIf(thedefaultprv, false);
  }
  chatviews::setHiddenIf(_imageView, false);
  chatviews::setHiddenIf(hvxImageview, false);
}

// ---- Dragging the small window ----

void ChatViewController::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                      const plat::ui::Event& event) {
  avPairUIViewController::touchesBegan(touches, event);
  // Nothing can be dragged before the room has been entered.
  if (!inroom || touches.empty()) return;
  const auto& touch = touches.front();
  if (ispant) {
    if (!wbview || !hvxImageview) return;
    // The whiteboard fills the room's view from the same origin, so a point in it can be compared
    // with the container's frame.
    const plat::ui::Point at = touch->locationInView(wbview->view().get());
    if (hvxImageview->frame().contains(at)) teacherCanMove = true;
    lastPoint = at;
    return;
  }
  view()->endEditing(true);
  putInputHome();
  const plat::ui::Point at = touch->locationInView(view().get());
  plat::ui::View* small = smallPicture();
  if (small) {
    // The small picture may sit inside the container, so its rectangle is converted to the room's
    // coordinates before the test.
    const plat::ui::Rect f = small->convertRectToView(small->bounds(), view().get());
    if (f.contains(at)) cameraCanMove = true;
  }
  lastPoint = at;
}

void ChatViewController::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                      const plat::ui::Event& event) {
  avPairUIViewController::touchesMoved(touches, event);
  if (touches.empty() || !(cameraCanMove || teacherCanMove)) return;
  // The point must be measured in the same view as in touchesBegan, or the first step would jump
  // by the distance between the two origins.
  const plat::ui::View* in = ispant && wbview ? wbview->view().get() : view().get();
  const plat::ui::Point at = touches.front()->locationInView(in);
  dragSmallWindow(at.x - lastPoint.x, at.y - lastPoint.y);
  lastPoint = at;
}

void ChatViewController::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                      const plat::ui::Event& event) {
  avPairUIViewController::touchesEnded(touches, event);
  cameraCanMove = false;
  teacherCanMove = false;
}

void ChatViewController::dragSmallWindow(double dx, double dy) {
  const plat::ui::Rect screen = view()->bounds();
  plat::ui::View* dragged = ispant ? hvxImageview.get() : smallPicture();
  if (!dragged) return;
  const plat::ui::Rect f = dragged->frame();
  const plat::ui::Rect size = smallRect();
  const double w = size.width();
  const double h = size.height();
  // Each axis moves only while the window stays on the screen along it.
  double mx = 0, my = 0;
  // A step that would cross the edge is dropped whole, not shortened. On a 400 wide screen, a
  // window 100 wide at x 295 ignores a step of 10, since 405 is past the edge, yet still follows
  // the vertical part of the same move.
  if (f.x() + dx >= 0 && f.x() + dx + w <= screen.width()) mx = dx;
  if (f.y() + dy >= 0 && f.y() + dy + h <= screen.height()) my = dy;
  dragged->setFrame(plat::ui::Rect(f.x() + mx, f.y() + my, w, h));
  if (!ispant) {
    const bool ownOn = !(btnclosecammer && btnclosecammer->isSelected());
    // What shares the small window moves with it: the own picture with
    // the cover, or the cover with the video container.
    if (othersizeopencammer && ownOn && _previewView) {
      const plat::ui::Rect p = _previewView->frame();
      _previewView->setFrame(plat::ui::Rect(p.x() + mx, p.y() + my, p.width(), p.height()));
    } else if (!othersizeopencammer && thedefaultprv && thedefaultprv.get() != dragged) {
      const plat::ui::Rect p = thedefaultprv->frame();
      thedefaultprv->setFrame(plat::ui::Rect(p.x() + mx, p.y() + my, p.width(), p.height()));
    }
  }
  // The lesson clock keeps its distance to the small window, so it moves by the steps actually
  // applied, not by those requested.
  if (timer) {
    const plat::ui::Rect t = timer->frame();
    timer->setFrame(plat::ui::Rect(t.x() + mx, t.y() + my, t.width(), t.height()));
  }
}

// ---- Share card ----

void ChatViewController::share() {
  // Asks the server for the share content about the partner, then opens the card. A refused answer
  // shows the server's message, a failed request shows nothing, and an answer that arrives after
  // the room is gone is ignored.
  Json::Value params(Json::objectValue);
  params["uid"] = strOtherId;
  auto weak = weakRoom();
  UserMgr::sharedInstance().queryApiName(
      kShareUserApi, &params, 0, 0, false,
      [weak](const Json::Value& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (!BaseMgr::isAccepted(answer)) {
          plat::ui::Toast::tip(BaseMgr::messageOf(answer));
          return;
        }
        const int64_t seconds = self->timer ? self->timer->time : 0;
        // Whole minutes, rounded down but at least one: 45 seconds give 1 and 125 seconds give 2.
        // Without a clock the time counts as zero and also gives 1.
        const int64_t minutes = seconds < 60 ? 1 : seconds / 60;
        const std::string nick = self->otherusermode ? self->otherusermode->nickname : self->strusername;
        const std::string text = LangUtil::fill(LangUtil::langForKey("teacher to learn", chatviews::kLessonTable),
                                                {nick, std::to_string(minutes)});
        auto* nav = self->navigationController();
        shareView::sharedInstance()->showsharealvwithimage(
            self->userimage, text, AppServerMgr::sharedInstance().getResUrl() + plat::json::textForm(answer["content"]),
            nick, true, nav ? nav->view() : self->view());
      },
      [](const std::string&) {});
}
