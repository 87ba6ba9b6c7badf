// The access point's recent conversations: "Recentcontact.Get_PB" lists a
// user's recent conversations with their last messages.
#include "CirrelRecentcontactGet.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace recent_get = Corvane::Cirrel::Recentcontact::Get;

constexpr const char* kCmdRecentGet = "Recentcontact.Get_PB";
constexpr uint64_t kRecentGroup = 2;

bool SameConversation(const RecentContact& a, const RecentContact& b) {
  if (a.sessionType != b.sessionType) return false;
  return a.sessionType == kRecentGroup ? a.groupId == b.groupId : a.peerTinyId == b.peerTinyId;
}

}  // namespace

void ImServer::Impl::noteRecentContact(uint64_t userTinyId, const RecentContact& contact) {
  std::deque<RecentContact>& list = recentContacts[userTinyId];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (SameConversation(*it, contact)) {
      list.erase(it);
      break;
    }
  }
  list.push_front(contact);
}

std::optional<SsoReply> ImServer::Impl::answerRecentGet(const SsoRequestRecord& request) {
  recent_get::ReqBody body;
  if (!imcore::parseFramedSsoMessage(request.body, body)) {
    log("recent-contact list body does not parse");
    return std::nullopt;
  }
  recent_get::RspBody rsp;
  {
    std::lock_guard<std::mutex> lock(mutex);
    recentContactRequests.push_back(
        {request.account, body.self_tiny_id(), body.value_2(), body.count()});
    rsp.set_status(recentGetTrailer.status);
    if (recentGetTrailer.status == "OK") {
      const std::deque<RecentContact>& list = recentContacts[body.self_tiny_id()];
      for (const RecentContact& contact : list) {
        if (static_cast<uint64_t>(rsp.session_items_size()) >= body.count()) break;
        recent_get::SessionItem* item = rsp.add_session_items();
        item->set_session_type(contact.sessionType);
        if (contact.sessionType != kRecentGroup) item->set_peer_tiny_id(contact.peerTinyId);
        if (!item->mutable_last_msg()->ParseFromString(contact.lastMsg)) {
          log("recent conversation's last message does not parse");
        }
      }
    } else {
      rsp.set_code(recentGetTrailer.code);
      rsp.set_info(recentGetTrailer.info);
      rsp.set_display(recentGetTrailer.display);
    }
  }
  return framedReply(rsp);
}

void ImServer::Impl::installRecentContactHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  handlers[kCmdRecentGet] = [this](const SsoRequestRecord& request) {
    return answerRecentGet(request);
  };
}

void ImServer::setRecentContact(uint64_t userTinyId, const RecentContact& contact) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->noteRecentContact(userTinyId, contact);
}

void ImServer::setRecentContactGetFailure(const std::string& status, uint64_t code,
                                          const std::string& info, const std::string& display) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->recentGetTrailer = {status, code, info, display};
}

std::vector<RecentContactRequest> ImServer::recentContactRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->recentContactRequests.list();
}

}  // namespace testnet
