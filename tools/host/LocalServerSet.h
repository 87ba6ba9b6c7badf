// LocalServerSet: the loopback servers of the local test network, which the
// host starts when the IM kit uses the server set "local": the application
// server, on the port of the application's local set
// ("appServer.sets.inside.apiHost"), and the IM access point (TCP and HTTP,
// with the configuration endpoint) on the ports of the first servers of the
// transport's built-in lists of the set ("imServerSets.local.ssoTcpServers"
// and "ssoHttpServers"), so that the clients find them (0 picks an
// ephemeral port), and the big-data server on the set's "bdhTcpPort",
// "bdhHttpPort" and "bdhFormPort" (the port download-form addresses name);
// the access point hands its keys and addresses out.
// The application server and the access point serve the project's local
// content (testnet::LocalContent: the answers to every request of the
// application, the seeded accounts and courses), and every request the
// application server refuses is reported in the host's log. The
// application server runs the account service (sign-in, registration, user
// signatures): each signature it issues is registered with its account at
// the access point, and the seeded accounts with a phone number can sign
// in by SMS code (calling code "86"): the codes the set "sends" go to its
// SMS output, one line each ("sms to +86 13800000001: 123456"). The feed
// service keeps what users praise, comment (voice recordings served below
// the resource base) and delete. Their data lives in the host's data
// folder. The ports are the settings' (Ports): the host counts them from
// its --port-base, or lets the system choose them. Owned by the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/appserver/ShareActivityService.h"
#include "testnet/appserver/SuperStudentService.h"
#include "testnet/avserver/AvServer.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/imserver/ImServer.h"
#include "tools/host/LiveClassTalk.h"

namespace testnet {
class LocalContent;
}

namespace host {

extern const char* const kLocalServerSet;  // "local"

class LocalServerSet {
 public:
  // The set's ports, as the settings of the server set "local" name them.
  struct Ports {
    uint16_t app = 0;
    uint16_t imTcp = 0;
    uint16_t imHttp = 0;
    uint16_t bdhTcp = 0;
    uint16_t bdhHttp = 0;
    uint16_t bdhForm = 0;
    uint16_t avTcp = 0;
    uint16_t avUdp = 0;
    uint16_t avOc = 0;
    bool operator==(const Ports&) const = default;
  };
  // The ports the settings name now.
  static Ports configuredPorts();
  // The build's own ports: the settings as compiled in.
  static Ports buildPorts();
  // The build's ports moved so that the IM access point's TCP port (the
  // lowest) is `base` and the others keep their distances to it; all 0
  // (ports the system chooses) for base 0.
  static Ports portsFrom(uint16_t base);
  // The highest port of a set counted from `base` lies this far above it.
  static uint16_t portSpan();
  // Makes the application and the servers use `ports`: every setting of
  // the set that names one (addresses, server lists, ports).
  static void usePorts(const Ports& ports);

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
  // The same start with the servers filled only from fill() on (or from
  // waitUntilStarted() or stop() on, when fill() never came): their ports
  // are bound before it returns, so a client that connects before waits
  // for its answer. The host fills them once the application's first
  // window is up, so that the filling does not slow the launch down.
  void startLater(const std::string& dataDir, Started started);
  void fill();
  // Returns once a start has ended.
  void waitUntilStarted();
  void stop();
  bool isRunning() const {
    return appServer_.isRunning() && imServer_.isRunning() && bdhServer_.isRunning();
  }
  // One line naming the addresses, for the host's report.
  std::string description() const;
  // The ports the application server, the access point and the big-data
  // server listen on once start has bound them (0 for those not bound;
  // the AV room server's are avServer()'s).
  Ports listeningPorts() const { return listening_; }

