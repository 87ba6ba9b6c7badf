// Interrupted writes: a separate writer process is killed outright while it
// writes, and what a reopen finds is checked.
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "CrashWriterRecords.h"
#include "StoreTestSupport.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/session/SessionNode.h"

extern char** environ;

namespace imcore::testing {
namespace {

struct WriterRun {
  std::vector<std::string> lines;
  bool killed = false;  // ended by SIGKILL
};

// When the test kills the writer: after that many reported writes, or after
// a delay on the real clock from its start (the moment is the point: the
// operating system's kill lands wherever the writer happens to be).
struct KillPolicy {
  size_t afterReports = 0;
  std::optional<std::chrono::microseconds> afterDelay;
  // The delay counts from the writer's first line (its store is open)
  // rather than from its start.
  bool fromFirstLine = false;
};

// Every run ends within this, killed if need be. A writer flushes to disk
// at every commit, up to some hundreds of times a run: a disk kept busy by
// other writers makes that tens of seconds.
constexpr std::chrono::seconds kWriterRunLimit{60};

// Runs the writer and reads its reports until its end, killing it as the
// policy says (never, with neither set: the writer ends by itself).
WriterRun RunWriter(const std::string& path, const std::string& mode, long target, KillPolicy policy) {
  WriterRun run;
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string targetText = std::to_string(target);
  char* args[] = {const_cast<char*>(SQLITE_STORE_CRASH_WRITER), const_cast<char*>(path.c_str()),
                  const_cast<char*>(mode.c_str()), const_cast<char*>(targetText.c_str()), nullptr};
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, SQLITE_STORE_CRASH_WRITER, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    ADD_FAILURE() << "spawn " << SQLITE_STORE_CRASH_WRITER;
    return run;
  }
  std::string pending;
  size_t reports = 0;
  bool sentKill = false;
  std::optional<std::chrono::steady_clock::time_point> firstLine;
  const auto killNow = [&] {
    if (!sentKill) kill(pid, SIGKILL);
    sentKill = true;
  };
  char buffer[4096];
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (!sentKill && now - start >= kWriterRunLimit) {
      ADD_FAILURE() << "the writer did not end within " << kWriterRunLimit.count() << " s";
      killNow();
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(start + kWriterRunLimit - now);
    if (policy.afterDelay && !sentKill && (!policy.fromFirstLine || firstLine)) {
      const auto due = (policy.fromFirstLine ? *firstLine : start) + *policy.afterDelay;
      if (now >= due) {
        killNow();
      } else {
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(due - now));
      }
    }
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!firstLine) firstLine = std::chrono::steady_clock::now();
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      run.lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      if (run.lines.back().rfind("BEGIN", 0) != 0) ++reports;
    }
    if (policy.afterReports > 0 && reports >= policy.afterReports) killNow();
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return run;
}

// The numbers of the lines "<prefix> <n>".
std::vector<long> Numbers(const WriterRun& run, const std::string& prefix) {
  std::vector<long> out;
  for (const std::string& line : run.lines) {
    if (line.rfind(prefix + " ", 0) == 0) out.push_back(std::stol(line.substr(prefix.size() + 1)));
  }
  return out;
}

std::set<std::string> FriendRows(const std::string& path) {
  std::set<std::string> ids;
  for (const auto& row : QueryFile(path, "select identifier from friend")) ids.insert(row[0]);
  return ids;
}

std::set<std::string> FriendRowsOf(long n) {
  std::set<std::string> ids;
  for (const std::string& id : CrashWriterFriends(n)) ids.insert("t:" + HexOf(id));
  return ids;
}

class SqliteMsgStoreCrashTest : public StoreTest {
 protected:
  // What every run must leave: a sound file, every reported write whole, and
  // no trace of a write that was cut off.
  void CheckReopen(const std::string& path, const WriterRun& run) {
    EXPECT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
    SqliteMsgStore store;
    ASSERT_TRUE(store.Open("alice", path));

    auto bob = std::make_shared<SessionNode>("alice", kC2CSession, "bob");
    std::vector<Msg> msgs;
    ASSERT_TRUE(store.ReadMsgs(bob, 1000000, msgs, nullptr, true));
    std::map<uint64_t, Msg> byRand;
    for (const Msg& msg : msgs) byRand.emplace(msg.rand(), msg);
    const std::vector<long> begun = Numbers(run, "BEGIN M");
    for (long n : Numbers(run, "M")) {
      ASSERT_EQ(byRand.count(n), 1u) << "message " << n;
      const pb::Msg expected = CrashWriterMessage(n);
      const pb::Msg node = byRand[n].GetMsgNode()->Snapshot();
      EXPECT_EQ(node.client_time(), expected.client_time());
      ASSERT_EQ(node.elems_size(), 1);
      EXPECT_EQ(node.elems(0).text().text(), expected.elems(0).text().text());
    }
    // Nothing stored that was never begun; at most the one in flight beyond
    // the reported ones.
    for (const auto& [rand, msg] : byRand) {
      EXPECT_LE(static_cast<long>(rand), begun.empty() ? 0 : begun.back());
    }
    for (long n : Numbers(run, "O")) {
      std::string value;
      ASSERT_TRUE(store.ReadOption("opt_" + std::to_string(n), value));
      EXPECT_EQ(value, "value " + std::to_string(n));
    }
    // The friend list is one whole list: the last reported, or the one in
    // flight when it committed just before the kill.
    const std::vector<long> friendsDone = Numbers(run, "F");
    const std::vector<long> friendsBegun = Numbers(run, "BEGIN F");
    const auto rows = FriendRows(path);
    if (friendsBegun.empty()) {
      EXPECT_TRUE(rows.empty());
    } else {
      const long last = friendsDone.empty() ? 0 : friendsDone.back();
      const bool lastWhole = last > 0 ? rows == FriendRowsOf(last) : rows.empty();
      EXPECT_TRUE(lastWhole || rows == FriendRowsOf(friendsBegun.back())) << rows.size() << " friend rows";
    }
    // Every session row has its messages.
    EXPECT_EQ(QueryText(path, "select count(*) from session where not exists (select 1 from message where "
                              "message.type = session.type and message.sid = session.sid)"),
              "0");
  }
};

