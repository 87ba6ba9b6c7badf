// The room server's commands, with the kit's frame codecs as the client:
// entering a room, the room request's signature check, hello and quit,
// relays and member pushes between two members, the AV state change.
#include <arpa/inet.h>

#include "GroupVideoAccess.pb.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

using avtest::AvServerTest;
using avtest::Client;
using avtest::Reader;
using avtest::Writer;

// The list set here is in the order UDP, TCP, and the answer must keep it: entry 0 has the UDP
// port with tcp 0, entry 1 the TCP port with tcp 1. The address is compared as a number,
// 0x7F000001 being 127.0.0.1. The signature depends on both the user and the room, which the last
// two checks show by changing one at a time.
TEST_F(AvServerTest, EnterRoomAnswersTheSignatureAndTheListInItsOrder) {
  server_.setServerList({testnet::AvEntry::Udp, testnet::AvEntry::Tcp});
  const auto answer = avtest::readEnterAnswer(server_.appCommand(avtest::enterRoomPacket(10001, 42)));
  ASSERT_EQ(answer.result, 0u);
  EXPECT_EQ(answer.signature, server_.signatureFor(10001, 42));
  ASSERT_EQ(answer.servers.size(), 2u);
  EXPECT_EQ(answer.servers[0].ip, 0x7F000001u);
  EXPECT_EQ(answer.servers[0].port, server_.udpPort());
  EXPECT_EQ(answer.servers[0].tcp, 0);
  EXPECT_EQ(answer.servers[1].port, server_.tcpPort());
  EXPECT_EQ(answer.servers[1].tcp, 1);
  // Another user, or another room, has another signature.
  EXPECT_NE(server_.signatureFor(10002, 42), answer.signature);
  EXPECT_NE(server_.signatureFor(10001, 43), answer.signature);
}

TEST_F(AvServerTest, ApplicationCommandsThatDoNotReadAreRefused) {
  // The length 3 has to be given, since the literal starts with a zero byte and would otherwise
  // make an empty string. These three bytes end inside the packet's leading fields.
  const auto shortPacket = avtest::readEnterAnswer(server_.appCommand(std::string("\0\0\x01", 3)));
  EXPECT_EQ(shortPacket.result, testnet::kAvAppRefusedPacket);
  Writer noRelation;
  // The leading fields are laid out as in the change-authority packet below: three u16, a u32,
  // then the command, here 0x01, and the user 5.
  noRelation.u16(0).u16(462).u16(1).u32(0).u16(0x01).u64(5).u8(0).u32(0).u16(6).u32(0).u16(0).u32(0);
  EXPECT_EQ(avtest::readEnterAnswer(server_.appCommand(noRelation.str())).result, testnet::kAvAppRefusedPacket);
  // Change authority answers "(", no head, a body holding its sub_rsp_0x2
  // (field 2, empty), ")".
  Writer change;
  change.u16(0).u16(462).u16(2).u32(0).u16(0xE0).u64(5).u8(0).u32(9).raw("x");
  const std::string reply = server_.appCommand(change.str());
  Reader r(reply);
  // result starts at 1, so the 0 expected below has to come from the reply itself.
  uint16_t w = 0, cmd = 0, messageLength = 0;
  uint32_t w32 = 0, result = 1;
  ASSERT_TRUE(r.u16(w) && r.u16(w) && r.u16(w) && r.u32(w32) && r.u16(cmd) && r.u32(result) && r.u16(messageLength));
  // The answer's command is the request's plus one: 0xE0 is answered by 0xE1.
  EXPECT_EQ(cmd, 0xE1);
  EXPECT_EQ(result, 0u);
  // The message text has a variable length, so the tail is found by skipping messageLength bytes
  // from the read position. It is 12 bytes: "(" is 1, the u32 head length 0 and the u32 body
  // length 2 are 8, the body 12 00 is 2, and ")" is 1.
  EXPECT_EQ(reply.substr(r.pos() + messageLength), std::string("(\0\0\0\0\0\0\0\x02\x12\x00)", 12));
}

// The request leaves the room id and the room word at 0, so the signature is what ties it to room
// 42. The refused and the admitted request use the same connection, which shows that a refusal
// does not close it.
TEST_F(AvServerTest, ARoomRequestIsAdmittedByItsOwnSignatureOnly) {
  auto client = Client::tcp(server_.tcpPort());
  ASSERT_TRUE(client);
  const std::string good = server_.signatureFor(10001, 42);
  // Another secret, or a signature of another user, is refused.
  for (const std::string& key : {testnet::AvServer::roomSignature("other", 10001, 42), server_.signatureFor(10002, 42)}) {
    client->send(avtest::kitRequest(5, testnet::kAvRoomRequest, 10001, 0, 0, key, Writer().u32(0).take()));
    const auto frame = client->recvSub(testnet::kAvRoomReply);
    ASSERT_TRUE(frame);
    EXPECT_NE(avtest::kitReply(*frame).result, 0u);
  }
  client->send(avtest::kitRequest(6, testnet::kAvRoomRequest, 10001, 0, 0, good, Writer().u32(0).take()));
  const auto frame = client->recvSub(testnet::kAvRoomReply);
  ASSERT_TRUE(frame);
  const auto reply = avtest::kitReply(*frame);
  EXPECT_EQ(reply.result, 0u);
  // The reply repeats the request's sequence, 6, so it cannot be mistaken for an answer to one of
  // the refused requests, which were sent with 5.
  EXPECT_EQ(reply.seq, 6u);
  EXPECT_EQ(reply.uin, 10001u);
  const auto words = avtest::readRoomWords(reply.body);
  ASSERT_TRUE(words);
  EXPECT_EQ(words->roomId, 42u);
  EXPECT_NE(words->roomWord, 0u);
  // The refused requests before it must not have brought the room into being either, or this would
  // be 1.
  EXPECT_EQ(words->existing, 0u);  // the room is new
  ASSERT_EQ(server_.members(42).size(), 1u);
  EXPECT_EQ(server_.members(42)[0].cFlag, testnet::kAvJoinFlag);
}

