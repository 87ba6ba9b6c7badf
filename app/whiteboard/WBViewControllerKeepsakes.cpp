// The whiteboard screen's background picture and keepsakes: picking,
// shrinking and uploading the background, its courseware and favourite
// notes, the live course's extension, the enlarged background and the
// album picture of the board.
#include <utility>

#include "app/account/LoginMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/LangUtil.h"
#include "app/core/LogUtil.h"
#include "app/core/TimeUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/CourseExtModel.h"
#include "app/feed/BQImageArrayModel.h"
#include "app/feed/BQImageArrayView.h"
#include "app/feed/NoteModel.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NSDateUtils.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ReportUtil.h"
#include "app/whiteboard/WBBgView.h"
#include "app/whiteboard/WBColorView.h"
#include "app/whiteboard/WBToolView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
namespace wbkeepsake {

constexpr const char* kLessonTable = "kesra";
constexpr const char* kNoteKey = "note";
constexpr const char* kSaveOkKey = "save ok";
constexpr const char* kOkKey = "OK";
constexpr const char* kCancelKey = "cancel";
// Shown to the user as it stands, like the next text; the texts that end in Key are looked up
// through LangUtil instead.
constexpr const char* kPickFailed = "pick image failed";
constexpr const char* kReadFailed = "read image file error";
constexpr const char* kFoundLog = "Found an image";
constexpr const char* kUploadFailedCode = "上传画板背景失败：%d";
constexpr const char* kUploadFailedText = "上传画板背景失败：%s";
constexpr const char* kReporterClass = "WBViewController";
constexpr const char* kDayFormat = "yyyyMMdd";
constexpr const char* kImageKind = "image";
constexpr const char* kHttp = "http";
constexpr size_t kMinAddressLength = 6;
constexpr const char* kUserImagePath = "user/image/";
constexpr const char* kViewerKey = "0";
// Name of the notification posted once the upload has succeeded. Its info carries the same three
// keys that bgchance reads.
constexpr const char* kBackgroundChosen = "Wb_BackgroundImgUrl";
// Not the show types: there a lesson is 1 and a live class 2, while in a note's record type a
// lesson is 2 and a live class 1. Passing showType_ here would compile and file the note under the
// other kind.
constexpr int32_t kLessonRecordType = 2;
constexpr int32_t kLiveRecordType = 1;
constexpr int32_t kNoteType = 1;
constexpr int32_t kWhiteboardOpen = 1;

uint32_t secureRandom() {
  uint32_t value = 0;
  plat::Crypto::randomBytes(&value, sizeof value);
  return value;
}

// Returned by reference so that the setter can replace it. While it is empty, uploadBackgroundImg
// falls back to secureRandom.
std::function<uint32_t()>& randomSource() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace wbkeepsake
}  // namespace

// The remainder is taken before the cast, so the number lies between 0 and 999999 and is never
// negative. It is not padded: 12345678 gives 345678, and 1000007 gives just 7. The thumbnail's
// name is derived from the finished name, so the two always share one stem.
std::pair<std::string, std::string> WBViewController::backgroundImageNames(const std::string& day,
                                                                           const std::string& uid,
                                                                           const std::string& seconds,
                                                                           uint32_t random) {
  const std::string stem = plat::text::format("%s/%s-%s-%d", day.c_str(), uid.c_str(), seconds.c_str(),
                                              static_cast<int>(random % kNameRandomRange));
  const std::string name = stem + ".jpg";
  return {name, NSStringUtils::getThumbnailImageURL(name)};
}

// Passing an empty function brings back the secure random numbers.
void WBViewController::setNameRandomForTesting(std::function<uint32_t()> source) {
  wbkeepsake::randomSource() = std::move(source);
}

// ---- Picking ----

void WBViewController::pickPicture() {
  namespace ui = plat::ui;
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setAllowsEditing(false);
  // shared_from_this needs the screen to be owned by a shared_ptr already, as initWithShowType
  // arranges; on a screen built any other way it throws.
  picker->setDelegate(std::static_pointer_cast<WBViewController>(shared_from_this()));
  // The room is held weakly, so it may be gone by now; then the board presents the picker itself.
  if (auto room = liveVC()) {
    room->presentViewController(picker, true);
  } else {
    presentViewController(picker, true);
  }
}

