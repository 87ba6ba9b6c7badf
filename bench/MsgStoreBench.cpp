// The message store against raw SQLite: inserts messages through WriteMsg
// and pages back through them with ReadMsgs, then does the same rows and
// pages with statements prepared once on the same schema, committed as the
// store commits (one transaction per message), and prints both figures and
// their ratio.
//
//   msgstore_bench [messages (100000)] [page size (20)]
#include "platform/FileManager.h"
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "msg.pb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kBaseTime = 1767225600;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

std::string Content(const imcore::pb::Msg& record) {
  imcore::pb::ElemValue value;
  *value.mutable_elems() = record.elems();
  value.set_custom_int(record.custom_int());
  value.set_custom_data(record.custom_data());
  return value.SerializeAsString();
}

struct Figures {
  double writeMs = 0;
  double readMs = 0;
  long read = 0;
};

Figures RunStore(const std::string& path, long count, uint32_t page) {
  Figures figures;
  imcore::SqliteMsgStore store;
  if (!store.Open("bench", path)) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    exit(1);
  }
  auto session = std::make_shared<imcore::SessionNode>("bench", imcore::kC2CSession, "peer");
  auto start = Clock::now();
  for (long n = 1; n <= count; ++n) {
    const imcore::MsgNode node(Record(n), session);
    if (!store.WriteMsg(node)) {
      std::fprintf(stderr, "WriteMsg %ld failed\n", n);
      exit(1);
    }
  }
  figures.writeMs = MillisSince(start);

  start = Clock::now();
  std::shared_ptr<imcore::MsgNode> anchor;
  while (true) {
    std::vector<imcore::Msg> msgs;
    store.ReadMsgs(session, page, msgs, anchor.get(), true);
    if (msgs.empty()) break;
    figures.read += static_cast<long>(msgs.size());
    anchor = msgs.back().GetMsgNodePtr();
  }
  figures.readMs = MillisSince(start);
  return figures;
}

sqlite3_stmt* PrepareOnce(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "prepare failed: %s: %s\n", sql, sqlite3_errmsg(db));
    exit(1);
  }
  return stmt;
}

void StepDone(sqlite3* db, sqlite3_stmt* stmt) {
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db));
    exit(1);
  }
  sqlite3_reset(stmt);
}

Figures RunRaw(const std::string& path, long count, uint32_t page) {
  {
    // The same schema and journal mode, made by the store itself.
    imcore::SqliteMsgStore schema;
    if (!schema.Open("bench", path)) exit(1);
  }
  Figures figures;
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) exit(1);
  sqlite3_stmt* begin = PrepareOnce(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* commit = PrepareOnce(db, "COMMIT");
  sqlite3_stmt* session = PrepareOnce(
      db, "INSERT OR REPLACE INTO session(type, sid, msg_unread, active_time) values(?, ?, ?, ?)");
  sqlite3_stmt* message = PrepareOnce(
      db, "INSERT OR REPLACE INTO message(type, sid, time, is_self, is_read, status, seq, rand, flag, content, "
          "sender) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  sqlite3_stmt* select = PrepareOnce(
      db, "select time, is_self, is_read, status, seq, rand, flag, content, sender from message where type=? and "
          "sid=? and (time<? or (time=? and rand<?)) order by time desc, rand desc limit ?");

  auto start = Clock::now();
  for (long n = 1; n <= count; ++n) {
    const imcore::pb::Msg record = Record(n);
    StepDone(db, begin);
    sqlite3_bind_int(session, 1, imcore::kC2CSession);
    sqlite3_bind_text(session, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(session, 3, 0);
    sqlite3_bind_int64(session, 4, 0);
    StepDone(db, session);
    const std::string content = Content(record);
    sqlite3_bind_int(message, 1, imcore::kC2CSession);
    sqlite3_bind_text(message, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(message, 3, record.client_time());
    sqlite3_bind_int(message, 4, 0);
    sqlite3_bind_int(message, 5, 0);
    sqlite3_bind_int(message, 6, record.status());
    sqlite3_bind_int64(message, 7, static_cast<int64_t>(record.seq()));
    sqlite3_bind_int64(message, 8, static_cast<int64_t>(record.rand()));
    sqlite3_bind_int64(message, 9, 0);
    sqlite3_bind_blob(message, 10, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(message, 11, record.sender().data(), static_cast<int>(record.sender().size()),
                      SQLITE_TRANSIENT);
    StepDone(db, message);
    StepDone(db, commit);
  }
  figures.writeMs = MillisSince(start);

  start = Clock::now();
  int64_t time = 9223372036854775807LL;
  int64_t rand = 4294967295LL;
  while (true) {
    sqlite3_bind_int(select, 1, imcore::kC2CSession);
    sqlite3_bind_text(select, 2, "peer", 4, SQLITE_STATIC);
    sqlite3_bind_int64(select, 3, time);
    sqlite3_bind_int64(select, 4, time);
    sqlite3_bind_int64(select, 5, rand);
    sqlite3_bind_int64(select, 6, page);
    long rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      imcore::pb::Msg record;
      time = sqlite3_column_int64(select, 0);
      rand = sqlite3_column_int64(select, 5);
      record.set_client_time(time);
      record.set_server_time(time);
      record.set_is_self(sqlite3_column_int(select, 1) != 0);
      record.set_is_read(sqlite3_column_int(select, 2) != 0);
      record.set_status(sqlite3_column_int(select, 3));
      record.set_seq(static_cast<uint32_t>(sqlite3_column_int64(select, 4)));
      record.set_rand(static_cast<uint64_t>(rand));
      record.set_flag(static_cast<uint64_t>(sqlite3_column_int64(select, 6)));
      imcore::pb::ElemValue value;
      value.ParseFromArray(sqlite3_column_blob(select, 7), sqlite3_column_bytes(select, 7));
      *record.mutable_elems() = value.elems();
      record.set_sender(reinterpret_cast<const char*>(sqlite3_column_text(select, 8)),
                        static_cast<size_t>(sqlite3_column_bytes(select, 8)));
      ++rows;
    }
    sqlite3_reset(select);
    if (rows == 0) break;
    figures.read += rows;
  }
  figures.readMs = MillisSince(start);

  for (sqlite3_stmt* stmt : {begin, commit, session, message, select}) sqlite3_finalize(stmt);
  sqlite3_close(db);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  const uint32_t page = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 20;
  if (count <= 0 || page == 0) {
    std::fprintf(stderr, "usage: %s [messages] [page size]\n", argv[0]);
    return 2;
  }
  const std::string dir = plat::FileManager::createUniqueFolder("", "msgstore_bench_");
  if (dir.empty()) return 1;

  const Figures store = RunStore(dir + "/store_v4.msgstore", count, page);
  const Figures raw = RunRaw(dir + "/raw_v4.msgstore", count, page);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);

  std::printf("msgstore_bench: %ld messages, pages of %u, one transaction per message\n", count, page);
  std::printf("  %-28s %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "WriteMsg", store.writeMs, raw.writeMs,
              store.writeMs / raw.writeMs);
  std::printf("  %-28s %10.1f ms   raw SQLite %10.1f ms   ratio %.2f\n", "ReadMsgs", store.readMs, raw.readMs,
              store.readMs / raw.readMs);
  if (store.read != count || raw.read != count) {
    std::printf("  rows read back: store %ld, raw %ld (expected %ld)\n", store.read, raw.read, count);
    return 1;
  }
  return 0;
}
