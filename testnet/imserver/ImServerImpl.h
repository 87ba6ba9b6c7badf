// The inside of ImServer: its loop thread, listeners, connections and the
// state that the public operations and the built-in handlers share.
// Internal to testnet/imserver.
#pragma once

#include <uv.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "c2c_ramble_if.pb.h"
#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "platform/Clock.h"
#include "testnet/LoopTasks.h"
#include "testnet/DeadlineWatch.h"
#include "testnet/RecordLog.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/LoginServiceKey.h"
#include "testnet/imserver/SsoServerCodec.h"

namespace google::protobuf {
class MessageLite;
}

namespace testnet {

// Whether an HTTP path is the log store's (ImServerLogStore.cpp).
bool isLogStorePath(const std::string& path);

// A reply whose data is the message behind its 4-byte length.
std::optional<SsoReply> framedReply(const google::protobuf::MessageLite& message);

// The big-endian 32-bit number at `at` of `bytes`, which holds at least
// at + 4 bytes.
uint32_t readBE32(std::string_view bytes, size_t at = 0);

// `n` secure random bytes (tickets, keys, sessions).
std::string randomText(size_t n);

// Whether a request comes from a signed-in account: a frame under the
// session key of a ticket this access point issued to the account (the
// codec decodes no other session-key frame). Only such a frame may register
// its user or reach the room server through the relay.
bool signedIn(const SsoRequestRecord& request);
// The answer's text to a command refused for want of a sign-in.
inline constexpr const char* kTextNotSignedIn = "not signed in";
// The answer's text to a command of a signed-in account for another one.
inline constexpr const char* kTextOtherAccount = "packet of another account";

// A framed reply whose body does not parse (a field tag with wire type 7),
// for commands that tests make answer garbage.
SsoReply unparsableReply();
// Puts `command` into (or takes it out of) a set of scripted commands.
void scriptCommand(std::set<std::string>& commands, const std::string& command, bool on);
// Scripts an error code and text for `command`; code 0 clears it.
void scriptCommandError(std::map<std::string, std::pair<uint32_t, std::string>>& errors,
                        const std::string& command, uint32_t code, const std::string& text);

// The client bytes that records hold, for the byte limit of their logs;
// lists of small records are limited by their count only.
struct SsoRecordBytes : NoRecordBytes {
  using NoRecordBytes::operator();
  size_t operator()(const SsoRequestRecord& r) const { return r.body.size() + r.extra.size(); }
  size_t operator()(const SsoPushRecord& r) const { return r.data.size(); }
  size_t operator()(const ConfigListRequest& r) const {
    return r.body.size() + r.carrierCode.size() + r.deviceId.size() + r.tag2.size();
  }
  size_t operator()(const LogStoreUpload& r) const {
    return r.fileContent.size() + r.signing.size() + r.authorization.size();
  }
};
template <class T>
using SsoLog = RecordLog<T, SsoRecordBytes>;

struct ImConnection {
  uv_tcp_t handle{};
  ImServer::Impl* server = nullptr;
  uint64_t id = 0;
  SsoLink link = SsoLink::Tcp;
  std::string peerAddress;
  uint16_t peerPort = 0;
  DRXFrameReader frames;  // TCP
  std::string input;       // HTTP
  bool closing = false;
  // For the time-outs: when its client last sent bytes, and since when a
  // frame or an HTTP request of it has been coming in part (none: nothing
  // is buffered).
  plat::MonoTime heard{};
  std::optional<plat::MonoTime> partialSince;
  size_t buffered = 0;  // its share of the server's buffered input
  // How the latest request of each account was sealed, for pushes.
  std::map<std::string, SsoSeal> seals;
  std::string lastAccount;
};

struct ImServer::Impl {
  ImServerOptions options;
  std::unique_ptr<SsoServerCodec> codec;
  std::string ssoListKey;
  uint32_t serverListTimeout = 0;

