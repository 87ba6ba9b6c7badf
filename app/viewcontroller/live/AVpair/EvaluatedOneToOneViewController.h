// EvaluatedOneToOneViewController: the evaluation a one-to-one lesson
// received, opened from the lesson list for an evaluated lesson with the
// lesson record's id. The screen comes with the one-to-one lessons; until
// then it keeps the id, shows only its title and asks for nothing. Held by
// std::shared_ptr; main thread.
#pragma once

#include <string>

#include "app/core/BaseViewController.h"

class EvaluatedOneToOneViewController : public BaseViewController {
 public:
  const std::string& courseId() const { return courseId_; }
  void setCourseId(const std::string& recordId) { courseId_ = recordId; }

  void viewDidLoad() override;

 private:
  std::string courseId_;
};
