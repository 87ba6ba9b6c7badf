#include "app/live/LivePlaybackViewController.h"

std::shared_ptr<LivePlaybackViewController> LivePlaybackViewController::initWithLiveModel(std::shared_ptr<LiveModel> model) {
  auto screen = std::make_shared<LivePlaybackViewController>();
  screen->liveModel_ = std::move(model);
  return screen;
}
