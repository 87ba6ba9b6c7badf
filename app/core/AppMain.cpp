#include "app/core/AppMain.h"

#include <memory>

#include "app/core/AppDelegate.h"
#include "platform/ui/Application.h"

int AppMain(const std::function<int()>& applicationLoop) {
  plat::ui::Application::sharedApplication().setDelegate(std::make_shared<AppDelegate>());
  return applicationLoop ? applicationLoop() : 0;
}
