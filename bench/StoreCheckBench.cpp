// What checking the message store costs when it opens: a store of
// `messages` messages (one conversation, the store's own schema and rows)
// is opened by the store, which reads its files as bytes first and then
// runs PRAGMA quick_check over every page, and the check alone is timed
// beside it. The floor is the least a check of every page can do: read the
// store file once from end to end (the page cache warm for both, as it is
// at a start that follows a run).
//   store_check_bench [messages (100000)] [data folder parent ($TMPDIR)]
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "platform/FileManager.h"
#include "platform/SqliteFiles.h"
#include "msg.pb.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void fail(const std::string& what) {
  std::printf("error: %s\n", what.c_str());
  std::exit(1);
}

// The store's rows written straight into its tables in one transaction:
// the bench times the check, not the writing.
void fill(const std::string& path, long messages) {
  {
    imcore::SqliteMsgStore schema;
    if (!schema.Open("bench", path)) fail("cannot make the store " + path);
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("cannot open " + path);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "INSERT INTO session (type, sid, msg_unread, active_time) VALUES (1, 'peer', 0, 0)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO message (type, sid, time, is_self, is_read, status, seq, rand, flag, content, "
                         "sender) VALUES (1, 'peer', ?, ?, 1, 2, ?, ?, 0, ?, ?)",
                         -1, &insert, nullptr) != SQLITE_OK) {
    fail(sqlite3_errmsg(db));
  }
  for (long n = 1; n <= messages; ++n) {
    imcore::pb::ElemValue value;
    auto* elem = value.add_elems();
    elem->set_type(1);
    elem->mutable_text()->set_text("message number " + std::to_string(n) + " of a long conversation of the bench");
    const std::string content = value.SerializeAsString();
    sqlite3_bind_int64(insert, 1, 1767225600 + n);
    sqlite3_bind_int(insert, 2, static_cast<int>(n % 2));
    sqlite3_bind_int64(insert, 3, n);
    sqlite3_bind_int64(insert, 4, n * 7919);
    sqlite3_bind_blob(insert, 5, content.data(), static_cast<int>(content.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, n % 2 ? "bench" : "peer", -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // As a clean stop leaves it: the store file alone holds everything.
  plat::sqlite_files::checkpoint(db);
  sqlite3_close(db);
}

// The floor: every byte of the file read once.
double readWhole(const std::string& path, uint64_t* bytes) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot read " + path);
  std::vector<char> buffer(1 << 16);
  uint64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<uint64_t>(n);
  ::close(fd);
  *bytes = total;
  return millisSince(start);
}

double quickCheckAlone(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("cannot open " + path);
  const auto start = Clock::now();
  const auto finding = plat::sqlite_files::quickCheckFailure(db);
  const double ms = millisSince(start);
  sqlite3_close(db);
  if (finding) fail("the store does not pass its check: " + *finding);
  return ms;
}

double storeOpen(const std::string& path) {
  const auto start = Clock::now();
  imcore::SqliteMsgStore store;
  if (!store.Open("bench", path)) fail("the store does not open " + path);
  return millisSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor("the store file read once from end to end (every page, as the check reads them)");
  const long messages = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::string parent = argc > 2 ? argv[2] : "";
  const std::string folder = plat::FileManager::createUniqueFolder(parent, "store-check-bench-");
  if (folder.empty()) fail("cannot make a folder");
  const std::string path = folder + "/bench_v4.msgstore";
  fill(path, messages);
  uint64_t bytes = 0;
  readWhole(path, &bytes);  // the page cache warm for every round
  std::vector<double> floors, checks, opens, bytesChecks;
  for (int round = 0; round < kRounds; ++round) {
    floors.push_back(readWhole(path, &bytes));
    checks.push_back(quickCheckAlone(path));
    opens.push_back(storeOpen(path));
    const auto start = Clock::now();
    if (plat::sqlite_files::damageBeforeOpen(path)) fail("the store's files read as damaged");
    bytesChecks.push_back(millisSince(start));
  }
  const double floor = *std::min_element(floors.begin(), floors.end());
  const double check = *std::min_element(checks.begin(), checks.end());
  const double open = *std::min_element(opens.begin(), opens.end());
  const double bytesCheck = *std::min_element(bytesChecks.begin(), bytesChecks.end());
  std::printf("store of %ld messages, %.1f MiB, best of %d rounds\n", messages, bytes / 1048576.0, kRounds);
  std::printf("  files read as bytes before the open   %8.3f ms\n", bytesCheck);
  std::printf("  PRAGMA quick_check                    %8.3f ms  ratio to the floor %6.2f\n", check,
              floor > 0 ? check / floor : 0.0);
  std::printf("  the store's whole open (with both)    %8.3f ms  ratio to the floor %6.2f\n", open,
              floor > 0 ? open / floor : 0.0);
  std::printf("  floor: the file read once             %8.3f ms\n", floor);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::printf("quick_check of %ld messages %.3f ms\n", messages, check);
  return 0;
}
