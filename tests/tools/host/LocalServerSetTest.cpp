#include "tools/host/LocalServerSet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "open_bdh.pb.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/web/WebView.h"
#include "tests/platform/ui/web/WebTestSupport.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/imserver/SsoTestClient.h"
#include "tools/host/Host.h"

namespace host {
namespace {

// A loopback port no one holds (defined below).
uint16_t freeLoopbackPort();

class LocalServerSetTest : public ::testing::Test {
 protected:
  // A server list of one loopback server.
  static Json::Value list(int port) {
    Json::Value entry(Json::objectValue);
    entry["ip"] = "127.0.0.1";
    entry["port"] = port;
    Json::Value servers(Json::arrayValue);
    servers.append(entry);
    return servers;
  }
  void SetUp() override {
    std::random_device device;
    folder_ = std::filesystem::temp_directory_path() /
              ("tavolen-local-set-" + std::to_string(device()) + std::to_string(device()));
    // Ephemeral ports, so that the test runs beside anything else.
    LocalServerSet::usePorts(LocalServerSet::portsFrom(0));
  }
  void TearDown() override {
    plat::BuildSettings::shared().resetForTesting();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path folder_;

  // The application server on a free loopback port, and the path of the
  // first answer of the local content.
  static void serveOnFreePort(uint16_t* port, std::string* path) {
    *port = freeLoopbackPort();
    ASSERT_NE(*port, 0);
    plat::BuildSettings::shared().overrideForTesting("appServer.sets.inside.apiHost",
                                                     "127.0.0.1:" + std::to_string(*port));
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_FALSE(content.answers().empty());
    *path = content.answers().front().path;
  }
};

TEST_F(LocalServerSetTest, StartsTheApplicationServerAndTheImAccessPoint) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  EXPECT_TRUE(set.isRunning());
  EXPECT_TRUE(std::filesystem::exists(folder_ / "LocalServers" / "appserver.sqlite"));
  EXPECT_GT(set.appServer().port(), 0);
  const std::string description = set.description();
  EXPECT_NE(description.find(set.appServer().baseAddress()), std::string::npos);
  EXPECT_NE(description.find(":" + std::to_string(set.imServer().tcpPort()) + " (TCP)"),
            std::string::npos);
  ASSERT_TRUE(set.avServer().isRunning());
  EXPECT_NE(description.find("AV room server 127.0.0.1:" + std::to_string(set.avServer().tcpPort()) +
                             " (TCP)"),
            std::string::npos)
      << description;

  // The access point answers with the server set's default key.
  auto socket = ssotest::Socket::connect(set.imServer().tcpPort());
  ASSERT_TRUE(socket);
  ssotest::Request r;
  r.command = testnet::kCmdHeartbeatAlive;
  r.sequence = 5;
  r.encryptionType = kSsoEncryptDefaultKey;
  const auto key = plat::BuildSettings::shared().hexBytes("imServerSets.local.drxDefaultKey", 16);
  ASSERT_TRUE(key);
  r.key.assign(key->begin(), key->end());
  r.data = ssotest::be32(4);
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto reply = ssotest::decodeFrame(*frame, r.key);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->content.seq(), 5);

  set.stop();
  EXPECT_FALSE(set.isRunning());
}

TEST_F(LocalServerSetTest, TheAccessPointHandsOutTheBigDataServer) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const testnet::BdhServer& bdh = set.bdhServer();
  ASSERT_TRUE(bdh.isRunning());
  EXPECT_NE(set.description().find("big-data server 127.0.0.1:" + std::to_string(bdh.tcpPort()) +
                                   " (TCP), 127.0.0.1:" + std::to_string(bdh.httpPort()) +
                                   " (HTTP)"),
            std::string::npos)
      << set.description();

  auto socket = ssotest::Socket::connect(set.imServer().tcpPort());
  ASSERT_TRUE(socket);
  ssotest::Request r;
  r.command = "IMBDH.GetKeyAndIp";
  corvane::im::GetPicAddrAndKeyReqBody request;
  request.set_tinyid("10001");
  r.data = *imcore::frameSsoMessage(request);
  ASSERT_TRUE(socket->send(ssotest::buildFrame(r)));
  auto frame = socket->readFrame();
  ASSERT_TRUE(frame);
  auto reply = ssotest::decodeFrame(*frame, r.key);
  ASSERT_TRUE(reply);
  corvane::im::GetPicAddrAndKeyRspBody keys;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(reply->content.data(), keys));
  EXPECT_EQ(keys.session_key(), bdh.sessionKey());
  ASSERT_EQ(keys.srv_addrs_size(), 2);
  ASSERT_EQ(keys.srv_addrs(0).addrs_size(), 1);
  EXPECT_EQ(keys.srv_addrs(0).addrs(0).port(), htons(bdh.tcpPort()));
  ASSERT_EQ(keys.srv_addrs(1).addrs_size(), 1);
  EXPECT_EQ(keys.srv_addrs(1).addrs(0).port(), htons(bdh.httpPort()));
}

