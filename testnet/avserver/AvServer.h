// AvServer: the loopback AV room server of the local test network.
//
// One libuv loop thread on 127.0.0.1 serves three sockets (each a given
// port or an ephemeral one): the room channel over TCP, where frames are cut
// by their own length (0x02 frames by the u16 at byte 1, 0x28 frames by
// their head and body lengths plus 10), the room channel over UDP and the OC
// path, both one frame per datagram. Room requests are admitted by the room
// signature that the enter-room application command hands out; later frames
// must come from an admitted member of their room. Commands are answered,
// media frames relayed to the room's other members (with a resend history
// for the reliable-UDP requests), member changes pushed, probes of the OC
// path answered with the prober's address. docs/wire/av-room.md gives the
// server's own choices (signature, room numbers, AV state bytes, answers).
//
// Every frame in and out is recorded for tests to read and wait for; faults
// can be seeded per client and direction (loss, reordering, jitter, delay,
// unanswered first tries, delayed, duplicated or misaddressed replies,
// dropped TCP, refused port). Malformed input is dropped and counted; a
// broken TCP frame closes only its connection. Used by the tests and by the
// host's local server set; the IM access point reaches the application
// commands through its video-app relay hook.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testnet {

// Sub-commands the server serves (requests, their replies, pushes).
inline constexpr uint16_t kAvRoomRequest = 0x09;
inline constexpr uint16_t kAvRoomReply = 0x0A;
inline constexpr uint16_t kAvFetchAll = 0x0B;
inline constexpr uint16_t kAvFetchAllReply = 0x0C;
inline constexpr uint16_t kAvQuit = 0x11;
inline constexpr uint16_t kAvQuitReply = 0x12;
inline constexpr uint16_t kAvHello = 0x15;
inline constexpr uint16_t kAvHelloReply = 0x16;
inline constexpr uint16_t kAvStreamUp = 0x17;
inline constexpr uint16_t kAvStreamDown = 0x18;
inline constexpr uint16_t kAvRequestView = 0x13;
inline constexpr uint16_t kAvRequestViewReply = 0x14;
inline constexpr uint16_t kAvMemberPush = 0x19;
inline constexpr uint16_t kAvPartPush = 0x23;
inline constexpr uint16_t kAvPartPushReply = 0x24;
inline constexpr uint16_t kAvChangeState = 0x25;
inline constexpr uint16_t kAvChangeStateReply = 0x26;
inline constexpr uint16_t kAvBanPush = 0x29;
inline constexpr uint16_t kAvModifyOption = 0x2B;
inline constexpr uint16_t kAvModifyOptionReply = 0x2C;
inline constexpr uint16_t kAvVideoMembersPush = 0x4F;
inline constexpr uint16_t kAvSecurityPush = 0x60;
inline constexpr uint16_t kAvSecurityPushReply = 0x61;
inline constexpr uint16_t kAvKickOutPush = 0x62;
inline constexpr uint16_t kAvKickOutPushReply = 0x63;
inline constexpr uint16_t kAvOcReport = 0x51;
inline constexpr uint16_t kAvOcReportReply = 0x52;
inline constexpr uint16_t kAvEmbedPush = 0x64;
inline constexpr uint16_t kAvWorkMode = 0x6B;
inline constexpr uint16_t kAvWorkModeReply = 0x6C;
inline constexpr uint16_t kAvOcNotifyPush = 0x6D;
inline constexpr uint16_t kAvEmbedCmd = 0x73;
inline constexpr uint16_t kAvEmbedCmdReply = 0x74;
inline constexpr uint16_t kAvMicGet = 0x75;
inline constexpr uint16_t kAvMicGetReply = 0x76;
inline constexpr uint16_t kAvMicDataPush = 0x79;
inline constexpr uint16_t kAvMicDataPushReply = 0x80;
inline constexpr uint16_t kAvShareRight = 0x7B;
inline constexpr uint16_t kAvShareRightReply = 0x7C;
inline constexpr uint16_t kAvShareRelease = 0x7D;
inline constexpr uint16_t kAvShareReleaseReply = 0x7E;
inline constexpr uint16_t kAvModifyGAdmin = 0x71;
inline constexpr uint16_t kAvModifyGAdminReply = 0x72;
inline constexpr uint16_t kAvMicChange = 0x77;
inline constexpr uint16_t kAvMicChangeReply = 0x78;
inline constexpr uint16_t kAvChangeAbility = 0xB9;
inline constexpr uint16_t kAvChangeAbilityReply = 0xBA;
inline constexpr uint16_t kAvUdtData = 0xA1;
inline constexpr uint16_t kAvUdtAck = 0xA2;
inline constexpr uint16_t kAvUdtDataIn = 0xA4;
inline constexpr uint16_t kAvUdtRequest = 0xA5;
inline constexpr uint16_t kAvUdtResend = 0xA8;
inline constexpr uint16_t kAvUdtV2 = 0x100;  // added to each reliable-UDP sub-command
inline constexpr uint16_t kAvPbRoomRequest = 0x109;
inline constexpr uint16_t kAvPbRoomReply = 0x10A;
inline constexpr uint16_t kAvPbAccept = 0x10D;
inline constexpr uint16_t kAvPbAcceptReply = 0x10E;
inline constexpr uint16_t kAvPbHello = 0x115;
inline constexpr uint16_t kAvPbHelloReply = 0x116;
inline constexpr uint16_t kAvSelectAbilityPush = 0x11B;
inline constexpr uint16_t kAvSelectAbilityReply = 0x11C;
inline constexpr uint16_t kAvPbChangeAbility = 0x1B9;
inline constexpr uint16_t kAvPbChangeAbilityReply = 0x1BA;
inline constexpr uint16_t kAvOcProbe = 0x0101;
inline constexpr uint16_t kAvOcAnswer = 0x0102;

