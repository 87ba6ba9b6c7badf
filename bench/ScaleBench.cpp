// A heavy user's paths at sizes a factor of 10 apart (100, 1,000, 10,000,
// 100,000), in one run: what each path costs as the history it reads
// grows, and its ratio to the least the path could do where one fits (the
// page's rows read by their primary keys, the same rows written by
// statements prepared once).
//
// The message store (a store of N one-to-one conversations of two messages,
// a one-to-one conversation and a group of N messages each): writing a
// message to either, their newest page and a page 90 % deep, marking the
// one-to-one conversation read with nothing and with 20 unread, moving one
// conversation on a time line of N after a save, the sign-in's load
// (opening the store, reading every conversation's newest page, the
// duplicate window), and the start-up repair with the duplicate window.
// The local application server (N own posts and N of a followed teacher,
// N comments and admirations of others on the own posts, N learning notes
// of as many records, N bills): each list's first page and a page 90 %
// deep; the notes, paged by the count held, also at 900 in.
//
// Each figure is the median of its calls (the time line's the mean of its
// moves, which its blocks' splits weigh on; a write's floor the fastest of
// its calls). A path counts as flat when its
// page costs the same whatever the history, as linear when it reads the
// whole history (the sign-in's load, a page of the notes 90 % deep: the
// count-paged list steps over every record before it). The last two lines
// give each kind's worst growth from 1,000 to the largest size.
//
//   scale_bench [largest size (100000)] [data folder parent ($TMPDIR)]
//   scale_bench --fill-server DATA_FOLDER N
//     gives the host's local application server (its store in the data
//     folder) N own posts and N of a followed teacher for the seeded student
//     100001, N comments and admirations on them, N notes and N bills.
//   scale_bench --fill DATA_FOLDER UID N
//     gives the IM store of UID in the host's data folder N more one-to-one
//     conversations of two messages each (peers 9100000 on, the first one's
//     newest message a minute ago, each next one a second older), to use
//     the host as that user.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "imkit/imcore/src/IEnv.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MsgDupKey.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "msg.pb.h"
#include "platform/Json.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/FeedService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalFollows.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/imkit/imcore/src/sqlite_store/StoredConversations.h"

namespace scalebench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kOwner = "alice";
constexpr int64_t kNewest = 1767225600;
constexpr uint32_t kPage = 20;
constexpr int kStoreCalls = 21;
constexpr int kLoadCalls = 5;
constexpr int kTimeLineMoves = 40000;
constexpr int kServerCalls = 11;
constexpr const char* kViewer = "100001";
constexpr const char* kViewerToken = "token-100001";
constexpr const char* kTeacher = "200001";
constexpr int64_t kFirstMs = 1700000000000;

struct Figure {
  std::string path;
  size_t n = 0;
  double ms = 0;
  bool linear = false;
};
std::vector<Figure>& figures() {
  static std::vector<Figure> all;
  return all;
}

