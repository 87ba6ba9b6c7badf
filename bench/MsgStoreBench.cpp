// The message store against raw SQLite: inserts messages through WriteMsg
// and pages back through them with ReadMsgs, and does the same rows and
// pages with statements prepared once on the same schema, committed as the
// store commits (one transaction per message), the two taking turns; prints
// both figures and their ratio, in wall time and in process CPU time (which
// the disk's flushes do not decide). Then it fills a group and a
// one-to-one conversation of `depth messages` each in one transaction, reads
// single pages of them through the store at depths 0, 10 %, 50 % and 90 %
// and prints each page's cost and its ratio to the page at depth 0.
//
//   msgstore_bench [messages (2000)] [page size (20)] [data folder parent ($TMPDIR)]
//                  [depth messages (20000)]
#include "platform/FileManager.h"
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "msg.pb.h"

namespace msgstorebench {

using Clock = std::chrono::steady_clock;

// Record adds the message number to this, so a higher number means a later time and no two
// messages of one conversation share a time.
constexpr int64_t kBaseTime = 1767225600;
// PageCost times this many reads of the same page and takes the middle one, so a few slow calls
// don't move the result.
constexpr int kPageRepeats = 200;
// Depth 0 has to stay first: PrintDepths takes its cost as the divisor for the ratios of the
// entries after it.
const double kDepths[] = {0.0, 0.10, 0.50, 0.90};

// Sums the CPU time of the whole process, including threads a library may run; 2 s and 500,000,000
// ns give 2500. Only differences between two calls are used.
double CpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and process CPU time of one phase.
class Phase {
 public:
  // Both clocks start at construction. There is no stop: wallMs and cpuMs each measure up to the
  // moment they are called, so read them right after the work.
  Phase() : wall_(Clock::now()), cpu_(CpuMillis()) {}
  double wallMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(); }
  double cpuMs() const { return CpuMillis() - cpu_; }

 private:
  Clock::time_point wall_;
  double cpu_;
};

// Depends on nothing but n, so the two sides write identical messages and PageCost can rebuild a
// stored message as an anchor without reading it. For n = 3 it gives seq 3, rand 23757 and
// client_time kBaseTime + 3.
imcore::pb::Msg Record(long n) {
  imcore::pb::Msg record;
  record.set_status(2);
  record.set_seq(static_cast<uint64_t>(n));
  record.set_rand(static_cast<uint64_t>(n) * 7919u);
  record.set_client_time(kBaseTime + n);
  record.set_sender("peer");
  auto* elem = record.add_elems();
  elem->set_type(1);
  elem->mutable_text()->set_text("message number " + std::to_string(n) + " of the benchmark conversation");
  return record;
}

// Packs the elements and the custom fields into the bytes kept in the content column;
// RawSide::ReadPage parses the same ElemValue back. Record sets neither custom field, so their
// defaults are copied here.
std::string Content(const imcore::pb::Msg& record) {
  imcore::pb::ElemValue value;
  *value.mutable_elems() = record.elems();
  value.set_custom_int(record.custom_int());
  value.set_custom_data(record.custom_data());
  return value.SerializeAsString();
}

// The caller owns the statement and must finalize it before closing the connection. A failed
// prepare ends the process, so the result needs no check.
sqlite3_stmt* PrepareOnce(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "error: prepare failed: %s: %s\n", sql, sqlite3_errmsg(db));
    exit(1);
  }
  return stmt;
}

// For statements that return no rows: a row counts as a failure just as an error does, and both
// end the process.
void StepDone(sqlite3* db, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    std::fprintf(stderr, "error: step failed: %s\n", sqlite3_errmsg(db));
    exit(1);
  }
  // The reset lets the statement be bound and run again. It keeps the bound values, so a caller
  // must rebind each one that changes.
  sqlite3_reset(stmt);
}