// Result codes of refused requests (the reply frame's result).
inline constexpr uint32_t kAvRefusedSignature = 1001;    // key is not one the server gave the user
inline constexpr uint32_t kAvRefusedNotMember = 1002;    // user or room word not admitted
inline constexpr uint32_t kAvRefusedCommand = 1003;      // a sub-command the server does not serve
// The application commands' result for a packet that does not read.
inline constexpr uint32_t kAvAppRefusedPacket = 1101;
inline constexpr uint32_t kAvAppRefusedCommand = 1102;

// The member's state byte on joining: audio only.
inline constexpr uint8_t kAvJoinFlag = 0x02;

enum class AvEntry { Tcp, Udp };
enum class AvLink { Tcp, Udp, Oc };
enum class AvDirection { ToServer, ToClient };

// When the server turns reliable UDP on. The switch is a push to a member:
// the ability selection 0x11B holding only its network controls, which
// turn the member's sender to reliable UDP with the quickest request timing
// a push may set (docs/wire/av-room.md). A client cannot be switched back,
// and its receiver plays reliable-UDP data (data-in) at a fixed 500 ms
// delay, against some 160 ms on plain stream frames.
//  - Never: nothing is pushed; streams stay plain.
//  - Always: every member is pushed once it is in the room (its first
//    hello, 0x15 or 0x115, answered), and every listener gets reliable-UDP
//    data as data-in.
//  - OnLoss: only sustained loss switches, and only the direction that
//    needs it. Each hello closes a report period of its member: its
//    downlink loss is what the server sent it in the period and the hello
//    says it did not receive (the lesser of expected less received, and
//    sent less received: gaps that came from the sender's uplink are not
//    the listener's); its uplink loss is the gaps in its own stream
//    sequence (0x17 and reliable-UDP data) as the server read it. A period
//    is lossy at kAvLossPercent or more of at least kAvLossLeastPackets;
//    kAvLossReports lossy periods in a row switch. A listener whose
//    downlink switches is pushed, with every other member that sends
//    media, and from then on gets reliable-UDP data as data-in; a member
//    whose uplink switches is pushed alone. Every other listener gets a
//    switched sender's media as plain stream frames 0x18 built from the
//    data's head, so its delay stays that of the plain path.
enum class AvReliableUdp { Never, Always, OnLoss };
inline constexpr uint32_t kAvLossPercent = 3;
inline constexpr uint32_t kAvLossLeastPackets = 25;
// A burst shorter than one period (2 s) touches at most two periods in a
// row, so no single burst switches.
inline constexpr uint32_t kAvLossReports = 3;

