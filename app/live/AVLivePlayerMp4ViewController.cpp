#include "app/live/AVLivePlayerMp4ViewController.h"

std::shared_ptr<AVLivePlayerMp4ViewController> AVLivePlayerMp4ViewController::initWithLiveModel(std::shared_ptr<LiveModel> model) {
  auto screen = std::make_shared<AVLivePlayerMp4ViewController>();
  screen->liveModel_ = std::move(model);
  return screen;
}
