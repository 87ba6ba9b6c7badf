// The AV room server's state, shared by its source files. Loop state
// (sockets, rooms, fault gates) is touched on the loop thread only; what
// tests read (records, counters, settings) is guarded by `mutex`.
#pragma once

#include <uv.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "testnet/LoopTasks.h"
#include "testnet/RecordLog.h"
#include "testnet/avserver/AvServer.h"

namespace testnet {

struct AvFrameBytes {
  size_t operator()(const AvFrameRecord& r) const { return r.bytes.size(); }
};

struct AvTcpConn {
  uv_tcp_t handle{};
  AvServer::Impl* server = nullptr;
  uint64_t peerId = 0;
  std::string pending;
  bool closing = false;
};

struct AvPeer {
  uint64_t id = 0;
  AvLink link = AvLink::Tcp;
  AvTcpConn* conn = nullptr;  // TCP
  sockaddr_in address{};      // UDP and OC
};

// The head fields every client frame of kind 0x02 or 0x28 carries.
struct AvHead {
  uint8_t kind = 0;
  uint32_t seq = 0;
  uint16_t subCmd = 0;
  uint64_t uin = 0;
  uint32_t roomId = 0;
  uint32_t roomWord = 0;
  std::string key;   // request frames and protobuf heads
  std::string body;  // what follows the head, without the end byte
  bool udt = false;
  bool udtV2 = false;
  // Reliable UDP: the sequence number the sender's receivers ask for again
  // (version 1: the head's sequence, repeated; version 2: the field after
  // the subtype).
  uint32_t senderSeq = 0;
  // Reliable UDP version 2: the media subtype, which numbers its packets on
  // its own.
  uint8_t subtype = 0;
};

// The numbers of one sender's stream frames that the server read in one
// report period, counted as the client counts its own (docs/wire/av-room.md):
// from the first number on, the span to the highest against the frames
// read; a period starts where the previous one ended, so a frame lost at
// the turn is counted. Late frames of the period count; those of an
// earlier period do not.
struct AvSeqWindow {
  bool started = false;
  uint32_t base = 0;  // the last number of the previous period
  uint32_t last = 0;
  uint32_t received = 0;
  void add(uint32_t seq);
  uint32_t expected() const { return last - base; }
  void restart() {
    base = last;
    received = 0;
  }
};

// What the server counted of one member in the report period its hello
// closes: the media frames it sent the member, and of the member's own
// stream the numbers expected and the frames read.
struct AvHelloPeriod {
  uint32_t sent = 0;
  uint32_t upExpected = 0;
  uint32_t upReceived = 0;
  // The uplink loss as both hello replies carry it: the lost share of the
  // stream in 0.01 % units, 0 for a period with no media.
  uint16_t uplinkLoss() const;
};

// One hello's report of the period it closes: stream packets expected and
// received (binary hello fields 5 and 6, protobuf LostDataUploadReq
// fields 6 and 5).
struct AvHelloReport {
  uint32_t expected = 0;
  uint32_t received = 0;
};

// The room's own pushes (member changes, members with video, the ability
// selection) are sent again under their sequence until answered: a lost
// one would leave the member's view of the room wrong for good.
inline constexpr int kAvPushTries = 10;
inline constexpr uint32_t kAvPushResendMs = 500;

// What the reliable-UDP policy keeps of a member for one entry: every
// admitted room request starts it again (`AvServer::Impl::enterRoom`), as
// the client starts its streams, its sender and its receiver anew.
struct AvMemberPolicy {
  // The reliable-UDP push (AvServerOptions::reliableUdp) went out for
  // this entry.
  bool reliableUdpPushed = false;
  // What the on-loss policy keeps of the member. It is pushed once it
  // wants the switch and is in the room (has said hello).
  bool saidHello = false;
  bool wantsReliableUdp = false;
  // Its own downlink switched: reliable-UDP data reaches it as data-in.
  bool dataIn = false;
  // Media frames sent to it since its last hello (first copies, before
  // the faults), and the lossy periods in a row of each direction.
  uint32_t mediaSent = 0;
  uint32_t downlinkLossy = 0;
  uint32_t uplinkLossy = 0;
  AvSeqWindow uplink;
};

struct AvRoomMember : AvMemberPolicy {
  uint8_t cFlag = kAvJoinFlag;
  uint8_t clientType = 0;
  uint64_t peerId = 0;
  // The keys this member's commands may carry: the signature it entered
  // with and every key a hello reply handed it.
  std::set<std::string> keys;
  // The members whose camera video this member asked for (its latest view
  // request), with the size asked: width, height.
  std::map<uint64_t, std::pair<uint16_t, uint16_t>> views;
  // The camera picture the last ability selection gave this member to
  // send (width, height); 0 x 0: none yet.
  std::pair<uint16_t, uint16_t> selected{0, 0};
};

struct AvResendEntry {
  uint64_t sender = 0;
  uint32_t seq = 0;
  bool v2 = false;
  uint8_t subtype = 0;  // version 2
  std::string frame;  // the data-in frame as relayed
};

struct AvRoom {
  uint32_t roomWord = 0;
  uint64_t creator = 0;  // the user whose request made the room
  uint32_t updateSeq = 0;
  std::map<uint64_t, AvRoomMember> members;
  // The keys of members that quit: a quit they send again (its reply was
  // lost) is answered as the first one was.
  std::map<uint64_t, std::set<std::string>> leftKeys;
  std::deque<AvResendEntry> history;
  // How many copies of each (sender, sequence, version, subtype) the
  // history holds: a resend of a packet already relayed goes to no plain
  // listener again.
  std::map<std::tuple<uint64_t, uint32_t, bool, uint8_t>, uint32_t> historyCopies;
};

// Fault decisions of one client and direction.
struct AvGate {
  AvFaults faults;
  std::mt19937_64 rng;
  std::map<uint16_t, uint32_t> triesSeen;
  std::string held;  // a reordered frame waiting behind the next one
  uint64_t heldPeer = 0;
  bool hasHeld = false;
};

struct AvServer::Impl {
  AvServerOptions options;
  std::string secret;
  uv_loop_t loop{};
  std::thread thread;
  LoopTasks tasks;
  bool running = false;
  uv_tcp_t* tcpListener = nullptr;
  uv_udp_t* udp = nullptr;
  uv_udp_t* oc = nullptr;
  uint16_t tcpPort = 0, udpPort = 0, ocPort = 0;

