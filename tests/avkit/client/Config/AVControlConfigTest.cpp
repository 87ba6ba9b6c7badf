// The control configuration: the document rules, the role lookups, the
// scrambled cache file of the Documents folder, and the download from a
// loopback application server (its URL, time-outs and attempts, the answers
// that fail it, an update during a download, a download cut short by the
// configuration's end).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/CXPHttpClient.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/Config/AVControlConfig.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "tests/avkit/client/ClientTestSupport.h"
#include "tests/avkit/client/Config/ConfigTestSupport.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "testnet/appserver/AppServer.h"

namespace {

using configtest::FromJson;
using configtest::RecordingDelegate;
using configtest::RecordingUpdate;
using configtest::ValuesEqual;
using corvane::av::AVConfigValue;
using corvane::av::AVControlConfig;
using DocumentRead = corvane::av::AVControlConfig::DocumentRead;

constexpr const char* kPath = "/index.php";
// The name holds the app id that ContextConfig uses by default. A change to that default has to be
// made here too, or the cache tests look at the wrong file.
constexpr const char* kCacheFile = "av_control_config_1400.config";

// A document of sequence 7: the default entry first, one entry of the role
// "teacher" at positions 2 and 10 each, a list in the audio section.
constexpr const char* kDocument7 = R"({"retcode": 0, "data": {"sequence": 7, "conf": [
  {"role": "", "is_default": 1, "audio": {"kbps": 24, "au_scheme": 1}, "video": {"fps": 15}, "net": {}},
  {"role": "student", "audio": {"kbps": 16, "codecs": [4, 5]}, "video": {"fps": 10}, "net": {"rc_anti_dropout": 1}},
  {"role": "teacher", "audio": {"kbps": 32}, "video": {"fps": 20}, "net": {"rc_anti_dropout": 0}},
  3, 4, 5, 6, 7, 8, 9,
  {"role": "teacher", "audio": {"kbps": 48}, "video": {"fps": 30}, "net": {"rc_max_delay": 900}}
]}})";
// This document is valid but has no sequence, so after it is downloaded the next request has no
// number to send.
constexpr const char* kDocumentWithoutSequence = R"({"data": {"conf": [{"is_default": 1, "video": {"fps": 5}}]}})";

// The argument only sets app_id_at3rd, from which the cache file gets its name. sdk_app_id stays
// 1400, so the download URL is the same for every app id a test picks.
corvane::av::AVContext::Config ContextConfig(const std::string& app_id = "1400") {
  corvane::av::AVContext::Config config;
  config.sdk_app_id = 1400;
  config.account_type = "884";
  config.app_id_at3rd = app_id;
  config.identifier = "anna";
  return config;
}

// Deep(2) gives "video": {"a": {"a": 1}}. The root, the data, the list and its entry add four more
// levels around the counted ones, so Deep(50) nests 54 deep and Deep(70) 74 deep.
std::string Deep(int levels) {
  std::string text = R"({"data": {"conf": [{"is_default": 1, "video": )";
  for (int i = 0; i < levels; ++i) text += R"({"a": )";
  text += "1";
  for (int i = 0; i < levels; ++i) text += "}";
  return text + "}]}}";
}

// ---- the document ----------------------------------------------------------------

struct DocumentCase {
  std::string text;
  DocumentRead read;
};

TEST(ControlConfigDocumentTest, OnlyAnObjectWithDataAndAFirstObjectEntryIsValid) {
  // "conf" may be a list or an object with the key "index0", because the cache stores lists as
  // index objects. What counts is the first position: a number or null there makes the document
  // invalid even if a good entry follows, and an object with only the key "first" has no first
  // position.
  const DocumentCase cases[] = {
      {kDocument7, DocumentRead::kValid},
      {R"({"data": {"conf": {"index0": {}}}})", DocumentRead::kValid},
      {R"(// the server's note
          {"data": {"conf": [{"role": "a"}]}} /* trailing */)",
       DocumentRead::kValid},
      {R"({"data": {"conf": [{"role": "a"}]})", DocumentRead::kUnparsable},  // truncated
      {"", DocumentRead::kUnparsable},
      {"\x8f\x01\xff\x00garbage", DocumentRead::kUnparsable},
      {Deep(70), DocumentRead::kUnparsable},  // nested past the bound
      {Deep(50), DocumentRead::kValid},
      {R"([{"data": {"conf": [{}]}}])", DocumentRead::kInvalid},  // an array as root
      {R"({"data": {"conf": []}})", DocumentRead::kInvalid},
      {R"({"data": {"conf": [3, {"role": "a"}]}})", DocumentRead::kInvalid},
      {R"({"data": {"conf": [null, {"role": "a"}]}})", DocumentRead::kInvalid},
      {R"({"data": {"conf": {"first": {"role": "a"}}}})", DocumentRead::kInvalid},
      {R"({"data": {"conf": "x"}})", DocumentRead::kInvalid},
      {R"({"data": [], "conf": [{}]})", DocumentRead::kInvalid},
      {R"({"retcode": 1})", DocumentRead::kInvalid},
  };
  for (const DocumentCase& c : cases) {
    // The 5 is a marker: a refused document must leave the output as it was, so the 5 is still
    // there afterwards.
    AVConfigValue tree(5);
    EXPECT_EQ(AVControlConfig::ReadDocument(c.text, &tree), c.read) << c.text;
    if (c.read == DocumentRead::kValid) {
      // The two checks have to agree, as a tree can be tested on its own without the text it came
      // from.
      EXPECT_TRUE(AVControlConfig::IsValidTree(tree)) << c.text;
    } else {
      EXPECT_EQ(tree.GetInt(), 5) << "untouched: " << c.text;
    }
  }
}

