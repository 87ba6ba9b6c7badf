// BQChatTextCell: a text message in a bubble that grows with the text.
// Web addresses in it can be tapped (only http and https ones open). Its
// edit menu copies the text, asks the application server for a
// translation shown under the untranslated text (once per message), adds
// the message to the user's notes (received messages only) and deletes
// the row. Owned by the chat table; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/chat/BQChatMsgCell.h"
#include "platform/ui/LinkLabel.h"

class BQChatTextModel;

inline constexpr double kChatTextFont = 16;
inline constexpr double kChatTextLineSpacing = 5;
// Bubble top 15, label insets 11 and 11, 15 below the bubble.
inline constexpr double kChatTextRowExtra = 52;

class BQChatTextCell : public BQChatMsgCell {
 public:
  explicit BQChatTextCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = {});

  void setContent(const std::shared_ptr<BQChatBaseModel>& model) override;
  static double heightForModel(const BQChatTextModel& model);
  // The label's height for the model's text (the width is not used).
  static double heightForContent(const BQChatTextModel& model, double width);

  bool canPerformAction(const std::string& action, const plat::ui::Responder* sender) const override;
  void copy2() override;
  void translate() override;
  void add() override;
  void delete2() override;

  // A tapped link of the text.
  void linkTapped(const std::string& link, plat::ui::LinkType type);

  // Made on first use, inside the bubble.
  const std::shared_ptr<plat::ui::LinkLabel>& contentLabel();
  bool tring() const { return tring_; }

 private:
  std::shared_ptr<BQChatTextModel> textModel() const;
  void translated(const std::shared_ptr<BQChatTextModel>& model, const Json::Value& answer);

  bool tring_ = false;
  std::shared_ptr<plat::ui::LinkLabel> contentLabel_;
};
