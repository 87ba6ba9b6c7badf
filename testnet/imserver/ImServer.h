// ImServer: the loopback IM access point of the local test network.
//
// One libuv loop thread on 127.0.0.1 serves any number of connections on
// two listeners (each a given port or an ephemeral one): the TCP access
// point, where SSO request frames travel behind their 4-byte big-endian
// length that counts itself, and the HTTP access point, where each frame is
// the body of a "POST /" answered "HTTP/1.1 200 OK" with "Server: SSO" and
// the reply frame as its body; the same listener serves the configuration
// endpoint "POST /configsvr/openlist.jsp". Bodies are decrypted by their
// encryption type (0 plain, 2 the server set's default key, 1 the session
// key of the D2 ticket the server issued) and replies are encrypted the
// same way, optionally compressed.
//
// Commands are answered from a handler table that tests and later features
// extend; the transport's own commands and the status commands are built
// in. Every request is recorded for tests to read and wait for; faults can
// be set (dropped, delayed or malformed replies, reset connections, refused
// TCP, any return code) and pushes sent. Client input never brings the
// server down: a bad frame closes only its own connection and is logged.
// Used by the tests and by the host's local server set.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testnet {

// Commands the access point answers itself.
extern const char* const kCmdCorrectTime;     // "Client.CorrectTime"
extern const char* const kCmdHeartbeatAlive;  // "Heartbeat.Alive"
extern const char* const kCmdHelloPush;       // "SSO.HelloPush"
extern const char* const kCmdConfigPush;      // "ConfigPushSvc.PushReq"
extern const char* const kCmdStatReg;         // "im_open_status.stat_reg"
extern const char* const kCmdStatHello;       // "im_open_status.stat_hello"
extern const char* const kCmdForceOffline;    // "im_open_status.stat_forceoffline"
extern const char* const kCmdQueryHb;         // "im_open_status.stat_queryhb"
extern const char* const kCmdUserData;        // "yor.userdata"
extern const char* const kCmdConnReport;      // "CliLogSvc.YorUpload"
// The WiFi test page the access point serves on its HTTP listener (GET):
// the server set's "wifiTestPageMarker" followed by a line feed.
extern const char* const kWifiTestPagePath;   // "/wifitest.html"

// The monitor report of a connection-report body (its self-counting
// big-endian length, then the report); nothing when either does not read.
std::optional<std::string> readConnReport(const std::string& body);
extern const char* const kConfigListPath;     // "/configsvr/openlist.jsp"
extern const char* const kCmdTransEmp;        // "nalvo64.trans_emp"
extern const char* const kCmdTransEmpTest;    // "nalvo64.trans_emp_test"

// A server-list request of the configuration endpoint. Its body, once
// decrypted under the server-list key, comes in one of two forms: the bare
// serialised MobRouteSSOListReq, as the transport sends it, or that message
// inside the routing package 0x02 ... 0x03, as the IM core's encoder builds
// it. The first decrypted byte tells them apart: a routing package begins
// with 0x02, which no protobuf message can (it would be field number 0).
struct ConfigListRequest {
  bool framed = false;    // the routing-package form
  uint32_t sequence = 0;  // framed: the package's routing sequence
  uint32_t tag1 = 0;      // the six fields of MobRouteSSOListReq
  std::string tag2;
  std::string carrierCode;
  uint32_t netType = 0;
  uint32_t appId = 0;
  std::string deviceId;
  std::string body;  // the HTTP body as received (encrypted)
};

// Reads a configuration-endpoint body under `key` (16 bytes); nothing when
// it does not decrypt, its package is not well framed, or the message does
// not parse with all six (required) fields.
std::optional<ConfigListRequest> readConfigListRequest(const std::string& body,
                                                       const std::string& key);

enum class SsoLink { Tcp, Http };

// One request as the server decoded it.
struct SsoRequestRecord {
  uint64_t index = 0;         // arrival order, from 0, across all connections
  uint64_t connectionId = 0;  // the connection it came on
  SsoLink link = SsoLink::Tcp;
  std::string peerAddress;  // the client's address and port as seen here
  uint16_t peerPort = 0;
  uint32_t version = 0;  // of the outer frame
  uint8_t encryptionType = 0;
  std::string ticket;  // the ticket field (versions 8 and 2000)
  uint8_t accountType = 0;
  std::string account;  // the account number's digits
  uint32_t sequence = 0;
  uint32_t appId = 0;
  uint32_t openAppId = 0;
  uint8_t networkType = 0;
  std::string command;
  std::string a2;
  std::string cookie;
  std::string deviceId;
  std::string ksid;
  std::string extra;
  std::string body;  // the decrypted request data
};

// A reply to one request.
struct SsoReply {
  int32_t returnCode = 0;
  std::string message;
  std::string data;
  std::string cookie;
  bool compress = false;  // zlib-compress the data
};

// Answers a request; nothing means the request gets no reply.
using SsoHandler = std::function<std::optional<SsoReply>(const SsoRequestRecord&)>;

enum class FaultKind {
  DropReply,        // the request is recorded and never answered
  DelayReply,       // the reply leaves `delay` later (real time)
  ResetConnection,  // the connection is reset instead of answered
  MalformedFrame,   // the reply is a frame that does not decode
  MalformedHead,    // TCP: a length prefix below 4; HTTP: a head that is not "200"
  ReturnCode,       // the reply carries `returnCode` and `message`, no data
};

struct Fault {
  FaultKind kind = FaultKind::DropReply;
  std::string command;  // empty: any command
  int times = 1;        // requests it applies to; 0 or less: until cleared
  int skip = 0;         // matching requests answered as usual before it applies
  std::chrono::milliseconds delay{0};
  int32_t returnCode = 0;
  std::string message;
};

// A push the server sent.
struct SsoPushRecord {
  uint64_t connectionId = 0;
  std::string account;
  std::string command;
  uint32_t sequence = 0;
  std::string data;
};

// A read report as the access point received it.
struct ReadMark {
  std::string account;
  uint64_t peerTinyId = 0;  // one-to-one
  uint32_t readTime = 0;    // one-to-one
  std::string groupId;      // group
  uint64_t seq = 0;         // group
};