// The forwarder the context reads and writes the cache through: the
// outcomes reach the owner's non-virtual members until it is cleared.
struct CacheOwner {
  std::vector<std::string> heard;
  void Read(bool ok) { heard.push_back(ok ? "read" : "read error"); }
  void Written(bool ok) { heard.push_back(ok ? "written" : "write error"); }
};

TEST(ControlConfigCacheDelegateTest, OutcomesReachTheOwnerUntilItIsCleared) {
  CacheOwner owner;
  // The forwarder turns four delegate calls into two member calls: success and error of a read
  // both reach Read as true or false, and writes reach Written in the same way. The error code is
  // not passed on.
  corvane::av::AVLocalConfig::DelegateFor<CacheOwner> forwarder(&owner, &CacheOwner::Read, &CacheOwner::Written);
  forwarder.OnReadComplete(nullptr);
  forwarder.OnReadError(nullptr, 0);
  forwarder.OnWriteComplete(nullptr);
  forwarder.OnWriteError(nullptr, 0);
  EXPECT_EQ(owner.heard, (std::vector<std::string>{"read", "read error", "written", "write error"}));
  // Clearing cuts the link to the owner, so outcomes that arrive afterwards are dropped instead of
  // reaching an owner that may be gone.
  forwarder.Clear();
  forwarder.OnReadComplete(nullptr);
  forwarder.OnWriteComplete(nullptr);
  EXPECT_EQ(owner.heard.size(), 4u) << "nothing after the clearing";
}

TEST(ControlConfigDocumentTest, TheCacheScrambleChangesEveryByteAndUndoesItself) {
  std::string text = R"({"a":1})";
  AVControlConfig::Scramble(&text);
  EXPECT_EQ(text, std::string("\x10\x49\x0a\x49\x51\x5a\x16"));
  // The same call scrambles and restores, so the tests use it in both directions: to prepare cache
  // files and to read back what was written.
  AVControlConfig::Scramble(&text);
  EXPECT_EQ(text, R"({"a":1})");
  // All 256 byte values are tried, because a stored file can hold any of them, for example within
  // UTF-8 text.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    AVControlConfig::Scramble(&one);
    EXPECT_NE(static_cast<unsigned char>(one[0]), b);
    AVControlConfig::Scramble(&one);
    EXPECT_EQ(static_cast<unsigned char>(one[0]), b);
  }
}

TEST(ControlConfigDocumentTest, TheUrlNamesTheAppTheKitTheIdentifierAndTheLastSequence) {
  // The overridden host makes the whole URL predictable, port included, so it can be compared as
  // one text.
  plat::BuildSettings::shared().overrideForTesting("av.controlConfigHost", "config.local:8081");
  const std::string head =
      "http://config.local:8081/index.php?sdk_appid=1400&sdk_version=115&interface=Voice_Conf_Download&identifier=";
  // The last sequence is sent only if "data" holds it as an integer. The text "7", the double 7.0
  // and a sequence beside "data" all leave the parameter out rather than being converted.
  const struct {
    const char* tree;
    const char* identifier;
    const char* rest;
  } cases[] = {
      {"{}", "anna", "anna&platform=1"},
      {R"({"data": {"sequence": 7, "conf": [{}]}})", "anna", "anna&last_update_sequence=7&platform=1"},
      {R"({"data": {"sequence": "7"}})", "anna", "anna&platform=1"},
      {R"({"data": {"sequence": 7.0}})", "anna", "anna&platform=1"},
      {R"({"sequence": 7})", "anna", "anna&platform=1"},
      // The identifier cannot add parameters of its own.
      {"{}", "a b&platform=2", "a%20b%26platform%3D2&platform=1"},
  };
  for (const auto& c : cases) {
    corvane::av::AVContext::Config config = ContextConfig();
    config.identifier = c.identifier;
    EXPECT_EQ(AVControlConfig::DownloadUrl(config, FromJson(c.tree)), head + c.rest) << c.tree;
  }
  // The settings object is shared by the whole process, so an override left in place would reach
  // the tests that run next.
  plat::BuildSettings::shared().resetForTesting();
}

TEST(ControlConfigDocumentTest, TheCacheFileIsNamedByTheAppIdOnlyWhenItCannotLeaveDocuments) {
  plat::ScopedTestHome home;
  EXPECT_EQ(AVControlConfig::CacheFilePath("1400"), plat::AppPaths::documents() + "/av_control_config_1400.config");
  EXPECT_EQ(AVControlConfig::CacheFilePath("App_1-x"), plat::AppPaths::documents() + "/av_control_config_App_1-x.config");
  // The accepted ids consist of letters, digits, an underscore and a hyphen. A slash, dot, space,
  // line break or non-ASCII byte gives an empty path, which the read and write paths then report
  // as an error.
  for (const char* refused : {"../evil", "a/b", "x.y", "1400 ", "id\n", "\xc3\xa9"}) {
    EXPECT_EQ(AVControlConfig::CacheFilePath(refused), "") << refused;
  }
}

// ---- role lookups ----------------------------------------------------------------