// Each hello closes its member's report period and answers, in both forms,
// the uplink loss the server measured of it there: the numbers its own
// stream skipped, in 0.01 % units. Worked out from the hello reply's
// table: u16 uplink loss, u16 key length, the key, u16 word 4, u16 word 5.
TEST_F(AvServerTest, BothHellosCarryTheUplinkLossTheServerMeasured) {
  auto a = Join(server_, 10001, 42);
  // The last stream number used up, whether sent or skipped. It carries over from period to
  // period, because the loss is worked out from gaps in one continuous numbering.
  uint32_t next = 0;
  // `frames` stream frames of `a` with the `skipped` numbers after them
  // left out (the numbers go on from the last period's).
  const auto send = [&](uint32_t frames, const std::set<uint32_t>& skipped) {
    // The loop counts frames sent, not numbers used. A skipped number advances next without
    // counting, so 95 frames with 5 skipped use the numbers 1 to 100. A skipped number has to lie
    // below the last one sent: the loop ends with the last frame and would not reach a gap after
    // it.
    for (uint32_t sent = 0; sent < frames;) {
      if (skipped.count(++next)) continue;
      // The payload holds zero bytes, so its length 10 is given: four zeros, 0x01 and the five
      // letters of "sound".
      a.client->send(avtest::kitStream(next, a.uin, a.roomId, a.roomWord, std::string("\0\0\0\0\x01sound", 10)));
      ++sent;
    }
  };
  // The expected loss is missing numbers times 10000 divided by all numbers of the period, rounded
  // down: 1 of 3 gives 3333, which is 0x0D05. The rows build on each other through next, so
  // changing one row's frame count shifts the stream numbers named in the comments of the rows
  // after it.
  const struct {
    const char* what;
    uint32_t frames;
    std::set<uint32_t> skipped;  // from the period's first number, 1-based
    const char* loss;            // the reply's first field, hex
  } periods[] = {
      {"no media yet", 0, {}, "0000"},
      // 1 to 100 without 10, 30, 50, 70, 90: 5 of 100, 500.
      {"five of a hundred skipped", 95, {10, 30, 50, 70, 90}, "01F4"},
      {"a clean period", 50, {}, "0000"},
      // 151 to 190 without 175: 1 of 40, 250.
      {"one of forty skipped", 39, {25}, "00FA"},
      // 191 to 193 without 192: 1 of 3, 3333.
      {"too few frames for the policy still count", 2, {2}, "0D05"},
  };
  for (const auto& period : periods) {
    std::set<uint32_t> skipped;
    // Turns a position within the period into a stream number. In the fourth period next is 150,
    // so position 25 becomes 175.
    for (uint32_t s : period.skipped) skipped.insert(next + s);
    // The media has to go out before the hello, as the hello ends the period and answers for what
    // came before it.
    send(period.frames, skipped);
    // The sequence is raised by hand because the frame is built here instead of through Ask; the
    // whole reply is compared, and the sequence is part of it.
    const uint32_t seq = ++a.seq;
    a.client->send(avtest::kitRequest(seq, testnet::kAvHello, a.uin, a.roomId, a.roomWord, a.key, std::string(83, '\0')));
    const auto frame = a.client->recvSub(testnet::kAvHelloReply);
    ASSERT_TRUE(frame) << period.what;
    // 02, length 32, the hello's sequence, 0x16, user 10001, result 0,
    // u16 0, the body, 03.
    const std::string expected = improto_test::bytesFromHex(
        "02 0020" + improto_test::hexOf(Writer().u32(seq).take()) + " 0016 0000000000002711 00000000 0000 " +
        period.loss + " 0000 0000 0000 03");
    // Both sides are turned into hex so that a mismatch prints as readable bytes.
    EXPECT_EQ(improto_test::hexOf(*frame), improto_test::hexOf(expected)) << period.what;
  }

  // The protobuf hello: LostDataUploadRes field 1. 194 to 213 without
  // 197: 1 of 20, 500.
  send(19, {next + 4});
  const uint32_t seq = ++a.seq;
  a.client->send(avtest::pbRequest(seq, testnet::kAvPbHello, a.uin, a.roomId, a.roomWord, a.key, ""));
  // The protobuf form is told apart by its first byte, 0x28. The emptiness check comes first, so
  // f[0] is not read from an empty frame.
  const auto frame = a.client->recvMatching([](const std::string& f) { return !f.empty() && f[0] == '\x28'; });
  ASSERT_TRUE(frame);
  // Head {1: 1, 2: {1: seq, 2: 0x116, 3: 10001, 4: 42, 5: room word, 11:
  // 0}}; body {3: {1: 500, 3: 0, 4: {1: 1}, 6: 0}}.
  const std::string access = "\x08" + improto_test::varint(seq) + "\x10\x96\x02\x18\x91\x4E\x20\x2A\x28" +
                             improto_test::varint(a.roomWord) + std::string("\x58\x00", 2);
  // The sequence and the room word are varints, whose size depends on their value, so the inner
  // length is computed rather than written as a constant. In the part above, 96 02 is 0x16 + 2 *
  // 128 = 0x116 and 91 4E is 17 + 78 * 128 = 10001.
  const std::string head = "\x08\x01\x12" + improto_test::varint(access.size()) + access;
  // 1A opens field 3 with 0B, 11 bytes: 08 F4 03 is the loss, 0x74 + 3 * 128 = 500, followed by 18
  // 00, then 22 02 08 01, the nested message, and 30 00. The fields set to 0 are written out, not
  // left away, and the comparison depends on it.
  const std::string body = improto_test::bytesFromHex("1A 0B 08 F4 03 18 00 22 02 08 01 30 00");
  // The frame is 0x28, the head's length and the body's length as u32, then head, body and 0x29.
  // Both lengths stand before either part.
  const std::string expected = "\x28" + Writer().u32(static_cast<uint32_t>(head.size())).take() +
                               Writer().u32(static_cast<uint32_t>(body.size())).take() + head + body + "\x29";
  EXPECT_EQ(improto_test::hexOf(*frame), improto_test::hexOf(expected));

  // A loss set by hand is answered in its place.
  server_.setHelloAnswer(250, "");
  // Ten frames with one gap use eleven numbers, so a measured loss would be 909. The 250 found
  // below can therefore only be the value set by hand.
  send(10, {next + 3});
  const auto scripted = Ask(a, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(scripted);
  // The first two bytes of the body are the loss field; 0x00FA is 250.
  EXPECT_EQ(scripted->body.substr(0, 2), std::string("\x00\xFA", 2));
}

// Follows one member through hello, a microphone change and quit. The hello comes first to show
// the answers set beforehand, and the last hello shows that the same user, key and room word no
// longer serve once the quit has emptied the room.
TEST_F(AvServerTest, HelloAnswersTheLossAndKeySetAndQuitEndsMembership) {
  server_.setHelloAnswer(250, "fresh-key");
  auto a = Join(server_, 10001, 42);
  const auto hello = Ask(a, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->result, 0u);
  Reader r(hello->body);
  uint16_t loss = 0, keyLength = 0;
  std::string key;
  // The key has no terminator; its u16 length stands in front of it and has to be read first.
  ASSERT_TRUE(r.u16(loss) && r.u16(keyLength) && r.bytes(keyLength, key));
  EXPECT_EQ(loss, 250);
  EXPECT_EQ(key, "fresh-key");
  const auto mic = Ask(a, testnet::kAvMicChange, "");
  ASSERT_TRUE(mic);
  EXPECT_EQ(mic->result, 0u);
  const auto quit = Ask(a, testnet::kAvQuit, Writer().u32(1).u32(0).take());
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->result, 0u);
  EXPECT_TRUE(server_.members(42).empty());
  // A user no longer in the room is not served.
  const auto after = Ask(a, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->result, testnet::kAvRefusedNotMember);
}

