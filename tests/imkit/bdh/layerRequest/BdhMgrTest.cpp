// The transfer manager: its refusals at submission, the start of its worker
// thread, download addresses built by hand from the form, recompression on
// request, and cancellation and destruction with uploads in flight against
// the loopback big-data server (manual clock: no time-out fires).
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/utils/MD5.h"
#include "platform/BuildSettings.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/imkit/bdh/BdhTestSupport.h"
#include "tests/imkit/bdh/layerConnection/ConnectionTestSupport.h"
#include "tests/imkit/bdh/layerFileTransaction/JpegFixtures.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace bdhmgr_test {

namespace fs = std::filesystem;
using bdh_test_support::RecordingCallback;

constexpr const char* kTinyId = "12345";
constexpr uint32_t kAppId = 1400000001;

std::string md5Of(const std::string& bytes) {
  openbdh::MD5 md5;
  md5.update(bytes);
  md5.final();
  return md5.getDigest();
}

// One GET with "Connection: close" to 127.0.0.1:`port`; the whole answer
// (head and body) as it came, read until the server closes (each read
// bounded by a receive time-out).
std::string fetchOnce(uint16_t port, const std::string& target) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // An empty answer stands for any failure up to the send; the caller's check of the status line
  // then fails.
  if (fd < 0) return "";
  timeval limit{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const sockaddr_in address = bdh_connection_support::loopback(port);
  std::string answer;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL keeps a connection closed by the server from raising SIGPIPE, which would end
    // the whole test process. A send that takes only part of the request counts as failed.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[16384];
      // Ends at 0, when the server has closed, and also at -1 for an error or the time-out. A
      // cut-off answer looks like a full one here; the digest comparison in the caller tells them
      // apart.
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
    }
  }
  close(fd);
  return answer;
}

// The lists have no lock. That holds as long as applyDownload reports on the calling thread before
// it returns, which a test below checks through `threads`.
class RecordingDownload final : public openbdh::IDownloadCallback {
 public:
  void onError(int32_t code, const std::string& text) override {
    errors.emplace_back(code, text);
    threads.push_back(std::this_thread::get_id());
  }
  void onSuccess(const openbdh::DownloadResult& result) override {
    results.push_back(result);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::pair<int32_t, std::string>> errors;
  std::vector<openbdh::DownloadResult> results;
  std::vector<std::thread::id> threads;
};

// Fixture with a real manager, its own worker thread and the loopback server. Uploads run on that
// thread, so tests wait for an outcome or poll before they read one. The hook counts thread starts
// and can make them fail.
class BdhMgrTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::BdhServerOptions{}, &error)) << error;
    // Test name and process id together keep runs side by side out of each other's files. The name
    // of a parameterised test contains a "/", so the folder can be nested, which
    // create_directories copes with.
    folder_ = fs::path(::testing::TempDir()) /
              ("bdh_mgr_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    mgr_ = std::make_unique<openbdh::BdhMgr>();
    mgr_->setClientInfo(kTinyId, kAppId);
    // A result other than 0 makes the manager treat the thread start as failed. Failed attempts
    // are counted too.
    mgr_->setThreadCreateHookForTesting([this] {
      ++starts_;
      return failStart_.load() ? UV_EAGAIN : 0;
    });
  }
  void TearDown() override {
    // The manager goes first: its destruction stops the worker thread, which may still be talking
    // to the server and reading files in the folder. The settings are shared by the whole process,
    // so an override left in place would reach the next test.
    mgr_.reset();
    server_.stop();
    fs::remove_all(folder_);
    plat::BuildSettings::shared().resetForTesting();
    CoreTest::TearDown();
  }
  // Keys and the upload server as the key-and-address answer hands them.
  void key() {
    mgr_->setSessionKeys(server_.transferSig(), server_.sessionKey());
    mgr_->setUploadServers({bdh_connection_support::loopback(server_.tcpPort())}, "");
  }
  std::string writeFile(const std::string& name, size_t size) {
    std::string bytes(size, '\0');
    // i * 37 alone repeats after 256 bytes and would make all 8192-byte segments alike. The slow
    // term i / 511 shifts them: byte 0 is 0, while byte 8192 is 8192 / 511 = 16. A segment stored
    // in the wrong place therefore changes the digest.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + i / 511) & 0xFF);
    jpeg_fixtures::writeFile(folder_ / name, bytes);
    return bytes;
  }
  std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }
  // Upload sessions the server has seen data of, for `command`.
  size_t sessionsSeen(const std::string& command) {
    // A set, because one upload sends several requests with the same session id and must count
    // once.
    std::set<uint64_t> sessions;
    for (const testnet::BdhRequestRecord& r : server_.requests()) {
      if (r.command == command) sessions.insert(r.sessionId);
    }
    return sessions.size();
  }
  // The server still records the requests it leaves unanswered. An upload thus stays in flight
  // until the test cancels it, and tests can wait for its data to arrive.
  void dropFileAnswers() {
    testnet::BdhFault drop;
    drop.kind = testnet::BdhFaultKind::DropAnswer;
    drop.command = testnet::kBdhCmdFileUp;
    drop.times = 0;
    server_.addFault(drop);
  }
  size_t logLinesContaining(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  testnet::BdhServer server_;
  fs::path folder_;
  std::atomic<int> starts_{0};
  std::atomic<bool> failStart_{false};
  // Declared before the manager: its destruction still reports to them.
  RecordingCallback first_;
  RecordingCallback second_;
  // Declared last, so it is destroyed before the callbacks, the server and the counters that the
  // hook uses.
  std::unique_ptr<openbdh::BdhMgr> mgr_;
};

