// The AV room server's frames: reading client heads, writing replies and
// pushes, the room commands, relays and the OC path, and the application
// commands of the IM relay.
#include <arpa/inet.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/Crypto.h"
#include "testnet/avserver/AvServerImpl.h"
#include "testnet/avserver/AvWire.h"

namespace testnet {

namespace avroom_frames {
// A binary frame runs from this mark to kEnd, with its own u16 length at offset 1. That length
// counts the whole frame, both marks included, and readHead refuses a frame whose length differs
// from its size.
constexpr uint8_t kStart = 0x02;
constexpr uint8_t kEnd = 0x03;
constexpr uint8_t kPbStart = 0x28;
constexpr uint8_t kPbEnd = 0x29;
// The change types memberChange tells the other members: enterRoom sends a join, a quit command a
// quit, and an accepted state change an update.
constexpr uint16_t kChangeJoin = 1;
constexpr uint16_t kChangeQuit = 2;
constexpr uint16_t kChangeUpdate = 3;
// AV states of the state change and the low nibble they give.
constexpr uint32_t kStateCamera = 3;
// The two scales cross: state 3 (camera) gives nibble 1 and state 1 (audio) gives nibble 2, so a
// state must be mapped before it goes into a member's flag.
constexpr uint32_t kStateAudio = 1;
constexpr uint8_t kNibbleVideo = 1;
constexpr uint8_t kNibbleAudio = 2;
// Media types of the stream body's fifth byte that carry camera video.
constexpr char kMediaCameraFirst = 2;
constexpr char kMediaCameraLast = 4;

// Whether stream media (the sender's u32 counter, then the media type)
// carries camera video.
bool isCameraMedia(const std::string& media) {
  // The size test comes first because shorter media has no fifth byte to index. A byte of 0x80 or
  // more falls outside the range whether char is signed or not.
  return media.size() > 4 && media[4] >= kMediaCameraFirst && media[4] <= kMediaCameraLast;
}

// Version 2 sub-commands are the version 1 ones plus 0x100, so 0xA1 to 0xAA and 0x1A1 to 0x1AA are
// the same ten commands. readHead picks the head layout from this answer.
bool isUdt(uint16_t sub) { return (sub >= 0xA1 && sub <= 0xAA) || (sub >= 0x1A1 && sub <= 0x1AA); }

// The field of GroupVideoBodyRes that carries the reply to a protobuf
// request, 0 for requests whose reply the client reads no body of.
uint32_t pbReplyField(uint16_t request) {
  // pbRefuse uses this number to place an empty reply message. With 0 it sends a body of no bytes
  // at all, and the result stands in the head alone.
  switch (request) {
    case kAvPbRoomRequest: return 1;
    case kAvPbAccept: return 2;
    case kAvPbHello: return 3;
    case kAvPbChangeAbility: return 5;
    default: return 0;
  }
}

// A message of varint fields, each (field, value).
std::string varints(std::initializer_list<std::pair<uint32_t, uint32_t>> fields) {
  // Fields are written in the order of the list. The numbers are taken as given, so a caller that
  // repeats a field gets it twice in the message.
  std::string out;
  for (const auto& [field, value] : fields) avwire::pbField(out, field, value);
  return out;
}

// `message` as field `field`, alone in a message of its own.
std::string within(uint32_t field, const std::string& message) {
  // Calls nest from the inside out: within(4, within(3, x)) puts x in field 3 of a message that is
  // itself field 4.
  std::string out;
  avwire::pbBytes(out, field, message);
  return out;
}

// The ability selection push's body (GroupVideoBodyReq field 4,
// SelectAbilityReq): fixed audio controls (field 1; the client takes the
// video view only together with them) and the first video view (field 2,
// view 1) with an H.264 camera picture of width x height.
// docs/wire/av-room.md.
std::string abilitySelection(uint16_t width, uint16_t height) {
  // Rate, SILK, mono, bit rate, packet ms.
  const std::string audio = varints({{1, 8000}, {2, 4102}, {3, 1}, {4, 15000}, {5, 20}});
  // Field: value. 1 codec, 2 width, 3 frame rate, 4 height, 5 bit rate,
  // 6 GOP type, 7 GOP duration, 9/10/16 I/SP/P FEC percent, 11/17/18
  // I/SP/P MTU, 13 maximum quantiser.
  const std::string view = varints({{1, 5},   {2, width}, {3, 15},    {4, height}, {5, 400},
                                    {6, 1},   {7, 10},    {9, 30},    {10, 20},    {11, 1300},
                                    {13, 30}, {16, 20},   {17, 1300}, {18, 1300}});
  // The two parts are joined as siblings inside field 4: audio as its field 1, and the view as
  // field 1 of a message in its field 2. Concatenating encoded fields is valid protobuf, so no
  // common builder is needed.
  return within(4, within(1, audio) + within(2, within(1, view)));
}

// The reliable-UDP push's body (GroupVideoBodyReq field 4,
// SelectAbilityReq with only its network controls, field 3: NetControl
// {1: UDTParam}). UDTParam field: value. 1 queue period, 2 and 3 the
// least and the most resend interval, 4 round-trip allowance (the
// sender's own defaults), 5 first re-get, 6 request pass (the quickest
// the receiver takes), 8 time-line delta maximum (the receiver's
// default), 9 enable, 10 resends of a packet, 11 resends a timer pass
// (the sender's defaults); 7, which the receiver does not read, is left
// out. docs/wire/av-room.md.
std::string reliableUdpSelection() {
  const std::string param = varints({{1, 2000},
                                     {2, 200},
                                     {3, 2000},
                                     {4, 150},
                                     {5, kAvPushedFirstReGetMs},
                                     {6, kAvPushedRequestIntervalMs},
                                     {8, 2000},
                                     {9, 1},
                                     {10, 5},
                                     {11, 10}});
  // Three levels around the parameters: field 1 is the UDTParam, field 3 the network controls,
  // field 4 the selection. Fields 1 and 2, which abilitySelection fills, stay absent here, so this
  // push carries no audio or view values.
  return within(4, within(3, within(1, param)));
}

// Derives a 32-bit word from the secret, a label and a value: the first four bytes of an
// HMAC-SHA1, most significant first, so bytes 01 02 03 04 give 0x01020304. Equal inputs give an
// equal word, and a different label gives an unrelated series.
uint32_t word(const std::string& secret, const std::string& label, uint32_t value) {
  avwire::Writer w;
  w.raw(label).u32(value);
  const auto mac = plat::Crypto::hmacSha1(plat::ByteView(secret), plat::ByteView(w.str()));
  return (uint32_t{mac[0]} << 24) | (uint32_t{mac[1]} << 16) | (uint32_t{mac[2]} << 8) | mac[3];
}
}  // namespace avroom_frames

namespace avframe {

// The length is written as 0 and patched at offset 1 once the size is known. An empty body gives
// 24 bytes: 1 + 2 + 4 + 2 + 8 + 4 + 2 + 1. As the length is a u16, the whole frame has to fit in
// 65535 bytes. `seq` and `uin` are those of the request being answered.
std::string reply(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t result, const std::string& body) {
  avwire::Writer w;
  w.u8(avroom_frames::kStart).u16(0).u32(seq).u16(subCmd).u64(uin).u32(result).u16(0).raw(body).u8(avroom_frames::kEnd);
  w.patch16(1, static_cast<uint16_t>(w.size()));
  return w.take();
}

// Differs from a reply in that the room id follows the user, with no result and no spare u16 after
// it. Here `seq` is the server's own number, which the client's answer must repeat to close the
// push.
std::string push(uint32_t seq, uint16_t subCmd, uint64_t uin, uint32_t roomId, const std::string& body) {
  avwire::Writer w;
  w.u8(avroom_frames::kStart).u16(0).u32(seq).u16(subCmd).u64(uin).u32(roomId).raw(body).u8(avroom_frames::kEnd);
  w.patch16(1, static_cast<uint16_t>(w.size()));
  return w.take();
}

// `uin` and `seq` are the sender's, not the listener's, so one frame built here can go unchanged
// to several listeners. The head takes 29 bytes before the body, and the end mark makes 30 for an
// empty one.
std::string stream(uint32_t seq, uint64_t uin, uint32_t roomId, uint32_t roomWord, uint32_t tick,
                   const std::string& body) {
  avwire::Writer w;
  w.u8(avroom_frames::kStart).u16(0).u32(seq).u16(kAvStreamDown).u64(uin).u32(roomId).u32(roomWord).u32(tick);
  w.raw(body).u8(avroom_frames::kEnd);
  w.patch16(1, static_cast<uint16_t>(w.size()));
  return w.take();
}

namespace {
// The protobuf frame around `body`; `result` (field 11) only in replies.
std::string pbFrame(uint32_t seq, uint32_t subCmd, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                    const uint32_t* result, const std::string& body) {
  // `result` is a pointer so that a reply with result 0 can be told from a packet without a
  // result: null leaves field 11 out, while a pointer to 0 still passes the field on.
  std::string access;
  avwire::pbField(access, 1, seq);
  avwire::pbField(access, 2, subCmd);
  avwire::pbField(access, 3, uin);
  avwire::pbField(access, 4, roomId);
  avwire::pbField(access, 5, roomWord);
  if (result) avwire::pbField(access, 11, *result);
  std::string head;
  avwire::pbField(head, 1, 1);
  avwire::pbBytes(head, 2, access);
  avwire::Writer w;
  // Both lengths come before either part and count just the head and the body, not the marks or
  // the length words. The whole frame is therefore head + body + 10 bytes.
  w.u8(avroom_frames::kPbStart).u32(static_cast<uint32_t>(head.size())).u32(static_cast<uint32_t>(body.size()));
  w.raw(head).raw(body).u8(avroom_frames::kPbEnd);
  return w.take();
}
}  // namespace

std::string pbPacket(uint32_t seq, uint32_t subCmd, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                     const std::string& body) {
  return pbFrame(seq, subCmd, uin, roomId, roomWord, nullptr, body);
}

std::string pbReply(uint32_t seq, uint32_t subCmd, uint64_t uin, uint32_t roomId, uint32_t roomWord,
                    uint32_t result, const std::string& body) {
  return pbFrame(seq, subCmd, uin, roomId, roomWord, &result, body);
}

namespace {
// Reads the framing, then the head's protobuf fields. `head` is filled as the fields are met, so a
// false return can leave some of them set; onFrame still records those values for a frame it then
// counts as malformed.
bool readPbHead(const std::string& frame, AvHead& head) {
  avwire::Reader r(frame);
  uint8_t kind = 0;
  uint32_t headLength = 0;
  uint32_t bodyLength = 0;
  std::string headBytes;
  if (!r.u8(kind) || !r.u32(headLength) || !r.u32(bodyLength) || !r.bytes(headLength, headBytes) ||
      !r.bytes(bodyLength, head.body)) {
    return false;
  }
  uint8_t end = 0;
  // The end mark must be the last byte: anything after it makes the frame unreadable, so two
  // frames run together are not taken as one.
  if (!r.u8(end) || end != avroom_frames::kPbEnd || r.left() != 0) return false;
  avwire::Reader hr(headBytes);
  uint32_t field = 0, type = 0;
  uint64_t value = 0;
  std::string bytes;
  bool access = false, headType = false;
  while (hr.left() > 0) {
    if (!avwire::pbNext(hr, field, type, value, bytes)) return false;
    // A frame reads only if field 1 is the number 1, the same value pbFrame writes. If the field
    // is repeated, the last one decides.
    if (field == 1 && type == 0) headType = value == 1;
    if (field != 2 || type != 2) continue;
    avwire::Reader ar(bytes);
    std::string inner;
    bool seq = false, sub = false;
    while (ar.left() > 0) {
      // The inner loop reuses `field`, `type` and `value`. That works because the outer loop is
      // done with them by now and reads them anew on its next pass; code added after the inner
      // loop must not expect the outer field there.
      if (!avwire::pbNext(ar, field, type, value, inner)) return false;
      switch (field) {
        case 1: head.seq = static_cast<uint32_t>(value); seq = true; break;
        // The cast keeps 16 bits, so 0x10001 would pass for command 1. `sub` stays false for such
        // a value, and the head is refused at the end.
        case 2: head.subCmd = static_cast<uint16_t>(value); sub = value <= 0xFFFF; break;
        case 3: head.uin = value; break;
        case 4: head.roomId = static_cast<uint32_t>(value); break;
        case 5: head.roomWord = static_cast<uint32_t>(value); break;
        case 6: head.key = inner; break;
        default: break;
      }
    }
    // The sequence and the sub-command are the two fields a head cannot do without; the user,
    // room, word and key keep their cleared values when absent and are judged later by the
    // admission checks.
    access = seq && sub;
  }
  head.kind = kind;
  return headType && access;
}
}  // namespace

// Reads either framing into the same AvHead, chosen by the first byte, so the code after it can
// work from one type. True means the frame is well formed, not that its sender is in the room;
// admittedRoom and keyAdmits decide that.
bool readHead(const std::string& frame, AvHead& head) {
  // Cleared first, so a frame that fails partway leaves no values from an earlier use of the same
  // head.
  head = AvHead{};
  if (frame.empty()) return false;
  if (static_cast<uint8_t>(frame[0]) == avroom_frames::kPbStart) return readPbHead(frame, head);
  avwire::Reader r(frame);
  uint16_t length = 0;
  // The conditions run left to right and are also the wire order: mark, length, sequence,
  // sub-command. Reordering them would read the wrong bytes.
  if (!r.u8(head.kind) || head.kind != avroom_frames::kStart || !r.u16(length) || length != frame.size() ||
      !r.u32(head.seq) || !r.u16(head.subCmd)) {
    return false;
  }
  if (static_cast<uint8_t>(frame.back()) != avroom_frames::kEnd) return false;
  head.udt = avroom_frames::isUdt(head.subCmd);
  head.udtV2 = head.udt && head.subCmd >= 0x1A1;
  // Version 1 repeats the sequence and gives the user as 32 bits. The repeated sequence becomes
  // senderSeq, which version 2 carries as a field of its own further on. The resend history is
  // keyed by senderSeq in both versions.
  if (head.udt && !head.udtV2) {
    uint32_t seqAgain = 0, uin = 0;
    if (!r.u32(seqAgain) || !r.u32(uin)) return false;
    head.uin = uin;
    head.senderSeq = seqAgain;
  } else if (!r.u64(head.uin)) {
    return false;
  }
  if (!r.u32(head.roomId) || !r.u32(head.roomWord)) return false;
  if (head.udt) {
    // Past the times (version 2: and subtype, sender sequence and
    // extension): the body is the payload.
    uint16_t extLength = 0;
    if (!head.udtV2) {
      // The six bytes are a u16 and a u32 time. With them a version 1 head is 31 bytes; version 2
      // skips ten bytes of times and reaches 42 with its subtype, sequence and extension length.
      // udt cuts its acknowledgements at these same sizes.
      if (!r.skip(6)) return false;
    } else if (!r.skip(10) || !r.u8(head.subtype) || !r.u32(head.senderSeq) || !r.u16(extLength) ||
               !r.skip(extLength)) {
      return false;
    }
    // The end mark has to lie beyond the head. An empty payload leaves exactly that one byte.
    if (r.left() < 1) return false;
  }
  // Request frames (key length, key, body) and push replies (result,
  // body) are told apart by the server's record of open pushes.
  return r.bytes(r.left() - 1, head.body);
}

}  // namespace avframe

// The signature is the relation in clear followed by a 20-byte HMAC-SHA1 over the user and the
// relation, 24 bytes in all. The clear relation lets enterRoom learn which room is meant and then
// compute the same signature to compare. A key made for one user or relation does not match for
// another.
std::string AvServer::roomSignature(const std::string& secret, uint64_t tinyId, uint32_t relationId) {
  avwire::Writer w;
  w.u64(tinyId).u32(relationId);
  const auto mac = plat::Crypto::hmacSha1(plat::ByteView(secret), plat::ByteView(w.str()));
  avwire::Writer sig;
  sig.u32(relationId).raw(std::string(reinterpret_cast<const char*>(mac.data()), mac.size()));
  return sig.take();
}

// Null covers three cases alike: unknown room, wrong room word, and a user who is not a member.
// The pointer leads into `rooms`, so it must not be held across a change that could erase the
// room. The key is not checked here.
AvRoom* AvServer::Impl::admittedRoom(const AvHead& head) {
  auto it = rooms.find(head.roomId);
  if (it == rooms.end() || it->second.roomWord != head.roomWord) return nullptr;
  if (!it->second.members.count(head.uin)) return nullptr;
  return &it->second;
}

// A member may hold several keys: the one it entered with and those a hello handed out. Each of
// them keeps working, so a request sent before a new key arrived is still admitted.
bool AvServer::Impl::keyAdmits(const AvRoom& room, uint64_t uin, const std::string& key) {
  auto member = room.members.find(uin);
  return member != room.members.end() && member->second.keys.count(key) > 0;
}

// Both containers must be cleared together, since historyCopies counts the entries in `history`.
// If a count of 1 stayed behind, the first packet with that number after a new entry would look
// like a repeat, and plain listeners would not get it.
void AvServer::Impl::forgetSender(AvRoom& room, uint64_t uin) {
  std::erase_if(room.history, [uin](const AvResendEntry& e) { return e.sender == uin; });
  std::erase_if(room.historyCopies, [uin](const auto& copies) { return std::get<0>(copies.first) == uin; });
}

// The one way into a room, shared by the binary request, the protobuf request and the first
// accept. The relation in the key becomes the room id, and the room is created when its first
// member comes. `roomId` is written only on success; on null the refusal has been counted, and the
// caller just answers.
AvRoom* AvServer::Impl::enterRoom(uint64_t peerId, const AvHead& head, const std::string& key, uint32_t& roomId) {
  avwire::Reader k(key);
  uint32_t relation = 0;
  if (!k.u32(relation) || relation == 0 || key != AvServer::roomSignature(secret, head.uin, relation)) {
    count(&AvCounters::refused);
    return nullptr;
  }
  roomId = relation;
  // Asked before operator[] below, which creates the room. The first user to enter becomes the
  // creator, and a later entry does not change that.
  const bool fresh = rooms.find(relation) == rooms.end();
  AvRoom& room = rooms[relation];
  if (fresh) {
    room.roomWord = avroom_frames::word(secret, "room word", relation);
    room.creator = head.uin;
  }
  // Also asked before the member is created. A client that comes back without quitting is not
  // `joined`, so the others get no second join push and its state flag stays as it was.
  const bool joined = room.members.count(head.uin) == 0;
  // The user is in again, so a late quit must go through the normal quit path and not be answered
  // from the keys of its earlier stay.
  room.leftKeys.erase(head.uin);
  // An entry starts the member's streams anew: a client in the room sends
  // media only after its room request is answered, so whatever the server
  // holds of its numbers belongs to an earlier entry (one that quit, or a
  // client that came back without quitting).
  forgetSender(room, head.uin);
  AvRoomMember& member = room.members[head.uin];
  member.peerId = peerId;
  member.keys.insert(key);
  // Pushed, switched and measured anew: the new entry's client plays plain
  // stream frames and sends without reliable UDP until it is pushed again.
  static_cast<AvMemberPolicy&>(member) = AvMemberPolicy{};
  if (joined) {
    member.cFlag = kAvJoinFlag;
    memberChange(relation, head.uin, avroom_frames::kChangeJoin, member.cFlag, member.clientType);
  }
  return &room;
}

// Answers with the request's sub-command + 1 and room word 0. For a request with a known reply
// field, that field is present but empty; for others the body is empty too.
void AvServer::Impl::pbRefuse(uint64_t peerId, const AvHead& head, uint32_t result) {
  std::string body;
  if (const uint32_t field = avroom_frames::pbReplyField(head.subCmd)) avwire::pbBytes(body, field, "");
  sendTo(peerId, head.uin, avframe::pbReply(head.seq, head.subCmd + 1u, head.uin, head.roomId, 0, result, body),
         true);
}

// Protobuf bodies by hand: GroupVideoBodyRes {1: CreateRoomAndInRes} and
// {2: GetInRoomRes}, each led by its five values (an empty one for a
// refusal).
void AvServer::Impl::pbRoomRequest(uint64_t peerId, const AvHead& head) {
  uint32_t roomId = 0;
  AvRoom* room = enterRoom(peerId, head, head.key, roomId);
  if (!room) {
    pbRefuse(peerId, head, kAvRefusedSignature);
    return;
  }
  std::string response;
  avwire::pbField(response, 1, 0);
  avwire::pbField(response, 2, roomId);
  avwire::pbField(response, 3, 0);
  avwire::pbField(response, 4, room->roomWord);
  // 0 tells the creator, 1 tells anyone else. The binary reply and pbAccept use the same two
  // values.
  avwire::pbField(response, 5, room->creator == head.uin ? 0 : 1);
  std::string body;
  avwire::pbBytes(body, 1, response);
  sendTo(peerId, head.uin, avframe::pbReply(head.seq, kAvPbRoomReply, head.uin, roomId, room->roomWord, 0, body),
         true);
}

// An accept from a user who is not yet a member is also an entry. The key's relation must name the
// same room as the head, or the answer would speak of one room while the user was entered into
// another.
void AvServer::Impl::pbFirstAccept(uint64_t peerId, const AvHead& head) {
  avwire::Reader k(head.key);
  uint32_t relation = 0;
  if (!k.u32(relation) || relation != head.roomId) {
    count(&AvCounters::refused);
    pbRefuse(peerId, head, kAvRefusedSignature);
    return;
  }
  auto known = rooms.find(head.roomId);
  // A room word of 0 means the client does not know it yet and passes, even if the room does not
  // exist. Any other word must match a room that exists, and this is checked before enterRoom,
  // which would create the room.
  if (head.roomWord != 0 && (known == rooms.end() || known->second.roomWord != head.roomWord)) {
    count(&AvCounters::refused);
    pbRefuse(peerId, head, kAvRefusedNotMember);
    return;
  }
  uint32_t roomId = 0;
  AvRoom* room = enterRoom(peerId, head, head.key, roomId);
  if (!room) {
    // No count here: enterRoom has already counted this refusal, unlike the two checks above,
    // which count their own.
    pbRefuse(peerId, head, kAvRefusedSignature);
    return;
  }
  pbAccept(peerId, head, *room);
}

void AvServer::Impl::pbHello(uint64_t peerId, const AvHead& head, AvRoom& room) {
  // The upload is field 3 of the body; a body without one is answered all
  // the same (the client's statistics are the server's business).
  avwire::Reader r(head.body);
  uint32_t field = 0, type = 0;
  uint64_t value = 0;
  std::string bytes, upload;
  bool uploaded = false;
  while (r.left() > 0) {
    // The whole body is read before the period is closed, so a malformed hello gets no answer and
    // leaves the member's counters running.
    if (!avwire::pbNext(r, field, type, value, bytes)) {
      count(&AvCounters::malformed);
      return;
    }
    if (field == 3 && type == 2) {
      upload = bytes;
      uploaded = true;
    }
  }
  const AvHelloPeriod period = closePeriod(head.roomId, head.uin);
  AvPbHelloAnswer answer;
  std::string key;
  {
    // The scripted values are copied under the lock, which is released before anything is sent, so
    // no send happens while the mutex is held.
    std::lock_guard<std::mutex> lock(mutex);
    helloUploads.push_back(upload);
    while (helloUploads.size() > options.maxRecords) helloUploads.pop_front();
    answer = pbHelloAnswer;
    key = helloKey;
  }
  // The key is added before the reply leaves, so the client's next request may use it at once. It
  // is added only if the reply will carry it, which is what withUpload decides.
  if (!key.empty() && answer.withUpload) room.members[head.uin].keys.insert(key);
  std::string response;
  // A scripted uplink value wins over the measured one. The measured loss is in hundredths of a
  // percent: 200 expected and 190 received give 10 * 10000 / 200 = 500.
  avwire::pbField(response, 1, answer.uplink.value_or(period.uplinkLoss()));
  if (!key.empty()) avwire::pbBytes(response, 2, key);
  avwire::pbField(response, 3, answer.second);
  for (uint32_t i = 0; i < answer.reportEntries; ++i) {
    std::string entry;
    avwire::pbField(entry, 1, i + 1);
    avwire::pbBytes(response, 4, entry);
  }
  avwire::pbField(response, 6, answer.serverValue);
  std::string body;
  if (answer.withUpload) avwire::pbBytes(body, 3, response);
  sendTo(peerId, head.uin, avframe::pbReply(head.seq, kAvPbHelloReply, head.uin, head.roomId, room.roomWord, 0, body),
         true);
  // Runs after the reply, so a reliable-UDP push it starts follows the hello's answer. Without an
  // upload the report is absent, and onHello then takes the downlink as not lossy, which ends a
  // run of lossy reports.
  onHello(head.roomId, head.uin, period, uploaded ? avframe::pbHelloReport(upload) : std::nullopt);
}

void AvServer::Impl::pbAccept(uint64_t peerId, const AvHead& head, AvRoom& room) {
  std::string response;
  avwire::pbField(response, 1, 0);
  avwire::pbField(response, 2, head.roomId);
  avwire::pbField(response, 3, room.roomWord);
  avwire::pbField(response, 4, room.creator == head.uin ? 0 : 1);
  avwire::pbField(response, 5, 0);
  // Members as AccountInfo {1 tiny id, 2 state byte, 3 client type}.
  for (const auto& [uin, m] : room.members) {
    std::string account;
    avwire::pbField(account, 1, uin);
    avwire::pbField(account, 2, m.cFlag);
    avwire::pbField(account, 3, m.clientType);
    avwire::pbBytes(response, 6, account);
  }
  std::string body;
  avwire::pbBytes(body, 2, response);
  sendTo(peerId, head.uin, avframe::pbReply(head.seq, kAvPbAcceptReply, head.uin, head.roomId, room.roomWord, 0, body),
         true);
}

void AvServer::Impl::pbChangeAbility(uint64_t peerId, const AvHead& head, const AvRoom& room) {
  std::optional<uint32_t> value;
  bool withChangeReply = true;
  {
    std::lock_guard<std::mutex> lock(mutex);
    value = abilityResult;
    withChangeReply = abilityChangeReply;
  }
  // GroupVideoBodyRes {5: ChangeAbilityRes {1: AbilityOptionRes {1:
  // VideoLimitRes {1: value}}}}, the inner three only with a value.
  std::string change;
  // Gives three different answers: a value nested three deep, an empty field 5 when no value is
  // set, and a body without field 5 when withChangeReply is off.
  if (value) {
    std::string limit;
    avwire::pbField(limit, 1, *value);
    std::string res;
    avwire::pbBytes(res, 1, limit);
    avwire::pbBytes(change, 1, res);
  }
  std::string body;
  if (withChangeReply) avwire::pbBytes(body, 5, change);
  sendTo(peerId, head.uin,
         avframe::pbReply(head.seq, kAvPbChangeAbilityReply, head.uin, head.roomId, room.roomWord, 0, body), true);
}

// Parses the body in full, then answers, then acts. False means nothing was sent or changed, and
// the caller counts the frame as malformed.
bool AvServer::Impl::roomControl(uint64_t peerId, const AvHead& head, const std::string& body) {
  avwire::Reader b(body);
  bool reads = false;
  std::map<uint64_t, std::pair<uint16_t, uint16_t>> views;
  switch (head.subCmd) {
    case kAvModifyOption: {
      uint8_t security = 0, video = 0, audio = 0;
      uint32_t reserved = 0;
      // The values are read to prove that the body is long enough, and are then dropped; the
      // request is acknowledged without changing the room.
      reads = b.u8(security) && b.u8(video) && b.u8(audio) && b.u32(reserved);
      break;
    }
    case kAvModifyGAdmin: {
      uint64_t target = 0;
      uint8_t type = 0;
      uint32_t reserved = 0;
      reads = b.u64(target) && b.u8(type) && b.u32(reserved);
      break;
    }
    case kAvChangeAbility:
      // The ability items are the client's; only the closing word is read.
      reads = body.size() >= 4;
      break;
    case kAvRequestView: {
      uint16_t n = 0;
      reads = b.u16(n);
      // `reads` ends the loop at the first short item, so a large `n` on a short body stops early.
      // Nothing collected so far is used in that case.
      for (uint16_t i = 0; reads && i < n; ++i) {
        uint64_t uin = 0;
        uint16_t height = 0, width = 0;
        uint8_t byte = 0;
        uint32_t word = 0;
        reads = b.u64(uin) && b.u16(height) && b.u16(width) && b.u8(byte) && b.u32(word);
        // The wire gives height before width, while the pair holds width first. A view of the
        // asker itself is read past but not kept, and a user named twice keeps the last size.
        if (reads && uin != head.uin) views[uin] = {width, height};
      }
      uint32_t flags = 0;
      reads = reads && b.u32(flags);
      break;
    }
    default:
      return false;
  }
  if (!reads) return false;
  avwire::Writer w;
  w.u32(0);
  reply(peerId, head, head.subCmd + 1u, 0, w.str());
  if (head.subCmd == kAvRequestView) {
    // The request replaces the member's views; an empty one cancels them.
    AvRoom* room = admittedRoom(head);
    if (room) {
      room->members[head.uin].views = std::move(views);
      selectAbilities(head.roomId);
    }
  }
  return true;
}

// Finds, for each member, the largest picture that some other member wants of it, and pushes that
// size when it differs from the last one selected. It has to run after a change of views or
// members: views of 320 x 240 and 640 x 480 select 640 x 480, and when the second viewer leaves,
// 320 x 240 is pushed.
void AvServer::Impl::selectAbilities(uint32_t roomId) {
  auto found = rooms.find(roomId);
  if (found == rooms.end()) return;
  AvRoom& room = found->second;
  for (auto& [uin, member] : room.members) {
    std::pair<uint16_t, uint16_t> wanted{0, 0};
    for (const auto& [viewer, m] : room.members) {
      auto view = m.views.find(uin);
      if (viewer == uin || view == m.views.end()) continue;
      // Sizes compare by area. Widening to 32 bits holds the largest product, 65535 * 65535. The
      // comparison is strict, so an area of 0 is never chosen and of two equal areas the first one
      // met stays.
      if (uint32_t{view->second.first} * view->second.second > uint32_t{wanted.first} * wanted.second) {
        wanted = view->second;
      }
    }
    // Nobody viewing leaves the member's encoder as it was: only its camera
    // video stops being relayed.
    if (wanted.first == 0 || wanted == member.selected) continue;
    member.selected = wanted;
    const uint32_t seq = nextPushSeq++;
    // The push must be on record before it is sent, since sendUntilAnswered sends nothing for a
    // push that is not open. The sequence counter is shared by all rooms and push types.
    openPushes[{uin, seq}] = kAvSelectAbilityPush;
    // A later selection replaces this one.
    sendUntilAnswered(roomId, uin, seq,
                      avframe::pbPacket(seq, kAvSelectAbilityPush, uin, roomId, room.roomWord,
                                        avroom_frames::abilitySelection(wanted.first, wanted.second)),
                      kAvPushTries, [wanted](const AvRoomMember& m) { return m.selected == wanted; });
  }
}

// Pushes reliable UDP at most once per entry, and not before the member's first hello. Callers may
// therefore ask repeatedly: with OnLoss, a wish noted before the hello is kept in
// wantsReliableUdp, and onHello calls again to carry it out.
void AvServer::Impl::pushReliableUdp(uint32_t roomId, uint64_t uin) {
  if (options.reliableUdp == AvReliableUdp::Never) return;
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto member = room->second.members.find(uin);
  if (member == room->second.members.end() || member->second.reliableUdpPushed || !member->second.saidHello) return;
  if (options.reliableUdp == AvReliableUdp::OnLoss && !member->second.wantsReliableUdp) return;
  member->second.reliableUdpPushed = true;
  const uint32_t seq = nextPushSeq++;
  openPushes[{uin, seq}] = kAvSelectAbilityPush;
  // The empty predicate means this push does not go out of date: it is repeated until it is
  // answered, the member leaves or the tries run out.
  sendUntilAnswered(roomId, uin, seq,
                    avframe::pbPacket(seq, kAvSelectAbilityPush, uin, roomId, room->second.roomWord,
                                      avroom_frames::reliableUdpSelection()),
                    kAvPushTries, {});
}

// `tries` includes the present send, so 3 means one now and two later. The room and the member are
// looked up again each time, because either may be gone when the timer fires; this is also why the
// timer holds ids and not references.
void AvServer::Impl::sendUntilAnswered(uint32_t roomId, uint64_t uin, uint32_t seq, const std::string& frame, int tries,
                                       std::function<bool(const AvRoomMember&)> current) {
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto member = room->second.members.find(uin);
  // Answered, gone, or no longer current: done.
  if (member == room->second.members.end() || (current && !current(member->second)) ||
      openPushes.count({uin, seq}) == 0) {
    return;
  }
  // The peer is read from the member at each send, so a resend follows a client that has since
  // moved to another peer. The frame keeps its sequence, so one answer closes it whichever copy
  // arrived.
  sendTo(member->second.peerId, uin, frame, false);
  // Resends need the loop's timers (a server without its loop, as the
  // fuzz target drives it, sends once).
  if (tries > 1 && running) {
    after(kAvPushResendMs, [this, roomId, uin, seq, frame, tries, current] {
      sendUntilAnswered(roomId, uin, seq, frame, tries - 1, current);
    });
  }
}

void AvServer::Impl::reply(uint64_t peerId, const AvHead& head, uint16_t subCmd, uint32_t result,
                           const std::string& body) {
  sendTo(peerId, head.uin, avframe::reply(head.seq, subCmd, head.uin, result, body), true);
}

void AvServer::Impl::pushTo(uint32_t roomId, uint64_t uin, uint16_t subCmd, const std::string& body, bool pb,
                            bool untilAnswered) {
  auto room = rooms.find(roomId);
  if (room == rooms.end()) return;
  auto member = room->second.members.find(uin);
  if (member == room->second.members.end()) return;
  const uint32_t seq = nextPushSeq++;
  openPushes[{uin, seq}] = subCmd;
  const std::string frame = pb ? avframe::pbPacket(seq, subCmd, uin, roomId, room->second.roomWord, body)
                               : avframe::push(seq, subCmd, uin, roomId, body);
  // Even a push sent a single time was recorded as open above, so an answer to it is taken and not
  // refused.
  sendUntilAnswered(roomId, uin, seq, frame, untilAnswered ? kAvPushTries : 1);
}

// Numbers the change and tells the other members. memberList reports the same updateSeq. It is
// called with the member already added on a join and already erased on a quit; the skip below
// leaves out the subject in the cases where it is still listed.
void AvServer::Impl::memberChange(uint32_t roomId, uint64_t uin, uint16_t changeType, uint8_t cFlag,
                                  uint8_t clientType) {
  AvRoom& room = rooms[roomId];
  ++room.updateSeq;
  avwire::Writer w;
  w.u16(1).u32(room.updateSeq).u16(changeType).u64(uin).u8(cFlag).u8(clientType).u32(0);
  for (const auto& [other, m] : room.members) {
    if (other != uin) pushTo(roomId, other, kAvMemberPush, w.str(), false, true);
  }
}

void AvServer::Impl::videoMembers(uint32_t roomId, uint64_t except) {
  AvRoom& room = rooms[roomId];
  avwire::Writer list;
  uint16_t n = 0;
  for (const auto& [uin, m] : room.members) {
    // The low nibble alone decides: 0x51 is listed, 0x52 is not. The list is built before the
    // header because its count comes first on the wire.
    if ((m.cFlag & 0x0F) != avroom_frames::kNibbleVideo) continue;
    list.u64(uin).u8(m.cFlag).u8(m.clientType);
    ++n;
  }
  avwire::Writer w;
  w.u16(n).raw(list.str()).u32(0);
  for (const auto& [other, m] : room.members) {
    if (other != except) pushTo(roomId, other, kAvVideoMembersPush, w.str(), false, true);
  }
}

void AvServer::Impl::onFrame(uint64_t peerId, AvLink link, const std::string& frame) {
  AvHead head;
  const bool read = avframe::readHead(frame, head);
  AvFrameRecord in;
  in.link = link;
  in.direction = AvDirection::ToServer;
  in.clientId = peerId;
  // Taken from the raw bytes, as the head may not have been read far enough to hold it.
  in.kind = frame.empty() ? 0 : static_cast<uint8_t>(frame[0]);
  in.subCmd = head.subCmd;
  in.seq = head.seq;
  in.uin = head.uin;
  in.roomId = head.roomId;
  in.bytes = frame;
  // Recorded before any verdict, so malformed frames and those dropped or left unanswered below
  // are on record too.
  record(in);
  if (!read) {
    count(&AvCounters::malformed);
    // An unreadable frame costs a TCP client its connection; on other links the frame is just
    // ignored.
    if (link == AvLink::Tcp) {
      auto p = peers.find(peerId);
      if (p != peers.end() && p->second.conn) {
        count(&AvCounters::closedTcp);
        closeConn(p->second.conn);
      }
    }
    return;
  }
  AvGate* g = gate(head.uin, AvDirection::ToServer, head.subCmd);
  if (!g) {
    handle(peerId, link, head, frame);
    return;
  }
  const AvFate fate = drawFate(*g, head.uin, AvDirection::ToServer, head.subCmd, head.seq);
  {
    std::lock_guard<std::mutex> lock(mutex);
    fateLog.push_back(fate);
  }
  if (fate.dropped) {
    count(&AvCounters::dropped);
    return;
  }
  // With unansweredFirst at 2, the first two frames of a sub-command see counts 0 and 1 and are
  // left alone, and the third is handled. Media is exempt, as it has no answer to withhold. The
  // counter moves only while this fault is set, because the test before it ends the condition.
  if (!head.udt && head.subCmd != kAvStreamUp && g->faults.unansweredFirst > 0 &&
      g->triesSeen[head.subCmd]++ < g->faults.unansweredFirst) {
    return;
  }
  if (fate.delayMs > 0) {
    // The head and frame are copied into the timer. Admission is judged when it fires, so a
    // delayed frame meets the room as it is then and may be overtaken by later ones.
    after(fate.delayMs, [this, peerId, link, head, frame] { handle(peerId, link, head, frame); });
  } else {
    handle(peerId, link, head, frame);
  }
}

// The order of the checks matters: reliable UDP first, then answers to open pushes, then protobuf
// requests, plain media, and last the binary requests that carry a key. An answer to a push has no
// key in front of its body, so it must be taken before the key is read.
void AvServer::Impl::handle(uint64_t peerId, AvLink link, const AvHead& head, const std::string& frame) {
  (void)link;
  if (head.udt) {
    udt(peerId, head, frame);
    return;
  }
  // A push reply answers an open push to this user: push sub-command + 1,
  // the push's sequence.
  auto open = openPushes.find({head.uin, head.seq});
  // The mic data push is answered with its own sub-command.
  const uint16_t expected = open == openPushes.end()              ? 0
                            : open->second == kAvMicDataPush ? kAvMicDataPushReply
                                                             : static_cast<uint16_t>(open->second + 1);
  // Sequence and sub-command must both match, because a client's own request may carry the same
  // number as an open push. Erasing the record is what stops the resends.
  if (open != openPushes.end() && head.subCmd == expected) {
    openPushes.erase(open);
    return;
  }
  if (head.kind == avroom_frames::kPbStart) {
    // Replies to pushes were taken above.
    if (head.subCmd % 2 == 0) {
      // Protobuf requests have odd sub-commands and their replies the next even one, so an even
      // one left over here answers nothing that is open.
      count(&AvCounters::malformed);
      return;
    }
    // Comes before admittedRoom, since the sender of a room request need not be a member yet.
    if (head.subCmd == kAvPbRoomRequest) {
      pbRoomRequest(peerId, head);
      return;
    }
    AvRoom* room = admittedRoom(head);
    if (!room && head.subCmd == kAvPbAccept) {
      pbFirstAccept(peerId, head);
      return;
    }
    // The result tells the two causes apart: a member with a wrong key gets the signature refusal,
    // anyone else the not-a-member one.
    if (!room || !keyAdmits(*room, head.uin, head.key)) {
      count(&AvCounters::refused);
      pbRefuse(peerId, head, room ? kAvRefusedSignature : kAvRefusedNotMember);
      return;
    }
    // The peer is updated after the key was accepted, so a refused request does not redirect the
    // member's pushes and media.
    room->members[head.uin].peerId = peerId;
    if (head.subCmd == kAvPbAccept) {
      pbAccept(peerId, head, *room);
      return;
    }
    if (head.subCmd == kAvPbHello) {
      pbHello(peerId, head, *room);
      return;
    }
    if (head.subCmd == kAvPbChangeAbility) {
      pbChangeAbility(peerId, head, *room);
      return;
    }
    // Any other protobuf request: its reply sub-command, no result, no body.
    sendTo(peerId, head.uin, avframe::pbPacket(head.seq, head.subCmd + 1u, head.uin, head.roomId, room->roomWord, ""),
           true);
    return;
  }
  if (head.subCmd == kAvStreamUp) {
    AvRoom* room = admittedRoom(head);
    if (!room) {
      count(&AvCounters::refused);
      return;
    }
    avwire::Reader r(head.body);
    uint32_t tick = 0;
    std::string media;
    // The && makes the tick read happen before r.left() is asked, so `media` is exactly what
    // follows the tick.
    if (!r.u32(tick) || !r.bytes(r.left(), media)) {
      count(&AvCounters::malformed);
      return;
    }
    const std::string relayed = avframe::stream(head.seq, head.uin, head.roomId, room->roomWord, tick, media);
    // Called once per frame, not per listener: it feeds the uplink window that closePeriod later
    // turns into a loss figure.
    onMediaIn(head.roomId, head.uin, head.seq);
    // Camera video (media types 2 to 4, after the sender's u32 counter)
    // goes only to the members viewing the sender; the rest to everyone.
    const bool camera = avroom_frames::isCameraMedia(media);
    for (auto& [uin, m] : room->members) {
      if (uin == head.uin || (camera && m.views.count(head.uin) == 0)) continue;
      sendTo(m.peerId, uin, relayed, false);
      // Counts the frames sent toward this listener; onHello compares the count with what the
      // listener reports as received. Skipped camera frames are not counted, or they would look
      // like losses.
      ++m.mediaSent;
    }
    return;
  }
  // Push replies that answer no push: even sub-commands the server pushes.
  if (head.subCmd == kAvMemberPush + 1 || head.subCmd == kAvVideoMembersPush + 1 || head.subCmd == kAvBanPush + 1) {
    count(&AvCounters::malformed);
    return;
  }
  avwire::Reader r(head.body);
  uint8_t keyLength = 0;
  std::string key;
  std::string body;
  // The body of a keyed request is a key length of one byte, the key, then the command's own
  // bytes. The key may be empty here; whether it admits is decided further down.
  if (!r.u8(keyLength) || !r.bytes(keyLength, key) || !r.bytes(r.left(), body)) {
    count(&AvCounters::malformed);
    return;
  }
  if (head.subCmd == kAvRoomRequest) {
    uint32_t roomId = 0;
    AvRoom* room = enterRoom(peerId, head, key, roomId);
    if (!room) {
      reply(peerId, head, kAvRoomReply, kAvRefusedSignature, "");
      return;
    }
    avwire::Writer w;
    w.u32(0).u32(roomId).u32(room->roomWord).u32(room->creator == head.uin ? 0 : 1).u32(0);
    reply(peerId, head, kAvRoomReply, 0, w.str());
    return;
  }
  if (head.subCmd == kAvQuit) {
    auto left = rooms.find(head.roomId);
    // A quit repeated after its reply was lost comes from a user who is no longer a member. It is
    // answered with success when its key is one the user left with, and the others are not told of
    // the leaving again. Any other quit falls through to the normal checks.
    if (left != rooms.end() && left->second.roomWord == head.roomWord && !left->second.members.count(head.uin)) {
      auto keys = left->second.leftKeys.find(head.uin);
      if (keys != left->second.leftKeys.end() && keys->second.count(key)) {
        avwire::Writer w;
        w.u32(0);
        reply(peerId, head, kAvQuitReply, 0, w.str());
        return;
      }
    }
  }
  AvRoom* room = admittedRoom(head);
  if (!room || !keyAdmits(*room, head.uin, key)) {
    count(&AvCounters::refused);
    reply(peerId, head, head.subCmd + 1u, room ? kAvRefusedSignature : kAvRefusedNotMember, "");
    return;
  }
  // From here on the sender is a member with a valid key, and each case may index room->members by
  // its user without creating an entry.
  room->members[head.uin].peerId = peerId;
  if (answerScripted(peerId, head)) return;
  switch (head.subCmd) {
    case kAvHello: {
      // Closing resets the counters, so it is done once per hello and its result serves both the
      // loss in the reply and onHello.
      const AvHelloPeriod period = closePeriod(head.roomId, head.uin);
      uint16_t loss = period.uplinkLoss();
      std::string newKey;
      {
        std::lock_guard<std::mutex> lock(mutex);
        loss = helloLoss.value_or(loss);
        newKey = helloKey;
      }
      // Added before the reply is sent, next to the older keys, so requests under either key are
      // admitted during the change.
      if (!newKey.empty()) room->members[head.uin].keys.insert(newKey);
      avwire::Writer w;
      w.u16(loss).u16(static_cast<uint16_t>(newKey.size())).raw(newKey).u16(0).u16(0);
      reply(peerId, head, kAvHelloReply, 0, w.str());
      onHello(head.roomId, head.uin, period, avframe::helloReport(body));
      return;
    }
    case kAvQuit: {
      avwire::Writer w;
      w.u32(0);
      reply(peerId, head, kAvQuitReply, 0, w.str());
      // The client type and the keys are copied before the erase below destroys them. The type
      // goes into the quit push, the keys serve a repeated quit.
      const uint8_t clientType = room->members[head.uin].clientType;
      room->leftKeys[head.uin] = room->members[head.uin].keys;
      room->members.erase(head.uin);
      forgetSender(*room, head.uin);
      // The others' views of this user go too; otherwise its camera would be relayed to them when
      // it came back, before they asked for it.
      for (auto& [uin, m] : room->members) m.views.erase(head.uin);
      memberChange(head.roomId, head.uin, avroom_frames::kChangeQuit, 0, clientType);
      // The views this member held went with its entry, so the largest size wanted of somebody
      // else may now be smaller.
      selectAbilities(head.roomId);
      return;
    }
    case kAvMicChange: {
      avwire::Writer w;
      w.u32(0).u16(0);
      reply(peerId, head, kAvMicChangeReply, 0, w.str());
      return;
    }
    case kAvChangeState: {
      avwire::Reader b(body);
      uint8_t state = 0;
      if (!b.u8(state)) {
        count(&AvCounters::malformed);
        return;
      }
      uint32_t result = 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        result = changeStateResult;
      }
      avwire::Writer w;
      w.u32(result).u32(0);
      reply(peerId, head, kAvChangeStateReply, result, w.str());
      // A refused change is answered, with the result in both head and body, and leaves the flag
      // and the other members as they were.
      if (result != 0) return;
      uint8_t nibble = 0;
      if (state == avroom_frames::kStateCamera) nibble = avroom_frames::kNibbleVideo;
      if (state == avroom_frames::kStateAudio) nibble = avroom_frames::kNibbleAudio;
      // States other than camera and audio are answered with success but change nothing.
      if (nibble == 0) return;
      AvRoomMember& m = room->members[head.uin];
      // Only the low nibble is replaced: 0x51 with audio on becomes 0x52.
      m.cFlag = static_cast<uint8_t>((m.cFlag & 0xF0) | nibble);
      videoMembers(head.roomId, head.uin);
      memberChange(head.roomId, head.uin, avroom_frames::kChangeUpdate, m.cFlag, m.clientType);
      return;
    }
    case kAvOcReport: {
      // The operation echoed, a result and a reserved word.
      avwire::Reader b(body);
      uint8_t oper = 0;
      if (!b.u8(oper)) {
        count(&AvCounters::malformed);
        return;
      }
      avwire::Writer w;
      w.u8(oper).u32(0).u32(0);
      reply(peerId, head, kAvOcReportReply, 0, w.str());
      return;
    }
    case kAvEmbedCmd:
    case kAvShareRight:
    case kAvShareRelease:
    case kAvWorkMode: {
      // Taken; the answer words are 0.
      avwire::Writer w;
      w.u32(0);
      if (head.subCmd == kAvEmbedCmd) w.u32(0);
      reply(peerId, head, static_cast<uint16_t>(head.subCmd + 1), 0, w.str());
      return;
    }
    case kAvMicGet:
      reply(peerId, head, kAvMicGetReply, 0, micItems(body));
      return;
    case kAvFetchAll: {
      // The client's update sequence; the list is sent whatever it is.
      avwire::Reader b(body);
      uint32_t clientSeq = 0;
      // The number must be present for the request to read, but its value does not affect the
      // answer.
      if (!b.u32(clientSeq)) {
        count(&AvCounters::malformed);
        return;
      }
      uint32_t result = 0;
      {
        std::lock_guard<std::mutex> lock(mutex);
        result = fetchAllResult;
      }
      reply(peerId, head, kAvFetchAllReply, result, memberList(*room));
      return;
    }
    case kAvModifyOption:
    case kAvModifyGAdmin:
    case kAvChangeAbility:
    case kAvRequestView:
      // roomControl sends its own reply when the body reads, so nothing is left to answer here.
      if (!roomControl(peerId, head, body)) count(&AvCounters::malformed);
      return;
    default:
      count(&AvCounters::refused);
      reply(peerId, head, head.subCmd + 1u, kAvRefusedCommand, "");
      return;
  }
}

