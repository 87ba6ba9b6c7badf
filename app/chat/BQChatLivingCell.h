// BQChatLivingCell: announces a live class that has started: a fixed
// heading, the class's picture and its title in a bubble of one height for
// every course; a tap on the bubble opens the course through `liveBlock`.
// Owned by the chat table; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/chat/BQChatMsgCell.h"

class BQChatLivingModel;

class BQChatLivingCell : public BQChatMsgCell {
 public:
  using LiveBlock = std::function<void(const std::string& liveId)>;

  explicit BQChatLivingCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});

  void setContent(const std::shared_ptr<BQChatBaseModel>& model) override;
  static double heightForModel(const BQChatLivingModel& model);
  void setLiveBlock(LiveBlock block) { liveBlock_ = std::move(block); }
  // The bubble's tap.
  void bubblePressed();

  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::ImageView>& imaView() const { return imaView_; }
  const std::shared_ptr<plat::ui::Label>& cont() const { return cont_; }
  const std::string& live_id() const { return live_id_; }

 private:
  LiveBlock liveBlock_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::ImageView> imaView_;
  std::shared_ptr<plat::ui::Label> cont_;
  std::string live_id_;
};
