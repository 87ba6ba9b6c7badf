#include "imkit/NalvoSDKForIOS/SGNRecords.h"

std::string SGNErrInfo::description() const {
  return "errcode:" + std::to_string(dwErrorCode) + " title:" + sErrorTitle + " msg:" + sErrorMsg +
         " extra:" + sExtraMsg;
}

std::string SGNUserInfo::description() const {
  return "acctype:" + std::to_string(accountType) + " userid:" + identifier;
}
