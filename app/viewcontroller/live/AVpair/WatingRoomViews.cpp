// The visible side of the waiting room: the overlay with the other
// party's card, the buttons, and the default video views (the OpenGL
// container, the own preview, the cover with the blurred avatar and the
// partner's render view).
#include <algorithm>
#include <ctime>

#include "app/account/LocalMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "app/viewcontroller/live/AVpair/AVFrameDispatcher.h"
#include "app/viewcontroller/live/AVpair/AVGLBaseView.h"
#include "app/viewcontroller/live/AVpair/AVGLImage.h"
#include "app/viewcontroller/live/AVpair/AVGLRenderView.h"
#include "app/viewcontroller/live/AVpair/QUtil.h"
#include "app/viewcontroller/live/AVpair/WatingRoomViewController.h"
#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoFrame.h"
#include "platform/Device.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace watingroomviews {
// Sizes in view units: the side of a round button, the height of a tag, and the blur radius for
// the avatar behind the video.
constexpr double kButtonSide = 70;
constexpr double kTagHeight = 17.5;
constexpr double kBlurRadius = 18;

// Text that gives no colour falls back to black, so the callers need not check an optional.
plat::ui::Color hexColor(const char* text) {
  return ToolObject::colorWithHexString(text).value_or(plat::ui::Color::blackColor());
}

bool onPad() { return plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad; }

std::shared_ptr<plat::ui::Label> label(double size) {
  auto l = std::make_shared<plat::ui::Label>();
  l->setTextColor(plat::ui::Color::whiteColor());
  l->setFont(plat::ui::Font::systemFontOfSize(size));
  l->setTextAlignment(plat::ui::TextAlignment::Center);
  return l;
}

// The own preview and the partner's view both go through here, so a setting changed here applies
// to both pictures of the waiting room.
void prepareRender(const AVGLRenderView::Ptr& view) {
  view->setHasBlackEdge(false);
  view->setNickNameHidden(true);
  view->setBoundsWithWidth(0);
  view->setDisplayBlock(false);
  view->setCuttingEnable(true);
}
}  // namespace watingroomviews