struct AvServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t tcpPort = 0;  // 0: ephemeral
  uint16_t udpPort = 0;
  uint16_t ocPort = 0;
  // The signature secret; empty takes the build setting "avRoomSecret".
  std::string secret;
  // Bounds of what clients can make the server hold.
  size_t maxConnections = 64;
  size_t maxFrameBytes = 65535 + 10;
  size_t maxRecords = 4096;
  size_t maxRecordBytes = 16u << 20;  // frame bytes the records hold together
  size_t resendHistory = 1024;  // relayed reliable-UDP packets kept per room
  // When the server switches its members to reliable UDP (below).
  AvReliableUdp reliableUdp = AvReliableUdp::Never;
};

// The request timing that push sets (milliseconds): the first re-get of a
// gap and the request pass, the receiver's floors for pushed values.
inline constexpr uint32_t kAvPushedFirstReGetMs = 200;
inline constexpr uint32_t kAvPushedRequestIntervalMs = 100;

// One frame the server read or wrote.
struct AvFrameRecord {
  uint64_t index = 0;
  AvLink link = AvLink::Tcp;
  AvDirection direction = AvDirection::ToServer;
  uint64_t clientId = 0;  // TCP connection or UDP peer, from 1
  uint8_t kind = 0;       // first byte
  uint16_t subCmd = 0;
  uint32_t seq = 0;
  uint64_t uin = 0;       // the frame's user id (sender, or the addressee of a push)
  uint32_t roomId = 0;
  uint32_t result = 0;    // replies the server wrote
  std::string bytes;
  // When the server read the frame or decided to write it (the steady
  // clock's nanoseconds: CLOCK_MONOTONIC, the same in every process).
  int64_t monoNs = 0;
};

// The media a stream or reliable-UDP data frame carries (0x17, 0x18; 0xA1,
// 0xA4, 0xA8 and their version-2 forms): the bytes its sender handed its
// command processor, led by the sender's u32 counter and the media type.
// None for any other frame.
std::optional<std::string> streamMedia(const AvFrameRecord& frame);

struct AvMember {
  uint64_t uin = 0;
  uint8_t cFlag = 0;
  uint8_t clientType = 0;
};

// Faults of one client (by user id; 0: every client) in one direction.
// Loss, reordering, jitter and delay act on frames; their decisions come
// from a generator seeded with `seed` and the user id, one draw per frame in
// the order the frames pass, so one seed makes the same decisions each run.
struct AvFaults {
  uint64_t seed = 1;
  double lossPercent = 0;
  double reorderPercent = 0;  // a frame held back behind the next one
  uint32_t delayMs = 0;
  uint32_t jitterMs = 0;      // added delay, drawn in 0 .. jitterMs
  // Requests (ToServer): the first N of each sub-command get no answer.
  uint32_t unansweredFirst = 0;
  // Replies (ToClient): sent twice, or with the user id plus one.
  bool duplicateReplies = false;
  bool misaddressReplies = false;
  // Chosen losses on top of the drawn ones: each entry (sub-command, head
  // sequence) loses the next frame it names, once; an entry given twice
  // loses two. A resend has its own sub-command (0xA8, 0x1A8).
  std::multiset<std::pair<uint16_t, uint32_t>> lose;
  // The sub-commands these faults act on; empty: every frame. Other
  // frames pass untouched, draw nothing and are not listed in `fates()`.
  std::set<uint16_t> subCmds;
};

