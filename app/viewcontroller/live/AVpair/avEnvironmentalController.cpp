/*
 * Runs the picture and sound of the call on top of the waiting room. After the room is entered it
 * opens camera 0, builds the video container and the own preview, and registers for frames; own
 * frames go to the "master" view, the partner's through the dispatcher. lookother requests the
 * partner's stream and then turns on the sound, and stopvideo ends the picture. A restart runs as
 * a chain of callbacks: camera off, tearDown, room exit, context stopped and destroyed, new
 * context, room entered again. The flag restar separates that exit from an ordinary one, and
 * displayingForAudio passes the display state to the audio callbacks.
 */
#include "app/viewcontroller/live/AVpair/avEnvironmentalController.h"

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/chat/ZELConversationBQLive.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/NetMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXEndpoint.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELMessage.h"
#include "platform/CameraAccess.h"
#include "platform/ConsoleLog.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace avenvironmental {
// Delays in seconds, passed to TimeUtil::delayCall.
constexpr double kOpenCameraDelay = 2;
constexpr double kOpenVoiceDelay = 2;
constexpr double kCloseReleaseDelay = 2;
// openvoice registers this type and audioDataComes counts only this type, so both must use the
// same constant.
constexpr int64_t kRemoteAudioType = 5;
constexpr double kBlurRadius = 18;

void prepare(const AVGLRenderView::Ptr& view) {
  view->setHasBlackEdge(false);
  view->setNickNameHidden(true);
  view->setBoundsWithWidth(0);
  view->setDisplayBlock(false);
  view->setCuttingEnable(true);
}

// Null stands for a missing context as well as for a missing video control, which leaves the
// callers one test.
std::shared_ptr<HVXVideoCtrl> videoCtrl() {
  auto context = QUtil::sharedContext();
  return context ? context->videoCtrl() : nullptr;
}
}  // namespace avenvironmental

// The result shares ownership of the controller but points to its audio delegate part. It needs a
// controller already held by a shared_ptr, so it can't be used in a constructor.
std::shared_ptr<HVXAudioDataDelegate> avEnvironmentalController::audioDelegate() {
  auto self = std::static_pointer_cast<avEnvironmentalController>(shared_from_this());
  return std::shared_ptr<HVXAudioDataDelegate>(self, static_cast<HVXAudioDataDelegate*>(this));
}

// Only a restriction or a refusal counts. With any other status opencamer goes on and leaves the
// outcome to the enableCamera callback.
bool avEnvironmentalController::cameraDenied() const {
  const auto status = plat::CameraAccess::shared().authorizationStatus();
  return status == plat::CameraAuthorization::Restricted || status == plat::CameraAuthorization::Denied;
}

// The audio callbacks read this copy rather than the view itself. It has to be refreshed wherever
// the display may have changed, as the frame handlers, lookother and tearDown do.
void avEnvironmentalController::noteDisplay() { displayingForAudio = _imageView && _imageView->isDisplay(); }

// ---- Building ----

void avEnvironmentalController::loadview() {
  WatingRoomViewController::loadview();
  timeii = 0;
  frontcammer = false;
  UIlay = 0;
  beautyOpen = false;
  // The partner's picture counts as stopped until lookother runs.
  stoplive = true;
  // While this is true, startPreview puts the own picture small into the corner; when false it
  // fills the screen.
  othersizeopencammer = true;
  auto root = view();
  bgview = std::make_shared<plat::ui::View>(root->bounds());
  auto back = std::make_shared<plat::ui::ImageView>(root->bounds());
  back->setBackgroundColor(ToolObject::colorWithHexString("2e3132").value_or(plat::ui::Color::blackColor()));
  bgview->addSubview(back);
  // Index 0 puts the backdrop behind a video container that the waiting phase may already have
  // added.
  if (hvxImageview) hvxImageview->insertSubviewAtIndex(bgview, 0);
  const plat::ui::Rect screen = root->bounds();
  // Starts at the lower right corner of the screen, so it is part of the view tree without being
  // seen.
  hiddenview = std::make_shared<plat::ui::View>(plat::ui::Rect(screen.width(), screen.height(), 1, 1));
  root->addSubview(hiddenview);
  Myimage = std::make_shared<plat::ui::ImageView>(plat::ui::Rect());
  auto user = UserMgr::sharedInstance().userModel();
  const std::string address =
      AppServerMgr::sharedInstance().getResUrl() + "user/image/" + (user ? user->avatar : std::string());
  // The download can outlast the image view, so its callback must not keep the view alive.
  std::weak_ptr<plat::ui::ImageView> weakImage = Myimage;
  plat::net::setImageWithURL(*Myimage, address, plat::ui::Image::imageNamed("head"), 0, {},
                             [weakImage](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
                               auto view = weakImage.lock();
                               if (!view) return;
                               // A failed download also ends in a blurred picture, that of the
                               // placeholder.
                               auto shown = image ? image : plat::ui::Image::imageNamed("head");
                               if (shown) view->setImage(shown->gaussianBlur(avenvironmental::kBlurRadius));
                             });
}