  // Loop state.
  std::map<uint64_t, AvPeer> peers;
  std::map<std::string, uint64_t> udpPeers;  // "link:addr:port" -> peer id
  uint64_t nextPeer = 1;
  std::map<uint32_t, AvRoom> rooms;
  std::map<std::pair<uint64_t, AvDirection>, AvGate> gates;
  std::map<std::pair<uint64_t, uint32_t>, uint16_t> openPushes;  // (uin, seq) -> push sub
  uint32_t nextPushSeq = 1;
  uint32_t nextPartMessage = 1;
  std::set<uv_timer_t*> timers;

  // Guarded by `mutex`.
  mutable std::mutex mutex;
  std::condition_variable changed;
  RecordLog<AvFrameRecord, AvFrameBytes> records;
  uint64_t nextRecord = 0;
  AvCounters counters;
  std::vector<AvFate> fateLog;
  std::vector<AvEntry> serverList{AvEntry::Tcp};
  std::optional<uint16_t> helloLoss;
  std::string helloKey;
  AvPbHelloAnswer pbHelloAnswer;
  std::deque<std::string> helloUploads;
  uint32_t changeStateResult = 0;
  uint32_t micItem2 = 0;
  uint32_t micItem3 = 0;
  uint8_t micItem4 = 0;
  uint8_t micItem5 = 0;
  std::optional<uint32_t> abilityResult;
  bool abilityChangeReply = true;
  std::map<std::pair<uint64_t, AvDirection>, AvFaults> faultSettings;
  std::map<uint16_t, AvScript> scripts;
  uint32_t fetchAllResult = 0;
  std::map<uint64_t, AvPartCut> partCuts;

  void log(const std::string& text);
  void record(AvFrameRecord r);
  void count(uint64_t AvCounters::*field);

