// LiveWatchRoomRightMenu: the live room's menu, built from the interface
// file "LiveWatchRoomRightMenu". show() keeps the course and fades the menu
// in over 0.2 s. Its entries share and report the course once the live
// rooms are built; until then they only count that they were chosen. Owned
// by the view it is added to; main thread.
#pragma once

#include <memory>

#include "app/core/BaseView.h"

class LiveModel;

class LiveWatchRoomRightMenu : public BaseView {
 public:
  static constexpr const char* kInterfaceFile = "LiveWatchRoomRightMenu";
  static constexpr double kFadeInSeconds = 0.2;

  using BaseView::BaseView;
  // Registers the interface file once.
  static void registerInterfaceFile();

  void show(const std::shared_ptr<LiveModel>& model);
  void shareClick();
  void reportClick();

  const std::shared_ptr<LiveModel>& model() const { return model_; }
  int shareClicks() const { return shareClicks_; }
  int reportClicks() const { return reportClicks_; }

 private:
  std::shared_ptr<LiveModel> model_;
  int shareClicks_ = 0;
  int reportClicks_ = 0;
};