  // The local content served (set before start): the project's
  // (testnet::LocalContent::defaultFolder()) unless a test names another,
  // such as the content of an earlier build.
  void setContentFolder(std::string folder) { contentFolder_ = std::move(folder); }
  // Where the SMS codes go (set before start; none: they are only kept).
  using SmsOutput = std::function<void(const std::string& line)>;
  void setSmsOutput(SmsOutput output) { smsOutput_ = std::move(output); }
  // The line of one SMS code.
  static std::string smsLine(const std::string& nationCode, const std::string& phone, const std::string& code);

  testnet::AppServer& appServer() { return appServer_; }
  testnet::ImServer& imServer() { return imServer_; }
  testnet::BdhServer& bdhServer() { return bdhServer_; }
  testnet::AvServer& avServer() { return avServer_; }
  // The application server's account service (null before start).
  testnet::AccountService* accountService() { return accountService_.get(); }
  // Its feed service (null before start).
  testnet::FeedService* feedService() { return feedService_.get(); }
  // Its money service (null before start).
  testnet::MoneyService* moneyService() { return moneyService_.get(); }
  // Its lesson and live-course services (null before start).
  testnet::LessonService* lessonService() { return lessonService_.get(); }
  testnet::LiveCourseService* liveCourseService() { return liveCourseService_.get(); }
  testnet::BillDetailService* billDetailService() { return billDetailService_.get(); }
  testnet::SuperStudentService* superStudentService() { return superStudentService_.get(); }
  testnet::ShareActivityService* shareActivityService() { return shareActivityService_.get(); }
  // The talk of the live class whose chat room is `groupId` (null before
  // start, or for a room that has none).
  LiveClassTalk* liveClassTalk(const std::string& groupId);

 private:
  // Listening sockets of the servers' ports (-1: not bound).
  struct Listeners {
    int app = -1;
    int imTcp = -1;
    int imHttp = -1;
    int bdhTcp = -1;
    int bdhHttp = -1;
    int bdhForm = -1;
  };
  // Starts the servers on their sockets, adding what fails to `failures`.
  void startServers(const std::string& folder, const Listeners& sockets, std::string& failures);
  // The project's local content into the application server, with the
  // feed service keeping its files in `feedFolder`.
  bool serveContent(const testnet::LocalContent& content, const std::string& feedFolder, std::string* error);
  // The money service over the content's packages and opening balances.
  bool serveMoney(const testnet::LocalContent& content, std::string* error);
  // The lesson and live-course services over the content's seeded courses
  // and their own seed.
  bool serveCourses(const testnet::LocalContent& content, std::string* error);
  // The bill details, super students and share activity over their seeds.
  bool serveMoneyActivities(const testnet::LocalContent& content, std::string* error);
  // The talk of each seeded live class's chat room that has one, started.
  void startTalks(const testnet::LocalContent& content);

  Ports listening_;
  SmsOutput smsOutput_;
  std::string contentFolder_;  // empty: the project's
  std::thread starting_;
  // The filling a start left for fill() (none once begun).
  std::function<void()> filling_;
  bool started_ = false;
  std::string startError_;

  testnet::AppServer appServer_;
  testnet::ImServer imServer_;
  std::unique_ptr<testnet::AccountService> accountService_;
  std::unique_ptr<testnet::FeedService> feedService_;
  std::unique_ptr<testnet::MoneyService> moneyService_;
  std::unique_ptr<testnet::LessonService> lessonService_;
  std::unique_ptr<testnet::LiveCourseService> liveCourseService_;
  std::unique_ptr<testnet::LiveRoomService> liveRoomService_;
  std::unique_ptr<testnet::BillDetailService> billDetailService_;
  std::unique_ptr<testnet::SuperStudentService> superStudentService_;
  std::unique_ptr<testnet::ShareActivityService> shareActivityService_;
  // By chat room.
  std::vector<std::pair<std::string, std::unique_ptr<LiveClassTalk>>> talks_;
  size_t answers_ = 0;
  size_t accounts_ = 0;
  testnet::BdhServer bdhServer_;
  testnet::AvServer avServer_;
};

}  // namespace host
