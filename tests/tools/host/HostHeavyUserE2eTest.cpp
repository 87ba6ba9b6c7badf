// A heavy user's runs of the host: the seeded student signs in, opens the
// Messages tab and quits, and the program's standard output has carried
// its own lines alone (the window's tree and the answers), the
// kits having written theirs to their log files; then the student's store
// gains 10,000 conversations and the program starts again on the same
// data folder: the stored sign-in opens the store at the launch, the
// Messages tab lists the stored conversations, the newest on top, and the
// kits' logs gained no line for each conversation.
#include <fstream>
#include <regex>

#include "tests/imkit/imcore/src/sqlite_store/StoredConversations.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostheavyusere2etest {

namespace fs = std::filesystem;

constexpr const char* kUid = "100001";  // the seeded student
constexpr const char* kPhone = "13800000001";
constexpr uint64_t kTinyId = 1100001;
constexpr const char* kMessagesTab = "news_v2";

// A kit's log line ("[26-12-31 17:04:58][INFO][file:line][function][tag]...")
// or the system console's ("2027-01-01 01:04:58.213962+0800 tavolen[1:2] ...").
bool isKitLine(const std::string& line) {
  static const std::regex kit(R"(^\[[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9:]+\]\[)");
  static const std::regex console(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+[+-][0-9]{4} tavolen\[)");
  return std::regex_search(line, kit) || std::regex_search(line, console);
}

// The lines of the kits' log files under the data folder's caches.
size_t kitLogLines(const fs::path& data) {
  size_t lines = 0;
  std::error_code ec;
  for (const auto& file : fs::recursive_directory_iterator(data / "Library" / "Caches", ec)) {
    const std::string name = file.path().filename().string();
    if (!file.is_regular_file(ec) || (name.rfind("sdk.log", 0) != 0 && name.rfind("vossa_", 0) != 0)) continue;
    std::ifstream in(file.path());
    std::string line;
    while (std::getline(in, line)) ++lines;
  }
  return lines;
}

// The bytes of the kits' log files under the data folder's caches.
uintmax_t kitLogBytes(const fs::path& data) {
  uintmax_t bytes = 0;
  std::error_code ec;
  for (const auto& file : fs::recursive_directory_iterator(data / "Library" / "Caches", ec)) {
    const std::string name = file.path().filename().string();
    if (file.is_regular_file(ec) && (name.rfind("sdk.log", 0) == 0 || name.rfind("vossa_", 0) == 0)) {
      bytes += file.file_size(ec);
    }
  }
  return bytes;
}

TEST(HostHeavyUserE2eTest, TheOutputIsTheHostsOwnAndAStoreOfTenThousandConversationsIsListedAfterAStart) {
  hoste2e::SetInFolder servers("heavy-user-e2e");
  ASSERT_NE(servers.base, 0) << servers.error;
  const fs::path& folder = servers.folder;
  const fs::path data = folder / "data";
  {
    hoste2e::HostProcess first;
    hoste2e::startSignedIn(first, servers.set, folder, servers.base, kPhone, kTinyId);
    if (HasFatalFailure()) return;
    ASSERT_EQ(first.command(std::string("tap ") + kMessagesTab), "ok");
    ASSERT_EQ(hoste2e::waitShown(first, "Speaking Club"), "ok") << "the IM kit has signed in and listed the group";
    ASSERT_EQ(first.command("quit"), "ok");
    EXPECT_EQ(first.waitForExit(), 0);
    const std::vector<std::string> lines = first.lines();
    size_t answers = 0;
    for (const std::string& line : lines) {
      EXPECT_FALSE(isKitLine(line)) << line;
      answers += line == "ok" ? 1 : 0;
    }
    EXPECT_GT(answers, 5u);
    EXPECT_GT(kitLogBytes(data), 10000u) << "the kits' lines are in their log files";
  }

  // The student's store as a heavy user's, newest beyond the seed's.
  storefill::Conversations fill;
  fill.count = 10000;
  fill.newestTime = 1900000000;
  std::string error;
  ASSERT_TRUE(storefill::FillConversations((data / "Library" / "Caches" / (std::string(kUid) + "_v4.msgstore")).string(),
                                           kUid, fill, &error))
      << error;
  const size_t linesBefore = kitLogLines(data);
  hoste2e::HostProcess second;
  ASSERT_TRUE(second.start({TAVOLEN_PROGRAM, "--data", data.string(), "--server-set", "local", "--port-base",
                            std::to_string(servers.base), "--snapshot", (folder / "shots2").string()}));
  ASSERT_EQ(hoste2e::waitShown(second, kMessagesTab), "ok");
  ASSERT_EQ(second.command(std::string("tap ") + kMessagesTab), "ok");
  // The newest conversation's last message, the user's own reply.
  EXPECT_EQ(hoste2e::waitShown(second, "Reply 2 of " + storefill::PeerOf(fill, 0)), "ok");
  EXPECT_EQ(hoste2e::waitShown(second, "Reply 2 of " + storefill::PeerOf(fill, 1)), "ok");
  ASSERT_EQ(second.command("snapshot heavy-messages"), "ok");
  ASSERT_EQ(second.command("quit"), "ok");
  EXPECT_EQ(second.waitForExit(), 0);
  for (const std::string& line : second.lines()) EXPECT_FALSE(isKitLine(line)) << line;
  // The start, its load and the list of 10,000 conversations logged no line
  // for each of them.
  EXPECT_LT(kitLogLines(data) - linesBefore, fill.count / 10);
}

}  // namespace hostheavyusere2etest
