#include "imkit/Vossa/source/ZELInnerAVInviteCallback.h"

#include <utility>

#include "imkit/Vossa/source/pb/VideoInvitation.h"

namespace {

std::shared_ptr<AVMultiInviteUser> userOf(const vossa::VideoInvitationUser& from) {
  auto user = std::make_shared<AVMultiInviteUser>();
  user->userAppId = from.userAppId;
  user->userOpenId = from.userOpenId;
  user->userAcounttype = from.userAcounttype;
  return user;
}

}  // namespace

void ZELInnerAVInviteCallback::onAvInviteBuf(const std::string& body) const {
  if (!listener_ || !listener_->onReceiveInvitation) return;
  const vossa::VideoInvitation inv = vossa::readVideoInvitation(body);
  auto req = std::make_shared<AVMultiInvitationReq>();
  req->bussType = inv.bussType;
  req->authType = inv.authType;
  req->authId = inv.authId;
  req->requestType = inv.requestType;
  req->sdkAppId = inv.sdkAppId;
  req->roomId = inv.roomId;
  // A body without sender still gives a sender, with empty texts.
  req->sender = userOf(inv.sender);
  if (inv.receivers) {
    for (const vossa::VideoInvitationUser& receiver : *inv.receivers) {
      req->receivers.push_back(userOf(receiver));
    }
  }
  if (inv.reverseData) req->reverseData = *inv.reverseData;
  listener_->onReceiveInvitation(req);
}

IMInnerAVInviteCallback::IMInnerAVInviteCallback(std::shared_ptr<ZELAVInvitationListener> listener)
    : inner_(std::make_shared<ZELInnerAVInviteCallback>()) {
  inner_->setAvInviteListener(std::move(listener));
}

void IMInnerAVInviteCallback::OnAvInvite(const std::string& body) { inner_->onAvInviteBuf(body); }
