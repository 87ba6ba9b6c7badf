// The profile editor's media: the avatar and introduction-video pickers,
// the video's checks, thumbnail, conversion and upload with the progress
// overlay, playback, and the introduction text with its pictures.
#include <cmath>

#include "app/account/EditProfileTexts.h"
#include "app/account/EditProfileViewController.h"
#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "app/core/AppServerMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/NetMgr.h"
#include "app/core/TimeUtil.h"
#include "app/core/TipsUtil.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ShowProgressView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MovieAsset.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {
constexpr const char* kEditMediaImageType = "image";
constexpr const char* kEditMediaVideoType = "video";
constexpr const char* kEditMediaUserVideoPath = "user/video/";
constexpr const char* kEditMediaUserImagePath = "user/image/";
constexpr const char* kEditMediaVideoPlaceholder = "video_placeholder.jpg";
constexpr const char* kEditMediaOverlayText = "10~60s";
// Interval at which a running conversion is sampled for the ring, ten times a second.
constexpr double kEditMediaTimerSeconds = 0.1;
constexpr float kEditMediaDoneDelay = 1;

std::string editMediaText(const char* key, const char* table) { return LangUtil::langForKey(key, table); }
}  // namespace

// ---------------------------------------------------------------------------
// Avatar

void EditProfileViewController::logoClick() {
  // Button numbers follow the title list: 0 is the camera, 1 the album.
  // actionSheetClickedButtonAtIndex() relies on that order, and on the tag to tell this sheet from
  // the video one.
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     editMediaText(editprofile::kCancelKey, editprofile::kTasko), std::nullopt,
                                     {editMediaText(editprofile::kCameraKey, editprofile::kTasko),
                                      editMediaText(editprofile::kAlbumKey, editprofile::kTasko)});
  sheet->setTag(kEditProfileAvatarSheetTag);
  sheet->showInView(view().get());
}

void EditProfileViewController::showVideoSheet() {
  // Numbered like the avatar sheet: 0 records a new video, 1 picks one from the album. Reordering
  // the titles means changing the branches in actionSheetClickedButtonAtIndex().
  auto sheet = BQActionSheet::create(std::nullopt, std::static_pointer_cast<BQActionSheetDelegate>(self()),
                                     editMediaText(editprofile::kCancelKey, editprofile::kVorel), std::nullopt,
                                     {editMediaText(editprofile::kRecordVideoKey, editprofile::kVorel),
                                      editMediaText(editprofile::kAlbumKey, editprofile::kTasko)});
  sheet->setTag(kEditProfileVideoSheetTag);
  sheet->showInView(view().get());
}

// Common last step for the avatar, recording and album pickers. The status bar changes to the
// default style for the picker; imagePickerControllerDidCancel() sets the light style again.
void EditProfileViewController::presentPicker(const std::shared_ptr<plat::ui::ImagePickerController>& picker) {
  picker->setDelegate(std::static_pointer_cast<plat::ui::ImagePickerControllerDelegate>(self()));
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::Default);
  presentViewController(picker, true);
}

void EditProfileViewController::actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) {
  if (sheet.tag() == kEditProfileAvatarSheetTag) {
    // Any other index, such as that of the cancel button, opens nothing.
    if (buttonIndex != 0 && buttonIndex != 1) return;
    auto picker = std::make_shared<plat::ui::ImagePickerController>();
    // The tag on the picker's view is how imagePickerControllerDidFinishPickingMediaWithInfo()
    // later knows what was picked for; each of the three pickers carries its own.
    picker->view()->setTag(kEditProfileAvatarPickerTag);
    picker->setAllowsEditing(true);
    // Only the camera needs a source set; for the album the picker keeps the one it was created
    // with.
    if (buttonIndex == 0) {
      DeviceMgr::sharedInstance().checkCamera();
      picker->setSourceType(plat::ui::ImagePickerSourceType::Camera);
    }
    presentPicker(picker);
    return;
  }
  if (sheet.tag() == kEditProfileVideoSheetTag) {
    if (buttonIndex != 0 && buttonIndex != 1) return;
    DeviceMgr::sharedInstance().checkCamera();
    DeviceMgr::sharedInstance().checkMic();
    if (buttonIndex == 0) {
      pickerVideoView();
    } else {
      pickerSelectVideoView();
    }
  }
}