// Builds the screen from back to front, and the order of the addSubview calls is the stacking
// order: backdrop, video container, then the half-transparent waiting view with the card. Video
// views go into hvxImageview later and so stay under the card. Each part of the card is placed
// from the one above it, so moving the star row moves the avatar, name, age and address with it.
// resetdata relies on the labels made here.
void WatingRoomViewController::initui() {
  using namespace watingroomviews;
  auto root = view();
  const plat::ui::Rect bounds = root->bounds();
  const double w = bounds.width();
  const double h = bounds.height();
  const bool pad = onPad();
  root->setBackgroundColor(plat::ui::Color::whiteColor());
  auto back = std::make_shared<plat::ui::ImageView>(bounds);
  back->setBackgroundColor(hexColor("2e3132"));
  root->addSubview(back);
  auto tbg = std::make_shared<plat::ui::ImageView>(bounds);
  root->addSubview(tbg);
  hvxImageview = std::make_shared<plat::ui::View>(bounds);
  hvxImageview->setBackgroundColor(plat::ui::Color::clearColor());
  hvxImageview->setClipsToBounds(true);
  root->addSubview(hvxImageview);

  waitingView = std::make_shared<plat::ui::View>(bounds);
  waitingView->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  root->addSubview(waitingView);

  const double starTop = pad ? 64 : 60;
  // The row is 108 wide because five stars of 20 stand 22 apart: the last starts at 88 and ends at
  // 108. It stays hidden until resetdata finds a partner of user type 2.
  startview = std::make_shared<plat::ui::View>(plat::ui::Rect((w - 108) / 2, starTop, 108, 20));
  startview->setHidden(true);
  // setsatat pairs this list with the star images by index, so it must hold just the stars of the
  // present row.
  startarray.clear();
  for (int i = 0; i < 5; ++i) {
    auto star = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(i * 22.0, 0, 20, 20));
    star->setImage(plat::ui::Image::imageNamed("evaluate"));
    startview->addSubview(star);
    startarray.push_back(star);
  }
  waitingView->addSubview(startview);

  userhead = std::make_shared<plat::ui::ImageView>(plat::ui::Rect((w - 75) / 2, starTop + 30, 75, 75));
  // Half of 75 turns the square into a circle; without masksToBounds the picture would still show
  // its corners.
  userhead->layer().setCornerRadius(37.5);
  userhead->layer().setMasksToBounds(true);
  userhead->setImage(plat::ui::Image::imageNamed("head"));
  waitingView->addSubview(userhead);
  auto weak = weakSelf();
  // The avatar can arrive before or after the preview is built. Keeping the blurred picture in
  // userimage lets startPreview pick it up later, and the second step updates a cover that already
  // exists. A missing image is replaced by the "head" placeholder, and the weak reference covers a
  // screen closed during the download.
  auto blurInto = [weak](plat::ui::Image::Ptr image) {
    auto self = weak.lock();
    if (!self) return;
    auto shown = image ? image : plat::ui::Image::imageNamed("head");
    self->userimage = shown ? shown->gaussianBlur(kBlurRadius) : nullptr;
    if (self->defaultPreviewImageView) self->defaultPreviewImageView->setImage(self->userimage);
  };
  if (!struserimg.empty()) {
    plat::net::setImageWithURL(*userhead, struserimg, plat::ui::Image::imageNamed("head"), 0, {},
                               [blurInto](plat::ui::Image::Ptr image, const plat::net::ImageResult&) {
                                 blurInto(image);
                               });
  } else {
    // With no avatar address there is no download to wait for, so the placeholder is blurred at
    // once and the cover still has a picture.
    blurInto(nullptr);
  }

  crownimage = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect(userhead->frame().x(), userhead->frame().y(), 15.5, 15));
  crownimage->setImage(plat::ui::Image::imageNamed("crown"));
  crownimage->setHidden(true);
  waitingView->addSubview(crownimage);
  if (otherusermode && plat::text::intValue(otherusermode->user_type) == 2 && otherusermode->vip_status == 1) {
    // At 45 degrees on the avatar's circle, lower right.
    const double cx = userhead->frame().x() + 37.5 + 37.5 * 0.7071;
    // The factor 0.7071 is the sine and cosine of 45 degrees. With w = 320 on a phone the avatar
    // starts at (122.5, 90), the point on the circle is about (186.5, 154), and the 17 wide badge
    // centred on it starts at about (178, 145.5).
    const double cy = userhead->frame().y() + 37.5 + 37.5 * 0.7071;
    auto badge = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(cx - 8.5, cy - 8.5, 17, 17));
    badge->setImage(plat::ui::Image::imageNamed("authority2"));
    waitingView->addSubview(badge);
  }

  const double nameTop = userhead->frame().y() + 75 + 10;
  labtitle = label(16);
  labtitle->setText(strusername);
  const double nameWidth =
      std::min(w - 80, plat::ui::measureText(strusername, plat::ui::Font::systemFontOfSize(16), {w, 20}).width + 2);
  // Name, a gap of 10 and the age label of 40 are centred as one row. The name is cut off at w -
  // 80, so with w = 320 the widest row is 240 + 50 = 290 and leaves 15 on either side.
  const double rowWidth = nameWidth + 10 + 40;
  labtitle->setFrame(plat::ui::Rect((w - rowWidth) / 2, nameTop, nameWidth, 20));
  waitingView->addSubview(labtitle);
  labage = label(12);
  labage->setFrame(plat::ui::Rect(labtitle->frame().x() + nameWidth + 10, nameTop + 2.5, 40, 15));
  labage->layer().setCornerRadius(7.5);
  labage->layer().setMasksToBounds(true);
  labage->setBackgroundColor(hexColor("6cb3fb"));
  waitingView->addSubview(labage);
  seximg = std::make_shared<plat::ui::ImageView>(plat::ui::Rect(labage->frame().x() + 2, labage->frame().y(), 15, 15));
  waitingView->addSubview(seximg);
  // Age and sex wait for the record.
  labage->setHidden(true);
  seximg->setHidden(true);
  labaddress = label(14);
  labaddress->setFrame(plat::ui::Rect(10, labage->frame().y() + 15 + 10, w - 20, 20));
  waitingView->addSubview(labaddress);

  // Makes a button with its caption below. The lambda borrows the locals of initui by reference
  // and is used only inside it, whereas the press action outlives initui and therefore copies the
  // weak reference. The tag decides which branch btnAction takes.
  auto makeButton = [&](int tag, const char* image, const char* key, double x, double y) {
    auto button = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    button->setFrame(plat::ui::Rect(x, y, kButtonSide, kButtonSide));
    button->setBackgroundColor(plat::ui::Color::clearColor());
    button->setImage(plat::ui::Image::imageNamed(image), plat::ui::kControlStateNormal);
    button->setTag(tag);
    button->addTarget(
        this,
        [weak](plat::ui::Control& sender) {
          auto self = weak.lock();
          auto pressed = dynamic_cast<plat::ui::Button*>(&sender);
          if (self && pressed) self->btnAction(*pressed);
        },
        plat::ui::kControlEventTouchUpInside);
    waitingView->addSubview(button);
    auto caption = label(16);
    caption->setText(LangUtil::langForKey(key));
    caption->setFrame(plat::ui::Rect(x, y + kButtonSide, kButtonSide, 20));
    waitingView->addSubview(caption);
    return button;
  };
  const double buttonTop = pad ? h - 245 : h - 100;
  if (isTeacher) {
    btnacc = makeButton(kWaitingAnswerTag, "answer", "answer", pad ? w - 251.5 : w - 100, buttonTop);
    // The teacher can't answer yet: previewframeAction turns touches on, and
    // avEnvironmentalController calls that after drawing an own camera frame. Refusing works from
    // the start.
    btnacc->setUserInteractionEnabled(false);
    btnigno = makeButton(kWaitingRefuseTag, "hang-up", "refuse", pad ? 181.5 : 30, buttonTop);
  } else {
    btnhungup = makeButton(kWaitingHangUpTag, "hang-up", "hang up", (w - kButtonSide) / 2, buttonTop);
  }
  labwating = label(13);
  labwating->setNumberOfLines(2);
  labwating->setTextColor(hexColor("FFFFFF"));
  // A first position above the buttons; resetdata moves the text below the tags once the record is
  // there.
  labwating->setFrame(plat::ui::Rect((w - 126) / 2, buttonTop - 88.5, 126, 31));
  labwating->setText(LangUtil::langForKey("waiting to connect") + "...");
  waitingView->addSubview(labwating);
}

