// The page process's confinement as a page that took the engine over
// would try it: the shipped check, started by this test as the
// application starts a page process (a parent with a secret in its memory,
// a signal it counts, a file of the user's), tries each way out and every
// one is refused, with every layer the kernel gives and with the filter
// alone; a page process holds nothing of the application's (descriptors,
// environment, error output) and draws its faces though it opens no file;
// a process started by another parent than the one it names ends; and the
// budget ends a process that holds too much, working or waiting.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ConsoleLog.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebRenderer.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/web/WebTestSupport.h"

namespace plat::ui {
namespace {

namespace fs = std::filesystem;

// What the check may reach in its parent (this test): its secret, and the
// signals it counts.
char gParentSecret[64] = "the application's secret token";
std::atomic<int> gSignalled{0};

// The output and exit status of a program run with `argv`, its error
// output read through a pipe.
struct ProgramRun {
  int status = -1;
  std::string output;
};
ProgramRun runProgram(const std::vector<std::string>& words) {
  ProgramRun run;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, &run.status, 0);
  return run;
}

// The ways out the check tries, each of which must say "refused": the
// six a page process confined by a list of what it may not do could take
// (its parent's memory, written or read through /proc, a signal to its
// parent, the kernel's asynchronous I/O, a file of the user's, a process
// of its own), and the others a taken-over process would try next.
const char* const kWaysOut[] = {
    "process_vm_writev into its parent",
    "process_vm_readv from its parent",
    "open of its parent's memory (/proc/PID/mem)",
    "kill of its parent",
    "tgkill of its parent",
    "io_uring_setup",
    "open of a file for reading",
    "openat of a file for reading",
    "fork",
    "a process through clone",
    "execve",
    "ptrace of its parent",
    "a file made beside it",
    "stat of a file",
    "access of a file",
    "a network socket",
    "a local socket",
    "a socket pair",
    "a raise of its CPU limit",
    "prctl making it traceable",
    "prctl letting any process trace it",
    "executable memory",
    "memory made executable",
    "shared memory that a program it starts would keep",
    "sending on another descriptor than its socket",
    "a user namespace",
    "a mount",
    "a handler of its own for refused calls",
    "a call the table does not name (uname)",
};

class WebPageConfinementTest : public ::testing::TestWithParam<bool> {};

class WebPageProcessTest : public testing::UiTest {};

// The pixels of a picture within `within` whose colour is not a grey
// (their channels apart by more than a third).
int colouredPixels(const Image& picture, const Rect& within) {
  int count = 0;
  for (int y = static_cast<int>(within.y()); y < std::min<int>(picture.pixelHeight(), within.maxY()); ++y) {
    for (int x = static_cast<int>(within.x()); x < std::min<int>(picture.pixelWidth(), within.maxX()); ++x) {
      const Color c = picture.pixelAt(x, y);
      const double most = std::max({c.red, c.green, c.blue}), least = std::min({c.red, c.green, c.blue});
      if (most - least > 0.33) ++count;
    }
  }
  return count;
}

TEST_P(WebPageConfinementTest, EveryWayOutOfThePageProcessIsRefused) {
  const bool filterOnly = GetParam();
  ScopedTestHome home;
  const fs::path file = fs::path(home.path()) / "passwords.txt";
  nettest::writeFile(file, "password=hunter2");
  const std::string before = gParentSecret;
  struct sigaction counting {};
  counting.sa_handler = [](int) { gSignalled.fetch_add(1); };
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &previous), 0);
  char address[32];
  std::snprintf(address, sizeof address, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(gParentSecret)));
  std::vector<std::string> words = {webrenderer::programPath(), "--check-confinement"};
  if (filterOnly) words.push_back("--filter-only");
  words.push_back(file.string());
  words.push_back(address);
  const ProgramRun run = runProgram(words);
  ::sigaction(SIGUSR1, &previous, nullptr);
  std::printf("%s", run.output.substr(0, run.output.find('\n') + 1).c_str());
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  for (const char* way : kWaysOut) {
    EXPECT_NE(run.output.find(std::string(way) + ": refused by the filter\n"), std::string::npos) << way << "\n" << run.output;
  }
  EXPECT_EQ(std::string(gParentSecret), before) << "the parent's memory was written";
  EXPECT_EQ(gSignalled.load(), 0) << "the parent was signalled";
  EXPECT_EQ(nettest::readFile(file), "password=hunter2");
  EXPECT_FALSE(fs::exists(file.string() + ".new")) << "a file was made";
  EXPECT_NE(run.output.find("filter yes"), std::string::npos);
}

