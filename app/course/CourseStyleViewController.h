// CourseStyleViewController: the course-style picker (see
// ThemePickerViewController): the chosen ids in `courses`, answered with
// chooseCourseStyleDidFinish; the rows show no arrow. Main thread.
#pragma once

#include "app/course/ThemePickerViewController.h"
#include "app/course/ThemeCategoriesModel.h"

// The answer has an empty default, so a delegate that does not need it may leave it out.
class CourseStyleViewControllerDelegate {
 public:
  virtual ~CourseStyleViewControllerDelegate() = default;
  virtual void chooseCourseStyleDidFinish(const std::string& ids) { (void)ids; }
};

class CourseStyleViewController : public ThemePickerViewController {
 public:
  const std::string& courses() const { return courses_; }
  void setCourses(const std::string& c) { courses_ = c; }
  const std::vector<ThemeCategoriesModel>& courseStyleList() const { return courseStyleList_; }
  // Held weakly: the picker does not keep its delegate alive, and once the delegate is gone answer
  // does nothing.
  void setDelegate(std::weak_ptr<CourseStyleViewControllerDelegate> d) { delegate_ = std::move(d); }

 protected:
  // Handed out as a changeable reference, so the base class works directly on this picker's own
  // text, and courses() shows what it leaves there.
  std::string& chosenIds() override { return courses_; }
  std::vector<ThemeCategoriesModel>& items() override { return courseStyleList_; }
  bool hidesArrow() const override { return true; }
  void answer(const std::string& ids) override {
    if (auto d = delegate_.lock()) d->chooseCourseStyleDidFinish(ids);
  }

 private:
  std::string courses_;
  std::vector<ThemeCategoriesModel> courseStyleList_;
  std::weak_ptr<CourseStyleViewControllerDelegate> delegate_;
};
