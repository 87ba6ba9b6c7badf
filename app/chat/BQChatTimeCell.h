// BQChatTimeCell: the small centred time line between messages (a
// BQChatTimeModel). Owned by the chat table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class BQChatTimeModel;

class BQChatTimeCell : public BaseTableViewCell {
 public:
  explicit BQChatTimeCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = {});
  void setContent(const BQChatTimeModel& model);
  const std::shared_ptr<plat::ui::Label>& nameLable() const { return nameLable_; }

 private:
  std::shared_ptr<plat::ui::Label> nameLable_;
};