std::string AvServer::Impl::memberList(const AvRoom& room) const {
  avwire::Writer w;
  // The head is 10 bytes, each member adds 10 and a closing u32 ends the list, so two members make
  // 34 bytes. The sequence is the one memberChange raises.
  w.u32(0).u32(room.updateSeq).u16(static_cast<uint16_t>(room.members.size()));
  for (const auto& [uin, m] : room.members) w.u64(uin).u8(m.cFlag).u8(m.clientType);
  w.u32(0);
  return w.take();
}

std::string AvServer::Impl::micItems(const std::string& request) {
  avwire::Reader r(request);
  uint32_t mask = 0;
  // A request too short to hold a mask is answered with no items instead of being refused.
  if (!r.u32(mask)) mask = 0;
  uint32_t item2 = 0, item3 = 0;
  uint8_t item4 = 0, item5 = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    item2 = micItem2;
    item3 = micItem3;
    item4 = micItem4;
    item5 = micItem5;
  }
  // One bit per item, 0x1 for item 1 to 0x10 for item 5; item 1 (the
  // member list) is kept empty here.
  avwire::Writer items;
  // `n` must count exactly the items written. A mask of 0x0A gives items 2 and 4 and a count of 2.
  uint16_t n = 0;
  if (mask & 0x01) {
    // Each item is its number, the length of its value, then the value. The length must agree with
    // what follows: here 4 + 4 + 2 = 10 bytes.
    items.u16(1).u16(10).u32(0).u32(0).u16(0);
    ++n;
  }
  if (mask & 0x02) {
    items.u16(2).u16(4).u32(item2);
    ++n;
  }
  if (mask & 0x04) {
    items.u16(3).u16(4).u32(item3);
    ++n;
  }
  if (mask & 0x08) {
    items.u16(4).u16(1).u8(item4);
    ++n;
  }
  if (mask & 0x10) {
    items.u16(5).u16(1).u8(item5);
    ++n;
  }
  avwire::Writer w;
  w.u16(0).u16(n).raw(items.str());
  return w.str();
}

