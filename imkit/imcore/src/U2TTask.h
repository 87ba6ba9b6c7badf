// U2TTask: the sub-task that turns identifiers into tiny ids for a parent
// task: cached ones from the user's converter, the rest with one
// "openim.pbuseridtotinyid" request. The result is in `tinyids` once the
// done flag is set; error_code 0 on success.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "imkit/imcore/src/IdConversionTask.h"

namespace corvane::im::im_service::im_open::userid_to_tinyid {
class ReqBody;
class RspBody;
}  // namespace corvane::im::im_service::im_open::userid_to_tinyid

namespace imcore {

class U2TTask : public IdConversionTask {
 public:
  explicit U2TTask(std::string owner);
  ~U2TTask() override;

  std::set<std::string> identifiers;
  std::map<std::string, uint64_t> tinyids;

 private:
  const google::protobuf::MessageLite* BuildRequest() override;
  const char* command() const override;
  bool ParseReply(const std::string& reply) override;
  void ApplyReply() override;

  std::unique_ptr<corvane::im::im_service::im_open::userid_to_tinyid::ReqBody> request_;
  std::unique_ptr<corvane::im::im_service::im_open::userid_to_tinyid::RspBody> response_;
};

}  // namespace imcore
