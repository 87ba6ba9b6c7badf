// FindTeacherCell: the table row that holds one member card, the row of
// the turned, left-to-right teacher tables of the find-teacher tab. It
// makes its card once, at the screen's card size, and refills it for every
// row; the card's select button reaches it up the responder chain and it
// hands the tap to its own delegate. Owned by its table; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "app/home/find/membercell.h"
#include "app/ui/BaseCell.h"

// Hears the select button of the row's card (tag: section + 100 x the
// table's tag).
class findteacherdelegate {
 public:
  virtual ~findteacherdelegate() = default;
  virtual void btn(plat::ui::Button& sender) = 0;
};

class FindTeacherCell : public BaseCell, public memberdelegate {
 public:
  // The identifier owners make and reuse the rows with.
  static constexpr const char* kReuseIdentifier = "searchTableViewCell";

  FindTeacherCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier);
  // A row with its card, the row being the card's delegate.
  static std::shared_ptr<FindTeacherCell> initWithStyle(plat::ui::TableViewCellStyle style,
                                                        const std::string& reuseIdentifier);

  void setdata(const Json::Value& record, const plat::ui::IndexPath& indexPath, int64_t tag);
  // Sends the tap on to the delegate; without one nothing happens.
  void btn(plat::ui::Button& sender) override;

  std::shared_ptr<findteacherdelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<findteacherdelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<membercell>& thecell() const { return thecell_; }

 private:
  std::weak_ptr<findteacherdelegate> delegate_;
  std::shared_ptr<membercell> thecell_;
};