void EditProfileViewController::pickerVideoView() {
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->setAllowsEditing(true);
  picker->view()->setTag(kEditProfileRecordPickerTag);
  picker->setSourceType(plat::ui::ImagePickerSourceType::Camera);
  picker->setCameraDevice(plat::ui::ImagePickerCameraDevice::Rear);
  picker->setMediaTypes({plat::ui::kMediaTypeMovie});
  picker->setVideoQuality(plat::ui::ImagePickerQualityType::Type640x480);
  picker->setCameraCaptureMode(plat::ui::ImagePickerCameraCaptureMode::Video);
  // Recording stops at the same limit that handleVideoResult() checks. The picker is given no
  // lower limit, so a recording that is too short is turned down only after it has been made.
  picker->setVideoMaximumDuration(static_cast<double>(kEditProfileVideoMaxSeconds));
  auto label = std::make_shared<plat::ui::Label>(plat::ui::Rect{{10, 30}, {100, 50}});
  // The hint is a fixed text, not built from the limits, so it has to be changed by hand along
  // with kEditProfileVideoMinSeconds or kEditProfileVideoMaxSeconds.
  label->setText(kEditMediaOverlayText);
  label->setTextColor(plat::ui::Color::fromBytes(255, 0, 0));
  picker->setCameraOverlayView(label);
  presentPicker(picker);
}

// No duration limit is set here, so the length of an album movie is judged in handleVideoResult()
// alone. The tag differs from the recorder's because the media type is checked for album picks
// only.
void EditProfileViewController::pickerSelectVideoView() {
  auto picker = std::make_shared<plat::ui::ImagePickerController>();
  picker->view()->setTag(kEditProfileAlbumVideoPickerTag);
  picker->setSourceType(plat::ui::ImagePickerSourceType::PhotoLibrary);
  picker->setMediaTypes({plat::ui::kMediaTypeMovie});
  presentPicker(picker);
}

void EditProfileViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    plat::ui::ImagePickerController& picker, const plat::ui::PickedMediaInfo& info) {
  // Holds the controller for the whole callback, so that dismissing the picker cannot release it
  // halfway.
  auto keep = self();
  const int64_t tag = picker.view()->tag();
  if (tag == kEditProfileRecordPickerTag || tag == kEditProfileAlbumVideoPickerTag) {
    handleVideoResult(picker, info);
    return;
  }
  if (networkOrToast()) {
    // A download of the old avatar still under way must not cover the new one.
    plat::net::cancelCurrentImageLoad(*logoCell_->valueImageView());
    // The picture must be in the image view before modifyAvatar() runs, because that method takes
    // the image to upload from there. The original is used when the user did not edit.
    logoCell_->valueImageView()->setImage(info.editedImage ? info.editedImage : info.originalImage);
    modifyAvatar();
  }
  picker.dismissViewControllerAnimated(true);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void EditProfileViewController::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  plat::ui::Application::sharedApplication().setStatusBarStyle(plat::ui::StatusBarStyle::LightContent);
}

void EditProfileViewController::modifyAvatar() {
  if (!networkOrToast()) return;
  Json::Value params(Json::objectValue);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // The handler holds the screen weakly: if it is closed before the answer arrives, neither
  // didSave() nor the failure tip runs.
  LoginMgr::sharedInstance().modifyAvatar(
      params, logoCell_->valueImageView()->image(),
      [weakSelf](const Json::Value& envelope) {
        auto s = weakSelf.lock();
        if (!s) return;
        if (LoginMgr::isAccepted(envelope)) {
          s->didSave();
        } else {
          TipsUtil::showWithText(editMediaText(editprofile::kAvatarFailedKey, editprofile::kTasko));
        }
      },
      nullptr);
}