TEST(ControlConfigRolesTest, TheFirstEntryInKeyOrderWinsAndSectionsMustBeMaps) {
  const AVConfigValue tree = FromJson(kDocument7);
  // Positions 2 and 10 hold "teacher": index10 sorts before index2.
  EXPECT_EQ(corvane::av::GetRoleConfig(tree, "teacher").Get("video").Get("fps").GetInt(), 30);
  EXPECT_EQ(corvane::av::GetRoleVideoConfig(tree, "teacher").Get("fps").GetInt(), 30);
  EXPECT_EQ(corvane::av::GetRoleNetConfig(tree, "teacher").Get("rc_max_delay").GetInt(), 900);
  EXPECT_EQ(corvane::av::GetRoleAudioConfig(tree, "student").Get("codecs").GetKeys(),
            (std::vector<std::string>{"index0", "index1"}));
  // The default entry is found by its integer flag "is_default", not by its position in the list.
  EXPECT_EQ(corvane::av::GetDefaultAudioConfig(tree).Get("kbps").GetInt(), 24);
  EXPECT_EQ(corvane::av::GetDefaultVideoConfig(tree).Get("fps").GetInt(), 15);
  // The section exists but is empty, so the answer is an empty map. A missing section or one of
  // the wrong type would give kNone.
  EXPECT_EQ(corvane::av::GetDefaultNetConfig(tree).GetType(), AVConfigValue::kMap);
  // An empty role names the entry whose role is "".
  EXPECT_EQ(corvane::av::GetRoleConfig(tree, "").Get("is_default").GetInt(), 1);

  // A role without an entry: all three sections are empty.
  EXPECT_EQ(corvane::av::GetRoleConfig(tree, "guest").GetType(), AVConfigValue::kNone);
  EXPECT_EQ(corvane::av::GetRoleAudioConfig(tree, "guest").GetType(), AVConfigValue::kNone);
  EXPECT_EQ(corvane::av::GetRoleVideoConfig(tree, "guest").GetType(), AVConfigValue::kNone);
  EXPECT_EQ(corvane::av::GetRoleNetConfig(tree, "guest").GetType(), AVConfigValue::kNone);

  // Entries whose role or flag has another type do not match; a section
  // that is no map is empty.
  const AVConfigValue odd = FromJson(R"({"data": {"conf": [
      {"role": 5, "is_default": "1", "audio": {"kbps": 1}},
      {"role": "5", "is_default": 1, "audio": 7, "video": {"fps": 9}}]}})");
  // The first entry misses both lookups, as its role is the number 5 and its flag the text "1".
  // Both therefore go on to the second entry, which says 9 frames.
  EXPECT_EQ(corvane::av::GetRoleConfig(odd, "5").Get("video").Get("fps").GetInt(), 9);
  EXPECT_EQ(corvane::av::GetDefaultConfig(odd).Get("video").Get("fps").GetInt(), 9);
  EXPECT_EQ(corvane::av::GetRoleAudioConfig(odd, "5").GetType(), AVConfigValue::kNone);
  EXPECT_EQ(corvane::av::GetDefaultAudioConfig(odd).GetType(), AVConfigValue::kNone);

  // Each text breaks the path to the entries at another step: a map without "data", a "data" that
  // is no map, a "conf" that is no map, and a root that is a plain number.
  for (const char* broken : {"[1]", R"({"data": 1})", R"({"data": {"conf": 1}})", "5"}) {
    const AVConfigValue tree_broken = FromJson(std::string(R"({"x": )") + broken + "}").Get("x");
    EXPECT_EQ(corvane::av::GetDefaultConfig(tree_broken).GetType(), AVConfigValue::kNone) << broken;
  }
  EXPECT_EQ(corvane::av::GetDefaultConfig(AVConfigValue()).GetType(), AVConfigValue::kNone);
}

// ---- the configuration object ----------------------------------------------------

// What the test's clients were made with, on which thread, and how often
// they connected (request sent, receive time-out running) and timed out.
struct MadeClients {
  // Clients write these fields on their own threads while the test reads them on the main thread,
  // so access goes through this mutex as long as a client may be running.
  std::mutex mutex;
  std::condition_variable cv;
  int made = 0;
  bool on_task = true;
  CXPTaskBase* owner = nullptr;
  uint32_t connect_ms = 0, data_ms = 0, tries = 0;
  bool sink_redirects = false;
  int connects = 0;
  int timeouts = 0;
  CXPTaskBase* client_task = nullptr;

  // The recorder outlives the single test, so SetUp calls this to keep one test's counts out of
  // the next.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    made = connects = timeouts = 0;
    on_task = true;
    owner = client_task = nullptr;
    connect_ms = data_ms = tries = 0;
    sink_redirects = false;
  }
  // Waits for at least n connections in total, not n new ones. It gives up after ten seconds and
  // answers false, so a missing connection fails the test instead of hanging it.
  bool WaitForConnects(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return connects >= n; });
  }
  // This is the task that ran the latest OnConnect, and null before the first one. Tests settle it
  // to know that its due timers have been handled.
  CXPTaskBase* ClientTask() {
    std::lock_guard<std::mutex> lock(mutex);
    return client_task;
  }
  int Timeouts() {
    std::lock_guard<std::mutex> lock(mutex);
    return timeouts;
  }
};
// The client factories are static functions without an object to record into, so the record has to
// be global.
MadeClients g_made;

