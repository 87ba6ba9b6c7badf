#include "app/profile/MyViewController.h"

std::shared_ptr<MyViewController> MyViewController::initWithProfile() {
  auto screen = std::make_shared<MyViewController>();
  screen->hasProfile_ = true;
  return screen;
}