// What the faults did to one frame, in order.
struct AvFate {
  uint64_t uin = 0;
  AvDirection direction = AvDirection::ToServer;
  uint16_t subCmd = 0;
  uint32_t seq = 0;
  bool dropped = false;
  bool reordered = false;
  uint32_t delayMs = 0;
};

// A scripted answer to every request of one sub-command from an admitted
// member, in place of the server's own (docs/wire/av-room.md).
struct AvScript {
  uint16_t replySubCmd = 0;  // 0: the request's sub-command + 1
  uint32_t result = 0;       // the reply frame's result code
  std::string text;          // the reply's return text, UTF-8
  std::string body;
  // Set above the low 16 bits of the reply's sequence (the request's
  // sequence is 16 bits wide).
  uint16_t seqHigh = 0;
};

// How a frame goes out as the parts of one multi-part push 0x23.
struct AvPartCut {
  size_t partBytes = 64;  // data bytes per part, 1 .. kAvPartBytesMax
  // The parts in the order they are sent, numbered from 1, repeats
  // allowed; empty sends 1 .. n in turn.
  std::vector<uint16_t> order;
};
inline constexpr size_t kAvPartBytesMax = 65000;

// The values of the protobuf hello's reply (LostDataUploadRes fields 1, 3
// and 6, and the number of field 4 entries); its field 2 is the key of
// setHelloAnswer when that is not empty. Without `uplink` field 1 carries
// the uplink loss the server measured, as the binary hello's does.
struct AvPbHelloAnswer {
  std::optional<uint32_t> uplink;
  uint32_t second = 0;
  uint32_t reportEntries = 1;
  uint32_t serverValue = 0;
  // False: the reply's body lacks the LostDataUploadRes.
  bool withUpload = true;
};

struct AvCounters {
  uint64_t malformed = 0;      // unknown kind, short or broken frame, reply to no push
  uint64_t refused = 0;        // frames of users or rooms not admitted
  uint64_t dropped = 0;        // frames lost by a fault
  uint64_t closedTcp = 0;      // connections closed for a broken frame
};

class AvServer {
 public:
  AvServer();
  ~AvServer();
  AvServer(const AvServer&) = delete;
  AvServer& operator=(const AvServer&) = delete;

  bool start(const AvServerOptions& options = {}, std::string* error = nullptr);
  void stop();
  bool isRunning() const;
  uint16_t tcpPort() const;
  uint16_t udpPort() const;
  uint16_t ocPort() const;
  const AvServerOptions& options() const;

  // The signature that admits `tinyId` to the room numbered `relationId`
  // under `secret` (docs/wire/av-room.md).
  static std::string roomSignature(const std::string& secret, uint64_t tinyId, uint32_t relationId);
  std::string signatureFor(uint64_t tinyId, uint32_t relationId) const;

  // --- application commands (over the IM relay) ---------------------------
  // One request packet in, its reply packet out: 0x01 enter room answers the
  // signature and the server list, 0xE0 change authority its reply body.
  std::string appCommand(const std::string& request);
  // The entries the enter-room answer lists, in order (default: TCP only).
  void setServerList(std::vector<AvEntry> entries);

