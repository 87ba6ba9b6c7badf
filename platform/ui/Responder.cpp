/*
 * Keeps the process's single first responder in one global pointer and passes unhandled touches up
 * the chain. Taking the role first asks the present holder to resign, and each change is made in
 * the global before the hook runs and the notification is posted. The touch hooks recurse through
 * nextResponder() until it gives null.
 */
#include "platform/ui/Responder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/NotificationCenter.h"

namespace plat::ui {

const char* const kFirstResponderDidChangeNotification = "PlatFirstResponderDidChangeNotification";

namespace {
// Holds no ownership; the destructor clears it so that it cannot outlive the object.
Responder* gFirstResponder = nullptr;
void announce() { NotificationCenter::defaultCenter().postNotificationName(kFirstResponderDidChangeNotification); }
}

Responder::~Responder() {
  // Neither hook nor notification here: the subclass part is already destroyed.
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  // A refusal leaves the old holder in place. When it does let go, a handover posts two
  // notifications: the first with no first responder set, the second with the new one.
  if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
  gFirstResponder = this;
  didBecomeFirstResponder();
  announce();
  return true;
}

bool Responder::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  // Cleared before the hook and the notification, so code run by either already sees that this
  // object has let go.
  gFirstResponder = nullptr;
  didResignFirstResponder();
  announce();
  return true;
}

// Skips both the permission check and the overridable resignFirstResponder(), so a subclass cannot
// stop it, though it still gets its hook.
void Responder::forceResignFirstResponder() {
  if (gFirstResponder != this) return;
  gFirstResponder = nullptr;
  didResignFirstResponder();
  announce();
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

bool Responder::canPerformAction(const std::string&, const Responder*) const { return false; }

bool Responder::performAction(const std::string&, Responder*) { return false; }

void Responder::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches,
                             const Event& event) {
  if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches,
                             const Event& event) {
  if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches,
                             const Event& event) {
  if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches,
                                 const Event& event) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

std::string demangledClassName(const std::type_info& type) {
  int status = 0;
  // The returned buffer comes from malloc, hence the free below; on failure it is null, which free
  // accepts, and the raw type name is used.
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  std::free(raw);
  // The last component of the qualified name.
  const size_t colon = name.rfind("::");
  // "plat::ui::Label" becomes "Label"; the 2 skips the colons.
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// typeid on the dereferenced object gives its dynamic class, so subclasses need no override.
std::string Responder::className() const { return demangledClassName(typeid(*this)); }

}  // namespace plat::ui