// Fetches the partner's record and fills the card from it. The field is set before resetdata
// because that method reads it from there. If the load fails or brings no record, the card stays
// as initui left it.
void WatingRoomViewController::loaduserdata() {
  auto weak = weakSelf();
  UserMgr::sharedInstance().loadUserInfoWithId(
      strOtherId,
      [weak](const std::shared_ptr<UserModel>& user) {
        auto self = weak.lock();
        if (!self || !user) return;
        self->otherusermode = user;
        self->resetdata();
      },
      [](const std::string&) {});
}

// Fills the card from otherusermode and does nothing before initui has made the labels. The steps
// build on each other: the sex icon decides how the age is written, the address decides where the
// tags start, and the last tag row decides where the waiting text goes.
void WatingRoomViewController::resetdata() {
  using namespace watingroomviews;
  if (!otherusermode || !labage) return;
  const UserModel& user = *otherusermode;
  const double w = view()->bounds().width();
  // Only an empty value, "1" and "0" change the icon; with another value it keeps its present
  // visibility.
  if (user.gender.empty()) {
    seximg->setHidden(true);
  } else if (user.gender == "1") {
    seximg->setHidden(false);
    seximg->setImage(plat::ui::Image::imageNamed("male220160125"));
  } else if (user.gender == "0") {
    seximg->setHidden(false);
    seximg->setImage(plat::ui::Image::imageNamed("woman220160125"));
  }
  labage->setBackgroundColor(hexColor(user.gender == "1" ? "6cb3fb" : "ff89e5"));
  // The first four characters are taken as the year of birth, and shorter text counts as no
  // birthday. The age is the plain difference of years, so "1990-12-31" gives 26 throughout 2016.
  if (user.birthday.size() >= 4) {
    int year = 0;
    if (currentYearForTesting) {
      year = *currentYearForTesting;
    } else {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      // tm_year counts from 1900.
      year = local.tm_year + 1900;
    }
    const int age = year - static_cast<int>(plat::text::intValue(user.birthday.substr(0, 4)));
    labage->setHidden(false);
    // The icon covers the left end of the label, so two spaces push the centred number to the
    // right when it is shown.
    labage->setText(plat::text::format(seximg->isHidden() ? "%d" : "  %d", age));
  } else {
    labage->setText("");
    // With neither age nor sex the label goes away and the name is centred alone. With the sex
    // only, the icon moves to the middle of the 40 wide label, 12.5 from its left edge.
    if (seximg->isHidden()) {
      labage->setHidden(true);
      labtitle->setFrame(plat::ui::Rect((w - labtitle->frame().width()) / 2, labtitle->frame().y(),
                                        labtitle->frame().width(), labtitle->frame().height()));
    } else {
      seximg->setFrame(plat::ui::Rect(labage->frame().x() + (40 - 15) / 2.0, labage->frame().y(), 15, 15));
    }
  }
  // The place: the deepest non-empty part of the path.
  const std::string path = LocalMgr::sharedInstance().getLocalString(user.nation, user.province, user.city);
  const std::vector<std::string> parts = plat::text::componentsSeparatedByString(path, "-");
  std::string place;
  // Looks at no more than the first three parts, from the last to the first, and stops at the
  // first with text. "A-B-" splits into "A", "B" and an empty part, so the result is "B".
  for (size_t i = std::min<size_t>(parts.size(), 3); i > 0 && place.empty(); --i) place = parts[i - 1];
  const std::string noset = LangUtil::langForKey("noset", kLessonTextTable);
  if (place.empty()) place = noset;
  std::string country = LocalMgr::sharedInstance().getCountryName(user.nationality).value_or("");
  // Without a country name the place is replaced too, so that a city never stands beside an unset
  // country.
  if (country.empty()) {
    country = noset;
    place = noset;
  }
  labaddress->setText(plat::text::format("%s：%s  %s：%s", LangUtil::langForKey("nationality").c_str(), country.c_str(),
                                         LangUtil::langForKey("location").c_str(), place.c_str()));
  setsatat(user.evaluate_star);
  // Tags in rows from x 17.
  for (auto& b : tagButtons) b->removeFromSuperview();
  tagButtons.clear();
  const plat::ui::Font font = plat::ui::Font::systemFontOfSize(12);
  double x = 17;
  double y = labaddress->frame().y() + labaddress->frame().height() + 20;
  // Keeps the top of the last tag placed. Without tags it stays at the start value, so the waiting
  // text still gets a defined position.
  double rowTop = y;
  for (size_t i = 0; i < user.tags.size(); ++i) {
    const plat::ui::Size size = plat::ui::measureText(user.tags[i], font, {w, 100});
    // Tags without width are skipped, but i goes on counting, so a button's tag number remains the
    // index in user.tags.
    if (size.width <= 0) continue;
    const double bw = size.width + 20;
    // Wraps when the tag would pass w - 14. With w = 320 and tags 100 wide, the first two start at
    // 17 and 127; the third would run from 237 to 337, beyond 306, and opens a new row. The test x
    // > 17 keeps a tag wider than the row from leaving an empty row above it.
    if (x + bw > w - 14 && x > 17) {
      x = 17;
      y += size.height + 8;
    }
    auto tag = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    tag->setFrame(plat::ui::Rect(x, y, bw, kTagHeight));
    tag->layer().setBorderWidth(0.5);
    tag->layer().setBorderColor(plat::ui::Color::whiteColor());
    tag->layer().setCornerRadius(8.75);
    tag->setTitle(user.tags[i], plat::ui::kControlStateNormal);
    tag->setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
    tag->titleLabel()->setFont(font);
    tag->setTag(static_cast<int64_t>(i));
    waitingView->addSubview(tag);
    tagButtons.push_back(tag);
    rowTop = y;
    x += bw + 10;
  }
  crownimage->setHidden(!user.had_superstudent_qualify);
  // 37.5 is the tag height of 17.5 plus a gap of 20.
  labwating->setFrame(plat::ui::Rect(0, rowTop + 37.5, w, 20));
  startview->setHidden(plat::text::intValue(user.user_type) != 2);
}