// Each override notes what it saw and passes the call on to the real client, so the download
// behaves as usual.
class RecordingHttpClient : public CXPHttpClient {
 public:
  using CXPHttpClient::CXPHttpClient;
  // The inner block gives the mutex back before the real client is called, so no client code runs
  // while it is held.
  void SetTimeOut(uint32_t connect, uint32_t data, uint32_t tries) override {
    {
      std::lock_guard<std::mutex> lock(g_made.mutex);
      g_made.connect_ms = connect;
      g_made.data_ms = data;
      g_made.tries = tries;
    }
    CXPHttpClient::SetTimeOut(connect, data, tries);
  }
  void SetSinkHandleRedirect(bool on) override {
    {
      std::lock_guard<std::mutex> lock(g_made.mutex);
      g_made.sink_redirects = on;
    }
    CXPHttpClient::SetSinkHandleRedirect(on);
  }
  // On the client's thread: connected, the request is sent and the
  // receive time-out armed when this returns.
  void OnConnect(bool success, int descriptor) override {
    // The real handler runs first. A test woken by the count can then rely on the request being
    // sent and the receive time-out running before it moves the clock.
    CXPHttpClient::OnConnect(success, descriptor);
    std::lock_guard<std::mutex> lock(g_made.mutex);
    ++g_made.connects;
    g_made.client_task = xptask_current();
    g_made.cv.notify_all();
  }
  void OnTimer(uint32_t timer) override {
    // Only the receive timer counts. The count goes up before the real handler reacts, so it
    // already includes this time-out when the attempt ends.
    if (timer == kDataTimer) {
      std::lock_guard<std::mutex> lock(g_made.mutex);
      ++g_made.timeouts;
    }
    CXPHttpClient::OnTimer(timer);
  }
  static IHttpClient* Make(CXPTaskBase* owner) {
    std::lock_guard<std::mutex> lock(g_made.mutex);
    ++g_made.made;
    // Combined with the earlier value, so a single client made on a wrong thread keeps the flag
    // false to the end of the test.
    g_made.on_task = g_made.on_task && CWorkTaskHelp(kWorkTaskDefault).IsWorkThread();
    g_made.owner = owner;
    return new RecordingHttpClient(owner);
  }
  // Stands for a factory that fails: the update has to cope with a null client.
  static IHttpClient* Refuse(CXPTaskBase*) { return nullptr; }
};

// Holds every request at the server until opened, then answers `body`;
// counts the arrivals. The handler shares the gate's state, so a request
// still leaving the gate when the test ends finds it alive.
class Gate {
  struct State {
    xptasktest::Counter arrived;
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();

 public:
  // Opening here releases a waiting handler even when a failed assertion ends the test early.
  ~Gate() { Open(); }
  std::function<testnet::Answer(const testnet::RecordedRequest&)> Handler(std::string body) {
    // The capture copies the shared pointer, not the gate, and so keeps the state alive for as
    // long as the server holds the handler.
    return [state = state_, body](const testnet::RecordedRequest&) {
      state->arrived.bump();
      std::unique_lock<std::mutex> lock(state->mutex);
      // The limit of 20 seconds keeps a gate that nobody opens from blocking the server forever;
      // after it the body is answered anyway. The condition is checked again on each wake-up, and
      // it is already met for requests that come after the opening.
      state->cv.wait_for(lock, std::chrono::seconds(20), [&state] { return state->open; });
      return testnet::Answer::text(200, body);
    };
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->open = true;
    }
    state_->cv.notify_all();
  }
  // This refers into the shared state and must stay declared after state_, because members are
  // initialised in the order of their declaration.
  xptasktest::Counter& arrived = state_->arrived;
};