// Serves two commands of a member: data, which is acknowledged, kept and relayed, and a request
// for lost packets, which is answered from what was kept. Other reliable-UDP commands are counted
// as refused and get no answer. These frames carry no key, so the room word and membership admit
// them.
void AvServer::Impl::udt(uint64_t peerId, const AvHead& head, const std::string& frame) {
  AvRoom* room = admittedRoom(head);
  if (!room) {
    count(&AvCounters::refused);
    return;
  }
  room->members[head.uin].peerId = peerId;
  // Dropping the high byte lets both versions share one path; `v2` puts it back into the
  // sub-command of each frame sent.
  const uint16_t base = static_cast<uint16_t>(head.subCmd & 0xFF);
  const uint16_t v2 = head.udtV2 ? kAvUdtV2 : 0;
  if (base == kAvUdtData) {
    // The acknowledgement names the packet's sequence; the packet goes to
    // the others as data-in, the same head with its command changed.
    std::string ack = frame.substr(0, head.udtV2 ? 42 : 31);
    avwire::Writer payload;
    payload.u16(0).u16(1).u32(head.seq);
    ack += payload.str();
    ack.push_back(static_cast<char>(avroom_frames::kEnd));
    avwire::Writer sub;
    sub.u16(static_cast<uint16_t>(kAvUdtAck + v2));
    // Offset 7 is where the sub-command starts, after the mark, the u16 length and the u32
    // sequence.
    ack.replace(7, 2, sub.str());
    // Offset 40 is the version 2 extension length. The copied head ends right after it, so it must
    // become 0, or the reader would take the acknowledgement's payload for an extension.
    if (head.udtV2) ack.replace(40, 2, std::string(2, '\0'));
    avwire::Writer len;
    len.u16(static_cast<uint16_t>(ack.size()));
    // The length is still that of the data packet and must be replaced: 31 + 8 + 1 = 40 for
    // version 1, 51 for version 2.
    ack.replace(1, 2, len.str());
    // Sent for repeated copies as well, since a repeat may mean that the earlier acknowledgement
    // was lost.
    sendTo(peerId, head.uin, ack, true);
    std::string in = frame;
    avwire::Writer inSub;
    inSub.u16(static_cast<uint16_t>(kAvUdtDataIn + v2));
    // The new sub-command has the same width, so the copied length and end mark still hold.
    in.replace(7, 2, inSub.str());
    const uint8_t subtype = head.udtV2 ? head.subtype : uint8_t{0};
    // A sender sends a packet again until the server's acknowledgement
    // reaches it: a copy the history holds was relayed before.
    const bool firstCopy = room->historyCopies[{head.uin, head.senderSeq, head.udtV2, subtype}]++ == 0;
    // Repeats are stored too, and each raises the count above. The rule is that a packet's count
    // equals its entries in `history`.
    room->history.push_back({head.uin, head.senderSeq, head.udtV2, subtype, in});
    while (room->history.size() > options.resendHistory) {
      const AvResendEntry& old = room->history.front();
      auto copies = room->historyCopies.find({old.sender, old.seq, old.v2, old.subtype});
      // The count is lowered while `old` still refers to the front entry, before pop_front ends
      // its life. At 0 the key is removed, so a copy arriving after the last one was dropped
      // counts as a first copy again.
      if (copies != room->historyCopies.end() && --copies->second == 0) room->historyCopies.erase(copies);
      room->history.pop_front();
    }
    // Repeats are left out, because the uplink window adds one for each call and would otherwise
    // hide losses.
    if (firstCopy) onMediaIn(head.roomId, head.uin, head.seq);
    const std::optional<std::string> plain = options.reliableUdp == AvReliableUdp::OnLoss && firstCopy
                                                 ? avframe::streamFromData(in)
                                                 : std::nullopt;
    // The payload is the media a stream carries: camera video goes only to
    // the members viewing the sender, as it does on the stream path.
    const bool camera = avroom_frames::isCameraMedia(head.body);
    for (auto& [uin, m] : room->members) {
      if (uin == head.uin || (camera && m.views.count(head.uin) == 0)) continue;
      relayData(m, uin, in, firstCopy, plain);
    }
    return;
  }
  if (base == kAvUdtRequest) {
    // Each item names a sender and a sequence (version 2: and the subtype
    // whose sequence it is); what the history holds goes back to the asker
    // as a resend.
    avwire::Reader r(head.body);
    // Each item is read and answered in turn: 14 bytes in version 2, 9 in version 1. If a later
    // item is cut short, the frame is counted as malformed, but the resends for the items before
    // it have gone out.
    uint16_t n = 0;
    if (!r.u16(n)) {
      count(&AvCounters::malformed);
      return;
    }
    for (uint16_t i = 0; i < n; ++i) {
      uint64_t sender = 0;
      uint32_t seq = 0;
      uint8_t subtype = 0;
      bool ok = false;
      if (head.udtV2) {
        uint8_t flag = 0;
        ok = r.u64(sender) && r.u8(subtype) && r.u32(seq) && r.u8(flag);
      } else {
        uint32_t sender32 = 0;
        uint8_t dropped = 0;
        ok = r.u32(sender32) && r.u32(seq) && r.u8(dropped);
        sender = sender32;
      }
      if (!ok) {
        count(&AvCounters::malformed);
        return;
      }
      for (const AvResendEntry& e : room->history) {
        // Version and subtype belong to the match: the same sender and number in the other version
        // is a different packet with another head. A packet no longer held is passed over without
        // an answer.
        if (e.sender != sender || e.seq != seq || e.v2 != head.udtV2 || e.subtype != subtype) continue;
        std::string again = e.frame;
        avwire::Writer sub;
        sub.u16(static_cast<uint16_t>(kAvUdtResend + v2));
        again.replace(7, 2, sub.str());
        sendTo(peerId, head.uin, again, true);
      }
    }
    return;
  }
  count(&AvCounters::refused);
}

