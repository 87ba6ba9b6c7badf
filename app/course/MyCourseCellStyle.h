// MyCourseCellStyle: what the learning-record cells share: their colours,
// the date pill's text, the struck-out original price, the hairline and
// solid-colour images, and the evaluation action of the live and compact
// cells. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCellEditControl.h"

class CourseModel;
class OneToOneCourseTableView;
namespace plat::ui {
class Label;
class View;
}  // namespace plat::ui

namespace mycoursecell {

inline constexpr const char* kTable = "varsk";
inline constexpr const char* kMoneyTable = "quilm";
inline constexpr const char* kPlaceholderImage = "default_head.jpg";
inline constexpr const char* kCheckImage = "close3";
inline constexpr double kDatePadding = 20;
inline constexpr const char* kDateKey = "%dM%dD %02d:%02d";
inline constexpr const char* kDurationKey = "Time: %.0f minutes";
// The class name of the platform's edit-mode mark inside a cell.
inline constexpr const char* kEditControlClass = plat::ui::kTableViewCellEditControlClassName;

plat::ui::Color orange();
plat::ui::Color magenta();
plat::ui::Color lightGrey();
plat::ui::Color strikeGrey();
plat::ui::Color hairline();
plat::ui::Color dateBorder();
plat::ui::Image::Ptr solid(const plat::ui::Color& colour);

std::string text(const char* key);
// The texts' own places "%d" and "%0Nd", filled in order by the numbers.
std::string fillNumbers(const std::string& text, const std::vector<int64_t>& numbers);
// The date of a record time (milliseconds) as the pill shows it: month,
// day, year, hour and minute, the year left out in Chinese.
std::string dateText(double milliseconds);

// The struck-out original price: the money text of `original` with a
// line over its whole length when it is above 0 and above price + unpaid;
// else an empty label without the line.
void showOriginalPrice(plat::ui::Label& label, double original, double price, double unpaid);
// The line the label carries when struck (null when none was made).
std::shared_ptr<plat::ui::View> strikeOf(const plat::ui::Label& label);

// The evaluation action of the live and compact cells: a live course not
// begun is reserved (its answer is not reported); a one-to-one record in a
// list with a screen opens its evaluation details once evaluated, else the
// lesson-end evaluation page, whose success marks the record evaluated and
// runs `evaluated`.
void evaluateAction(const std::shared_ptr<CourseModel>& model, const std::shared_ptr<OneToOneCourseTableView>& list,
                    std::function<void()> evaluated);

// Replaces the platform's edit-mode mark of the cell with "close3" when
// the mark is a picture.
void replaceEditMark(plat::ui::View& cell, const plat::ui::Image::Ptr& mark);

}  // namespace mycoursecell