// Runs real configurations against a loopback server. Downloads report on the main thread, so the
// tests must pump the main loop to hear a result, while cache events come on the task thread and
// are waited for without pumping.
class ControlConfigTest : public avclienttest::MainThreadTest {
 protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
    std::string error;
    ASSERT_TRUE(server_.start(testnet::AppServerOptions{}, &error)) << error;
    // The port is known only once the server has started, so the override has to follow the start.
    plat::BuildSettings::shared().overrideForTesting("av.controlConfigHost",
                                                     "127.0.0.1:" + std::to_string(server_.port()));
    config_ = New();
    g_made.Reset();
  }
  void TearDown() override {
    // The configurations go first, which ends their downloads while the server still runs. The
    // update callbacks are released after them, since a configuration may refer to its callback
    // until then.
    for (AVControlConfig* config : configs_) config->Release();
    server_.stop();
    for (RecordingUpdate* update : updates_) update->Release();
    // The factory belongs to the class and not to one configuration, so it must be taken back or
    // later tests would get recording or refusing clients.
    AVControlConfig::SetHttpClientFactoryForTesting(nullptr);
    xpnet_setstacktypefortesting(-1);
    plat::BuildSettings::shared().resetForTesting();
    MainThreadTest::TearDown();
  }

  AVControlConfig* New(const std::string& app_id = "1400") {
    // The list holds the reference that TearDown releases. A test that releases a configuration
    // itself has to take it out of the list first.
    configs_.push_back(new AVControlConfig(ContextConfig(app_id)));
    return configs_.back();
  }
  RecordingUpdate* NewUpdate() {
    // Every update gets a recorder of its own that lives until TearDown, so a result that comes
    // late or twice still finds it alive.
    updates_.push_back(new RecordingUpdate());
    return updates_.back();
  }
  void Serve(testnet::Answer answer) { server_.setAnswer(kPath, std::move(answer), false); }
  void ServeDocument(const std::string& text) { Serve(testnet::Answer::text(200, text, "application/json")); }
  // Runs one update and answers its result (-1 when none came).
  int32_t UpdateOnce(AVControlConfig* config) {
    RecordingUpdate* update = NewUpdate();
    config->Update(update);
    // Updates here end with 0 or 1, so -1 cannot be confused with a real result when the pump
    // reaches its limit.
    if (!avclienttest::Pump([&] { return !update->results.empty(); })) return -1;
    EXPECT_EQ(update->results.size(), 1u);
    EXPECT_TRUE(update->all_on_main);
    return update->results[0];
  }
  // Besides giving the tree, this serves as a barrier: GetValue returns after the work queued
  // before it on the task thread, which is what Settle uses.
  static AVConfigValue Tree(AVControlConfig* config) {
    AVConfigValue tree;
    config->GetValue(&tree);
    return tree;
  }
  // Runs a cache read or write and answers the events it gave.
  std::vector<std::string> Read(AVControlConfig* config, size_t events = 1) {
    // The delegate lives on the stack, so the Settle below has to come before the return: it lets
    // queued events finish while the delegate exists. It also brings in any event beyond the
    // expected number, which the caller's comparison then shows.
    RecordingDelegate delegate;
    config->AsyncRead(&delegate);
    EXPECT_TRUE(delegate.events.WaitFor(events));
    EXPECT_TRUE(delegate.all_on_task.load());
    Settle(config);
    return delegate.events.All();
  }
  std::vector<std::string> Write(AVControlConfig* config, size_t events = 1) {
    RecordingDelegate delegate;
    config->AsyncWrite(&delegate);
    EXPECT_TRUE(delegate.events.WaitFor(events));
    EXPECT_TRUE(delegate.all_on_task.load());
    Settle(config);
    return delegate.events.All();
  }
  // Whatever was queued for the configuration's task thread has run.
  static void Settle(AVControlConfig* config) { Tree(config); }
  static void WriteCache(const std::string& json) {
    // A copy is scrambled because Scramble works in place. The reader undoes it, so the callers
    // can state their cache files as plain JSON.
    std::string bytes = json;
    AVControlConfig::Scramble(&bytes);
    configtest::WriteDocumentsFile(kCacheFile, bytes);
  }
  int Logged(const std::string& text) const {
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    for (const std::string& line : lines_.all()) n += line.find(text) != std::string::npos;
    return n;
  }

  // The Documents folder lies in this home, so a cache file written by one test is not there in
  // the next.
  plat::ScopedTestHome home_;
  roomtest::WriterLines lines_;
  testnet::AppServer server_;
  AVControlConfig* config_ = nullptr;
  std::vector<AVControlConfig*> configs_;
  std::vector<RecordingUpdate*> updates_;
};

TEST_F(ControlConfigTest, ADownloadAsksForTheDocumentAndTheNextOneCarriesItsSequence) {
  ServeDocument(kDocument7);
  EXPECT_EQ(config_->IsUpdated(), 0u);
  ASSERT_EQ(UpdateOnce(config_), 0);
  EXPECT_EQ(config_->IsUpdated(), 1u);
  EXPECT_TRUE(ValuesEqual(Tree(config_), FromJson(kDocument7))) << configtest::Text(Tree(config_));

  ServeDocument(kDocumentWithoutSequence);
  ASSERT_EQ(UpdateOnce(config_), 0);
  EXPECT_EQ(Tree(config_).Get("data").Get("conf").Get("index0").Get("video").Get("fps").GetInt(), 5);
  // The third download exists for its request. The query is made from the tree held before the
  // download, so the missing sequence of the second document shows only now.
  ASSERT_EQ(UpdateOnce(config_), 0);

  const std::vector<testnet::RecordedRequest> requests = server_.recordedRequests();
  ASSERT_EQ(requests.size(), 3u);
  const std::string asked = "sdk_appid=1400&sdk_version=115&interface=Voice_Conf_Download&identifier=anna";
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kPath);
  EXPECT_EQ(requests[0].query, asked + "&platform=1");
  EXPECT_EQ(requests[1].query, asked + "&last_update_sequence=7&platform=1");
  // The tree is replaced as a whole: the 7 of the first document must not linger once a document
  // without a sequence has taken its place.
  EXPECT_EQ(requests[2].query, asked + "&platform=1") << "a document without a sequence sends none";
  EXPECT_EQ(Logged("OnDownloadComplete http response ok"), 3);
  EXPECT_EQ(Logged("UpdateInternal url:http://127.0.0.1:"), 3);
}

TEST_F(ControlConfigTest, TheClientIsMadeOnTheTaskThreadWithOneSecondTimeOutsAndTwoAttempts) {
  AVControlConfig::SetHttpClientFactoryForTesting(&RecordingHttpClient::Make);
  ServeDocument(kDocument7);
  ASSERT_EQ(UpdateOnce(config_), 0);
  // The update has ended, but the client may still be at work on its own thread, so the record is
  // read under its lock.
  std::lock_guard<std::mutex> lock(g_made.mutex);
  EXPECT_EQ(g_made.made, 1);
  EXPECT_TRUE(g_made.on_task);
  EXPECT_EQ(g_made.owner, CWorkTaskHelp(kWorkTaskDefault).GetTask());
  // Both times are in milliseconds. The held-answer test below depends on these values when it
  // moves the clock by 999 and then 1 for each of the two attempts.
  EXPECT_EQ(g_made.connect_ms, 1000u);
  EXPECT_EQ(g_made.data_ms, 1000u);
  EXPECT_EQ(g_made.tries, 2u);
  EXPECT_TRUE(g_made.sink_redirects);
}

