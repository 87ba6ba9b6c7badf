// The profile editor's media and teaching tags: the video's length rule,
// the conversion and upload with its lists and the overlay's two halves,
// playback of the converted file, an avatar chosen offline, the tags row's
// height, a tap before the tag tree arrived and a picker result that is
// not saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/account/EditProfileViewController.h"
#include "app/core/AppServerMgr.h"
#include "app/course/MyMainTagsViewController.h"
#include "app/course/TagsCell.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/profile/MyInfoTableViewCell.h"
#include "app/ui/AVPlayerMp4ViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/ShowProgressView.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/ui/ImageCropper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/app/account/ProfileEditorTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace profileeditormediatest {

using accounttest::kUid;

class ProfileEditorMediaTest : public accounttest::ProfileEditorTest {
 protected:
  void SetUp() override {
    ProfileEditorTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("tavolen-editor-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ProfileEditorTest::TearDown();
  }
  std::string movie(int frames, int fps) {
    const std::string path = (dir_ / ("m" + std::to_string(frames) + "x" + std::to_string(fps) + ".mp4")).string();
    EXPECT_TRUE(movietest::writeMovie(path, frames, fps));
    return path;
  }
  // The album's movie picker, presented by the screen.
  std::shared_ptr<plat::ui::ImagePickerController> albumPicker(EditProfileViewController& screen) {
    screen.pickerSelectVideoView();
    pass();
    return std::dynamic_pointer_cast<plat::ui::ImagePickerController>(screen.presentedViewController());
  }
  std::shared_ptr<ShowProgressView> overlayOnWindow() const {
    for (const auto& v : window_->subviews()) {
      if (auto o = std::dynamic_pointer_cast<ShowProgressView>(v)) return o;
    }
    return nullptr;
  }
  std::filesystem::path dir_;
};

TEST_F(ProfileEditorMediaTest, AVideoMustLastTenToSixtyWholeSeconds) {
  struct Case {
    int frames, fps;
    const char* toastKey;  // null: accepted
    const char* table;
  } cases[] = {
      {99, 10, "VideoLessThanSeconds", "vorel"},  // 9.9 s counts 9
      {10, 1, nullptr, nullptr},
      {60, 1, nullptr, nullptr},
      {121, 2, nullptr, nullptr},  // 60.5 s counts 60
      {61, 1, "VideoMoreThanSeconds", "quilm"},
  };
  size_t uploads = 0;
  for (const auto& c : cases) {
    const std::string path = movie(c.frames, c.fps);
    auto screen = open(record(), true);
    plat::ui::Toast::resetForTesting();
    auto picker = albumPicker(*screen);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickMovie(path));
    const std::string toast = toastText();
    pass();
    EXPECT_FALSE(screen->presentedViewController()) << path;
    if (c.toastKey) {
      EXPECT_EQ(toast, text(c.toastKey, c.table)) << path;
      EXPECT_EQ(screen->sourceURL(), "") << path;
      EXPECT_FALSE(screen->videoImage()) << path;
      settle();
      EXPECT_EQ(modifyCount(), uploads) << path;
    } else {
      EXPECT_EQ(screen->sourceURL(), path);
      EXPECT_TRUE(screen->videoImage()) << path;
      EXPECT_EQ(screen->myVideoCell()->videoImageView()->image(), screen->videoImage());
      ASSERT_TRUE(runUntil([&] { return modifyCount() == uploads + 1; }, 60)) << path;
      ++uploads;
      ASSERT_TRUE(runUntil([&] { return !screen->userModel()->identify_video.empty(); })) << path;
    }
  }
}