// A recent-contact deletion as received.
struct RecentContactDeletion {
  uint64_t selfTinyId = 0;
  uint64_t sessionType = 0;
  uint64_t peerTinyId = 0;
  std::string groupId;
};

// A message received by "im_open_msg.msg_send" or
// "group_open_svc.group_msg_send".
struct SentMessage {
  std::string account;
  std::string command;
  std::string serverMsg;  // the serialised server message of the request
  uint32_t type = 0;      // content head: message type, sub type, seq
  uint32_t subType = 0;
  uint32_t seq = 0;
  uint32_t random = 0;
  uint64_t toTinyId = 0;  // one-to-one
  std::string groupId;    // group
  bool accepted = false;  // answered with success
  uint32_t replySeq = 0;  // group: the seq given to the message
  uint32_t replyTime = 0;
};

struct ServerAddress {
  std::string address;
  uint32_t port = 0;
  bool operator==(const ServerAddress&) const = default;
};

// One "im_open_msg.msg_sync" request as received.
struct SyncRequest {
  std::string account;
  std::string cookie;
  uint32_t flag = 0;
  uint32_t fromPush = 0;
  uint32_t autoReport = 0;
};

// One recent conversation of a user as "Recentcontact.Get_PB" lists it.
struct RecentContact {
  uint64_t sessionType = 1;  // 1 one-to-one, 2 group
  uint64_t peerTinyId = 0;   // one-to-one
  std::string groupId;       // group (the key of the entry; the message names it)
  std::string lastMsg;       // the serialised last server message
};

// One "Recentcontact.Get_PB" request as received.
struct RecentContactRequest {
  std::string account;
  uint64_t selfTinyId = 0;
  uint64_t value2 = 0;
  uint64_t count = 0;
};

// One account's relation record as the profile and relation commands keep
// it: its profile tags ("Tag_Profile_IM_Nick", "Tag_Profile_Custom_...")
// and its friends by tiny id with their remark, "Tag_SNS_Custom_" tags and
// friend groups (group name → members, in the order they were added), and
// the timestamp and information sequence of its friend list.
struct RelationFriend {
  std::string remark;
  std::map<std::string, std::string> snsCustom;
  bool operator==(const RelationFriend&) const = default;
};
// A friend request the account received and has not answered: what the
// requester asked with (its remark and friend group for the requester's
// own side once the request is agreed to).
struct RelationRequest {
  std::string wording;
  std::string source;
  std::string remark;
  std::string group;
  uint64_t addTime = 0;  // server time of the request
  bool operator==(const RelationRequest&) const = default;
};
struct RelationRecord {
  std::map<std::string, std::string> profileTags;
  std::map<uint64_t, RelationFriend> friends;
  std::map<std::string, std::vector<uint64_t>> friendGroups;
  uint64_t friendListTimestamp = 0;
  uint64_t friendListInfoSeq = 0;
  std::map<uint64_t, RelationRequest> requestsFrom;  // by the requester's tiny id
  std::vector<uint64_t> blackList;                   // in the order added
  // Users recommended to the account and its decision list, by tiny id
  // with the time each was entered; the lists' sequences and the report
  // time stamps the account sent (entries newer than these are unread).
  std::map<uint64_t, uint64_t> recommendations;
  std::map<uint64_t, uint64_t> decisions;
  uint64_t pendencySeq = 0;
  uint64_t recommendSeq = 0;
  uint64_t decideSeq = 0;
  uint64_t pendencyReportTime = 0;
  uint64_t recommendReportTime = 0;
  uint64_t decideReportTime = 0;
  bool operator==(const RelationRecord&) const = default;
};

// One group as the group commands keep it: its type, name and owner, its
// members in the order they joined (role, join time, name card, message
// flag, custom member fields), its custom fields, and what an application
// to join answers (join state 0 adds the applicant; the long-polling key
// goes into the reply).
struct GroupMemberRecord {
  uint64_t tinyId = 0;
  uint32_t role = 0;
  uint32_t joinTime = 0;
  std::string nameCard;
  uint32_t msgFlag = 0;
  std::map<std::string, std::string> custom;
  bool operator==(const GroupMemberRecord&) const = default;
};
struct GroupJoinRequestRecord {
  uint64_t applicant = 0;
  uint32_t time = 0;
  std::string message;
  bool operator==(const GroupJoinRequestRecord&) const = default;
};
struct GroupRecord {
  std::string type = "Private";
  std::string name;
  uint64_t owner = 0;
  std::vector<GroupMemberRecord> members;
  std::map<std::string, std::string> custom;
  uint32_t joinState = 0;
  std::string longPollingKey;
  // The rest of what a creation or a change sets and the group reads give
  // back: base fields, the option switches ("Visibility",
  // "UnSearchability"), the information version (raised by every change),
  // and per member tiny id the silenced-until time and the read sequence
  // (raised by the member's read reports).
  std::string notification;
  std::string introduction;
  std::string faceURL;
  uint32_t addOpt = 0;
  uint32_t maxMemberNum = 0;
  uint32_t createTime = 0;
  uint32_t infoSeq = 0;
  uint32_t lastInfoTime = 0;
  std::map<std::string, std::string> options;
  std::map<uint64_t, uint32_t> silences;
  std::map<uint64_t, uint32_t> readSeqs;
  // Applications waiting for the owner's answer (a group whose join state
  // is not 0 keeps them; answering one removes it).
  std::vector<GroupJoinRequestRecord> joinRequests;
  bool operator==(const GroupRecord&) const = default;
};

// One key of "im_open_msg.msg_remove".
struct RemovedKey {
  std::string account;
  uint64_t fromTinyId = 0;
  uint64_t toTinyId = 0;
  uint32_t seq = 0;
  uint32_t random = 0;
};

// One account of the identifier table.
struct ImAccountId {
  std::string accountType;
  uint32_t appId = 0;
  std::string identifier;
  uint64_t tinyid = 0;
  uint64_t uin = 0;
};

