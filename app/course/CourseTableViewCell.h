// CourseTableViewCell: the reservation list's row, one CourseModel as a
// point on a vertical timeline: the course picture, title, price, a count
// line, a status word with a clock and one action button. A live course
// shows its state: not begun (a countdown to the start, or its date when
// it is 25 hours or more away), live (the time since the start, counting
// up), ended, or the state named "canceled"; a one-to-one lesson shows its
// price, length and whether it was evaluated. The button's operation goes
// into the record's `courseOpt`. For a live course that has not begun (or
// is in state 3) a press reserves the course or cancels the reservation
// through CourseMgr and redraws the row when the server agrees; while that
// request runs the button ignores presses. Every other press is only told
// to the delegate, which is told of each press the button takes.
// The clocks are one-second main-loop timers on the platform clock; each
// drawing of a row stops both first, so at most one runs, and neither
// outlives the cell. Views come from the interface file
// "CourseTableViewCell", registered here. Owned by its table; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/MainLoop.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

class CourseModel;
class CourseCellModel;
class CourseTableViewCell;
class ReservationCourseCellModel;
class TeachCourseCellModel;
class UnTeachCourseCellModel;
namespace plat::ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace plat::ui

class CourseCellDelegate {
 public:
  virtual ~CourseCellDelegate() = default;
  // The row's button was pressed (after the cell's own reservation, if
  // any, was sent).
  virtual void courseBtnClick(const std::shared_ptr<CourseModel>& model, CourseTableViewCell& cell) = 0;
};

// `courseOpt`: what the row's button stands for.
inline constexpr int64_t kCourseOptStartCourse = 1;
inline constexpr int64_t kCourseOptStartPassed = 2;
inline constexpr int64_t kCourseOptTeacherReIn = 3;
inline constexpr int64_t kCourseOptOwnIn = 4;
inline constexpr int64_t kCourseOptIn = 5;
inline constexpr int64_t kCourseOptFeedback = 6;
inline constexpr int64_t kCourseOptTeacherReserve = 7;
inline constexpr int64_t kCourseOptTeacherCancel = 8;
inline constexpr int64_t kCourseOptReserve = 9;
inline constexpr int64_t kCourseOptCancel = 10;
inline constexpr int64_t kCourseOptPlayback = 11;
inline constexpr int64_t kCourseOptEvaluated = 12;
inline constexpr int64_t kCourseOptUnEvaluated = 13;

class CourseTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "CourseTableViewCell";
  static constexpr const char* kReuseIdentifier = "CourseTableViewCell";
  static constexpr const char* kPlaceholderImage = "default_head.jpg";
  static constexpr double kHeight = 115;
  // A start this many hours or more away shows its date, not a countdown.
  static constexpr int kCountdownHours = 25;

  using plat::ui::TableViewCell::TableViewCell;
  ~CourseTableViewCell() override;

  static void registerInterfaceFile();
  // The file's last top-level object, without selection style; null when
  // the file yields none. The second form also takes the reuse identifier.
  static std::shared_ptr<CourseTableViewCell> init();
  static std::shared_ptr<CourseTableViewCell> initWithReuseIdentifier(const std::string& reuseIdentifier);

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  // Builds the timeline and styles the views.
  void awakeFromNib() override;

  // Keeps the record; a common row is drawn by updateForCommon, the taught
  // and untaught forms (course types 2 and 1) by their entry points.
  void updateWithCourseModel(const std::shared_ptr<CourseModel>& model);
  // Stops both clocks, then draws a live course (`type` 1) or a one-to-one
  // lesson (any other type).
  void updateForCommon(const std::shared_ptr<CourseModel>& model);
  void updateLive(CourseModel& model);
  void updateOneToOne(CourseModel& model);

  // The countdown to a start (Unix seconds).
  void showCountdownTime(double startTime);
  void updateCountdownTime();
  void stopCountDownTime();
  void setTimeFromNow(double secondsLeft);
  // The clock of the time since a start (Unix seconds).
  void showPassTime(double startTime);
  void updatePassTime();
  void stopPassTime();
  void setPassTimeFromNow(double secondsPassed);

  // The button's action (wired by the interface file).
  void evaluateBtnClick(plat::ui::Control& sender);

  // The untaught and taught forms and the flat row records have no display
  // of their own: these entry points take their argument and show nothing.
  void setLeftTime(double /*time*/) {}
  void updateWithCellModel(const CourseCellModel& /*model*/) {}
  void updateWithLiveCellModel(const CourseCellModel& /*model*/) {}
  void updateWithUnTeachCellModel(const UnTeachCourseCellModel& /*model*/) {}
  void updateWithTeachCellModel(const TeachCourseCellModel& /*model*/) {}
  void updateWithReservationCellModel(const ReservationCourseCellModel& /*model*/) {}
  void updateForUnTeach(const std::shared_ptr<CourseModel>& /*model*/) {}
  void updateForTeach(const std::shared_ptr<CourseModel>& /*model*/) {}

  void setDelegate(std::weak_ptr<CourseCellDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<CourseCellDelegate> delegate() const { return delegate_.lock(); }
  const std::shared_ptr<CourseModel>& cellModel() const { return cellModel_; }

  // The clocks' state.
  double countdownInterval() const { return countdownInterval_; }
  double startTime() const { return startTime_; }
  double passInterval() const { return passInterval_; }
  double passTime() const { return passTime_; }
  bool isCountdownRunning() const { return countdownTimer_.isValid(); }
  bool isPassTimeRunning() const { return passTimer_.isValid(); }
  // A reservation or cancellation of the row's record is under way.
  bool isReserving() const;

  std::shared_ptr<plat::ui::View> line1() const { return line1_.lock(); }
  std::shared_ptr<plat::ui::View> line2() const { return line2_.lock(); }
  std::shared_ptr<plat::ui::View> view3() const { return view3_.lock(); }
  std::shared_ptr<plat::ui::Label> livingLab() const { return livingLab_.lock(); }
  std::shared_ptr<plat::ui::Label> timeLab() const { return timeLab_.lock(); }
  std::shared_ptr<plat::ui::ImageView> avatar() const { return avatar_.lock(); }
  std::shared_ptr<plat::ui::Label> duration() const { return duration_.lock(); }
  std::shared_ptr<plat::ui::View> view4() const { return view4_.lock(); }
  std::shared_ptr<plat::ui::Label> lab1() const { return lab1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab2() const { return lab2_.lock(); }
  std::shared_ptr<plat::ui::Button> btn1() const { return btn1_.lock(); }
  std::shared_ptr<plat::ui::Label> lab3() const { return lab3_.lock(); }
  std::shared_ptr<plat::ui::View> bottonLine() const { return bottonLine_.lock(); }
  // The timeline the cell draws inside line2.
  const std::shared_ptr<plat::ui::View>& upperSegment() const { return upperSegment_; }
  const std::shared_ptr<plat::ui::View>& lowerSegment() const { return lowerSegment_; }
  const std::shared_ptr<plat::ui::View>& ring() const { return ring_; }
  const std::shared_ptr<plat::ui::View>& dot() const { return dot_; }

 private:
  void drawLiveButton(CourseModel& model);
  void drawPicture(const CourseModel& model, bool round);
  // Enabled, orange, with a white title: a start that has come.
  void releaseStartButton();
  void reserve(const std::shared_ptr<CourseModel>& model);

  std::weak_ptr<CourseCellDelegate> delegate_;
  std::shared_ptr<CourseModel> cellModel_;
  // The record whose reservation or cancellation is under way.
  std::weak_ptr<CourseModel> reserving_;

  plat::Timer countdownTimer_;
  double countdownInterval_ = 0;
  double startTime_ = 0;
  plat::Timer passTimer_;
  double passInterval_ = 0;
  double passTime_ = 0;

  std::weak_ptr<plat::ui::View> line1_;
  std::weak_ptr<plat::ui::View> line2_;
  std::weak_ptr<plat::ui::View> view3_;
  std::weak_ptr<plat::ui::Label> livingLab_;
  std::weak_ptr<plat::ui::Label> timeLab_;
  std::weak_ptr<plat::ui::ImageView> avatar_;
  std::weak_ptr<plat::ui::Label> duration_;
  std::weak_ptr<plat::ui::View> view4_;
  std::weak_ptr<plat::ui::Label> lab1_;
  std::weak_ptr<plat::ui::Label> lab2_;
  std::weak_ptr<plat::ui::Button> btn1_;
  std::weak_ptr<plat::ui::Label> lab3_;
  std::weak_ptr<plat::ui::View> bottonLine_;
  std::shared_ptr<plat::ui::View> upperSegment_;
  std::shared_ptr<plat::ui::View> lowerSegment_;
  std::shared_ptr<plat::ui::View> ring_;
  std::shared_ptr<plat::ui::View> dot_;
};
