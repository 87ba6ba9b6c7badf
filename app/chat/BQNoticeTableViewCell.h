// BQNoticeTableViewCell: one row of the notice list, from the interface
// file "BQNoticeTableViewCell" (registered here): a rounded white panel
// with the notice icon or the other user's round avatar (with its "V" and
// crown badges), the title on as many lines as it needs, the second line
// and the relative time. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class BQNoticeModel;

namespace plat::ui {
class ImageView;
class Label;
class View;
}  // namespace plat::ui

class BQNoticeTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "BQNoticeTableViewCell";

  using plat::ui::TableViewCell::TableViewCell;
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void awakeFromNib() override;
  void layoutSubviews() override;

  void setContent(const std::shared_ptr<BQNoticeModel>& model);
  const std::shared_ptr<BQNoticeModel>& content() const { return model_; }

  std::shared_ptr<plat::ui::View> bgView() const { return bgView_.lock(); }
  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::ImageView> noticeIcon() const { return noticeIcon_.lock(); }
  std::shared_ptr<plat::ui::Label> titleLabel() const { return title_.lock(); }
  std::shared_ptr<plat::ui::Label> detailLabel() const { return detail_.lock(); }
  std::shared_ptr<plat::ui::Label> timeLabel() const { return time_.lock(); }
  std::shared_ptr<plat::ui::ImageView> vIcon() const { return vIcon_.lock(); }
  std::shared_ptr<plat::ui::ImageView> crownIcon() const { return crown_.lock(); }

 private:
  std::shared_ptr<BQNoticeModel> model_;
  std::weak_ptr<plat::ui::View> bgView_;
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::ImageView> noticeIcon_;
  std::weak_ptr<plat::ui::Label> title_;
  std::weak_ptr<plat::ui::Label> detail_;
  std::weak_ptr<plat::ui::Label> time_;
  std::weak_ptr<plat::ui::ImageView> vIcon_;
  std::weak_ptr<plat::ui::ImageView> crown_;
};
