// The loopback IM access point against a client built only from the
// transport's frame classes and the one TEA cipher.
#include "testnet/imserver/ImServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/imcore/src/pbgen/commands/SsoListPackage.h"
#include "platform/Clock.h"
#include "ssolist.pb.h"
#include "svccmd_im_status_stat_hello.pb.h"
#include "svccmd_im_status_stat_reg.pb.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace {

using namespace std::chrono_literals;
using ssotest::bytes;
using ssotest::Request;
using ssotest::Socket;
using testnet::Fault;
using testnet::FaultKind;
using testnet::ImServer;
using testnet::SsoReply;
using testnet::SsoRequestRecord;

// Both keys have 16 characters, the length of a TEA key, and they differ, so a body sealed for one
// use cannot be opened by the other.
const std::string kDefaultKey = "0123456789abcdef";
const std::string kListKey = "fedcba9876543210";
constexpr uint32_t kServerTime = 0x5F5E1000;
constexpr const char* kEcho = "test.echo";

// An empty body behind its length prefix.
std::string be32of4() { return bytes({0, 0, 0, 4}); }

// Each test gets a server of its own, started on known keys and a fixed time. Requests are built
// by the test client, sent over a real socket, and the reply frame is decoded with the key the
// request was sealed with.
class ImServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testnet::ImServerOptions options;
    options.defaultKey = kDefaultKey;
    options.ssoListKey = kListKey;
    // The server-list push test expects to find this number as the list's timeout.
    options.serverListTimeout = 600;
    std::string error;
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on against
    // a server that did not start.
    ASSERT_TRUE(server_.start(options, &error)) << error;
    server_.setServerTime(kServerTime);
    // Answers with the request's body reversed.
    server_.setHandler(kEcho, [](const SsoRequestRecord& r) -> std::optional<SsoReply> {
      SsoReply reply;
      // Turning the body round shows that the server read the content: "ab" must come back as
      // "ba", which a frame sent back unread could not give.
      reply.data.assign(r.body.rbegin(), r.body.rend());
      return reply;
    });
  }
  // stop also runs after tests that have stopped the server themselves. In
  // DefaultKeyComesFromTheServerSet the last start fails, so here it meets a server that is not
  // running.
  void TearDown() override { server_.stop(); }

  // A failed connection is reported as a test failure and returned as null, so a test that goes on
  // to use the socket relies on the connection having worked.
  std::unique_ptr<Socket> tcp() {
    auto socket = Socket::connect(server_.tcpPort());
    EXPECT_TRUE(socket);
    return socket;
  }

  // Sets just the command, the sequence and the data. The account, the ticket and the encryption
  // keep the defaults of Request, and tests change them afterwards where needed.
  static Request plain(const std::string& command, uint32_t sequence, std::string data = {}) {
    Request r;
    r.command = command;
    r.sequence = sequence;
    r.data = std::move(data);
    return r;
  }
  // The same request, sealed with the default key. r.key has to be set along with the type, as
  // exchange opens the reply with it.
  static Request typed2(const std::string& command, uint32_t sequence, std::string data = {}) {
    Request r = plain(command, sequence, std::move(data));
    r.encryptionType = kSsoEncryptDefaultKey;
    r.key = kDefaultKey;
    return r;
  }

  // Sends one request and reads and decodes the next frame.
  std::optional<ssotest::Response> exchange(Socket& socket, const Request& r) {
    // The next frame is taken for the reply, whatever it is, so no push may be waiting on the
    // socket. An empty result means either that no frame came or that it did not open with the
    // request's key.
    EXPECT_TRUE(socket.send(ssotest::buildFrame(r)));
    auto frame = socket.readFrame();
    if (!frame) return std::nullopt;
    return ssotest::decodeFrame(*frame, r.key);
  }

  // The server still answers a new connection.
  void expectStillServing() {
    // Needs a connection of its own, since the caller's may be the one a fault has closed.
    // Sequence 900 is not used by the fault test that calls this, so the reply cannot be mistaken
    // for another.
    auto other = tcp();
    ASSERT_TRUE(other);
    auto reply = exchange(*other, plain(testnet::kCmdCorrectTime, 900));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->content.seq(), 900);
  }

  // gtest makes a new fixture object for each test, so request counts, faults and records start
  // out empty each time.
  ImServer server_;
};

TEST_F(ImServerTest, CorrectTimeReplyByteForByte) {
  auto socket = tcp();
  // The comparison needs the raw frame, so the request is sent and read by hand instead of through
  // exchange, which returns it decoded.
  ASSERT_TRUE(socket->send(ssotest::buildFrame(plain(testnet::kCmdCorrectTime, 77, be32of4()))));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  // Response frame: total 14 + 1 + 54, version 2000, type 0, account type
  // 20, account "0"; content: head 28 + 18, sequence 77, return code 0,
  // empty message, the command, empty cookie, flag 0; data 00 00 00 08 and
  // the server time.
  std::string expected = bytes({0x00, 0x00, 0x00, 0x45, 0x00, 0x00, 0x07, 0xD0, 0x00, 0x14,
                                0x00, 0x00, 0x00, 0x05, '0',
                                0x00, 0x00, 0x00, 0x2E, 0x00, 0x00, 0x00, 0x4D, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x16});
  // The length field before the command, 0x16 or 22, counts its own 4 bytes and the 18 characters
  // of the name. The head length 0x2E is 46 and leaves out the 8 data bytes; 46 + 8 gives the 54
  // in the total.
  expected += "Client.CorrectTime";
  expected += bytes({0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x08, 0x5F, 0x5E, 0x10, 0x00});
  EXPECT_EQ(*frame, expected);
}

TEST_F(ImServerTest, CorrectTimeFollowsThePlatformClockUnlessSet) {
  // The manual clock replaces the platform clock until the end of the test and has to be in place
  // before the request is answered.
  plat::ScopedClock clock(std::make_shared<plat::ManualClock>());
  // Takes back the fixed time from SetUp, which would otherwise be the answer.
  server_.setServerTime(std::nullopt);
  auto socket = tcp();
  auto reply = exchange(*socket, plain(testnet::kCmdCorrectTime, 5, be32of4()));
  ASSERT_TRUE(reply);
  // The manual clock starts at 2026-01-01 00:00:00 UTC, 1767225600.
  EXPECT_EQ(reply->content.data(), bytes({0, 0, 0, 8, 0x69, 0x55, 0xB9, 0x00}));
}