TEST_F(ControlConfigTest, AClientThatCannotBeMadeFailsTheUpdate) {
  AVControlConfig::SetHttpClientFactoryForTesting(&RecordingHttpClient::Refuse);
  EXPECT_EQ(UpdateOnce(config_), 1);
  // IsUpdated tells that an update has ended, not that it succeeded; the result given to the
  // callback tells that.
  EXPECT_EQ(config_->IsUpdated(), 1u) << "set on failure too";
  EXPECT_EQ(server_.recordedCount(), 0u);
}

struct FailedAnswer {
  const char* what;
  testnet::Answer answer;
  // A part of a log line that shows why the download failed. It proves that the case failed for
  // its own reason, as the result is 1 for all of them.
  const char* logged;
};

TEST_F(ControlConfigTest, FailedDownloadsEndWith1OnTheMainThreadAndKeepTheTree) {
  ServeDocument(kDocument7);
  ASSERT_EQ(UpdateOnce(config_), 0);
  // A document is in place before the failures, so each case can show that the old tree survives.
  const AVConfigValue kept = Tree(config_);

  testnet::Answer redirect = testnet::Answer::text(302, "");
  redirect.headers = {{"Location", server_.baseAddress() + "/moved"}};
  // The redirect target serves a valid document. If the client followed the redirect the update
  // would succeed, and the case would notice.
  server_.setAnswer("/moved", testnet::Answer::text(200, kDocumentWithoutSequence), false);
  const char* invalid = "OnDownloadComplete http response invalid json string";
  // The 404, 503 and 401 answers carry a valid document, so it is the status alone that fails
  // them. The 500 is different: its body is read, and fails as JSON. An empty body is logged as an
  // ok response and still ends with 1.
  std::vector<FailedAnswer> cases = {
      {"redirect", redirect, "OnRedirected redirection is not followed"},
      // The client reads the body of a 500: here the server's error text.
      {"status 500", testnet::Answer::text(500, "Internal Server Error"), invalid},
      {"status 404", testnet::Answer::text(404, kDocumentWithoutSequence),
       "OnDownloadComplete error dwErrorCode 7 , dwStatusCode 404."},
      {"status 503", testnet::Answer::text(503, kDocumentWithoutSequence),
       "OnDownloadComplete error dwErrorCode 8 , dwStatusCode 503."},
      {"status 401", testnet::Answer::text(401, kDocumentWithoutSequence), ", dwStatusCode 401."},
      {"empty body", testnet::Answer::text(200, ""), "OnDownloadComplete http response ok"},
      {"invalid json", testnet::Answer::text(200, R"({"data": {"conf": [{"role")"), invalid},
      {"array root", testnet::Answer::text(200, R"([{"data": {"conf": [{}]}}])"), invalid},
      {"first entry a number", testnet::Answer::text(200, R"({"data": {"conf": [1, {}]}})"), invalid},
      {"nested past the bound", testnet::Answer::text(200, Deep(70)), invalid},
      {"closed connection", testnet::Answer::closed(), "OnDownloadComplete error dwErrorCode "},
  };
  for (const FailedAnswer& c : cases) {
    // Several cases expect the same log text, so only an increase counts. The check below asks for
    // more than before, not for exactly one line more.
    const int logged_before = Logged(c.logged);
    Serve(c.answer);
    EXPECT_EQ(UpdateOnce(config_), 1) << c.what;
    EXPECT_TRUE(ValuesEqual(Tree(config_), kept)) << c.what;
    EXPECT_GT(Logged(c.logged), logged_before) << c.what;
  }
  for (const testnet::RecordedRequest& request : server_.recordedRequests()) {
    EXPECT_EQ(request.path, kPath) << "a redirect is never followed";
  }
  // The configuration still downloads afterwards.
  ServeDocument(kDocumentWithoutSequence);
  // A failure must not leave the configuration in its downloading state, in which a new update is
  // refused with 1.
  EXPECT_EQ(UpdateOnce(config_), 0);
}

