// The element downloads and the answers to group system notices.
//
// A download through the core asks the signed-in user's transfer for the
// object's addresses, then fetches them one after another until one
// answers 200; only the last failure is reported. Our HTTP client runs its
// requests on its own thread and completes them on the main loop, so each
// address is asked from there and the next one follows its answer.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_proto/GroupManager.h"
#include "imkit/interface/source/ApplyDownloadFileCallbackImpl.h"
#include "imkit/interface/source/GroupCallbackImpl.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/net/HttpRequest.h"

namespace {

// What becomes of a body that answered 200.
enum class Keep {
  InMemory,
  // Written to the path; a failed write ends the download.
  FileOrStop,
  // Written to the path; a failed write tries the next address.
  FileOrNext,
};

using RequestBlock = std::function<void(plat::net::HttpRequest& request)>;

// One GET of `url` with the download time-out, started on the main loop;
// `done` runs there with the answer, `failed` with a request error.
void fetch(const std::string& url, RequestBlock done, RequestBlock failed) {
  std::shared_ptr<plat::net::HttpRequest> request = plat::net::HttpRequest::requestWithURL(url);
  request->setTimeOutSeconds(kElemDownloadTimeoutSeconds);
  request->setCompletionBlock(std::move(done));
  request->setFailedBlock(std::move(failed));
  plat::runOnMain([request] { request->startAsynchronous(); });
}

std::string bodyOf(const plat::net::HttpRequest& request) {
  const std::vector<uint8_t>& data = request.responseData();
  return std::string(data.begin(), data.end());
}

std::string errorText(const plat::net::HttpRequest& request) {
  return request.error() ? request.error()->description : std::string();
}

class AddressRun : public std::enable_shared_from_this<AddressRun> {
 public:
  AddressRun(std::vector<std::string> urls, Keep keep, std::string path, ZELDataSucc succ,
             ZELFail fail)
      : urls_(std::move(urls)), keep_(keep), path_(std::move(path)), succ_(std::move(succ)),
        fail_(std::move(fail)) {}

  void next() {
    if (index_ >= urls_.size()) {
      if (fail_) fail_(code_, text_);
      return;
    }
    auto self = shared_from_this();
    fetch(urls_[index_++], [self](plat::net::HttpRequest& r) { self->answered(r); },
          [self](plat::net::HttpRequest& r) { self->remember(kErrElemHttp, errorText(r)); });
  }

 private:
  void answered(plat::net::HttpRequest& request) {
    if (request.responseStatusCode() != 200) {
      remember(kErrElemHttp, plat::text::format(kTextHttpFail, request.responseStatusCode()));
      return;
    }
    const std::string body = bodyOf(request);
    if (keep_ == Keep::InMemory || plat::FileManager::writeAtomically(path_, body)) {
      if (succ_) succ_(body);
      return;
    }
    if (keep_ == Keep::FileOrStop) {
      if (fail_) fail_(kErrElemDownload, kTextWriteFailed);
      return;
    }
    remember(kErrElemDownload, kTextWriteFailed);
  }

  void remember(int code, std::string text) {
    code_ = code;
    text_ = std::move(text);
    next();
  }

  std::vector<std::string> urls_;
  size_t index_ = 0;
  Keep keep_;
  std::string path_;
  ZELDataSucc succ_;
  ZELFail fail_;
  // An empty list ends with 6003 and no text.
  int code_ = kErrElemDownload;
  std::string text_;
};

std::shared_ptr<imcore::UserImp> signedInUser(const ZELText& self) {
  if (!self || self->empty()) return nullptr;
  return imcore::IMCoreCtx::GetInstance().GetUserImp(*self);
}

void downloadThroughCore(const ZELText& uuid, const ZELText& self, uint32_t type, Keep keep,
                         std::string path, ZELDataSucc succ, ZELFail fail) {
  if (!uuid || uuid->empty()) {
    if (fail) fail(kErrElemDownload, kTextUuidIllegal);
    return;
  }
  std::shared_ptr<imcore::UserImp> user = signedInUser(self);
  if (!user) {
    if (fail) fail(imcore::kErrNotLoggedIn, imcore::kTextSdkNotLogin);
    return;
  }
  auto onUrls = [keep, path = std::move(path), succ, fail](const std::vector<std::string>& urls) {
    plat::postToMain([run = std::make_shared<AddressRun>(urls, keep, path, succ, fail)] {
      run->next();
    });
  };
  user->ApplyDownloadFile(*uuid, type, new ApplyDownloadFileCallbackImpl(onUrls, fail));
}

ZELDataSucc ignoringData(ZELSucc succ) {
  if (!succ) return nullptr;
  return [succ = std::move(succ)](const std::string&) { succ(); };
}

ZELSucc succOf(const std::shared_ptr<ZELElemCallback>& cb) {
  if (!cb) return nullptr;
  return [cb] { cb->onSucc(); };
}

ZELDataSucc dataSuccOf(const std::shared_ptr<ZELElemCallback>& cb) {
  if (!cb) return nullptr;
  return [cb](const std::string& data) { cb->onSucc(data); };
}

ZELFail failOf(const std::shared_ptr<ZELElemCallback>& cb) {
  if (!cb) return nullptr;
  return [cb](int code, const std::string& text) { cb->onErr(code, text); };
}

}  // namespace

