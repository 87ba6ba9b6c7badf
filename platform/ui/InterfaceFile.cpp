/*
 * Maps file names to factories and runs one for each load. The factory only records its outlets in
 * the InterfaceFileLoad; once it has returned, they are bound to the owner and to the top-level
 * objects that are owners, and then the objects are woken.
 */
#include "platform/ui/InterfaceFile.h"

#include "platform/ui/View.h"

namespace plat::ui {

InterfaceFiles& InterfaceFiles::shared() {
  static InterfaceFiles files;
  return files;
}

void InterfaceFiles::registerFile(const std::string& name, Factory factory) {
  // An empty factory is ignored and leaves an earlier registration in place.
  if (factory) files_[name] = std::move(factory);
}

void InterfaceFiles::unregisterFile(const std::string& name) { files_.erase(name); }

std::vector<std::shared_ptr<View>> InterfaceFiles::loadNamed(const std::string& name, Responder* owner) {
  auto it = files_.find(name);
  if (it == files_.end()) return {};
  // A copy: a factory may load other files (and register more).
  Factory factory = it->second;
  InterfaceFileLoad load(owner);
  std::vector<std::shared_ptr<View>> objects = factory(load);
  for (const auto& [outlet, view] : load.outlets()) {
    if (auto* o = dynamic_cast<InterfaceFileOwner*>(owner)) o->bindOutlet(outlet, view);
    for (const auto& top : objects) {
      // An owner that is also a top-level object was told just above and must not hear the outlet
      // twice.
      if (top.get() == owner) continue;
      if (auto* o = dynamic_cast<InterfaceFileOwner*>(top.get())) o->bindOutlet(outlet, view);
    }
  }
  // A separate pass, so that each outlet is bound everywhere before the first awakeFromNib() runs.
  for (const auto& top : objects) {
    if (auto* o = dynamic_cast<InterfaceFileObject*>(top.get())) o->awakeFromNib();
  }
  return objects;
}

std::shared_ptr<View> InterfaceFiles::loadLast(const std::string& name, Responder* owner) {
  auto objects = loadNamed(name, owner);
  return objects.empty() ? nullptr : objects.back();
}

}  // namespace plat::ui
