#include "imkit/imcore/src/online_msg_task/OnlineMsgTask.h"

#include "imkit/imcore/src/Logger.h"

namespace imcore {

int OnlineMsgTask::run() {
  const auto& content = msg.msg_head().content_head();
  IMCORE_LOGI("online msg not applied: type=%#x subtype=%#x", content.message_type(),
              content.sub_type());
  return Finish();
}

}  // namespace imcore
