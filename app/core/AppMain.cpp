#include "app/core/AppMain.h"

#include <memory>

#include "app/core/AppDelegate.h"
#include "platform/ui/Application.h"

int AppMain(const Json::Value& launchOptions, const std::function<int()>& runLoop) {
  plat::ui::Application& app = plat::ui::Application::sharedApplication();
  app.setDelegate(std::make_shared<AppDelegate>());
  app.launch(launchOptions);
  const int result = runLoop ? runLoop() : 0;
  app.terminate();
  return result;
}