TEST_F(ImServerTest, HeartbeatIsAnsweredWithAnEmptyFramedBody) {
  auto socket = tcp();
  auto reply = exchange(*socket, plain(testnet::kCmdHeartbeatAlive, 6, be32of4()));
  ASSERT_TRUE(reply);
  // The command is spelled out here instead of using the constant, so a change to the constant
  // would be noticed.
  EXPECT_EQ(reply->content.cmd(), "Heartbeat.Alive");
  EXPECT_EQ(reply->content.retCode(), 0);
  EXPECT_EQ(reply->content.data(), be32of4());
}

// The name becomes part of the test's name, where gtest accepts letters, digits and underscores,
// and it has to be unique among the cases.
struct EncryptionCase {
  const char* name;
  uint8_t type;
  bool compressed;
};

class ImServerEncryptionTest : public ImServerTest,
                               public ::testing::WithParamInterface<EncryptionCase> {};

// Sends one request per row and checks both ends of it: what the client gets back and what the
// server has recorded.
TEST_P(ImServerEncryptionTest, RequestIsDecryptedRecordedAndTheReplySealedAlike) {
  const EncryptionCase& c = GetParam();
  Request r = plain(kEcho, 4242, "hello, access point");
  r.account = "10001";
  r.encryptionType = c.type;
  if (c.type == kSsoEncryptDefaultKey) r.key = kDefaultKey;
  // The ticket and its key are issued together for the account in the frame; a ticket is no good
  // for another account. In the unencrypted case the key and the ticket stay as they were.
  if (c.type == kSsoEncryptSessionKey) std::tie(r.ticket, r.key) = server_.issueTicket("10001");
  server_.setCompressReplies(c.compressed);

  auto socket = tcp();
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  // The raw frame is kept because it is opened twice, once with the right key and once with a
  // wrong one.
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto reply = ssotest::decodeFrame(*frame, r.key);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->base.encryptType(), c.type);
  EXPECT_EQ(reply->base.uin(), "10001");
  EXPECT_EQ(reply->content.seq(), 4242);
  EXPECT_EQ(reply->content.cmd(), kEcho);
  EXPECT_EQ(reply->content.retCode(), 0);
  EXPECT_EQ(reply->content.data(), "tniop ssecca ,olleh");
  // The flag tells how the data travelled. The data compared above has already been unpacked, so
  // it is the same in both cases.
  EXPECT_EQ(reply->content.wasCompressed(), c.compressed);
  // The other key also has 16 characters, so it fails for its value and not for its length. An
  // unencrypted frame has nothing to open, hence the condition.
  if (c.type != kSsoEncryptNone) {
    // Sealed: another key does not open it.
    EXPECT_FALSE(ssotest::decodeFrame(*frame, "another key 16b."));
  }

  auto records = server_.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].command, kEcho);
  EXPECT_EQ(records[0].sequence, 4242u);
  EXPECT_EQ(records[0].account, "10001");
  EXPECT_EQ(records[0].encryptionType, c.type);
  EXPECT_EQ(records[0].body, "hello, access point");
  // In the cases without a session key r.ticket was not set, so this also checks that the record
  // shows no ticket of its own making.
  EXPECT_EQ(records[0].ticket, r.ticket);
  // The test sets none of the next three values. They come from the test client's own request and
  // show that the head fields arrive.
  EXPECT_EQ(records[0].deviceId, "device-1");
  EXPECT_EQ(records[0].appId, 537046242u);
  EXPECT_EQ(records[0].extra, "|46000|I1.0.0");
  EXPECT_EQ(records[0].link, testnet::SsoLink::Tcp);
}

// Encryption and compression are separate settings, so both encrypted types run with and without
// compression.
INSTANTIATE_TEST_SUITE_P(Types, ImServerEncryptionTest,
                         ::testing::Values(EncryptionCase{"plain", kSsoEncryptNone, false},
                                           EncryptionCase{"defaultKey", kSsoEncryptDefaultKey, false},
                                           EncryptionCase{"sessionKey", kSsoEncryptSessionKey, false},
                                           EncryptionCase{"defaultKeyCompressed",
                                                          kSsoEncryptDefaultKey, true},
                                           EncryptionCase{"sessionKeyCompressed",
                                                          kSsoEncryptSessionKey, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImServerTest, AHandlerCanCompressOneReply) {
  server_.setHandler("test.big", [](const SsoRequestRecord&) -> std::optional<SsoReply> {
    SsoReply reply;
    reply.data = std::string(5000, 'z');
    // Asks for compression of this one reply; the server-wide switch is not touched in this test.
    reply.compress = true;
    return reply;
  });
  auto socket = tcp();
  ASSERT_TRUE(socket->send(ssotest::buildFrame(typed2("test.big", 8))));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  // The size is measured on the wire. 5000 equal characters shrink to a small fraction, so a frame
  // under 200 bytes shows that the data was packed before it was sealed.
  EXPECT_LT(frame->size(), 200u);
  auto reply = ssotest::decodeFrame(*frame, kDefaultKey);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->content.wasCompressed());
  EXPECT_EQ(reply->content.data(), std::string(5000, 'z'));
}

TEST_F(ImServerTest, DefaultKeyComesFromTheServerSet) {
  // SetUp has started the server with an explicit key. It is started again with plain options so
  // that the key has to come from the server set.
  server_.stop();
  std::string error;
  ASSERT_TRUE(server_.start(testnet::ImServerOptions{}, &error)) << error;
  // imServerSets.local.drxDefaultKey of the build settings.
  Request r = plain(testnet::kCmdHeartbeatAlive, 3, be32of4());
  r.encryptionType = kSsoEncryptDefaultKey;
  // The key is written out instead of being read from the settings the server uses, so the test
  // would notice if the two no longer agreed.
  r.key = bytes({0xcd, 0x0c, 0x0f, 0xc7, 0x3d, 0xde, 0x27, 0x0d, 0x83, 0x39, 0x49, 0xf0, 0x72,
                 0x1e, 0x77, 0x69});
  auto socket = tcp();
  auto reply = exchange(*socket, r);
  // exchange decodes the reply with r.key, so getting one at all shows that the server used this
  // key in both directions.
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->content.seq(), 3);

  server_.stop();
  testnet::ImServerOptions unknownSet;
  unknownSet.serverSet = "nowhere";
  // An unknown set makes start fail, and the error names it, so a mistyped set can be found from
  // the message.
  EXPECT_FALSE(server_.start(unknownSet, &error));
  EXPECT_NE(error.find("nowhere"), std::string::npos);
}

