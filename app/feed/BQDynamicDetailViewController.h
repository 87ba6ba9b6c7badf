// BQDynamicDetailViewController: the page of one post: the post itself at
// the top (a BQDynamicCell as the table's header), the row of the users
// who rewarded it, then its comments and replies, oldest page first in the
// server's order, pages of 20; an input bar at the bottom writes a text or
// voice comment on the post, or a reply to a tapped comment. The opener
// gives the post's record (`model`, shared with the list that opened it,
// which sees every count changed here) or only its id (`dynamic_id`), its
// own kind (`type`, handed to the post cell) and the table it reloads
// after each change (`f_tabel`, held weakly). A long press on a comment
// offers copy, report or delete. A praise announced elsewhere
// ("BQNotificationPraised") refreshes the post unless `type` is 2; a clip
// that ended ("MyNotificationStopAudio") stops every row's icon. Held by
// std::shared_ptr; its request blocks hold it weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/BQChatToolBarView.h"
#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

class BQCommentModel;
namespace Json {
class Value;
}
class BQDynamicCell;
class BQDynamicModel;
class CustomTextNormalHeader;

// Posted with the post's id as object once the page's post was deleted.
inline constexpr const char* kNotificationDeleteDynamic = "BQNotificationDeleteDynamic";

class BQDynamicDetailViewController : public BaseViewController,
                                      public plat::ui::TableViewDataSource,
                                      public plat::ui::TableViewDelegate,
                                      public BQChatToolBarViewDelegate,
                                      public BQActionSheetDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr const char* kFirstPageCursor = "-1";
  // The longest comment, in UTF-16 units.
  static constexpr size_t kMaxCommentLength = 200;
  // What a row within this many of the end asks for.
  static constexpr int kPrefetchRows = 10;
  static constexpr int kPostSection = 0;
  static constexpr int kCommentSection = 1;
  static constexpr double kNoHeight = 0.1;
  static constexpr float kCloseDelay = 0.5f;
  static constexpr float kFlashDelay = 0.3f;
  static constexpr int64_t kReportComment = 4;

  ~BQDynamicDetailViewController() override;

  // ---- What the opener sets ----
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setModel(std::shared_ptr<BQDynamicModel> model) { model_ = std::move(model); }
  const std::string& dynamic_id() const { return dynamicId_; }
  void setDynamic_id(std::string id) { dynamicId_ = std::move(id); }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  std::shared_ptr<plat::ui::TableView> f_tabel() const { return fTabel_.lock(); }
  void setF_tabel(const std::shared_ptr<plat::ui::TableView>& table) { fTabel_ = table; }

  void viewDidLoad() override;
  void updateViewForLanguage() override;

  // ---- Data ----
  // The post's counts again, then the first comment page (also the pull-down).
  void loadData();
  // The first comment page.
  void loadNewData();
  // The next comment page, when one may come and none is under way.
  void addData();
  // The deleted comment of that row leaves the page.
  void DeleteCellWithIndexPath(const plat::ui::IndexPath& indexPath);

  // ---- Writing ----
  // Writing on the post again (the post's comment button).
  void commentOnPost();
  // Replying to the comment of that row (a tap on it).
  void replyToRow(int row);

  // ---- Notifications ----
  void Praised(const plat::Notification& notification);
  void stopPlay();

  // ---- Input bar ----
  void sendText(const std::string& text) override;
  void sendAudioData(const std::string& data, uint64_t duration) override;
  void didChangeTextViewY(double y, bool isShow) override;
  void didChangeText(const std::string& text) override;
  plat::ui::ViewController* presentingScreen() override { return this; }

  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;

  // ---- Table ----
  int numberOfSectionsInTableView(plat::ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView& tableView,
                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(plat::ui::TableView& tableView, int section) override;
  void tableViewWillDisplayCell(plat::ui::TableView& tableView, plat::ui::TableViewCell& cell,
                                const plat::ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  bool tableViewShouldShowMenuForRowAtIndexPath(plat::ui::TableView& tableView,
                                                const plat::ui::IndexPath& indexPath) override;
  bool tableViewCanPerformAction(plat::ui::TableView& tableView, const std::string& action,
                                 const plat::ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

  // ---- State ----
  const std::vector<std::shared_ptr<BQCommentModel>>& sourceData() const { return sourceData_; }
  bool isloadData() const { return isloadData_; }
  const std::string& last_time() const { return last_time_; }
  const std::shared_ptr<BQDynamicCell>& topCell() const { return topCell_; }
  const std::shared_ptr<BQChatToolBarView>& inText() const { return inText_; }
  double chatToolH() const { return chatToolH_; }
  const std::optional<plat::ui::IndexPath>& indexPath() const { return indexPath_; }
  const std::string& to_uid() const { return to_uid_; }
  const std::string& parent_cid() const { return parent_cid_; }
  const std::string& inStr() const { return inStr_; }
  const std::vector<std::string>& inStrs() const { return inStrs_; }
  const std::shared_ptr<plat::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<CustomTextNormalHeader>& refreshHeader() const { return refreshHeader_; }

 private:
  std::shared_ptr<BQDynamicDetailViewController> self();
  void buildPostCell();
  // The post in its cell, the cell as high as its column.
  void showPost();
  void reloadOpener();
  void endRefreshing();
  // The author of the post.
  std::string author() const;
  std::string postId() const;
  // The offset that shows the post's end above the raised bar.
  void scrollToPostEnd();
  // Comments on the post again (mode, target, placeholder).
  void writeOnPost();
  // What a successful send leaves on the page.
  void sent(const std::shared_ptr<BQCommentModel>& comment, const std::optional<plat::ui::IndexPath>& replied);
  // What a comment answers: the writer, the comment (kCommentNoParent for
  // the post) and its row.
  struct ReplyTarget {
    std::string toUid;
    std::string parentCid;
    std::optional<plat::ui::IndexPath> row;
  };
  ReplyTarget replyTarget() const;
  // The answers of a send: the comment kept with its answered id (and the
  // draft of the row it replied to cleared), or the refusal shown.
  std::function<void(const Json::Value&)> whenSent(const std::shared_ptr<BQCommentModel>& comment,
                                                   const std::optional<plat::ui::IndexPath>& replied);
  std::function<void(const std::string&)> whenSendFailed();
  void sendFiltered(const std::string& text, const ReplyTarget& target);
  void showCommentSheet(int row);
  void deleteComment(const std::shared_ptr<BQCommentModel>& comment);

  std::shared_ptr<BQDynamicModel> model_;
  std::string dynamicId_;
  int32_t type_ = 0;
  std::weak_ptr<plat::ui::TableView> fTabel_;

  std::vector<std::shared_ptr<BQCommentModel>> sourceData_;
  bool isloadData_ = false;
  std::string last_time_ = kFirstPageCursor;
  std::shared_ptr<BQDynamicCell> topCell_;
  std::shared_ptr<BQChatToolBarView> inText_;
  double chatToolH_ = 0;
  std::optional<plat::ui::IndexPath> indexPath_;
  std::optional<plat::ui::IndexPath> indexPathDelete_;
  std::string to_uid_;
  std::string parent_cid_ = "0";
  std::string inStr_;
  std::vector<std::string> inStrs_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<CustomTextNormalHeader> refreshHeader_;
};