  // Loop thread.
  uv_loop_t loop{};
  uv_tcp_t* tcpListener = nullptr;  // none while TCP is refused
  uv_tcp_t* httpListener = nullptr;
  std::atomic<bool> running{false};
  std::thread thread;
  uint16_t tcpPort = 0;
  uint16_t httpPort = 0;
  std::map<uint64_t, ImConnection*> connections;  // loop thread only
  uint64_t nextConnectionId = 1;
  size_t bufferedInput = 0;  // loop thread only: partial input of all connections
  // Closes connections idle or half-sent too long; none without time-outs.
  std::unique_ptr<DeadlineWatch> idleWatch;

  // Work handed to the loop thread; none once the loop is closing.
  LoopTasks tasks;

  // State shared with the caller's threads.
  mutable std::mutex mutex;
  std::condition_variable recordCv;
  std::map<std::string, SsoHandler> handlers;
  std::vector<Fault> faults;
  SsoLog<SsoRequestRecord> records;
  uint64_t nextRecordIndex = 0;
  SsoLog<SsoPushRecord> pushes;
  std::set<uint32_t> usedSequences;
  uint32_t nextPushSequence = 0;
  std::map<std::string, std::pair<std::string, std::string>> tickets;  // ticket → (account, key)
  bool compressAll = false;
  std::optional<uint32_t> serverTime;
  uint32_t helloInterval = 0;
  uint32_t statusResultCode = 0;
  SsoLog<std::string> userData;
  SsoLog<std::string> connReports;
  SsoLog<ConfigListRequest> configListRequests;
  uint64_t accepted = 0;
  uint64_t badFrames = 0;
  SsoLog<std::string> logLines;

  // ImServer.cpp
  void post(std::function<void()> fn);
  void sync(const std::function<void()>& fn);
  void log(const std::string& line);
  // Binds `port`, or serves `adoptFd` when it is a listening socket.
  uv_tcp_t* listen(SsoLink link, uint16_t port, uint16_t* bound, std::string* error,
                   int adoptFd = -1);
  void closeListener(uv_tcp_t*& listener);
  void accept(uv_stream_t* listener, SsoLink link);
  void onRead(ImConnection* conn, ssize_t n, const uv_buf_t* buf);
  void readTcp(ImConnection* conn, std::string_view bytes);
  void readHttp(ImConnection* conn);
  void processFrame(ImConnection* conn, std::string_view frame);
  void answer(ImConnection* conn, const SsoRequestRecord& record, const SsoSeal& seal);
  void send(ImConnection* conn, std::string frame);
  void sendLater(uint64_t connectionId, std::string frame, std::chrono::milliseconds delay);
  void write(ImConnection* conn, std::string bytes);
  void badFrame(ImConnection* conn, const std::string& why);
  void close(ImConnection* conn);
  // Takes the connection out of the server's tables as it closes.
  void detach(ImConnection* conn);
  // The connection's partial input changed (after a read).
  void noteBuffered(ImConnection* conn, size_t buffered);
  // Loop thread: closes connections idle or half-sent too long and arms
  // the watch for the next deadline.
  void sweepIdle();
  std::optional<plat::MonoTime> deadlineOf(const ImConnection& conn) const;
  // Applies the options' record limits to every log.
  void setRecordLimits();
  void reset(ImConnection* conn);
  std::optional<Fault> takeFault(const std::string& command);
  uint32_t pushSequence();
  size_t pushOnLoop(const std::string& command, const std::string& data, const std::string& account);
  std::optional<std::string> keyOfTicket(const std::string& ticket, const std::string& account);
  uint32_t now() const;