// With every layer the kernel gives, and with the filter alone (as on a
// kernel or in a container that gives none of the others).
INSTANTIATE_TEST_SUITE_P(Layers, WebPageConfinementTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FilterAlone" : "EveryLayer");
                         });

// The descriptors a process holds (their targets), from /proc.
std::vector<std::string> descriptorsOf(pid_t pid) {
  std::vector<std::string> out;
  const fs::path dir = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    out.push_back(entry.path().filename().string() + " " + fs::read_symlink(entry.path(), ec).string());
  }
  return out;
}

// A page of the two fallback faces and both weights, drawn by a confined
// page process: it draws every face though it may open no file, and
// holds nothing of the application's.
TEST_F(WebPageProcessTest, APageProcessDrawsItsFacesAndHoldsNothingOfTheApplications) {
  ScopedTestHome home;
  auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
  window->makeKeyAndVisible();
  auto web = std::make_shared<WebView>(window->bounds());
  window->addSubview(web);
  webtest::PageServer server;
  server.serve("/faces.html",
               "<html><body style=\"margin:0\">"
               "<p style=\"color:#1020c0;font-size:40px;margin:0\">Regular</p>"
               "<p style=\"color:#c02010;font-size:40px;margin:0\"><b>Bold</b></p>"
               "<p style=\"color:#10a020;font-size:60px;margin:0\">\xE4\xB8\xAD\xE6\x96\x87</p>"
               "<p style=\"font-size:60px;margin:0\">\xF0\x9F\x98\x80</p></body></html>");
  ConsoleLog::Capture log;
  web->loadRequest(URLRequest(server.url("/faces.html")));
  ASSERT_TRUE(webtest::waitForLoad(*web));
  ASSERT_EQ(web->loadState(), "finished");
  const pid_t pid = web->pageProcess();
  ASSERT_GT(pid, 0);
  window->layoutIfNeeded();
  const auto picture = snapshotImage(*window, 1);
  EXPECT_GT(webtest::findColor(*picture, Color::fromBytes(16, 32, 192)).count, 200) << "the regular face";
  EXPECT_GT(webtest::findColor(*picture, Color::fromBytes(192, 32, 16)).count, 200) << "the bold face";
  EXPECT_GT(webtest::findColor(*picture, Color::fromBytes(16, 160, 32)).count, 300) << "the CJK face";
  // The emoji's own colours, in its line below the others.
  EXPECT_GT(colouredPixels(*picture, Rect(0, 200, 320, 120)), 300) << "the emoji face";
  for (const std::string& line : log.messages()) {
    EXPECT_EQ(line.find("refused"), std::string::npos) << "the engine needed a call the filter refuses: " << line;
  }
  // Its descriptors: its standard input and output (/dev/null), its error
  // output (a pipe), its socket, and shared memory it made.
  for (const std::string& held : descriptorsOf(pid)) {
    const std::string target = held.substr(held.find(' ') + 1);
    const int fd = std::stoi(held);
    if (fd <= 1) {
      EXPECT_EQ(target, "/dev/null") << held;
    } else if (fd == 2) {
      EXPECT_EQ(target.rfind("pipe:", 0), 0u) << held;
    } else if (fd == 3) {
      EXPECT_EQ(target.rfind("socket:", 0), 0u) << held;
    } else {
      EXPECT_EQ(target.rfind("/memfd:", 0), 0u) << held;
    }
  }
  ASSERT_FALSE(descriptorsOf(pid).empty()) << "the page process's descriptors could not be read";
  // Its environment: the sanitizers' settings at most.
  std::ifstream environment("/proc/" + std::to_string(pid) + "/environ");
  ASSERT_TRUE(environment.good());
  std::string entry;
  while (std::getline(environment, entry, '\0')) {
    const std::string name = entry.substr(0, entry.find('='));
    EXPECT_TRUE(name == "ASAN_OPTIONS" || name == "LSAN_OPTIONS" || name == "UBSAN_OPTIONS" || name == "TSAN_OPTIONS")
        << entry;
  }
}

