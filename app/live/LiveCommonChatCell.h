// LiveCommonChatCell: one row of a live room's chat list, a chat line or a
// system notice drawn as coloured 15-point text on a rounded translucent
// bubble only as wide as the text needs. Its class operations measure a
// row before any cell exists. The user's name can be tapped for the user's
// card; a tap anywhere posts "30001" (the panel drops the keyboard), and on
// the no-study-time notice also "COMMON_CHAT_TEXTVIEW_CLICK_NO_MONEY".
// LiveChatRow is the row record the panel keeps. Main thread.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "app/live/LiveMsgObj.h"
#include "app/live/LiveSystemMsgModel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TableViewCell.h"

class UserModel;
namespace plat::ui {
class Button;
class Control;
class TextView;
}  // namespace plat::ui

inline constexpr const char* kNotificationLiveChatTapped = "30001";
inline constexpr const char* kNotificationLiveChatNoMoney = "COMMON_CHAT_TEXTVIEW_CLICK_NO_MONEY";
inline constexpr const char* kLiveRowChat = "1";
inline constexpr const char* kLiveRowSystem = "14";
// The user card's private message opens a chat of this origin.
inline constexpr int32_t kLiveChatFromType = 2;

// One row of the panel: "msg_type" ("1" chat line, "14" system notice),
// "msg" (the record) and "row_height" (decimal text, "-1" until measured).
struct LiveChatRow {
  std::string msg_type;
  std::variant<LiveMsgObj, LiveSystemMsgModel> msg;
  std::string row_height = "-1";

  const LiveMsgObj* chat() const { return std::get_if<LiveMsgObj>(&msg); }
  const LiveSystemMsgModel* notice() const { return std::get_if<LiveSystemMsgModel>(&msg); }
};

class LiveCommonChatCell : public plat::ui::TableViewCell {
 public:
  LiveCommonChatCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier, const plat::ui::Rect& frame);

  // A chat line: "@name " then the text.
  void setComContent(const LiveChatRow& row);
  // A notice without a name, or the no-study-time notice.
  void setSysContent(const LiveChatRow& row);
  // A notice that begins with the `fromuid` user's name.
  void setSysStyle1Content(const LiveChatRow& row);
  // Clears the no-money flag and hides the name button.
  void clearUserContentView();
  // The name button's action: the user's card, unless it is the signed-in
  // user's own name.
  void showUserInfo();

  bool is_No_Money() const { return is_No_Money_; }
  void setIs_No_Money(bool on) { is_No_Money_ = on; }
  void setSelected(bool selected, bool animated) override { plat::ui::TableViewCell::setSelected(selected, animated); }

  plat::ui::Control& bubble() const { return *bubble_; }
  plat::ui::TextView& textView() const { return *tvContent_; }
  plat::ui::Button& nameButton() const { return *nameButton_; }
  const std::shared_ptr<UserModel>& user() const { return user_; }

  // A tap on the row (the recogniser's action).
  void tapped();

  // ---- Measuring ----
  static std::shared_ptr<plat::ui::TextView> getTvContentView();
  // Screen width − 90.
  static double getTvContentWidth();
  static double getCellHeight(const LiveChatRow& row);
  static double heightForContent(const LiveChatRow& row, double width);
  static std::string getFormatStrWithUserName(const std::string& name, const std::string& content);
  static plat::ui::AttributedString getAttrContentStrWithUserName(const std::string& name, const std::string& content);
  static plat::ui::AttributedString getSysAttrContentStrWithUserName(const std::string& name,
                                                                     const std::string& content);
  static plat::ui::AttributedString getAttrStyle1StrWithUserName(const std::string& name, const std::string& content);
  static plat::ui::AttributedString getAttrStyle2StrWithUserName(const std::string& name, const std::string& content);

 private:
  // Lays the text, the bubble and the text view out for the row's height.
  void layOut(const plat::ui::AttributedString& text, const LiveChatRow& row);
  // Lays the name button over the name, measured on `nameText`.
  void coverName(const std::string& nameText);

  std::shared_ptr<plat::ui::Control> bubble_;
  std::shared_ptr<plat::ui::TextView> tvContent_;
  std::shared_ptr<plat::ui::Button> nameButton_;
  std::shared_ptr<UserModel> user_;
  bool is_No_Money_ = false;
};