  // Message commands (ImServerMessages.cpp), guarded by `mutex`.
  SsoLog<ReadMark> c2cReadMarks;
  SsoLog<ReadMark> groupReadMarks;
  std::set<std::string> reportStopGroups;
  uint32_t reportErrorCode = 0;
  std::string reportErrorText;
  SsoLog<RecentContactDeletion> recentContactDeletions;
  std::string recentContactStatus = "OK";
  uint64_t recentContactCode = 0;
  struct HeldPoll {
    uint64_t connectionId = 0;
    SsoRequestRecord record;
    SsoSeal seal;
    uint32_t echo = 0;
  };
  struct PollGroup {
    uint64_t cookieCounter = 0;
    std::deque<std::string> messages;  // serialised server messages
    std::optional<HeldPoll> held;
  };
  std::map<std::string, PollGroup> pollGroups;
  uint32_t pollWait = 20;
  // Message sends (ImServerSends.cpp), guarded by `mutex`.
  SsoLog<SentMessage> sentMessages;
  std::optional<uint32_t> sendTime;
  std::map<std::string, uint32_t> groupSeqs;
  std::map<std::string, std::pair<uint32_t, std::string>> sendErrors;
  std::set<std::string> garbledSends;
  void installSendHandlers();
  std::optional<SsoReply> answerSend(const SsoRequestRecord& request, bool group);
  // Message history (ImServerHistory.cpp), guarded by `mutex`.
  std::map<std::string, std::map<uint64_t, std::string>> groupHistory;  // group → seq → message
  std::pair<uint32_t, std::string> groupGetError{0, ""};
  SsoLog<RemovedKey> removedKeys;
  struct QueuedMessage {
    uint64_t peerTinyId = 0;
    std::string serverMsg;
  };
  struct OfflineQueue {
    std::deque<QueuedMessage> waiting;
    std::map<uint64_t, uint32_t> readTimes;  // peer → read time of the next reply
    std::set<uint64_t> incompletePeers;     // pairs answered with field 4 = 0
    uint64_t cookieCounter = 0;
    std::string lastCookie;
  };
  std::map<uint64_t, OfflineQueue> offlineQueues;  // by the user's tinyid
  std::map<std::pair<uint64_t, uint64_t>, std::vector<std::string>> c2cHistory;  // lower id first
  SsoLog<SyncRequest> syncRequests;
  size_t syncPageSize = 20;
  std::pair<uint32_t, std::string> syncError{0, ""};
  // Sync exchanges answered before the error applies, and those answered.
  size_t syncErrorAfter = 0;
  size_t syncAnswered = 0;
  // Sync replies still to be answered with flag 0 (start over).
  size_t syncRestarts = 0;
  std::optional<SsoReply> answerSync(const SsoRequestRecord& request);
  bool rambleNeverComplete = false;
  SsoLog<corvane::im::oidb::c2c::GetRequest> rambleRequests;
  std::optional<SsoReply> answerRamble(const SsoRequestRecord& request);
  // The user of a request: the account of its frame is the tinyid's digits
  // (0 for any other account).
  static uint64_t tinyIdOfAccount(const std::string& account);
  // Puts an accepted one-to-one message in the receiver's queue and the
  // pair's history and pushes it to the receiver's connections. Called
  // with `mutex` held.
  void deliverC2C(uint64_t from, uint64_t to, const std::string& serverMsg);
  void installHistoryHandlers();
  void storeGroupHistory(const std::string& groupId, uint64_t seq, const std::string& serverMsg);
  std::optional<SsoReply> answerGroupGet(const SsoRequestRecord& request);
  std::optional<SsoReply> answerRemove(const SsoRequestRecord& request);
  // Recent conversations (ImServerRecent.cpp), guarded by `mutex`.
  std::map<uint64_t, std::deque<RecentContact>> recentContacts;  // by the user's tinyid
  SsoLog<RecentContactRequest> recentContactRequests;
  struct RecentTrailer {
    std::string status = "OK";
    uint64_t code = 0;
    std::string info;
    std::string display;
  };
  RecentTrailer recentGetTrailer;
  // Makes the conversation the user's newest. Called with `mutex` held.
  void noteRecentContact(uint64_t userTinyId, const RecentContact& contact);
  std::optional<SsoReply> answerRecentGet(const SsoRequestRecord& request);
  void installRecentContactHandlers();
  // Profiles, friends and friend groups (ImServerRelations.cpp), guarded
  // by `mutex`.
  std::map<uint64_t, RelationRecord> relations;  // by the account's tinyid
  std::map<std::string, RecentTrailer> relationFailures;
  std::set<std::string> garbledRelations;
  size_t friendPageSize = 100;
  bool friendListGetAll = false;
  void installRelationHandlers();
  // The lists of users who may become friends and the nickname search.
  void installRelationRequestHandlers();
  // Puts a relation or profile notice (sub type 0x20 or 0x21, from `from`)
  // in `to`'s offline queue and pushes it to `to`'s connections. Called
  // with `mutex` held.
  void deliverRelationNotice(uint64_t from, uint64_t to, uint32_t subType,
                             const std::string& content);
  // Groups (ImServerGroups.cpp), guarded by `mutex`.
  std::map<std::string, GroupRecord> groups;
  size_t groupPageSize = 20;
  std::map<std::string, std::pair<uint32_t, std::string>> groupErrors;
  std::set<std::string> garbledGroups;
  uint64_t createdGroups = 0;
  // Per account tiny id, the time up to which it has read its join
  // requests ("group_open_svc.report_pendency").
  std::map<uint64_t, uint64_t> pendencyReadTimes;
  void installGroupHandlers();
  // Pushes an accepted group message to the group's other members. Called
  // with `mutex` held.
  void deliverGroup(const std::string& groupId, uint64_t from, const std::string& serverMsg);
  // The group sends' observer (ImServer::setGroupTextObserver), guarded by
  // `mutex`.
  std::function<void(const std::string&, uint64_t, const std::string&)> groupTextObserver;
  // Commands answered later from the loop thread rather than by a handler.
  std::map<std::string, std::function<void(ImConnection*, const SsoRequestRecord&, const SsoSeal&)>>
      deferredHandlers;