// What one command of the IM kit's internal bridge answers.
struct BridgeAnswer {
  uint32_t code = 0;  // the reply's result (its error record's code)
  std::string message;
  std::optional<std::string> reply;  // field 2 of relay and sharp replies
  bool garbled = false;              // reply bytes that do not parse
};

// One interface machine of a speed-test plan: its address as the four
// bytes go on the wire read big-endian (0x0100007F, bytes 01 00 00 7F, is
// 127.0.0.1: the client reads them least significant first), its UDP port
// and its data-centre and ISP codes.
struct SpeedTestMachine {
  uint32_t address = 0;
  uint16_t port = 0;
  uint8_t idc = 0;
  uint8_t isp = 0;
};

// The plan the access point hands out: probe passes, spacing and per-probe
// time-out (ms), the probe payload and the machines.
struct SpeedTestPlan {
  uint32_t interval = 0;
  uint32_t timeOut = 0;
  uint32_t sendPkgNum = 0;
  std::string payload;
  std::vector<SpeedTestMachine> machines;
};

// What "openim.pbvideoinfo" answers the speed test: the plan request
// (sub-command 208) an 18-byte reply head followed by `plan` (the head
// alone without one), the result report (210) `reportResult` as its
// 2-byte return code with no reserve.
struct SpeedTestAnswer {
  std::optional<SpeedTestPlan> plan = SpeedTestPlan{};
  uint16_t reportResult = 0;
};

// One machine's line of a speed-test report as the access point read it.
struct SpeedTestReportItem {
  uint32_t address = 0;
  uint16_t port = 0;
  uint8_t idc = 0;
  uint8_t isp = 0;
  uint32_t sendPkgNum = 0;
  uint32_t recvPkgNum = 0;
  uint32_t delay = 0;  // ms
};

// The body of a speed-test request: the plan request's or the report's.
struct SpeedTestRequest {
  bool wellFormed = false;  // every field and item held, nothing left over
  uint8_t clientType = 0;
  uint16_t bussType = 0;
  uint16_t authType = 0;
  uint32_t sdkAppId = 0;
  uint32_t reportNum = 0;  // the report's cReportNum
  std::vector<SpeedTestReportItem> items;
};

inline constexpr uint16_t kSpeedTestPlanSubCommand = 208;
inline constexpr uint16_t kSpeedTestReportSubCommand = 210;

// Reads the body behind the long-connection head of a speed-test request
// of `subCommand` (208 or 210).
SpeedTestRequest readSpeedTestBody(uint16_t subCommand, const std::string& body);

// A multi-video packet ("openim.pbvideoinfo") as the access point read it
// out of its relay envelope.
struct MultiVideoRequest {
  uint32_t sdkAppId = 0;  // of the envelope
  bool wellFormed = false;  // every length held and both parts parsed
  uint16_t sequence = 0;
  uint16_t subCommand = 0;
  uint64_t tinyId = 0;
  std::string signature;
  uint32_t roomId = 0;
  std::string head;  // serialised, as sent
  std::string body;
  std::string packet;  // the whole packet
  // Sub-commands 208 and 210: the speed test's body (head and body above
  // stay empty).
  std::optional<SpeedTestRequest> speedTest;
};

// The multi-video reply: a packet whose head carries the request's body
// command, `result` and `errorText`, and whose body is `rspBody` (a
// serialised reply body); or `packet` as given.
struct MultiVideoAnswer {
  uint32_t result = 0;
  std::string errorText;
  std::string rspBody;
  std::optional<std::string> packet;
};

// The big-data transfer's keys and servers that "IMBDH.GetKeyAndIp"
// answers: service type 1 the upload servers, 4 the download servers with
// their authorization key.
struct TransferKeys {
  std::string transferSig;
  std::string sessionKey;
  std::vector<ServerAddress> uploadServers;
  std::string uploadServiceData;
  std::vector<ServerAddress> downloadServers;
  std::string authKey;
  uint32_t authKeyVersion = 0;
  uint32_t authKeyParam = 0;
};

// One login transfer as the access point read it from its envelope.
struct TransferRecord {
  std::string command;  // kCmdTransEmp or kCmdTransEmpTest
  uint32_t clientVersion = 0;
  uint32_t pubNo = 0;
  uint32_t clientType = 0;
  uint32_t appid = 0;
  uint16_t role = 0;
  bool keyAgreement = false;
  std::string clientPublicKey;        // key agreement: the 25 bytes sent
  std::string body;                   // the inner request, deciphered
  std::optional<std::string> sigRecord;  // the 0x172 record it carried
  // The inner request's command: an OIDB frame's head command or a
  // registration frame's command number; 0 for neither.
  uint32_t innerCommand = 0;
};

// The answer to one transfer: the service's result code, the inner reply
// and, optionally, the 0x172 signature record.
struct TransferAnswer {
  uint32_t code = 0;
  std::string body;
  std::optional<std::string> sigRecord;
};

// Answers a transfer; nothing means the request gets no reply.
using TransferHandler = std::function<std::optional<TransferAnswer>(const TransferRecord&)>;


// The push switch and sounds of "im_open_status.stat_set_pushsound" and
// "im_open_status.stat_get_pushsound"; none is a field left out.
struct PushSoundConfig {
  std::optional<uint32_t> openPush;
  std::optional<std::string> c2cSound;
  std::optional<std::string> groupSound;
  std::optional<std::string> videoSound;
};

// One upload to the log store ("POST /files/v1/<app id>/sdklog/vossa/<name>").
struct LogStoreUpload {
  std::string path;
  std::string objectName;
  std::string contentType;
  std::string authorization;
  std::string signing;      // the signing string behind the signature
  bool accepted = false;    // answered 200
  std::string refusal;      // why not
  std::string op;           // the form's part "op"
  std::string fileContent;  // the part "filecontent", gunzipped
};

