// LocalServerSet: the loopback servers of the local test network, which the
// host starts when the IM kit uses the server set "local": the application
// server, on the port of the application's local set
// ("appServer.sets.inside.apiHost"), and the IM access point (TCP and HTTP,
// with the configuration endpoint) on the ports of the first servers of the
// transport's built-in lists of the set ("imServerSets.local.ssoTcpServers"
// and "ssoHttpServers"), so that the clients find them (0 picks an
// ephemeral port), and the big-data server on the set's "bdhTcpPort" and
// "bdhHttpPort", also on "bdhFormPort" (the download form's port) when it is
// set and can be bound; the access point hands its keys and addresses out.
// The application server and the access point serve the project's local
// content (testnet::LocalContent: the answers to every request of the
// application, the seeded accounts and courses), and every request the
// application server refuses is reported in the host's log. The
// application server runs the account service (sign-in, registration, user
// signatures): each signature it issues is registered with its account at
// the access point, and the seeded accounts with a phone number can sign
// in by SMS code (calling code "86"). The feed service keeps what users
// praise, comment (voice recordings served below the resource base) and
// delete. Their data lives in the host's data folder. Owned by the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/imserver/ImServer.h"

namespace testnet {
class LocalContent;
}

namespace host {

extern const char* const kLocalServerSet;  // "local"

class LocalServerSet {
 public:
  LocalServerSet() = default;
  ~LocalServerSet() { stop(); }
  LocalServerSet(const LocalServerSet&) = delete;
  LocalServerSet& operator=(const LocalServerSet&) = delete;

  // Starts the servers; false, with `error` naming each that failed, when
  // one cannot start (the others still run).
  bool start(const std::string& dataDir, std::string* error);
  // The same start without waiting for it: the servers' ports are bound
  // before it returns and the rest runs on a thread of its own, so a client
  // that connects meanwhile waits for its answer, which comes from the
  // filled servers. `started` runs on that thread at the end, with what
  // start() would answer.
  using Started = std::function<void(bool ok, const std::string& error)>;
  void startInBackground(const std::string& dataDir, Started started);
  // Returns once a start has ended.
  void waitUntilStarted();
  void stop();
  bool isRunning() const {
    return appServer_.isRunning() && imServer_.isRunning() && bdhServer_.isRunning();
  }
  // Registers each page of the content's "pages" folder (`folder`) with the
  // web view under `resourceBase` + "/" + its path there, where the
  // application's pages (the user agreement) look for them; answers how
  // many.
  static size_t registerPages(const std::string& folder, const std::string& resourceBase);
  // The content's pages folder.
  static std::string pagesFolder();

  // One line naming the addresses, for the host's report.
  std::string description() const;

  testnet::AppServer& appServer() { return appServer_; }
  testnet::ImServer& imServer() { return imServer_; }
  testnet::BdhServer& bdhServer() { return bdhServer_; }
  testnet::AvServer& avServer() { return avServer_; }
  // The application server's account service (null before start).
  testnet::AccountService* accountService() { return accountService_.get(); }
  // Its feed service (null before start).
  testnet::FeedService* feedService() { return feedService_.get(); }

 private:
  // Listening sockets of the servers' ports (-1: not bound).
  struct Listeners {
    int app = -1;
    int imTcp = -1;
    int imHttp = -1;
    int bdhTcp = -1;
    int bdhHttp = -1;
    int bdhForm = -1;
    uint16_t bdhFormPort = 0;  // the download form's, as configured
  };
  // Starts the servers on their sockets, adding what fails to `failures`.
  void startServers(const std::string& folder, const Listeners& sockets, std::string& failures);
  // The project's local content into the application server, with the
  // feed service keeping its files in `feedFolder`.
  bool serveContent(const testnet::LocalContent& content, const std::string& feedFolder, std::string* error);

  std::thread starting_;
  bool started_ = false;
  std::string startError_;

  testnet::AppServer appServer_;
  testnet::ImServer imServer_;
  std::unique_ptr<testnet::AccountService> accountService_;
  std::unique_ptr<testnet::FeedService> feedService_;
  size_t answers_ = 0;
  size_t accounts_ = 0;
  testnet::BdhServer bdhServer_;
  testnet::AvServer avServer_;
};

}  // namespace host