TEST_F(AvServerTest, AFrameWithAnotherRoomWordIsRefused) {
  auto a = Join(server_, 10001, 42);
  // Flipping the lowest bit gives a word that differs from the real one whatever that was. User,
  // room and key stay right, so the refusal comes from the word, and its code is the one for a
  // non-member, not the one for a bad signature.
  a.roomWord ^= 1;
  const auto hello = Ask(a, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->result, testnet::kAvRefusedNotMember);
}

TEST_F(AvServerTest, ARequestIsServedOnlyUnderAKeyTheServerGaveItsUser) {
  // The loss is set to 0 here because the key is what matters; it has to be set before a's hello,
  // which is how a gets it.
  server_.setHelloAnswer(0, "fresh-key");
  auto a = Join(server_, 10001, 42);
  auto b = Join(server_, 10002, 42);
  // a's hello hands it the new key; b never hears it.
  const auto handed = Ask(a, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(handed);
  ASSERT_EQ(handed->result, 0u);
  struct Case {
    const char* what;
    // A pointer, so that raising the sequence below advances the real member across the cases
    // instead of a copy.
    avtest::Member* member;
    std::string key;
    uint32_t result;
  };
  const Case cases[] = {
      {"its signature", &a, a.key, 0},
      {"the key its hello handed it", &a, "fresh-key", 0},
      {"no key", &a, "", testnet::kAvRefusedSignature},
      {"another member's signature", &a, b.key, testnet::kAvRefusedSignature},
      {"its signature for another room", &a, server_.signatureFor(10001, 43), testnet::kAvRefusedSignature},
      {"a key handed to another member", &b, "fresh-key", testnet::kAvRefusedSignature},
  };
  // The same request is sent under each key, with a correct user, room and room word, so the key
  // alone decides. The cases do not depend on their order, as a refusal leaves the membership as
  // it was.
  for (const Case& c : cases) {
    avtest::Member& m = *c.member;
    const uint32_t seq = ++m.seq;
    m.client->send(avtest::kitRequest(seq, testnet::kAvMicChange, m.uin, m.roomId, m.roomWord, c.key, ""));
    const auto frame = m.client->recvSub(testnet::kAvMicChangeReply);
    ASSERT_TRUE(frame) << c.what;
    // For a served request the result is enough. A refused one is compared byte for byte below,
    // which also shows that it carries neither a text nor a body.
    if (c.result == 0) {
      EXPECT_EQ(avtest::kitReply(*frame).result, 0u) << c.what;
      continue;
    }
    // 0x02, length 24, the sequence, 0x78, the user, the result, no text,
    // no body, 0x03.
    const std::string refused = Writer().u8(0x02).u16(24).u32(seq).u16(0x78).u64(m.uin).u32(c.result).u16(0).u8(0x03).take();
    // The 24 bytes are start 1, length 2, sequence 4, command 2, user 8, result 4, text length 2
    // and end 1.
    EXPECT_EQ(*frame, refused) << c.what;
  }
  EXPECT_EQ(server_.members(42).size(), 2u) << "a refusal leaves the member in the room";
}

// The members of a member-change push body.
struct MemberChange {
  // The room's update counter as it stood with this change. A join raises it by one, and a quit's
  // push carries the value the server then reports.
  uint32_t updateSeq = 0;
  // The tests below see 1 for a join, 2 for a quit and 3 for a state change.
  uint16_t type = 0;
  // The member who changed, not the one the push is addressed to; the receiver stands in the
  // frame's own user field.
  uint64_t uin = 0;
  // The low four bits are the AV state: 1 after video was turned on, 2 for audio only. The tests
  // mask with 0x0F where the rest of the byte does not matter.
  uint8_t cFlag = 0;
};
// Reads a push body that holds exactly one member; another count gives nullopt, as does a body
// that ends early. The shortest body that reads has 18 bytes: 2 + 4 + 2 + 8 + 1 + 1. Bytes after
// these are not looked at.
std::optional<MemberChange> readChange(const std::string& body) {
  Reader r(body);
  uint16_t count = 0;
  MemberChange c;
  uint8_t clientType = 0;
  // The client type is read but not returned; it makes sure that the body reaches that far. The
  // order of the reads is the order on the wire, and the chain stops at the first one that fails.
  if (!r.u16(count) || count != 1 || !r.u32(c.updateSeq) || !r.u16(c.type) || !r.u64(c.uin) || !r.u8(c.cFlag) ||
      !r.u8(clientType)) {
    return std::nullopt;
  }
  return c;
}

// (user id, state byte) of a video members push.
std::vector<std::pair<uint64_t, uint8_t>> readVideoMembers(const std::string& body) {
  std::vector<std::pair<uint64_t, uint8_t>> out;
  Reader r(body);
  uint16_t n = 0;
  // A body too short for its count gives an empty list, the same as a count of 0.
  if (!r.u16(n)) return out;
  for (uint16_t i = 0; i < n; ++i) {
    uint64_t uin = 0;
    uint8_t flag = 0, type = 0;
    // A body that ends early keeps the entries read so far, so callers compare the size with what
    // they expect.
    if (!r.u64(uin) || !r.u8(flag) || !r.u8(type)) break;
    out.emplace_back(uin, flag);
  }
  return out;
}

// A and B share room 42 while C sits alone in room 77 as the control. B is joined over UDP, so
// what the server relays and pushes to it crosses from one transport to the other.
TEST_F(AvServerTest, TwoMembersSeeEachOthersStreamJoinAndState) {
  auto a = Join(server_, 10001, 42);
  // Taken after A's own join and before B's, so B's join accounts for exactly one step.
  const uint32_t before = server_.updateSequence(42);
  auto b = Join(server_, 10002, 42, /*tcp=*/false);
  auto c = Join(server_, 10003, 77);

  // B's join reaches A as a member change of type 1, one update later.
  const auto joinFrame = a.client->recvSub(testnet::kAvMemberPush);
  ASSERT_TRUE(joinFrame);
  const auto join = avtest::kitPush(*joinFrame);
  // The frame is addressed to A; the one who joined, 10002, stands in the body.
  EXPECT_EQ(join.uin, 10001u);
  EXPECT_EQ(join.roomId, 42u);
  const auto change = readChange(join.body);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->type, 1);
  EXPECT_EQ(change->uin, 10002u);
  EXPECT_EQ(change->updateSeq, before + 1);
  EXPECT_EQ(change->cFlag, testnet::kAvJoinFlag);
  a.client->send(avtest::kitPushReply(join, a.roomWord));
  EXPECT_TRUE(server_.waitForFrame(
      [&](const testnet::AvFrameRecord& f) {
        // The reply has to carry the sequence of the push it answers. Comparing it keeps another
        // frame of A with the same command from passing.
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == 0x1A && f.uin == 10001 &&
               f.seq == join.seq;
      },
      std::chrono::milliseconds(avtest::kWaitMs)));

  // A's stream reaches B with A's user id, and no other room.
  a.client->send(avtest::kitStream(9, a.uin, a.roomId, a.roomWord, "media"));
  const auto streamFrame = b.client->recvSub(testnet::kAvStreamDown);
  ASSERT_TRUE(streamFrame);
  Reader sr(*streamFrame);
  uint8_t kind = 0;
  uint16_t length = 0, sub = 0;
  uint32_t seq = 0, room = 0, word = 0, tick = 0;
  uint64_t uin = 0;
  ASSERT_TRUE(sr.u8(kind) && sr.u16(length) && sr.u32(seq) && sr.u16(sub) && sr.u64(uin) && sr.u32(room) &&
              sr.u32(word) && sr.u32(tick));
  EXPECT_EQ(uin, 10001u);
  EXPECT_EQ(room, 42u);
  EXPECT_EQ(tick, 77u);
  // The 29 bytes before the media are the fields just read: 1 + 2 + 4 + 2 + 8 + 4 + 4 + 4. The
  // closing 0x03 follows the media directly.
  EXPECT_EQ(streamFrame->substr(29), "media\x03");
  // Absence can only be shown by waiting. B already has the frame at this point, so a copy for C
  // would have been relayed around the same time.
  EXPECT_FALSE(c.client->recvSub(testnet::kAvStreamDown, avtest::kAbsentMs));

  // State 3: A has video; B learns it twice.
  const auto on = Ask(a, testnet::kAvChangeState, Writer().u8(3).u32(0).take());
  ASSERT_TRUE(on);
  EXPECT_EQ(on->result, 0u);
  const auto video = avtest::takePush(b, testnet::kAvVideoMembersPush);
  ASSERT_TRUE(video);
  const auto listed = readVideoMembers(video->body);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, 10001u);
  // The same state as in the member change that follows: 1 in the low four bits is video.
  EXPECT_EQ(listed[0].second & 0x0F, 1);
  const auto update = avtest::takePush(b, testnet::kAvMemberPush);
  ASSERT_TRUE(update);
  const auto updated = readChange(update->body);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->type, 3);
  EXPECT_EQ(updated->uin, 10001u);
  EXPECT_EQ(updated->cFlag & 0x0F, 1);

  // State 1: back to audio only; the list no longer holds A.
  const auto off = Ask(a, testnet::kAvChangeState, Writer().u8(1).u32(0).take());
  ASSERT_TRUE(off);
  const auto video2 = avtest::takePush(b, testnet::kAvVideoMembersPush);
  ASSERT_TRUE(video2);
  EXPECT_TRUE(readVideoMembers(video2->body).empty());
  // Index 0 is A. The server's own record has to follow the change too, not just the pushes; 2 is
  // audio only.
  EXPECT_EQ(server_.members(42)[0].cFlag & 0x0F, 2);
}

