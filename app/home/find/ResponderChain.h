// ResponderChain: where an action of a control bound to no target goes:
// up the responder chain from the control to the first object that
// implements the protocol the action belongs to. The find-teacher cards
// make their buttons before their owner is known, so their taps travel
// this way. Header only; main thread.
#pragma once

#include "platform/ui/Responder.h"

class ResponderChain {
 public:
  // The first object from `from` (itself included) upwards that is a P;
  // null when nothing up the chain is.
  template <class P>
  static P* firstAnswering(plat::ui::Responder* from) {
    for (plat::ui::Responder* r = from; r != nullptr; r = r->nextResponder()) {
      if (auto* answering = dynamic_cast<P*>(r)) return answering;
    }
    return nullptr;
  }
};
