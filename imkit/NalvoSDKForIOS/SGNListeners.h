// Listener protocols of the login kit's asynchronous operations: ticket
// refresh, ticket exchange and guest sign-in.
#pragma once

#include "imkit/NalvoSDKForIOS/SGNRecords.h"

class SGNRefreshTicketListener {
 public:
  virtual ~SGNRefreshTicketListener() = default;
  virtual void OnRefreshTicketSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnRefreshTicketFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnRefreshTicketTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNExchangeTicketListener {
 public:
  virtual ~SGNExchangeTicketListener() = default;
  virtual void OnExchangeTicketSuccess() {}
  virtual void OnExchangeTicketFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnExchangeTicketTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNGuestLoginListener {
 public:
  virtual ~SGNGuestLoginListener() = default;
  virtual void OnGuestLoginSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnGuestLoginFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnGuestLoginTimeout(const SGNErrInfo& error) { (void)error; }
};