// Reached from opencamer once camera, views and delegates are ready. It gives back the camera
// button that restarHVXitem disabled.
void avEnvironmentalController::contextstartcomplete() {
  WatingRoomViewController::contextstartcomplete();
  contextstart = true;
  if (btnclosecammer) btnclosecammer->setUserInteractionEnabled(true);
}

void avEnvironmentalController::contextstartfail() {
  WatingRoomViewController::contextstartfail();
  contextstart = false;
}

// ---- Room ----

void avEnvironmentalController::OnEnterRoomComplete(int result) {
  WatingRoomViewController::OnEnterRoomComplete(result);
  // A failed entry is reported with both ids and the code; neither the camera nor the teacher's
  // audio check is started.
  if (result != 0) {
    BugMgr::sharedInstance().bugInfo(
        plat::text::format("进入房间失败错误码 Failed: err=[学生id%s 老师id%s]===code:[%d]", studentId().c_str(),
                           teacherId().c_str(), result),
        "ChatViewController");
    return;
  }
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  // Read after the base handler has run. The screen may close during the delay, so the delayed
  // call holds a weak reference.
  if (inroom) {
    TimeUtil::delayCall(avenvironmental::kOpenCameraDelay, [weak] {
      if (auto self = weak.lock()) self->opencamer();
    });
  }
  if (isTeacher) delayCheckAudioData();
}

void avEnvironmentalController::OnEndpointsUpdateInfo(int eventId,
                                                      const std::vector<std::shared_ptr<HVXEndpointImpl>>& endpoints) {
  WatingRoomViewController::OnEndpointsUpdateInfo(eventId, endpoints);
  if (eventId == 3 && !endpoints.empty()) plat::ConsoleLog::log("摄像头打开了");
}

void avEnvironmentalController::opencamer() {
  if (cameraDenied()) return;
  // Ends a restart: if the flag stayed up, the next ordinary exit would start the context again in
  // OnExitRoomComplete.
  restar = false;
  auto video = avenvironmental::videoCtrl();
  if (!video) return;
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  video->enableCamera(0, true, [weak](int code) {
    auto self = weak.lock();
    if (!self) return;
    if (code != 0) {
      BugMgr::sharedInstance().bugInfo(
          plat::text::format("摄像头启动失败 Failed: err=[学生id:%s 老师id:%s]===code:[%d]", self->studentId().c_str(),
                             self->teacherId().c_str(), code),
          "ChatViewController");
      self->contextstartfail();
      return;
    }
    // The room may have been left while the camera was starting; then no views are built.
    if (!self->inroom) return;
    // The order matters: startPreview returns at once without the container, and
    // contextstartcomplete enables the camera button, so it comes last.
    self->initAVGLBase();
    self->startPreview();
    if (auto v = avenvironmental::videoCtrl()) {
      v->setRemoteVideoDelegate(std::shared_ptr<HVXRemoteVideoDelegate>(self, self.get()));
      v->setScreenVideoDelegate(std::shared_ptr<HVXScreenVideoDelegate>(self, self.get()));
      v->inputBeautyParam(9.0f);
    }
    self->contextstartcomplete();
  });
}

// ---- Video container and own preview ----