TEST_F(LocalServerSetTest, ABusyPortIsReportedAndTheOtherServerStillRuns) {
  LocalServerSet first;
  std::string error;
  ASSERT_TRUE(first.start(folder_.string(), &error)) << error;
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoTcpServers",
                                                   list(first.imServer().tcpPort()));
  LocalServerSet second;
  EXPECT_FALSE(second.start((folder_ / "second").string(), &error));
  EXPECT_EQ(error.rfind("IM access point: cannot listen on 127.0.0.1:", 0), 0u) << error;
  EXPECT_TRUE(second.appServer().isRunning());
  EXPECT_FALSE(second.imServer().isRunning());
  EXPECT_EQ(second.description().rfind("local server set: application server " +
                                          second.appServer().baseAddress() + " (",
                                      0),
            0u)
      << second.description();
  EXPECT_EQ(second.description().find("IM access point"), std::string::npos);
}

TEST_F(LocalServerSetTest, TheApplicationServerTakesThePortOfTheApplicationsLocalSet) {
  LocalServerSet probe;
  std::string error;
  ASSERT_TRUE(probe.start(folder_.string(), &error)) << error;
  const uint16_t port = probe.appServer().port();
  probe.stop();
  plat::BuildSettings::shared().overrideForTesting("appServer.sets.inside.apiHost",
                                                   "127.0.0.1:" + std::to_string(port));
  LocalServerSet set;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  EXPECT_EQ(set.appServer().port(), port);
}

TEST_F(LocalServerSetTest, BothServersServeTheProjectsContent) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  testnet::LocalContent content;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  EXPECT_NE(set.description().find("(" + std::to_string(content.answers().size()) + " answers, " +
                                   std::to_string(content.accounts().size()) + " accounts)"),
            std::string::npos)
      << set.description();
  // The seeded data is in the application server's store.
  for (const auto& account : content.accounts()) {
    const auto stored = testnet::LocalData(set.appServer().store()).account(account.uid);
    ASSERT_TRUE(stored) << account.uid;
    EXPECT_EQ(stored->loginToken, account.loginToken);
  }
  // (That the access point knows the seeded identities shows in the kit's
  // sign-in with the seeded student, an end-to-end test.)
}

// A free loopback port, as the kernel hands one out.
TEST_F(LocalServerSetTest, TheMoneyServiceSellsTheContentsPackagesAndOpensTheSeededBalancesOnce) {
  std::ifstream in(testnet::LocalContent::defaultFolder() + "/seed/money.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto seed = plat::json::parse(text.str());
  ASSERT_TRUE(seed);
  const Json::Value& balances = (*seed)["balances"];
  ASSERT_FALSE(balances.empty());
  for (int start = 0; start < 2; ++start) {
    LocalServerSet set;
    std::string error;
    ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
    testnet::MoneyService* money = set.moneyService();
    ASSERT_NE(money, nullptr);
    for (const std::string& uid : balances.getMemberNames()) {
      const int64_t opening = plat::json::integerValue(balances[uid]);
      // The first start's extra credit stays; the opening is not paid twice.
      EXPECT_EQ(money->ledger().balance(uid).available, opening + start * 100) << uid << ", start " << start;
      if (start == 0) {
        EXPECT_EQ(money->ledger().credit(uid, 100, testnet::MoneyLedger::kTopUp, "test"), testnet::MoneyMove::kMoved);
      }
    }
    EXPECT_EQ(money->packageAmount("com.tavolen.student.coins60"), 6000);
    EXPECT_EQ(money->packageAmount("com.tavolen.student.coins980"), 98000);
    EXPECT_FALSE(money->packageAmount("com.tavolen.student.coins1"));
    set.stop();
    EXPECT_EQ(set.moneyService(), nullptr);
  }
}

TEST_F(LocalServerSetTest, TheCourseServicesHoldTheSeededLessonsAndReservationsOnce) {
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LocalServerSet set;
    std::string error;
    ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
    testnet::LessonService* lessons = set.lessonService();
    testnet::LiveCourseService* live = set.liveCourseService();
    ASSERT_TRUE(lessons && live);
    // The first start's cancellation stays after the next start's seeding.
    const auto held = live->reservationsOf("100001");
    if (start == 0) {
      EXPECT_EQ(held, std::vector<std::string>{"300001"});
      testnet::RecordedRequest cancel;
      cancel.queryFields = {{"login_uid", "100001"}, {"login_token", "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21"},
                            {"course_id", "300001"}};
      const auto answer = plat::json::parse(live->cancelReservation(cancel).body);
      ASSERT_TRUE(answer);
      EXPECT_EQ((*answer)["code"].asInt(), 0);
    } else {
      EXPECT_TRUE(held.empty());
    }
    const auto records = lessons->recordsOf("100001");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].recordId, "600001");
    set.stop();
    EXPECT_EQ(set.lessonService(), nullptr);
    EXPECT_EQ(set.liveCourseService(), nullptr);
  }
}

