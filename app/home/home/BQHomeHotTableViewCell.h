// BQHomeHotTableViewCell: a row of the home tab's hot list, one
// BQHomeHotModel drawn as a card 110 points high: the avatar with its V and
// crown badges, the name, the title badge, the about line (the class's
// title for a live class or a replay, else the teacher's topic), the label
// line with its status prefix and the elapsed time. A tap on the avatar
// calls `headBlock` with the record's `uid`. Owned by the table; main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/home/home/HomeCardCell.h"

class BQHomeHotModel;

class BQHomeHotTableViewCell : public HomeCardCell {
 public:
  BQHomeHotTableViewCell(plat::ui::TableViewCellStyle style = plat::ui::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});

  // The label line's status prefix for a record, the first row that holds.
  static std::optional<Prefix> prefixFor(const BQHomeHotModel& model);
  // The about line's text for a record.
  static std::string aboutFor(const BQHomeHotModel& model);
  // The card's height for a record (one measuring cell for the process).
  static double heightForContent(const BQHomeHotModel& model);

  void setModel(const std::shared_ptr<BQHomeHotModel>& model);
  const std::shared_ptr<BQHomeHotModel>& model() const { return model_; }
  void setLabelStr();
  // Lays the about line out for a record and sets the card's height.
  void setHeigetWithModel(const BQHomeHotModel& model);

 private:
  std::string tappedUid() const override;

  std::shared_ptr<BQHomeHotModel> model_;
};