TEST_F(ControlConfigTest, AnAnswerHeldPastTheReceiveTimeOutFailsAfterTwoAttempts) {
  // With a manual clock the time-outs run only when the test moves it, so the exact limit can be
  // checked without real waiting.
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  ServeDocument(kDocument7);
  ASSERT_EQ(UpdateOnce(config_), 0);
  // Set after the first download, so that the recorded connections and time-outs belong to the
  // held download alone.
  AVControlConfig::SetHttpClientFactoryForTesting(&RecordingHttpClient::Make);
  Gate gate;
  server_.setHandler(kPath, gate.Handler(kDocumentWithoutSequence), false);

  RecordingUpdate* update = NewUpdate();
  config_->Update(update);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // The request is at the server, and the client, connected with it sent,
    // runs its receive time-out.
    ASSERT_TRUE(gate.arrived.waitFor(attempt)) << attempt;
    ASSERT_TRUE(g_made.WaitForConnects(attempt)) << attempt;
    CXPTaskBase* task = g_made.ClientTask();
    clock->advance(plat::millis(999));
    // Lets the client's task handle whatever is due. Without it, an early time-out could still be
    // waiting there and the count below would pass by luck.
    ASSERT_TRUE(xptasktest::settle(task));
    // One millisecond before the limit only the earlier attempts have timed out: 0 in the first
    // round, 1 in the second.
    EXPECT_EQ(g_made.Timeouts(), attempt - 1) << attempt;
    plat::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(update->results.empty()) << attempt;
    // 999 + 1 reaches the limit of 1000. The first time-out leads to a second attempt, the second
    // one ends the download.
    clock->advance(plat::millis(1));
    // After the second time-out the download is over, so the test waits for the result on the main
    // loop instead of settling the client's task again.
    if (attempt == 1) {
      ASSERT_TRUE(xptasktest::settle(task));
    }
  }
  ASSERT_TRUE(avclienttest::Pump([&] { return !update->results.empty(); }));
  EXPECT_EQ(update->results, std::vector<int32_t>{1});
  EXPECT_TRUE(update->all_on_main);
  EXPECT_EQ(g_made.Timeouts(), 2);
  EXPECT_EQ(gate.arrived.value(), 2) << "two attempts";
  EXPECT_GT(Logged("OnDownloadComplete error dwErrorCode 5 , dwStatusCode 0."), 0);
  EXPECT_TRUE(ValuesEqual(Tree(config_), FromJson(kDocument7)));
}

TEST_F(ControlConfigTest, AnUpdateDuringADownloadAnswersItsOwnCallbackWith1AtOnce) {
  // The clock stands still: the held download does not time out.
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  Gate gate;
  server_.setHandler(kPath, gate.Handler(kDocument7), false);
  RecordingUpdate* first = NewUpdate();
  RecordingUpdate* second = NewUpdate();
  config_->Update(first);
  // The second update may start only when the first request is at the server; that makes sure it
  // meets a running download.
  ASSERT_TRUE(gate.arrived.waitFor(1));
  config_->Update(second);
  // The gate is still closed, so this result cannot come from the server: the second update is
  // refused without waiting for the first.
  ASSERT_TRUE(avclienttest::Pump([&] { return !second->results.empty(); }));
  EXPECT_EQ(second->results, std::vector<int32_t>{1});
  EXPECT_TRUE(second->all_on_main);
  EXPECT_TRUE(first->results.empty()) << "the running download goes on";
  gate.Open();
  ASSERT_TRUE(avclienttest::Pump([&] { return !first->results.empty(); }));
  EXPECT_EQ(first->results, std::vector<int32_t>{0});
  // The single request belongs to the first update; the refused one never reached the server.
  EXPECT_EQ(server_.recordedCount(), 1u);
  EXPECT_TRUE(ValuesEqual(Tree(config_), FromJson(kDocument7)));
}

TEST_F(ControlConfigTest, TheEndOfTheConfigurationStopsItsDownloadAndItsCallbackHearsNothing) {
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  Gate gate;
  server_.setHandler(kPath, gate.Handler(kDocument7), false);
  RecordingUpdate* update = NewUpdate();
  AVControlConfig* config = New();
  // This test releases the configuration itself. Left in the list, TearDown would release it a
  // second time.
  configs_.pop_back();
  config->Update(update);
  ASSERT_TRUE(gate.arrived.waitFor(1));
  // The release happens while the server still holds the request, and the gate opens only
  // afterwards. The late answer therefore finds no configuration, and the callback must stay
  // silent.
  config->Release();
  gate.Open();
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(update->results.empty());
}

// ---- the cache -----------------------------------------------------------------

TEST_F(ControlConfigTest, WhatAWriteStoresANewConfigurationReadsAsTheSameTree) {
  ServeDocument(kDocument7);
  ASSERT_EQ(UpdateOnce(config_), 0);
  EXPECT_EQ(Write(config_), std::vector<std::string>{"write"});

  const AVConfigValue tree = Tree(config_);
  std::string bytes = configtest::ReadDocumentsFile(kCacheFile).value_or("");
  const std::string json = AVControlConfig::WriteDocument(tree);
  // An empty text here would make the comparisons below meaningless, so the test stops at once.
  ASSERT_FALSE(json.empty());
  EXPECT_NE(bytes, json) << "the file is not the JSON text";
  EXPECT_EQ(bytes.find("sequence"), std::string::npos);
  AVControlConfig::Scramble(&bytes);
  EXPECT_EQ(bytes, json);
  EXPECT_EQ(json.find('['), std::string::npos) << "lists are written as index objects";

  // A second configuration with the same app id uses the same file but starts with an empty tree,
  // so all that it holds afterwards comes from the cache.
  AVControlConfig* next = New();
  EXPECT_EQ(Read(next), std::vector<std::string>{"read"});
  const AVConfigValue read = Tree(next);
  EXPECT_TRUE(ValuesEqual(read, tree)) << configtest::Text(read);
  // The eleven positions of the list come back as keys in byte order, with "index10" between
  // "index1" and "index2". The role lookup keeps choosing the same "teacher" entry after a restart
  // from the cache.
  EXPECT_EQ(read.Get("data").Get("conf").GetKeys(),
            (std::vector<std::string>{"index0", "index1", "index10", "index2", "index3", "index4", "index5", "index6",
                                      "index7", "index8", "index9"}));
  EXPECT_EQ(Logged("OnReadComplete json string:" + json.substr(0, 40)), 1);
  EXPECT_EQ(next->IsUpdated(), 0u) << "a read is no update";
}

