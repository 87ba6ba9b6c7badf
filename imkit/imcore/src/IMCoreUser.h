// IMCoreUser: the public layer's view of one signed-in user of the core.
// UserImp implements it; the core context hands it out through GetUser.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "imkit/imcore/src/Closure.h"

namespace imcore {

class MsgManager;
class INotify;
struct ZELUser;

class IMCoreUser {
 public:
  virtual ~IMCoreUser() = default;

  virtual bool RunOnMainThread(std::function<void()> fn) = 0;
  virtual bool PostTask(std::function<void()> fn) = 0;
  virtual bool PostIOTask(std::function<void()> fn) = 0;
  virtual uint32_t sdk_app_id() = 0;
  virtual void set_sdk_app_id(uint32_t id) = 0;
  virtual const std::string& ip() = 0;
  virtual void set_ip(const std::string& ip) = 0;
  virtual const std::string& a2() = 0;
  virtual void set_a2(const std::string& a2) = 0;
  virtual int HttpRequest(int method, const std::string& url, const std::string& body,
                          EnvRequestClosure* closure) = 0;
  virtual int SSORequest(const std::string& command, const std::string& body,
                         EnvRequestClosure* closure, uint32_t timeout) = 0;
  virtual bool SetLoginStatus(const std::string& identifier, int status) = 0;
  virtual bool IsGuard() = 0;
  virtual INotify* GetNotify() = 0;
  virtual MsgManager* GetMsgManager() = 0;
  virtual ZELUser* GetSelfUser() = 0;
};

}  // namespace imcore