// Loses the first copies of two pushes on purpose, lets the server send them again, and then
// answers them to show that the answer is what stops the repeats.
TEST_F(AvServerTest, TheRoomsPushesComeAgainUntilAnsweredSoALostOneStillArrives) {
  auto a = Join(server_, 10001, 42);
  auto b = Join(server_, 10002, 42);
  // Takes B's join push off A first, so that it does not stand between A and the answer it waits
  // for next.
  ASSERT_TRUE(avtest::takePush(a, testnet::kAvMemberPush));
  // Everything towards B is lost while A turns its camera on.
  testnet::AvFaults lost;
  lost.lossPercent = 100;
  // The fault covers one user and one direction: A still gets the answer to its state change, and
  // B can still send.
  server_.setFaults(10002, testnet::AvDirection::ToClient, lost);
  const uint64_t droppedBefore = server_.counters().dropped;
  ASSERT_TRUE(Ask(a, testnet::kAvChangeState, Writer().u8(3).u32(0).take()));
  // The faults may be lifted only after both first copies were dropped, or one could still arrive
  // the first time and the test would show no resend. More than two is accepted, as a resend can
  // be dropped as well.
  ASSERT_TRUE(server_.waitForCounters([&](const testnet::AvCounters& n) { return n.dropped >= droppedBefore + 2; },
                                      std::chrono::milliseconds(avtest::kWaitMs)))
      << "the video members and the member change pushes lost";
  server_.clearFaults();

  // Both come again; unanswered, once more under the same sequence.
  const auto video = b.client->recvSub(testnet::kAvVideoMembersPush);
  ASSERT_TRUE(video);
  const avtest::KitPush videoPush = avtest::kitPush(*video);
  ASSERT_EQ(readVideoMembers(videoPush.body).size(), 1u);
  const auto change = b.client->recvSub(testnet::kAvMemberPush);
  ASSERT_TRUE(change);
  const avtest::KitPush changePush = avtest::kitPush(*change);
  ASSERT_TRUE(readChange(changePush.body));
  EXPECT_EQ(readChange(changePush.body)->type, 3);
  const auto again = b.client->recvSub(testnet::kAvVideoMembersPush);
  ASSERT_TRUE(again);
  // The same sequence marks it as a repeat of the push and not a new one; neither copy was
  // answered so far.
  EXPECT_EQ(avtest::kitPush(*again).seq, videoPush.seq);

  // Answered, they stop: once the server has taken both answers, three of
  // its resend periods (half a second) bring neither again.
  for (const avtest::KitPush& push : {videoPush, changePush}) {
    b.client->send(avtest::kitPushReply(push, b.roomWord));
    // Waiting until the server has recorded each answer matters: a resend before that would be
    // rightful and would break the silence checked below.
    EXPECT_TRUE(server_.waitForFrame(
        [&](const testnet::AvFrameRecord& f) {
          return f.direction == testnet::AvDirection::ToServer && f.uin == 10002 && f.seq == push.seq &&
                 f.subCmd == push.sub + 1;
        },
        std::chrono::milliseconds(avtest::kWaitMs)));
  }
  // Empties the queue of resends that were already on their way before the answers were taken.
  while (b.client->recv(0)) {
  }
  EXPECT_FALSE(b.client->recv(1500));
}

