#include "app/ui/NibUtil.h"

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

std::shared_ptr<plat::ui::View> NibUtil::loadNibViewWithNibName(const std::string& name,
                                                                plat::ui::Responder* owner) {
  return plat::ui::InterfaceFiles::shared().loadLast(name, owner);
}

std::shared_ptr<plat::ui::View> NibUtil::loadScreenView(const std::string& name, plat::ui::Responder* owner) {
  auto root = loadNibViewWithNibName(name, owner);
  return root ? root : std::make_shared<plat::ui::View>(plat::ui::Screen::mainScreen().bounds());
}