// One account of the sign-in service ("nalvo64.login").
struct LoginAccount {
  std::string account;      // the sign-in name
  std::string password;     // its text; the service keeps only its MD5 digest
  std::string passwordMd5;  // 16 bytes: the digest to use instead (a guest's)
  // 16 bytes: the key a registration commit filed (MD5 of the password's
  // digest and the uin as 8 bytes); when set, the service holds no digest.
  std::string passwordKey;
  std::string phone;        // the number of its SMS sign-in; empty: none
  uint64_t uin = 0;
  bool pictureCheck = false;  // a password sign-in first passes a picture code
  std::string pictureCode;    // the code every picture of the account shows
};

// One "nalvo64.login" request as the sign-in service read it.
struct LoginRequestRecord {
  std::string command;
  uint32_t step = 0;
  uint32_t appid = 0;
  std::string account;
  uint32_t accountType = 0;
  bool deciphered = false;  // its body was read; the fields below come from it
  uint32_t bitmap = 0;
  uint32_t flags = 0;
  uint64_t uin = 0;  // the number the password key is bound to (0: none given)
  std::string code;  // the picture code
  std::string tgt;   // the exchange's TGT
  uint32_t targetAppid = 0;
  uint32_t result = 0;  // the result answered
};

// The tickets the sign-in service issued to a uin last.
struct IssuedLogin {
  std::string tgt;
  std::string d2;
  std::string d2Key;
  std::string noPicSig;
  std::string pwdSig;
};

// An account that the account service's registration committed: its
// sign-in name, its phone (empty for a string account), uin, and the
// 16-byte password key its commit carried (MD5 of the password's MD5 and
// the uin as 8 bytes).
struct RegisteredAccount {
  std::string account;
  std::string phone;
  uint64_t uin = 0;
  std::string passwordKey;
};

// An account of an outside (open) account service that the login service
// knows: its type, the outside application, the open id, the access token
// it accepts, and the identifier it is bound to (empty: none yet).
struct OpenAccount {
  uint32_t accountType = 0;
  std::string openAppid;
  std::string openId;
  std::string accessToken;
  std::string identifier;
  uint64_t uin = 0;  // 0: the next free uin when it first signs in
};

// An authorisation code the login service trades for an access token.
struct AccessCode {
  std::string code;
  std::string openId;
  std::string accessToken;
  uint32_t expiresIn = 7200;
  std::string refreshToken;
  std::string scope;
  std::string unionid;
};

// A live room's play address unless the options name another: no server
// of this machine answers it.
inline constexpr const char* kDefaultPlayUrlFormat = "rtmp://live.local/live/%u";

struct ImServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t tcpPort = 0;   // 0: an ephemeral port
  uint16_t httpPort = 0;  // 0: an ephemeral port
  // Sockets already bound and listening to serve in place of binding the
  // ports above (-1: none); start() takes them over, and closes them when
  // it fails. Clients that connect before start() wait in their backlog.
  int tcpListenFd = -1;
  int httpListenFd = -1;
  // The server set whose keys the server uses unless the keys below are
  // given: "imServerSets.<set>.drxDefaultKey" and ".ssoListKey" of the
  // build settings, and its ".serverListTimeout".
  std::string serverSet = "local";
  std::string defaultKey;  // 16 bytes; empty: the server set's
  std::string ssoListKey;  // 16 bytes; empty: the server set's
  // Lists that server-list answers and pushes carry; empty: this server.
  std::vector<ServerAddress> tcpList;
  std::vector<ServerAddress> httpList;
  uint32_t serverListTimeout = 0;  // `iTimeout` of the lists; 0: the set's
  // The play address a live room's stream start gets (unless scripted),
  // with the AV room id in place of each "%u": where the stream is watched.
  std::string playUrlFormat = kDefaultPlayUrlFormat;

  // Limits that keep the access point small whatever its clients send;
  // tests that need more set their own.
  // Entries kept of each record list (requests, pushes, log lines and every
  // list of what a command received); the oldest go first.
  size_t maxRecords = 10000;
  // Client bytes kept by the request records, and by the log uploads,
  // each list together; the newest record always stays.
  size_t maxRecordedBytes = 32u << 20;
  // Connections open at once; more are closed as they come.
  size_t maxConnections = 256;
  // Input held for frames and HTTP requests that have come in part, all
  // connections together; the connection that goes over is closed.
  size_t maxBufferedInput = 64u << 20;
  // A log upload's body, and its file once unpacked.
  size_t maxLogUploadBody = 24u << 20;
  size_t maxLogFileSize = 32u << 20;
  // On the platform clock: a connection whose client sent nothing this
  // long is closed, and so is one with a frame or HTTP request that has
  // been coming in part this long. 0: never.
  std::chrono::seconds idleTimeout{900};
  std::chrono::seconds partialTimeout{60};
};

class ImServer {
 public:
  ImServer();
  ~ImServer();
  ImServer(const ImServer&) = delete;
  ImServer& operator=(const ImServer&) = delete;

  bool start(const ImServerOptions& options, std::string* error);
  // Closes every connection and both listeners; waits for the loop to end.
  void stop();
  bool isRunning() const;
  uint16_t tcpPort() const;
  uint16_t httpPort() const;
  const ImServerOptions& options() const;

  // --- handlers -----------------------------------------------------------
  // Replaces (or adds) the handler of a command; built-in ones included.
  void setHandler(const std::string& command, SsoHandler handler);
  // A fixed reply for a command.
  void setReply(const std::string& command, SsoReply reply);
  void removeHandler(const std::string& command);
  // Replies to every later request are compressed (or not).
  void setCompressReplies(bool compress);

  // --- built-in state -----------------------------------------------------
  // The server time of "Client.CorrectTime" and the status replies (Unix
  // seconds); unset: the platform clock's wall time.
  void setServerTime(std::optional<uint32_t> unixSeconds);
  // The hello interval that registration and hello replies carry (300).
  void setHelloInterval(uint32_t seconds);
  // The result code of registration and hello replies (0). A registration
  // that does not come from a signed-in account (as for the video-app
  // relay below) is refused with kRelayRefusedSignedOut and "not signed
  // in" whatever this code is.
  void setStatusResultCode(uint32_t code);
  // The user-data reports ("yor.userdata") received, bodies as sent.
  std::vector<std::string> userDataReports() const;
  // The connection reports ("CliLogSvc.YorUpload") received: each body
  // without its length, a serialised monitor report. A body that does not
  // parse is logged and not answered.
  std::vector<std::string> connReports() const;
  // The server-list requests of "POST /configsvr/openlist.jsp" that were
  // answered, in order. A request that does not read (see
  // readConfigListRequest) is answered "400 Bad Request" and its connection
  // closed.
  std::vector<ConfigListRequest> configListRequests() const;