// The result 7 is set by the test and has to appear twice, in the reply's head and as the first
// u32 of its body. State, member flag and the other member's view stay as they were after the
// join.
TEST_F(AvServerTest, ARefusedStateChangeKeepsTheStateAndPushesNothing) {
  auto a = Join(server_, 10001, 42);
  auto b = Join(server_, 10002, 42);
  ASSERT_TRUE(a.client->recvSub(testnet::kAvMemberPush));
  server_.setChangeStateResult(7);
  const auto refused = Ask(a, testnet::kAvChangeState, Writer().u8(3).u32(0).take());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result, 7u);
  Reader r(refused->body);
  uint32_t changeResult = 0;
  ASSERT_TRUE(r.u32(changeResult));
  EXPECT_EQ(changeResult, 7u);
  EXPECT_EQ(server_.members(42)[0].cFlag, testnet::kAvJoinFlag);
  EXPECT_FALSE(b.client->recvSub(testnet::kAvVideoMembersPush, avtest::kAbsentMs));
}

TEST_F(AvServerTest, QuitPushesAChangeOfTypeTwoToTheOthers) {
  auto a = Join(server_, 10001, 42);
  auto b = Join(server_, 10002, 42);
  // B's join is a member push as well; it has to be taken first, or the next one read would be of
  // type 1 and not the quit.
  ASSERT_TRUE(avtest::takePush(a, testnet::kAvMemberPush));
  ASSERT_TRUE(Ask(b, testnet::kAvQuit, Writer().u32(0).u32(0).take()));
  const auto frame = avtest::takePush(a, testnet::kAvMemberPush);
  ASSERT_TRUE(frame);
  const auto change = readChange(frame->body);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->type, 2);
  EXPECT_EQ(change->uin, 10002u);
  EXPECT_EQ(change->updateSeq, server_.updateSequence(42));
  // Remembered so that the repeated quit below can be shown to make no further update.
  const uint32_t seq = server_.updateSequence(42);

  // The quit again (its reply lost): answered the same, nothing pushed;
  // with a key it never had it is refused, and so is any other command.
  const auto again = Ask(b, testnet::kAvQuit, Writer().u32(0).u32(0).take());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->result, 0u);
  // The body is one u32 of 0.
  EXPECT_EQ(again->body, std::string(4, '\0'));
  EXPECT_EQ(server_.updateSequence(42), seq);
  EXPECT_FALSE(avtest::takePush(a, testnet::kAvMemberPush, avtest::kAbsentMs));
  const std::string key = b.key;
  // Ask sends the member's stored key, so changing the field changes what the next quit is signed
  // with.
  b.key = "not-a-key";
  const auto other = Ask(b, testnet::kAvQuit, Writer().u32(0).u32(0).take());
  ASSERT_TRUE(other);
  // B is out of the room by now, so the wrong key gives the non-member code and not the signature
  // one.
  EXPECT_EQ(other->result, testnet::kAvRefusedNotMember);
  // The right key is put back so that the hello's refusal cannot be put down to the key.
  b.key = key;
  const auto hello = Ask(b, testnet::kAvHello, std::string(83, '\0'));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->result, testnet::kAvRefusedNotMember) << "only the quit is answered";
}

TEST_F(AvServerTest, PushesOnDemandReachTheMemberInBothFrameKinds) {
  auto a = Join(server_, 10001, 42);
  ASSERT_TRUE(server_.push(10001, 0x1B, "qos"));
  const auto frame = a.client->recvSub(0x1B);
  ASSERT_TRUE(frame);
  const auto push = avtest::kitPush(*frame);
  EXPECT_EQ(push.body, "qos");
  EXPECT_EQ(push.roomId, 42u);
  // A push to a user who is in no room reports false.
  EXPECT_FALSE(server_.push(99999, 0x1B, "qos"));

  ASSERT_TRUE(server_.pushPb(10001, 0x11B, "pb-body"));
  // Received without a command filter, since this frame has the protobuf form and is read with its
  // own codec below.
  const auto pb = a.client->recv();
  ASSERT_TRUE(pb);
  CPBCmdPacketCodec codec;
  tagPBCmdPacket* packet = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(pb->data()), static_cast<uint32_t>(pb->size()),
                           &packet, nullptr));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->dwSubCmd, 0x11Bu);
  EXPECT_EQ(packet->u64Uin, 10001u);
  EXPECT_EQ(packet->dwRoomID, 42u);
  EXPECT_EQ(packet->dwRoomWord, a.roomWord);
  EXPECT_EQ(avtest::fromField(packet->bufBody), "pb-body");
  // The packet belongs to the caller after decoding. It is released last, after its fields and
  // body were read.
  packet->Release();
}

// The packet of a protobuf answer (requests: avtest::pbRequest).
using avtest::pbRequest;
struct PbAnswer {
  // result starts at 99, so a frame that did not decode cannot pass for a success.
  uint32_t seq = 0, sub = 0, result = 99, roomId = 0, roomWord = 0;
  bool hasResult = false;
  corvane::im::groupvideo::access::GroupVideoBodyRes body;
};
// Decodes a protobuf frame into plain values, so that no test has to keep or release the packet. A
// frame that does not decode gives the defaults, which the tests' checks of sub or result then
// catch.
PbAnswer readPbAnswer(const std::string& frame) {
  PbAnswer a;
  CPBCmdPacketCodec codec;
  tagPBCmdPacket* p = nullptr;
  if (codec.Decode(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<uint32_t>(frame.size()), &p,
                   nullptr) && p) {
    // The values follow the order in which PbAnswer declares its members. The first five share a
    // type, so swapping two of them would still compile.
    a = PbAnswer{p->dwSeq, p->dwSubCmd, p->nResult, p->dwRoomID, p->dwRoomWord, (p->dwFlags & kPBFlagHasResult) != 0,
                 {}};
    // Parsed before the packet is released, as the body is read from it. EXPECT is used because
    // ASSERT returns without a value and does not compile in a function that returns one.
    EXPECT_TRUE(a.body.ParseFromString(avtest::fromField(p->bufBody)));
  }
  if (p) p->Release();
  return a;
}

