// MyMainTagsViewController: the main-tags picker over the tag tree. Until
// it is built the screen keeps the tree, the chosen tags, the data type and
// the delegate its caller gives it; finishWithGroups() stands for the
// user's confirmation: the groups go to the delegate with flag 1 and the
// screen closes. Pushed by its caller; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/BaseViewController.h"
#include "app/course/TagsMgr.h"

class MyMainTagsViewControllerDelegate {
 public:
  virtual ~MyMainTagsViewControllerDelegate() = default;
  virtual void didFinishSelectedMainTags(const std::vector<TagsModel>& groups, int32_t flag) {
    (void)groups;
    (void)flag;
  }
};

class MyMainTagsViewController : public BaseViewController {
 public:
  const std::vector<TagsModel>& dataList() const { return dataList_; }
  void setDataList(std::vector<TagsModel> l) { dataList_ = std::move(l); }
  const std::vector<TagsModel>& selectedList() const { return selectedList_; }
  void setSelectedList(std::vector<TagsModel> l) { selectedList_ = std::move(l); }
  int32_t dataType() const { return dataType_; }
  void setDataType(int32_t t) { dataType_ = t; }
  void setDelegate(std::weak_ptr<MyMainTagsViewControllerDelegate> d) { delegate_ = std::move(d); }

  void finishWithGroups(const std::vector<TagsModel>& groups);

 private:
  std::vector<TagsModel> dataList_;
  std::vector<TagsModel> selectedList_;
  int32_t dataType_ = 0;
  std::weak_ptr<MyMainTagsViewControllerDelegate> delegate_;
};
