// Video-call invitations on the receiving side. The core's message sync
// hands the body of an invitation message to the adapter the signed-in
// core user keeps (IMInnerAVInviteCallback); the inner object reads it into
// an AVMultiInvitationReq and gives it to the application's listener, on
// the user's "Task" queue, not the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "imkit/Vossa/source/VossaIntRecords.h"
#include "imkit/imcore/src/UserCallbacks.h"

class ZELAVInvitationListener {
 public:
  virtual ~ZELAVInvitationListener() = default;
  // Optional: an empty member receives nothing.
  std::function<void(const std::shared_ptr<AVMultiInvitationReq>& req)> onReceiveInvitation;
};

class ZELInnerAVInviteCallback {
 public:
  const std::shared_ptr<ZELAVInvitationListener>& avInviteListener() const { return listener_; }
  void setAvInviteListener(std::shared_ptr<ZELAVInvitationListener> listener) {
    listener_ = std::move(listener);
  }
  // Reads the invitation body and hands it to the listener; a body that
  // parses only partly gives what was read.
  void onAvInviteBuf(const std::string& body) const;

 private:
  std::shared_ptr<ZELAVInvitationListener> listener_;
};

class IMInnerAVInviteCallback final : public imcore::IAvInviteCallBack {
 public:
  explicit IMInnerAVInviteCallback(std::shared_ptr<ZELAVInvitationListener> listener);
  void OnAvInvite(const std::string& body) override;
  const std::shared_ptr<ZELInnerAVInviteCallback>& inner() const { return inner_; }

 private:
  std::shared_ptr<ZELInnerAVInviteCallback> inner_;
};
