// BQDynamicCell: the feed's cell of one post (BQDynamicModel), used by the
// feed lists, the post page (as the post at its top) and the search
// results. It shows the post in its form (a photo or video post, a live
// course, a one-to-one offer, or the compact form of a follow: title line
// and head row only) as a column of parts stacked top to bottom, hidden
// parts taking no room, and handles every touch on the post: the author's
// page, follow, the picture or video, the live course, calling the
// teacher, praise (with a floating heart), comment, and a more menu with
// courseware, share, report and delete. Praise and follow changes are
// written into the shared record, so every screen holding it sees them. A
// follow made anywhere ("ATTENTIONCHANCE") shows or hides the follow
// button of every cell of that author. `heightForContent` lays out one
// prototype cell, kept for the whole run, for a row's height. The hosting
// screens (`vc`, `baseVC`) are held weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/BQActionSheet.h"
#include "app/ui/BaseCell.h"
#include "platform/NotificationCenter.h"

class BQDynamicModel;
class BQDynamicStatusView;
class BQHeadView;
class BQHomeLiveStatusBtn;
class UserModel;

namespace plat::ui {
class Button;
class ImageView;
class Label;
class View;
class ViewController;
}  // namespace plat::ui

// Posted by a cell of a user page's post list after a praise, with the
// post's record_id as object.
inline constexpr const char* kNotificationPraised = "BQNotificationPraised";

class BQDynamicCell : public BaseTableViewCell, public BQActionSheetDelegate {
 public:
  using Block = std::function<void()>;

  // Host kinds: the home lists and search (the follow button may show),
  // and the post list of a user's page (avatar taps do nothing, a praise is
  // announced).
  static constexpr int32_t kTypeHome = 1;
  static constexpr int32_t kTypeUserPage = 2;
  // The column's parts.
  static constexpr double kTitleHeight = 31;
  static constexpr double kTopBarHeight = 64;
  static constexpr double kCallRowHeight = 40;
  static constexpr double kSpacerHeight = 12;
  static constexpr double kFooterHeight = 55;
  static constexpr double kSeparatorHeight = 0.5;
  static constexpr double kAvatarInset = 8;
  static constexpr double kAvatarSide = 90;
  static constexpr double kTextInset = 8;
  static constexpr double kTextFontSize = 15;
  // Tags of the more sheets.
  static constexpr int64_t kMoreSheetTag = 1;
  static constexpr int64_t kDeleteSheetTag = 2;

