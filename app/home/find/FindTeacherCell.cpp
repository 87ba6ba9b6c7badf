/*
 * Wraps one member card as a table row. Records go down to the card through setdata, and a tap on
 * the card's button comes back up through btn to the row's own delegate, which is held weakly.
 */
#include "app/home/find/FindTeacherCell.h"

#include "platform/ui/Button.h"

FindTeacherCell::FindTeacherCell(plat::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseCell(style, std::move(reuseIdentifier)) {
  const plat::ui::Size size = membercell::cardSize();
  thecell_ = membercell::initWithFrame(plat::ui::Rect(0, 0, size.width, size.height));
  // On the row itself, not its content view.
  addSubview(thecell_);
}

std::shared_ptr<FindTeacherCell> FindTeacherCell::initWithStyle(plat::ui::TableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
  auto cell = std::make_shared<FindTeacherCell>(style, reuseIdentifier);
  // This cannot move into the constructor: no shared pointer to the row exists until make_shared
  // returns.
  cell->thecell_->setDelegate(cell);
  return cell;
}

void FindTeacherCell::setdata(const Json::Value& record, const plat::ui::IndexPath& indexPath, int64_t tag) {
  thecell_->retdata(record, indexPath, tag);
}

void FindTeacherCell::btn(plat::ui::Button& sender) {
  if (auto d = delegate_.lock()) d->btn(sender);
}
