#include "imkit/interface/source/IOSEnv.h"

#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELInnerRequest.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/pbgen/commands/C2CRamblePacket.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"
#include "platform/net/HttpRequest.h"

namespace {

// Error then release on the main queue (release only, if the post is
// dropped unrun).
void failOnMain(imcore::EnvRequestClosure* closure, int32_t code, const std::string& text) {
  if (closure == nullptr) return;
  plat::MainLoop::main().post([owned = imcore::AdoptClosure(closure), code, text] {
    owned->OnError(code, text);
  });
}

bool isSignedIn(const std::string& identifier) {
  if (ZELManager::sharedInstance().getLoginUser() == identifier) return true;
  std::shared_ptr<ZELManager> manager = ZELManager::getManager(identifier);
  return manager && manager->getLoginUser() == identifier;
}

bool isGoneUser(const std::string& identifier) {
  return imcore::IMCoreCtx::GetInstance().GetUserImp(identifier)->IsGuard();
}

std::shared_ptr<ZELManager> managerOrShared(const std::string& identifier) {
  std::shared_ptr<ZELManager> manager = ZELManager::getManager(identifier);
  return manager ? manager : ZELManager::sharedPointer();
}

}  // namespace

IOSEnv& IOSEnv::instance() {
  // Never destroyed: the core's threads may still send while the process
  // exits.
  static IOSEnv* env = new IOSEnv();
  return *env;
}

plat::WorkQueue& IOSEnv::queue() {
  static plat::WorkQueue* q = new plat::WorkQueue(zel::kIMCoreImplQueue);
  return *q;
}

size_t IOSEnv::pendingCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return pending_.size();
}

bool IOSEnv::takePending(imcore::EnvRequestClosure* closure) {
  return pending_.erase(closure) == 1;
}

int IOSEnv::SSORequest(const std::string& identifier, const std::string& command,
                       const std::string& body, imcore::EnvRequestClosure* closure,
                       uint32_t timeout) {
  queue().async([this, identifier, command, body, closure, timeout] {
    sendOnQueue(identifier, command, body, closure, timeout);
  });
  return 0;
}

void IOSEnv::sendOnQueue(const std::string& identifier, const std::string& command,
                         const std::string& body, imcore::EnvRequestClosure* closure,
                         uint32_t timeout) {
  if (!YorSDKProxy::sharedInstance().isConnected() && command == imcore::kCmdC2CRamble) {
    VOSSA_LOGE("SSORequest but no network: %s", command.c_str());
    failOnMain(closure, zel::kErrNoNetwork, zel::kTextNoNetwork);
    return;
  }
  if (!isSignedIn(identifier) && command != imcore::kCmdGetKeyAndIp) {
    VOSSA_LOGE("SSORequest but not login: %s", command.c_str());
    failOnMain(closure, zel::kErrNeedLogin, zel::kTextNeedLogin);
    return;
  }
  VOSSA_LOGD("SSORequest %s", command.c_str());
  std::optional<std::string> framed = imcore::frameSsoBody(body);
  if (!framed) {
    // Longer than the 32-bit length prefix can count.
    VOSSA_LOGE("SSORequest body too large: %s", command.c_str());
    failOnMain(closure, zel::kErrInvalidParam, zel::kTextBodyTooLarge);
    return;
  }
  const std::string packet = std::move(*framed);
  const int32_t wait = static_cast<int32_t>(timeout);
  if (closure == nullptr) {
    YorSDKProxy::sharedInstance().sendMsgWithID(identifier, command, packet, wait, nullptr);
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!pending_.insert(closure).second) return;
  }
  auto succ = [this, identifier, closure](const std::string& reply) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (isGoneUser(identifier)) {
      if (takePending(closure)) closure->Release();
      return;
    }
    if (!takePending(closure)) return;
    if (std::optional<std::string_view> inner = imcore::unframeSsoBody(reply)) {
      closure->OnSuccess(std::string(*inner));
    } else {
      closure->OnError(zel::kErrShortReply, zel::kTextShortReply);
    }
    closure->Release();
  };
  auto fail = [this, identifier, command, closure](int32_t code, const std::string& err) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (isGoneUser(identifier)) {
      if (takePending(closure)) closure->Release();
      return;
    }
    VOSSA_LOGE("%s fail SSORequest code=%d err=%s", command.c_str(), code, err.c_str());
    if (!takePending(closure)) return;
    closure->OnError(code, err);
    closure->Release();
  };
  ZELInnerRequest::request(identifier, command, packet, wait, succ, fail);
}

bool IOSEnv::HttpRequest(const std::string&, int method, const std::string& url,
                         const std::string& body, imcore::EnvRequestClosure* closure) {
  // Whichever block comes first takes the closure and releases it after its
  // call; a request dropped before either comes releases it with itself.
  auto slot = std::make_shared<std::shared_ptr<imcore::EnvRequestClosure>>(
      imcore::AdoptClosure(closure));
  queue().async([method, url, body, slot] {
    std::shared_ptr<plat::net::HttpRequest> request = plat::net::HttpRequest::requestWithURL(url);
    request->setTimeOutSeconds(zel::kHttpTimeoutSeconds);
    if (method == 1) {
      request->setRequestMethod("POST");
      request->setPostBody(std::vector<uint8_t>(body.begin(), body.end()));
    }
    request->setCompletionBlock([slot](plat::net::HttpRequest& r) {
      std::shared_ptr<imcore::EnvRequestClosure> closure = std::move(*slot);
      if (closure == nullptr) return;
      if (r.responseStatusCode() == 200) {
        const std::vector<uint8_t>& data = r.responseData();
        closure->OnSuccess(std::string(data.begin(), data.end()));
      } else {
        closure->OnError(zel::kErrHttp,
                         plat::text::format("HTTP FAIL %d", r.responseStatusCode()));
      }
    });
    request->setFailedBlock([slot](plat::net::HttpRequest& r) {
      std::shared_ptr<imcore::EnvRequestClosure> closure = std::move(*slot);
      if (closure == nullptr) return;
      closure->OnError(zel::kErrHttp, r.error() ? r.error()->description : std::string());
    });
    plat::MainLoop::main().post([request] { request->startAsynchronous(); });
  });
  return true;
}

bool IOSEnv::StartThread(imcore::Closure<imcore::ThreadEntry>* entry) {
  std::thread([entry] {
    entry->Run();
    entry->Release();
  }).detach();
  return true;
}

bool IOSEnv::RunOnMainThread(imcore::Closure<imcore::RunClosure>* closure) {
  plat::MainLoop::main().post([owned = imcore::AdoptClosure(closure)] { owned->Run(); });
  return true;
}

bool IOSEnv::UploadLogFile(const std::string& identifier, const std::string& file,
                           const std::string& tag) {
  queue().async([identifier, file, tag] { managerOrShared(identifier)->uploadLogFile(file, tag); });
  return true;
}

void IOSEnv::SetLoginStatus(const std::string& identifier, int) {
  queue().async([identifier] { managerOrShared(identifier)->setLoginStatus(true); });
}
