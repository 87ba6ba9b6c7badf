#include "tools/host/HostSnapshots.h"

#include <cstdio>
#include <filesystem>

#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "tools/host/Host.h"

namespace host {

HostSnapshots::HostSnapshots(std::string folder) : folder_(std::move(folder)) {}

HostSnapshots::~HostSnapshots() {
  *alive_ = false;
  if (token_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(token_);
}

bool HostSnapshots::start(std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec || !std::filesystem::is_directory(folder_)) {
    if (error) *error = "cannot make snapshot folder " + folder_ + ": " + ec.message();
    return false;
  }
  std::weak_ptr<bool> alive = alive_;
  token_ = plat::NotificationCenter::defaultCenter().addObserverForName(
      plat::ui::kScreensDidChangeNotification, {}, [this, alive](const plat::Notification&) {
        // Looked at on the next turn, once the change has settled (a push
        // adds the new screen's view after announcing it).
        plat::postToMain([this, alive] {
          if (alive.lock() && *alive.lock()) checkTopScreen();
        });
      });
  return true;
}

void HostSnapshots::checkTopScreen() {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return;
  auto top = plat::ui::ScreenController::topScreen(window->rootViewController());
  if (!top || top.get() == lastTop_) return;
  lastTop_ = top.get();
  write(top->className());
}

void HostSnapshots::writeExitPicture() { write("exit"); }

bool HostSnapshots::write(const std::string& label) {
  plat::ui::Window* window = plat::ui::Application::sharedApplication().keyWindow();
  if (!window) return false;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", count_ + 1);
  const std::filesystem::path base = std::filesystem::path(folder_) / (std::string(number) + "-" + label);
  const std::string path = base.string() + ".png";
  if (!plat::ui::writeSnapshot(*window, path)) {
    hostLog("cannot write snapshot " + path);
    return false;
  }
  // The same moment as text, for readers that cannot look at a picture.
  const std::string dump = base.string() + ".txt";
  if (!plat::FileManager::writeAtomically(dump, plat::ui::dumpWindow(*window), nullptr, 0644,
                                          plat::WriteDurability::leaveInCache)) {
    hostLog("cannot write snapshot " + dump);
  }
  ++count_;
  hostLog("snapshot " + path);
  return true;
}

}  // namespace host
