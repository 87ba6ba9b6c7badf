/*
 * Builds the tag row's views in code, registers them under the interface file's name, and measures
 * and places them for a record. create registers the builder and loads the cell from it; the
 * outlets named in the builder reach the cell through bindOutlet, and awakeFromNib fixes the wrap
 * width that layoutSubviews later reads. The content view keeps the subviews alive, since the cell
 * holds them weakly. setMainTags forces a layout pass at once because the row height it reports is
 * read from the resulting frames.
 */
#include "app/course/TagsCell.h"

#include <algorithm>

#include "app/course/TagsMgr.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace tagscell {
namespace ui = plat::ui;
constexpr double kHeight = 50;
constexpr double kTop = 15;
constexpr double kLineGap = 10;
constexpr double kBottomGap = 10;
constexpr double kFontSize = 15;

std::vector<std::shared_ptr<ui::View>> build(ui::InterfaceFileLoad& load) {
  const double width = ui::Screen::mainScreen().bounds().width();
  auto cell = std::make_shared<TagsCell>(ui::TableViewCellStyle::Default, TagsCell::kInterfaceFile);
  cell->setFrame({{0, 0}, {width, kHeight}});
  cell->setBackgroundColor(ui::Color::whiteColor());
  auto& content = *cell->contentView();
  auto key = std::make_shared<ui::Label>();
  auto value = std::make_shared<ui::Label>();
  auto value2 = std::make_shared<ui::Label>();
  // The key label is left out here, so it keeps the label's default font, colour and line count.
  for (const auto& l : {value, value2}) {
    l->setNumberOfLines(0);
    l->setFont(ui::Font::systemFontOfSize(kFontSize));
    l->setTextColor(ui::Color::fromBytes(159, 159, 159));
  }
  auto top = std::make_shared<ui::View>();
  auto mid = std::make_shared<ui::View>();
  auto bottom = std::make_shared<ui::View>();
  for (const auto& line : {top, mid, bottom}) line->setBackgroundColor(ui::Color::fromBytes(229, 229, 229));
  // The list's type is spelled out because labels and plain views are mixed, and a bare brace list
  // could not deduce one element type.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{key, value, value2, top, mid, bottom}) {
    content.addSubview(v);
  }
  // These names must match the strings bindOutlet compares; a name it does not know is dropped
  // silently.
  load.outlet("keyLabel", key);
  load.outlet("valueLabel", value);
  load.outlet("valueLabel2", value2);
  load.outlet("topLine", top);
  load.outlet("midLine", mid);
  load.outlet("bottomLine", bottom);
  return {cell};
}
}  // namespace tagscell

void TagsCell::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, tagscell::build);
}

std::shared_ptr<TagsCell> TagsCell::create() {
  registerInterfaceFile();
  auto cell = plat::ui::InterfaceFiles::shared().load<TagsCell>(kInterfaceFile);
  if (!cell) return nullptr;
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  if (auto l = cell->valueLabel2()) l->setHidden(true);
  if (auto l = cell->midLine()) l->setHidden(true);
  if (auto l = cell->topLine()) l->setHidden(true);
  return cell;
}

// A view of the wrong class casts to null and leaves its outlet empty, which is why the users of
// the outlets test them first.
void TagsCell::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "keyLabel") keyLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "valueLabel") valueLabel_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "valueLabel2") valueLabel2_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
  if (name == "topLine") topLine_ = view;
  if (name == "midLine") midLine_ = view;
  if (name == "bottomLine") {
    bottomLine_ = view;
    setBaseLine(view);
  }
}

void TagsCell::awakeFromNib() {
  topLineHeight_ = 0.5;
  midLineHeight_ = 0.5;
  bottomLineHeight_ = 0.5;
  auto key = keyLabel();
  if (key) key->sizeToFit();
  const double keyWidth = key ? key->frame().width() : 0;
  const double w = plat::ui::Screen::mainScreen().bounds().width() - keyWidth - (kKeyX + kValueGap + kRightMargin);
  for (const auto& l : {valueLabel(), valueLabel2()}) {
    if (l) l->setPreferredMaxLayoutWidth(w);
  }
  midLineWidth_ = w;
}

void TagsCell::setMainTags(TagsModel& model) {
  // The copy is taken before the height is known, so the height is written to both the caller's
  // record and the copy at the end. The third-level labels are shared with the caller's record,
  // not duplicated.
  mainTags_ = std::make_shared<TagsModel>(model);
  auto key = keyLabel();
  auto value = valueLabel();
  auto value2 = valueLabel2();
  if (key) {
    key->setText(model.label_name);
    key->sizeToFit();
  }
  if (value) value->setText(model.label_value);
  if (value2) value2->setText(model.label_value2);
  // Marks the layout stale first, so that layoutIfNeeded runs layoutSubviews even when the cell's
  // size has not changed; the frames read below would otherwise belong to the previous texts.
  setNeedsLayout();
  layoutIfNeeded();
  // The text decides, not the label's frame: layoutSubviews gives an empty second label 20 points
  // too. With one-line values 20 high, the first ends at 15 + 20 = 35 and the row is 45; a second
  // text runs from 45 to 65 and makes it 75.
  const bool second = value2 && !model.label_value2.empty();
  const double bottom = second ? value2->frame().maxY() : (value ? value->frame().maxY() : 0);
  model.modelHeight = bottom + tagscell::kBottomGap;
  mainTags_->modelHeight = model.modelHeight;
}

void TagsCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  using namespace tagscell;
  const plat::ui::Rect b = contentView()->bounds();
  auto key = keyLabel();
  // Without a key label the values start at 20 + 30 = 50.
  double x = kKeyX + kValueGap;
  if (key) {
    const plat::ui::Size fit = key->sizeThatFits({b.width() / 2, kHeight});
    key->setFrame({{kKeyX, kTop}, {fit.width, std::max(fit.height, 20.0)}});
    x = key->frame().maxX() + kValueGap;
  }
  const double fallback = std::max(0.0, b.width() - x - kRightMargin);
  // Places one value label at y and answers its bottom, or y unchanged when the label is missing,
  // so the next line moves up. An empty text skips measuring but still takes the minimum height of
  // 20.
  auto place = [&](const std::shared_ptr<plat::ui::Label>& label, double y) {
    if (!label) return y;
    const double w = label->preferredMaxLayoutWidth() > 0 ? label->preferredMaxLayoutWidth() : fallback;
    const plat::ui::Size fit = label->text().empty() && !label->attributedText() ? plat::ui::Size{w, 0}
                                                                               : label->sizeThatFits({w, 10000});
    label->setFrame({{x, y}, {w, std::max(fit.height, 20.0)}});
    return label->frame().maxY();
  };
  const double firstBottom = place(valueLabel(), kTop);
  // Sits halfway into the gap of 10: a first value ending at 35 puts the line at 40 and the second
  // value at 45.
  if (auto mid = midLine()) mid->setFrame({{x, firstBottom + kLineGap / 2}, {midLineWidth_, midLineHeight_}});
  place(valueLabel2(), firstBottom + kLineGap);
  if (auto top = topLine()) top->setFrame({{0, 0}, {b.width(), topLineHeight_}});
  if (auto bottom = bottomLine()) {
    // Measured from the current content height, so the line follows whatever row height the table
    // applies.
    bottom->setFrame({{0, b.height() - bottomLineHeight_}, {b.width(), bottomLineHeight_}});
  }
}