TEST_F(ImServerTest, FramesSplitOrJoinedOnTheStreamAreReadOneByOne) {
  auto socket = tcp();
  // Both frames are built beforehand, so they can be cut and joined at will.
  const std::string one = ssotest::buildFrame(typed2(kEcho, 1, "ab"));
  const std::string two = ssotest::buildFrame(typed2(kEcho, 2, "cd"));
  // One frame over three writes, then two frames in one write.
  ASSERT_TRUE(socket->send(one.substr(0, 3)));
  // The first write carried 3 bytes, one fewer than the length prefix has, so the server cannot
  // know the frame's size yet. It has to keep the bytes and wait for more.
  ASSERT_TRUE(socket->send(one.substr(3, 10)));
  ASSERT_TRUE(socket->send(one.substr(13)));
  auto first = socket->readFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(ssotest::decodeFrame(*first, kDefaultKey)->content.data(), "ba");
  // Two whole frames arrive together. The server has to go on with what is left after the first,
  // and the replies come in the order of the requests.
  ASSERT_TRUE(socket->send(one + two));
  for (const char* expected : {"ba", "dc"}) {
    auto frame = socket->readFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(ssotest::decodeFrame(*frame, kDefaultKey)->content.data(), expected);
  }
  // The first frame was sent twice and the second once, which makes three requests.
  EXPECT_EQ(server_.requestCount(), 3u);
}

TEST_F(ImServerTest, ManyConnectionsEachGetTheirOwnReplies) {
  std::vector<std::unique_ptr<Socket>> sockets;
  // The connections are all opened before the first request, so they exist side by side.
  for (int i = 0; i < 16; ++i) sockets.push_back(tcp());
  for (size_t i = 0; i < sockets.size(); ++i) {
    ASSERT_TRUE(sockets[i]->send(
        ssotest::buildFrame(typed2(kEcho, static_cast<uint32_t>(100 + i), std::to_string(i)))));
  }
  // The replies are read in reverse, so a reply sent to the wrong connection would show as a wrong
  // sequence. The test i-- > 0 compares before it subtracts, which lets an unsigned index run from
  // 15 down to 0 and stop.
  for (size_t i = sockets.size(); i-- > 0;) {
    auto frame = sockets[i]->readFrame();
    ASSERT_TRUE(frame);
    auto reply = ssotest::decodeFrame(*frame, kDefaultKey);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->content.seq(), static_cast<int32_t>(100 + i));
  }
  EXPECT_EQ(server_.connectionsAccepted(), 16u);
  EXPECT_EQ(server_.openConnections(), 16u);
}

// --- status commands --------------------------------------------------------

TEST_F(ImServerTest, StatusRegistrationAndHelloCarryTheIntervalAndCodeSet) {
  // An interval other than the standard 300 shows that the reply uses the setting.
  server_.setHelloInterval(600);
  auto [ticket, key] = server_.issueTicket("12345");
  _n_::im::im_service::stat_reg::ReqBody reg;
  reg.set_cmd(1);
  reg.set_status(11);
  reg.set_guid("guid-1");
  reg.set_tinyid(12345);
  // The message goes out behind a 4-byte length, and the reply's data has the same form.
  Request r = plain(testnet::kCmdStatReg, 31, *imcore::frameSsoMessage(reg));
  r.account = "12345";
  r.encryptionType = kSsoEncryptSessionKey;
  r.ticket = ticket;
  r.key = key;
  auto socket = tcp();
  auto reply = exchange(*socket, r);
  ASSERT_TRUE(reply);
  const std::string& data = reply->content.data();
  ASSERT_GE(data.size(), 4u);
  // The length prefix counts its own 4 bytes, so it equals the size of the whole data.
  EXPECT_EQ(data.substr(0, 4), ssotest::be32(static_cast<uint32_t>(data.size())));
  _n_::im::im_service::stat_reg::RspBody rsp;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(data, rsp));
  EXPECT_TRUE(rsp.has_result());
  EXPECT_EQ(rsp.result().code(), 0u);
  EXPECT_EQ(rsp.hello_interval(), 600u);
  EXPECT_EQ(rsp.server_time(), kServerTime);
  EXPECT_EQ(rsp.client_ip(), "127.0.0.1");
  const auto record = server_.requests().back();
  ASSERT_GT(record.peerPort, 0);
  // The reply carries the port with its bytes reversed, as a 32-bit number. Port 0x1234 arrives as
  // 0x34120000, and swapping the four bytes gives 0x1234 again.
  EXPECT_EQ(__builtin_bswap32(rsp.client_port()), record.peerPort);

  _n_::im::im_service::stat_hello::ReqBody hello;
  hello.set_status(11);
  hello.set_guid("guid-1");
  // The code and the interval are changed between two requests on one connection, so both must be
  // looked up for each answer.
  server_.setStatusResultCode(1002);
  server_.setHelloInterval(120);
  // The request is used again with its account, ticket and key. Just the command, the sequence and
  // the body change.
  r.command = testnet::kCmdStatHello;
  r.sequence = 32;
  r.data = *imcore::frameSsoMessage(hello);
  reply = exchange(*socket, r);
  ASSERT_TRUE(reply);
  _n_::im::im_service::stat_hello::RspBody hrsp;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(reply->content.data(), hrsp));
  EXPECT_EQ(hrsp.result().code(), 1002u);
  EXPECT_EQ(hrsp.hello_interval(), 120u);
}