  // Identifier table of the conversion commands, and what
  // "IMBDH.GetKeyAndIp" answers.
  std::map<std::string, ImAccountId> accountsById;
  std::map<uint64_t, ImAccountId> accountsByTinyId;
  TransferKeys transferKeys;

  // Login transfers (ImServerTransfer.cpp), guarded by `mutex`.
  std::optional<LoginServiceKey> loginServiceKey;
  std::map<uint32_t, TransferHandler> transferHandlers;
  SsoLog<TransferRecord> transferRecords;
  void installTransferHandlers();
  std::optional<SsoReply> answerTransfer(const SsoRequestRecord& request);
  // A D2 ticket with a fresh session key for the account, filed in
  // `tickets`; called with `mutex` held.
  std::pair<std::string, std::string> newTicketLocked(const std::string& account);

  // The ticket exchange (ImServerExchange.cpp), guarded by `mutex`.
  struct UserSigEntry {
    std::string userSig;
    uint64_t uin = 0;
  };
  std::map<std::pair<uint32_t, std::string>, UserSigEntry> userSigs;
  std::map<uint64_t, IssuedLogin> issuedExchanges;
  uint64_t nextExchangeUin = 20001;
  std::optional<TransferAnswer> answerExchange(const TransferRecord& record);

  // The account service's registration (ImServerRegistration.cpp),
  // guarded by `mutex`.
  struct RegisterSession {
    uint16_t askCommand = 0;  // 0x21, 0x31, 0x40 or 0x61: the flow
    std::string name;         // phone or account name
    std::string code;
    uint32_t sentAt = 0;
    uint64_t uin = 0;
    bool verified = false;
  };
  std::map<std::string, RegisterSession> registerSessions;  // token → session
  std::map<std::string, RegisteredAccount> registeredAccounts;
  uint64_t nextRegisterUin = 40001;
  std::optional<std::string> registerFallbackKey;
  void installRegisterHandlersLocked();
  std::optional<TransferAnswer> answerRegister(const TransferRecord& record);

