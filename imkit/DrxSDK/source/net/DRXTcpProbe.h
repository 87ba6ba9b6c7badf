// DRXTcpProbe: the probe connection of the TCP checker and the network
// checker: one TCP connection to the first valid TCP address of the server
// lists, pinging as a connection does, whose events its owner hears. Lives
// on "drxthread".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"

class DRXTcpProbe : public DRXTcpConnection::Listener {
 public:
  struct Events {
    std::function<void()> connected;
    std::function<void()> pingAnswered;
    // The connect failed or the connection broke.
    std::function<void()> failed;
  };

  explicit DRXTcpProbe(Events events) : events_(std::move(events)) {}
  ~DRXTcpProbe() override { Drop(); }

  // False when no valid TCP address is left or the connect cannot start.
  bool Connect();
  void Drop();
  bool active() const { return conn_ != nullptr; }
  int64_t connectCostMs() const { return conn_ ? conn_->connectCostMs() : 0; }

 private:
  void onTcpConnected(DRXTcpConnection& conn) override;
  void onTcpConnectFailed(DRXTcpConnection& conn, const std::string& error) override;
  void onTcpError(DRXTcpConnection& conn, int32_t state) override;
  void onTcpFrame(DRXTcpConnection&, const std::string&) override {}
  void onTcpPingAnswer(DRXTcpConnection& conn, const std::string& frame) override;

  Events events_;
  std::shared_ptr<DRXTcpConnection> conn_;
};