  // --- session keys of type-1 encryption -------------------------------
  // Issues a D2 ticket with a fresh 16-byte session key for an account and
  // answers (ticket, key). The login exchange will call this; tests call
  // it directly.
  std::pair<std::string, std::string> issueTicket(const std::string& account);
  // Makes `key` (16 bytes) the session key of `ticket` for `account`;
  // false for a key of another size.
  bool setTicket(const std::string& account, const std::string& ticket, const std::string& key);
  void revokeTicket(const std::string& ticket);

  // --- message commands ---------------------------------------------------
  // "im_open_msg.msg_report" and "group_open_svc.group_msg_report": the
  // read marks received, in order.
  std::vector<ReadMark> c2cReadMarks() const;
  std::vector<ReadMark> groupReadMarks() const;
  // Group reports of the group are answered with the stop flag (field 2 = 1).
  void setGroupReportStop(const std::string& groupId, bool stop);
  // Read reports are answered with this result code and text (0: success).
  void setReportError(uint32_t code, const std::string& text);
  // "Recentcontact.Delete_PB": the deletions received, and the status the
  // reply carries ("OK" unless set).
  std::vector<RecentContactDeletion> recentContactDeletions() const;
  void setRecentContactStatus(const std::string& status, uint64_t code);
  // "group_open_long_polling_svc.get_msg": a queue per group. The key a
  // group's first poll carries; a poll is held until its group has
  // messages, then answered with all of them, the next cookie, the wait
  // value (20 unless set) and the echo (the request's field 2 plus 1).
  std::string longPollingKey(const std::string& groupId) const;
  void queueGroupMessage(const std::string& groupId, const std::string& serverMsg);
  void setLongPollingWait(uint32_t seconds);
  // "im_open_msg.msg_send" and "group_open_svc.group_msg_send": every
  // message received, in order, accepted or not.
  std::vector<SentMessage> sentMessages() const;
  // The time that send replies carry (unset: now).
  void setSendTime(std::optional<uint32_t> unixSeconds);
  // One text element from one account to another, delivered as an
  // accepted one-to-one send is (the receiver's queue, the pair's history,
  // a push), at the send time; false when either identifier is not among
  // the accounts.
  bool deliverText(const std::string& fromIdentifier, const std::string& toIdentifier, const std::string& text);
  // One text element from an account to a group the access point keeps,
  // numbered, kept in the group's history and pushed to the other members
  // as an accepted group send is; false when the account or the group is
  // not known.
  bool deliverGroupText(const std::string& fromIdentifier, const std::string& groupId, const std::string& text);
  // Told of each accepted group send that carries a text element: the
  // group, the sender's tiny id and the first text element's text, on the
  // loop thread once the send is answered (the local server set hears the
  // live rooms' messages so).
  using GroupTextObserver =
      std::function<void(const std::string& groupId, uint64_t fromTinyId, const std::string& text)>;
  void setGroupTextObserver(GroupTextObserver observer);
  // Pushes to `member`'s connections alone, oldest first, the group's
  // `count` newest kept text messages of others that `take` takes (by
  // their first text element), once what the loop does now is done (a
  // room catching up one who comes in); false for an unknown group or one
  // `member` is not in.
  bool pushRecentGroupMessages(const std::string& groupId, uint64_t member, size_t count,
                               const std::function<bool(const std::string& text)>& take);
  // The first text element of each message the group keeps, oldest first
  // (none for an unknown group): what has been said in it.
  std::vector<std::string> groupTexts(const std::string& groupId) const;
  // Group sends: the seq of the group's latest accepted message; the next
  // one gets this plus 1 (a counter per group, from 0).
  void setGroupSeq(const std::string& groupId, uint32_t seq);
  // Sends with `command` are answered with this code and text (0 clears).
  void setSendError(const std::string& command, uint32_t code, const std::string& text);
  // Replies to sends with `command` are bytes that do not parse (or not).
  void setSendGarbled(const std::string& command, bool garbled);
  // "group_open_svc.group_msg_get": each group's messages by seq; accepted
  // group sends are kept under the seq they were given. A request answers
  // up to its count of messages from its seq (the newest when absent) down,
  // newest first.
  void storeGroupMessage(const std::string& groupId, uint64_t seq, const std::string& serverMsg);
  // Group history requests are answered with this code and text (0 clears).
  void setGroupHistoryError(uint32_t code, const std::string& text);
  // "im_open_msg.msg_sync": an offline queue per user (by tinyid; the
  // account of a request's frame is the tinyid's digits). Accepted
  // "im_open_msg.msg_send" messages join the receiver's queue and the
  // pair's history, and are pushed at once ("im_open_push.msg_push") to the
  // connections the receiver's requests came on. A sync request with flag
  // 0 or 1 takes up to the page size (20) of waiting messages, grouped by
  // peer, with a fresh cookie and flag 1 while more wait, else 2; the
  // request with flag 2 is not answered.
  void queueSyncMessage(uint64_t userTinyId, uint64_t peerTinyId, const std::string& serverMsg);
  // The peer's read time: every pair of the peer names it, and the first
  // reply of a sync names it also when no message of the peer waits.
  void setSyncReadTime(uint64_t userTinyId, uint64_t peerTinyId, uint32_t time);
  // The pair is answered with field 4 = 0 (its history is not complete).
  void setSyncIncomplete(uint64_t userTinyId, uint64_t peerTinyId, bool incomplete);
  void setSyncPageSize(size_t messages);
  // Sync requests are answered with this code and text (0 clears), once
  // `afterExchanges` sync exchanges (counted from now) were answered.
  void setSyncError(uint32_t code, const std::string& text, size_t afterExchanges = 0);
  // The next `replies` sync replies say flag 0: the client starts over
  // under the new cookie.
  void setSyncRestarts(size_t replies);
  size_t offlineCount(uint64_t userTinyId) const;
  std::vector<SyncRequest> syncRequests() const;
  // The one-to-one messages between two users, oldest first.
  std::vector<std::string> c2cHistory(uint64_t a, uint64_t b) const;
  // "im_open_msg.c2cramble": the pair's history (accepted one-to-one sends
  // and messages stored here, oldest first) answered newest first from
  // before the request's key, up to its count, with the complete flag set
  // once nothing older is left (never, while set) and the key of the oldest
  // message answered.
  void storeC2CMessage(uint64_t a, uint64_t b, const std::string& serverMsg);
  void setRambleNeverComplete(bool never);
  size_t rambleRequestCount() const;
  // "im_open_msg.msg_remove": the keys received, in order.
  std::vector<RemovedKey> removedKeys() const;
  // "Recentcontact.Get_PB": each user's recent conversations, newest first,
  // up to the request's count, with the status "OK" in the reply trailer.
  // An accepted one-to-one send becomes the newest entry of both users
  // (an earlier entry of the pair goes); a conversation set here replaces
  // its earlier entry and becomes the newest.
  void setRecentContact(uint64_t userTinyId, const RecentContact& contact);
  // Later replies carry this trailer and no conversations (status "OK"
  // answers normally again).
  void setRecentContactGetFailure(const std::string& status, uint64_t code,
                                  const std::string& info, const std::string& display);
  std::vector<RecentContactRequest> recentContactRequests() const;
  // --- profiles, friends and friend groups -------------------------------
  // "Profile.PortraitSet_PB", "Profile.PortraitGet_PB",
  // "Sns.FriendGetList_PB", "Sns.FriendUpdate_PB" and the four "Sns.Group*"
  // commands answer from the relation records (ImServerRelations.cpp). A
  // request whose field 1 is not the tiny id of its frame's account is
  // refused.
  void setRelationRecord(uint64_t tinyId, const RelationRecord& record);
  RelationRecord relationRecord(uint64_t tinyId) const;
  // Makes the two accounts friends of each other (no remark).
  void makeFriends(uint64_t a, uint64_t b);
  // Later replies of `command` carry this trailer instead of an answer
  // (status "OK" answers normally again).
  void setRelationFailure(const std::string& command, const std::string& status, uint64_t code,
                          const std::string& info, const std::string& display);
  // Later replies of `command` are bytes that do not parse.
  void setRelationGarbled(const std::string& command, bool garbled);
  // "Sns.FriendGetAll_PB" answers the friends in tiny-id order, this many
  // a page (100 at first), with the record's timestamp and sequence: a
  // request at timestamp 0 gets the whole list, one at the record's
  // timestamp and sequence no friends (nothing changed), any other
  // position "GetAll_Type_YES" (ask for the whole list). While `getAll`
  // is set, every request at a non-zero position gets "GetAll_Type_YES".
  // "Sns.FriendCheck_PB" answers each user's relation text from the two
  // records ("CheckResult_Type_BothWay", "..._AWithB", "..._BWithA",
  // "..._NoRelation"; one direction only for "CheckResult_Type_Singal").
  void setFriendPageSize(size_t size);
  void setFriendListGetAll(bool getAll);
  // "Sns.FriendAdd_PB" follows the target's "Tag_Profile_IM_AllowType"
  // ("AllowType_Type_AllowAny" when unset: friends at once;
  // "AllowType_Type_NeedConfirm": a request the target keeps;
  // "AllowType_Type_DenyAny", or the requester on the target's black list:
  // refused), "Sns.FriendDelete_PB" ("Delete_Type_Both" both sides, else
  // the requester's), "Sns.FriendResponse_PB" (agree: the requester gets
  // the friend; "Response_Action_AgreeAndAdd": both; reject: the request
  // goes), "Sns.BlackListAdd_PB" (also ends the friendship both ways),
  // "Sns.BlackListDelete_PB" and "Sns.BlackListGet_PB" (pages from the
  // request's start index and size; next index 0 after the last). Each
  // change goes to the accounts it concerns as a relation notice (sub type
  // 0x20; "Profile.PortraitSet_PB" sends a profile notice, sub type 0x21,
  // to the account's friends): pushed to their connections and kept in
  // their offline queues. "Sns.PendencyGet_PB" and "Sns.FutureFriendGet_PB"
  // answer an account's requests received and sent, recommendations and
  // decisions, newest first, a page of the request's size (0: all), with
  // the lists' sequences, latest times and unread counts (entries newer
  // than the report time stamps "Sns.PendencyReport_PB" and
  // "Sns.RecommendReport_PB" keep); the three deletions remove entries
  // (result 30009 for one not listed); "Profile.SearchByNick_PB" finds
  // the accounts whose nickname is the text, in tiny-id order, with their
  // profile tags. "Sns.FriendGetList_PB" for the account itself answers
  // its own profile tags.
  // --- groups and their members -------------------------------------------
  // "group_open_svc.destroy_group" (the owner only), ".delete_group_member"
  // (the owner only), ".invite_join_group_member" (a member only; result 0
  // joined, 2 already a member, 3 unknown account), ".apply_join_group",
  // ".quit_group" (a member only) and ".get_group_info" sub-command 2 (a
  // member only; pages of `groupPageSize` members, the next cursor the
  // position of the page after, 0 after the last) answer from these
  // records; a group send to a kept group from one of its members is
  // pushed as a 0x234 message to every other member. Also answered from
  // them: ".create_group" (a new id "@TGS#<n>" unless the request names
  // one, 10025 for a taken one; the creator is the owner, role 400, the
  // named members join with their role or 200),
  // "group_open_tcp_svc.get_group_list" (the account's groups with the
  // fields the filter names; an account in no group gets an empty list),
  // ".get_group_info" sub-command 9 (the next message sequence and the
  // member's read sequence), ".get_group_public_info" sub-command 1 (any
  // group; an unknown id is an item with error 10010) and sub-command 2
  // (the groups whose name holds the text, by page; an empty text finds
  // every "Public" group; those marked "UnSearchability" never),
  // ".handle_apply_join_group_request" (the owner accepts or refuses an
  // applicant), ".handle_invite_join_group_request" (the invitee accepts
  // or refuses), ".modify_group_base_info" (a member), ".change_group_owner"
  // (the owner, to a member) and ".modify_group_member_info" (oneself, or
  // the owner for another member).
  void setGroup(const std::string& groupId, const GroupRecord& group);
  std::optional<GroupRecord> group(const std::string& groupId) const;
  void setGroupPageSize(size_t members);
  // Later replies of `command` carry this code and text (0 clears).
  void setGroupError(const std::string& command, uint32_t code, const std::string& text);
  // Later replies of `command` are bytes that do not parse (or not).
  void setGroupGarbled(const std::string& command, bool garbled);
  // --- accounts and transfer keys ----------------------------------------
  // "openim.pbuseridtotinyid" / "openim.pbtinyidtouserid" answer from this
  // table, in request order; unknown ids are left out of the reply.
  void addAccount(const ImAccountId& account);
  // What "IMBDH.GetKeyAndIp" answers (no keys and no servers unless set).
  void setTransferKeys(const TransferKeys& keys);

