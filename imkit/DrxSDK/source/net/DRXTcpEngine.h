// DRXTcpEngine: the connection manager's TCP link. buildConnect starts a
// connect with up to two attempts at a time on the next TCP addresses of
// the server lists (or on the configuration module's test server); the
// first attempt that connects becomes the connection and the others are
// dropped. It writes the packet module's frames one at a time, hands every
// received frame back, and reports through IDRXTcpEngineEvent. Lives on
// "drxthread"; owned by the connection manager.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"
#include "imkit/DrxSDK/source/net/IDRXDataDelegate.h"
#include "imkit/DrxSDK/source/net/IDRXTcpEngineEvent.h"

class DRXTcpEngine : public DRXTcpConnection::Listener {
 public:
  // Attempts under way at once, and attempts of one connect at most.
  static constexpr int32_t kParallelAttempts = 2;
  static constexpr int32_t kMaxAttempts = 20;

  struct ConnLogEntry {
    int32_t connId;
    std::string ip;
    int32_t port;
    bool ok;
    int64_t costMs;
  };

  DRXTcpEngine();
  ~DRXTcpEngine() override;

  void setEvent(IDRXTcpEngineEvent* event) { event_ = event; }
  void setDataDelegate(IDRXDataDelegate* delegate) { dataDelegate_ = delegate; }

  bool isConnected() const { return conn_ != nullptr && conn_->isConnected(); }
  bool isConnecting() const { return !attempts_.empty(); }
  bool isPingPending() const { return conn_ != nullptr && conn_->isPingPending(); }
  // Drops every connection and attempt; onDisConnect when one was dropped.
  void clearConnect(int32_t reason);
  void resetConnLog() { connLog_.clear(); }
  const std::vector<ConnLogEntry>& connLog() const { return connLog_; }
  // `source` 0 none, 1 foreground, 2 background; with `isChangeIP` the
  // choice goes on from the address after the last one.
  void buildConnect(const char* reasonName, int32_t reason, int32_t source, bool isWifi,
                    bool isChangeIP);
  void tryWrite();

  std::optional<std::string> connIP() const;
  int32_t connPort() const;
  int32_t connProtocol() const;
  int32_t connNum() const { return connNum_; }
  // The client's address as the server sees it; this link does not learn it.
  std::optional<std::string> connClinetIP() const { return std::nullopt; }

  void setUin(uint32_t uin) { uin_ = uin; }
  void setAppId(uint32_t appId) { appId_ = appId; }
  void setIMEI(const std::string& imei) { imei_ = imei; }

 private:
  void StartAttempt();
  void EndIfNoAttemptLeft();
  void DropConnection(bool tell);
  std::string BuildPing(int32_t* seq) const;
  void onTcpConnected(DRXTcpConnection& conn) override;
  void onTcpConnectFailed(DRXTcpConnection& conn, const std::string& error) override;
  void onTcpError(DRXTcpConnection& conn, int32_t state) override;
  void onTcpFrame(DRXTcpConnection& conn, const std::string& frame) override;
  void onTcpWritten(DRXTcpConnection& conn, long tag) override;
  void onTcpPingAnswer(DRXTcpConnection& conn, const std::string& frame) override;

  IDRXTcpEngineEvent* event_ = nullptr;
  IDRXDataDelegate* dataDelegate_ = nullptr;
  std::vector<std::shared_ptr<DRXTcpConnection>> attempts_;
  std::shared_ptr<DRXTcpConnection> conn_;
  // A connection that broke and is not yet reported as dropped.
  std::shared_ptr<DRXTcpConnection> broken_;
  bool isWifi_ = false;
  bool testServer_ = false;
  int32_t connNum_ = 0;
  int32_t attemptsStarted_ = 0;
  bool writing_ = false;
  int32_t writingSendId_ = 0;
  int32_t writingLength_ = 0;
  std::vector<ConnLogEntry> connLog_;
  uint32_t uin_ = 0;
  uint32_t appId_ = 0;
  std::string imei_;
};