  // Sockets (AvServer.cpp).
  uv_tcp_t* listenTcp(uint16_t port, uint16_t* bound, std::string* error);
  uv_udp_t* bindUdp(uint16_t port, uint16_t* bound, AvLink link, std::string* error);
  void accept(uv_stream_t* listener);
  void onTcpRead(AvTcpConn* conn, ssize_t n, const uv_buf_t* buf);
  void onDatagram(AvLink link, const sockaddr* from, std::string bytes);
  void closeConn(AvTcpConn* conn);
  uint64_t udpPeer(AvLink link, const sockaddr_in& from);
  void writeRaw(uint64_t peerId, const std::string& frame);
  // Sends through the client's ToClient faults.
  void sendTo(uint64_t peerId, uint64_t uin, const std::string& frame, bool reply);
  void after(uint32_t ms, std::function<void()> fn);
  // Sends the frame a reordering fault holds back for `uin`, if any.
  void flushHeld(uint64_t uin);
  // The gate of the client's faults in `direction` when they act on
  // `subCmd`; null when none do.
  AvGate* gate(uint64_t uin, AvDirection direction, uint16_t subCmd);
  static AvFate drawFate(AvGate& g, uint64_t uin, AvDirection direction, uint16_t subCmd, uint32_t seq);

  // Frames (AvServerRoom.cpp).
  void onFrame(uint64_t peerId, AvLink link, const std::string& frame);
  void handle(uint64_t peerId, AvLink link, const AvHead& head, const std::string& frame);
  void onOc(uint64_t peerId, const std::string& frame);
  void reply(uint64_t peerId, const AvHead& head, uint16_t subCmd, uint32_t result,
             const std::string& body);
  // A push frame, or with `pb` a protobuf push (0x28 frame); with
  // `untilAnswered` sent again as `sendUntilAnswered` says.
  void pushTo(uint32_t roomId, uint64_t uin, uint16_t subCmd, const std::string& body, bool pb = false,
              bool untilAnswered = false);
  void memberChange(uint32_t roomId, uint64_t uin, uint16_t changeType, uint8_t cFlag,
                    uint8_t clientType);
  void videoMembers(uint32_t roomId, uint64_t except);
  // Pushes the ability selection 0x11B to every member of the room whose
  // wanted camera picture (the largest any viewer asks of it) changed to
  // another size; nobody viewing pushes nothing.
  void selectAbilities(uint32_t roomId);
  // Sends the open push `seq` to the member and again every
  // kAvPushResendMs, up to `tries` times, until the member answers it or
  // leaves, or `current` (when given) no longer holds for the member.
  void sendUntilAnswered(uint32_t roomId, uint64_t uin, uint32_t seq, const std::string& frame, int tries,
                         std::function<bool(const AvRoomMember&)> current = {});
  // The reliable-UDP push to a member that is in the room, once per entry.
  // It goes only after the member's first hello: a client says hello only
  // once it is in the room, and drops a push that comes before (and a
  // push sent again under the same sequence after that).
  void pushReliableUdp(uint32_t roomId, uint64_t uin);
  // A hello of `uin` read (AvServerPolicy.cpp): closes the member's report
  // period, whatever the mode, before the hello is answered (its reply
  // carries the period's uplink loss); zeros for a user not in the room.
  AvHelloPeriod closePeriod(uint32_t roomId, uint64_t uin);
  // The hello answered: the policy's turn at the end of the period;
  // `report` is what the hello says, none when it says nothing readable.
  void onHello(uint32_t roomId, uint64_t uin, const AvHelloPeriod& period,
               const std::optional<AvHelloReport>& report);
  // A stream or reliable-UDP data frame of `uin` read: its sequence joins
  // the sender's uplink period.
  void onMediaIn(uint32_t roomId, uint64_t uin, uint32_t seq);
  // Forgets what the resend history holds of `uin`'s data: a sender that
  // enters again numbers its packets from 1 again, and its new packets are
  // no copies of its old ones.
  static void forgetSender(AvRoom& room, uint64_t uin);
  // Marks the member for the switch and pushes it when it is in the room.
  void wantReliableUdp(uint32_t roomId, uint64_t uin);
  // The relay of reliable-UDP data `in` (as data-in) to `listener`: as it
  // stands, as `plain` (the stream frame built from it) to a plain
  // listener of the on-loss policy, or nothing to that listener when the
  // server relayed the packet before.
  void relayData(AvRoomMember& listener, uint64_t listenerUin, const std::string& in, bool firstCopy,
                 const std::optional<std::string>& plain);
  // The mic data read reply body for the request body `request`.
  std::string micItems(const std::string& request);
  void udt(uint64_t peerId, const AvHead& head, const std::string& frame);
  AvRoom* admittedRoom(const AvHead& head);
  // Whether `key` is one the server gave the admitted member `uin`.
  static bool keyAdmits(const AvRoom& room, uint64_t uin, const std::string& key);
  // A room request (0x09 or 0x109) whose key admits its user: the room,
  // made when it is new, with the user joined (the others hear of a new
  // member); null for a key that admits nobody.
  AvRoom* enterRoom(uint64_t peerId, const AvHead& head, const std::string& key, uint32_t& roomId);
  // The protobuf room request and accept (0x109 -> 0x10A, 0x10D -> 0x10E).
  void pbRoomRequest(uint64_t peerId, const AvHead& head);
  // An accept from a user not yet in the room: admitted by its signature
  // when the key names the frame's room and the room word is 0 or the
  // room's.
  void pbFirstAccept(uint64_t peerId, const AvHead& head);
  // A refused protobuf request: its reply head with `result` and the body
  // envelope holding an empty reply at the request's field.
  void pbRefuse(uint64_t peerId, const AvHead& head, uint32_t result);
  void pbAccept(uint64_t peerId, const AvHead& head, AvRoom& room);
  // The protobuf hello (0x115 -> 0x116): keeps its upload, answers.
  void pbHello(uint64_t peerId, const AvHead& head, AvRoom& room);
  void pbChangeAbility(uint64_t peerId, const AvHead& head, const AvRoom& room);
  // The room controls with one-word answers; false for a body that does
  // not read.
  bool roomControl(uint64_t peerId, const AvHead& head, const std::string& body);

