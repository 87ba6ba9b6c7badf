// T2UTask: the sub-task that turns tiny ids into identifiers for a parent
// task: cached ones from the user's converter, the rest with one
// "openim.pbtinyidtouserid" request. The result is in `identifiers` once the
// done flag is set; error_code 0 on success.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "imkit/imcore/src/IdConversionTask.h"

namespace corvane::im::im_service::im_open::tinyid_to_userid {
class ReqBody;
class RspBody;
}  // namespace corvane::im::im_service::im_open::tinyid_to_userid

namespace imcore {

class T2UTask : public IdConversionTask {
 public:
  explicit T2UTask(std::string owner);
  ~T2UTask() override;

  std::set<uint64_t> tinyids;
  std::map<uint64_t, std::string> identifiers;

 private:
  const google::protobuf::MessageLite* BuildRequest() override;
  const char* command() const override;
  bool ParseReply(const std::string& reply) override;
  void ApplyReply() override;

  std::unique_ptr<corvane::im::im_service::im_open::tinyid_to_userid::ReqBody> request_;
  std::unique_ptr<corvane::im::im_service::im_open::tinyid_to_userid::RspBody> response_;
};

}  // namespace imcore