// ---------------------------------------------------------------------------
// Introduction video

void EditProfileViewController::setupMyVideoCell() {
  myVideoCell_->keyLabel()->setText(editMediaText(editprofile::kVideoKey, editprofile::kTasko));
  const std::string& video = userModel()->identify_video;
  if (!video.empty()) {
    // Cuts at the first dot, so "clip.mp4" gives "clip" and the picture is fetched from
    // "user/image/clip.jpg" under the resource address. A name without a dot is used whole, since
    // find() then returns npos.
    const std::string stem = video.substr(0, video.find('.'));
    plat::net::setImageWithURL(*myVideoCell_->videoImageView(),
                               AppServerMgr::sharedInstance().getResUrl() + kEditMediaUserImagePath + stem + ".jpg",
                               plat::ui::Image::imageNamed(kEditMediaVideoPlaceholder));
  }
  myVideoCell_->setCellHeight(kVideoRowHeight);
  myVideoCell_->bottomLine()->setHidden(false);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // The controller owns the cell and the cell owns these blocks; a strong pointer in them would
  // close a circle and neither would be freed.
  myVideoCell_->setImageViewBlock([weakSelf] {
    if (auto s = weakSelf.lock()) s->goPlay();
  });
  myVideoCell_->setOption([weakSelf] {
    if (auto s = weakSelf.lock()) s->showVideoSheet();
  });
}

// Takes a picked or recorded movie through its checks and then into modifyVideo(). Only a movie
// within the limits reaches the cell and the upload; a rejected one clears sourceURL_ and leaves
// the cell's picture as it was.
void EditProfileViewController::handleVideoResult(plat::ui::ImagePickerController& picker,
                                                  const plat::ui::PickedMediaInfo& info) {
  if (!networkOrToast()) {
    picker.dismissViewControllerAnimated(true);
    return;
  }
  picker.dismissViewControllerAnimated(true);
  // The album can hand back something other than a movie; it is dropped without a tip, before any
  // path is changed.
  if (picker.view()->tag() == kEditProfileAlbumVideoPickerTag && info.mediaType != plat::ui::kMediaTypeMovie) return;
  sourceURL_ = info.mediaURL;
  // The converted movie gets a name from the clock in whole seconds: 1000.7 becomes "1000.mp4" in
  // the temporary directory. Two picks within the same second would share the path.
  outputURL_ = plat::AppPaths::temporary() + "/" +
               plat::text::textFromInteger(static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds()))) +
               ".mp4";
  const plat::ui::MovieTime duration = plat::ui::MovieAsset::assetWithPath(sourceURL_)->duration();
  // Whole seconds, cut; an unreadable movie lasts 0.
  const int64_t seconds = duration.isValid() ? duration.value / duration.timescale : 0;
  if (seconds < kEditProfileVideoMinSeconds) {
    plat::ui::Toast::tip(editMediaText(editprofile::kVideoTooShortKey, editprofile::kVorel));
    sourceURL_.clear();
    return;
  }
  if (seconds > kEditProfileVideoMaxSeconds) {
    plat::ui::Toast::tip(editMediaText(editprofile::kVideoTooLongKey, editprofile::kTasko));
    sourceURL_.clear();
    return;
  }
  // The first frame serves twice: it is shown in the cell at once, and modifyVideo() sends it as
  // the thumbnail. It has to be set before that call.
  videoImage_ = getImage(sourceURL_);
  videoURL_ = sourceURL_;
  // setupMyVideoCell() may have started loading the old thumbnail; if that ended later it would
  // replace the new frame.
  plat::net::cancelCurrentImageLoad(*myVideoCell_->videoImageView());
  myVideoCell_->videoImageView()->setImage(videoImage_);
  modifyVideo();
}

plat::ui::Image::Ptr EditProfileViewController::getImage(const std::string& movieURL) {
  return plat::ui::MovieAsset::assetWithPath(movieURL)->copyFirstFrame();
}