void ZELSoundElem::getSoundToFile(const std::string& target, ZELSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadSound, Keep::FileOrStop, target,
                      ignoringData(std::move(succ)), std::move(fail));
}

void ZELSoundElem::getSoundToFile(const std::string& target,
                                  std::shared_ptr<ZELElemCallback> cb) const {
  getSoundToFile(target, succOf(cb), failOf(cb));
}

void ZELSoundElem::getSound(ZELDataSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadSound, Keep::InMemory, std::string(),
                      std::move(succ), std::move(fail));
}

void ZELSoundElem::getSound(std::shared_ptr<ZELElemCallback> cb) const {
  getSound(dataSuccOf(cb), failOf(cb));
}

void ZELFileElem::getToFile(const std::string& target, ZELSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadFile, Keep::FileOrStop, target,
                      ignoringData(std::move(succ)), std::move(fail));
}

void ZELFileElem::getToFile(const std::string& target, std::shared_ptr<ZELElemCallback> cb) const {
  getToFile(target, succOf(cb), failOf(cb));
}

void ZELFileElem::getFileData(ZELDataSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadFile, Keep::InMemory, std::string(),
                      std::move(succ), std::move(fail));
}

void ZELVideo::getVideo(const std::string& target, ZELSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadVideo, Keep::FileOrNext, target,
                      ignoringData(std::move(succ)), std::move(fail));
}

void ZELSnapshot::getImage(const std::string& target, ZELSucc succ, ZELFail fail) const {
  downloadThroughCore(uuid, selfIdentifier, kDownloadSnapshot, Keep::FileOrNext, target,
                      ignoringData(std::move(succ)), std::move(fail));
}

void ZELImage::getImage(const std::string& target, ZELSucc succ, ZELFail fail) const {
  if (!url || url->empty()) {
    if (fail) fail(kErrElemDownload, kTextCannotDownload);
    return;
  }
  fetch(
      *url,
      [target, succ, fail](plat::net::HttpRequest& r) {
        if (r.responseStatusCode() != 200) {
          if (fail) fail(kErrElemHttp, plat::text::format(kTextHttpFail, r.responseStatusCode()));
        } else if (plat::FileManager::writeAtomically(target, bodyOf(r))) {
          if (succ) succ();
        } else if (fail) {
          fail(kErrElemDownload, kTextWriteFailed);
        }
      },
      [fail](plat::net::HttpRequest& r) {
        if (fail) fail(kErrElemHttp, errorText(r));
      });
}

void ZELImage::getImage(const std::string& target, std::shared_ptr<ZELElemCallback> cb) const {
  getImage(target, succOf(cb), failOf(cb));
}

void ZELGroupSystemElem::accept(const ZELText& reply, ZELSucc succ, ZELFail fail) const {
  answer(reply, 1, std::move(succ), std::move(fail));
}

void ZELGroupSystemElem::refuse(const ZELText& reply, ZELSucc succ, ZELFail fail) const {
  answer(reply, 0, std::move(succ), std::move(fail));
}

void ZELGroupSystemElem::answer(const ZELText& reply, uint32_t decision, ZELSucc succ,
                                ZELFail fail) const {
  std::shared_ptr<imcore::UserImp> core = signedInUser(selfIdentifier);
  imcore::GroupManager* groups = core ? core->GetGroupMgr() : nullptr;
  if (groups == nullptr) {
    if (fail) fail(imcore::kErrNotLoggedIn, imcore::kTextSdkNotLogin);
    return;
  }
  if (type != ZEL_GROUP_SYSTEM_INVITED_TO_GROUP_TYPE &&
      type != ZEL_GROUP_SYSTEM_ADD_GROUP_REQUEST_TYPE) {
    if (fail) fail(kErrElemAnswerType, kTextAnswerType);
    return;
  }
  auto callback =
      std::make_shared<NotifyCallbackImpl>(std::move(succ), std::move(fail), std::nullopt);
  const std::string text = reply.value_or(std::string());
  const std::string key = authKey.value_or(std::string());
  if (type == ZEL_GROUP_SYSTEM_INVITED_TO_GROUP_TYPE) {
    groups->HandleInviteRequest(group.value_or(""), user.value_or(""), text, std::string(),
                                decision, msgKey, key, callback);
  } else {
    groups->HandleJoinRequest(group.value_or(""), user.value_or(""), text, std::string(),
                              decision, msgKey, key, callback);
  }
}
