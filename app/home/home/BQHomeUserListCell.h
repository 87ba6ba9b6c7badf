// BQHomeUserListCell: a row of the home follow list and of the single-table
// home screen, one BQDynamicModel drawn as a card (the label line's bottom
// + 14 points high): the home card with the unread badge (a dot for one, the
// number up to 99, then "99+"), an arrow the list shows for the user's own
// latest post, and an about line from the post's text or kind that follows
// the language. A tap on the avatar calls `headBlock` with the record's
// `content_owner_uid`. Owned by the table; main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app/home/home/HomeCardCell.h"

class BQDynamicModel;

class BQHomeUserListCell : public HomeCardCell {
 public:
  BQHomeUserListCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                     std::string reuseIdentifier = {});
  ~BQHomeUserListCell() override;

  static std::optional<Prefix> prefixFor(const BQDynamicModel& model);
  static std::string aboutFor(const BQDynamicModel& model);

  void setModel(const std::shared_ptr<BQDynamicModel>& model);
  // The top row of a home list: one card with the arrow, showing the
  // user's own latest post (when known) with its unread count cleared.
  void showOwnPost(const std::shared_ptr<BQDynamicModel>& model);
  // Row `row` of a list of `count` home records, without the arrow.
  void showRecord(const std::shared_ptr<BQDynamicModel>& record, size_t row, size_t count);
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setUnRead(long count);
  void setLabelStr();

  const std::shared_ptr<plat::ui::View>& bgView() const { return stripsView(); }
  const std::shared_ptr<plat::ui::Label>& contLabel() const { return contLabel_; }
  const std::shared_ptr<plat::ui::Button>& unReadNum() const { return unReadNum_; }
  const std::shared_ptr<plat::ui::ImageView>& arrowView() const { return arrowView_; }

 private:
  std::string tappedUid() const override;
  void placeUnread();
  void updateViewForLanguage();

  std::shared_ptr<BQDynamicModel> model_;
  std::shared_ptr<plat::ui::Label> contLabel_;
  std::shared_ptr<plat::ui::Button> unReadNum_;
  std::shared_ptr<plat::ui::ImageView> arrowView_;
};