  explicit BQDynamicCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                         const std::string& reuseIdentifier = "cell");
  ~BQDynamicCell() override;

  // The row height of a post (the prototype cell's column).
  static double heightForContent(const BQDynamicModel& model);

  // ---- What the host sets ----
  std::shared_ptr<plat::ui::ViewController> vc() const { return vc_.lock(); }
  void setVc(const std::shared_ptr<plat::ui::ViewController>& vc) { vc_ = vc; }
  std::shared_ptr<plat::ui::ViewController> baseVC() const { return baseVC_.lock(); }
  void setBaseVC(const std::shared_ptr<plat::ui::ViewController>& vc) { baseVC_ = vc; }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  // Shows a post (resetting every optional part first).
  void setModel(std::shared_ptr<BQDynamicModel> model);
  // Called first on the comment button.
  const Block& chatBlock() const { return chatBlock_; }
  void setChatBlock(Block block) { chatBlock_ = std::move(block); }
  // Called after a praise succeeded.
  const Block& praiseBlock() const { return praiseBlock_; }
  void setPraiseBlock(Block block) { praiseBlock_ = std::move(block); }
  // Called after a follow succeeded.
  const Block& reloadFthDataBlock() const { return reloadFthDataBlock_; }
  void setReloadFthDataBlock(Block block) { reloadFthDataBlock_ = std::move(block); }
  // Called after the cell's menu deleted the post.
  const Block& delectBlock() const { return delectBlock_; }
  void setDelectBlock(Block block) { delectBlock_ = std::move(block); }
  // Called first on a tap on the picture.
  const Block& mainImageBlock() const { return mainImageBlock_; }
  void setMainImageBlock(Block block) { mainImageBlock_ = std::move(block); }
  // Called first on the more button.
  const Block& moreBlock() const { return moreBlock_; }
  void setMoreBlock(Block block) { moreBlock_ = std::move(block); }

  // ---- Layout ----
  // Visibility and sizes for the post, then the column laid out.
  void setHeigetWithModel(const BQDynamicModel& model);
  // Loads the post's picture: the thumbnail, then the full picture.
  void loadImage();
  // The title line "<name> <text>", the name coloured.
  void setTitleName(const std::string& name, const std::string& content);
  void setplayingBtnWhthText(const std::string& text);

  // ---- Touches ----
  void bubblePressed();
  void mainPressed();
  void gzClick();
  void callClick();
  void btnClick(plat::ui::Button& button);
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;

  // ---- Notifications ----
  void datachance(const plat::Notification& notification);
  void updateViewForLanguage();

  // ---- Views ----
  const std::shared_ptr<plat::ui::View>& contView() const { return contView_; }
  const std::shared_ptr<plat::ui::View>& titleView() const { return titleView_; }
  const std::shared_ptr<plat::ui::Label>& titleName() const { return titleName_; }
  const std::shared_ptr<plat::ui::View>& midView() const { return midView_; }
  const std::shared_ptr<BQHeadView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<plat::ui::Label>& topName() const { return topName_; }
  const std::shared_ptr<plat::ui::Label>& topTime() const { return topTime_; }
  const std::shared_ptr<plat::ui::Button>& btnGZ() const { return btnGZ_; }
  const std::shared_ptr<plat::ui::ImageView>& mainImageView() const { return mainImageView_; }
  const std::shared_ptr<plat::ui::ImageView>& playImageView() const { return playImageView_; }
  const std::shared_ptr<BQDynamicStatusView>& dynamicStatusView() const { return dynamicStatusView_; }
  const std::shared_ptr<plat::ui::View>& oneToOneView() const { return oneToOneView_; }
  const std::shared_ptr<plat::ui::Button>& callBtn() const { return callBtn_; }
  const std::shared_ptr<plat::ui::View>& mainContentTopView() const { return mainContentTopView_; }
  const std::shared_ptr<plat::ui::Label>& mainContent() const { return mainContent_; }
  const std::shared_ptr<plat::ui::View>& footView() const { return footView_; }
  const std::shared_ptr<plat::ui::Button>& btnPraise() const { return btnPraise_; }
  const std::shared_ptr<plat::ui::Button>& btnComment() const { return btnComment_; }
  const std::shared_ptr<plat::ui::Button>& btnMore() const { return btnMore_; }
  const std::shared_ptr<BQHomeLiveStatusBtn>& playingBtn() const { return playingBtn_; }
  const std::shared_ptr<plat::ui::View>& lineView() const { return lineView_; }
  // The author's profile as loaded for the current post (none until it came).
  const std::shared_ptr<UserModel>& user() const { return user_; }

 private:
  void initViews();
  std::shared_ptr<plat::ui::Button> createCallBtnWithFrame(const plat::ui::Rect& frame);
  std::shared_ptr<BQHomeLiveStatusBtn> createPlayingBtnWithFrame(const plat::ui::Rect& frame);
  // The call button's title and size.
  void fitCallBtn();
  // Stacks the column's visible parts.
  void layoutColumn();
  void showAuthor(const std::string& avatar, const std::string& nickname, const std::string& userType,
                  int32_t vipStatus, bool superStudent);
  void playArrival();
  void setCountTitle(plat::ui::Button& button, int64_t count) const;
  // The screen pushes go to: baseVC, else vc.
  std::shared_ptr<plat::ui::ViewController> pushTarget() const;
  void push(const std::shared_ptr<plat::ui::ViewController>& screen) const;
  bool isOwnPost() const;
  void openDetail();
  void showMoreSheet();
  void openCourseware();
  void share();
  void confirmDelete();
  void report();
  std::shared_ptr<BQDynamicCell> self();

  std::weak_ptr<plat::ui::ViewController> vc_;
  std::weak_ptr<plat::ui::ViewController> baseVC_;
  int32_t type_ = 0;
  std::shared_ptr<BQDynamicModel> model_;
  std::shared_ptr<UserModel> user_;
  Block chatBlock_;
  Block praiseBlock_;
  Block reloadFthDataBlock_;
  Block delectBlock_;
  Block mainImageBlock_;
  Block moreBlock_;

  std::shared_ptr<plat::ui::View> contView_;
  std::shared_ptr<plat::ui::View> titleView_;
  std::shared_ptr<plat::ui::Label> titleName_;
  std::shared_ptr<plat::ui::View> midView_;
  std::shared_ptr<BQHeadView> headImageView_;
  std::shared_ptr<plat::ui::Label> topName_;
  std::shared_ptr<plat::ui::Label> topTime_;
  std::shared_ptr<plat::ui::Button> btnGZ_;
  std::shared_ptr<plat::ui::ImageView> mainImageView_;
  std::shared_ptr<plat::ui::ImageView> playImageView_;
  std::shared_ptr<BQDynamicStatusView> dynamicStatusView_;
  std::shared_ptr<plat::ui::View> oneToOneView_;
  std::shared_ptr<plat::ui::Label> callHint_;
  std::shared_ptr<plat::ui::Button> callBtn_;
  std::shared_ptr<plat::ui::View> mainContentTopView_;
  std::shared_ptr<plat::ui::Label> mainContent_;
  std::shared_ptr<plat::ui::View> footView_;
  std::shared_ptr<plat::ui::Button> btnPraise_;
  std::shared_ptr<plat::ui::Button> btnComment_;
  std::shared_ptr<plat::ui::Button> btnMore_;
  std::shared_ptr<BQHomeLiveStatusBtn> playingBtn_;
  std::shared_ptr<plat::ui::View> lineView_;
};
