// LiveSuperStudentListView: the strip of round avatars of the super
// students in a live room, the first one leftmost, with an add button in
// front through which a viewer becomes a super student. The rooms fill it
// from member changes; its list is the caller's array, so changes made
// here are seen by whoever handed it in. Owned by its superview; main
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/live/LiveViewBox.h"
#include "platform/ui/CollectionView.h"

namespace plat::ui {
class Button;
}

class LiveSuperStudentListViewDelegate {
 public:
  virtual ~LiveSuperStudentListViewDelegate() = default;
  virtual void btnSuperClick() {}
  virtual void itemClick(const std::string& uid) { (void)uid; }
};

class LiveSuperStudentListView : public LiveViewBox {
 public:
  using Users = std::shared_ptr<std::vector<std::string>>;
  static constexpr double kButtonSide = 32;
  static constexpr double kListLeft = 40;
  static constexpr double kItemSide = 32;
  static constexpr double kLineSpacing = 8;
  static constexpr double kAnimaSeconds = 0.5;
  static constexpr const char* kAddImage = "add_super_strudent";
  static constexpr const char* kCellIdentifier = "MY_CELL";

  LiveSuperStudentListView(const plat::ui::Rect& frame, Users users);
  // `users` null gives an empty list.
  static std::shared_ptr<LiveSuperStudentListView> initWithFrame(const plat::ui::Rect& frame, Users users);

  void updateFrame(const plat::ui::Rect& frame);
  void updateChildFrame();
  void addUser(const std::string& uid);
  void removeUser(const std::string& uid);
  void hideBtnSuper();
  void btnSuperClick();
  void toggleAnima(bool hide);
  void showWithAnimaX(double x, double y);

  const Users& dataList() const { return dataList_; }
  std::shared_ptr<plat::ui::Button> btnSuper() const { return btnSuper_; }
  std::shared_ptr<plat::ui::CollectionView> listView() const { return listView_; }
  int64_t tmpX() const { return tmpX_; }
  bool isAnimaing() const { return isAnimaing_; }
  void setDelegate(std::weak_ptr<LiveSuperStudentListViewDelegate> d) { delegate_ = std::move(d); }

 private:
  class Source;
  void initViews();

  std::shared_ptr<plat::ui::Button> btnSuper_;
  std::shared_ptr<plat::ui::CollectionView> listView_;
  std::shared_ptr<Source> source_;
  Users dataList_;
  int64_t tmpX_ = 0;
  bool isAnimaing_ = false;
  std::weak_ptr<LiveSuperStudentListViewDelegate> delegate_;
};