  // --- answers --------------------------------------------------------------
  // Both hellos answer with `key` (a new room ticket) when it is not empty;
  // the binary hello with `uplinkLoss` when one is given. Without one a
  // hello carries the uplink loss the server measured of its member in the
  // report period the hello closes: the gaps in the member's own stream
  // sequence (0x17 and reliable-UDP data) as the server read it, in
  // 0.01 % units (0 for a period with no media). A member handed the key
  // may carry it, as well as its signature, in its later commands.
  void setHelloAnswer(std::optional<uint16_t> uplinkLoss, std::string key);
  void setPbHelloAnswer(AvPbHelloAnswer answer);
  void setChangeStateResult(uint32_t result);
  // The values the mic data read 0x75 answers for items 2 to 5 (default 0).
  void setMicItems(uint32_t item2, uint32_t item3, uint8_t item4, uint8_t item5);
  // The negotiation result the protobuf ability change answers with (its
  // video limit's first value); none leaves the result out, and without
  // `withChangeReply` the answer holds no change-ability reply at all.
  void setAbilityResult(std::optional<uint32_t> value, bool withChangeReply = true);

  // The result code of the full member list's reply (0x0C; default 0).
  void setFetchAllResult(uint32_t result);
  // Every later frame to `uin`, reply or push, goes out as the parts of
  // one multi-part push (each part is its own push, answered with 0x24);
  // clearPartCut sends whole frames again.
  void setPartCut(uint64_t uin, AvPartCut cut);
  void clearPartCut(uint64_t uin);

  // Answers every later request of `subCmd` with `script`; clearScripts
  // gives every sub-command its own answer back.
  void setScript(uint16_t subCmd, AvScript script);
  void clearScripts();

  // --- pushes on demand -----------------------------------------------------
  // A push frame (kind 0x02) or protobuf push (0x28, e.g. 0x11B, 0x31F) to
  // an admitted member, over the link it came on; false when unknown.
  bool push(uint64_t uin, uint16_t subCmd, const std::string& body);
  bool pushPb(uint64_t uin, uint16_t subCmd, const std::string& body);
  // A ban notice 0x29 to `uin` about `bannedUin`.
  bool pushBan(uint64_t uin, uint8_t type, uint64_t bannedUin, uint32_t time, uint32_t remainTime,
               uint32_t reserve);
  // `message` as it stands (any bytes) as the parts of one multi-part push
  // to `uin`, under the next message sequence; false when unknown.
  bool pushParts(uint64_t uin, const std::string& message, const AvPartCut& cut);
  // The security push 0x60: three flag bytes, a text and a value.
  bool pushSecuritySet(uint64_t uin, uint8_t flag1, uint8_t flag2, uint8_t flag3, const std::string& text,
                       uint32_t value);
  // The kick-out 0x62 to `uin` with its client type (the other words 0);
  // the member stays in the room until it quits.
  bool pushKickOut(uint64_t uin, uint8_t clientType);
  // One push (one sequence) written `copies` times.
  bool pushRepeated(uint64_t uin, uint16_t subCmd, const std::string& body, int copies);
  // Any bytes, as they stand, to an admitted member over the link it came
  // on (recorded, through its faults); false when unknown.
  bool sendRaw(uint64_t uin, const std::string& frame);

  // --- faults ---------------------------------------------------------------
  void setFaults(uint64_t uin, AvDirection direction, AvFaults faults);
  void clearFaults();
  std::vector<AvFate> fates() const;
  // Closes the member's TCP connection; false when it has none.
  bool dropTcp(uint64_t uin);
  // Closes (true) or opens again (false) the TCP listener on its port.
  void setRefuseTcp(bool refuse);

  // --- records --------------------------------------------------------------
  std::vector<AvFrameRecord> frames() const;
  std::optional<AvFrameRecord> waitForFrame(const std::function<bool(const AvFrameRecord&)>& match,
                                            std::chrono::milliseconds timeout);
  std::vector<AvMember> members(uint32_t roomId) const;
  // The LostDataUploadReq of each protobuf hello taken, in order (the
  // latest maxRecords).
  std::vector<std::string> helloUploads() const;
  uint32_t updateSequence(uint32_t roomId) const;
  AvCounters counters() const;
  // Waits until `done` holds for the counters.
  bool waitForCounters(const std::function<bool(const AvCounters&)>& done,
                       std::chrono::milliseconds timeout);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace testnet