// This path knows no rooms or keys. A probe is answered to its sender, and any other readable
// frame goes unchanged to the other peers on the same link.
void AvServer::Impl::onOc(uint64_t peerId, const std::string& frame) {
  AvFrameRecord in;
  in.link = AvLink::Oc;
  in.clientId = peerId;
  in.bytes = frame;
  avwire::Reader r(frame);
  uint8_t kind = 0;
  uint16_t length = 0;
  uint32_t seq = 0;
  uint16_t command = 0;
  // The reads stop at the first that fails, and the fields after it keep 0, so a short frame is
  // recorded with what it had.
  const bool read = r.u8(kind) && r.u16(length) && r.u32(seq) && r.u16(command);
  in.kind = kind;
  in.seq = seq;
  in.subCmd = command;
  record(in);
  if (!read || kind != avroom_frames::kStart || length > frame.size()) {
    count(&AvCounters::malformed);
    return;
  }
  const AvPeer& peer = peers[peerId];
  if (command == kAvOcProbe) {
    avwire::Writer w;
    // The length 16 is written outright and must follow the layout: 1 + 2 + 4 + 2 + 4 + 2 + 1.
    w.u8(avroom_frames::kStart).u16(16).u32(seq).u16(kAvOcAnswer);
    // Tells the peer the address and port the server sees for it. The socket address holds them in
    // network order, so they are converted to host order before the writer takes them.
    w.u32(ntohl(peer.address.sin_addr.s_addr)).u16(ntohs(peer.address.sin_port)).u8(avroom_frames::kEnd);
    sendTo(peerId, 0, w.str(), true);
    return;
  }
  for (const auto& [id, other] : peers) {
    if (id != peerId && other.link == AvLink::Oc) sendTo(id, 0, frame, false);
  }
}

