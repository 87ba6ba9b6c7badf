// UserTagsViewController: the tag picker (see ThemePickerViewController):
// the chosen ids in `tags`, answered with chooseTagsDidFinish; the rows
// keep the cell's arrow. Main thread.
#pragma once

#include "app/course/ThemePickerViewController.h"
#include "app/course/ThemeCategoriesModel.h"

class UserTagsViewControllerDelegate {
 public:
  virtual ~UserTagsViewControllerDelegate() = default;
  // The empty body makes the answer optional. Each id is followed by a comma, so choosing 3 and 7
  // arrives as "3,7,".
  virtual void chooseTagsDidFinish(const std::string& ids) { (void)ids; }
};

class UserTagsViewController : public ThemePickerViewController {
 public:
  const std::string& tags() const { return tags_; }
  void setTags(const std::string& t) { tags_ = t; }
  const std::vector<ThemeCategoriesModel>& tagsList() const { return tagsList_; }
  void setDelegate(std::weak_ptr<UserTagsViewControllerDelegate> d) { delegate_ = std::move(d); }

 protected:
  // Hands the base a reference to tags_ itself, not a copy, so tags() shows whatever the base
  // writes there.
  std::string& chosenIds() override { return tags_; }
  std::vector<ThemeCategoriesModel>& items() override { return tagsList_; }
  bool hidesArrow() const override { return false; }
  // The lock holds the delegate for the length of the call; if it has already gone, the answer is
  // dropped.
  void answer(const std::string& ids) override {
    if (auto d = delegate_.lock()) d->chooseTagsDidFinish(ids);
  }

 private:
  std::string tags_;
  std::vector<ThemeCategoriesModel> tagsList_;
  // Weak, so the picker does not keep its delegate alive.
  std::weak_ptr<UserTagsViewControllerDelegate> delegate_;
};