struct RefusalCase {
  const char* name;
  bool keyed;
  bool withCallback;
  std::string path;
  uint32_t businessId;
  uint32_t kind;
  uint32_t level;
  int32_t code;
  const char* text;  // null: the callback hears nothing
};

// Lets a failing case show its name; without this GoogleTest would print the raw bytes of the
// struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BdhMgrRefusalTest : public BdhMgrTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BdhMgrRefusalTest, RefusesAtOnceOnTheCallingThreadWithoutStarting) {
  const RefusalCase& c = GetParam();
  if (c.keyed) key();
  writeFile("source.bin", 100);
  const std::string path = c.path == "<file>" ? pathOf("source.bin") : c.path;
  RecordingCallback& heard = first_;
  EXPECT_EQ(mgr_->submitBdhUpTask(path, c.businessId, c.withCallback ? &heard : nullptr, c.kind,
                                  c.level, 0, nullptr),
            c.code);
  // The return value carries the code in each case, but the text needs a callback. Without one the
  // refusal shows only in the result.
  if (c.text == nullptr) {
    EXPECT_EQ(heard.outcomes(), 0u);
  } else {
    ASSERT_EQ(heard.errors.size(), 1u);
    EXPECT_EQ(heard.errors[0].first, c.code);
    EXPECT_EQ(heard.errors[0].second, c.text);
    EXPECT_EQ(heard.outcomeThreads[0], std::this_thread::get_id());
    EXPECT_EQ(heard.successes, 0);
  }
  EXPECT_EQ(starts_.load(), 0) << "no refusal starts the worker thread";
}

