/*
 * Supplies course cells with colours, date and price texts, and the action behind their evaluation
 * button. dateText splits a time into components and has fillNumbers put them into the translated
 * format, in an order that depends on the language. showOriginalPrice keeps its strike line as a
 * tagged subview of the label and finds it again through strikeOf, so a reused label needs no
 * second line. evaluateAction works on the shared record and opens the next screen through the
 * list's controller.
 */
#include "app/course/MyCourseCellStyle.h"

#include <cctype>

#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/course/CourseMgr.h"
#include "app/course/CourseModel.h"
#include "app/course/EvaluatedViewController.h"
#include "app/course/MyCourseViewController.h"
#include "app/course/OneToOneCourseTableView.h"
#include "app/money/MoneyUtil.h"
#include "app/ui/NSStringUtils.h"
#include "app/ui/UIImageUtils.h"
#include "app/viewcontroller/live/AVpair/AVPairfinshViewController.h"
#include "platform/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace mycoursecell {
namespace ui = plat::ui;

namespace {
// Marks the strike line among a label's subviews; another subview with this tag could be returned
// by strikeOf instead.
constexpr int64_t kStrikeTag = 730121;
}

ui::Color orange() { return ui::Color::fromBytes(242, 173, 46); }
ui::Color magenta() { return ui::Color::fromBytes(173, 29, 142); }
ui::Color lightGrey() { return ui::Color::fromBytes(205, 205, 205); }
ui::Color strikeGrey() { return ui::Color::fromBytes(159, 159, 159); }
ui::Color hairline() { return ui::Color::fromBytes(239, 239, 244); }
ui::Color dateBorder() { return ui::Color::fromBytes(233, 232, 232); }
ui::Image::Ptr solid(const ui::Color& colour) { return UIImageUtils::createImageWithColor(colour); }

std::string text(const char* key) { return LangUtil::langForKey(key, kTable); }

// Goes from one '%' to the next and copies the text between: "%dM%dD %02d:%02d" with 3, 7, 9, 5
// gives "3M7D 09:05". Surplus numbers are ignored, and a place left without a number stays as
// written.
std::string fillNumbers(const std::string& format, const std::vector<int64_t>& numbers) {
  std::string out;
  size_t next = 0;
  size_t at = 0;
  while (at < format.size()) {
    const size_t place = format.find('%', at);
    if (place == std::string::npos) break;
    out.append(format, at, place - at);
    size_t end = place + 1;
    bool zero = false;
    int width = 0;
    if (end < format.size() && format[end] == '0') {
      zero = true;
      ++end;
    }
    while (end < format.size() && std::isdigit(static_cast<unsigned char>(format[end]))) {
      width = width * 10 + (format[end] - '0');
      // Capping at each digit keeps a long run of digits from overflowing the int.
      if (width > 20) width = 20;
      ++end;
    }
    if (end < format.size() && format[end] == 'd' && next < numbers.size()) {
      std::string number = plat::text::textFromInteger(numbers[next++]);
      // The sign is set apart so that zeros go between it and the digits: -5 in "%04d" becomes
      // "-005".
      const bool negative = !number.empty() && number[0] == '-';
      std::string digits = negative ? number.substr(1) : number;
      while (static_cast<int>(digits.size() + (negative ? 1 : 0)) < width) digits.insert(0, 1, zero ? '0' : ' ');
      out += (negative ? "-" : "") + digits;
      at = end + 1;
    } else {
      // Anything else after '%' is copied unchanged. At the end of the format this moves `at` past
      // the last character, which the length test after the loop allows for.
      out.append(format, place, end + 1 - place);
      at = end + 1;
    }
  }
  if (at < format.size()) out.append(format, at, std::string::npos);
  return out;
}