TEST_F(ProfileEditorMediaTest, TheUploadCarriesTheThumbnailAndTheConvertedVideoUnderTheirNames) {
  const std::string path = movie(12, 1);
  auto screen = open(record(), true);
  auto picker = albumPicker(*screen);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->pickMovie(path));
  pass();
  auto overlay = overlayOnWindow();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->tag(), kEditProfileConvertAndUpload);
  ASSERT_TRUE(runUntil([&] { return modifyCount() == 1; }, 60));
  const auto sent = requestsTo("/liveapi/account/info/modify").back();
  std::vector<std::string> types, names;
  for (const auto& [name, value] : sent.bodyFields) {
    if (name == "types") types.push_back(value);
    if (name == "filenames") names.push_back(value);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"image", "video"}));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0].find(std::string("/") + kUid + "-"), std::string::npos) << names[0];
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".jpg");
  EXPECT_EQ(names[1], NSStringUtils::getMp4URL(names[0]));
  EXPECT_EQ(fieldOf(sent, "identify_video"), names[1]);
  ASSERT_EQ(sent.files.size(), 2u);
  EXPECT_EQ(sent.files[0].fieldName, "files");
  EXPECT_EQ(sent.files[1].fieldName, "files");
  const auto thumbnail = plat::ui::Image::imageWithData(std::vector<uint8_t>(sent.files[0].data.begin(), sent.files[0].data.end()));
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->pixelWidth(), 64);
  // The converted file, not the picked one.
  const auto converted = plat::FileManager::dataOfFile(screen->outputURL());
  ASSERT_TRUE(converted);
  EXPECT_EQ(sent.files[1].data, std::string(converted->begin(), converted->end()));
  EXPECT_EQ(screen->outputURL().substr(screen->outputURL().size() - 4), ".mp4");

  ASSERT_TRUE(runUntil([&] { return screen->userModel()->identify_video == names[1]; }));
  EXPECT_TRUE(screen->hasVideoData());
  EXPECT_EQ(screen->videoURL(), screen->outputURL());
  // After the conversion the ring's second half follows the upload.
  EXPECT_FLOAT_EQ(screen->exportProgress(), 1);
  screen->setProgress(0.5);
  EXPECT_EQ(overlay->percentLabel()->text(), "75%");
  EXPECT_DOUBLE_EQ(overlay->shapeLayerProgress()->strokeEnd(), 0.75);
  // A second later the overlay goes and the success toast shows.
  plat::MainLoop::main().runFor(plat::millis(1010));
  ASSERT_TRUE(runUntil([&] { return !overlayOnWindow(); }));
  EXPECT_EQ(toastText(), text("edited_video_successfully"));

  // Playback takes the local converted file.
  screen->goPlay();
  pass();
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(screen->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->bAutoPlay());
  EXPECT_EQ(player->mediaURL(), "file://" + screen->outputURL());
}

TEST_F(ProfileEditorMediaTest, PlaybackBeforeAConversionPlaysTheServerCopy) {
  auto model = record();
  model->identify_video = "2026/12/01/5001-1.mp4";
  auto screen = open(model, true);
  screen->goPlay();
  pass();
  auto player = std::dynamic_pointer_cast<AVPlayerMp4ViewController>(screen->presentedViewController());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->mediaURL(), AppServerMgr::sharedInstance().getResUrl() + "user/video/2026/12/01/5001-1.mp4");
}

