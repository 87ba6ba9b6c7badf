// The bridge's quality reports ("AVQualityReportSvc.C2S"): the AV kit's
// data wrapped with the user, the time, a random number and the device;
// reports the transport could not deliver are stored and sent again, ten
// at a time, after the next answered report.
#include "commands/QualityReport.h"
#include "imkit/Vossa/source/AnaDeviceUtil.h"
#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/OMDeviceInfo.h"
#include "imkit/Vossa/source/QualityReportDAOImp.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELInnerRunloop.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"

using namespace vossabridge;

namespace {

// The run loop's thread exists from the instance's first use on.
void onInnerThread(std::function<void()> fn) {
  ZELInnerRunloop::instance().thread()->perform(std::move(fn), false);
}

vossa::QualityDevice thisDevice() {
  vossa::QualityDevice device;
  device.deviceCategory = OMDeviceInfo::deviceCategory();
  device.localizedModel = AnaDeviceUtil::getDeviceModel();
  device.machineArch = AnaDeviceUtil::getMachineArch();
  device.osVersion = AnaDeviceUtil::getOSVersion();
  return device;
}

}  // namespace

int32_t VossaInt::requestQualityReport(const std::string& data, uint32_t type, OMVoidSucc succ,
                                       OMFailBlock fail) {
  if (data.empty()) {
    if (fail) fail(zel::kErrInvalidParam, kTextNoData);
    return 0;
  }
  vossa::QualityReportInput input;
  input.sdkAppId = getSdkAppId();
  input.tinyId = getTinyId();
  input.reportTime = static_cast<uint32_t>(plat::Clock::current().unixMillis() / 1000);
  plat::Crypto::randomBytes(&input.randomDraw, sizeof input.randomDraw);
  input.reportType = type;
  input.reportData = data;
  auto payload = imcore::frameSsoMessage(vossa::BuildQualityReport(input, thisDevice()));
  if (!payload) return -1;

  const std::string cmd = kCmdQualityReport;
  ZELInnerRequest::request(
      cmd, *payload, reqtimeout_,
      [this, cmd, succ, fail](const std::string& reply) {
        VOSSA_LOGI("recv push %s Succ", cmd.c_str());
        const auto body = imcore::unframeSsoBody(reply);
        const imcore::CmdResult result =
            body ? vossa::ReadQualityReportReply(*body)
                 : imcore::CmdResult{imcore::kCmdReplyParseFailed, kTextParse};
        if (!result.ok()) {
          if (fail) fail(static_cast<int32_t>(result.code), result.text);
        } else if (succ) {
          succ();
        }
        onInnerThread([this] { uploadLocalReports(); });
      },
      [this, cmd, fail, sent = *payload](int32_t code, const std::string& err) {
        VOSSA_LOGI("recv %s Failed", cmd.c_str());
        if (fail) fail(code, err);
        onInnerThread([this, sent] { storeReport(sent); });
      });
  return 0;
}

void VossaInt::storeReport(const std::string& data) {
  QualityReportItem item;
  item.data = data;
  QualityReportDAOImp::sharedInstance().addItem(item);
}

void VossaInt::uploadLocalReports() {
  const std::vector<QualityReportItem> items =
      QualityReportDAOImp::sharedInstance().fetchBatchItems(kResendBatch);
  for (const QualityReportItem& item : items) {
    {
      // A row whose resend is on its way waits for that resend's outcome.
      std::lock_guard<std::mutex> lock(resendMutex_);
      if (!resending_.insert(item.key).second) continue;
    }
    auto settled = [this, key = item.key] {
      std::lock_guard<std::mutex> lock(resendMutex_);
      resending_.erase(key);
    };
    ZELInnerRequest::request(
        kCmdQualityReport, item.data, reqtimeout_,
        [item, settled](const std::string&) {
          VOSSA_LOGI("resend quality report succ");
          QualityReportDAOImp::sharedInstance().deleteItem(item);
          settled();
        },
        [settled](int32_t, const std::string&) {
          VOSSA_LOGI("resend quality report failed");
          settled();
        });
  }
}
