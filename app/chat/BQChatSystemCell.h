// BQChatSystemCell: a notice of the application (plain or styled text)
// centred in a grey rounded box that hugs the text, at most cell width −
// 114 wide. A tap runs `goBlock` when the chat screen set one (styled
// notices). Owned by the chat table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/AttributedString.h"

class BQChatSystemCell : public BaseTableViewCell {
 public:
  explicit BQChatSystemCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});

  void setText(const std::string& text);
  void setAttributedText(const plat::ui::AttributedString& text);
  // The row height for a notice's plain text: its height + 40.
  static double heightForContent(const std::string& text);

  void setGoBlock(std::function<void()> block) { goBlock_ = std::move(block); }
  void headPressed();

  double bgViewMaxW() const { return bgViewMaxW_; }
  const std::shared_ptr<plat::ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<plat::ui::Label>& textLab() const { return textLab_; }

 private:
  void initViews();
  // Sizes label, box and cell for the label's plain text.
  void fitText();

  double bgViewMaxW_ = 0;
  std::function<void()> goBlock_;
  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::Label> textLab_;
};
