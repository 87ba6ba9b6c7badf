// BQChatMsgCell: the base of every chat row with an avatar and a bubble
// (text, picture, voice, live-course and advert rows). It places the
// avatar, the sender's name and the bubble for received and sent rows,
// shows a spinner while a sent message is on its way (polling its status
// every 0.1 s) and a failure mark when it failed, asks before a failed
// message is sent again, opens the long-press edit menu and reports avatar
// taps. It changes no rows or messages itself: deleting, resending and
// opening a user's page go back to the chat screen through its blocks.
// Owned by the chat table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"

class BQChatBaseModel;
class BQHeadView;
struct NoteModel;
class UserModel;

namespace plat::ui {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class View;
}  // namespace plat::ui

// Actions of the edit menu.
inline constexpr const char* kChatMenuAdd = "add:";
inline constexpr const char* kChatMenuTranslate = "translate:";
inline constexpr const char* kChatMenuCopy = "copy2:";
inline constexpr const char* kChatMenuDelete = "delete2:";
// Seconds between two looks at a sending message's status.
inline constexpr double kChatStatusPollSeconds = 0.1;
inline constexpr double kChatAvatarSide = 45;
// The name label's and the bubble's widest: screen width − 121.
inline constexpr double kChatTextInset = 121;

// Message status values of the IM kit.
inline constexpr int64_t kChatMsgSending = 1;
inline constexpr int64_t kChatMsgFailed = 3;

class BQChatMsgCell : public BaseTableViewCell, public plat::ui::AlertViewDelegate {
 public:
  using IndexPathBlock = std::function<void(const plat::ui::IndexPath&)>;
  using UserIdBlock = std::function<void(const std::string& uid)>;

  explicit BQChatMsgCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});
  ~BQChatMsgCell() override;

  // Fills the row for the model; every kind calls the base first.
  virtual void setContent(const std::shared_ptr<BQChatBaseModel>& model);
  void layoutSubviews() override;

  // The sending state of the model's message.
  void updateStatusView();
  void updateProgress();

  void longTap(plat::ui::GestureRecognizer& recognizer);
  void headPressed();
  void again();
  void alertViewClickedButtonAtIndex(plat::ui::AlertView& alertView, int buttonIndex) override;
  // Has the chat screen delete the row.
  void delete_();

  // Menu actions; the base does nothing and accepts none.
  virtual void add() {}
  virtual void translate() {}
  virtual void copy2() {}
  virtual void delete2() {}
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  bool performAction(const std::string& action, plat::ui::Responder* sender) override;

  bool is_admin() const { return is_admin_; }
  bool inMsg() const { return inMsg_; }
  const std::shared_ptr<BQHeadView>& headView() const { return headView_; }
  const std::shared_ptr<plat::ui::ImageView>& bubble() const { return bubble_; }
  const std::shared_ptr<plat::ui::Label>& nameLable() const { return nameLable_; }
  const std::shared_ptr<plat::ui::View>& sendingView() const { return sendingView_; }
  const std::shared_ptr<plat::ui::ActivityIndicatorView>& activityIndicator() const {
    return activityIndicator_;
  }
  const std::shared_ptr<plat::ui::Button>& sendFailBtn() const { return sendFailBtn_; }
  const std::shared_ptr<BQChatBaseModel>& model() const { return model_; }
  const plat::ui::IndexPath& indexPath() const { return indexPath_; }
  void setIndexPath(const plat::ui::IndexPath& path) { indexPath_ = path; }
  void setDelectCell(IndexPathBlock block) { delectCell_ = std::move(block); }
  void setAgainCell(IndexPathBlock block) { againCell_ = std::move(block); }
  void setHeadViewBlock(UserIdBlock block) { headViewBlock_ = std::move(block); }
  // Links a row opens: http and https addresses only, since any sender
  // can put any address into a message.
  static bool isWebAddress(const std::string& link);

  // The status timer runs.
  bool isPolling() const { return statusTimer_.isValid(); }

 protected:
  // The model's sender when it names one, else the message's; for a sent
  // row whose message names none yet, the signed-in user.
  std::string senderId() const;
  // The bubble picture of a received or sent row, stretchable.
  void setBubbleImage();
  // Saves the row as a note: a group chat's row is filed under the group
  // and its owner; a failure shows its message in a toast (the saver
  // confirms a success itself).
  void saveNote(NoteModel note) const;
  // A bubble-shaped picture stretched from its middle: a left cap of half
  // its width, a top cap of two thirds of its height. Null when missing.
  static plat::ui::Image::Ptr stretchedBubble(const std::string& name);

 private:
  void showUser(const UserModel& user);
  void stopPolling();

  bool is_admin_ = false;
  bool inMsg_ = false;
  std::shared_ptr<BQHeadView> headView_;
  std::shared_ptr<plat::ui::ImageView> bubble_;
  std::shared_ptr<plat::ui::Label> nameLable_;
  std::shared_ptr<plat::ui::View> sendingView_;
  std::shared_ptr<plat::ui::ActivityIndicatorView> activityIndicator_;
  std::shared_ptr<plat::ui::Button> sendFailBtn_;
  std::shared_ptr<BQChatBaseModel> model_;
  plat::ui::IndexPath indexPath_;
  IndexPathBlock delectCell_;
  IndexPathBlock againCell_;
  UserIdBlock headViewBlock_;
  plat::Timer statusTimer_;
};