void WatingRoomViewController::setsatat(const std::string& evaluateStar) {
  const std::vector<std::string> images = starImages(evaluateStar);
  // Stops at the shorter list, so a call before initui, with no stars yet, changes nothing.
  for (size_t i = 0; i < startarray.size() && i < images.size(); ++i) {
    startarray[i]->setImage(plat::ui::Image::imageNamed(images[i]));
  }
}

// ---- Video views ----

void WatingRoomViewController::initAVGLBase1() {
  // The container is built once. The dispatcher needs it to deliver the partner's frames, and
  // openglinitfinsh is raised last, when view, OpenGL and dispatcher are in place.
  if (_imageView) return;
  _imageView = std::make_shared<AVGLBaseView>(view()->bounds());
  _imageView->setUserInteractionEnabled(false);
  _imageView->setBackgroundColor(plat::ui::Color::clearColor());
  hvxImageview->addSubview(_imageView);
  _imageView->initOpenGL();
  _frameDispatcher = std::make_shared<AVSingleFrameDispatcher>();
  _frameDispatcher->setImageView(_imageView);
  startDisplay();
  openglinitfinsh = true;
}

void WatingRoomViewController::startDisplay() {
  // In the background nothing is started, and a later call has to do it. Until the container
  // displays, both frame handlers drop what they receive.
  if (_imageView && DeviceMgr::sharedInstance().isAppOnForeground()) _imageView->startDisplay();
}