TEST_F(SqliteMsgStoreCrashTest, KilledAtRandomMoments) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<size_t> reports(1, 300);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string path = dir_ + "/random_" + std::to_string(round) + "_v4.msgstore";
    const WriterRun run = RunWriter(
        path, "loop", 0, {.afterReports = reports(random), .afterDelay = std::nullopt, .fromFirstLine = false});
    ASSERT_TRUE(run.killed);
    ASSERT_FALSE(Numbers(run, "BEGIN M").empty());
    CheckReopen(path, run);
  }
}

// One store file, killed a hundred times at random moments of its writer's
// life (opening included): after each kill the file opens cleanly and holds
// every message and option whose write had answered true, in any round so
// far, whole.
TEST_F(SqliteMsgStoreCrashTest, HundredKillsLoseNothingAcknowledged) {
  const std::string path = dir_ + "/kills_v4.msgstore";
  std::mt19937 random(20261216);
  // Every other round is killed within 100 ms of the writer's start (it
  // needs some 50 ms to start and open the file, more on a busy machine:
  // these kills land before the open or inside it), the others within 30 ms
  // of its first line, among the writes (a few milliseconds each).
  std::uniform_int_distribution<int> startDelayUs(0, 100000);
  std::uniform_int_distribution<int> writeDelayUs(0, 30000);
  int roundsThatWrote = 0;
  std::set<long> messages;
  std::set<long> options;
  long next = 1;
  for (int round = 0; round < 100; ++round) {
    const bool amongWrites = round % 2 == 1;
    const std::chrono::microseconds delay(amongWrites ? writeDelayUs(random) : startDelayUs(random));
    SCOPED_TRACE(::testing::Message() << "round " << round << ", kill " << delay.count() << " us after "
                                      << (amongWrites ? "the first line" : "the start"));
    const WriterRun run =
        RunWriter(path, "loop", next, {.afterReports = 0, .afterDelay = delay, .fromFirstLine = amongWrites});
    ASSERT_TRUE(run.killed);
    for (long n : Numbers(run, "M")) messages.insert(n);
    for (long n : Numbers(run, "O")) options.insert(n);
    const std::vector<long> begun = Numbers(run, "BEGIN M");
    if (!begun.empty()) {
      next = begun.back() + 1;
      ++roundsThatWrote;
    }

    if (std::filesystem::exists(path)) {
      ASSERT_EQ(QueryText(path, "PRAGMA integrity_check"), "ok");
    } else {
      // Killed before its first open: nothing can have been acknowledged.
      ASSERT_TRUE(messages.empty() && options.empty());
    }
    SqliteMsgStore store;
    ASSERT_TRUE(store.Open("alice", path));
    auto bob = std::make_shared<SessionNode>("alice", kC2CSession, "bob");
    std::vector<Msg> msgs;
    ASSERT_TRUE(store.ReadMsgs(bob, 1000000, msgs, nullptr, true));
    std::map<uint64_t, pb::Msg> stored;
    for (const Msg& msg : msgs) stored.emplace(msg.rand(), msg.GetMsgNode()->Snapshot());
    for (long n : messages) {
      const auto found = stored.find(static_cast<uint64_t>(n));
      ASSERT_NE(found, stored.end()) << "acknowledged message " << n << " is gone";
      ASSERT_EQ(found->second.elems_size(), 1);
      EXPECT_EQ(found->second.elems(0).text().text(), CrashWriterMessage(n).elems(0).text().text());
    }
    for (long n : options) {
      std::string value;
      ASSERT_TRUE(store.ReadOption("opt_" + std::to_string(n), value)) << "option " << n;
      EXPECT_EQ(value, "value " + std::to_string(n));
    }
  }
  RecordProperty("acknowledged_messages", static_cast<int>(messages.size()));
  RecordProperty("rounds_that_wrote", roundsThatWrote);
  // The moments were spread: half the kills at least came among the writes.
  EXPECT_GE(roundsThatWrote, 50);
  EXPECT_FALSE(messages.empty());
}

TEST_F(SqliteMsgStoreCrashTest, KilledBetweenSessionRowAndMessageRow) {
  const std::string path = dir_ + "/in_msg_v4.msgstore";
  const WriterRun run = RunWriter(path, "kill-in-msg", 5, {});
  ASSERT_TRUE(run.killed);
  EXPECT_EQ(Numbers(run, "BEGIN M").back(), 5);
  EXPECT_EQ(Numbers(run, "M").back(), 4);
  CheckReopen(path, run);
  EXPECT_EQ(QueryText(path, "select count(*) from session where sid='newcomer'"), "0");
  EXPECT_EQ(QueryText(path, "select count(*) from message where rand=5"), "0");
}

TEST_F(SqliteMsgStoreCrashTest, KilledBetweenTheStagesOfTheFriendList) {
  const std::string path = dir_ + "/in_friends_v4.msgstore";
  const WriterRun run = RunWriter(path, "kill-in-friends", 4, {});
  ASSERT_TRUE(run.killed);
  EXPECT_EQ(Numbers(run, "F").back(), 3);
  CheckReopen(path, run);
  EXPECT_EQ(FriendRows(path), FriendRowsOf(3));
}

}  // namespace
}  // namespace imcore::testing