// A user is registered as online only by a signed-in account; any other
// registration gets the relay's refusal and none of the registration's
// answer.
TEST_F(ImServerTest, OnlyASignedInAccountRegistersItsUserAsOnline) {
  // The three ways to send the same registration: without an account, with an account that is
  // merely written into the frame, and with a ticket issued for it.
  enum class Sender { Nobody, DefaultKey, SignedIn };
  const struct {
    const char* what;
    Sender sender;
    uint64_t tinyId;  // the user the body registers
    uint32_t code;
    const char* text;
  } cases[] = {
      {"nobody signed in, no ticket", Sender::Nobody, 1100001, ImServer::kRelayRefusedSignedOut, "not signed in"},
      {"the default key, the account only claimed", Sender::DefaultKey, 1100001, ImServer::kRelayRefusedSignedOut,
       "not signed in"},
      {"signed in, another user", Sender::SignedIn, 1100002, ImServer::kRelayRefusedOtherAccount,
       "packet of another account"},
      {"signed in", Sender::SignedIn, 1100001, 0, nullptr},
  };
  // One connection for all: a refusal leaves it open.
  auto socket = tcp();
  // Each case takes the next number, so the check of the sequence shows that the reply belongs to
  // its own request and not to the one before.
  uint32_t sequence = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _n_::im::im_service::stat_reg::ReqBody reg;
    reg.set_cmd(1);
    reg.set_status(11);
    reg.set_guid("guid-1");
    reg.set_tinyid(c.tinyId);
    const std::string body = *imcore::frameSsoMessage(reg);
    ++sequence;
    // The body is the same for every kind of sender; the account, the encryption and the ticket
    // are what tell them apart.
    Request r = c.sender == Sender::DefaultKey ? typed2(testnet::kCmdStatReg, sequence, body)
                                                : plain(testnet::kCmdStatReg, sequence, body);
    if (c.sender != Sender::Nobody) r.account = "1100001";
    if (c.sender == Sender::SignedIn) {
      r.encryptionType = kSsoEncryptSessionKey;
      // The ticket is issued for 1100001 in both signed-in cases. The one that registers 1100002
      // is therefore refused for the user in its body, not for a bad ticket.
      std::tie(r.ticket, r.key) = server_.issueTicket("1100001");
    }
    auto reply = exchange(*socket, r);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->content.seq(), static_cast<int32_t>(sequence));
    _n_::im::im_service::stat_reg::RspBody rsp;
    // A refusal has the form of a registration reply, so the same parser reads both and the code
    // tells them apart.
    ASSERT_TRUE(imcore::parseFramedSsoMessage(reply->content.data(), rsp));
    EXPECT_EQ(rsp.result().code(), c.code);
    if (c.code == 0) {
      // 300 is the interval when a test sets none.
      EXPECT_EQ(rsp.hello_interval(), 300u);
      EXPECT_EQ(rsp.server_time(), kServerTime);
      EXPECT_EQ(rsp.client_ip(), "127.0.0.1");
    } else {
      EXPECT_EQ(rsp.result().message(), c.text);
      // The text of the refusal stands in two fields, and both are checked.
      EXPECT_EQ(rsp.errmsg(), c.text);
      // The presence is checked instead of the value, as reading an unset field gives its default
      // and would not show whether the field was sent.
      EXPECT_FALSE(rsp.has_hello_interval());
      EXPECT_FALSE(rsp.has_client_ip());
    }
  }
}

TEST_F(ImServerTest, UserDataReportsAreCapturedAndAnsweredEmpty) {
  auto socket = tcp();
  // The length 7 covers its own 4 bytes and the 3 letters. The server has to keep the report as it
  // came, prefix included.
  const std::string report = ssotest::be32(7) + "abc";
  auto reply = exchange(*socket, typed2(testnet::kCmdUserData, 40, report));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->content.retCode(), 0);
  // The data is quite empty here, without even the 4-byte prefix that a heartbeat reply has.
  EXPECT_EQ(reply->content.data(), "");
  EXPECT_EQ(server_.userDataReports(), std::vector<std::string>{report});
}

// --- faults -----------------------------------------------------------------

enum class Expect { Reset, NextReplyIsTheLaterOne, UndecodableFrame, ShortLength, Later, Code };

// One row per fault: the kind to set on the server, and what the client should then see. The code
// stays 0 except in the rows that script a return code.
struct FaultCase {
  const char* name;
  FaultKind kind;
  Expect expect;
  int32_t code = 0;
};

class ImServerFaultTest : public ImServerTest, public ::testing::WithParamInterface<FaultCase> {};

// Each row runs through the same steps: set the fault, show that another command still works, send
// the faulted request, check its outcome, and then ask on a new connection.
TEST_P(ImServerFaultTest, FaultBehavesAsSetAndOtherConnectionsAreServed) {
  const FaultCase& c = GetParam();
  Fault fault;
  fault.kind = c.kind;
  // The fault is tied to one command, which lets the heartbeat below pass without using it up.
  fault.command = kEcho;
  // In the delay case this gives the reply to request 3 plenty of time to arrive before the one to
  // request 2.
  fault.delay = 300ms;
  fault.returnCode = c.code;
  fault.message = "server says " + std::to_string(c.code);
  server_.addFault(fault);
  auto socket = tcp();
  // Another command is not affected by a fault set for kEcho.
  auto unaffected = exchange(*socket, plain(testnet::kCmdHeartbeatAlive, 1, be32of4()));
  ASSERT_TRUE(unaffected);
  const std::string faulted = ssotest::buildFrame(typed2(kEcho, 2, "xy"));
  // These two outcomes need a later request, because its reply shows that the connection goes on
  // while the first reply is held back or dropped.
  if (c.expect == Expect::NextReplyIsTheLaterOne || c.expect == Expect::Later) {
    // Both in one write: the server reads them in one go, so the delayed
    // reply cannot leave before the later request is answered.
    ASSERT_TRUE(socket->send(faulted + ssotest::buildFrame(typed2(kEcho, 3, "zw"))));
  } else {
    ASSERT_TRUE(socket->send(faulted));
  }
  switch (c.expect) {
    case Expect::Reset:
      EXPECT_TRUE(socket->endsWithin());
      // The error tells a reset from an orderly close, which would also end the stream.
      EXPECT_EQ(socket->lastError(), ECONNRESET);
      break;
    case Expect::NextReplyIsTheLaterOne:
    case Expect::Later: {
      auto frame = socket->readFrame();
      ASSERT_TRUE(frame);
      // Request 3 was sent after request 2, yet its reply is the first to arrive.
      EXPECT_EQ(ssotest::decodeFrame(*frame, kDefaultKey)->content.seq(), 3);
      if (c.expect == Expect::Later) {
        frame = socket->readFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(ssotest::decodeFrame(*frame, kDefaultKey)->content.seq(), 2);
      } else {
        // For a dropped reply nothing more may come, and the wait of 100 ms keeps this check
        // short.
        EXPECT_FALSE(socket->readFrame(100));
      }
      break;
    }
    case Expect::UndecodableFrame: {
      auto frame = socket->readFrame();
      ASSERT_TRUE(frame);
      // The frame can still be cut out of the stream by its length; what is inside does not
      // decode.
      EXPECT_FALSE(ssotest::decodeFrame(*frame, kDefaultKey));
      break;
    }
    case Expect::ShortLength: {
      std::string head;
      // Just the 4 length bytes are read, since a length of 2 is less than the prefix itself and
      // cannot be followed to the end of a frame.
      ASSERT_TRUE(socket->read(4, &head));
      EXPECT_EQ(head, bytes({0, 0, 0, 2}));
      break;
    }
    case Expect::Code: {
      auto frame = socket->readFrame();
      ASSERT_TRUE(frame);
      auto reply = ssotest::decodeFrame(*frame, kDefaultKey);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->content.seq(), 2);
      EXPECT_EQ(reply->content.retCode(), c.code);
      EXPECT_EQ(reply->content.errMsg(), "server says " + std::to_string(c.code));
      // A reply with an error code carries the message but no data, although the handler for kEcho
      // is set.
      EXPECT_EQ(reply->content.data(), "");
      break;
    }
  }
  expectStillServing();
  // Index 0 is the heartbeat, so index 1 is the faulted request. It is recorded even when its
  // reply is lost or spoilt.
  EXPECT_EQ(server_.requests().at(1).command, kEcho);
}