void fail(const std::string& what) {
  std::printf("error: %s\n", what.c_str());
  std::fflush(stdout);
  std::exit(1);
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median milliseconds of `calls` runs of `body`; `before` runs before
// each, untimed.
double medianMs(int calls, const std::function<void()>& body, const std::function<void()>& before = {}) {
  std::vector<double> times;
  for (int i = 0; i < calls; ++i) {
    if (before) before();
    const auto start = Clock::now();
    body();
    times.push_back(msSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median milliseconds of `calls` runs of `path` and the fastest of as
// many runs of `floor`, taken in turn: a path that writes to the disk meets
// the journal's checkpoints and the disk's own pace, which fall on the two
// alike only when neither runs all its calls first. Both wait for the same
// sync of the disk, whose spread is wider than what the path does beside
// it, so the floor is the least a write took: with the floor's median, the
// path's lay below it in some runs.
std::pair<double, double> medianAndFastestInTurn(int calls, const std::function<void()>& path,
                                                 const std::function<void()>& floor,
                                                 const std::function<void()>& before = {}) {
  std::vector<double> paths;
  std::vector<double> floors;
  for (int i = 0; i < calls; ++i) {
    if (before) before();
    auto start = Clock::now();
    path();
    paths.push_back(msSince(start));
    if (before) before();
    start = Clock::now();
    floor();
    floors.push_back(msSince(start));
  }
  std::sort(paths.begin(), paths.end());
  std::sort(floors.begin(), floors.end());
  return {paths[paths.size() / 2], floors.front()};
}

// The mean milliseconds of `calls` runs of `body` (`before` untimed before
// each): a path whose rare calls do the work of many (a split spread over
// the moves between two) is measured by what it costs on the whole.
double meanMs(int calls, const std::function<void()>& body, const std::function<void()>& before) {
  double total = 0;
  for (int i = 0; i < calls; ++i) {
    before();
    const auto start = Clock::now();
    body();
    total += msSince(start);
  }
  return total / calls;
}

void report(const std::string& path, size_t n, double ms, double floorMs, bool linear = false) {
  if (floorMs > 0) {
    std::printf("%-46s %7zu  %11.5f ms  floor %10.5f ms  ratio %7.2f\n", path.c_str(), n, ms, floorMs, ms / floorMs);
  } else {
    std::printf("%-46s %7zu  %11.5f ms  floor          -\n", path.c_str(), n, ms);
  }
  std::fflush(stdout);
  figures().push_back({path, n, ms, linear});
}

// ---- A raw connection for the floors ----

class Raw {
 public:
  explicit Raw(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail("no connection to " + path);
  }
  ~Raw() {
    for (sqlite3_stmt* s : made_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(std::string("prepare: ") + sql);
    made_.push_back(stmt);
    return stmt;
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(std::string(sql) + ": " + sqlite3_errmsg(db_));
  }
  int64_t one(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    const int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> made_;
};

// ---- The message store ----

// What the core asks of the platform here: its queues' threads. The load
// hands nothing to the main thread and sends nothing.
class BenchEnv final : public imcore::IEnv {
 public:
  bool HttpRequest(const std::string&, int, const std::string&, const std::string&,
                   imcore::EnvRequestClosure*) override {
    return false;
  }
  int SSORequest(const std::string&, const std::string&, const std::string&, imcore::EnvRequestClosure*,
                 uint32_t) override {
    return -1;
  }
  bool StartThread(imcore::Closure<imcore::ThreadEntry>* entry) override {
    std::thread([entry] {
      entry->Run();
      entry->Release();
    }).detach();
    return true;
  }
  bool RunOnMainThread(imcore::Closure<imcore::RunClosure>* closure) override {
    closure->Release();
    return false;
  }
  bool UploadLogFile(const std::string&, const std::string&, const std::string&) override { return false; }
  void SetLoginStatus(const std::string&, int) override {}
};

imcore::pb::Msg Record(uint64_t seq, int64_t time, bool self) {
  imcore::pb::Msg record;
  record.set_status(2);
  record.set_seq(seq);
  record.set_rand(seq * 104729u % 4294967291u);
  record.set_client_time(time);
  record.set_server_time(time);
  record.set_is_self(self);
  record.set_is_read(true);
  record.set_sender(self ? kOwner : "peer");
  auto* elem = record.add_elems();
  elem->set_type(1);
  elem->mutable_text()->set_text("message " + std::to_string(seq) + " of a long conversation");
  return record;
}

// The page's rows read by their row ids, decoded as the store decodes them.
size_t ReadRowsById(sqlite3_stmt* byId, int64_t firstId, int64_t lastId) {
  sqlite3_bind_int64(byId, 1, firstId);
  sqlite3_bind_int64(byId, 2, lastId);
  size_t n = 0;
  while (sqlite3_step(byId) == SQLITE_ROW) {
    imcore::pb::ElemValue value;
    const void* blob = sqlite3_column_blob(byId, 7);
    if (value.ParseFromArray(blob, sqlite3_column_bytes(byId, 7))) ++n;
    (void)sqlite3_column_int64(byId, 0);
    (void)sqlite3_column_text(byId, 8);
  }
  sqlite3_reset(byId);
  return n;
}

void StorePaths(size_t n, const fs::path& folder) {
  const fs::path dir = folder / ("store-" + std::to_string(n));
  fs::create_directories(dir);
  const std::string path = (dir / (std::string(kOwner) + "_v4.msgstore")).string();
  std::string error;
  storefill::Conversations many;
  many.count = n;
  storefill::Conversations deep;
  deep.count = 1;
  deep.messagesEach = n;
  deep.peerPrefix = "deep";
  deep.firstPeer = 0;
  deep.newestTime = kNewest + 100000;
  storefill::Conversations group = deep;
  group.type = imcore::kGroupSession;
  group.peerPrefix = "group";
  if (!storefill::FillConversations(path, kOwner, many, &error) ||
      !storefill::FillConversations(path, kOwner, deep, &error) ||
      !storefill::FillConversations(path, kOwner, group, &error)) {
    fail(error);
  }
  Raw raw(path);
  auto store = std::make_unique<imcore::SqliteMsgStore>();
  if (!store->Open(kOwner, path)) fail("the store did not open");
  auto peer = std::make_shared<imcore::SessionNode>(kOwner, imcore::kC2CSession, "deep0");
  auto team = std::make_shared<imcore::SessionNode>(kOwner, imcore::kGroupSession, "group0");
  const int64_t peerFirst = raw.one("select min(id) from message where type=1 and sid='deep0'");
  const int64_t teamFirst = raw.one("select min(id) from message where type=2 and sid='group0'");
  sqlite3_stmt* byId = raw.prepare(
      "select time, is_self, is_read, status, seq, rand, flag, content, sender from message where id between ? and ?");

  // Pages: the newest, and 90 % deep (the anchor a tenth of the way from
  // the oldest); each floor reads the same rows by their ids.
  for (const bool isGroup : {false, true}) {
    const auto& session = isGroup ? team : peer;
    const int64_t first = isGroup ? teamFirst : peerFirst;
    const char* name = isGroup ? "store: group page" : "store: one-to-one page";
    const size_t deepAt = n / 10;  // messages older than the anchor: a tenth of them
    // Message m (from 0, the oldest) has seq m + 1 and time newest - (n - 1 - m).
    const imcore::pb::Msg anchorRecord = [&] {
      imcore::pb::Msg r;
      const uint64_t m = deepAt;
      r.set_seq(m + 1);
      r.set_client_time(deep.newestTime - static_cast<int64_t>(n - 1 - m));
      r.set_server_time(r.client_time());
      r.set_rand((0 * 7919 + m * 104729) % 4294967291u);
      return r;
    }();
    const imcore::MsgNode anchor(anchorRecord, session);
    size_t got = 0;
    const double newest = medianMs(kStoreCalls, [&] {
      std::vector<imcore::Msg> msgs;
      store->ReadMsgs(session, kPage, msgs, nullptr, true);
      got = msgs.size();
    });
    if (got != std::min<size_t>(kPage, n)) fail(std::string(name) + " read " + std::to_string(got));
    const int64_t lastId = first + static_cast<int64_t>(n) - 1;
    const double newestFloor = medianMs(kStoreCalls, [&] { ReadRowsById(byId, lastId - kPage + 1, lastId); });
    report(std::string(name) + ", newest", n, newest, newestFloor);
    const double deepMs = medianMs(kStoreCalls, [&] {
      std::vector<imcore::Msg> msgs;
      store->ReadMsgs(session, kPage, msgs, &anchor, true);
      got = msgs.size();
    });
    if (got != std::min<size_t>(kPage, deepAt)) fail(std::string(name) + " 90 % deep read " + std::to_string(got));
    const int64_t deepLast = first + static_cast<int64_t>(deepAt) - 1;
    const double deepFloor = medianMs(kStoreCalls, [&] {
      ReadRowsById(byId, std::max(first, deepLast - kPage + 1), deepLast);
    });
    report(std::string(name) + ", 90 % deep", n, deepMs, deepFloor);
  }

  // Writes: a new newest message; the floor writes the same two rows by
  // statements prepared once, in one transaction as the store commits.
  sqlite3_stmt* rawSession = raw.prepare(
      "INSERT OR REPLACE INTO session(type, sid, msg_unread, active_time) values(?, ?, 0, ?)");
  sqlite3_stmt* rawMessage = raw.prepare(
      "INSERT OR REPLACE INTO message(type, sid, time, is_self, is_read, status, seq, rand, flag, content, sender) "
      "values(?, ?, ?, 1, 1, 2, ?, ?, 0, ?, ?)");
  // The transaction's own statements prepared once too, as the store keeps
  // them: compiling them at each write is work the path does not do.
  sqlite3_stmt* rawBegin = raw.prepare("BEGIN IMMEDIATE");
  sqlite3_stmt* rawCommit = raw.prepare("COMMIT");
  const auto stepOnce = [](sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_reset(statement);
  };
  uint64_t next = n + 1;
  for (const bool isGroup : {false, true}) {
    const auto& session = isGroup ? team : peer;
    const std::string sid = isGroup ? "group0" : "deep0";
    const auto [written, floor] = medianAndFastestInTurn(kStoreCalls, [&] {
      const imcore::MsgNode node(Record(next, deep.newestTime + static_cast<int64_t>(next), true), session);
      ++next;
      if (!store->WriteMsg(node)) fail("a write failed");
    }, [&] {
      const imcore::pb::Msg record = Record(next + 1000000, deep.newestTime + static_cast<int64_t>(next), true);
      ++next;
      imcore::pb::ElemValue value;
      *value.mutable_elems() = record.elems();
      const std::string content = value.SerializeAsString();
      stepOnce(rawBegin);
      sqlite3_bind_int(rawSession, 1, session->type());
      sqlite3_bind_text(rawSession, 2, sid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(rawSession, 3, record.server_time());
      sqlite3_step(rawSession);
      sqlite3_reset(rawSession);
      sqlite3_bind_int(rawMessage, 1, session->type());
      sqlite3_bind_text(rawMessage, 2, sid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(rawMessage, 3, record.server_time());
      sqlite3_bind_int64(rawMessage, 4, static_cast<int64_t>(record.seq()));
      sqlite3_bind_int64(rawMessage, 5, static_cast<int64_t>(record.rand()));
      sqlite3_bind_blob(rawMessage, 6, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(rawMessage, 7, kOwner, -1, SQLITE_TRANSIENT);
      sqlite3_step(rawMessage);
      sqlite3_reset(rawMessage);
      stepOnce(rawCommit);
    });
    report(isGroup ? "store: write a message, group" : "store: write a message, one-to-one", n, written, floor);
  }

  // Read marks: nothing unread, and the 20 newest messages unread again
  // before each call; the floor updates the same rows by their ids and the
  // session row by its key.
  const int64_t peerLast = raw.one("select max(id) from message where type=1 and sid='deep0'");
  const uint32_t now = static_cast<uint32_t>(deep.newestTime + 10000000);
  const double noneUnread = medianMs(kStoreCalls, [&] { store->ReportReaded(peer, now); });
  sqlite3_stmt* clearSession = raw.prepare("UPDATE session SET msg_unread=? where type=1 and sid='deep0'");
  const double noneFloor = medianMs(kStoreCalls, [&] {
    stepOnce(rawBegin);
    sqlite3_bind_int(clearSession, 1, 0);
    sqlite3_step(clearSession);
    sqlite3_reset(clearSession);
    stepOnce(rawCommit);
  });
  report("store: mark read, nothing unread", n, noneUnread, noneFloor);
  const std::string unread20 = "UPDATE message SET is_read=0, is_self=0 WHERE id > " + std::to_string(peerLast - 20) +
                               " and id <= " + std::to_string(peerLast);
  sqlite3_stmt* markRows = raw.prepare("UPDATE message SET is_read=1 WHERE id > ? and id <= ?");
  // A write of its own, its calls taken in turn with the floor's, which
  // marks the same rows by their ids in a transaction of statements
  // prepared once.
  const auto [twentyUnread, twentyFloor] = medianAndFastestInTurn(
      kStoreCalls, [&] { store->ReportReaded(peer, now); },
      [&] {
        stepOnce(rawBegin);
        sqlite3_bind_int64(markRows, 1, peerLast - 20);
        sqlite3_bind_int64(markRows, 2, peerLast);
        sqlite3_step(markRows);
        sqlite3_reset(markRows);
        sqlite3_bind_int(clearSession, 1, 0);
        sqlite3_step(clearSession);
        sqlite3_reset(clearSession);
        stepOnce(rawCommit);
      },
      [&] { raw.exec(unread20.c_str()); });
  if (peer->unread_count() != 0) fail("the read mark left messages unread");
  report("store: mark read, 20 unread", n, twentyUnread, twentyFloor);

  // The start-up repair and the duplicate window, as every sign-in runs
  // them after the load.
  const double repair = medianMs(kStoreCalls, [&] {
    store->FixStorage();
    std::vector<imcore::MsgDupKey> keys;
    store->ReadMsgsRecentTime(keys, 120);
  });
  report("store: start-up repair and duplicate window", n, repair, 0);

  // The time line: one conversation of N moves to the front after a save.
  {
    imcore::SessionCache cache(kOwner);
    std::vector<std::shared_ptr<imcore::SessionNode>> nodes;
    for (size_t i = 0; i < n; ++i) {
      auto node = std::make_shared<imcore::SessionNode>(kOwner, imcore::kC2CSession, "p" + std::to_string(i));
      node->set_last_active_time(kNewest - static_cast<int64_t>(i));
      cache.Add(node);
      nodes.push_back(node);
    }
    cache.UpdateTimeLine();
    // The save itself (untimed) gives a conversation picked at random a new
    // newest time, as a message arriving in it does; the time line's update
    // that follows is timed, the mean of enough moves to hold many of the
    // index's block splits at every size.
    std::mt19937 random(static_cast<uint32_t>(n));
    int64_t time = kNewest;
    const double moved = meanMs(
        kTimeLineMoves, [&] { cache.UpdateTimeLine(); },
        [&] { nodes[random() % nodes.size()]->set_last_active_time(++time); });
    if (cache.GetByIndex(0)->last_active_time() != time) fail("the time line did not move");
    report("store: time line after a save", n, moved, 0);
  }
  store.reset();

  // The sign-in's load: a new manager opens the store and loads it on its
  // "IO" queue; a job queued after the load's says when it is done.
  static BenchEnv env;
  imcore::IMCoreCtx::GetInstance().InitOpenIM("", dir.string(), &env);
  size_t listed = 0;
  const double load = medianMs(kLoadCalls, [&] {
    auto manager = std::make_unique<imcore::MsgManager>(kOwner);
    if (!manager->Init(false, nullptr, nullptr)) fail("the manager did not open the store");
    std::promise<void> loaded;
    manager->PostIOTask([&] { loaded.set_value(); });
    loaded.get_future().wait();
    listed = manager->GetSessionMgr()->Count();
  });
  if (listed != n + 2) fail("the load listed " + std::to_string(listed) + " conversations");
  report("store: sign-in load", n, load, 0, true);
}

// ---- The local application server ----

testnet::RecordedRequest Ask(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
  testnet::RecordedRequest request;
  request.method = "GET";
  request.path = path;
  request.queryFields = {{"login_uid", kViewer}, {"login_token", kViewerToken}};
  for (const auto& field : fields) request.queryFields.push_back(field);
  return request;
}

// A history of `n` of each list for the viewer, in one transaction: own
// posts and the followed teacher's, the teacher's comments and admirations
// on the own posts, notes of as many records and bills; item i of each list
// is i seconds after `firstMs`.
bool FillServer(testnet::AppServerStore& store, size_t n, int64_t firstMs, std::string* error) {
  testnet::LocalData data(store);
  testnet::LocalFollows follows(store);
  return store.transaction([&] {
    bool ok = follows.follow(kViewer, kTeacher, error);
    auto put = [&](const char* kind, const std::string& id, const std::string& parent, const char* owner, int64_t ms) {
      testnet::LocalFeedItem item;
      item.kind = kind;
      item.id = id;
      item.parentId = parent;
      item.ownerUid = owner;
      item.createdMs = ms;
      item.record["type"] = 3;
      item.record["content"] = "{\"text\": \"item " + id + " of a long history\", \"image\": \"local/post/1.jpg\"}";
      item.record["content_type"] = 1;
      ok = ok && data.putFeedItem(item, error);
    };
    for (size_t i = 0; ok && i < n; ++i) {
      const int64_t ms = firstMs + static_cast<int64_t>(i) * 1000;
      const std::string k = std::to_string(1000000 + i);
      put(testnet::kLocalPostKind, "p" + k, "", kViewer, ms);
      put(testnet::kLocalPostKind, "t" + k, "", kTeacher, ms + 500);
      put(i % 2 == 0 ? testnet::kLocalCommentKind : testnet::kLocalAdmireKind, "d" + k, "p" + k, kTeacher, ms + 200);
      put(testnet::kLocalFavoriteKind, "f" + k, "r" + k, kViewer, ms + 300);
      ok = ok && store.execute(
                     "INSERT INTO money_bill (uid, kind, amount, balance, reference, title, create_time) "
                     "VALUES (?, 'gift', -100, 0, NULL, 'a gift', ?)",
                     {Json::Value(kViewer), Json::Value(Json::Int64(ms))}, error);
    }
    return ok;
  });
}

void ServerPaths(size_t n, const fs::path& folder) {
  const fs::path dir = folder / ("server-" + std::to_string(n));
  fs::create_directories(dir);
  const std::string path = (dir / "server.db").string();
  testnet::AppServer server;
  std::string error;
  if (!server.store().open(path, &error)) fail(error);
  testnet::FeedService feed(server);
  testnet::MoneyService money(server);
  testnet::LocalFollows follows(server.store());
  // As the host serves them: the local handlers, then the services.
  testnet::registerLocalHandlers(server);
  if (!feed.install("", &error) || !money.install(&error) || !follows.ensureSchema(&error)) fail(error);
  testnet::LocalData data(server.store());
  for (const char* uid : {kViewer, kTeacher}) {
    testnet::LocalAccount account;
    account.uid = uid;
    account.loginToken = std::string("token-") + uid;
    account.profile["nickname"] = std::string("user ") + uid;
    if (!data.putAccount(account, &error)) fail(error);
  }
  const bool filled = FillServer(server.store(), n, kFirstMs, &error);
  if (!filled) fail("the server's history was not written: " + error);

  Raw raw(path);
  sqlite3_stmt* feedById = raw.prepare("SELECT record FROM local_feed WHERE kind = ? AND id = ?");
  sqlite3_stmt* billById = raw.prepare(
      "SELECT serial_id, uid, kind, amount, balance, reference, title, create_time FROM money_bill WHERE serial_id = ?");
  // The floor of a page: its rows read by their keys, each record parsed.
  auto feedFloor = [&](const char* kind, const char* prefix, size_t newestIndex) {
    return medianMs(kServerCalls, [&] {
      for (size_t i = 0; i < kPage && i <= newestIndex; ++i) {
        const size_t index = newestIndex - i;
        const std::string id = prefix + std::to_string(1000000 + index);
        // The doings alternate between comments and admirations.
        const char* kindOf = std::string(prefix) == "d" && index % 2 == 1 ? testnet::kLocalAdmireKind : kind;
        sqlite3_bind_text(feedById, 1, kindOf, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(feedById, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(feedById) == SQLITE_ROW) {
          (void)plat::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(feedById, 0)));
        }
        sqlite3_reset(feedById);
      }
    });
  };
  const int64_t firstBill = raw.one("SELECT min(serial_id) FROM money_bill");
  auto billFloor = [&](size_t newestIndex) {
    return medianMs(kServerCalls, [&] {
      for (size_t i = 0; i < kPage && i <= newestIndex; ++i) {
        sqlite3_bind_int64(billById, 1, firstBill + static_cast<int64_t>(newestIndex - i));
        if (sqlite3_step(billById) == SQLITE_ROW) (void)sqlite3_column_text(billById, 6);
        sqlite3_reset(billById);
      }
    });
  };
  auto serve = [&](const std::string& api, const std::vector<std::pair<std::string, std::string>>& fields,
                   size_t expected) {
    const std::string where = "/liveapi/" + api;
    const auto route = server.route(where);
    if (!route || !route->handler) fail("no handler of " + where);
    size_t got = 0;
    const double ms = medianMs(kServerCalls, [&] {
      const testnet::Answer answer = route->handler(Ask(where, fields));
      const auto body = plat::json::parse(answer.body);
      got = body && (*body)["content"].isArray() ? (*body)["content"].size() : 0;
    });
    if (got != expected) fail(api + " answered " + std::to_string(got) + " items, not " + std::to_string(expected));
    return ms;
  };
  const std::string page = std::to_string(kPage);
  const size_t deepIndex = n / 10;  // the newest item of a page 90 % deep
  const size_t deepItems = std::min<size_t>(kPage, deepIndex + 1);
  // The cursor of a page 90 % deep: older than the item after its newest.
  auto cursorAbove = [&](size_t index, int64_t offset) {
    return std::to_string(kFirstMs + static_cast<int64_t>(index + 1) * 1000 + offset);
  };
  struct List {
    const char* name;
    const char* api;
    std::vector<std::pair<std::string, std::string>> fields;
    int64_t offset;     // the list's items' times past item i's second
    size_t perSecond;   // items a second (the feed holds the teacher's too)
    const char* kind;
    const char* prefix;
  };
  const List lists[] = {
      {"server: own posts", "v2/dynamic/list", {{"target_uid", kViewer}}, 0, 1, testnet::kLocalPostKind, "p"},
      {"server: feed", "v2/dynamic/attentionDynamicList", {}, 500, 2, testnet::kLocalPostKind, "t"},
      {"server: admirers", "v2/im/dynamic/message/loadList", {}, 200, 1, testnet::kLocalCommentKind, "d"},
  };
  for (const List& list : lists) {
    auto fields = list.fields;
    fields.push_back({"page_size", page});
    fields.push_back({"create_time", "-1"});
    const double first = serve(list.api, fields, kPage);
    report(std::string(list.name) + ", first page", n, first, feedFloor(list.kind, list.prefix, n - 1));
    fields.back().second = cursorAbove(deepIndex, list.offset);
    const size_t expected = std::min<size_t>(kPage, (deepIndex + 1) * list.perSecond);
    const double deepMs = serve(list.api, fields, expected);
    report(std::string(list.name) + ", 90 % deep", n, deepMs, feedFloor(list.kind, list.prefix, deepIndex));
  }
  const double billsFirst = serve("bank/account/serialDetailList", {{"page_size", page}, {"create_time", "0"}}, kPage);
  report("server: bills, first page", n, billsFirst, billFloor(n - 1));
  const double billsDeep = serve("bank/account/serialDetailList",
                                 {{"page_size", page}, {"create_time", cursorAbove(deepIndex, 0)}}, deepItems);
  report("server: bills, 90 % deep", n, billsDeep, billFloor(deepIndex));
  // The notes are paged by the count held.
  const double notesFirst =
      serve("account/favorites/load", {{"target_uid", kViewer}, {"page_size", page}, {"current_count", "0"}}, kPage);
  report("server: notes, first page", n, notesFirst, feedFloor(testnet::kLocalFavoriteKind, "f", n - 1));
  const size_t fixedDepth = std::min<size_t>(900, n - kPage);
  const double notesFixed = serve(
      "account/favorites/load",
      {{"target_uid", kViewer}, {"page_size", page}, {"current_count", std::to_string(fixedDepth)}}, kPage);
  report("server: notes, page at 900 in", n, notesFixed,
         feedFloor(testnet::kLocalFavoriteKind, "f", n - 1 - fixedDepth));
  const size_t held = n - deepIndex - 1;
  const double notesDeep = serve("account/favorites/load",
                                 {{"target_uid", kViewer}, {"page_size", page}, {"current_count", std::to_string(held)}},
                                 deepItems);
  report("server: notes, 90 % deep (paged by count)", n, notesDeep,
         feedFloor(testnet::kLocalFavoriteKind, "f", deepIndex), true);
}

std::string Thousands(size_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

void Summary(size_t from, size_t to) {
  for (const bool linear : {false, true}) {
    double worst = 0;
    std::string worstPath = "none";
    for (const Figure& high : figures()) {
      if (high.linear != linear || high.n != to) continue;
      for (const Figure& low : figures()) {
        if (low.path != high.path || low.n != from || low.ms <= 0) continue;
        const double growth = high.ms / low.ms;
        if (growth > worst) {
          worst = growth;
          worstPath = high.path;
        }
      }
    }
    std::printf("%s paths: worst growth %.2f from %s to %s (%s)\n", linear ? "linear" : "flat", worst,
                Thousands(from).c_str(), Thousands(to).c_str(), worstPath.c_str());
  }
}

}  // namespace scalebench

int main(int argc, char** argv) {
  using namespace scalebench;
  if (argc > 1 && std::string(argv[1]) == "--fill") {
    if (argc != 5) fail("usage: scale_bench --fill DATA_FOLDER UID N");
    storefill::Conversations fill;
    fill.count = std::strtoull(argv[4], nullptr, 10);
    fill.newestTime = static_cast<int64_t>(std::time(nullptr)) - 60;
    const fs::path caches = fs::path(argv[2]) / "Library" / "Caches";
    fs::create_directories(caches);
    std::string error;
    if (!storefill::FillConversations((caches / (std::string(argv[3]) + "_v4.msgstore")).string(), argv[3], fill,
                                      &error)) {
      fail(error);
    }
    std::printf("filled %zu conversations of %s\n", fill.count, argv[3]);
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--fill-server") {
    if (argc != 4) fail("usage: scale_bench --fill-server DATA_FOLDER N");
    testnet::AppServer server;
    std::string error;
    if (!server.store().open((fs::path(argv[2]) / "LocalServers" / "appserver.sqlite").string(), &error)) fail(error);
    testnet::FeedService feed(server);
    testnet::MoneyService money(server);
    if (!feed.install("", &error) || !money.install(&error) ||
        !testnet::LocalFollows(server.store()).ensureSchema(&error)) {
      fail(error);
    }
    const size_t n = std::strtoull(argv[3], nullptr, 10);
    // The newest a minute ago.
    const int64_t firstMs = (static_cast<int64_t>(std::time(nullptr)) - 60) * 1000 - static_cast<int64_t>(n) * 1000;
    if (!FillServer(server.store(), n, firstMs, &error)) fail(error);
    std::printf("filled %zu posts, notes and bills of %s\n", n, kViewer);
    return 0;
  }
  benchtiming::printFloor(
      "a page's rows read by their primary keys and decoded, the same rows written by statements prepared once; "
      "none for the time line, the sign-in's load and the start-up repair");
  const size_t largest = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::path(tmp != nullptr && *tmp ? tmp : "/tmp");
  const fs::path folder = parent / ("scale_bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<size_t> sizes;
  for (size_t n = 100; n <= largest; n *= 10) sizes.push_back(n);
  if (sizes.size() < 2) fail("the largest size must be 1,000 or more");
  std::printf("%-46s %7s  %13s\n", "path", "N", "median");
  for (const size_t n : sizes) {
    StorePaths(n, folder);
    ServerPaths(n, folder);
    fs::remove_all(folder / ("store-" + std::to_string(n)));
    fs::remove_all(folder / ("server-" + std::to_string(n)));
  }
  fs::remove_all(folder);
  // From 1,000 on (from 100 when 1,000 is the largest).
  Summary(sizes.size() > 2 ? sizes[1] : sizes[0], sizes.back());
  return 0;
}
