// The writer that the interrupted-write tests kill: it loops over message,
// option and friend-list writes on a store and reports on stdout, one line
// each, every write that returned true. Modes:
//   loop [FIRST]    write until killed from outside, numbering the rounds
//                   from FIRST (1 when not given);
//   kill-in-msg N   kill itself inside the N-th message write, between its
//                   session row and its message row (a new conversation);
//   kill-in-friends N  kill itself inside the N-th friend-list write, after
//                   the old list was cleared.
// Lines: "M <n>" message n stored, "O <n>" option "opt_<n>" = "value <n>",
// "F <n>" friend list n stored, "BEGIN <kind> <n>" just before a write.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imkit/imcore/src/sqlite_store/SqliteMsgStore.h"
#include "../CrashWriterRecords.h"

namespace {

void Report(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

void DieNow() { kill(getpid(), SIGKILL); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string path = argv[1];
  const std::string mode = argv[2];
  const long target = argc > 3 ? std::atol(argv[3]) : 0;

  imcore::SqliteMsgStore store;
  if (!store.Open("alice", path)) return 1;
  auto peer = std::make_shared<imcore::SessionNode>("alice", imcore::kC2CSession, "bob");
  long current = 0;
  std::string stage;
  store.SetStageHookForTesting([&](const char* name) {
    if ((mode == "kill-in-msg" && std::strcmp(name, "WriteMsg") == 0 && current == target) ||
        (mode == "kill-in-friends" && std::strcmp(name, "WriteFriendList") == 0 && current == target)) {
      DieNow();
    }
  });

  const long first = mode == "loop" && target > 0 ? target : 1;
  for (long n = first;; ++n) {
    current = n;
    std::shared_ptr<imcore::SessionNode> session = peer;
    if (mode == "kill-in-msg" && n == target) {
      session = std::make_shared<imcore::SessionNode>("alice", imcore::kC2CSession, "newcomer");
    }
    imcore::MsgNode msg(imcore::testing::CrashWriterMessage(n), session);
    Report("BEGIN M " + std::to_string(n));
    if (store.WriteMsg(msg)) Report("M " + std::to_string(n));

    Report("BEGIN O " + std::to_string(n));
    if (store.WriteOption("opt_" + std::to_string(n), "value " + std::to_string(n))) {
      Report("O " + std::to_string(n));
    }

    Report("BEGIN F " + std::to_string(n));
    if (store.WriteFriendList(imcore::testing::CrashWriterFriends(n))) Report("F " + std::to_string(n));
    if (mode != "loop" && n > target + 1) return 4;  // the hook did not fire
  }
}
