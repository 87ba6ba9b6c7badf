#include "imkit/YORSDK/YorStatusAdapter.h"

#include <cstdio>

#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/YORSDK/DrxDelegate.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/YORSDK/YorStatusHBAdapter.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "svccmd_im_status_stat_hello.pb.h"
#include "svccmd_im_status_stat_reg.pb.h"

namespace {
constexpr int32_t kHelloTimeout = 5;
constexpr size_t kFrameHead = 4;

uint32_t ReadBE32(const std::string& s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
}  // namespace

YorStatusAdapter::YorStatusAdapter(YorSDKProxy& proxy) : proxy_(proxy) {}

YorStatusAdapter::~YorStatusAdapter() { stopStatHB(); }

std::string YorStatusAdapter::pack(uint64_t tinyId, const std::string& guid, int32_t cmd,
                                   int32_t status) {
  const plat::Device& device = plat::Device::current();
  _n_::im::im_service::stat_reg::ReqBody req;
  req.set_cmd(uint32_t(cmd));
  req.set_status(uint32_t(status));
  req.set_guid(guid);
  req.set_device_name(device.name());
  req.set_device_model(device.machineIdentifier());
  req.set_os_version(device.systemVersion());
  req.set_tinyid(tinyId);
  return req.SerializeAsString();
}

std::string YorStatusAdapter::packHello(const std::string& guid) {
  const plat::Device& device = plat::Device::current();
  _n_::im::im_service::stat_hello::ReqBody req;
  req.set_status(uint32_t(kStatusOnline));
  req.set_guid(guid);
  req.set_device_name(device.name());
  req.set_device_model(device.machineIdentifier());
  req.set_os_version(device.systemVersion());
  return req.SerializeAsString();
}

std::string YorStatusAdapter::frame(const std::string& message) {
  const uint32_t n = uint32_t(message.size() + kFrameHead);
  std::string out;
  out.reserve(n);
  out.push_back(char(n >> 24));
  out.push_back(char(n >> 16));
  out.push_back(char(n >> 8));
  out.push_back(char(n));
  out += message;
  return out;
}

bool YorStatusAdapter::unframe(YorSDKProxy& proxy, const std::string& body,
                               std::string* message) {
  const uint32_t n = body.size() >= kFrameHead ? ReadBE32(body) : 0;
  if (n <= 3 || n != body.size()) {
    proxy.log(yor::kLogInfo, yor::kTag,
              "length not match,len:" + std::to_string(int32_t(n)) +
                  ",busibuflen:" + std::to_string(int32_t(body.size())));
    return false;
  }
  *message = body.substr(kFrameHead);
  return true;
}

int32_t YorStatusAdapter::unpack(const std::string& body) {
  std::string message;
  if (!unframe(proxy_, body, &message)) return yor::kErrBadFrame;
  _n_::im::im_service::stat_reg::RspBody rsp;
  rsp.ParseFromString(message);
  const uint32_t port = rsp.client_port();
  const uint32_t portSwapped = ((port & 0xff) << 24) | ((port & 0xff00) << 8) |
                               ((port >> 8) & 0xff00) | (port >> 24);
  char line[512];
  std::snprintf(line, sizeof line,
                "errmsg:%s,errcode:%i,server_time:%d,update_flag:%d,timestamp:%d,client_ip:%s,"
                "client_port:%d,hello_interval:%d",
                rsp.errmsg().c_str(), int(rsp.result().code()), int(rsp.server_time()),
                int(rsp.update_flag()), int(rsp.timestamp()), rsp.client_ip().c_str(),
                int(portSwapped), int(rsp.hello_interval()));
  proxy_.log(yor::kLogInfo, yor::kTag, line);
  return int32_t(rsp.result().code());
}

void YorStatusAdapter::onInnerReqSucc(const std::string& uin, const std::string& body) {
  if (uin.empty()) proxy_.log(yor::kLogInfo, yor::kTag, "tinyid null");
  std::shared_ptr<YorBindCallbackProtocol> cb =
      proxy_.bindingUin().objectForKey(uin).value_or(nullptr);
  const int32_t code = unpack(body);
  const std::vector<std::string> ids = proxy_.identifiersForUin(uin);
  auto status = proxy_.delegate() ? proxy_.delegate()->userStatuscb() : nullptr;
  if (code != 0) {
    proxy_.log(yor::kLogInfo, yor::kTag, "reg/unreg status error,code:" + std::to_string(code));
    if (code == yor::kErrOtherDevice) proxy_.unregStatus(uin, nullptr);
    if (cb) {
      cb->onFail(code);
    } else if (status) {
      for (const std::string& id : ids) status->onRegFail(code, "Status Reg Error", id);
    }
    proxy_.bindingUin().removeObjectForKey(uin);
    return;
  }
  proxy_.log(yor::kLogInfo, yor::kTag, "on succ self.isOnline:" + std::to_string(isOnline()));
  setIsOnline(1);
  startStatHB();
  if (cb) {
    proxy_.log(yor::kLogInfo, yor::kTag, "bind success,callback");
    cb->onSucc();
  } else {
    proxy_.log(yor::kLogInfo, yor::kTag, "auto reg success");
  }
  if (status) {
    for (const std::string& id : ids) status->onRegSucc(id);
  }
  proxy_.bindingUin().removeObjectForKey(uin);
  if (!ids.empty()) proxy_.bindedUin().setObject(uin, ids.back());
}

void YorStatusAdapter::onInnerReqFail(const std::string& uin, int32_t reason) {
  if (uin.empty()) proxy_.log(yor::kLogInfo, yor::kTag, "tinyid null");
  proxy_.log(yor::kLogInfo, yor::kTag,
             "drx status onpackstatus fail reason:" + std::to_string(reason) +
                 ",isonline:" + std::to_string(isOnline()));
  proxy_.log(yor::kLogInfo, yor::kTag, "bind fail,callback");
  std::optional<std::shared_ptr<YorBindCallbackProtocol>> cb =
      proxy_.bindingUin().takeObjectForKey(uin);
  if (cb && *cb) (*cb)->onFail(reason == yor::kErrNoReply ? yor::kErrNoReply : 0);
}

void YorStatusAdapter::checkStatHB() {
  const std::string body = frame(packHello(proxy_.guid()));
  auto hb = std::make_shared<YorStatusHBAdapter>(proxy_);
  for (const std::string& id : proxy_.bindedUin().allKeys()) {
    proxy_.sendMsgWithID(id, yor::kCmdStatHello, body, kHelloTimeout, hb);
  }
}

void YorStatusAdapter::startStatHB() {
  std::lock_guard<std::mutex> lock(mutex_);
  plat::RunLoop& loop = DrxSafeRunloop::instance().thread()->runLoop();
  if (hbchecker_) loop.cancel(hbchecker_);
  hbchecker_ = loop.addTimer(plat::seconds(hellointerval_), true, [this] { checkStatHB(); });
}

void YorStatusAdapter::restartStatHB(int32_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  plat::RunLoop& loop = DrxSafeRunloop::instance().thread()->runLoop();
  if (hbchecker_) loop.cancel(hbchecker_);
  hellointerval_ = seconds;
  hbchecker_ = loop.addTimer(plat::seconds(hellointerval_), true, [this] { checkStatHB(); });
}

void YorStatusAdapter::stopStatHB() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (hbchecker_) DrxSafeRunloop::instance().thread()->runLoop().cancel(hbchecker_);
  hbchecker_ = 0;
}

int32_t YorStatusAdapter::hellointerval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hellointerval_;
}

void YorStatusAdapter::setHellointerval(int32_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  hellointerval_ = seconds;
}

int32_t YorStatusAdapter::isOnline() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return isOnline_;
}

void YorStatusAdapter::setIsOnline(int32_t online) {
  std::lock_guard<std::mutex> lock(mutex_);
  isOnline_ = online;
}

bool YorStatusAdapter::isHeartbeatRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hbchecker_ != 0;
}