TEST_F(ProfileEditorMediaTest, TheUploadOnlyOverlayShowsTheFractionItself) {
  auto screen = open(record(), true);
  screen->editTextViewDidFinish("Hello", {}, {});
  auto overlay = overlayOnWindow();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->tag(), kEditProfileUploadOnly);
  screen->setProgress(0.5);
  EXPECT_EQ(overlay->percentLabel()->text(), "50%");
  ASSERT_TRUE(runUntil([&] { return modifyCount() == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/modify").back(), "introduce_v3"), "Hello");
}

TEST_F(ProfileEditorMediaTest, AnAlbumItemThatIsNotAMovieChangesNothing) {
  auto screen = open(record(), true);
  auto picker = albumPicker(*screen);
  ASSERT_TRUE(picker);
  plat::ui::PickedMediaInfo info;
  info.mediaType = plat::ui::kMediaTypeImage;
  info.originalImage = std::make_shared<plat::ui::Image>(8, 8);
  screen->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
  pass();
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_EQ(screen->sourceURL(), "");
  EXPECT_FALSE(overlayOnWindow());
}

TEST_F(ProfileEditorMediaTest, AnAvatarChosenWithoutNetworkIsNeitherShownNorSent) {
  struct Case {
    bool network;
    bool shownAndSent;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    setNetwork(c.network);
    auto screen = open(record());
    const auto before = screen->logoCell()->valueImageView()->image();
    screen->logoClick();
    pass();
    std::shared_ptr<BQActionSheet> sheet;
    for (const auto& v : window_->subviews()) {
      if (auto s = std::dynamic_pointer_cast<BQActionSheet>(v)) sheet = s;
    }
    ASSERT_TRUE(sheet);
    screen->actionSheetClickedButtonAtIndex(*sheet, 1);
    pass();
    auto picker = std::dynamic_pointer_cast<plat::ui::ImagePickerController>(screen->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->view()->tag(), kEditProfileAvatarPickerTag);
    EXPECT_TRUE(picker->allowsEditing());
    const size_t sentBefore = modifyCount();
    ASSERT_TRUE(picker->pick(std::make_shared<plat::ui::Image>(120, 80)));
    ASSERT_TRUE(picker->cropper());
    picker->cropper()->confirm();
    const std::string toast = toastText();
    pass();
    EXPECT_FALSE(screen->presentedViewController());
    const auto shown = screen->logoCell()->valueImageView()->image();
    if (c.shownAndSent) {
      ASSERT_TRUE(shown);
      EXPECT_NE(shown, before);
      EXPECT_EQ(shown->pixelWidth(), shown->pixelHeight());
      ASSERT_TRUE(runUntil([&] { return modifyCount() == sentBefore + 1; }));
      EXPECT_EQ(requestsTo("/liveapi/account/info/modify").back().files.size(), 2u);
    } else {
      EXPECT_EQ(shown, before);
      EXPECT_EQ(toast, noNetworkText());
      settle();
      EXPECT_EQ(modifyCount(), sentBefore);
    }
  }
}

// ---- Teaching tags ----

constexpr const char* kTagTree = R"([
  {"label_id": "1", "label_name": "English", "childLabels": [
    {"label_id": "11", "label_name": "Speaking", "childLabels": [
      {"label_id": "111", "label_name": "Daily talk"}, {"label_id": "112", "label_name": "Pronunciation"}]},
    {"label_id": "12", "label_name": "Exams", "childLabels": [
      {"label_id": "121", "label_name": "IELTS"}]}]}
])";

class ProfileEditorTagsTest : public accounttest::ProfileEditorTest {
 protected:
  void SetUp() override {
    ProfileEditorTest::SetUp();
    ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kTeachingTags, *plat::json::parse(kTagTree)));
  }
  std::shared_ptr<EditProfileViewController> openWithTree(const std::string& labels) {
    auto model = record();
    model->labelV3 = labels;
    auto screen = open(model, true);
    EXPECT_TRUE(runUntil([&] { return !screen->serviceTagsList().empty(); }));
    screen->setupInfo();
    return screen;
  }
};