// Apart from the rows that combine two faults, a row has a single bad value, so its code belongs
// to one check. The combined rows fix the order: a missing callback wins over missing keys (-989,
// not -988), and missing keys win over bad arguments.
INSTANTIATE_TEST_SUITE_P(
    Table, BdhMgrRefusalTest,
    ::testing::Values(
        RefusalCase{"NoCallback", true, false, "<file>", 1, 1, 1, -989, nullptr},
        RefusalCase{"NoKeys", false, true, "<file>", 1, 1, 1, -988, "sdk not initialed"},
        RefusalCase{"NoKeysNoCallback", false, false, "<file>", 1, 1, 1, -989, nullptr},
        RefusalCase{"LevelThree", true, true, "<file>", 1, 0, 3, -989,
                    "submit bdhup parameter error"},
        RefusalCase{"TypeFour", true, true, "<file>", 1, 4, 0, -989,
                    "submit bdhup parameter error"},
        RefusalCase{"BusinessIdZero", true, true, "<file>", 0, 1, 1, -989,
                    "submit bdhup parameter error"},
        RefusalCase{"EmptyPath", true, true, "", 1, 1, 1, -989, "submit bdhup parameter error"},
        // Keys are checked before the arguments.
        RefusalCase{"NoKeysAndBadArguments", false, true, "", 0, 4, 3, -988,
                    "sdk not initialed"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(BdhMgrTest, AVideoWithoutItsRecordIsRefusedSilently) {
  key();
  // The callback is given, yet it hears nothing: the caller learns of this refusal only from the
  // result and the log line.
  EXPECT_EQ(mgr_->uploadVideo(nullptr, &first_), -989);
  EXPECT_EQ(first_.outcomes(), 0u);
  EXPECT_EQ(starts_.load(), 0);
  EXPECT_EQ(logLinesContaining("uploadVideo req is null"), 1u);
}

TEST_F(BdhMgrTest, TheFirstValidSubmissionStartsTheThreadAndTheNextOnlyWakesIt) {
  key();
  // Sets the shared id counter back, so the two submissions can be expected to return exactly 1
  // and 2.
  openbdh::TransactionWorker::resetTransactionIdForTesting(0);
  // 3 * 8192 + 17 = 24593 bytes: three full segments and a last one of 17, so the upload needs
  // several answers and a short end.
  const std::string one = writeFile("one.bin", 3 * 8192 + 17);
  const std::string two = writeFile("two.bin", 5000);
  EXPECT_EQ(mgr_->uploadFile(pathOf("one.bin"), 1, &first_), 1);
  EXPECT_EQ(starts_.load(), 1);
  EXPECT_EQ(mgr_->uploadPtt(pathOf("two.bin"), 2, &second_), 2);
  EXPECT_EQ(starts_.load(), 1) << "the second submission only wakes the loop";

  ASSERT_TRUE(first_.waitOutcome());
  ASSERT_TRUE(second_.waitOutcome());
  // The first error text is added to the message, or a failed upload would only show as "0 is not
  // 1".
  ASSERT_EQ(first_.successes, 1) << (first_.errors.empty() ? "" : first_.errors[0].second);
  ASSERT_EQ(second_.successes, 1) << (second_.errors.empty() ? "" : second_.errors[0].second);
  EXPECT_NE(first_.outcomeThreads[0], std::this_thread::get_id());
  EXPECT_EQ(first_.progress.back(), 100u);
  const auto fileOne = server_.storedFile(first_.infos[0].file_id);
  const auto fileTwo = server_.storedFile(second_.infos[0].file_id);
  ASSERT_TRUE(fileOne.has_value());
  ASSERT_TRUE(fileTwo.has_value());
  EXPECT_EQ(md5Of(fileOne->bytes), md5Of(one));
  EXPECT_EQ(fileOne->kind, testnet::BdhFileKind::File);
  EXPECT_EQ(md5Of(fileTwo->bytes), md5Of(two));
  EXPECT_EQ(fileTwo->kind, testnet::BdhFileKind::Voice);
  EXPECT_EQ(fileOne->tinyid, kTinyId);
  // Both are done: neither is listed any more.
  EXPECT_TRUE(imcore::testing::PollUntil([&] { return mgr_->getBdhTaskProgress(1) == 100; }));
}

TEST_F(BdhMgrTest, AFailedStartReportsOnceAndTheNextStartDoesNotRunItAgain) {
  key();
  writeFile("doomed.bin", 9000);
  writeFile("later.bin", 9000);
  failStart_ = true;
  const int32_t refused = mgr_->uploadFile(pathOf("doomed.bin"), 1, &first_);
  // The failure is told twice, by the result and by the callback. The callback runs on the calling
  // thread before uploadFile returns, so no waiting is needed here.
  EXPECT_EQ(refused, -5);
  ASSERT_EQ(first_.errors.size(), 1u);
  EXPECT_EQ(first_.errors[0], std::make_pair(-5, std::string("create worker thread error")));
  EXPECT_EQ(first_.outcomeThreads[0], std::this_thread::get_id());
  EXPECT_EQ(logLinesContaining("uv_thread_create error:"), 1u);

  failStart_ = false;
  const int32_t id = mgr_->uploadFile(pathOf("later.bin"), 1, &second_);
  EXPECT_GT(id, 0);
  EXPECT_EQ(starts_.load(), 2) << "a failed start is tried again by the next call";
  ASSERT_TRUE(second_.waitOutcome());
  EXPECT_EQ(second_.successes, 1);
  // The manager stops its thread: nothing the worker would still do for
  // the withdrawn upload can reach its callback after this.
  mgr_.reset();
  EXPECT_EQ(first_.outcomes(), 1u);
  // One stored file and one session: the later start did not pick up the upload that had been
  // withdrawn. A failed start therefore must not leave its transaction in the list.
  EXPECT_EQ(server_.storedFiles().size(), 1u);
  EXPECT_EQ(sessionsSeen(testnet::kBdhCmdFileUp), 1u);
}

// A refusal reaches the callback outside the manager's start lock: a
// callback that submits again from its onError gets through.
TEST_F(BdhMgrTest, ACallbackMaySubmitAgainFromItsStartFailure) {
  key();
  writeFile("retry.bin", 9000);
  auto* self = this;
  // A local class cannot use the local variable `self`, but it may name its type; the pointer is
  // filled in below. Being declared inside a member function, it may also reach the protected
  // members of the fixture.
  struct Retrying final : openbdh::ITransCallback {
    decltype(self) test = nullptr;
    int32_t again = 0;
    void onError(int32_t, const std::string&) override {
      // Cleared before the new submission, or the nested call would fail to start as well and call
      // this method again without end.
      test->failStart_ = false;
      again = test->mgr_->uploadFile(test->pathOf("retry.bin"), 1, &test->second_);
    }
    void onSuccess(openbdh::DownloadInfo*) override {}
    void onProgress(uint32_t) override {}
  } retrying;
  retrying.test = this;
  failStart_ = true;
  // The outer call still returns -5 for its own upload, although the nested one has started the
  // thread in the meantime.
  EXPECT_EQ(mgr_->uploadFile(pathOf("retry.bin"), 1, &retrying), -5);
  EXPECT_GT(retrying.again, 0);
  ASSERT_TRUE(second_.waitOutcome());
  EXPECT_EQ(second_.successes, 1);
}

TEST_F(BdhMgrTest, UnknownTasksAreAtOneHundredPercent) {
  // 100 means "not in the list": finished, failed, cancelled and unknown ids cannot be told apart
  // by it. Cancelling such an id counts as done and returns 0.
  EXPECT_EQ(mgr_->getBdhTaskProgress(424242), 100);
  EXPECT_EQ(mgr_->cancelBdhTask(424242), 0);
  EXPECT_EQ(mgr_->cancelAllBdhTask(), 0);
}

TEST_F(BdhMgrTest, CancellingARunningUploadReportsOnTheWorkerThread) {
  key();
  dropFileAnswers();
  writeFile("held.bin", 64 * 1024);
  const int32_t id = mgr_->uploadFile(pathOf("held.bin"), 1, &first_);
  ASSERT_GT(id, 0);
  // The upload has to be running for this test; cancelled any earlier, it might not have sent
  // anything yet.
  ASSERT_TRUE(server_.waitForRequest(testnet::kBdhCmdFileUp, 0, std::chrono::seconds(20)));
  EXPECT_EQ(first_.outcomes(), 0u) << "no answer came";
  // The result only says that the request was taken. The error follows from the worker thread,
  // hence the wait.
  EXPECT_EQ(mgr_->cancelBdhTask(id), 0);
  ASSERT_TRUE(first_.waitOutcome());
  ASSERT_EQ(first_.errors.size(), 1u);
  EXPECT_EQ(first_.errors[0], std::make_pair(-997, std::string("task is canceled")));
  EXPECT_NE(first_.outcomeThreads[0], std::this_thread::get_id());
  // Polled, because the callback is told before the upload has left the list.
  EXPECT_TRUE(imcore::testing::PollUntil([&] { return mgr_->getBdhTaskProgress(id) == 100; }));
  // Stops the worker thread, so the count after it is final: the destructor adds no second report
  // for an upload already cancelled.
  mgr_.reset();
  EXPECT_EQ(first_.outcomes(), 1u);
}

TEST_F(BdhMgrTest, DestroyingTheManagerCancelsListedUploadsWithoutReports) {
  key();
  dropFileAnswers();
  // One segment each: both are on the wire, neither hears an answer.
  writeFile("a.bin", 8192);
  writeFile("b.bin", 8192);
  ASSERT_GT(mgr_->uploadFile(pathOf("a.bin"), 1, &first_), 0);
  ASSERT_GT(mgr_->uploadFile(pathOf("b.bin"), 1, &second_), 0);
  // Waits until data of both uploads has arrived. As each file is a single segment of 8192 bytes,
  // two sessions mean that both have nothing left to send.
  ASSERT_TRUE(imcore::testing::PollUntil(
      [&] { return sessionsSeen(testnet::kBdhCmdFileUp) == 2; }));
  mgr_.reset();
  // No wait is needed: when the destructor returns, the callbacks have been told. The reports that
  // must be missing are those to the server, checked below as log texts and log requests.
  for (RecordingCallback* heard : {&first_, &second_}) {
    ASSERT_EQ(heard->errors.size(), 1u);
    EXPECT_EQ(heard->errors[0], std::make_pair(-997, std::string("task is canceled")));
    EXPECT_EQ(heard->successes, 0);
  }
  EXPECT_TRUE(server_.logTexts().empty());
  for (const testnet::BdhRequestRecord& r : server_.requests()) {
    EXPECT_NE(r.command, testnet::kBdhCmdLogUp);
  }
}

TEST_F(BdhMgrTest, ACancelAllReachesEveryListedUpload) {
  key();
  dropFileAnswers();
  writeFile("a.bin", 64 * 1024);
  writeFile("b.bin", 64 * 1024);
  ASSERT_GT(mgr_->uploadFile(pathOf("a.bin"), 1, &first_), 0);
  ASSERT_GT(mgr_->uploadFile(pathOf("b.bin"), 1, &second_), 0);
  // There is no wait for data here, so an upload may be caught before or after its start; both
  // ways must end in -997.
  EXPECT_EQ(mgr_->cancelAllBdhTask(), 0);
  ASSERT_TRUE(first_.waitOutcome());
  ASSERT_TRUE(second_.waitOutcome());
  EXPECT_EQ(first_.errors.at(0).first, -997);
  EXPECT_EQ(second_.errors.at(0).first, -997);
  mgr_.reset();
  // Each has had at least one outcome by now, so a sum of 2 means exactly one each.
  EXPECT_EQ(first_.outcomes() + second_.outcomes(), 2u);
}

// Download servers 127.0.0.5:8000 and 127.0.0.6:9000; no request is made
// to either.
std::vector<openbdh::DownloadServer> twoDownloadServers() {
  // Addresses and ports are in network byte order, as in a sockaddr_in. 0x7F is 127, so 0x7F000005
  // reads as 127.0.0.5.
  return {{htonl(0x7F000005), htons(8000)}, {htonl(0x7F000006), htons(9000)}};
}

// The length is given because the key contains a zero byte; built from the bare literal, the
// string would end after four bytes.
const std::string kDownloadKey("\x0A\xBC\x12\xFF\x00\x7E", 6);

constexpr const char* kFormPortSetting = "imServerSets.local.bdhFormPort";

TEST_F(BdhMgrTest, ADownloadAddressFollowsTheFormWithPortEightyWhereTheSetNamesNone) {
  key();
  // A null value takes the port out of the setting, so the address must fall back to 80 and not to
  // the server's own 8000.
  plat::BuildSettings::shared().overrideForTesting(kFormPortSetting, Json::Value());
  mgr_->setDownloadServers(twoDownloadServers(), kDownloadKey, 3, 7);
  RecordingDownload heard;
  EXPECT_EQ(mgr_->applyDownload("abc", 2, &heard), 0);
  ASSERT_TRUE(heard.errors.empty());
  ASSERT_EQ(heard.results.size(), 1u);
  // The address is put together from data the manager already holds, so the answer comes within
  // the call and the worker thread is not started.
  EXPECT_EQ(heard.threads[0], std::this_thread::get_id());
  const openbdh::DownloadResult& result = heard.results[0];
  EXPECT_EQ(result.file_id, "abc");
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].type, 2u);
  // The first of the two servers is used, while `addresses` hands over both. `ver` is the key
  // version 7, `openid` the id from setClientInfo, and `authkey` the key's bytes as upper-case
  // hex. The parameter 3 does not appear.
  EXPECT_EQ(result.records[0].url,
            "http://127.0.0.5:80/asn.com/stddownload_common_file?ver=7&openid=12345&bid=10001"
            "&authkey=0ABC12FF007E&fileid=abc&filetype=2113");
  EXPECT_EQ(result.records[0].size, 0u);
  EXPECT_EQ(result.records[0].width, 0u);
  EXPECT_EQ(result.records[0].height, 0u);
  EXPECT_EQ(result.addresses, (std::vector<uint32_t>{htonl(0x7F000005), htonl(0x7F000006)}));
  EXPECT_EQ(starts_.load(), 0);
}

// The address names the server set's form port, whatever the download
// server's own port; 80 where the set names no usable one.
TEST_F(BdhMgrTest, ADownloadAddressNamesTheServerSetsFormPort) {
  key();
  mgr_->setDownloadServers(twoDownloadServers(), kDownloadKey, 3, 7);
  // Usable is a whole number from 1 to 65535. 0, -1 and 65536 fall outside, and "8080" is text and
  // not a number, so all four give 80.
  const std::pair<Json::Value, const char*> cases[] = {
      {Json::Value(14381), "http://127.0.0.5:14381/asn.com/"},
      {Json::Value(80), "http://127.0.0.5:80/asn.com/"},
      {Json::Value(0), "http://127.0.0.5:80/asn.com/"},
      {Json::Value(-1), "http://127.0.0.5:80/asn.com/"},
      {Json::Value(65536), "http://127.0.0.5:80/asn.com/"},
      {Json::Value("8080"), "http://127.0.0.5:80/asn.com/"},
  };
  for (const auto& [setting, prefix] : cases) {
    plat::BuildSettings::shared().overrideForTesting(kFormPortSetting, setting);
    RecordingDownload heard;
    ASSERT_EQ(mgr_->applyDownload("abc", 3, &heard), 0);
    const std::string& url = heard.results.at(0).records.at(0).url;
    EXPECT_EQ(url.rfind(prefix, 0), 0u) << setting.toStyledString() << url;
  }
}

// Named the server's HTTP port as the form port, the address as built
// serves the uploaded bytes.
TEST_F(BdhMgrTest, ADownloadAddressServesTheUploadedFile) {
  key();
  // Must be set before applyDownload, as the address takes its port from this setting and not from
  // the server entry.
  plat::BuildSettings::shared().overrideForTesting(kFormPortSetting, server_.httpPort());
  const std::string bytes = writeFile("served.bin", 10000);
  ASSERT_GT(mgr_->uploadFile(pathOf("served.bin"), 1, &first_), 0);
  ASSERT_TRUE(first_.waitOutcome());
  ASSERT_EQ(first_.successes, 1);
  mgr_->setDownloadServers({{htonl(INADDR_LOOPBACK), htons(server_.httpPort())}},
                           server_.downloadKey(), 0, server_.downloadKeyVersion());
  RecordingDownload heard;
  ASSERT_EQ(mgr_->applyDownload(first_.infos[0].file_id, 1, &heard), 0);
  const std::string url = heard.results.at(0).records.at(0).url;
  const std::string prefix = "http://127.0.0.1:" + std::to_string(server_.httpPort());
  ASSERT_EQ(url.rfind(prefix + "/", 0), 0u) << url;
  // Host and port are cut off, and what remains, starting with the "/", is the request target.
  const std::string answer = fetchOnce(server_.httpPort(), url.substr(prefix.size()));
  ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  const size_t bodyAt = answer.find("\r\n\r\n");
  ASSERT_NE(bodyAt, std::string::npos);
  // The body starts four bytes on, behind the blank line. Comparing digests keeps a failure
  // message short where 10000 raw bytes would fill the output.
  EXPECT_EQ(md5Of(answer.substr(bodyAt + 4)), md5Of(bytes));
}

TEST_F(BdhMgrTest, EachKindNamesItsFileType) {
  key();
  mgr_->setDownloadServers(twoDownloadServers(), kDownloadKey, 0, 1);
  // The numbers follow no order by type, so they come from a table and cannot be worked out from
  // the type.
  const std::pair<uint32_t, const char*> kinds[] = {
      {0, "&filetype=2114"}, {1, "&filetype=2107"}, {2, "&filetype=2113"}, {3, "&filetype=2106"}};
  for (const auto& [type, suffix] : kinds) {
    RecordingDownload heard;
    ASSERT_EQ(mgr_->applyDownload("id", type, &heard), 0);
    const std::string& url = heard.results.at(0).records.at(0).url;
    // Compares the very end of the address, so the file type has to be the last parameter and
    // nothing may follow its digits.
    EXPECT_EQ(url.substr(url.size() - std::string(suffix).size()), suffix) << type;
  }
}

TEST_F(BdhMgrTest, DownloadAddressRefusals) {
  RecordingDownload notKeyed;
  EXPECT_EQ(mgr_->applyDownload("abc", 2, &notKeyed), -988);
  EXPECT_EQ(notKeyed.errors.at(0).second, "sdk not initialed");

  key();
  EXPECT_EQ(mgr_->applyDownload("abc", 2, nullptr), -989);
  // Type 4 is the first one past the known kinds 0 to 3; the second pair has a valid type but an
  // empty id.
  for (const auto& [uuid, type] : {std::pair<std::string, uint32_t>{"abc", 4}, {"", 2}}) {
    RecordingDownload heard;
    EXPECT_EQ(mgr_->applyDownload(uuid, type, &heard), -989);
    ASSERT_EQ(heard.errors.size(), 1u);
    EXPECT_EQ(heard.errors[0].second, "apply download video parameter error");
    EXPECT_TRUE(heard.results.empty());
  }

  // A key without any server, then servers without a key.
  mgr_->serverConf().setDownloadAuth(kDownloadKey, 0, 7);
  RecordingDownload noServer;
  EXPECT_EQ(mgr_->applyDownload("abc", 2, &noServer), -981);
  EXPECT_EQ(noServer.errors.at(0),
            std::make_pair(-981, std::string("apply download video no authkey or addr")));
  // Looked for in upper and in lower case, since a log line might write the hex either way.
  EXPECT_EQ(logLinesContaining("0ABC12FF007E"), 0u) << "the key reaches no log line";
  EXPECT_EQ(logLinesContaining("0abc12ff007e"), 0u);

  // A new manager is needed: mgr_ already has a key, and an empty one would not replace it.
  auto keyless = std::make_unique<openbdh::BdhMgr>();
  keyless->setSessionKeys("sig", "0123456789abcdef");
  keyless->setDownloadServers(twoDownloadServers(), "", 0, 7);
  RecordingDownload noKey;
  EXPECT_EQ(keyless->applyDownload("abc", 2, &noKey), -981);
  EXPECT_TRUE(noKey.results.empty());
  EXPECT_EQ(logLinesContaining("authkey is empty, download addr count:2"), 1u);
}

TEST_F(BdhMgrTest, DownloadServersWithoutAnyServerChangeNothing) {
  mgr_->setDownloadServers(twoDownloadServers(), kDownloadKey, 3, 7);
  // Without servers the whole call is dropped, so the new key, parameter and version are not taken
  // either.
  mgr_->setDownloadServers({}, "other", 9, 8);
  EXPECT_EQ(mgr_->downloadServers().size(), 2u);
  EXPECT_EQ(mgr_->downloadAuthKey(), kDownloadKey);
  EXPECT_EQ(mgr_->downloadAuthKeyParam(), 3u);
  EXPECT_EQ(mgr_->downloadAuthKeyVersion(), 7u);
  // With servers, an empty key and parameter 0 keep theirs; the version is
  // always taken.
  mgr_->setDownloadServers({{htonl(0x7F000007), htons(80)}}, "", 0, 2);
  // The new list replaces the old one; two servers and one more do not make three.
  ASSERT_EQ(mgr_->downloadServers().size(), 1u);
  EXPECT_EQ(mgr_->downloadServers()[0].sin_addr.s_addr, htonl(0x7F000007));
  EXPECT_EQ(mgr_->downloadServers()[0].sin_family, AF_INET);
  EXPECT_EQ(mgr_->downloadAuthKey(), kDownloadKey);
  EXPECT_EQ(mgr_->downloadAuthKeyParam(), 3u);
  EXPECT_EQ(mgr_->downloadAuthKeyVersion(), 2u);
}

TEST_F(BdhMgrTest, CompressPicRefusesLevelsAndLeavesPicturesThatNeedNothing) {
  jpeg_fixtures::writeFile(folder_ / "small.jpg", jpeg_fixtures::makeJpeg(200, 150, 50));
  jpeg_fixtures::writeFile(folder_ / "large.jpg", jpeg_fixtures::makeJpeg(2400, 1800, 90));
  // The values on either side of the accepted range. The source exists and is large enough to
  // compress, so only the level can be the cause.
  for (uint32_t level : {0u, 3u}) {
    EXPECT_EQ(mgr_->compressPic(pathOf("large.jpg"), pathOf("out.jpg"), level), -989) << level;
  }
  EXPECT_EQ(mgr_->compressPic("", pathOf("out.jpg"), 1), -989);
  EXPECT_EQ(mgr_->compressPic(pathOf("large.jpg"), "", 1), -989);
  EXPECT_FALSE(fs::exists(folder_ / "out.jpg"));
  EXPECT_EQ(starts_.load(), 0);

  // -994 covers both a picture that needs no compression and, below, a source that is missing. In
  // neither case is an output file left behind, so the caller has to go on with the source.
  EXPECT_EQ(mgr_->compressPic(pathOf("small.jpg"), pathOf("small-out.jpg"), 1), -994);
  EXPECT_FALSE(fs::exists(folder_ / "small-out.jpg"));
  EXPECT_EQ(mgr_->compressPic(pathOf("missing.jpg"), pathOf("missing-out.jpg"), 1), -994);
  EXPECT_FALSE(fs::exists(folder_ / "missing-out.jpg"));

  EXPECT_EQ(mgr_->compressPic(pathOf("large.jpg"), pathOf("large-out.jpg"), 1), 0);
  ASSERT_TRUE(fs::exists(folder_ / "large-out.jpg"));
  EXPECT_LT(fs::file_size(folder_ / "large-out.jpg"), fs::file_size(folder_ / "large.jpg"));
  // Three calls got past the argument checks, yet there was one start: the thread is started once
  // and then kept.
  EXPECT_EQ(starts_.load(), 1) << "recompression starts the worker thread like an upload";
}

}  // namespace bdhmgr_test