void avEnvironmentalController::initAVGLBase() {
  // A container made in the waiting phase is kept as it is. What follows runs when there is none,
  // for example after tearDown.
  if (_imageView) return;
  _imageView = std::make_shared<AVGLBaseView>(view()->bounds());
  _imageView->setBackgroundColor(plat::ui::Color::clearColor());
  hvxImageview->addSubview(_imageView);
  // Puts the new container back at the index tearDown noted. With the backdrop at 0 and the old
  // container at 1, the new one is inserted at 1, below whatever was above it. Zero means no index
  // was noted.
  if (UIlay != 0) {
    _imageView->removeFromSuperview();
    hvxImageview->insertSubviewAtIndex(_imageView, UIlay);
  }
  // After leaving, the container exists without OpenGL or a dispatcher, which is why
  // OnVideoPreview tests the dispatcher separately.
  if (selfstatus == "leave") return;
  _imageView->initOpenGL();
  // Here the container does not fill the screen. It is hidden while it takes its size, so the
  // change isn't seen. With ispant it goes to the top left: a width of 90 on a 320 by 568 screen
  // gives a height of 159.75. Otherwise it gets the frame tearDown saved.
  if (ispant || !othersizeopencammer) {
    _imageView->setHidden(true);
    const plat::ui::Rect screen = view()->bounds();
    const double w = smallimagewidth;
    const plat::ui::Rect target = ispant ? plat::ui::Rect(0, 0, w, w * screen.height() / screen.width()) : imageframe;
    std::weak_ptr<AVGLBaseView> container = _imageView;
    plat::ui::View::animateWithDuration(
        0.1,
        [container, target] {
          if (auto c = container.lock()) c->setFrame(target);
        },
        [container](bool) {
          if (auto c = container.lock()) c->setHidden(false);
        });
  }
  _frameDispatcher = std::make_shared<AVSingleFrameDispatcher>();
  _frameDispatcher->setImageView(_imageView);
}

void avEnvironmentalController::startPreview() {
  if (!_imageView) return;
  // Unlike in the waiting room, an existing preview is replaced. closePreview must go first,
  // because the new view takes over the key "master".
  if (_previewView) closePreview();
  const plat::ui::Rect screen = view()->bounds();
  const double w = smallimagewidth;
  // Keeps the proportions of the screen; a screen without width would divide by zero, so the
  // picture becomes square.
  const double h = screen.width() > 0 ? w * screen.height() / screen.width() : w;
  _previewView = AVGLRenderView::initWithFrame(plat::ui::Rect(10, 10, w, h));
  // A selected button means the own camera is off, and this case comes first: the preview gets no
  // area even if othersizeopencammer is false. Then comes full screen, and otherwise the corner
  // frame stays.
  if (btnclosecammer && btnclosecammer->isSelected()) {
    _previewView->setFrame(plat::ui::Rect(0, 0, 0, 0));
  } else if (!othersizeopencammer) {
    _previewView->setFrame(screen);
  }
  avenvironmental::prepare(_previewView);
  _imageView->addSubview(_previewView, "master");
  _imageView->bringSubviewToFront("master");
  // The waiting room's cover is used again if there is one. It is added after the preview so that
  // it can lie over it.
  if (thedefaultprv) {
    _imageView->addSubview(thedefaultprv);
  } else {
    thedefaultprv = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(10, 10, w, h));
    thedefaultprv->setClipsToBounds(true);
    thedefaultprv->setHidden(true);
    // A square as high as the small picture, centred in it: with w = 90 and h = 159.75 it starts
    // at x = -34.875, and the cover clips both sides.
    defaultPreviewImageView = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(-(h - w) / 2, 0, h, h));
    defaultPreviewImageView->setImage(userimage);
    thedefaultprv->addSubview(defaultPreviewImageView);
    auto dark = std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, w, h));
    dark->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
    thedefaultprv->addSubview(dark);
    _imageView->addSubview(thedefaultprv);
  }
  if (auto video = avenvironmental::videoCtrl()) {
    auto self = std::static_pointer_cast<avEnvironmentalController>(shared_from_this());
    // closePreview clears this delegate, so each new preview has to set it again.
    video->setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate>(self, self.get()));
  }
  if (ispant || frontcammer) _imageView->blockImageForKey("master");
}