void WBViewController::imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                                        const plat::ui::PickedMediaInfo& info) {
  namespace wk = wbkeepsake;
  if (info.mediaType != plat::ui::kMediaTypeImage) return;
  const plat::ui::Image::Ptr image = info.editedImage ? info.editedImage : info.originalImage;
  if (!image) {
    plat::ui::Toast::tip(std::string(wk::kPickFailed));
    picker.dismissViewControllerAnimated(true);
    return;
  }
  LogUtil::d(wk::kFoundLog);
  // One fixed name, so each pick replaces the picture of the one before.
  const std::string path = plat::AppPaths::documents() + kPickedFileName;
  LogUtil::d(path);
  // The result of the write is not looked at. With the old file removed first, a failed write
  // leaves nothing to read and ends in the read error tip, rather than uploading the previous
  // picture again.
  plat::FileManager::removeItem(path);
  // Full quality, because the upload shrinks and encodes the picture once more.
  plat::FileManager::writeAtomically(path, image->jpegData(1.0));
  picker.dismissViewControllerAnimated(true);
  uploadBackgroundImg(path);
}

void WBViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

// ---- Uploading ----

void WBViewController::uploadBackgroundImg(const std::string& path) {
  namespace wk = wbkeepsake;
  const auto picture = plat::ui::Image::imageWithContentsOfFile(path);
  if (!picture) {
    plat::ui::Toast::tip(std::string(wk::kReadFailed));
    return;
  }
  // Both sizes are made from the full picture, not the small one from the large one, so the
  // thumbnail does not inherit the loss of a first shrinking.
  const auto large = ImageUtil::fixImageWithMaxSize(kLargeMaxKb, kLargeMaxWidth, picture);
  const auto small = ImageUtil::fixImageWithMaxSize(kSmallMaxKb, kSmallMaxWidth, picture);
  // Both are needed: the upload sends picture and thumbnail together, and nothing is sent if
  // either is missing.
  if (!large || !small) {
    plat::ui::Toast::tip(std::string(wk::kReadFailed));
    return;
  }
  const auto& source = wk::randomSource();
  const auto [name, thumbnail] =
      backgroundImageNames(TimeUtil::getTimestrWithDate(plat::Clock::current().wallNow(), wk::kDayFormat),
                           LoginMgr::sharedInstance().getLoginUserInfo().login_uid, NSDateUtils::timeStamp(),
                           source ? source() : wk::secureRandom());
  // Size of the shrunk picture, the one that is uploaded, so the note and the room get the
  // dimensions of what they will load.
  const plat::ui::Size size = large->size();
  Json::Value params(Json::objectValue);
  // Weak, so a slow upload does not keep a closed board alive.
  std::weak_ptr<WBViewController> weak = std::static_pointer_cast<WBViewController>(shared_from_this());
  // The three lists run in parallel: entry 0 is the picture, entry 1 its thumbnail, and a change
  // of order in one must be made in the others. The callback takes its own copy of the name,
  // spelled name = name because C++17 does not let a lambda capture a structured binding directly.
  UserMgr::sharedInstance().postDataUrl(
      kUploadApi, &params, {wk::kImageKind, wk::kImageKind}, {name, thumbnail},
      {large->jpegData(kUploadQuality), small->jpegData(kUploadQuality)}, "types", "filenames", "files",
      [weak, name = name, size](const Json::Value& envelope) {
        const int64_t code = ToolObject::getIntValueInDic(envelope, "code");
        // Any code but 0 ends here, before the note, the notification and the course extension, so
        // the room never hears of a picture the server turned down.
        if (code != 0) {
          BugMgr::sharedInstance().bugInfo(plat::text::format(wk::kUploadFailedCode, static_cast<int>(code)),
                                           wk::kReporterClass);
          return;
        }
        auto self = weak.lock();
        // If the board is gone the picture is already uploaded, but none of the following steps
        // run.
        if (!self) return;
        Json::Value info(Json::objectValue);
        info["backgroundImgUrl"] = name;
        // Sizes travel as text with six decimals: 600 becomes "600.000000".
        // handlerBgChangeWithWidth turns such text back into numbers.
        info["height"] = plat::text::format("%f", size.height);
        info["width"] = plat::text::format("%f", size.width);
        ReportUtil::sharedInstance().courseware(self->noteFor(name, size.height, size.width, true),
                                                [](const Json::Value&) {}, [](const std::string&) {});
        NotificationUtil::postNotification(wk::kBackgroundChosen, {}, info);
        // A one-to-one lesson has no course extension to update.
        if (!self->isAvPair()) self->updateLiveCourseInfo(name);
      },
      [](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(plat::text::format(wk::kUploadFailedText, error.c_str()),
                                         wk::kReporterClass);
      });
}