uint16_t freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

// The whole answer to a plain GET of `path`, read until the server closes.
std::string plainGet(uint16_t port, const std::string& path) {
  auto socket = loopbacktest::Socket::connect(port);
  if (!socket) return "no connection";
  if (!socket->send("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")) return "not sent";
  std::string answer;
  socket->read(size_t{1} << 20, &answer);
  return answer;
}

// The status code of an HTTP answer's status line.
std::string statusOf(const std::string& answer) {
  const size_t space = answer.find(' ');
  return space == std::string::npos ? std::string() : answer.substr(space + 1, 3);
}

// The big-data server serves the download form on the set's form port,
// the port the download addresses of the application's kit name: a wrong
// key is refused, the server's key reaches the stored files.
TEST_F(LocalServerSetTest, LessonNoticesComeFromTheAdministrativeAccount) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  testnet::LessonService* lessons = set.lessonService();
  ASSERT_TRUE(lessons);
  testnet::RecordedRequest call;
  call.queryFields = {{"login_uid", "100001"}, {"login_token", "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21"},
                      {"teacher_uid", "200001"}, {"student_uid", "100001"}};
  const auto answer = plat::json::parse(lessons->invite(call).body);
  ASSERT_TRUE(answer);
  ASSERT_EQ((*answer)["code"].asInt(), 0);
  // The invitation waits for the teacher (tiny id 1200001) from the
  // settings' administrative account (1900001), in the pair's history and
  // the teacher's offline queue.
  const auto history = set.imServer().c2cHistory(1900001, 1200001);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].find("room_id"), std::string::npos);
  EXPECT_NE(history[0].find("201"), std::string::npos);
  EXPECT_EQ(set.imServer().offlineCount(1200001), 1u);
  set.stop();
}

TEST_F(LocalServerSetTest, ALiveRoomsTextIsRelayedIntoAChatRoomTheAccessPointKeeps) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const auto route = set.appServer().route("/liveapi/im/group/send");
  ASSERT_TRUE(route && route->handler);
  const auto relay = [](const std::string& token, const std::string& content) {
    testnet::RecordedRequest request;
    request.queryFields = {{"login_uid", "100001"}, {"login_token", token}, {"im_room_id", "@TGS#live300001"},
                           {"content", content}};
    return request;
  };
  const std::string token = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
  const testnet::RecordedRequest call = relay(token, R"({"type":10,"text":"{}"})");
  const auto codeOf = [&](const testnet::RecordedRequest& request) {
    const auto answer = plat::json::parse(route->handler(request).body);
    return answer ? (*answer)["code"].asInt() : -1;
  };
  EXPECT_EQ(codeOf(call), 1201) << "no chat room is kept before a room makes its group";
  testnet::GroupRecord room;
  room.type = "AVChatRoom";
  set.imServer().setGroup("@TGS#live300001", room);
  EXPECT_EQ(codeOf(call), 0);
  EXPECT_EQ(codeOf(relay(token, "")), 1201) << "an empty text";
  EXPECT_NE(codeOf(relay("wrong", R"({"type":1})")), 0) << "signed out";
  set.stop();
}

