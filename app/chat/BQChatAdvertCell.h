// BQChatAdvertCell: an advert sent as an application message: its title
// (at most two lines), its picture (keeping its aspect when the advert
// gives its size), a separator and a line inviting the user to open the
// details. A tap counts the event "10001" and opens the link in the in-app
// web screen, pushed by `vc` (http and https links only). Owned by the
// chat table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/chat/BQChatMsgCell.h"
#include "app/core/AnalyticsEvents.h"

class BQChatAdvertModel;
class BaseViewController;

class BQChatAdvertCell : public BQChatMsgCell {
 public:
  explicit BQChatAdvertCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});

  void setContent(const std::shared_ptr<BQChatBaseModel>& model) override;
  // Lays the row out for the model.
  void setH(const BQChatAdvertModel& model);
  static double heightForModel(const BQChatAdvertModel& model);
  // Not retained.
  void setVc(const std::shared_ptr<BaseViewController>& vc) { vc_ = vc; }
  // The bubble's tap.
  void pressed();

  const std::shared_ptr<plat::ui::Label>& title() const { return title_; }
  const std::shared_ptr<plat::ui::ImageView>& image() const { return image_; }
  const std::shared_ptr<plat::ui::View>& line() const { return line_; }
  const std::shared_ptr<plat::ui::Label>& detailTitle() const { return detailTitle_; }
  const std::shared_ptr<plat::ui::ImageView>& arrowView() const { return arrowView_; }

 private:
  std::weak_ptr<BaseViewController> vc_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<plat::ui::ImageView> image_;
  std::shared_ptr<plat::ui::View> line_;
  std::shared_ptr<plat::ui::Label> detailTitle_;
  std::shared_ptr<plat::ui::ImageView> arrowView_;
};
