#include "app/ui/NibUtil.h"

#include "platform/ui/InterfaceFile.h"

std::shared_ptr<plat::ui::View> NibUtil::loadNibViewWithNibName(const std::string& name,
                                                                plat::ui::Responder* owner) {
  return plat::ui::InterfaceFiles::shared().loadLast(name, owner);
}
