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

#include "imkit/imcore/src/SSOTask.h"

namespace corvane::im::im_service::im_open::tinyid_to_userid {
class ReqBody;
class RspBody;
}  // namespace corvane::im::im_service::im_open::tinyid_to_userid

namespace imcore {

class T2UTask : public IMCoreTask {
 public:
  explicit T2UTask(std::string owner);
  ~T2UTask() override;
  int run() override;

  std::set<uint64_t> tinyids;
  std::map<uint64_t, std::string> identifiers;

 private:
  int Done(int code, const char* text);

  std::unique_ptr<corvane::im::im_service::im_open::tinyid_to_userid::ReqBody> request_;
  std::unique_ptr<corvane::im::im_service::im_open::tinyid_to_userid::RspBody> response_;
  SSOTask sso_;
};

}  // namespace imcore
