// The teacher's room's hooks of its two modes, menus and top-right
// buttons: they hand over to the room's LiveTeacherTools, made with the
// first of them.
#include "app/live/LiveTeacherTools.h"
#include "app/live/MutilLiveViewController.h"
#include "platform/ui/ImageView.h"

void MutilLiveViewController::initLiveWbMenu() {
  if (!tools_) {
    tools_ = std::make_shared<LiveTeacherTools>(self());
    tools_->observe();
  }
  tools_->initLiveWbMenu();
}

void MutilLiveViewController::initLiveMenu() {
  if (tools_) tools_->initLiveMenu();
}

void MutilLiveViewController::initTopRightButtons() {
  if (tools_) tools_->initTopRightButtons();
}

void MutilLiveViewController::showSketchpad() {
  if (tools_) tools_->showSketchpad();
}

void MutilLiveViewController::closeSketchpad() {
  if (tools_) tools_->closeSketchpad();
}

void MutilLiveViewController::goMembersViewController() {
  if (tools_) tools_->goMembersViewController();
}

void MutilLiveViewController::moveChange() {
  if (tools_) tools_->moveChange();
}

void MutilLiveViewController::previewToBack() {
  if (!previewView_) return;
  view()->sendSubviewToBack(previewView_.get());
  if (backdrop_) view()->sendSubviewToBack(backdrop_.get());
}