// The mode is stored as the overlay's tag, where setProgress() reads it to decide how a value is
// scaled. An overlay still showing is removed first, so there is one at most. Without a key window
// the view exists but is not on screen.
void EditProfileViewController::showOverlay(int64_t mode) {
  removeProgressView();
  showProgressView_ = ShowProgressView::create();
  if (auto* window = plat::ui::Application::sharedApplication().keyWindow()) {
    showProgressView_->setFrame(window->frame());
    window->addSubview(showProgressView_);
  }
  showProgressView_->setHidden(false);
  showProgressView_->setTag(mode);
}

void EditProfileViewController::removeProgressView() {
  if (showProgressView_) showProgressView_->removeFromSuperview();
  // With the pointer empty, setProgress() returns at once, so late progress reports after the
  // overlay has gone are harmless.
  showProgressView_.reset();
}

// Works in two stages: the movie is converted to outputURL_, then the thumbnail and the converted
// file are uploaded in one request. The overlay stays up across both, and each way out that
// reaches a living screen takes it down.
void EditProfileViewController::modifyVideo() {
  if (!networkOrToast()) return;
  const std::vector<std::string> names =
      NSStringUtils::getFileNamesWithLoginID(LoginMgr::sharedInstance().getLoginUserInfo().login_uid);
  const std::string thumbnailName = names.empty() ? std::string() : names[0];
  // The three lists run parallel: entry 0 of each describes the thumbnail. The video is appended
  // as entry 1 once it has been converted, so each list must grow by one at the same time. Without
  // a first frame the thumbnail's bytes are empty.
  std::vector<std::vector<uint8_t>> files{videoImage_ ? videoImage_->jpegData(1.0) : std::vector<uint8_t>()};
  std::vector<std::string> types{kEditMediaImageType};
  std::vector<std::string> fileNames{thumbnailName};

  showOverlay(kEditProfileConvertAndUpload);

  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // The lists are captured by value because this function has returned by the time the conversion
  // ends; the lambda is mutable so that it can append to its own copies.
  convertVideoQuailtyWithInputURL(sourceURL_, outputURL_, [weakSelf, files, types, fileNames,
                                                           thumbnailName](plat::ui::MovieExportSession&) mutable {
    auto s = weakSelf.lock();
    if (!s) return;
    auto bytes = plat::FileManager::dataOfFile(s->outputURL_);
    if (!bytes) {
      plat::ui::Toast::tip(editMediaText(editprofile::kRecordFirstKey, editprofile::kVorel));
      s->removeProgressView();
      return;
    }
    // From here on goPlay() plays the converted file from disk, since it looks at videoData_ to
    // choose between that and the server.
    s->videoData_ = *bytes;
    s->videoURL_ = s->outputURL_;
    // The video's name is derived from the thumbnail's, which ties the two files together on the
    // server.
    const std::string videoName = NSStringUtils::getMp4URL(thumbnailName);
    files.push_back(*bytes);
    types.push_back(kEditMediaVideoType);
    fileNames.push_back(videoName);
    LoginMgr::sharedInstance().modifyVideo(
        videoName, types, files, fileNames, std::static_pointer_cast<plat::net::HttpUploadProgressDelegate>(s),
        [weakSelf, videoName](const Json::Value& envelope) {
          auto me = weakSelf.lock();
          if (!me) return;
          if (LoginMgr::isAccepted(envelope)) {
            // The user model takes the new name only after the server has accepted the upload;
            // until then it still names the previous video.
            me->userModel()->identify_video = videoName;
            me->myVideoCell_->videoImageView()->setImage(me->videoImage_);
            // Leaves the finished ring on screen for one second before the tip. The screen may be
            // closed in that time, so the weak pointer is locked anew.
            TimeUtil::delayCall(kEditMediaDoneDelay, [weakSelf] {
              auto later = weakSelf.lock();
              if (!later) return;
              later->removeProgressView();
              plat::ui::Toast::tip(editMediaText(editprofile::kVideoDoneKey, editprofile::kTasko));
            });
            return;
          }
          // An answer without a code is reported as 0; a code of 12 puts "12" in the place of
          // "%d".
          const Json::Value* code = plat::json::find(envelope, "code");
          plat::ui::Toast::tip(plat::text::replaceOccurrences(
              editprofile::kVideoErrorCode, "%d",
              plat::text::textFromInteger(code ? plat::json::intValue(*code) : 0)));
          me->removeProgressView();
        },
        [weakSelf](const std::string&) {
          if (auto me = weakSelf.lock()) me->removeProgressView();
        });
  });
}