void WatingRoomViewController::startPreview() {
  // Needs the container from initAVGLBase1, and a second call keeps the present preview. The key
  // "master" is how drawing, raising and closing find the view again.
  if (_previewView || !_imageView) return;
  _previewView = AVGLRenderView::initWithFrame(_imageView->bounds());
  watingroomviews::prepareRender(_previewView);
  _imageView->addSubview(_previewView, "master");
  _imageView->bringSubviewToFront("master");
  const plat::ui::Rect bounds = _imageView->bounds();
  thedefaultprv = std::make_shared<plat::ui::ImageView>(bounds);
  thedefaultprv->setClipsToBounds(true);
  thedefaultprv->setHidden(true);
  // The blurred avatar is a square as high as the container, centred and clipped at the sides: at
  // 320 by 568 it starts at x = -124 and is 568 wide.
  defaultPreviewImageView = std::make_shared<plat::ui::ImageView>(
      plat::ui::Rect((bounds.width() - bounds.height()) / 2, 0, bounds.height(), bounds.height()));
  defaultPreviewImageView->setImage(userimage);
  thedefaultprv->addSubview(defaultPreviewImageView);
  auto dark = std::make_shared<plat::ui::View>(bounds);
  dark->setBackgroundColor(plat::ui::Color::rgba(0, 0, 0, 0.5));
  thedefaultprv->addSubview(dark);
  _imageView->addSubview(thedefaultprv);
  auto context = QUtil::sharedContext();
  if (auto video = context ? context->videoCtrl() : nullptr) {
    // This pointer shares ownership of the screen but points to its delegate part.
    video->setLocalVideoDelegate(std::shared_ptr<HVXLocalVideoDelegate>(weakSelf().lock(), this));
  }
}

