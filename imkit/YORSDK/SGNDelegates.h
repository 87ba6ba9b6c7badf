// The listeners through which the access layer hears the login kit's
// asynchronous results and turns them into binds (guest sign-in, ticket
// refresh, ticket exchange), and the bind callbacks of its own binds, which
// only log (an unbind's success binds the kept guest identity again). Each
// is made for one operation and held by the login kit or the proxy.
#pragma once

#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/YORSDK/YorProtocols.h"

class SGNGuestDelegate : public SGNGuestLoginListener {
 public:
  void OnGuestLoginSuccess(const SGNUserInfo& user) override;
  void OnGuestLoginFail(const SGNErrInfo& error) override;
  void OnGuestLoginTimeout(const SGNErrInfo& error) override;
};

// Refreshes the proxy starts: a success binds again only after the guest
// start-up found the ticket too old (needReBind).
class SGNRefreshDelegate : public SGNRefreshTicketListener {
 public:
  void OnRefreshTicketSuccess(const SGNUserInfo& user) override;
  void OnRefreshTicketFail(const SGNErrInfo& error) override;
  void OnRefreshTicketTimeout(const SGNErrInfo& error) override;
};

// The proxy's login: the exchange's result binds the identifier with the
// login's callback, or fails that callback with the kit's code.
class YorLoginDelegate : public SGNExchangeTicketListener, public YorBindCallbackProtocol {
 public:
  void OnExchangeTicketSuccess() override;
  void OnExchangeTicketFail(const SGNErrInfo& error) override;
  void OnExchangeTicketTimeout(const SGNErrInfo& error) override;
};

class YorBindDelegate : public YorBindCallbackProtocol {
 public:
  void onSucc() override;
  void onFail(int32_t code) override;
};

class YorUnBindDelegate : public YorBindCallbackProtocol {
 public:
  void onSucc() override;
  void onFail(int32_t code) override;
};