TEST_F(ProfileEditorTagsTest, TheRowIsFiftyHighWithoutTagsAndFollowsItsLinesWithThem) {
  auto none = openWithTree("");
  auto cell = none->teachingCell();
  EXPECT_EQ(cell->cellHeight(), 50);
  EXPECT_FALSE(cell->valueLabel()->attributedText());
  EXPECT_TRUE(cell->valueLabel2()->isHidden());

  auto one = openWithTree("IELTS,");
  cell = one->teachingCell();
  ASSERT_TRUE(cell->valueLabel()->attributedText());
  EXPECT_NE(cell->valueLabel()->attributedText()->string().find("IELTS"), std::string::npos);
  EXPECT_TRUE(cell->valueLabel2()->isHidden());
  EXPECT_EQ(cell->cellHeight(), std::max(50.0, cell->valueLabel()->frame().maxY() + 10));

  auto two = openWithTree("Pronunciation,IELTS,");
  cell = two->teachingCell();
  ASSERT_TRUE(cell->valueLabel2()->attributedText());
  EXPECT_FALSE(cell->valueLabel2()->isHidden());
  EXPECT_FALSE(cell->midLine()->isHidden());
  EXPECT_GT(cell->valueLabel2()->frame().minY(), cell->valueLabel()->frame().minY());
  EXPECT_EQ(cell->cellHeight(), cell->valueLabel2()->frame().maxY() + 10);
  EXPECT_GT(cell->cellHeight(), 50);
  EXPECT_EQ(two->tableView()->rectForRowAtIndexPath(plat::ui::IndexPath::forRow(4, 3)).height(), cell->cellHeight());
}

TEST_F(ProfileEditorTagsTest, ATapBeforeTheTreeArrivedShowsTheLoadingOverlayAndOpensThePickerWhenItDoes) {
  testnet::Answer late = testnet::Answer::envelope(0, "", *plat::json::parse(kTagTree));
  late.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/v3/base/label/loadListByGrade", late);
  auto model = record();
  model->labelV3 = "IELTS,";
  // The picker starts from the signed-in user's stored labels.
  UserMgr::sharedInstance().addUserWithDic(*plat::json::parse(std::string(R"({"uid": ")") + kUid +
                                                              R"(", "labelV3": "IELTS,"})"));
  auto screen = open(model, true);
  ASSERT_TRUE(screen->serviceTagsList().empty());
  tapCell(*screen, *screen->teachingCell());
  EXPECT_FALSE(plat::ui::ProgressHUD::visibleHUDs().empty());
  EXPECT_FALSE(std::dynamic_pointer_cast<MyMainTagsViewController>(nav_->topViewController()));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<MyMainTagsViewController>(nav_->topViewController()) != nullptr; }));
  pass();
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  auto picker = std::dynamic_pointer_cast<MyMainTagsViewController>(nav_->topViewController());
  EXPECT_EQ(picker->dataType(), 1);
  ASSERT_EQ(picker->selectedList().size(), 1u);
  EXPECT_EQ(picker->selectedList()[0]->name, "IELTS");
  ASSERT_EQ(picker->dataList().size(), 1u);
}

TEST_F(ProfileEditorTagsTest, APickerResultWithFlagZeroUpdatesTheRowWithoutSaving) {
  auto screen = openWithTree("");
  TagsModel group;
  group.label_name = "English-Exams";
  auto ielts = std::make_shared<ThemeCategoriesModel>();
  ielts->id = "121";
  ielts->name = "IELTS";
  group.labels.push_back(ielts);
  const size_t before = modifyCount();
  screen->didFinishSelectedMainTags({group}, 0);
  EXPECT_EQ(screen->userModel()->labelV3, "IELTS,");
  ASSERT_TRUE(screen->teachingCell()->valueLabel()->attributedText());
  settle();
  EXPECT_EQ(modifyCount(), before);

  // Confirmed: the ids go out and the names stay in the cached record.
  screen->didFinishSelectedMainTags({group}, 1);
  ASSERT_TRUE(runUntil([&] { return modifyCount() == before + 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/modify").back(), "labelV3"), "121");
  ASSERT_TRUE(runUntil([&] {
    auto cached = UserMgr::sharedInstance().getUserInfoById(kUid);
    return cached && screen->userModel() == cached;
  }));
  EXPECT_EQ(screen->userModel()->labelV3, "IELTS,");
  screen->setupInfo();
  EXPECT_NE(screen->teachingCell()->valueLabel()->attributedText()->string().find("IELTS"), std::string::npos);
}

}  // namespace profileeditormediatest
