// CreateLiveViewController: the plain developer's form of a new live
// course, laid out in the interface file "CreateLiveViewController": six
// fields (time, title, theme, picture, duration, charge) sent as typed,
// without checks, by its submit button. Nothing in the application opens
// it. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class TextField;
}  // namespace plat::ui

class CreateLiveViewController : public BaseViewController, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "CreateLiveViewController";
  static constexpr const char* kSubmitted = "提交成功...";

  static void registerInterfaceFile();
  void loadView() override;
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;
  void btnSubmitClick();

  std::shared_ptr<plat::ui::TextField> tfCourseTime() const { return tfCourseTime_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfCourseTitle() const { return tfCourseTitle_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfCourseTheme() const { return tfCourseTheme_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfCoursePicture() const { return tfCoursePicture_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfCourseDuration() const { return tfCourseDuration_.lock(); }
  std::shared_ptr<plat::ui::TextField> tfCourseCharge() const { return tfCourseCharge_.lock(); }

 private:
  std::weak_ptr<plat::ui::TextField> tfCourseTime_;
  std::weak_ptr<plat::ui::TextField> tfCourseTitle_;
  std::weak_ptr<plat::ui::TextField> tfCourseTheme_;
  std::weak_ptr<plat::ui::TextField> tfCoursePicture_;
  std::weak_ptr<plat::ui::TextField> tfCourseDuration_;
  std::weak_ptr<plat::ui::TextField> tfCourseCharge_;
};