// The code rows differ just in the number the server is told to return. Their names leave out the
// minus sign, which gtest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImServerFaultTest,
    ::testing::Values(FaultCase{"reset", FaultKind::ResetConnection, Expect::Reset},
                      FaultCase{"drop", FaultKind::DropReply, Expect::NextReplyIsTheLaterOne},
                      FaultCase{"delay", FaultKind::DelayReply, Expect::Later},
                      FaultCase{"malformedFrame", FaultKind::MalformedFrame,
                                Expect::UndecodableFrame},
                      FaultCase{"malformedHead", FaultKind::MalformedHead, Expect::ShortLength},
                      FaultCase{"code10000", FaultKind::ReturnCode, Expect::Code, -10000},
                      FaultCase{"code10001", FaultKind::ReturnCode, Expect::Code, -10001},
                      FaultCase{"code10003", FaultKind::ReturnCode, Expect::Code, -10003},
                      FaultCase{"code10008", FaultKind::ReturnCode, Expect::Code, -10008},
                      FaultCase{"code10102", FaultKind::ReturnCode, Expect::Code, -10102},
                      FaultCase{"code302", FaultKind::ReturnCode, Expect::Code, -302}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImServerTest, FaultsCountDownAndCanBeCleared) {
  Fault twice;
  twice.kind = FaultKind::ReturnCode;
  twice.returnCode = -10001;
  // The fault covers two requests and is then used up, so the third gets code 0.
  twice.times = 2;
  server_.addFault(twice);
  auto socket = tcp();
  std::vector<int32_t> codes;
  for (uint32_t seq = 1; seq <= 3; ++seq) codes.push_back(exchange(*socket, typed2(kEcho, seq))->content.retCode());
  EXPECT_EQ(codes, (std::vector<int32_t>{-10001, -10001, 0}));

  Fault always;
  always.kind = FaultKind::ReturnCode;
  always.returnCode = -302;
  // Here 0 stands for no limit: the fault stays until clearFaults and does not count down.
  always.times = 0;
  server_.addFault(always);
  EXPECT_EQ(exchange(*socket, typed2(kEcho, 4))->content.retCode(), -302);
  EXPECT_EQ(exchange(*socket, typed2(kEcho, 5))->content.retCode(), -302);
  server_.clearFaults();
  EXPECT_EQ(exchange(*socket, typed2(kEcho, 6))->content.retCode(), 0);
}

// The frame is given as a function, so each test builds its own bytes when it runs. The last
// member is a piece of the log line that the refusal should leave.
struct BadInputCase {
  const char* name;
  std::string (*frame)();
  const char* logged;
};

// The length 3 is smaller than the 4 bytes of the length field itself, so no frame can have it.
std::string tooShortLength() { return bytes({0, 0, 0, 3, 1, 2, 3, 4}); }
// The length claims about two billion bytes while 4 follow. It has to be refused from the prefix
// alone, as waiting for the rest would leave the connection hanging.
std::string tooLongLength() { return bytes({0x7f, 0, 0, 0, 1, 2, 3, 4}); }
std::string unknownType() {
  Request r;
  r.command = kEcho;
  std::string frame = ssotest::buildFrame(r);
  // Byte 8 holds the encryption type, behind 4 bytes of length and 4 of version. The rest of the
  // frame stays valid, so the type is the one thing wrong.
  frame[8] = 7;
  return frame;
}
std::string wrongKey() {
  Request r;
  r.command = kEcho;
  r.encryptionType = kSsoEncryptDefaultKey;
  // It has 16 characters like the right key, so the failure comes from decrypting and not from the
  // key's length.
  r.key = "not the right k.";
  return ssotest::buildFrame(r);
}
std::string unknownTicket() {
  Request r;
  r.command = kEcho;
  r.encryptionType = kSsoEncryptSessionKey;
  // The server finds a session key by the ticket. For one it has not issued there is no key, so
  // the request fails before anything is decrypted.
  r.ticket = "never issued";
  r.key = kDefaultKey;
  return ssotest::buildFrame(r);
}
std::string garbageContent() {
  // The outer frame is well formed and not encrypted. The error can be found only after it is
  // opened, when the content is read.
  CRequestBase base;
  base.setUin(20, "1");
  base.setBody("not a content head");
  return base.Serialize();
}
// The frame has the 18 bytes it claims and ends right after the account's length field. That field
// says 9, its own 4 bytes included, so 5 more characters would have to follow.
std::string accountRunsPast() { return bytes({0, 0, 0, 18, 0, 0, 7, 0xD0, 0, 0, 0, 0, 4, 20, 0, 0, 0, 9}); }

