// ZELMessage: one message of the public interface, over the core's message
// handle. Here only its making from a core message; its elements and
// operations belong to the message service.
#pragma once

#include "imkit/imcore/src/msg/Msg.h"

class ZELMessage {
 public:
  ZELMessage() = default;
  // Wraps the core message (the handle shares its node).
  explicit ZELMessage(const imcore::Msg& msg) : msg_(msg) {}

  const imcore::Msg& msg() const { return msg_; }

 private:
  imcore::Msg msg_;
};