// What the set's services answer from the one content agrees: the
// balance's unpaid figure is what the bills leave unpaid, the live-class
// record's course opens, a course its teacher starts or ends moves between
// the live list and the others, and the live course's chat room is kept
// with its viewers counted.
TEST_F(LocalServerSetTest, TheServicesAnswersAgreeWithEachOther) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const auto ask = [&](const std::string& path, const std::string& uid, const std::string& token,
                       std::vector<std::pair<std::string, std::string>> fields) {
    const auto route = set.appServer().route(path);
    if (!route || !route->handler) return Json::Value();
    testnet::RecordedRequest request;
    request.queryFields = {{"login_uid", uid}, {"login_token", token}};
    request.queryFields.insert(request.queryFields.end(), fields.begin(), fields.end());
    return plat::json::parse(route->handler(request).body).value_or(Json::Value());
  };
  const std::string student = "100001";
  const std::string studentToken = "5f0c2b7e9a4d41c8b6e3a1d09c7f4e21";
  const auto asStudent = [&](const std::string& path, std::vector<std::pair<std::string, std::string>> fields) {
    return ask(path, student, studentToken, std::move(fields));
  };

  // The unpaid figure is the bills' unpaid parts.
  const Json::Value bills = asStudent("/liveapi/bank/account/serialDetailList", {{"create_time", "-1"}, {"page_size", "100"}});
  ASSERT_EQ(bills["code"].asInt(), 0) << plat::json::write(bills);
  int64_t unpaid = 0;
  for (const Json::Value& bill : bills["content"]) {
    if (bill["type"].asInt() == 2) unpaid += plat::json::integerValue(bill["unpay_price"]);
  }
  const Json::Value balance = asStudent("/liveapi/bank/account/getBalance", {});
  EXPECT_EQ(plat::json::integerValue(balance["content"]["unpay_money"]), unpaid);

  // Each live-class record's class is a course the server knows.
  const Json::Value records =
      asStudent("/liveapi/v2/multilive/record/list", {{"target_uid", student}, {"create_time", "-1"}, {"page_size", "20"}});
  ASSERT_FALSE(records["content"].empty());
  for (const Json::Value& record : records["content"]) {
    const std::string id = record["record_id"].asString();
    const Json::Value course = asStudent("/liveapi/v2/multilive/course/getInfo", {{"course_id", id}});
    EXPECT_EQ(course["code"].asInt(), 0) << id;
    EXPECT_EQ(course["content"]["live_status"].asInt(), 2) << id << " has ended";
  }

  // The live list follows the rooms: the seeded live course, then the one
  // its teacher starts, and not after he ends it.
  const auto living = [&] {
    std::vector<std::string> ids;
    const Json::Value page =
        asStudent("/liveapi/v3/discovery/loadAllLivingCourse", {{"page_size", "20"}, {"current_count", "0"}});
    for (const Json::Value& c : page["content"]) ids.push_back(c["course_id"].asString());
    return ids;
  };
  EXPECT_EQ(living(), std::vector<std::string>{"300004"});
  const std::string teacherToken = "c3a8e1f4b27d4e0a9f6b5c1d8e2a7f30";
  ASSERT_EQ(ask("/liveapi/multilive/course/start", "200001", teacherToken,
                {{"course_id", "300001"}, {"live_url", "rtmp://live.local/live/300001"}})["code"]
                .asInt(),
            0);
  const std::vector<std::string> started = living();
  EXPECT_EQ(std::set<std::string>(started.begin(), started.end()), (std::set<std::string>{"300001", "300004"}));
  ASSERT_EQ(ask("/liveapi/v2/multilive/course/stop", "200001", teacherToken, {{"course_id", "300001"}})["code"].asInt(), 0);
  EXPECT_EQ(living(), std::vector<std::string>{"300004"});

  // The live course's chat room: kept, with what was said, and open to the
  // room's texts.
  const Json::Value live = asStudent("/liveapi/v2/multilive/course/getInfo", {{"course_id", "300004"}});
  const std::string room = live["content"]["im_room_id"].asString();
  ASSERT_FALSE(room.empty());
  const auto group = set.imServer().group(room);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->type, "ChatRoom");
  EXPECT_EQ(asStudent("/liveapi/im/group/send", {{"im_room_id", room}, {"content", R"({"type":1,"text":"Hi"})"}})
                ["code"]
                    .asInt(),
            0);
  // Its viewers are who is in the class: the classmate who talks in its
  // chat room, then the student who joins too.
  const auto viewers = [&] {
    return plat::json::integerValue(asStudent("/liveapi/v2/multilive/course/onlineStudentCount", {{"course_id", "300004"}})["content"]);
  };
  EXPECT_EQ(viewers(), 1);
  EXPECT_TRUE(std::any_of(group->members.begin(), group->members.end(),
                          [](const testnet::GroupMemberRecord& m) { return m.tinyId == 1100002; }))
      << "the classmate is in the chat room";
  ASSERT_EQ(asStudent("/liveapi/v2/multilive/record/join", {{"course_id", "300004"}})["code"].asInt(), 0);
  EXPECT_EQ(viewers(), 2);
  set.stop();
}