void WBViewController::updateLiveCourseInfo(const std::string& name) {
  auto info = liveinfo();
  if (!info) return;
  // Starts from the extension the course already has, so that only the two board fields change. A
  // text that cannot be parsed counts as an empty extension.
  CourseExtModel ext = CourseExtModel::fromJsonText(info->course_ext).value_or(CourseExtModel());
  ext.wb_status = wbkeepsake::kWhiteboardOpen;
  ext.wb_bg_url = name;
  // The LiveModel is shared with its owner, who sees the new text at once, before the server has
  // answered.
  info->course_ext = ext.toJson(plat::json::Style::kCompact);
  LiveMgr::sharedInstance().modifyCourseWithCourseID(info->course_id, std::nullopt, std::nullopt, std::nullopt,
                                                     std::nullopt, info->course_ext, [](const Json::Value&) {},
                                                     [](const std::string&) {});
}

// ---- Notes ----

NoteModel WBViewController::noteFor(const std::string& value, double height, double width, bool courseware) const {
  namespace wk = wbkeepsake;
  // Tested before courseware, so in a one-to-one lesson both kinds of note are the same. Height
  // goes before width here, the other way round from handlerBgChangeWithWidth; swapped arguments
  // would compile unnoticed.
  if (isAvPair_) {
    return NoteModel::initWithrecord_id(recode_id_, value, tager_id_, "", "", wk::kLessonRecordType, wk::kNoteType,
                                        static_cast<float>(height), static_cast<float>(width));
  }
  if (courseware) {
    // The live class is held weakly; once it is gone the note gets an empty title.
    const auto info = liveinfo();
    return NoteModel::initWithrecord_id(recode_id_, value, tager_id_, "", info ? info->course_title : std::string(),
                                        wk::kLiveRecordType, wk::kNoteType, static_cast<float>(height),
                                        static_cast<float>(width));
  }
  // The favourite form names the course and teacher held by this screen, where the courseware form
  // uses recode_id_ and tager_id_.
  return NoteModel::initWithrecord_id(cur_course_id_, value, plat::text::format("%ld", static_cast<long>(cur_teacher_uid_)),
                                      "", cur_course_title_, wk::kLiveRecordType, wk::kNoteType,
                                      static_cast<float>(height), static_cast<float>(width));
}

void WBViewController::bgchance(const Json::Value& info) {
  const std::string url = ToolObject::getStringValueInDic(info, "backgroundImgUrl");
  const std::string height = ToolObject::getStringValueInDic(info, "height");
  const std::string width = ToolObject::getStringValueInDic(info, "width");
  std::weak_ptr<WBViewController> weak = std::static_pointer_cast<WBViewController>(shared_from_this());
  // The strings are copied into the delayed call, since info may not outlive this method. Until
  // the 0.2 s are over, the long-press menu still works on the previous background.
  TimeUtil::delayCall(kNoteDelaySeconds, [weak, url, height, width] {
    if (auto self = weak.lock()) self->handlerBgChangeWithWidth(width, height, url);
  });
}

void WBViewController::handlerBgChangeWithWidth(const std::string& width, const std::string& height,
                                                const std::string& imgUrl) {
  // The note and strimgurl_ are set together, so the menu offers the same background that the note
  // describes.
  note_ = std::make_shared<NoteModel>(
      noteFor(imgUrl, plat::text::doubleValue(height), plat::text::doubleValue(width), false));
  strimgurl_ = imgUrl;
}

// note_ is left in place, but clearing the address is enough: both longPress and resendItemClicked
// stop without it.
void WBViewController::deleteNoteImageUrl() { strimgurl_.reset(); }

void WBViewController::longPress(plat::ui::GestureRecognizer& recognizer) {
  namespace ui = plat::ui;
  // Uploaded names pass the length test easily, as the eight-digit day and its slash already take
  // nine characters.
  if (disEnabledLongPress_ || !strimgurl_ || strimgurl_->size() < kNoteMinLength) return;
  // One long press reports several states; acting on the first alone opens the menu once.
  if (recognizer.state() != ui::GestureState::Began) return;
  // Must come before the menu is shown: the menu asks the first responder which actions it can
  // perform.
  becomeFirstResponder();
  ui::MenuController& menu = ui::MenuController::sharedMenuController();
  menu.setMenuItems({{LangUtil::langForKey(wbkeepsake::kNoteKey, wbkeepsake::kLessonTable), kResendAction}});
  menu.setTargetRect(view()->frame(), *view());
  menu.setMenuVisible(true, true);
}