  // --- login transfers ("nalvo64.trans_emp" and its test variant) -----
  // The envelope is read, its body deciphered (key agreement: under the
  // share key agreed with the client's public key; plain: under the key it
  // carries), recorded, and handed to the handler of its inner command.
  // Commands without a handler are answered kTransferNoHandler; envelopes
  // that do not read or decipher kTransferBadEnvelope, with no body.
  static constexpr uint32_t kTransferNoHandler = 1;
  static constexpr uint32_t kTransferBadEnvelope = 2;
  // The ticket exchange (OIDB 0xa0b, service type 2) is answered built in
  // unless a test sets its own handler: a user signature registered for
  // (appid, identifier) gets the identifier's uin, a TGT, and a D2 ticket
  // with its session key from the ticket table above; an unknown identifier
  // or another signature is answered with OIDB result kExchangeBadUserSig.
  // `uin` 0 gives the identifier the next free uin (from 20001).
  static constexpr uint32_t kExchangeBadUserSig = 70001;
  void addUserSig(uint32_t appid, const std::string& identifier, const std::string& userSig,
                  uint64_t uin = 0);
  // What the last exchange of the uin issued (tgt, d2, d2Key).
  std::optional<IssuedLogin> issuedExchange(uint64_t uin) const;
  void setTransferHandler(uint32_t innerCommand, TransferHandler handler);
  std::vector<TransferRecord> transferRecords() const;
  // The access point's key-agreement public key: 49 bytes, uncompressed,
  // on secp192k1 (the server set's "loginServicePublicKey"); empty when
  // the server set has no pair.
  std::string loginServicePublicKey() const;