// ---- Frames ----

void avEnvironmentalController::OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) {
  // Comes before the early return, so that the audio side also learns that the display has
  // stopped.
  noteDisplay();
  if (!frame || !_imageView || !_imageView->isDisplay()) return;
  // Sends the beauty value with the first own frame that can be shown and not with every frame;
  // loadview lowers the flag again.
  if (!beautyOpen) {
    if (auto video = avenvironmental::videoCtrl()) video->inputBeautyParam(9.0f);
    beautyOpen = true;
  }
  AVGLImage image;
  image.angle = 270;
  image.data = frame->data;
  image.width = frame->frameDesc.width;
  image.height = frame->frameDesc.height;
  image.isFullScreenShow = true;
  image.viewStatus = kAVGLViewStatusYUV;
  image.dataFormat = 0;
  drawPrePreview(image);
  // In the waiting room this lets the teacher press the answer button.
  previewframeAction();
}

void avEnvironmentalController::OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) {
  noteDisplay();
  if (!frame || !_imageView || !_imageView->isDisplay()) return;
  if (frame->frameDesc.srcType == 2) {
    frame->frameDesc.rotate = screenRotation(static_cast<int>(plat::Device::current().orientation()));
  }
  if (_frameDispatcher) _frameDispatcher->dispatchVideoFrame(*frame, false);
  // Runs for each frame that passes the display check, even when no dispatcher was there to draw
  // it.
  hvxframeAction();
}

// ---- Partner's picture ----

void avEnvironmentalController::lookother() {
  // Starts the partner's picture, but only while the own status is "online". The id and type lists
  // are paired by index, so both are filled before the request.
  if (selfstatus != "online") return;
  stoplive = false;
  if (std::find(_viewList.begin(), _viewList.end(), strOtherId) == _viewList.end()) _viewList.push_back(strOtherId);
  if (std::find(_typeList.begin(), _typeList.end(), 1) == _typeList.end()) _typeList.push_back(1);
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  HVXEndpoint::requestViewList(QUtil::sharedContext(), _viewList, _typeList, [weak](int result) {
    auto self = weak.lock();
    if (!self) return;
    // A refused request still starts the display, which the own picture needs too. If the partner
    // has left, the container also shrinks to the frame of the cover.
    if (result != 0) {
      plat::ConsoleLog::log("请求画面失败");
      if (self->otherstatus == "leave" && self->_imageView && self->thedefaultprv) {
        self->_imageView->setFrame(self->thedefaultprv->frame());
      }
      self->startDisplay();
      self->noteDisplay();
      return;
    }
    plat::ConsoleLog::log("请求画面成功");
    self->startDisplay();
    self->noteDisplay();
    // With the button selected the own camera is switched off again once the stream is granted.
    // The button accepts touches two seconds after the camera has answered, whatever its code.
    if (self->btnclosecammer && self->btnclosecammer->isSelected()) {
      if (auto video = avenvironmental::videoCtrl()) {
        video->enableCamera(0, false, [weak](int) {
          TimeUtil::delayCall(avenvironmental::kCloseReleaseDelay, [weak] {
            if (auto s = weak.lock()) s->btncloserelease();
          });
        });
      }
    }
  });
  // Doesn't wait for the answer above, so the view can be ready when the first frame comes. The
  // sound is likewise turned on after its delay whether the request succeeds or not.
  updateRender();
  TimeUtil::delayCall(avenvironmental::kOpenVoiceDelay, [weak] {
    if (auto self = weak.lock()) self->openvoice();
  });
}

void avEnvironmentalController::btncloserelease() {
  if (btnclosecammer) btnclosecammer->setUserInteractionEnabled(true);
}

