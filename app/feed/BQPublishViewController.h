// BQPublishViewController: the screen on which a user puts something new
// into the feed, by `publishType`: 1 a live course (title, course label,
// price per minute; with `isSuper` free and announced in the IM group
// `groupId`), 2 a one-to-one offer (a fixed picture), 3 a post of one
// picture (`image`) or one recorded video (`videoPath`, its first frame as
// `image`). Any mode may share the new post to one outside platform right
// after publishing. After success the opener's record (`model`) takes the
// new post's text, kind and picture and its table (`home_tableView`)
// reloads; a live course then counts down and opens its room (at once, or
// at the next return to the foreground), the other modes close the flow.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/account/UserModel.h"
#include "app/course/LabelModel.h"
#include "app/feed/BQBasePhotoViewController.h"
#include "app/feed/BQPublishInTextView.h"
#include "platform/ui/Image.h"

class BQDynamicModel;
class BQAVPlayerMp4View;

namespace plat::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class ShapeLayer;
class Slider;
class TableView;
class TextView;
class View;
}  // namespace plat::ui

// Publish types.
inline constexpr int64_t kPublishLiveClass = 1;
inline constexpr int64_t kPublishOneToOne = 2;
inline constexpr int64_t kPublishTakenMedia = 3;
// The longest text in every mode.
inline constexpr int kPublishTextCount = 400;

class BQPublishViewController : public BQBasePhotoViewController, public BQPublishInTextViewDelegate {
 public:
  // ---- Reading the server's answers ----
  // The price slider's range and the grade's ceiling, in yuan per minute;
  // a limit that is no finite number reads 0.
  struct PriceRange {
    double bottom = 0;
    double top = 0;
    double max = 0;
  };
  static PriceRange priceRangeOf(const Json::Value& gradeContent);
  // "student_can_multilive" of the server configuration: a true boolean, a
  // non-zero number or a non-zero numeric text.
  static bool studentCanMultiliveOf(const Json::Value& config);
  // "dynamic_id" of a publish answer's "content" (a number as its decimal
  // text); empty when absent.
  static std::string dynamicIdOf(const Json::Value& answer);
  // The price button's title for a whole number of coins, and the price in
  // fen as sent.
  static std::string priceTitle(int coins);
  static std::string priceFen(int coins);
  // The label id of a tapped label button; none for a tag outside the list.
  static std::optional<std::string> labelIdAt(const std::vector<LabelModel>& labels, int64_t tag);

  BQPublishViewController();
  ~BQPublishViewController() override;

  bool isSuper() const { return isSuper_; }
  void setIsSuper(bool isSuper) { isSuper_ = isSuper; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string groupId) { groupId_ = std::move(groupId); }
  int64_t publishType() const { return publishType_; }
  void setPublishType(int64_t type) { publishType_ = type; }
  const plat::ui::Image::Ptr& image() const { return image_; }
  void setImage(plat::ui::Image::Ptr image) { image_ = std::move(image); }
  const std::string& videoPath() const { return videoPath_; }
  void setVideoPath(std::string path) { videoPath_ = std::move(path); }
  const std::vector<uint8_t>& videoData() const { return videoData_; }
  void setVideoData(std::vector<uint8_t> data) { videoData_ = std::move(data); }
  // The opener's table, not owned.
  std::shared_ptr<plat::ui::TableView> home_tableView() const { return homeTableView_.lock(); }
  void setHome_tableView(const std::shared_ptr<plat::ui::TableView>& table) { homeTableView_ = table; }
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setModel(std::shared_ptr<BQDynamicModel> model) { model_ = std::move(model); }
  double multilive_max_price() const { return multilive_max_price_; }