// The seeded live class goes on talking in its chat room while it is live:
// each turn a new chat line into the room's group, its teacher's and then
// its classmate's, none of them what was said before; once its teacher
// ends the class the room falls silent. (The clock stands still: the test
// takes the turns itself.)
TEST_F(LocalServerSetTest, TheSeededLiveClassGoesOnTalkingWhileItIsLive) {
  plat::ScopedClock stillClock(std::make_shared<plat::ManualClock>());
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const std::string room = "@TGS#3000004";
  LiveClassTalk* talk = set.liveClassTalk(room);
  ASSERT_TRUE(talk) << "the live course's chat room talks";
  const std::vector<std::string> before = set.imServer().groupTexts(room);
  ASSERT_FALSE(before.empty()) << "the seeded history";
  std::vector<std::string> senders;
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    const auto said = talk->takeTurn();
    ASSERT_TRUE(said);
    const std::vector<std::string> texts = set.imServer().groupTexts(room);
    ASSERT_EQ(texts.size(), before.size() + turn + 1);
    EXPECT_EQ(texts.back(), said->text);
    EXPECT_EQ(std::find(before.begin(), before.end(), said->text), before.end()) << "a new line";
    const auto message = plat::json::parse(said->text);
    ASSERT_TRUE(message && message->isObject()) << said->text;
    EXPECT_EQ((*message)["type"].asInt(), 1) << "a chat line";
    EXPECT_FALSE((*message)["text"].asString().empty());
    EXPECT_EQ((*message)["sender"].asString(), said->senderIdentifier);
    senders.push_back(said->senderIdentifier);
  }
  EXPECT_EQ(senders, (std::vector<std::string>{"200003", "100002"})) << "the teacher, then the classmate";

  const auto route = set.appServer().route("/liveapi/v2/multilive/course/stop");
  ASSERT_TRUE(route && route->handler);
  testnet::RecordedRequest stop;
  stop.queryFields = {{"login_uid", "200003"}, {"login_token", "f2e7a0c5d8b14f69b3c6e9a2d5f8b1c4"}, {"course_id", "300004"}};
  const auto stopped = plat::json::parse(route->handler(stop).body);
  ASSERT_TRUE(stopped);
  ASSERT_EQ((*stopped)["code"].asInt(), 0) << plat::json::write(*stopped);
  EXPECT_FALSE(talk->takeTurn()) << "the ended class says nothing";
  EXPECT_EQ(set.imServer().groupTexts(room).size(), before.size() + 2);
  set.stop();
}

TEST_F(LocalServerSetTest, TheDownloadFormListensOnTheSetsFormPort) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  const testnet::BdhServer& bdh = set.bdhServer();
  const uint16_t form = bdh.formPort();
  ASSERT_NE(form, 0) << bdh.formPortError();
  EXPECT_EQ(set.listeningPorts().bdhForm, form);
  EXPECT_NE(set.description().find("127.0.0.1:" + std::to_string(form) + " (download form)"),
            std::string::npos)
      << set.description();
  const std::string rightKey = plat::text::uppercaseAscii(plat::Crypto::hex(bdh.downloadKey()));
  const std::string query = std::string(testnet::kBdhDownloadPath) +
                            "?ver=1&openid=10001&bid=10001&fileid=unknown&filetype=2106&authkey=";
  const std::string refused = plainGet(form, query + "00");
  EXPECT_EQ(statusOf(refused), "403") << refused;
  const std::string unknown = plainGet(form, query + rightKey);
  EXPECT_EQ(statusOf(unknown), "404") << unknown;
}

TEST_F(LocalServerSetTest, TheEnterRoomAnswerListsTheUdpEntryFirstAndTcpAfterIt) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  ASSERT_TRUE(set.avServer().isRunning());
  // Enter room 0x01 for tiny id 10001 into relation 42: the packet head,
  // relation type 6, a request time and one TLV (tag 3, the relation id).
  const std::string enter("\x00\x00\x01\xCE\x00\x01\x00\x00\x00\x00\x00\x01"
                          "\x00\x00\x00\x00\x00\x00\x27\x11\x00\x00\x00\x00\x00"
                          "\x00\x06\x00\x00\x04\xD2\x00\x01\x00\x03\x00\x04\x00\x00\x00\x2A",
                          41);
  const std::string reply = set.avServer().appCommand(enter);
  // Head (u16 0, u16 462, u16 1, u32 0, u16 0x02, u32 result 0, u16 no
  // message), then u8 24, the signature, u8, u8, u16, u16, the list.
  ASSERT_GE(reply.size(), 18u + 1 + 24 + 6 + 1 + 2 * 7);
  EXPECT_EQ(reply.substr(0, 18), std::string("\x00\x00\x01\xCE\x00\x01\x00\x00\x00\x00\x00\x02"
                                             "\x00\x00\x00\x00\x00\x00",
                                             18));
  EXPECT_EQ(static_cast<uint8_t>(reply[18]), 24);
  EXPECT_EQ(reply.substr(19, 24), set.avServer().signatureFor(10001, 42));
  const std::string list = reply.substr(19 + 24 + 6);
  auto entry = [](uint16_t port, bool tcp) {
    return std::string("\x7F\x00\x00\x01", 4) + static_cast<char>(port >> 8) + static_cast<char>(port & 0xFF) +
           static_cast<char>(tcp ? 1 : 0);
  };
  EXPECT_EQ(list, std::string(1, '\x02') + entry(set.avServer().udpPort(), false) +
                      entry(set.avServer().tcpPort(), true) + std::string(4, '\0'));
}

