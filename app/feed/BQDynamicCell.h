// BQDynamicCell: the feed's cell of one post (BQDynamicModel) on the feed
// lists and the search results. The cell's forms, its controls and its own
// menu (share, report, delete) come with the feed's screens; until then it
// shows the owner's name and the post's text on one line each at a fixed
// height, and calls neither block: nothing in it deletes a post or opens
// comments yet. The hosting screen (`vc`) is held weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/BaseCell.h"

class BQDynamicModel;

namespace plat::ui {
class Label;
class ViewController;
}  // namespace plat::ui

class BQDynamicCell : public BaseTableViewCell {
 public:
  using Block = std::function<void()>;

  // The height of every row until the feed's forms come.
  static constexpr double kRowHeight = 60;

  BQDynamicCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // The row height of a post.
  static double heightForContent(const BQDynamicModel& model);

  std::shared_ptr<plat::ui::ViewController> vc() const { return vc_.lock(); }
  void setVc(const std::shared_ptr<plat::ui::ViewController>& vc) { vc_ = vc; }
  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setModel(std::shared_ptr<BQDynamicModel> model);
  // Called after the cell's own menu has deleted the post.
  const Block& delectBlock() const { return delectBlock_; }
  void setDelectBlock(Block block) { delectBlock_ = std::move(block); }
  // Called when the cell's comment control is used.
  const Block& chatBlock() const { return chatBlock_; }
  void setChatBlock(Block block) { chatBlock_ = std::move(block); }

  std::shared_ptr<plat::ui::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<plat::ui::Label> textLine() const { return textLine_; }

 private:
  std::weak_ptr<plat::ui::ViewController> vc_;
  int32_t type_ = 0;
  std::shared_ptr<BQDynamicModel> model_;
  Block delectBlock_;
  Block chatBlock_;
  std::shared_ptr<plat::ui::Label> nameLabel_;
  std::shared_ptr<plat::ui::Label> textLine_;
};