// Shows what lookother put into the lists and adds no entries itself. Existing views return to
// full size, and after a new one the own preview is raised again so that it isn't covered.
void avEnvironmentalController::updateRender() {
  if (_viewList.empty() || !_imageView) return;
  _imageView->setHidden(false);
  const plat::ui::Rect bounds = view()->bounds();
  for (size_t i = 0; i < _viewList.size() && i < _typeList.size(); ++i) {
    const std::string key = renderKey(_viewList[i], _typeList[i]);
    if (auto existing = _imageView->getSubviewForKey(key)) {
      existing->setFrame(bounds);
      continue;
    }
    auto render = AVGLRenderView::initWithFrame(bounds);
    _imageView->addSubview(render, key);
    _imageView->bringSubviewToFront("master");
    avenvironmental::prepare(render);
  }
}

void avEnvironmentalController::openvoice() {
  auto context = QUtil::sharedContext();
  auto audio = context ? context->audioCtrl() : nullptr;
  if (!audio) return;
  audio->enableMic(true);
  audio->enableSpeaker(true);
  // The delegate is set before the type is registered, so that the first callback already has a
  // receiver.
  audio->setAudioDataEventDelegate(audioDelegate());
  audio->registerAudioDataCallback(avenvironmental::kRemoteAudioType);
}

void avEnvironmentalController::stopvideo() {
  // An empty list means that no picture was requested, so a second call cancels nothing again.
  if (_viewList.empty()) return;
  stoplive = true;
  _viewList.clear();
  // Works from strOtherId, not from the list just cleared. It also empties the type list, so
  // lookother refills both and the indexes match again.
  releaseRender(strOtherId);
  HVXEndpoint::cancelAllview(QUtil::sharedContext(), [](int) {});
  updateRender();
}

void avEnvironmentalController::selectcammer(int cameraIndex) {
  if (auto video = avenvironmental::videoCtrl()) video->switchCamera(cameraIndex, [](int) {});
}

// ---- Audio data and the teacher's check ----

std::optional<int64_t> avEnvironmentalController::audioDataComes(const std::shared_ptr<HVXAudioFrame>&, int64_t type) {
  // Answers 0 while nothing is displayed, and such frames count neither for the hook nor as a sign
  // of sound.
  if (!displayingForAudio) return 0;
  // Other audio types are acknowledged but not counted, so they can't satisfy the teacher's check.
  if (type != avenvironmental::kRemoteAudioType) return 1;
  // The hook fires on the frame after the counter has reached the limit. If the limit were 10, ten
  // frames would raise it from 0 to 10 and the eleventh would fire and set it back to 0.
  if (timeii.load() == kAudioFramesPerHook) {
    timeii = 0;
    std::weak_ptr<avEnvironmentalController> weak =
        std::static_pointer_cast<avEnvironmentalController>(shared_from_this());
    // The hook is posted to the main loop because the screen's state belongs to the main thread;
    // the weak reference covers a screen closed before it runs.
    plat::MainLoop::main().post([weak] {
      if (auto self = weak.lock()) self->qaAudioframeAction();
    });
  } else {
    ++timeii;
  }
  isGetAudioData = true;
  return 1;
}

std::optional<int64_t> avEnvironmentalController::audioDataShouInput(const std::shared_ptr<HVXAudioFrame>&, int64_t) {
  return displayingForAudio ? 1 : 0;
}

// Checks once, after kAudioCheckSeconds. One counted frame before then is enough; with none,
// dofinshavpair is called. OnEnterRoomComplete starts this for the teacher only.
void avEnvironmentalController::delayCheckAudioData() {
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  TimeUtil::delayCall(kAudioCheckSeconds, [weak] {
    auto self = weak.lock();
    if (self && !self->isGetAudioData) self->dofinshavpair();
  });
}

// ---- Restart ----

void avEnvironmentalController::restarHVXitem() {
  // First step of the restart. The camera button is blocked until contextstartcomplete reports
  // that the camera runs again.
  contextstart = false;
  if (btnclosecammer) btnclosecammer->setUserInteractionEnabled(false);
  if (cameraDenied()) return;
  // With the button selected the camera is off already, so the room can be left directly.
  // Otherwise tearDown waits for the camera to close, and a code other than 0 ends the restart
  // here.
  if (btnclosecammer && btnclosecammer->isSelected()) {
    tearDown();
    return;
  }
  auto video = avenvironmental::videoCtrl();
  if (!video) return;
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  video->enableCamera(0, false, [weak](int code) {
    auto self = weak.lock();
    if (self && code == 0) self->tearDown();
  });
}