// The host starts the set while the application launches: a request that
// reaches the application server before its content is in gets the answer
// of the filled server, not a refusal.
TEST_F(LocalServerSetTest, ARequestMadeWhileTheSetStartsInTheBackgroundGetsTheFilledAnswer) {
  uint16_t port = 0;
  std::string path;
  ASSERT_NO_FATAL_FAILURE(serveOnFreePort(&port, &path));

  LocalServerSet set;
  std::promise<std::pair<bool, std::string>> ended;
  set.startInBackground(folder_.string(), [&ended](bool ok, const std::string& failures) {
    ended.set_value({ok, failures});
  });
  // The port is bound before the start returns.
  const std::string early = plainGet(port, path);
  const auto [ok, failures] = ended.get_future().get();
  ASSERT_TRUE(ok) << failures;
  const std::string later = plainGet(port, path);
  ASSERT_NE(early.find("\r\n\r\n"), std::string::npos) << early;
  ASSERT_NE(later.find("\r\n\r\n"), std::string::npos) << later;
  EXPECT_EQ(early.substr(0, early.find("\r\n")), later.substr(0, later.find("\r\n")));
  EXPECT_EQ(early.substr(early.find("\r\n\r\n")), later.substr(later.find("\r\n\r\n")));
}

// The host fills the set once the application's first window is up: until
// then the ports are bound and nothing runs; a request made meanwhile waits
// and gets the filled server's answer. A set never filled still stops.
TEST_F(LocalServerSetTest, ASetStartedLaterRunsNothingUntilFilledAndAnswersWhatWaited) {
  uint16_t port = 0;
  std::string path;
  ASSERT_NO_FATAL_FAILURE(serveOnFreePort(&port, &path));

  LocalServerSet set;
  std::promise<std::pair<bool, std::string>> ended;
  set.startLater(folder_.string(), [&ended](bool ok, const std::string& failures) {
    ended.set_value({ok, failures});
  });
  EXPECT_EQ(set.listeningPorts().app, port);
  EXPECT_FALSE(set.appServer().isRunning());
  EXPECT_FALSE(set.imServer().isRunning());
  std::string early;
  std::thread asking([&early, port, &path] { early = plainGet(port, path); });
  set.fill();
  const auto [ok, failures] = ended.get_future().get();
  asking.join();
  ASSERT_TRUE(ok) << failures;
  const std::string later = plainGet(port, path);
  ASSERT_NE(early.find("\r\n\r\n"), std::string::npos) << early;
  EXPECT_EQ(early.substr(0, early.find("\r\n")), later.substr(0, later.find("\r\n")));
  EXPECT_EQ(early.substr(early.find("\r\n\r\n")), later.substr(later.find("\r\n\r\n")));
  set.stop();

  LocalServerSet never;
  never.startLater((folder_ / "never").string(), nullptr);
  never.stop();
  EXPECT_FALSE(never.isRunning());
}

TEST_F(LocalServerSetTest, TheSeededAccountsWithAPhoneCanSignInBySmsCode) {
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  testnet::LocalContent content;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  size_t withPhone = 0;
  for (const auto& account : content.accounts()) {
    const Json::Value* phone = plat::json::find(account.profile, "phone");
    if (!phone || !phone->isString() || phone->asString().empty()) continue;
    ++withPhone;
    const auto rows = set.appServer().store().query(
        "SELECT uid FROM signin_phone WHERE nation_code = '86' AND phone = ?", {*phone});
    ASSERT_EQ(rows.size(), 1u) << account.uid;
    EXPECT_EQ(rows[0]["uid"].asString(), account.uid);
  }
  EXPECT_GT(withPhone, 0u) << "the seed names the student's phone";
}

// What a sign-in and a new password leave in the set's store outlives the
// next start on the same folder: the seeding comes once.
TEST_F(LocalServerSetTest, ASignInAndAPasswordOutliveTheNextStart) {
  constexpr const char* kStudent = "100001";
  std::string seededToken;
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LocalServerSet set;
    std::string error;
    ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
    testnet::LocalData data(set.appServer().store());
    auto student = data.account(kStudent);
    ASSERT_TRUE(student);
    auto password = [&] {
      const auto rows =
          set.appServer().store().query("SELECT password FROM signin_phone WHERE uid = ?", {Json::Value(kStudent)});
      return rows.empty() ? std::string("(no phone)") : rows[0]["password"].asString();
    };
    if (start == 0) {
      seededToken = student->loginToken;
      student->loginToken = "issued-at-sign-in";
      ASSERT_TRUE(data.putAccount(*student, &error)) << error;
      ASSERT_TRUE(set.appServer().store().execute("UPDATE signin_phone SET password = 'digest' WHERE uid = ?",
                                                  {Json::Value(kStudent)}));
    } else {
      EXPECT_NE(student->loginToken, seededToken);
      EXPECT_EQ(student->loginToken, "issued-at-sign-in");
    }
    EXPECT_EQ(password(), "digest");
    set.stop();
  }
}