class ImServerBadInputTest : public ImServerTest,
                             public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(ImServerBadInputTest, ClosesOnlyThatConnectionAndLogsIt) {
  // Opened before the bad frame is sent, so the reply at the end shows that an existing connection
  // survives the closing of another.
  auto bystander = tcp();
  auto bad = tcp();
  ASSERT_TRUE(bad->send(GetParam().frame()));
  EXPECT_TRUE(bad->endsWithin());
  EXPECT_EQ(server_.badFrames(), 1u);
  const auto lines = server_.logLines();
  const std::string logged = GetParam().logged;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    // The line has to begin with "bad frame" and contain the reason, so that a message about
    // something else does not pass.
    return l.find(logged) != std::string::npos && l.find("bad frame") == 0;
  })) << "no line with " << logged;
  auto reply = exchange(*bystander, plain(testnet::kCmdCorrectTime, 12, be32of4()));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->content.seq(), 12);
  // The one request counted is the bystander's. A bad frame goes into its own count and not among
  // the requests.
  EXPECT_EQ(server_.requestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImServerBadInputTest,
    ::testing::Values(BadInputCase{"lengthBelowItsPrefix", tooShortLength, "out of range"},
                      BadInputCase{"lengthTooLarge", tooLongLength, "out of range"},
                      BadInputCase{"unknownEncryptionType", unknownType, "unknown encryption type 7"},
                      BadInputCase{"wrongDefaultKey", wrongKey, "does not decrypt"},
                      BadInputCase{"unknownTicket", unknownTicket, "no session key"},
                      BadInputCase{"garbageContent", garbageContent, "content does not parse"},
                      BadInputCase{"accountRunsPastTheFrame", accountRunsPast,
                                   "frame does not parse"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses one ticket in three ways: for its own account, for another account, and after it was
// revoked.
TEST_F(ImServerTest, TicketOpensOnlyItsOwnAccountUntilRevoked) {
  auto [ticket, key] = server_.issueTicket("7");
  Request r = plain(kEcho, 1, "a");
  r.account = "7";
  r.encryptionType = kSsoEncryptSessionKey;
  r.ticket = ticket;
  r.key = key;
  auto socket = tcp();
  ASSERT_TRUE(exchange(*socket, r));
  // Not for another account.
  Request other = r;
  other.account = "8";
  // The refused request closes its connection, so it is sent on a second one and the first stays
  // open for the next step.
  auto second = tcp();
  ASSERT_TRUE(second->send(ssotest::buildFrame(other)));
  EXPECT_TRUE(second->endsWithin());
  // The first connection has already been served with this ticket. That the next frame is refused
  // shows that the ticket is looked up for each request and not once per connection.
  server_.revokeTicket(ticket);
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  EXPECT_TRUE(socket->endsWithin());
  // One for the other account and one for the revoked ticket.
  EXPECT_EQ(server_.badFrames(), 2u);
  // The key has 9 characters instead of 16, and the ticket is not accepted.
  EXPECT_FALSE(server_.setTicket("7", "t", "short key"));
}

// --- HTTP -------------------------------------------------------------------

TEST_F(ImServerTest, HttpCarriesRequestsWhenTcpIsRefused) {
  auto before = tcp();
  // Refusing TCP also ends the connections that are already open, as the next check shows.
  server_.setRefuseTcp(true);
  EXPECT_TRUE(before->endsWithin());
  int error = 0;
  EXPECT_FALSE(Socket::connect(server_.tcpPort(), &error));
  // The port has to turn the connection down at once; a port that stayed silent would give a
  // timeout instead.
  EXPECT_EQ(error, ECONNREFUSED);

  auto http = Socket::connect(server_.httpPort());
  ASSERT_TRUE(http);
  // Two requests on one kept-alive connection.
  for (uint32_t seq : {21u, 22u}) {
    auto answer = http->post("/", ssotest::buildFrame(typed2(kEcho, seq, "http")), server_.httpPort());
    ASSERT_TRUE(answer);
    // rfind with position 0 looks at the start of the text alone, so this asks whether the head
    // begins with the status line.
    EXPECT_EQ(answer->head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer->head;
    EXPECT_NE(answer->head.find("\r\nServer: SSO\r\n"), std::string::npos);
    EXPECT_NE(answer->head.find("\r\nContent-Length: " + std::to_string(answer->body.size()) + "\r\n"),
              std::string::npos);
    // The body of the answer is a whole frame, the same as on TCP, and the same decoder reads it.
    auto reply = ssotest::decodeFrame(answer->body, kDefaultKey);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->content.seq(), static_cast<int32_t>(seq));
    EXPECT_EQ(reply->content.data(), "ptth");
  }
  EXPECT_EQ(server_.requests().back().link, testnet::SsoLink::Http);

  server_.setRefuseTcp(false);
  auto again = tcp();
  ASSERT_TRUE(again);
  // A request over a new TCP connection shows that the server is listening again, and that
  // refusing TCP did no lasting harm.
  EXPECT_TRUE(exchange(*again, typed2(kEcho, 23)));
}

TEST_F(ImServerTest, HttpRefusesWhatIsNotOneFramePerPost) {
  auto get = Socket::connect(server_.httpPort());
  ASSERT_TRUE(get->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string answerText;
  // Reading to the end also shows that the server closes the connection after the refusal.
  EXPECT_TRUE(get->readToEnd(&answerText));
  EXPECT_EQ(answerText.rfind("HTTP/1.1 400 Bad Request\r\nServer: SSO\r\n", 0), 0u) << answerText;

  auto truncated = Socket::connect(server_.httpPort());
  // The frame claims 10 bytes and has 6, the prefix and two letters. HTTP delivers the body
  // complete, so the server need not wait for more, and it closes without an answer.
  auto answer = truncated->post("/", ssotest::be32(10) + "ab", server_.httpPort());
  EXPECT_FALSE(answer);
  // Both the GET and the cut-off frame count as bad frames.
  EXPECT_EQ(server_.badFrames(), 2u);

  auto other = Socket::connect(server_.httpPort());
  // A path that is not served gets a proper 404, unlike a bad frame on a known path.
  answer = other->post("/nowhere", "", server_.httpPort());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(ImServerTest, HttpMalformedHeadFault) {
  Fault fault;
  fault.kind = FaultKind::MalformedHead;
  server_.addFault(fault);
  auto http = Socket::connect(server_.httpPort());
  // The head is sent in two writes, broken off before the length, so the server also has to wait
  // for the end of the head.
  ASSERT_TRUE(http->send("POST / HTTP/1.1\r\nContent-Length: "));
  const std::string frame = ssotest::buildFrame(typed2(kEcho, 1));
  ASSERT_TRUE(http->send(std::to_string(frame.size()) + "\r\n\r\n" + frame));
  std::string head;
  // Just the first 12 characters are read, up to the status code, so the check does not depend on
  // the rest of the malformed head.
  ASSERT_TRUE(http->read(12, &head));
  EXPECT_EQ(head, "HTTP/1.1 500");
}

// --- pushes -----------------------------------------------------------------

TEST_F(ImServerTest, PushesReachTheAccountWithASequenceNoRequestUsed) {
  auto socket = tcp();
  auto bystander = tcp();
  // The first number the server would give a push is taken by a request.
  Request r = typed2(kEcho, 0x70000000u);
  // A push is addressed to an account. This request is what ties the connection to 10001, so it
  // has to be answered before the pushes are sent.
  r.account = "10001";
  ASSERT_TRUE(exchange(*socket, r));
  // The bystander uses the next number, and on a different connection. The numbers to avoid are
  // thus those of every connection, and the first push has to get 0x70000002.
  ASSERT_TRUE(exchange(*bystander, typed2(kEcho, 0x70000001u)));

  // push returns how many connections it was sent to: one for 10001, and none for an account
  // nobody has used.
  EXPECT_EQ(server_.push("test.push", "payload", "10001"), 1u);
  EXPECT_EQ(server_.push("test.push", "payload", "99999"), 0u);
  EXPECT_EQ(server_.pushForceOffline("10001"), 1u);
  EXPECT_EQ(server_.pushQueryHb("10001"), 1u);
  std::vector<int32_t> seqs;
  for (const char* command : {"test.push", testnet::kCmdForceOffline, testnet::kCmdQueryHb}) {
    auto frame = socket->readFrame();
    ASSERT_TRUE(frame);
    // The connection has sent requests under the default key, and the pushes arrive sealed with it
    // too.
    auto push = ssotest::decodeFrame(*frame, kDefaultKey);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->base.uin(), "10001");
    EXPECT_EQ(push->content.cmd(), command);
    EXPECT_FALSE(push->content.data().empty());
    seqs.push_back(push->content.seq());
  }
  // The numbers follow one another without a gap, so the push that reached nobody has not used one
  // up.
  EXPECT_EQ(seqs, (std::vector<int32_t>{0x70000002, 0x70000003, 0x70000004}));
  EXPECT_FALSE(bystander->readFrame(100));
  const auto pushes = server_.sentPushes();
  // The push to 99999 is not listed among the sent ones.
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[0].data, "payload");
  EXPECT_EQ(pushes[1].data, be32of4());
}

TEST_F(ImServerTest, HelloPushIsEchoedAndNotAnswered) {
  auto socket = tcp();
  // The server has to have seen a request on this connection before it pushes; the push then opens
  // with the default key this request used.
  ASSERT_TRUE(exchange(*socket, typed2(kEcho, 1)));
  // The count is taken before the push, so the wait below looks at later requests and cannot be
  // satisfied by the one above.
  const size_t mark = server_.requestCount();
  ASSERT_EQ(server_.sendHelloPush("hello-body"), 1u);
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto push = ssotest::decodeFrame(*frame, kDefaultKey);
  ASSERT_TRUE(push);
  EXPECT_EQ(push->content.cmd(), "SSO.HelloPush");
  // The client sends the push's own data back under the same command.
  Request echo = typed2(testnet::kCmdHelloPush, 55, push->content.data());
  ASSERT_TRUE(socket->send(ssotest::buildFrame(echo)));
  auto echoed = server_.waitForRequest(testnet::kCmdHelloPush, mark, 5s);
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->body, "hello-body");
  // The echo was seen as a request, yet it gets no reply. Answering it would put a frame on the
  // connection that the client has not asked for.
  EXPECT_FALSE(socket->readFrame(100));
  // A command that is not sent gives an empty result once the 20 ms are over, instead of waiting
  // on.
  EXPECT_FALSE(server_.waitForRequest("never.sent", mark, 20ms));
}

TEST_F(ImServerTest, ServerListPushPointsBackAtThisServer) {
  auto socket = tcp();
  ASSERT_TRUE(exchange(*socket, typed2(kEcho, 1)));
  ASSERT_EQ(server_.pushServerList(), 1u);
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto push = ssotest::decodeFrame(*frame, kDefaultKey);
  ASSERT_TRUE(push);
  EXPECT_EQ(push->content.cmd(), "ConfigPushSvc.PushReq");
  const std::string& body = push->content.data();
  ASSERT_GT(body.size(), 4u);
  EXPECT_EQ(body.substr(0, 4), ssotest::be32(static_cast<uint32_t>(body.size())));
  // The first 4 bytes are the length that frames the push. What follows is the routing package, in
  // the same form the list parser reads.
  const std::string package = body.substr(4);
  const auto tcpServers = imcore::ParseSsoList(package);
  // The address pushed is the server's own, so a client that follows the list ends up at the same
  // server again.
  EXPECT_EQ(tcpServers, (std::vector<imcore::SsoServer>{{"127.0.0.1", server_.tcpPort()}}));
  corvane::im::velquin::mobroute::MobRouteSSOList list;
  // The message sits behind 13 head bytes and is followed by one closing byte, which is why 14 is
  // taken off the size.
  ASSERT_TRUE(list.ParseFromString(package.substr(13, package.size() - 14)));
  // The timeout comes from the options given in SetUp.
  EXPECT_EQ(list.uint32_timeout(), 600u);
  ASSERT_EQ(list.rpt_msg_http_list_size(), 1);
  EXPECT_EQ(list.rpt_msg_http_list(0).uint32_port(), server_.httpPort());
}

// --- configuration endpoint -------------------------------------------------

// A routing package's version, command and sequence (offsets 5 to 12).
std::string routingHead(const std::string& package) { return package.substr(5, 8); }

// The server-list request message as the transport sends it, written out
// field by field: 1 = 20, 2 = "0", 3 = "46000", 4 = 2 (not WiFi),
// 5 = 537046242 (0x2002ace2, varint e2 d9 8a 80 02), 6 = "device-1".
const std::string kBareListRequest = bytes({0x08, 0x14, 0x12, 0x01, 0x30, 0x1a, 0x05, 0x34, 0x36,
                                            0x30, 0x30, 0x30, 0x20, 0x02, 0x28, 0xe2, 0xd9, 0x8a,
                                            0x80, 0x02, 0x32, 0x08, 0x64, 0x65, 0x76, 0x69, 0x63,
                                            0x65, 0x2d, 0x31});

// The endpoint takes the request message either inside a routing package or bare. Both are sent
// here over one connection, and both have to give the same list and the same recorded fields.
TEST_F(ImServerTest, ConfigurationEndpointAnswersBothRequestFormsWithAnEncryptedList) {
  imcore::SsoListKey key;
  // Copies the key into the array form that the codec takes, so kListKey must not be longer than
  // that array.
  std::copy(kListKey.begin(), kListKey.end(), key.begin());
  auto sealWith = [](const std::string& plain, const imcore::SsoListKey& k) {
    return imcore::SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), k.data());
  };
  auto unsealWith = [](const std::string& sealed, const imcore::SsoListKey& k) {
    return imcore::SsoListCipher::Instance().Decrypt(sealed, k.data());
  };
  const std::vector<imcore::SsoServer> thisServer{{"127.0.0.1", server_.tcpPort()}};

  // The IM core's form: the message inside a routing package.
  imcore::SsoListCodec codec(key, sealWith, unsealWith);
  const std::string framed = codec.EncodeHttpSsoListReq("device-1", "46000", false, "0", 537046242, 9);
  auto http = Socket::connect(server_.httpPort());
  auto answer = http->post(testnet::kConfigListPath, framed, server_.httpPort());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(codec.ParseHttpSsoListRsp(answer->body), thisServer);
  auto package = ssotest::unseal(answer->body, kListKey);
  ASSERT_TRUE(package);
  // The answer holds version 1, command 3 and the sequence 9 of the request.
  EXPECT_EQ(routingHead(*package), bytes({0, 1, 0, 3, 0, 0, 0, 9}));

  // The transport's form: the bare message, on the same connection.
  const std::string bare = ssotest::seal(kBareListRequest, kListKey);
  answer = http->post(testnet::kConfigListPath, bare, server_.httpPort());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(codec.ParseHttpSsoListRsp(answer->body), thisServer);
  package = ssotest::unseal(answer->body, kListKey);
  ASSERT_TRUE(package);
  // A bare message has no routing head and so no sequence, and the answer carries 0.
  EXPECT_EQ(routingHead(*package), bytes({0, 1, 0, 3, 0, 0, 0, 0}));

  const auto requests = server_.configListRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].framed);
  EXPECT_EQ(requests[0].sequence, 9u);
  // The body is kept as it arrived, still sealed; the fields checked below are what the server
  // read from it.
  EXPECT_EQ(requests[0].body, framed);
  EXPECT_FALSE(requests[1].framed);
  EXPECT_EQ(requests[1].body, bare);
  for (const auto& r : requests) {
    EXPECT_EQ(r.tag1, 20u);
    EXPECT_EQ(r.tag2, "0");
    EXPECT_EQ(r.carrierCode, "46000");
    // 2 stands for a connection that is not WiFi. The framed request got it from the false passed
    // to the encoder, the bare one from its own field 4.
    EXPECT_EQ(r.netType, 2u);
    EXPECT_EQ(r.appId, 537046242u);
    EXPECT_EQ(r.deviceId, "device-1");
  }
}