  // Outside accounts (ImServerOpenAccounts.cpp), guarded by `mutex`.
  std::map<std::string, OpenAccount> openAccounts;  // by open id
  std::map<std::string, AccessCode> accessCodes;    // by code
  std::map<uint32_t, std::pair<uint32_t, std::string>> openResults;
  void installOpenHandlersLocked();
  std::optional<TransferAnswer> answerOpenLogin(const TransferRecord& record);
  std::optional<TransferAnswer> answerOpenBind(const TransferRecord& record);
  std::optional<TransferAnswer> answerOpenQuery(const TransferRecord& record);
  std::optional<TransferAnswer> answerAccessToken(const TransferRecord& record);

  // The sign-in service (ImServerLogin.cpp), guarded by `mutex`.
  struct LoginService {
    std::vector<LoginAccount> accounts;
    std::map<std::string, std::string> smsCodes;         // phone → scripted code
    struct SentCode {
      std::string code;
      uint32_t sentAt = 0;  // server time
    };
    std::map<std::string, SentCode> pendingSmsCodes;  // phone → code sent
    std::map<std::string, std::string> smsSessions;      // session → phone
    // phone → the key of its one flag-32 sign-in: an SMS check's one-time
    // digest bound to the uin, or the key an SMS registration committed
    std::map<std::string, std::string> oneTimeKeys;
    std::map<std::string, std::string> pictureSessions;  // session → account
    SsoLog<std::pair<std::string, std::string>> sentSms;
    uint32_t smsReask = 60;
    uint32_t smsExpiry = 300;
    uint64_t pictureCounter = 0;
    SsoLog<LoginRequestRecord> records;
    std::map<uint64_t, IssuedLogin> issued;
  };
  LoginService login;
  void installLoginHandlers();
  std::optional<SsoReply> answerLogin(const SsoRequestRecord& request);

  // The bridge's commands (ImServerBridge.cpp), guarded by `mutex`.
  std::map<std::string, BridgeAnswer> bridgeAnswers;
  std::function<std::string(const std::string&)> videoAppRelay;
  MultiVideoAnswer multiVideoAnswer;
  // Unset until a test scripts one answer for every packet: each
  // operation is then answered by its own kind.
  bool multiVideoScripted = false;
  uint64_t nextChannelId = ImServer::kFirstChannelId;
  SpeedTestAnswer speedTestAnswer;
  BridgeAnswer multiVideoRelay;
  SsoLog<MultiVideoRequest> multiVideoRequests;
  std::optional<std::string> multiVideoConfigReply;
  void installBridgeHandlers();
  // Status and pass-through commands (ImServerStatus.cpp), guarded by
  // `mutex`.
  std::map<std::string, SsoLog<std::string>> statusBodies;
  std::map<std::string, std::pair<uint32_t, std::string>> statusErrors;
  std::optional<PushSoundConfig> pushSoundConfig;
  std::map<std::string, std::string> passthroughReplies;
  void installStatusHandlers();
  // The log store (ImServerLogStore.cpp): answers one upload (an HTTP
  // answer), guarded by `mutex`.
  SsoLog<LogStoreUpload> logUploads;
  // The store's application id, access key and secret, read at start.
  std::string logStoreAppId;
  std::string logStoreKeyId;
  std::string logStoreSecret;
  void readLogStoreSettings();
  std::string handleLogUpload(const std::string& path,
                              const std::map<std::string, std::string>& headers,
                              const std::string& body);

  // ImServerHandlers.cpp
  void installBuiltinHandlers();
  // ImServerAccounts.cpp
  void installAccountHandlers();
  // ImServerMessages.cpp
  void installMessageHandlers();
  void longPoll(ImConnection* conn, const SsoRequestRecord& record, const SsoSeal& seal);
  // Loop thread: answers the group's held poll when messages wait.
  void releasePoll(const std::string& groupId);
  std::optional<std::string> handleConfigList(const std::string& body);
  std::string serverListPackage(uint32_t sequence) const;
  std::vector<ServerAddress> tcpList() const;
  std::vector<ServerAddress> httpList() const;
};

}  // namespace testnet