// The local inodes of this process's sockets.
std::set<std::string> ownSocketInodes() {
  std::set<std::string> inodes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// The local ports of this process's listening TCP sockets and bound UDP
// sockets, IPv4 and IPv6.
std::set<unsigned> boundPorts() {
  const std::set<std::string> inodes = ownSocketInodes();
  std::set<unsigned> ports;
  const std::pair<const char*, const char*> tables[] = {
      {"/proc/self/net/tcp", "0A"}, {"/proc/self/net/tcp6", "0A"},
      {"/proc/self/net/udp", nullptr}, {"/proc/self/net/udp6", nullptr}};
  for (const auto& [table, listening] : tables) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (!inodes.count(inode) || (listening && state != listening)) continue;
      ports.insert(static_cast<unsigned>(std::stoul(local.substr(local.rfind(':') + 1), nullptr, 16)));
    }
  }
  return ports;
}

// A user who is not root cannot bind a port below 1024: the build's own
// ports of the set are all above it (the download form's too), and a set
// binds no other port than those it reports.
TEST_F(LocalServerSetTest, TheSetBindsOnlyItsPortsAndTheBuildsAreAbove1024) {
  const LocalServerSet::Ports build = LocalServerSet::buildPorts();
  for (uint16_t port : {build.app, build.imTcp, build.imHttp, build.bdhTcp, build.bdhHttp, build.bdhForm,
                        build.avTcp, build.avUdp, build.avOc}) {
    EXPECT_GT(port, 1024u);
  }
  const std::set<unsigned> before = boundPorts();
  LocalServerSet set;
  std::string error;
  ASSERT_TRUE(set.start(folder_.string(), &error)) << error;
  std::set<unsigned> bound;
  for (unsigned port : boundPorts()) {
    if (!before.count(port)) bound.insert(port);
  }
  ASSERT_NE(set.bdhServer().formPort(), 0) << set.bdhServer().formPortError();
  const std::set<unsigned> reported = {set.appServer().port(),     set.imServer().tcpPort(),
                                       set.imServer().httpPort(),  set.bdhServer().tcpPort(),
                                       set.bdhServer().httpPort(), set.bdhServer().formPort(),
                                       set.avServer().tcpPort(),   set.avServer().udpPort(),
                                       set.avServer().ocPort()};
  EXPECT_EQ(bound, reported);
  const LocalServerSet::Ports listening = set.listeningPorts();
  EXPECT_EQ(listening.app, set.appServer().port());
  EXPECT_EQ(listening.imTcp, set.imServer().tcpPort());
  EXPECT_EQ(listening.imHttp, set.imServer().httpPort());
  EXPECT_EQ(listening.bdhTcp, set.bdhServer().tcpPort());
  EXPECT_EQ(listening.bdhHttp, set.bdhServer().httpPort());
  EXPECT_EQ(listening.bdhForm, set.bdhServer().formPort());
  set.stop();
}