TEST_F(ControlConfigTest, ASecondSuccessfulReadOrWriteTellsItsDelegateTwice) {
  WriteCache(kDocument7);
  EXPECT_EQ(Read(config_), std::vector<std::string>{"read"});
  // Once a read has succeeded, the next one first repeats that success and then reports its own
  // outcome, hence two events to wait for.
  EXPECT_EQ(Read(config_, 2), (std::vector<std::string>{"read", "read"}));
  configtest::WriteDocumentsFile(kCacheFile, "");
  // The remembered success is told even when the read itself fails, so a delegate can hear "read"
  // followed by an error.
  EXPECT_EQ(Read(config_, 2), (std::vector<std::string>{"read", "read-error:0"}));

  // Reads have succeeded on this configuration by now, yet the first write gives one event: the
  // successes of reads and writes are remembered separately.
  EXPECT_EQ(Write(config_), std::vector<std::string>{"write"});
  EXPECT_EQ(Write(config_, 2), (std::vector<std::string>{"write", "write"}));
}

TEST_F(ControlConfigTest, AnEmptyConfigurationIsNotWritten) {
  // Without a tree nothing is written. The error is reported and no file is made, so the read that
  // follows fails because there is no file.
  EXPECT_EQ(Write(config_), std::vector<std::string>{"write-error:0"});
  EXPECT_FALSE(configtest::ReadDocumentsFile(kCacheFile).has_value());
  EXPECT_EQ(Read(config_), std::vector<std::string>{"read-error:0"}) << "no file";
}

struct CacheCase {
  const char* what;
  std::string bytes;  // as stored
  const char* logged;
};

TEST_F(ControlConfigTest, CacheFilesThatDoNotReadFailLogAndKeepTheTree) {
  WriteCache(kDocument7);
  ASSERT_EQ(Read(config_), std::vector<std::string>{"read"});
  const AVConfigValue kept = Tree(config_);
  // Scrambling the bad texts lets them reach the parser as written. Only the random bytes and the
  // plain JSON are stored as they are, and the reader turns the latter into something unparsable.
  auto scrambled = [](std::string text) {
    AVControlConfig::Scramble(&text);
    return text;
  };
  const char* unparsable = "OnReadComplete read from local file invalid string";
  const char* invalid = "OnReadComplete read from local file invalid json content";
  // A text that is no JSON and a JSON text of the wrong shape are logged differently. The random
  // bytes are given with their length of 8 because the zero byte among them would otherwise end
  // the string.
  const CacheCase cases[] = {
      {"truncated", scrambled(R"({"data": {"conf": [{"role": "a"}]})"), unparsable},
      {"array root", scrambled(R"([{"data": {"conf": [{}]}}])"), invalid},
      {"empty conf list", scrambled(R"({"data": {"sequence": 3, "conf": []}})"), invalid},
      {"first entry a number", scrambled(R"({"data": {"conf": [7, {"role": "a"}]}})"), invalid},
      {"nested past the bound", scrambled(Deep(70)), unparsable},
      {"random bytes", std::string("\x13\x99\x00\xfe\x42\x7f\x80\x01", 8), unparsable},
      {"plain JSON", kDocument7, unparsable},
  };
  for (const CacheCase& c : cases) {
    const int logged_before = Logged(c.logged);
    configtest::WriteDocumentsFile(kCacheFile, c.bytes);
    // The earlier success is told first, then this read's failure.
    EXPECT_EQ(Read(config_, 2), (std::vector<std::string>{"read", "read-error:0"})) << c.what;
    EXPECT_TRUE(ValuesEqual(Tree(config_), kept)) << c.what;
    // Exactly one more line than before, as a cache read makes a single attempt.
    EXPECT_EQ(Logged(c.logged), logged_before + 1) << c.what;
  }
  // A fresh configuration keeps its empty tree.
  configtest::WriteDocumentsFile(kCacheFile, scrambled(R"({"data": {"conf": []}})"));
  // This configuration has no earlier success to repeat, so its failed read gives one event and
  // not two.
  AVControlConfig* fresh = New();
  EXPECT_EQ(Read(fresh), std::vector<std::string>{"read-error:0"});
  EXPECT_EQ(Tree(fresh).GetType(), AVConfigValue::kNone);
}

TEST_F(ControlConfigTest, AnAppIdThatCouldNameAFileOutsideDocumentsGetsNoCache) {
  ServeDocument(kDocument7);
  for (const char* app_id : {"../escaped", "a/b", "..", "x.y"}) {
    AVControlConfig* config = New(app_id);
    // The app id blocks only the cache: the download still works and gives a tree, so the write
    // error cannot come from an empty configuration.
    ASSERT_EQ(UpdateOnce(config), 0) << app_id;
    EXPECT_EQ(Write(config), std::vector<std::string>{"write-error:0"}) << app_id;
    EXPECT_EQ(Read(config), std::vector<std::string>{"read-error:0"}) << app_id;
  }
  // With "../escaped" used as part of a path the file could have ended up above Documents, so both
  // the home folder and Documents are checked.
  EXPECT_FALSE(plat::FileManager::fileExists(plat::AppPaths::home() + "/escaped.config"));
  EXPECT_EQ(*plat::FileManager::contentsOfDirectory(plat::AppPaths::documents()), std::vector<std::string>{});
  // Four ids, each refused once for the write and once for the read, make 8 lines.
  EXPECT_EQ(Logged("cannot name a cache file"), 8);
}

}  // namespace