std::string dateText(double milliseconds) {
  const plat::DateComponents d = TimeUtil::getDateInfoByTimestamp(milliseconds);
  const int64_t month = d.month.value_or(0), day = d.day.value_or(0), year = d.year.value_or(0);
  const int64_t hour = d.hour.value_or(0), minute = d.minute.value_or(0);
  const std::string format = text(kDateKey);
  if (LangUtil::isChinese()) return fillNumbers(format, {month, day, hour, minute});
  return fillNumbers(format, {month, day, year, hour, minute});
}

std::shared_ptr<ui::View> strikeOf(const ui::Label& label) {
  for (const auto& sub : label.subviews()) {
    if (sub->tag() == kStrikeTag) return sub;
  }
  return nullptr;
}

void showOriginalPrice(ui::Label& label, double original, double price, double unpaid) {
  auto strike = strikeOf(label);
  // The comparison is strict: original 100 with price 60 and unpaid 30 is shown, but with unpaid
  // 40 the label is emptied. An existing line is hidden, not removed, ready for the next record.
  if (!(original > 0 && original > price + unpaid)) {
    label.setText("");
    if (strike) strike->setHidden(true);
    return;
  }
  label.setText(MoneyUtil::getUnit(original));
  if (!strike) {
    strike = std::make_shared<ui::View>();
    strike->setTag(kStrikeTag);
    // The colour is read only when the line is made, so the label's text colour must be set before
    // that.
    strike->setBackgroundColor(label.textColor());
    label.addSubview(strike);
  }
  const double w = NSStringUtils::sizeWithFont(label.text(), label.font()).width;
  // The label must already have its size here. In a right-aligned label 100 wide, a text of 40
  // puts the line at x 60; centred, at 30.
  const double width = std::min(w, label.bounds().width());
  // The text's own alignment decides where it starts.
  const double x = label.textAlignment() == ui::TextAlignment::Right    ? label.bounds().width() - width
                   : label.textAlignment() == ui::TextAlignment::Center ? (label.bounds().width() - width) / 2
                                                                        : 0;
  strike->setFrame({{x, label.bounds().height() / 2}, {width, 1}});
  strike->setHidden(false);
}

void evaluateAction(const std::shared_ptr<CourseModel>& model, const std::shared_ptr<OneToOneCourseTableView>& list,
                    std::function<void()> evaluated) {
  if (!model) return;
  // This does not end the method: a one-to-one record that has not begun is reserved and still
  // goes on to the screens below.
  if (model->live_status == kCourseNotBegun) {
    CourseMgr::sharedInstance().reservationCourse(model->record_id, [](const Json::Value&) {},
                                                  [](const Json::Value&) {});
  }
  if (model->courseFor != kCourseForOneToOne || !list) return;
  auto screen = list->viewCtroller();
  if (!screen) return;
  if (model->evaluate_status != 0) {
    auto details = std::make_shared<EvaluatedViewController>();
    details->setCourseId(model->record_id);
    screen->pushViewController(details, true);
    return;
  }
  auto page = std::make_shared<AVPairfinshViewController>();
  page->setTime(static_cast<int64_t>(model->duration));
  page->setEntryStyle(false);
  page->setIsteacher(false);
  page->setTeacher_id(model->teacher_uid);
  page->setStrroomcode(model->record_id);
  page->setPayment(plat::text::format("%.0f", static_cast<double>(model->price)));
  std::weak_ptr<CourseModel> weakModel = model;
  page->setVoidblock([weakModel, evaluated] {
    auto record = weakModel.lock();
    if (!record) return;
    // The status is set before the callback, so a cell that redraws itself there already sees the
    // record as evaluated.
    record->evaluate_status = 1;
    if (evaluated) evaluated();
  });
  screen->pushViewController(page, true);
}

void replaceEditMark(ui::View& cell, const ui::Image::Ptr& mark) {
  for (const auto& sub : cell.subviews()) {
    // Only the first edit control counts, and only its first subview is tried as the picture.
    if (sub->className() != kEditControlClass) continue;
    const auto& inner = sub->subviews();
    if (inner.empty()) return;
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(inner.front())) picture->setImage(mark);
    return;
  }
}

}  // namespace mycoursecell