void EditProfileViewController::convertVideoQuailtyWithInputURL(
    const std::string& inputURL, const std::string& outputURL,
    std::function<void(plat::ui::MovieExportSession&)> completeHandler) {
  auto session = std::make_shared<plat::ui::MovieExportSession>(plat::ui::MovieAsset::assetWithPath(inputURL),
                                                                 plat::ui::kMovieExportPresetMediumQuality);
  session->setOutputPath(outputURL);
  session->setOutputFileType(plat::ui::kMovieFileTypeQuickTime);
  // The member keeps the session alive after this function returns and lets updateExportDisplay()
  // read its progress.
  exportSession_ = session;
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  // Only one sampling timer may run; one left from an earlier conversion is cancelled before its
  // handle is overwritten.
  if (exportProgressBarTimer_) plat::MainLoop::main().cancel(exportProgressBarTimer_);
  exportProgressBarTimer_ = plat::MainLoop::main().addTimer(plat::seconds(kEditMediaTimerSeconds), true, [weakSelf] {
    if (auto s = weakSelf.lock()) s->updateExportDisplay();
  });
  // The session stores this completion block, so a strong pointer to the session inside it would
  // keep the session alive through itself.
  std::weak_ptr<plat::ui::MovieExportSession> weakSession = session;
  session->exportAsynchronously([weakSelf, weakSession, completeHandler] {
    auto s = weakSelf.lock();
    auto ended = weakSession.lock();
    if (!s || !ended) return;
    // The timer stops whatever the outcome. A handle of 0 means no timer, which is what the check
    // before addTimer() tests.
    plat::MainLoop::main().cancel(s->exportProgressBarTimer_);
    s->exportProgressBarTimer_ = 0;
    if (ended->status() == plat::ui::MovieExportStatus::Completed) {
      // The last sample: a finished conversion fills its half of the ring.
      s->exportProgress_ = ended->progress();
      if (completeHandler) completeHandler(*ended);
      return;
    }
    // A conversion that failed or was cancelled ends here: the overlay goes and completeHandler is
    // not called, so nothing is uploaded.
    s->removeProgressView();
  });
}

void EditProfileViewController::updateExportDisplay() {
  if (exportSession_) exportProgress_ = exportSession_->progress();
  // Nothing has been uploaded yet, so the upload's part is 0 and the ring shows half the
  // conversion: 0.5 gives 0.25, or "25%".
  setProgress(0);
}

// Scales by the overlay's mode. With a conversion finished at 1.0, an upload at 0.4 shows (1.0 +
// 0.4) / 2 = 0.7, or "70%"; in upload-only mode the same 0.4 shows "40%". Any other tag leaves
// ring and label untouched.
void EditProfileViewController::setProgress(double progress) {
  if (!showProgressView_) return;
  double shown = 0;
  if (showProgressView_->tag() == kEditProfileUploadOnly) {
    shown = progress;
  } else if (showProgressView_->tag() == kEditProfileConvertAndUpload) {
    // The conversion fills the first half of the ring, the upload the second.
    shown = (exportProgress_ + progress) / 2;
  } else {
    return;
  }
  if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(shown);
  if (auto label = showProgressView_->percentLabel()) {
    label->setText(plat::text::format("%.0f%%", shown * 100));
  }
}

