#include "platform/ui/Responder.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace plat::ui {

namespace {
Responder* gFirstResponder = nullptr;
}

Responder::~Responder() {
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
  gFirstResponder = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  if (gFirstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  gFirstResponder = nullptr;
  didResignFirstResponder();
  return true;
}

void Responder::forceResignFirstResponder() {
  if (gFirstResponder != this) return;
  gFirstResponder = nullptr;
  didResignFirstResponder();
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::currentFirstResponder() { return gFirstResponder; }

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
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  std::free(raw);
  // The last component of the qualified name.
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string Responder::className() const { return demangledClassName(typeid(*this)); }

}  // namespace plat::ui