// The display and the delegate are stopped before the view is removed, so that no new frame is
// drawn for it. Resetting the pointer lets startPreview build a new preview; the cover in
// thedefaultprv is kept.
void WatingRoomViewController::closePreview() {
  if (!_previewView) return;
  _previewView->setDisplayStop(true);
  auto context = QUtil::sharedContext();
  if (auto video = context ? context->videoCtrl() : nullptr) video->setLocalVideoDelegate(nullptr);
  if (_imageView) _imageView->removeSubviewForKey("master");
  _previewView.reset();
}

void WatingRoomViewController::updateRender1() {
  // The two lists belong together by index: entry i of one is the id, entry i of the other the
  // source type. The searches keep repeated calls from adding the same entry twice.
  if (std::find(_viewList.begin(), _viewList.end(), strOtherId) == _viewList.end()) _viewList.push_back(strOtherId);
  if (std::find(_typeList.begin(), _typeList.end(), 1) == _typeList.end()) _typeList.push_back(1);
  if (_viewList.empty() || !_imageView) return;
  _imageView->setHidden(false);
  const plat::ui::Rect bounds = view()->bounds();
  for (size_t i = 0; i < _viewList.size() && i < _typeList.size(); ++i) {
    const std::string key = renderKey(_viewList[i], _typeList[i]);
    if (auto existing = _imageView->getSubviewForKey(key)) {
      // A view that exists is only set back to full size, so calling this again neither duplicates
      // it nor loses its picture.
      existing->setFrame(bounds);
      continue;
    }
    auto render = AVGLRenderView::initWithFrame(bounds);
    _imageView->addSubview(render, key);
    // The new view would otherwise lie over the own preview.
    _imageView->bringSubviewToFront("master");
    watingroomviews::prepareRender(render);
  }
}

void WatingRoomViewController::releaseRender(const std::string& identifier) {
  if (!_imageView) return;
  // The key needs the source type, so the view must be removed before the types are cleared. With
  // no type left, no view is looked up.
  if (!_typeList.empty()) _imageView->removeSubviewForKey(renderKey(identifier, _typeList.front()));
  _typeList.clear();
}

void WatingRoomViewController::OnVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) {
  if (!frame || !_imageView || !_imageView->isDisplay() || !_frameDispatcher) return;
  // Screen frames get a rotation from how this device is held now, written into the frame before
  // the dispatcher reads it. Frames of other sources keep the rotation they came with.
  if (frame->frameDesc.srcType == 2) {
    frame->frameDesc.rotate = screenRotation(static_cast<int>(plat::Device::current().orientation()));
  }
  _frameDispatcher->dispatchVideoFrame(*frame, false);
}

// Own frames don't pass through the dispatcher: they are wrapped as a YUV image with a fixed angle
// and go straight to the "master" view.
void WatingRoomViewController::OnLocalVideoPreview(const std::shared_ptr<HVXVideoFrame>& frame) {
  if (!frame || !_imageView || !_imageView->isDisplay()) return;
  AVGLImage image;
  image.angle = 270;
  image.data = frame->data;
  image.width = frame->frameDesc.width;
  image.height = frame->frameDesc.height;
  image.isFullScreenShow = true;
  image.viewStatus = kAVGLViewStatusYUV;
  image.dataFormat = 0;
  drawPrePreview(image);
}

void WatingRoomViewController::drawPrePreview(const AVGLImage& image) {
  if (!_imageView) return;
  // Before startPreview and after closePreview there is no such view, and the frame is dropped.
  if (auto master = _imageView->getSubviewForKey("master")) master->setImage(image);
}

void WatingRoomViewController::previewframeAction() {
  // The button exists only on the teacher's device.
  if (btnacc) btnacc->setUserInteractionEnabled(true);
}