// --- application commands ----------------------------------------------------

namespace avroom_app {
constexpr uint16_t kEnterRoom = 0x01;
constexpr uint16_t kChangeAuthority = 0xE0;
constexpr uint16_t kTagRelation = 3;

// The head is 18 bytes up to and including the message length, so the body's place depends on the
// message. The callers leave the body empty when they give a message.
std::string replyPacket(uint16_t seq, uint16_t cmd, uint32_t result, const std::string& message,
                        const std::string& body) {
  avwire::Writer w;
  w.u16(0).u16(0x01CE).u16(seq).u32(0).u16(cmd).u32(result);
  w.u16(static_cast<uint16_t>(message.size())).raw(message).raw(body);
  return w.take();
}
// The change-authority answer: "(", u32 head length 0, u32 body length,
// a RspBody holding an empty sub_rsp_0x2 (field 2: the change is taken),
// ")".
std::string changeAuthorityBody() {
  std::string rsp;
  avwire::pbBytes(rsp, 2, "");
  avwire::Writer w;
  // The body length counts the bytes of `rsp` alone, without the brackets or the two length words.
  w.u8('(').u32(0).u32(static_cast<uint32_t>(rsp.size())).raw(rsp).u8(')');
  return w.take();
}
}  // namespace avroom_app