// The store's side: WriteMsg per message, ReadMsgs per page.
class StoreSide {
 public:
  explicit StoreSide(const std::string& path)
      : session_(std::make_shared<imcore::SessionNode>("bench", imcore::kC2CSession, "peer")) {
    if (!store_.Open("bench", path)) {
      std::fprintf(stderr, "error: cannot open %s\n", path.c_str());
      exit(1);
    }
  }
  void Write(long n) {
    // The record is built inside the timed work here and in RawSide::Write as well, so its cost
    // weighs on both figures.
    const imcore::MsgNode node(Record(n), session_);
    if (!store_.WriteMsg(node)) {
      std::fprintf(stderr, "error: WriteMsg %ld failed\n", n);
      exit(1);
    }
  }
  // The next older page; its size.
  long ReadPage(uint32_t page) {
    std::vector<imcore::Msg> msgs;
    // A null anchor, as on the first call, starts at the newest message.
    store_.ReadMsgs(session_, page, msgs, anchor_.get(), true);
    // The last message of a page is its oldest, and the next call continues below it. Shared
    // ownership keeps the node alive once msgs is gone. An empty page leaves the anchor alone, so
    // 45 messages in pages of 20 come as 20, 20, 5 and then 0.
    if (!msgs.empty()) anchor_ = msgs.back().GetMsgNodePtr();
    return static_cast<long>(msgs.size());
  }

 private:
  imcore::SqliteMsgStore store_;
  std::shared_ptr<imcore::SessionNode> session_;
  std::shared_ptr<imcore::MsgNode> anchor_;
};