  // --- the account service's registration (transfer role 5513) ----------
  // Built in unless a test sets its own handler for a command: SMS and
  // password registration of a phone without an account (0x21, 0x31 and
  // their steps), password reset of a phone with one (0x40 ...), string
  // accounts (0x61, 0x66), guests (0x76: a new sign-in account named
  // kGuestIdPrefix and its uin, signing in with the digest it sent; the
  // uin is answered as the salt). Codes go out through the SMS service below
  // (setSmsCode, setSmsIntervals, sentSmsCodes); each good step answers a
  // new session token; a verify step answers the account's uin as the
  // salt; a commit files the password key it carried and adds the account
  // to the sign-in accounts (a reset replaces its password), with a
  // password that no sign-in matches: the service holds only the key.
  // A commit without a token is read under the server set's
  // "registerFallbackKey". Reply codes besides 0:
  static constexpr uint8_t kRegisterRefused = 3;    // phone or name taken, or no such account
  static constexpr uint8_t kRegisterWrongCode = 4;  // wrong or expired code
  static constexpr uint8_t kRegisterNoSession = 5;  // unknown token, step out of order, unreadable
  // Guests registered with 0x76 are named by this and their uin.
  static constexpr const char* kGuestIdPrefix = "guest";
  std::optional<RegisteredAccount> registeredAccount(const std::string& account) const;

  // --- outside (open) accounts --------------------------------------------
  // Built in unless a test sets its own handler: OIDB 0xa0b of service type
  // 1 signs a known open account with its access token in (kOpenBadToken
  // otherwise, or while it is bound to no identifier) with the tickets of
  // the exchange and the identifier; 0x601 binds a known open account to
  // an identifier whose user signature is registered (kExchangeBadUserSig
  // for another signature, kOpenHasBind when bound to another identifier);
  // 0x602 answers one entry, query result 0 for a bound open id and 1
  // otherwise; 0x483 trades a known code for its token (kOpenBadToken with
  // an empty error text otherwise).
  static constexpr uint32_t kOpenBadToken = 70017;
  static constexpr uint32_t kOpenHasBind = 70216;
  void addOpenAccount(const OpenAccount& account);
  std::optional<OpenAccount> openAccount(const std::string& openId) const;
  void addAccessCode(const AccessCode& code);
  // Later replies of the OIDB command carry this result (and, for 0x483,
  // this error text) and no body; result 0 answers normally again.
  void setOpenResult(uint32_t command, uint32_t result, const std::string& errorText = "");