struct RefusedListRequest {
  const char* name;
  std::string body;
};

// Each row is a body the endpoint must turn down, from one that does not decrypt to one whose
// message is incomplete.
class ConfigEndpointRefusalTest : public ImServerTest,
                                  public ::testing::WithParamInterface<RefusedListRequest> {};

TEST_P(ConfigEndpointRefusalTest, IsAnsweredBadRequestAndClosed) {
  auto http = Socket::connect(server_.httpPort());
  auto answer = http->post(testnet::kConfigListPath, GetParam().body, server_.httpPort());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 400", 0), 0u);
  std::string rest;
  // Nothing may follow the answer, and the connection has to end, so a client cannot go on with
  // requests after a refused one.
  EXPECT_TRUE(http->readToEnd(&rest));
  EXPECT_EQ(rest, "");
  EXPECT_TRUE(server_.configListRequests().empty());
  // The reading function is asked directly as well, which ties the refusal to the body and not to
  // the HTTP part.
  EXPECT_FALSE(testnet::readConfigListRequest(GetParam().body, kListKey).has_value());
}

// A routing package around `message` with a length field off by `skew`.
std::string routingPackage(const std::string& message, int skew = 0) {
  // The length field ends at byte 4, right before the version at offset 5. With a skew of 1 it
  // claims one byte more than the package has, and with 0 the package stays valid.
  std::string package = imcore::BuildSsoListPackage(2, 7, message);
  package[4] = static_cast<char>(static_cast<uint8_t>(package[4]) + skew);
  return package;
}