// Answers one application command with the command number + 1. Entering a room gives the client a
// signature for its user and relation and the list of entries to connect to; it does not make the
// user a member.
std::string AvServer::appCommand(const std::string& request) {
  avwire::Reader r(request);
  uint16_t w1 = 0, w2 = 0, seq = 0, cmd = 0;
  uint32_t w3 = 0, roomId = 0;
  uint64_t tinyId = 0;
  uint8_t appDataLength = 0;
  std::string appData;
  if (!r.u16(w1) || !r.u16(w2) || !r.u16(seq) || !r.u32(w3) || !r.u16(cmd) || !r.u64(tinyId) ||
      !r.u8(appDataLength) || !r.bytes(appDataLength, appData) || !r.u32(roomId)) {
    // `seq` and `cmd` hold what was read before the failure, so a packet cut short before its
    // command is answered as command 1.
    return avroom_app::replyPacket(seq, cmd + 1u, kAvAppRefusedPacket, "packet does not read", "");
  }
  if (cmd == avroom_app::kChangeAuthority) {
    return avroom_app::replyPacket(seq, 0xE1, 0, "", avroom_app::changeAuthorityBody());
  }
  if (cmd != avroom_app::kEnterRoom) {
    return avroom_app::replyPacket(seq, cmd + 1u, kAvAppRefusedCommand, "command not served", "");
  }
  uint16_t relationType = 0, tlvCount = 0;
  uint32_t requestTime = 0, relation = 0;
  bool ok = r.u16(relationType) && r.u32(requestTime) && r.u16(tlvCount);
  for (uint16_t i = 0; ok && i < tlvCount; ++i) {
    uint16_t tag = 0, length = 0;
    std::string value;
    ok = r.u16(tag) && r.u16(length) && r.bytes(length, value);
    // The value was read whole already, so unknown tags are passed over in step. A relation tag of
    // another length is ignored, and if it comes twice the last one counts.
    if (ok && tag == avroom_app::kTagRelation && length == 4) {
      avwire::Reader v(value);
      v.u32(relation);
    }
  }
  // 0 stands for a relation that was missing as well as one given as 0; enterRoom would refuse it
  // in a key too.
  if (!ok || relation == 0) {
    return avroom_app::replyPacket(seq, 0x02, kAvAppRefusedPacket, "enter-room body does not read", "");
  }
  std::vector<AvEntry> list;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    list = impl_->serverList;
  }
  const std::string signature = signatureFor(tinyId, relation);
  avwire::Writer body;
  // The signature's length is a single byte, which fits a signature of 24 bytes as roomSignature
  // builds it.
  body.u8(static_cast<uint8_t>(signature.size())).raw(signature).u8(0).u8(0).u16(0).u16(0);
  body.u8(static_cast<uint8_t>(list.size()));
  for (const AvEntry entry : list) {
    // Each entry is 7 bytes: the loopback address, the port, and 1 for TCP or 0 otherwise. The
    // count written before the loop must equal the entries that follow, which holds because `list`
    // is a private copy.
    body.u32(0x7F000001).u16(entry == AvEntry::Tcp ? tcpPort() : udpPort()).u8(entry == AvEntry::Tcp ? 1 : 0);
  }
  body.u32(0);
  return avroom_app::replyPacket(seq, 0x02, 0, "", body.str());
}

}  // namespace testnet