bool WBViewController::canPerformAction(const std::string& action, const plat::ui::Responder* sender) const {
  if (action == kResendAction) return true;
  return BaseViewController::canPerformAction(action, sender);
}

bool WBViewController::performAction(const std::string& action, plat::ui::Responder* sender) {
  if (action != kResendAction) return BaseViewController::performAction(action, sender);
  resendItemClicked();
  return true;
}

void WBViewController::resendItemClicked() {
  // Checked again because the background may have been cleared while the menu was open.
  if (!strimgurl_ || !note_) return;
  ReportUtil::sharedInstance().favorite(
      *note_, [](const Json::Value& answer) { LogUtil::d(plat::json::write(answer, plat::json::Style::kCompact)); },
      [](const std::string&) {});
}

// ---- The enlarged background ----

void WBViewController::handlerTapGesture(plat::ui::GestureRecognizer& /*recognizer*/) {
  namespace ui = plat::ui;
  namespace wk = wbkeepsake;
  if (isAvPair_ || master_ || !bgView_) return;
  const auto& value = bgView_->getCurImageUrl();
  if (!value || value->empty()) return;
  // Covers http and https alike, since only the first four characters are compared. Any other
  // value is taken as an uploaded name and gets the resource address and "user/image/" in front; a
  // bare "http" has 4 characters, fewer than 6, and counts as a name too.
  const bool full = value->size() >= wk::kMinAddressLength && value->compare(0, 4, wk::kHttp) == 0;
  const std::string address = full ? *value : AppServerMgr::sharedInstance().getResUrl() + wk::kUserImagePath + *value;
  auto model = std::make_shared<BQImageArrayModel>();
  model->setThumbnail(address);
  model->setBigIma(address);
  model->setImageId(wk::kViewerKey);
  ui::Window* window = ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  const ui::Rect f = view()->frame();
  // Inset by 30 on each side: a view of 320 by 480 at the origin gives 260 by 420 at (30, 30).
  const ui::Rect from{{f.origin.x + kViewerInset, f.origin.y + kViewerInset},
                      {f.width() - 2 * kViewerInset, f.height() - 2 * kViewerInset}};
  window->addSubview(std::make_shared<BQImageArrayView>(std::vector<std::shared_ptr<BQImageArrayModel>>{model},
                                                        wk::kViewerKey, from));
}

void WBViewController::modifyWbBg(const std::string& url) {
  // The background view may not exist yet; the address is then dropped.
  if (bgView_) bgView_->loadImageFromURL(url);
}

// ---- The board in the photo album ----

void WBViewController::saveScreen() {
  namespace ui = plat::ui;
  namespace wk = wbkeepsake;
  // Remembers how each control stood, so that those already hidden stay hidden afterwards.
  std::vector<std::pair<ui::View*, bool>> controls;
  for (ui::View* v : std::initializer_list<ui::View*>{toolView_.get(), colorView_.get(), buttonBrush_.get(),
                                                      buttonCamera_.get(), buttonSave_.get(), buttonVideo_.get(),
                                                      buttonHangup_.get(),
                                                      itemlist_ ? itemlist_->getbtn(0) : nullptr}) {
    // Which controls exist depends on the show type.
    if (!v) continue;
    controls.emplace_back(v, v->isHidden());
    v->setHidden(true);
  }
  // Has to run between hiding and restoring, or the controls would be in the picture.
  auto shot = ImageUtil::createImageFromView(*view());
  // Without the mark the board is still saved, just unmarked.
  if (auto mark = ToolObject::getImage(kMarkPicture); mark && shot) {
    const ui::Size m = mark->size();
    const ui::Size s = shot->size();
    // Twice the mark's size, 20 from the right and bottom edges. With a shot of 320 by 480 and a
    // mark of 50 by 20, x is 320 - 100 - 20 = 200, y is 480 - 40 - 20 = 420, and the size is 100
    // by 40.
    const ui::Rect place{{s.width - 2 * m.width - kMarkMargin, s.height - 2 * m.height - kMarkMargin},
                         {2 * m.width, 2 * m.height}};
    shot = ToolObject::compositePicture(shot, mark, place);
  }
  if (shot) ui::writeImageToSavedPhotosAlbum(shot, {});
  for (const auto& [v, hidden] : controls) v->setHidden(hidden);
  ui::AlertView::create("", LangUtil::langForKey(wk::kSaveOkKey, wk::kLessonTable), {},
                        LangUtil::langForKey(wk::kOkKey, wk::kLessonTable),
                        {LangUtil::langForKey(wk::kCancelKey, wk::kLessonTable)})
      ->show();
}
