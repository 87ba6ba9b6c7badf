// IdConversionTask: what U2TTask and T2UTask share: one conversion request
// through an embedded SSOTask, at most once per run of the task, with the
// error and parse rules of both. A subclass builds the request from the
// user's converter and takes in the parsed reply.
#pragma once

#include <string>

#include "imkit/imcore/src/SSOTask.h"

namespace google::protobuf {
class MessageLite;
}

namespace imcore {

class IdConversionTask : public IMCoreTask {
 public:
  explicit IdConversionTask(std::string owner) : IMCoreTask(owner), sso_(owner) {}
  int run() final;

 protected:
  // First step: fills the request and answers it, or null when every id is
  // known locally (nothing is sent then).
  virtual const google::protobuf::MessageLite* BuildRequest() = 0;
  virtual const char* command() const = 0;
  // False when the reply bytes do not parse.
  virtual bool ParseReply(const std::string& reply) = 0;
  // Takes in the parsed reply.
  virtual void ApplyReply() = 0;

 private:
  SSOTask sso_;
};

}  // namespace imcore