void avEnvironmentalController::tearDown() {
  // Must be set before exitRoom, since OnExitRoomComplete uses it to choose between restart and
  // ordinary exit.
  restar = true;
  if (hvxImageview) {
    const auto& children = hvxImageview->subviews();
    // Notes the container's index and frame while it is still among the children; once it is
    // removed, initAVGLBase could not restore either.
    for (size_t i = 0; i < children.size(); ++i) {
      if (dynamic_cast<AVGLBaseView*>(children[i].get())) {
        UIlay = i;
        imageframe = children[i]->frame();
      }
    }
  }
  if (_imageView) {
    _imageView->destroyOpenGL();
    _imageView->stopDisplay();
    _imageView->removeFromSuperview();
    // initAVGLBase builds a new container only when this pointer is empty.
    _imageView.reset();
  }
  // Runs after the reset, so the audio callbacks see the display as off.
  noteDisplay();
  if (_frameDispatcher) _frameDispatcher->setImageView(nullptr);
  closePreview();
  if (auto context = QUtil::sharedContext()) context->exitRoom();
}

void avEnvironmentalController::OnExitRoomComplete(int result) {
  WatingRoomViewController::OnExitRoomComplete(result);
  if (restar) {
    auto context = QUtil::sharedContext();
    if (!context) return;
    auto weak = std::weak_ptr<avEnvironmentalController>(
        std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
    // The old context must be stopped and destroyed before a new one starts. Destroying it doesn't
    // depend on the screen still being there; starting the next one does.
    context->stopContext([weak](int code) {
      if (code != 0) return;
      QUtil::destroyShardContext();
      if (auto self = weak.lock()) self->startcontext();
    });
    // A restart must not reach the exit hook below, which is meant for a call that has ended.
    return;
  }
  // The exit arrives on the main thread: the hook runs here and now.
  if (inroom) exit();
}

void avEnvironmentalController::startcontext() {
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  // Success leads on to entering the room; a failure is only reported, and the restart goes no
  // further.
  QUtil::startContextwithcomplete(
      [weak] {
        if (auto self = weak.lock()) self->createroom();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        BugMgr::sharedInstance().bugInfo(plat::text::format("一对一startcontext失败 Failed: err=[%s %s]===[%s]",
                                                            self->strOtherId.c_str(), loginUid().c_str(), error.c_str()),
                                         "ChatViewController");
      });
}

void avEnvironmentalController::createroom() {
  auto context = QUtil::sharedContext();
  if (!context) return;
  auto param = std::make_shared<HVXMultiParam>();
  // The room id has to fit into 32 bits, because the cast keeps only the low ones: 4294967297
  // would become 1.
  param->roomID = static_cast<uint32_t>(plat::text::longLongValue(strroomid));
  param->audioCategory = 0;
  param->controlRole = NetMgr::sharedInstance().getP2pRoleName();
  // Sets all 64 permission bits.
  param->authBitMap = ~0ull;
  // The result arrives in OnEnterRoomComplete, which opens the camera again and so closes the
  // circle of a restart.
  context->enterRoom(param, roomDelegate());
}

// ---- Texts to the lesson group ----

void avEnvironmentalController::sendtoIM(const std::string& text) {
  // Until the lesson group's conversation is open, a text is dropped without notice to the caller.
  if (text.empty() || !conversation) return;
  auto elem = std::make_shared<ZELTextElem>();
  elem->text = text;
  auto message = std::make_shared<ZELMessage>();
  message->addElem(elem);
  auto weak = std::weak_ptr<avEnvironmentalController>(
      std::static_pointer_cast<avEnvironmentalController>(shared_from_this()));
  // sendTextSucess runs only once the message was sent, and a failure has no effect here. The
  // callback copies the text because the caller's string may be gone by then.
  sendBQMessage(
      *conversation, message,
      [weak, text] {
        if (auto self = weak.lock()) self->sendTextSucess(text);
      },
      [](int, const std::string&) {});
}