  // --- the internal bridge ------------------------------------------------
  // "openim.pbvideoapp", "im_open_msg.sharp", "openim.videoinvitaion" and
  // "AVQualityReportSvc.C2S" answer this (success, empty reply, unless
  // set); an invitation's success lists every receiver with result 0.
  void setBridgeAnswer(const std::string& command, BridgeAnswer answer);
  // "openim.pbvideoapp" with no scripted answer: the request's
  // `bytes_req_body` goes to `relay`, whose bytes return in `bytes_rsp_body`
  // with code 0 (empty function: the default answer again). The local
  // server set and tests connect an AV room server here. Only a signed-in
  // connection (a frame under the session key of a ticket issued to its
  // account) is answered, otherwise kRelayRefusedSignedOut, scripted or
  // not; a packet relayed must name the account's own tiny id (bytes 12
  // to 19), otherwise kRelayRefusedOtherAccount. Both answer no reply.
  static constexpr uint32_t kRelayRefusedSignedOut = 70120;
  static constexpr uint32_t kRelayRefusedOtherAccount = 70121;
  void setVideoAppRelay(std::function<std::string(const std::string&)> relay);
  // "openim.pbvideoinfo": the relay answers `relay` (its code and message;
  // its reply, when set, instead of the packet below) and otherwise wraps
  // the multi-video reply packet. Until one is set every operation gets
  // its own answer: a stream start a new channel id and one play address
  // (the options' playUrlFormat with the AV room id), a stream stop and a
  // recording start or stop success.
  void setMultiVideoAnswer(MultiVideoAnswer answer, BridgeAnswer relay = {});
  static constexpr const char* kLocalPlayUrlFormat = kDefaultPlayUrlFormat;
  static constexpr uint64_t kFirstChannelId = 9001;
  std::vector<MultiVideoRequest> multiVideoRequests() const;
  // The speed test's plan and report answers of "openim.pbvideoinfo" (by
  // default a plan without machines, and 0 for every report).
  void setSpeedTestAnswer(SpeedTestAnswer answer);
  // "RuzurERAre.rarizar": the reply data as given (the body behind its
  // length prefix unless set).
  void setMultiVideoConfigReply(std::string data);

  // "im_open_push.msg_push" with a serialised server message and an ack
  // cookie, to the account's TCP connections (all when empty); with
  // `noAck` the push asks for no acknowledgement (field 4 = 1).
  size_t pushMessage(const std::string& serverMsg, const std::string& ackCookie,
                     const std::string& account = "", bool noAck = false);

  // --- status and pass-through commands -----------------------------------
  // "im_open_status.stat_settoken", "stat_set_pushsound",
  // "stat_get_pushsound", "stat_background" and "stat_foreground": the
  // bodies received for the command (without their length prefix), in order.
  std::vector<std::string> statusBodies(const std::string& command) const;
  // Replies to the command carry this result code and text (0 clears).
  void setStatusError(const std::string& command, uint32_t code, const std::string& text);
  // What "stat_get_pushsound" answers: the configuration the last
  // "stat_set_pushsound" carried, or this one once set; none leaves the
  // field out.
  void setPushSoundConfig(std::optional<PushSoundConfig> config);
  // "imopen_passthrough.callback" and "imopen_passthrough.callback_emp"
  // answer the request's bytes back behind their length, or these reply
  // data (raw, as they go out) once set.
  void setPassthroughReply(const std::string& command, std::optional<std::string> data);

  // --- log store ----------------------------------------------------------
  // The HTTP listener also serves the log store's upload path. It checks the
  // content type, recomputes the authorization from "im.logUpload.*" of the
  // build settings as they were at start, and keeps every upload, refused
  // ones included.
  std::vector<LogStoreUpload> logUploads() const;

  // --- sign-in service ("nalvo64.login", "nalvo64.login_test") -------------
  // Each step of docs/wire/login.md is answered from the account table; D2
  // tickets go into the ticket table above, so frames of the signed-in uin
  // decrypt under the D2 key. A DropReply fault on the command makes the
  // service keep silent.
  void addLoginAccount(const LoginAccount& account);
  // The code every later SMS to the phone carries (unset: six random digits).
  void setSmsCode(const std::string& phone, const std::string& code);
  // What SMS replies announce: seconds until a new code may be asked and
  // until the code expires (60 and 300 unless set); a check after the
  // expiry is answered as if no code had been sent.
  void setSmsIntervals(uint32_t reaskSeconds, uint32_t expirySeconds);
  // The SMS codes sent, as (phone, code), in order.
  std::vector<std::pair<std::string, std::string>> sentSmsCodes() const;
  std::vector<LoginRequestRecord> loginRequests() const;
  std::optional<IssuedLogin> issuedLogin(uint64_t uin) const;

  // --- faults -------------------------------------------------------------
  void addFault(Fault fault);
  void clearFaults();
  // While set, the TCP listener is closed (connects are refused) and open
  // TCP connections are dropped; HTTP keeps serving.
  void setRefuseTcp(bool refuse);
  // Resets every open connection (TCP and HTTP).
  void resetConnections();

  // --- pushes -------------------------------------------------------------
  // Sends a push on every TCP connection that has carried a request of the
  // account (every TCP connection when `account` is empty) and answers how
  // many received it. Pushes carry sequence numbers no request used.
  size_t push(const std::string& command, const std::string& data,
              const std::string& account = "");
  // "SSO.HelloPush" with `data`; the client echoes it.
  size_t sendHelloPush(const std::string& data, const std::string& account = "");
  // "ConfigPushSvc.PushReq": the server lists behind their length prefix.
  size_t pushServerList(const std::string& account = "");
  size_t pushForceOffline(const std::string& account);
  size_t pushQueryHb(const std::string& account);
  std::vector<SsoPushRecord> sentPushes() const;

  // --- records ------------------------------------------------------------
  std::vector<SsoRequestRecord> requests() const;
  size_t requestCount() const;
  void clearRequests();
  // The first request with `command` (any, when empty) whose index is at
  // least `fromIndex`; waits up to `limit` (real time) for it.
  std::optional<SsoRequestRecord> waitForRequest(const std::string& command, size_t fromIndex,
                                                 std::chrono::milliseconds limit);
  // Connections accepted so far (those closed over the limit included),
  // open now, and closed for a bad frame.
  uint64_t connectionsAccepted() const;
  size_t openConnections() const;
  uint64_t badFrames() const;
  // Bytes held now for frames and HTTP requests that have come in part.
  size_t bufferedInput() const;
  // The server's own log lines (bad frames, unknown commands, faults).
  std::vector<std::string> logLines() const;

  // The server lists this server hands out (TCP first, then HTTP).
  std::vector<ServerAddress> tcpList() const;
  std::vector<ServerAddress> httpList() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testnet
