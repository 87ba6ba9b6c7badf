// BQNotifyMsgModel: a notice of the administrative IM account: the IM
// message that carried it and the "msg" and "tag" of its JSON text (none
// when the text held no such member). Posted by the message listener as
// the object of "BQNotificationNotifyMessage".
#pragma once

#include <memory>
#include <optional>
#include <string>

class ZELMessage;

struct BQNotifyMsgModel {
  std::shared_ptr<ZELMessage> message;
  std::optional<std::string> msg;
  std::optional<std::string> tag;
};