// The floor: the same statements on the same schema, prepared once, the
// same transaction per message, the same records decoded per page.
class RawSide {
 public:
  explicit RawSide(const std::string& path) {
    {
      // The same schema and journal mode, made by the store itself.
      imcore::SqliteMsgStore schema;
      // The block ends this store's life before the raw connection opens. The statements below
      // can't be prepared until the tables exist.
      if (!schema.Open("bench", path)) exit(1);
    }
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) exit(1);
    // IMMEDIATE takes the write lock at the start of the transaction rather than at its first
    // insert.
    begin_ = PrepareOnce(db_, "BEGIN IMMEDIATE");
    commit_ = PrepareOnce(db_, "COMMIT");
    session_ = PrepareOnce(
        db_, "INSERT OR REPLACE INTO session(type, sid, msg_unread, active_time) values(?, ?, ?, ?)");
    message_ = PrepareOnce(
        db_, "INSERT OR REPLACE INTO message(type, sid, time, is_self, is_read, status, seq, rand, flag, content, "
             "sender) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The inner query picks the ids of the next rows below the position (time, rand); the outer
    // one fetches their columns and must sort again, because IN promises no order. From position
    // (100, 7), rows (100, 5) and (99, 50) qualify, while (100, 9) does not.
    select_ = PrepareOnce(
        db_, "select time, is_self, is_read, status, seq, rand, flag, content, sender from message where id in "
             "(select id from message where type=? and sid=? and (time<? or (time=? and rand<?)) order by time "
             "desc, rand desc limit ?) order by time desc, rand desc");
  }
  ~RawSide() {
    // Statements go before the connection, since sqlite3_close refuses to close one that still has
    // statements. Finalizing a null pointer does nothing.
    for (sqlite3_stmt* stmt : {begin_, commit_, session_, message_, select_}) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  // One transaction per call: the session row is replaced, the message row is inserted and then
  // both are committed. StepDone ends the process if a step fails, so a later step never runs on a
  // half-done write.
  void Write(long n) {
    const imcore::pb::Msg record = Record(n);
    StepDone(db_, begin_);
    sqlite3_bind_int(session_, 1, imcore::kC2CSession);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds for a literal that
    // lives as long as the program.
    sqlite3_bind_text(session_, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(session_, 3, 0);
    sqlite3_bind_int64(session_, 4, 0);
    StepDone(db_, session_);
    const std::string content = Content(record);
    sqlite3_bind_int(message_, 1, imcore::kC2CSession);
    sqlite3_bind_text(message_, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(message_, 3, record.client_time());
    sqlite3_bind_int(message_, 4, 0);
    sqlite3_bind_int(message_, 5, 0);
    sqlite3_bind_int(message_, 6, record.status());
    sqlite3_bind_int64(message_, 7, static_cast<int64_t>(record.seq()));
    sqlite3_bind_int64(message_, 8, static_cast<int64_t>(record.rand()));
    sqlite3_bind_int64(message_, 9, 0);
    // SQLITE_TRANSIENT makes SQLite copy the bytes: the statement keeps its bindings after this
    // call returns, when content and record are gone.
    sqlite3_bind_blob(message_, 10, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(message_, 11, record.sender().data(), static_cast<int>(record.sender().size()),
                      SQLITE_TRANSIENT);
    StepDone(db_, message_);
    StepDone(db_, commit_);
  }
  // Continues below the last row of the previous call, whose time and rand stay in time_ and
  // rand_. An empty page leaves them unchanged, so further calls return 0 as well.
  long ReadPage(uint32_t page) {
    sqlite3_bind_int(select_, 1, imcore::kC2CSession);
    sqlite3_bind_text(select_, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(select_, 3, time_);
    sqlite3_bind_int64(select_, 4, time_);
    sqlite3_bind_int64(select_, 5, rand_);
    sqlite3_bind_int64(select_, 6, page);
    long rows = 0;
    while (sqlite3_step(select_) == SQLITE_ROW) {
      imcore::pb::Msg record;
      // Rows come newest first, so after the loop the position is that of the page's oldest row.
      // Changing it here doesn't disturb the running query, whose values were copied when bound.
      // Columns count from 0, parameters from 1.
      time_ = sqlite3_column_int64(select_, 0);
      rand_ = sqlite3_column_int64(select_, 5);
      record.set_client_time(time_);
      // The table holds one time per message, which fills both time fields.
      record.set_server_time(time_);
      record.set_is_self(sqlite3_column_int(select_, 1) != 0);
      record.set_is_read(sqlite3_column_int(select_, 2) != 0);
      record.set_status(sqlite3_column_int(select_, 3));
      record.set_seq(static_cast<uint32_t>(sqlite3_column_int64(select_, 4)));
      record.set_rand(static_cast<uint64_t>(rand_));
      record.set_flag(static_cast<uint64_t>(sqlite3_column_int64(select_, 6)));
      imcore::pb::ElemValue value;
      value.ParseFromArray(sqlite3_column_blob(select_, 7), sqlite3_column_bytes(select_, 7));
      *record.mutable_elems() = value.elems();
      record.set_sender(reinterpret_cast<const char*>(sqlite3_column_text(select_, 8)),
                        static_cast<size_t>(sqlite3_column_bytes(select_, 8)));
      ++rows;
    }
    // Without the reset the next call could not bind new values to the statement.
    sqlite3_reset(select_);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* session_ = nullptr;
  sqlite3_stmt* message_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  // The largest 64-bit value, so the first page's time<? admits the newest rows. rand_ has a say
  // only for a row whose time equals time_.
  int64_t time_ = 9223372036854775807LL;
  int64_t rand_ = 4294967295LL;
};

// Totals over the chunks and pages of one side. `read` counts the rows read back, which Main
// checks against the number written.
struct Figures {
  double writeMs = 0;
  double writeCpuMs = 0;
  double readMs = 0;
  double readCpuMs = 0;
  long read = 0;
};

// The two sides take turns, a chunk of messages or one page each, so that
// the machine's changing load falls on both alike.
constexpr long kChunk = 250;

// Runs `work` and adds its wall and CPU time to the write or read figures.
template <typename Work>
void Timed(double* wallMs, double* cpuMs, const Work& work) {
  // Built before the work starts, so the clocks cover the work and little else.
  const Phase phase;
  work();
  *wallMs += phase.wallMs();
  *cpuMs += phase.cpuMs();
}

// Adds to the caller's figures, which must start at zero. Opening the stores and preparing the raw
// statements happen before the first timed phase.
void Compare(const std::string& storePath, const std::string& rawPath, long count, uint32_t page, Figures* store,
             Figures* raw) {
  StoreSide storeSide(storePath);
  RawSide rawSide(rawPath);
  for (long from = 1; from <= count; from += kChunk) {
    // Cuts the last chunk at count: 600 messages go as 1 to 250, 251 to 500 and 501 to 600.
    const long to = std::min(count, from + kChunk - 1);
    Timed(&store->writeMs, &store->writeCpuMs, [&] {
      for (long n = from; n <= to; ++n) storeSide.Write(n);
    });
    Timed(&raw->writeMs, &raw->writeCpuMs, [&] {
      for (long n = from; n <= to; ++n) rawSide.Write(n);
    });
  }
  // -1 means not read yet and 0 means the end was reached. Each side's closing empty page is timed
  // too: 2000 messages in pages of 20 take 101 reads a side.
  long storeRows = -1;
  long rawRows = -1;
  while (storeRows != 0 || rawRows != 0) {
    // A side that has reached its end is not called again while the other goes on.
    if (storeRows != 0) {
      Timed(&store->readMs, &store->readCpuMs, [&] { storeRows = storeSide.ReadPage(page); });
      store->read += storeRows;
    }
    if (rawRows != 0) {
      Timed(&raw->readMs, &raw->readCpuMs, [&] { rawRows = rawSide.ReadPage(page); });
      raw->read += rawRows;
    }
  }
}

// A conversation of `count` messages (seq 1 to count) written in one
// transaction: only its pages are measured.
void FillConversation(const std::string& path, int type, const std::string& sid, long count) {
  // The message table must exist already, so Main opens a store on the path first. Only message
  // rows are written, no session row.
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) exit(1);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  // Plain INSERT, unlike the OR REPLACE of RawSide: a row that clashes with a unique key stops the
  // run instead of replacing another and shrinking the conversation.
  sqlite3_stmt* message = PrepareOnce(
      db, "INSERT INTO message(type, sid, time, is_self, is_read, status, seq, rand, flag, content, sender) "
          "values(?, ?, ?, 0, 0, ?, ?, ?, 0, ?, ?)");
  for (long n = 1; n <= count; ++n) {
    const imcore::pb::Msg record = Record(n);
    const std::string content = Content(record);
    sqlite3_bind_int(message, 1, type);
    // No copy is needed, as sid outlives the statement, which is finalized before this function
    // returns.
    sqlite3_bind_text(message, 2, sid.data(), static_cast<int>(sid.size()), SQLITE_STATIC);
    sqlite3_bind_int64(message, 3, record.client_time());
    sqlite3_bind_int(message, 4, record.status());
    sqlite3_bind_int64(message, 5, static_cast<int64_t>(record.seq()));
    sqlite3_bind_int64(message, 6, static_cast<int64_t>(record.rand()));
    sqlite3_bind_blob(message, 7, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(message, 8, "peer", 4, SQLITE_STATIC);
    StepDone(db, message);
  }
  sqlite3_finalize(message);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The median cost in milliseconds of one older page below the message at
// `depth` (0: the newest page) of a conversation of messages 1 to count.
double PageCost(imcore::SqliteMsgStore& store, const std::shared_ptr<imcore::SessionNode>& session, long count,
                uint32_t page, double depth) {
  std::unique_ptr<imcore::MsgNode> anchor;
  // With 20000 messages, depth 0.10 gives message 18000 and depth 0.90 gives message 2000.
  const long n = count - static_cast<long>(depth * static_cast<double>(count));
  // Rebuilt from its number rather than read from the store, which works because FillConversation
  // wrote the same Record(n).
  if (depth > 0) anchor = std::make_unique<imcore::MsgNode>(Record(n), session);
  std::vector<double> costs;
  for (int i = 0; i < kPageRepeats; ++i) {
    // A new vector for each repeat, made and destroyed outside the timed span.
    std::vector<imcore::Msg> msgs;
    const auto start = Clock::now();
    store.ReadMsgs(session, page, msgs, anchor.get(), true);
    costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Messages 1 to n - 1 are older than the anchor, so a short conversation yields a short page:
    // of 20 messages at depth 0.90, n is 2 and one message is expected.
    const long expected = std::min<long>(page, depth > 0 ? n - 1 : count);
    if (static_cast<long>(msgs.size()) != expected) {
      std::fprintf(stderr, "error: a page at depth %.0f %% held %zu messages, not %ld\n", depth * 100, msgs.size(),
                   expected);
      exit(1);
    }
  }
  std::sort(costs.begin(), costs.end());
  // Of 200 sorted costs this is the one at index 100, the upper of the two middle ones.
  return costs[costs.size() / 2];
}

void PrintDepths(const char* name, imcore::SqliteMsgStore& store,
                 const std::shared_ptr<imcore::SessionNode>& session, long count, uint32_t page) {
  double top = 0;
  for (double depth : kDepths) {
    const double cost = PageCost(store, session, count, page, depth);
    if (depth == 0) top = cost;
    std::printf("  %-12s page at depth %3.0f %%   %9.3f ms   ratio to depth 0 %6.2f\n", name, depth * 100, cost,
                cost / top);
  }
}

int Main(int argc, char** argv) {
  benchtiming::printFloor(
      "raw SQLite, the same statements on the same schema prepared once, one transaction "
      "per message as the store commits, the same records decoded per page; page costs against "
      "the newest page");
  const long count = argc > 1 ? std::atol(argv[1]) : 2000;
  const uint32_t page = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 20;
  const std::string parent = argc > 3 ? argv[3] : "";
  const long depthCount = argc > 4 ? std::atol(argv[4]) : 20000;
  // atol gives 0 for text that is not a number, so such arguments end up here as well.
  if (count <= 0 || page == 0 || depthCount <= 0) {
    std::fprintf(stderr, "usage: %s [messages] [page size] [data folder parent] [depth messages]\n",
                 argv[0]);
    return 2;
  }
  const std::string dir = plat::FileManager::createUniqueFolder(parent, "msgstore_bench_");
  if (dir.empty()) return 1;

  const std::string storePath = dir + "/store_v4.msgstore";
  Figures store;
  Figures raw;
  Compare(storePath, dir + "/raw_v4.msgstore", count, page, &store, &raw);

  std::printf("msgstore_bench: %ld messages, pages of %u, one transaction per message, in %s\n", count, page,
              dir.c_str());
  std::printf("  %-10s wall %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "WriteMsg", store.writeMs, raw.writeMs,
              store.writeMs / raw.writeMs);
  std::printf("  %-10s CPU  %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "WriteMsg", store.writeCpuMs,
              raw.writeCpuMs, store.writeCpuMs / raw.writeCpuMs);
  std::printf("  %-10s wall %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "ReadMsgs", store.readMs, raw.readMs,
              store.readMs / raw.readMs);
  std::printf("  %-10s CPU  %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "ReadMsgs", store.readCpuMs,
              raw.readCpuMs, store.readCpuMs / raw.readCpuMs);
  // A wrong row count is printed and makes the exit code 1, but the page measurements still run.
  int status = 0;
  if (store.read != count || raw.read != count) {
    std::printf("  rows read back: store %ld, raw %ld (expected %ld)\n", store.read, raw.read, count);
    status = 1;
  }

  const std::string pagesPath = dir + "/pages_v4.msgstore";
  {
    // Opened just to create the schema; the scope ends before FillConversation opens connections
    // of its own to the same file.
    imcore::SqliteMsgStore pages;
    if (!pages.Open("bench", pagesPath)) return 1;
  }
  FillConversation(pagesPath, imcore::kC2CSession, "peer", depthCount);
  // Both conversations share one table with the same times and rands, so type and sid alone tell
  // their rows apart.
  FillConversation(pagesPath, imcore::kGroupSession, "group", depthCount);
  {
    imcore::SqliteMsgStore pages;
    if (!pages.Open("bench", pagesPath)) return 1;
    std::printf("  pages of conversations of %ld messages:\n", depthCount);
    PrintDepths("one-to-one", pages, std::make_shared<imcore::SessionNode>("bench", imcore::kC2CSession, "peer"),
                depthCount, page);
    PrintDepths("group", pages, std::make_shared<imcore::SessionNode>("bench", imcore::kGroupSession, "group"),
                depthCount, page);
  }
  // With an error code remove_all reports a failure without throwing, and a folder that can't be
  // removed doesn't change the exit code.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}

}  // namespace msgstorebench

int main(int argc, char** argv) { return msgstorebench::Main(argc, argv); }