void EditProfileViewController::goPlay() {
  if (!networkOrToast()) return;
  auto player = std::make_shared<AVPlayerMp4ViewController>();
  player->setBAutoPlay(true);
  player->setMediaURL(videoData_ ? "file://" + videoURL_
                                 : AppServerMgr::sharedInstance().getResUrl() + kEditMediaUserVideoPath +
                                       userModel()->identify_video);
  presentViewController(player, true);
}

// ---------------------------------------------------------------------------
// Introduction text

void EditProfileViewController::setupIntroduceCell() {
  introduceCell_->keyLabel()->setText(editMediaText(editprofile::kIntroduceKey, editprofile::kTasko));
  // The cell shows what pureString() makes of the text, or nothing if it gives no value. This
  // method runs again after an upload, so the label is always taken from the user model.
  introduceCell_->valueLabel()->setText(
      NSStringUtils::pureString(userModel()->introduce_v3).value_or(""));
  decorateInfoCell(*introduceCell_, true, isEdit_);
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  introduceCell_->setOption([weakSelf] {
    auto s = weakSelf.lock();
    if (!s) return;
    auto editor = std::make_shared<TextViewController>();
    editor->setDelegate(std::static_pointer_cast<TextViewControllerDelegate>(s));
    editor->setTitle(editMediaText(editprofile::kIntroduceKey, editprofile::kTasko));
    // Read at the moment of the tap, so the editor opens with the latest text, and with
    // introduce_v3 itself instead of the shortened form in the cell.
    editor->setContent(s->userModel()->introduce_v3);
    editor->setMaxCount(editprofile::kIntroduceMaxCount);
    editor->setNotNullTip(editMediaText(editprofile::kIntroduceNotNullKey, editprofile::kTasko));
    // The limit is filled into the tip from the same constant that setMaxCount() gets, so the two
    // cannot drift apart: a limit of 200 would put "200" in the place of "%d".
    editor->setMaxLengthTip(plat::text::replaceOccurrences(
        editMediaText(editprofile::kIntroduceMaxLengthKey, editprofile::kTasko), "%d",
        plat::text::textFromInteger(editprofile::kIntroduceMaxCount)));
    s->pushViewController(editor, true);
  });
}

void EditProfileViewController::editTextViewDidFinish(const std::string& text,
                                                      const std::vector<plat::ui::Image::Ptr>& files,
                                                      const std::vector<std::string>& fileNames) {
  if (!networkOrToast() || text.empty()) return;
  // Stored before the request because setupIntroduceCell() reads the model again when the answer
  // comes.
  userModel()->introduce_v3 = text;
  exportProgress_ = 0;
  // Has to come before the ring is touched, since it creates the view that showProgressView_
  // points to. There is nothing to convert here, so the upload alone fills the ring.
  showOverlay(kEditProfileUploadOnly);
  if (auto ring = showProgressView_->shapeLayerProgress()) ring->setStrokeEnd(0);
  // A vector of pointers to Image does not convert to a vector of pointers to const Image, so the
  // pointers are copied one by one; the pictures themselves are shared.
  std::vector<std::shared_ptr<const plat::ui::Image>> pictures(files.begin(), files.end());
  std::weak_ptr<EditProfileViewController> weakSelf = self();
  LoginMgr::sharedInstance().modifyIntroduce(
      text, pictures, fileNames, std::static_pointer_cast<plat::net::HttpUploadProgressDelegate>(self()),
      [weakSelf](const Json::Value&) {
        auto s = weakSelf.lock();
        if (!s) return;
        s->setupIntroduceCell();
        s->tableView_->reloadData();
        TimeUtil::delayCall(kEditMediaDoneDelay, [weakSelf] {
          if (auto later = weakSelf.lock()) later->removeProgressView();
        });
      },
      [weakSelf](const std::string& error) {
        // The report stands outside the weak check, so a failed upload is recorded even when the
        // screen has been closed meanwhile.
        BugMgr::sharedInstance().bugInfo(
            plat::text::replaceOccurrences(editprofile::kIntroduceFailedReport, "%@", error), editprofile::kClassName);
        if (auto s = weakSelf.lock()) s->removeProgressView();
      });
}