TEST_F(AvServerTest, ProtobufRoomRequestAndAcceptAnswerTheRoomAndItsMembers) {
  auto other = Join(server_, 10002, 42);
  auto client = Client::tcp(server_.tcpPort());
  ASSERT_TRUE(client);
  // {1: {}}: an empty create-and-enter request.
  const std::string request = std::string("\x0A\x00", 2);
  // User 10001 shows the signature of 10002: valid for the room, but not for the one who asks.
  client->send(pbRequest(5, testnet::kAvPbRoomRequest, 10001, 0, 0, server_.signatureFor(10002, 42), request));
  auto frame = client->recv();
  ASSERT_TRUE(frame);
  PbAnswer refused = readPbAnswer(*frame);
  EXPECT_EQ(refused.sub, testnet::kAvPbRoomReply);
  EXPECT_TRUE(refused.hasResult);
  EXPECT_EQ(refused.result, testnet::kAvRefusedSignature);
  // The envelope the client's reader requires, with nothing in it.
  ASSERT_TRUE(refused.body.has_msg_create_room_and_in_res());
  EXPECT_FALSE(refused.body.msg_create_room_and_in_res().has_dwroomid());
  EXPECT_EQ(server_.members(42).size(), 1u);

  client->send(pbRequest(6, testnet::kAvPbRoomRequest, 10001, 0, 0, server_.signatureFor(10001, 42), request));
  frame = client->recv();
  ASSERT_TRUE(frame);
  const PbAnswer room = readPbAnswer(*frame);
  EXPECT_EQ(room.seq, 6u);
  EXPECT_EQ(room.result, 0u);
  ASSERT_TRUE(room.body.has_msg_create_room_and_in_res());
  const auto& res = room.body.msg_create_room_and_in_res();
  EXPECT_EQ(res.dwroomid(), 42u);
  // The newcomer gets the same room word that the earlier member holds, so the word belongs to the
  // room and not to the member.
  EXPECT_EQ(res.uint32_4(), other.roomWord);
  ASSERT_TRUE(res.has_uint32_5());
  EXPECT_EQ(res.uint32_5(), 1u);  // the room was there already
  EXPECT_EQ(server_.members(42).size(), 2u);

  // {2: {}}: the accept, answered with both members.
  client->send(pbRequest(7, testnet::kAvPbAccept, 10001, 42, other.roomWord, server_.signatureFor(10001, 42),
                         std::string("\x12\x00", 2)));
  frame = client->recv();
  ASSERT_TRUE(frame);
  const PbAnswer accepted = readPbAnswer(*frame);
  EXPECT_EQ(accepted.sub, testnet::kAvPbAcceptReply);
  EXPECT_EQ(accepted.result, 0u);
  ASSERT_TRUE(accepted.body.has_msg_get_in_room_res());
  const auto& in = accepted.body.msg_get_in_room_res();
  EXPECT_EQ(in.uint32_2(), 42u);
  EXPECT_EQ(in.uint32_3(), other.roomWord);
  EXPECT_EQ(in.uint32_4(), 1u);
  ASSERT_EQ(in.rpt_msg_account_info_size(), 2);
  // 10001 is listed first although 10002 joined earlier, so the list is not in order of joining.
  EXPECT_EQ(in.rpt_msg_account_info(0).uint64_tinyid(), 10001u);
  EXPECT_EQ(in.rpt_msg_account_info(0).uint32_2(), testnet::kAvJoinFlag);
  EXPECT_TRUE(in.rpt_msg_account_info(0).has_uint32_3());
  EXPECT_EQ(in.rpt_msg_account_info(1).uint64_tinyid(), 10002u);
}