// The bare message is cut after 20 bytes, exactly where field 5 ends. What is left is well formed
// and lacks just field 6, so it is the missing field that gets it refused. A cut elsewhere would
// break the encoding instead.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ConfigEndpointRefusalTest,
    ::testing::Values(
        RefusedListRequest{"Empty", ""},
        RefusedListRequest{"NotCipherText", "not a cipher text"},
        RefusedListRequest{"OtherKey", ssotest::seal(kBareListRequest, kDefaultKey)},
        RefusedListRequest{"NotAMessage", ssotest::seal("junk", kListKey)},
        // Field 6 (the device identifier) left out.
        RefusedListRequest{"RequiredFieldMissing",
                           ssotest::seal(kBareListRequest.substr(0, 20), kListKey)},
        RefusedListRequest{"PackageLengthOff",
                           ssotest::seal(routingPackage(kBareListRequest, 1), kListKey)},
        RefusedListRequest{"PackagedMessageIncomplete",
                           ssotest::seal(routingPackage(kBareListRequest.substr(0, 20)), kListKey)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImServerTest, ConfiguredListsReplaceThisServer) {
  // The options are read when the server starts, so it has to be stopped and started again for the
  // new list to count.
  server_.stop();
  testnet::ImServerOptions options;
  options.defaultKey = kDefaultKey;
  options.ssoListKey = kListKey;
  options.tcpList = {{"127.0.0.2", 8000}, {"127.0.0.3", 8001}};
  std::string error;
  ASSERT_TRUE(server_.start(options, &error)) << error;
  // The configured TCP list is returned as given, although the server does not listen there.
  EXPECT_EQ(server_.tcpList(), options.tcpList);
  // No HTTP list was configured, so that one still points at this server. Each list is replaced on
  // its own.
  EXPECT_EQ(server_.httpList(), (std::vector<testnet::ServerAddress>{{"127.0.0.1", server_.httpPort()}}));
}

}  // namespace