// --port-base: the set's ports keep their distances to the access point's
// TCP port, and every setting that names one follows.
TEST_F(LocalServerSetTest, PortsCountedFromABaseReachEverySettingThatNamesThem) {
  const LocalServerSet::Ports build = LocalServerSet::buildPorts();
  // Every server has a port of its own, the access point's TCP port the
  // lowest and none beyond the span.
  const uint16_t all[] = {build.app,     build.imTcp,   build.imHttp, build.bdhTcp, build.bdhHttp,
                          build.bdhForm, build.avTcp,   build.avUdp,  build.avOc};
  EXPECT_EQ(std::set<uint16_t>(std::begin(all), std::end(all)).size(), std::size(all));
  for (uint16_t port : all) {
    EXPECT_GE(port, build.imTcp);
    EXPECT_LE(port, build.imTcp + LocalServerSet::portSpan());
  }
  EXPECT_EQ(build.app, build.imTcp + LocalServerSet::portSpan()) << "the application server is the highest";
  EXPECT_EQ(LocalServerSet::portsFrom(build.imTcp), build) << "the default base gives the build's ports";
  EXPECT_EQ(LocalServerSet::portSpan(), 4080);
  EXPECT_EQ(LocalServerSet::portsFrom(0), LocalServerSet::Ports{});
  LocalServerSet::usePorts(LocalServerSet::portsFrom(20000));
  EXPECT_EQ(LocalServerSet::configuredPorts(), LocalServerSet::portsFrom(20000));
  const auto& settings = plat::BuildSettings::shared();
  const std::pair<const char*, Json::Value> cases[] = {
      {"appServer.sets.inside.apiHost", "127.0.0.1:24080"},
      {"appServer.sets.inside.resHost", "127.0.0.1:24080"},
      {"appServer.sets.inside.updateHost", "127.0.0.1:24080"},
      {"imServerSets.local.ssoTcpServers", list(20000)},
      {"imServerSets.local.ssoHttpServers", list(20080)},
      {"imServerSets.local.ssoTcpPort", 20000},
      {"imServerSets.local.ssoHttpPort", 20080},
      {"imServerSets.local.configServerHost", "127.0.0.1:20080"},
      {"imServerSets.local.wifiTestPageUrl", "http://127.0.0.1:20080/wifitest.html"},
      {"im.logUpload.fileEndpoint", "http://127.0.0.1:20080"},
      {"imServerSets.local.bdhTcpPort", 20300},
      {"imServerSets.local.bdhHttpPort", 20380},
      {"imServerSets.local.bdhFormPort", 20381},
      {"imServerSets.local.avRoomTcpPort", 20400},
      {"imServerSets.local.avRoomUdpPort", 20401},
      {"imServerSets.local.avRoomOcPort", 20402},
  };
  for (const auto& [path, value] : cases) EXPECT_EQ(settings.value(path), value) << path;
  // What does not name a port stays.
  EXPECT_EQ(settings.string("imServerSets.local.testSsoHost"), "127.0.0.1");
}

TEST(HostServerSetTest, TheBuildsServerSetUnlessOneIsAsked) {
  HostOptions options;
  EXPECT_EQ(Host(options).serverSet(), "local");
  options.serverSet = "outside";
  EXPECT_EQ(Host(options).serverSet(), "outside");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The agreement pages of the content, served over HTTP by the local
// application server where the agreement screen asks for them below the
// resource base (a doubled slash and all); the advert page's picture comes
// from the content's files there, before the page's finish.
TEST(LocalServerSetPagesTest, TheAgreementAndAdvertPagesAreServedBelowTheResourceBase) {
  plat::ScopedTestHome home;
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  testnet::AppServer server;
  std::string why;
  ASSERT_TRUE(server.start(testnet::AppServerOptions(), &why)) << why;
  testnet::LocalContent content;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &why)) << why;
  ASSERT_TRUE(content.applyTo(server, &why)) << why;
  const std::string base = testnet::LocalContent::resourceBaseOf(server);
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {{"/system/protocol.html", "Tavolen 用户协议"},
               {"/system/protocol-ft.html", "Tavolen 用戶協議"},
               {"/system/protocol-en.html", "Tavolen user agreement"},
               {"/system/protocol-teacher.html", "Tavolen 老师协议"},
               {"/system/protocol-teacher-ft.html", "Tavolen 老師協議"},
               {"/system/protocol-teacher-en.html", "Tavolen teacher agreement"},
               {"/advert/summer-camp.html", "Summer speaking camp"}};
  for (const auto& c : cases) {
    auto web = std::make_shared<plat::ui::WebView>(plat::ui::Rect(0, 0, 375, 603));
    web->loadRequest(plat::ui::URLRequest(base + c.path));
    EXPECT_TRUE(webtest::waitForLoad(*web)) << c.path;
    EXPECT_EQ(web->loadState(), "finished") << c.path;
    EXPECT_EQ(web->pageTitle(), c.title) << c.path;
    EXPECT_GT(web->pageSize().height, 0) << c.path;
  }
  size_t pictures = 0;
  for (const auto& request : server.recordedRequests()) {
    if (request.path == "/live-res/user/image/local/advert/summer-camp.png" && request.status == 200) ++pictures;
  }
  EXPECT_EQ(pictures, 1u) << "the advert page's picture";
  // Nothing else is there: the server says so.
  auto missing = std::make_shared<plat::ui::WebView>(plat::ui::Rect(0, 0, 375, 603));
  missing->loadRequest(plat::ui::URLRequest(base + "/system/other.html"));
  EXPECT_TRUE(webtest::waitForLoad(*missing));
  EXPECT_EQ(missing->pageTitle(), "");
  EXPECT_TRUE(missing->rectOfText("Not Found"));
  server.stop();
  plat::MainLoop::main().resetForTesting();
}

}  // namespace
}  // namespace host