  bool needTabBar() override { return false; }
  bool needTitleBar() override { return false; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- The input bar ----
  void didChangeTextViewY(double y, bool isShow) override;
  void didChange() override;

  // The teacher application was sent: the user is under review now.
  void didFinishedCommitBecomeTeacher(const std::shared_ptr<UserModel>& model);
  void backImage(const plat::ui::Image::Ptr& image) override;

  // ---- Control actions ----
  void left();
  void right();
  void btn();
  void btn(int tag);
  void shareAction(int tag);
  void updateValue();
  void downValue();

  // ---- Steps ----
  void loadData();
  void setDataUI();
  void loadPrice();
  void readTeacher();
  void becomeTeacher();
  void publishResult(const Json::Value& answer);
  void publishSuccess();
  void pushLivePage();
  void didChangeData();

  // ---- What the screen holds, for its openers and tests ----
  const std::shared_ptr<plat::ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<BQPublishInTextView>& inText() const { return inText_; }
  const std::shared_ptr<plat::ui::Label>& countMsg() const { return countMsg_; }
  const std::shared_ptr<plat::ui::Slider>& slider() const { return slider_; }
  const std::shared_ptr<plat::ui::Button>& price() const { return price_; }
  const std::shared_ptr<plat::ui::Button>& publishBtn() const { return publishBtn_; }
  const std::shared_ptr<plat::ui::View>& classView() const { return classView_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& shareButtons() const { return shareButtons_; }
  const std::vector<std::shared_ptr<plat::ui::Button>>& classButtons() const { return classButtons_; }
  const std::string& priceStr() const { return priceStr_; }
  const std::string& lid() const { return lid_; }
  const std::string& imageName() const { return imageName_; }
  const std::string& dynamicId() const { return dynamicId_; }
  bool isTeacher() const { return isTeacher_; }
  bool studentCanMultilive() const { return studentCanMultilive_; }
  bool isShare() const { return isShare_; }
  bool isEnterLiveWhenInfound() const { return isEnterLiveWhenInfound_; }
  const std::vector<LabelModel>& labelArray() const { return labelArray_; }

 private:
  // The listener of the teacher application this screen opened (the form
  // holds it weakly).
  std::shared_ptr<void> becomeTeacherListener_;
  void buildViews();
  void setModeContent();
  void observe();
  void stopObserving();
  void shareNewPost(const Json::Value& answer);
  void setPublishColours(bool enabled);
  void coverArrived(const plat::ui::Image::Ptr& image);
  std::string typedText() const;
  int verifyStatus() const;

  bool isSuper_ = false;
  std::string groupId_;
  int64_t publishType_ = 0;
  plat::ui::Image::Ptr image_;
  std::string videoPath_;
  std::vector<uint8_t> videoData_;
  std::weak_ptr<plat::ui::TableView> homeTableView_;
  std::shared_ptr<BQDynamicModel> model_;
  double multilive_max_price_ = 0;

  int textCount_ = kPublishTextCount;
  std::string imageName_;
  bool isUpdate_ = false;
  std::string lid_;
  std::vector<LabelModel> labelArray_;
  std::shared_ptr<plat::ui::Button> classBtn_;
  std::string priceStr_ = "0";
  bool isTeacher_ = false;
  bool studentCanMultilive_ = false;
  std::shared_ptr<UserModel> userModel_;
  std::string dynamicId_;
  bool isShare_ = false;
  std::shared_ptr<plat::ui::Button> selectBtn_;
  bool isEnterLiveWhenInfound_ = false;
  double textH_ = 0;
  double jianpanH_ = 0;
  bool observing_ = false;

  std::shared_ptr<plat::ui::ScrollView> scrollView_;
  std::shared_ptr<plat::ui::ImageView> bgImageView_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::ImageView> imageView_s_;
  std::shared_ptr<plat::ui::View> textBgView_;
  std::shared_ptr<plat::ui::ShapeLayer> border_;
  std::shared_ptr<plat::ui::TextView> textView_;
  std::shared_ptr<BQPublishInTextView> inText_;
  std::shared_ptr<plat::ui::Label> countMsg_;
  std::shared_ptr<plat::ui::Label> hintLabel_;
  std::shared_ptr<plat::ui::View> footView_;
  std::shared_ptr<plat::ui::View> shareRow_;
  std::shared_ptr<plat::ui::View> classView_;
  std::shared_ptr<plat::ui::Slider> slider_;
  std::shared_ptr<plat::ui::Button> price_;
  std::shared_ptr<plat::ui::Button> publishBtn_;
  std::shared_ptr<plat::ui::Button> coverBtn_;
  std::shared_ptr<BQAVPlayerMp4View> videoView_;
  std::vector<std::shared_ptr<plat::ui::Button>> shareButtons_;
  std::vector<std::shared_ptr<plat::ui::Button>> classButtons_;
};