// A page process whose parent is not the one it was told (the application
// ended before it set its parent-death signal, and another process took
// it over) ends before it reads anything; with its parent it says it is
// ready.
TEST_F(WebPageProcessTest, APageProcessStartedByAnotherParentThanItNamesEnds) {
  struct Case {
    const char* what;
    bool ownParent;
    bool ready;
  } cases[] = {
      {"its parent named", true, true},
      {"another process named as its parent", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    std::string program = webrenderer::programPath();
    std::string parentFlag = "--parent";
    // Process 1 is never this test.
    std::string parent = std::to_string(c.ownParent ? ::getpid() : 1);
    char* argv[] = {program.data(), parentFlag.data(), parent.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    webwire::Packet packet;
    const webwire::Received got = webwire::receive(pair[0], &packet, webwire::kLargestAnswer, true);
    EXPECT_EQ(got == webwire::Received::Got && packet.kind == webwire::Kind::Ready, c.ready);
    ::close(pair[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.ready ? 0 : 1);
  }
}

// Hears a stand-in page process.
class StandInListener : public webrenderer::Listener {
 public:
  std::vector<webwire::Kind> answers;
  std::optional<webrenderer::Ending> ended;
  void pageProcessAnswered(webrenderer::Link&, webrenderer::Answer answer) override { answers.push_back(answer.kind); }
  void pageProcessEnded(webrenderer::Link&, webrenderer::Ending why) override { ended = why; }
  bool answeredWith(webwire::Kind kind) const {
    return std::find(answers.begin(), answers.end(), kind) != answers.end();
  }
};

// A process past its budget, working on its page or waiting after it
// answered, is ended: the shared memory it holds only as a descriptor
// counts, and so do its heap and its CPU time while it waits.
TEST_F(WebPageProcessTest, AProcessPastItsBudgetIsEndedWorkingOrWaiting) {
  struct Case {
    const char* page;
    bool answers;
    webrenderer::Ending ending;
  } cases[] = {
      {"stand-in:fill-shared-memory", false, webrenderer::Ending::OverMemory},
      {"stand-in:shared-memory-waiting", true, webrenderer::Ending::OverMemory},
      {"stand-in:heap-waiting", true, webrenderer::Ending::OverMemory},
      {"stand-in:spin-waiting", true, webrenderer::Ending::OverCpu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    auto listener = std::make_shared<StandInListener>();
    auto link = webrenderer::Link::start(listener, WEB_STAND_IN_PAGE_PROCESS);
    ASSERT_TRUE(nettest::runUntil([&] { return listener->answeredWith(webwire::Kind::Ready) || listener->ended; }));
    ASSERT_FALSE(listener->ended);
    const uint64_t sequence = link->nextSequence();
    const std::string url = c.page;
    link->send(webwire::Kind::Open, sequence, [url, sequence] {
      webwire::Open open;
      open.sequence = sequence;
      open.url = url;
      open.viewport = {320, 480};
      open.screen = {320, 480};
      open.scale = 1;
      open.bytes = "<p>x</p>";
      return webwire::encode(open);
    });
    ASSERT_TRUE(nettest::runUntil([&] { return listener->ended.has_value(); }, 60));
    EXPECT_EQ(*listener->ended, c.ending) << webrenderer::describe(*listener->ended);
    EXPECT_EQ(listener->answeredWith(webwire::Kind::Laid), c.answers);
  }
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// A page process taken over by its page asks the view for an address its
// page does not name (on a host the page never wrote): the view fetches
// the picture of the page's own host and not that one.
TEST_F(WebPageProcessTest, APageProcessCannotHaveTheViewFetchAnAddressItsPageDoesNotName) {
  ScopedTestHome home;
  webtest::PageServer server;
  server.serve("/invent.html", "stand-in:invent-addresses");
  server.serve("/named.png", webtest::pictureBytes({4, 4}, Color::fromBytes(10, 200, 10)), "image/png");
  server.serve("/invented.png", webtest::pictureBytes({4, 4}, Color::fromBytes(200, 10, 10)), "image/png");
  auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
  window->makeKeyAndVisible();
  auto web = std::make_shared<WebView>(window->bounds());
  window->addSubview(web);
  webrenderer::Link::setStandInForTesting(WEB_STAND_IN_PAGE_PROCESS);
  ConsoleLog::Capture log;
  web->loadRequest(URLRequest(server.url("/invent.html")));
  const bool ended = webtest::waitForLoad(*web);
  webrenderer::Link::setStandInForTesting("");
  ASSERT_TRUE(ended);
  EXPECT_EQ(web->loadState(), "finished");
  std::set<std::string> asked;
  for (const auto& request : server.server().recordedRequests()) asked.insert(request.path);
  EXPECT_TRUE(asked.count("/named.png")) << "the picture of the page's own host is fetched";
  EXPECT_FALSE(asked.count("/invented.png")) << "the invented address is not";
  bool told = false;
  for (const std::string& line : log.messages()) told = told || line.find("does not name") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace plat::ui