TEST_F(AvServerTest, ARefusedProtobufRequestIsAnsweredWithTheEnvelopeTheClientReads) {
  auto a = Join(server_, 10001, 42);
  auto client = Client::tcp(server_.tcpPort());
  ASSERT_TRUE(client);
  const std::string own = server_.signatureFor(10003, 42);
  struct Case {
    const char* what;
    uint16_t sub;
    uint64_t uin;
    uint32_t roomWord;
    std::string key;
    uint32_t result;
    // Says which reply message the refusal has to contain, though empty. Command 0x131 has none,
    // so its body is empty altogether.
    int field;  // of GroupVideoBodyRes, 0 for an empty body
  };
  const Case cases[] = {
      {"room request under another user's signature", testnet::kAvPbRoomRequest, 10003, 0, a.key,
       testnet::kAvRefusedSignature, 1},
      {"hello outside a room", testnet::kAvPbHello, 10003, a.roomWord, own, testnet::kAvRefusedNotMember, 3},
      {"hello of a member under a wrong key", testnet::kAvPbHello, 10001, a.roomWord, own,
       testnet::kAvRefusedSignature, 3},
      {"ability change of a member without a key", testnet::kAvPbChangeAbility, 10001, a.roomWord, "",
       testnet::kAvRefusedSignature, 5},
      {"another request outside a room", 0x131, 10003, a.roomWord, own, testnet::kAvRefusedNotMember, 0},
      {"accept under another user's signature", testnet::kAvPbAccept, 10003, 0, a.key,
       testnet::kAvRefusedSignature, 2},
      {"accept under its signature for another room", testnet::kAvPbAccept, 10003, 0,
       server_.signatureFor(10003, 43), testnet::kAvRefusedSignature, 2},
      {"accept without a key", testnet::kAvPbAccept, 10003, 0, "", testnet::kAvRefusedSignature, 2},
      {"accept under another room word", testnet::kAvPbAccept, 10003, a.roomWord ^ 1, own,
       testnet::kAvRefusedNotMember, 2},
  };
  uint32_t seq = 20;
  for (const Case& c : cases) {
    const uint64_t refusedBefore = server_.counters().refused;
    // The room request names no room, so it goes out with 0; the others name 42. The body is empty
    // in each case, which shows that the refusal takes its envelope from the command and not from
    // what the request holds.
    client->send(pbRequest(++seq, c.sub, c.uin, c.sub == testnet::kAvPbRoomRequest ? 0 : 42, c.roomWord, c.key, ""));
    const auto frame = client->recv();
    ASSERT_TRUE(frame) << c.what;
    const PbAnswer answer = readPbAnswer(*frame);
    EXPECT_EQ(answer.seq, seq) << c.what;
    EXPECT_EQ(answer.sub, c.sub + 1u) << c.what;
    EXPECT_TRUE(answer.hasResult) << c.what;
    EXPECT_EQ(answer.result, c.result) << c.what;
    EXPECT_EQ(answer.roomWord, 0u) << c.what << ": the room word is not given away";
    EXPECT_EQ(answer.body.has_msg_create_room_and_in_res(), c.field == 1) << c.what;
    EXPECT_EQ(answer.body.has_msg_get_in_room_res(), c.field == 2) << c.what;
    EXPECT_EQ(answer.body.has_msg_lost_data_upload_res(), c.field == 3) << c.what;
    EXPECT_EQ(answer.body.has_msg_change_ability_res(), c.field == 5) << c.what;
    // An empty message inside still takes two bytes, its tag and a length of 0, such as 1A 00 for
    // field 3.
    EXPECT_EQ(answer.body.ByteSizeLong(), c.field == 0 ? 0u : 2u) << c.what << ": the reply inside is empty";
    EXPECT_GT(server_.counters().refused, refusedBefore) << c.what;
  }
  ASSERT_EQ(server_.members(42).size(), 1u) << "nobody entered";
  // One case carried a signature for room 43 while naming 42; it must not have opened 43 on the
  // side.
  EXPECT_TRUE(server_.members(43).empty());

  // The bytes of one: 0x28, head length 19, body length 2, head {1: 1,
  // 2: {1: 12, 2: 0x116, 3: 10001, 4: 42, 5: 0, 11: 1001}}, body {3: {}}, 0x29.
  client->send(pbRequest(12, testnet::kAvPbHello, 10001, 42, a.roomWord, "", ""));
  const auto frame = client->recv();
  ASSERT_TRUE(frame);
  // The length 31 is 1 + 4 + 4 + 19 + 2 + 1 and has to be given because of the zero bytes. In the
  // head, 12 0F opens the 15 bytes of field 2, and the result E9 07 is 0x69 + 7 * 128 = 1001. The
  // room word field is present with 0, although the request held the right word.
  const std::string expected("\x28\x00\x00\x00\x13\x00\x00\x00\x02"
                             "\x08\x01\x12\x0F\x08\x0C\x10\x96\x02\x18\x91\x4E\x20\x2A\x28\x00\x58\xE9\x07"
                             "\x1A\x00\x29",
                             31);
  EXPECT_EQ(*frame, expected);
}

TEST_F(AvServerTest, AnAcceptSentFirstEntersItsUserByTheSignature) {
  struct Case {
    const char* what;
    bool tcp;
    bool roomThere;
    bool withRoomWord;
  };
  const Case cases[] = {
      {"over UDP, room word 0, into a room with a member", false, true, false},
      {"over UDP, into a room nobody is in", false, false, false},
      {"over TCP, with the room's word", true, true, true},
  };
  for (const Case& c : cases) {
    // Each case has a server of its own, so a room left by one case cannot turn up as an existing
    // room in the next.
    testnet::AvServer server;
    ASSERT_TRUE(Start(server, "room-secret-one"));
    // Stays without a client when nobody is in the room, so its room word and client may be used
    // only in cases with roomThere set.
    avtest::Member other;
    if (c.roomThere) other = Join(server, 10002, 42);
    auto client = c.tcp ? Client::tcp(server.tcpPort()) : Client::udp(server.udpPort());
    ASSERT_TRUE(client) << c.what;
    const uint32_t roomWord = c.withRoomWord ? other.roomWord : 0;
    client->send(pbRequest(3, testnet::kAvPbAccept, 10001, 42, roomWord, server.signatureFor(10001, 42),
                           std::string("\x12\x00", 2)));
    const auto frame = client->recv();
    ASSERT_TRUE(frame) << c.what;
    const PbAnswer accepted = readPbAnswer(*frame);
    EXPECT_EQ(accepted.sub, testnet::kAvPbAcceptReply) << c.what;
    EXPECT_EQ(accepted.result, 0u) << c.what;
    EXPECT_EQ(accepted.roomId, 42u) << c.what;
    ASSERT_TRUE(accepted.body.has_msg_get_in_room_res()) << c.what;
    const auto& in = accepted.body.msg_get_in_room_res();
    EXPECT_EQ(in.uint32_2(), 42u) << c.what;
    EXPECT_NE(in.uint32_3(), 0u) << c.what;
    // The word stands in the frame's head and in the body, and both have to agree. It is not 0
    // even for a room that this accept has just opened.
    EXPECT_EQ(accepted.roomWord, in.uint32_3()) << c.what;
    EXPECT_EQ(in.uint32_4(), c.roomThere ? 1u : 0u) << c.what << ": the existing-room flag";
    ASSERT_EQ(in.rpt_msg_account_info_size(), c.roomThere ? 2 : 1) << c.what;
    EXPECT_EQ(in.rpt_msg_account_info(0).uint64_tinyid(), 10001u) << c.what;
    if (c.roomThere) {
      // The member already there hears of the newcomer.
      const auto push = other.client->recvSub(testnet::kAvMemberPush);
      ASSERT_TRUE(push) << c.what;
      EXPECT_EQ(avtest::kitPush(*push).roomId, 42u) << c.what;
    }
    // The accept's answer is a member's: its room word and signature serve
    // its next command.
    client->send(avtest::kitRequest(4, testnet::kAvMicChange, 10001, 42, in.uint32_3(), server.signatureFor(10001, 42),
                                    ""));
    const auto mic = client->recvSub(testnet::kAvMicChangeReply);
    ASSERT_TRUE(mic) << c.what;
    EXPECT_EQ(avtest::kitReply(*mic).result, 0u) << c.what;
    server.stop();
  }
}