  // The full member list reply body of `room` (AvServerRoom.cpp).
  std::string memberList(const AvRoom& room) const;
  // Multi-part pushes (AvServerScripts.cpp): `frame` to `uin` as parts when
  // a cut is set for it (true when sent so).
  bool sendCut(uint64_t peerId, uint64_t uin, const std::string& frame);
  void sendParts(uint64_t peerId, uint64_t uin, const std::string& message, const AvPartCut& cut);
  // The room id of an admitted member; 0 when none.
  uint32_t memberRoom(uint64_t uin) const;

  // Scripted answers (AvServerScripts.cpp): true when `head`'s sub-command
  // has a script and was answered by it.
  bool answerScripted(uint64_t peerId, const AvHead& head);
  // The peer of an admitted member; 0 when none.
  uint64_t memberPeer(uint64_t uin) const;
};

// Builders of the frames the server writes (AvServerRoom.cpp); tests and
// the fuzz target use them too.
namespace avframe {
std::string reply(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t result,
                  const std::string& body);
std::string push(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t roomId,
                 const std::string& body);
std::string stream(uint32_t seq, uint64_t uin, uint32_t roomId, uint32_t roomWord, uint32_t tick,
                   const std::string& body);
std::string pbPacket(uint32_t seq, uint32_t subCmd, uint64_t uin, uint32_t roomId,
                     uint32_t roomWord, const std::string& body);
// A protobuf reply: the head also carries the result code (field 11).
std::string pbReply(uint32_t seq, uint32_t subCmd, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                    uint32_t result, const std::string& body);
// A reply with a return text (AvServerScripts.cpp).
std::string replyWithText(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t result,
                          const std::string& text, const std::string& body);
// Reads a client frame's head; false for a frame that does not hold one.
bool readHead(const std::string& frame, AvHead& head);
// The plain stream frame 0x18 that carries what reliable-UDP data (0xA1,
// 0xA4, 0xA8 or their version-2 forms) carries: the head's sequence, user
// id, room id and room tag, its u32 send time (version 2: the low 32 bits
// of its u64), the payload (AvServerPolicy.cpp). None for any other frame
// or one whose head does not read.
std::optional<std::string> streamFromData(const std::string& frame);
// The report of a binary hello's body (after its key): u32 fields 5 and
// 6; of a protobuf hello's LostDataUploadReq: fields 6 and 5 (absent
// fields 0). None when the bytes do not read.
std::optional<AvHelloReport> helloReport(const std::string& body);
std::optional<AvHelloReport> pbHelloReport(const std::string& upload);
}  // namespace avframe

}  // namespace testnet