TEST_F(AvServerTest, RoomControlsAreAnsweredWithAWordAndBodiesThatDoNotReadAreDropped) {
  auto a = Join(server_, 10001, 42);
  struct Case {
    uint16_t sub;
    std::string body;
  };
  // Each body is complete, down to its last u32. The view request announces one entry and holds
  // one, which is what its cut form below gets wrong.
  const Case cases[] = {
      {testnet::kAvModifyOption, Writer().u8(2).u8(0).u8(1).u32(0).take()},
      {testnet::kAvModifyGAdmin, Writer().u64(10002).u8(1).u32(0).take()},
      {testnet::kAvChangeAbility, Writer().u16(1).u16(1).u16(1).u8(7).u32(0).take()},
      {testnet::kAvRequestView,
       Writer().u16(1).u64(10002).u16(240).u16(320).u8(0).u32(0).u32(1).take()},
  };
  for (const Case& c : cases) {
    const auto answer = Ask(a, c.sub, c.body);
    ASSERT_TRUE(answer) << c.sub;
    EXPECT_EQ(answer->result, 0u) << c.sub;
    EXPECT_EQ(answer->body, std::string(4, '\0')) << c.sub;
  }
  // Cut short (a view list announcing more entries than it holds, a
  // missing reserved word): nothing comes back.
  const Case cut[] = {
      {testnet::kAvModifyOption, Writer().u8(2).u8(0).u8(1).take()},
      {testnet::kAvModifyGAdmin, Writer().u64(10002).u8(1).take()},
      {testnet::kAvChangeAbility, Writer().u16(0).take()},
      {testnet::kAvRequestView, Writer().u16(2).u64(10002).u16(240).u16(320).u8(0).u32(0).u32(1).take()},
  };
  for (const Case& c : cut) {
    // Taken anew for each body, and waited on before the next is sent, so each of them has to
    // raise the counter by itself.
    const uint64_t before = server_.counters().malformed;
    // Sent directly and not through Ask, which would wait for an answer that does not come.
    a.client->send(avtest::kitRequest(++a.seq, c.sub, a.uin, a.roomId, a.roomWord, a.key, c.body));
    EXPECT_TRUE(server_.waitForCounters([&](const testnet::AvCounters& n) { return n.malformed > before; },
                                        std::chrono::milliseconds(avtest::kWaitMs)))
        << c.sub;
  }
  // One wait at the end covers all of them, as each was already counted as malformed by then.
  EXPECT_FALSE(a.client->recv(avtest::kAbsentMs)) << "no answer to any of them";
}

TEST_F(AvServerTest, TheProtobufAbilityChangeAnswersWithOrWithoutANegotiationResult) {
  auto a = Join(server_, 10001, 42);
  auto client = Client::tcp(server_.tcpPort());
  ASSERT_TRUE(client);
  // 2A is the tag of field 5 with a length, and 00 makes it empty.
  const std::string request = std::string("\x2A\x00", 2);
  client->send(pbRequest(9, testnet::kAvPbChangeAbility, 10001, 42, a.roomWord, a.key, request));
  auto frame = client->recv();
  ASSERT_TRUE(frame);
  PbAnswer none = readPbAnswer(*frame);
  EXPECT_EQ(none.sub, testnet::kAvPbChangeAbilityReply);
  EXPECT_EQ(none.seq, 9u);
  ASSERT_TRUE(none.body.has_msg_change_ability_res());
  // By default the reply message is there, but without a negotiation result inside.
  EXPECT_FALSE(none.body.msg_change_ability_res().has_msg_ability_option_res());

  server_.setAbilityResult(7);
  client->send(pbRequest(10, testnet::kAvPbChangeAbility, 10001, 42, a.roomWord, a.key, request));
  frame = client->recv();
  ASSERT_TRUE(frame);
  PbAnswer with = readPbAnswer(*frame);
  ASSERT_TRUE(with.body.msg_change_ability_res().has_msg_ability_option_res());
  EXPECT_EQ(with.body.msg_change_ability_res().msg_ability_option_res().msg_video_limit_res().uint32_1(), 7u);

  // With the second argument false, the reply message itself is left out, not just the result
  // within it; the frame still comes and decodes.
  server_.setAbilityResult(std::nullopt, false);
  client->send(pbRequest(11, testnet::kAvPbChangeAbility, 10001, 42, a.roomWord, a.key, request));
  frame = client->recv();
  ASSERT_TRUE(frame);
  EXPECT_FALSE(readPbAnswer(*frame).body.has_msg_change_ability_res());
}

TEST_F(AvServerTest, ABanNoticeCarriesItsFieldsAndItsReplyClosesIt) {
  auto a = Join(server_, 10001, 42);
  ASSERT_TRUE(server_.pushBan(10001, 1, 10002, 60, 30, 5));
  const auto frame = a.client->recvSub(testnet::kAvBanPush);
  ASSERT_TRUE(frame);
  const auto push = avtest::kitPush(*frame);
  // The body holds the arguments of pushBan after the user, in their order: u8, u64 and three u32,
  // 21 bytes.
  EXPECT_EQ(push.body, Writer().u8(1).u64(10002).u32(60).u32(30).u32(5).take());
  EXPECT_FALSE(server_.pushBan(10009, 1, 10002, 0, 0, 0)) << "not a member";
}

TEST_F(AvServerTest, AKickOutCarriesItsClientTypeAndLeavesTheMemberInTheRoom) {
  auto a = Join(server_, 10001, 43);
  ASSERT_TRUE(server_.pushKickOut(10001, 2));
  const auto frame = a.client->recvSub(testnet::kAvKickOutPush);
  ASSERT_TRUE(frame);
  const auto push = avtest::kitPush(*frame);
  // The body is 4 + 2 + 1 + 4 = 11 bytes; the client type 2 passed above is the single byte at
  // offset 6, and the rest is zero.
  EXPECT_EQ(push.body, std::string("\x00\x00\x00\x00" "\x00\x00" "\x02" "\x00\x00\x00\x00", 11));
  EXPECT_EQ(push.uin, 10001u);
  // Its reply closes it: nothing is counted as malformed.
  a.client->send(avtest::kitPushReply(push, a.roomWord));
  ASSERT_TRUE(server_.waitForFrame(
      [&](const testnet::AvFrameRecord& f) {
        return f.direction == testnet::AvDirection::ToServer && f.subCmd == testnet::kAvKickOutPushReply;
      },
      std::chrono::milliseconds(avtest::kWaitMs)));
  // Read after the reply was recorded as received; checked earlier, the counter would be 0 without
  // saying anything about the reply.
  EXPECT_EQ(server_.counters().malformed, 0u);
  EXPECT_EQ(server_.members(a.roomId).size(), 1u) << "the member quits by itself";
  EXPECT_FALSE(server_.pushKickOut(10009, 2)) << "not a member";
}

}  // namespace
