// The program on a sick disk, each time on a data folder that a host made
// and signed in: damaged settings, keychain and stores are set aside with
// one line and the program goes on without them (telling the person what
// was lost); a second program on the folder is refused and the first goes
// on; a read-only folder ends the start before a window; a start leaves
// nothing readable by others, also in a folder an earlier build made wide;
// links left in the place of a log or the picture cache get nothing; and
// a disk that fills fails what it refused up to the screen, says so once,
// and loses nothing once it has room again.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <sqlite3.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/BuildSettings.h"
#include "platform/FileManager.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/tools/host/HostE2eSupport.h"

#ifndef HOST_TEST_DISK_LAYER
#error "HOST_TEST_DISK_LAYER names the tests' file layer"
#endif

namespace hostsickdisk {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr const char* kUid = "100001";
constexpr uint64_t kTinyId = 1100001;
constexpr const char* kTeacher = "200001";
constexpr const char* kElsewhere = "signed in on another device";
constexpr const char* kSignInLost = "The sign-in kept on this device could not be read";
constexpr const char* kHistoryLost = "The chat history on this device could not be read";
constexpr const char* kStorageFull = "This device's storage is full";
constexpr const char* kFailedMark = "image=\"tips_message_failed\"";
// The settings key of the recent list's rows, before the user id.
constexpr const char* kRecentRows = "RECENT_DATA_UID";

// ---- Files of a data folder ----

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void zeroBytes(const fs::path& path, std::streamoff at, size_t count) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(at);
  const std::string zeros(count, '\0');
  file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

fs::path settingsFile(const fs::path& data) {
  return data / "Library/Preferences" /
         (plat::BuildSettings::shared().string("bundle.CFBundleIdentifier") + ".json");
}
fs::path keychainFile(const fs::path& data) { return data / "Library/Keychains/keychain.json"; }
fs::path messageStore(const fs::path& data) { return data / "Library/Caches" / (std::string(kUid) + "_v4.msgstore"); }

// The files beside `path` whose names start with its name and `tail`.
std::vector<fs::path> besides(const fs::path& path, const std::string& tail) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), ec)) {
    if (entry.path().filename().string().rfind(path.filename().string() + tail, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// One text of a query on the store file (and its log, if any).
std::string query(const fs::path& store, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      answer = text ? text : "";
    } else {
      answer = std::string("error: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

// The stored content's test for `text` (compared as bytes).
std::string holding(const std::string& text) { return "instr(content, CAST('" + text + "' AS BLOB)) > 0"; }

// The messages of the store whose text (in the stored content) holds `text`.
int storedWith(const fs::path& store, const std::string& text) {
  return std::atoi(query(store, "SELECT count(*) FROM message WHERE " + holding(text)).c_str());
}

// Every line of the host's standard error that holds `text`.
size_t errorLinesWith(hoste2e::HostProcess& host, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : host.errorLines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// ---- The hosts ----

std::vector<std::string> hostArgs(const fs::path& folder, uint16_t base) {
  return {TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local", "--port-base",
          std::to_string(base), "--snapshot", (folder / "shots").string()};
}

// The program on `folder`, against the local server set at `base`, its
// standard error kept.
void start(hoste2e::HostProcess& host, const fs::path& folder, uint16_t base,
           const std::vector<std::string>& environment = {}) {
  ASSERT_TRUE(host.start(hostArgs(folder, base), environment, true));
}

// Until the host shows the home tab signed in.
void waitForHome(hoste2e::HostProcess& host) {
  std::string tree;
  ASSERT_TRUE(hoste2e::treeShows(host, "top screen BQHomeAndHotViewController\n", &tree)) << tree;
}

// Opens the chat with the teacher from the messages tab, its text field
// focused.
void openChat(hoste2e::HostProcess& host) {
  ASSERT_NO_FATAL_FAILURE(waitForHome(host));
  ASSERT_EQ(host.command("tap news_v2"), "ok");
  ASSERT_EQ(host.command(std::string("chat ") + kTeacher), "ok");
  ASSERT_EQ(host.command("focus"), "ok");
}

// Sends `text` in the open chat.
void send(hoste2e::HostProcess& host, const std::string& text) {
  ASSERT_EQ(host.command("type " + text), "ok");
  ASSERT_EQ(host.command("return"), "ok");
  ASSERT_EQ(host.command("wait " + text), "ok");
}

// How many failed marks the chat shows (a hidden one is not shown).
size_t failedShown(const std::string& tree) {
  size_t n = 0;
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    n += line.find(kFailedMark) != std::string::npos && line.find("ImageView") == std::string::npos &&
                 line.find(" hidden ") == std::string::npos
             ? 1
             : 0;
  }
  return n;
}

// Whether a progress overlay shows (a hidden one stays in the tree).
bool progressShown(const std::string& tree) {
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("ProgressHUD ") != std::string::npos && line.find(" hidden ") == std::string::npos) return true;
  }
  return false;
}

void quit(hoste2e::HostProcess& host) {
  ASSERT_EQ(host.command("quit"), "ok");
  EXPECT_EQ(host.waitForExit(), 0);
}

// The signed-in folders the cases start from, made once a test program:
// the seeded student signed in, three texts sent to the teacher; one left
// by a quit, one by a kill after two more texts (its store's last writes
// in its log). Their server set runs as long as the program.
struct Folders {
  fs::path root;
  host::LocalServerSet set;
  uint16_t base = 0;
  fs::path quitFolder;
  fs::path killedFolder;
  std::string error;
};

Folders& folders() {
  static Folders* made = [] {
    auto* f = new Folders();
    f->root = fs::temp_directory_path() / ("tavolen-sick-disk-" + std::to_string(getpid()));
    fs::remove_all(f->root);
    fs::create_directories(f->root);
    f->base = hoste2e::startOnFreePortBase(f->set, (f->root / "servers").string(), &f->error);
    if (f->base == 0) return f;
    f->quitFolder = f->root / "quit";
    f->killedFolder = f->root / "killed";
    [&] {
      hoste2e::HostProcess first;
      ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(first, f->set, f->quitFolder, f->base, kPhone, kTinyId));
      ASSERT_NO_FATAL_FAILURE(openChat(first));
      for (const char* text : {"first text", "second text", "third text"}) ASSERT_NO_FATAL_FAILURE(send(first, text));
      std::string tree;
      ASSERT_TRUE(hoste2e::until([&] { return storedWith(messageStore(f->quitFolder / "data"), "third text") == 1; }));
      ASSERT_NO_FATAL_FAILURE(quit(first));
      fs::copy(f->quitFolder, f->killedFolder, fs::copy_options::recursive);
      hoste2e::HostProcess second;
      ASSERT_NO_FATAL_FAILURE(start(second, f->killedFolder, f->base));
      ASSERT_NO_FATAL_FAILURE(openChat(second));
      for (const char* text : {"fourth text", "fifth text"}) ASSERT_NO_FATAL_FAILURE(send(second, text));
      ASSERT_TRUE(hoste2e::until([&] { return storedWith(messageStore(f->killedFolder / "data"), "fifth text") == 1; }));
      ASSERT_TRUE(second.sendSignal(SIGKILL));
      EXPECT_EQ(second.waitForExit(), 128 + SIGKILL);
    }();
    if (::testing::Test::HasFailure()) f->error = "the signed-in folders could not be made";
    return f;
  }();
  return *made;
}

// A copy of one of the folders for a case of its own.
fs::path copyOf(const fs::path& from, const std::string& name) {
  const fs::path to = folders().root / name;
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(from / "data", to / "data", fs::copy_options::recursive);
  return to;
}

class SickDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(folders().base, 0) << folders().error;
    ASSERT_TRUE(folders().error.empty()) << folders().error;
  }
};

// ---- A clean quit ----

// After a clean quit the store file alone holds every message: its log is
// folded into it, and the store copied without its log reads them all.
TEST_F(SickDiskTest, AfterACleanQuitTheStoreFileAloneHoldsEveryMessage) {
  const fs::path store = messageStore(folders().quitFolder / "data");
  const fs::path log = store.string() + "-wal";
  EXPECT_TRUE(!fs::exists(log) || fs::file_size(log) == 0);
  const fs::path alone = folders().root / "alone_v4.msgstore";
  fs::remove(alone);
  fs::copy_file(store, alone);
  for (const char* text : {"first text", "second text", "third text"}) EXPECT_EQ(storedWith(alone, text), 1) << text;
  EXPECT_EQ(query(alone, "PRAGMA integrity_check"), "ok");
}

// ---- Damaged settings ----

struct SettingsCase {
  const char* name;
  std::function<std::string(const std::string& sound)> damaged;
  const char* why;
};

// A copy of the signed-in folder whose file `file` (of its data folder)
// holds what the case makes of it; what it holds.
std::string damagedCopy(const char* kind, const SettingsCase& c, const std::function<fs::path(const fs::path&)>& file,
                        fs::path* folder, fs::path* damaged) {
  *folder = copyOf(folders().quitFolder, std::string(kind) + c.name);
  *damaged = file(*folder / "data");
  const std::string bytes = c.damaged(readAll(*damaged));
  writeAll(*damaged, bytes);
  return bytes;
}

// The one copy of `file` set aside beside it holds `bytes`.
void keptAside(const fs::path& file, const std::string& bytes) {
  const auto aside = besides(file, ".damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readAll(aside[0]), bytes);
}

class DamagedSettingsTest : public SickDiskTest, public ::testing::WithParamInterface<SettingsCase> {};

// The application goes on as without the file (a new phone's first start)
// and says nothing false; the file stays beside, as it was.
TEST_P(DamagedSettingsTest, AreSetAsideWithOneLineAndTheProgramStartsAsNew) {
  fs::path folder;
  fs::path file;
  const std::string bytes = damagedCopy("settings-", GetParam(), settingsFile, &folder, &file);
  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base));
  std::string tree;
  EXPECT_TRUE(hoste2e::treeShows(host, "LoginMainViewController", &tree)) << "signed out, as a new phone";
  ASSERT_NO_FATAL_FAILURE(quit(host));
  EXPECT_EQ(tree.find(kElsewhere), std::string::npos);
  ASSERT_EQ(errorLinesWith(host, "damaged file " + file.string()), 1u);
  EXPECT_EQ(errorLinesWith(host, std::string("(") + GetParam().why + ") set aside as " + file.filename().string() +
                                     ".damaged-"),
            1u);
  ASSERT_NO_FATAL_FAILURE(keptAside(file, bytes));
  EXPECT_TRUE(plat::json::parse(readAll(file))) << "a new settings file";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedSettingsTest,
    ::testing::Values(
        SettingsCase{"truncated", [](const std::string& s) { return s.substr(0, 40); }, "not JSON"},
        SettingsCase{"halfCut", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "not JSON"},
        SettingsCase{"garbage", [](const std::string& s) { return std::string(s.size(), '\x9c'); }, "not JSON"},
        SettingsCase{"aListForItsRoot", [](const std::string&) { return std::string(R"(["BQSTART", "1"])"); },
                     "its top level is not an object"},
        SettingsCase{"valuesAList", [](const std::string&) { return std::string(R"({"values": ["BQSTART", "1"]})"); },
                     "\"values\" is not an object"},
        SettingsCase{"valuesOfTheWrongTypes",
                     [](const std::string&) { return std::string(R"({"values": {}, "dates": {"BQSTART": "1"}})"); },
                     "the date of \"BQSTART\" is not a number"},
        SettingsCase{"tenMegabytesNested",
                     [](const std::string&) { return std::string(5'000'000, '[') + std::string(5'000'000, ']'); },
                     "nested deeper than 512 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A damaged keychain ----

class DamagedKeychainTest : public SickDiskTest, public ::testing::WithParamInterface<SettingsCase> {};

// The sign-in's secrets went with the keychain: the person is told so and
// signs in again, not told that another device signed in; no start hangs.
TEST_P(DamagedKeychainTest, SignsThePersonOutSayingTheSignInWasLost) {
  fs::path folder;
  fs::path file;
  const std::string bytes = damagedCopy("keychain-", GetParam(), keychainFile, &folder, &file);
  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base));
  std::string tree;
  EXPECT_TRUE(hoste2e::treeShows(host, kSignInLost, &tree));
  EXPECT_EQ(tree.find(kElsewhere), std::string::npos) << tree;
  ASSERT_EQ(host.command("tap OK"), "ok");
  EXPECT_TRUE(hoste2e::treeShows(host, "Choose how to sign in", &tree));
  // A harness's stop ends it as a quit does.
  ASSERT_TRUE(host.sendSignal(SIGTERM));
  EXPECT_EQ(host.waitForExit(), 0);
  EXPECT_EQ(errorLinesWith(host, "damaged file " + file.string() + " (" + GetParam().why), 1u);
  ASSERT_NO_FATAL_FAILURE(keptAside(file, bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedKeychainTest,
    ::testing::Values(
        SettingsCase{"truncated", [](const std::string& s) { return s.substr(0, 40); }, "not JSON"},
        SettingsCase{"halfCut", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "not JSON"},
        SettingsCase{"garbage", [](const std::string& s) { return std::string(s.size(), '\x9c'); }, "not JSON"},
        SettingsCase{"aListForItsRoot", [](const std::string&) { return std::string("[1, 2, 3]"); }, "no list of items"},
        SettingsCase{"tenMegabytesNested",
                     [](const std::string&) { return std::string(5'000'000, '[') + std::string(5'000'000, ']'); },
                     "larger than 4 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A damaged message store ----

struct StoreCase {
  const char* name;
  bool killed;  // from the folder a kill left (the store's last writes in its log)
  std::function<void(const fs::path& store)> damage;
  const char* why;
  bool storeFile;  // the store file set aside (else its log alone)
};

class DamagedMessageStoreTest : public SickDiskTest, public ::testing::WithParamInterface<StoreCase> {};

// Set aside as the store that does not open is (…_v4.backup_<time>, its
// log and index with it), the person told the history here could not be
// read, and a new store that reads whole takes its place: nothing is
// written into the damaged one.
TEST_P(DamagedMessageStoreTest, IsSetAsideAndThePersonIsToldTheHistoryWasLost) {
  const StoreCase& c = GetParam();
  const fs::path folder = copyOf(c.killed ? folders().killedFolder : folders().quitFolder, std::string("store-") + c.name);
  const fs::path store = messageStore(folder / "data");
  c.damage(store);
  const std::string damagedFile = readAll(c.storeFile ? store : fs::path(store.string() + "-wal"));
  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base));
  std::string tree;
  EXPECT_TRUE(hoste2e::treeShows(host, kHistoryLost, &tree));
  ASSERT_EQ(host.command("tap OK"), "ok");
  ASSERT_NO_FATAL_FAILURE(quit(host));
  EXPECT_EQ(errorLinesWith(host, "message store " + store.string() + " does not read (" + c.why), 1u);
  const fs::path aside = store.parent_path() / (std::string(kUid) + "_v4.backup_");
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(store.parent_path())) {
    if (entry.path().filename().string().rfind(aside.filename().string(), 0) == 0) kept.push_back(entry.path());
  }
  std::sort(kept.begin(), kept.end());
  ASSERT_FALSE(kept.empty());
  // The store file kept as it was, or (its log alone damaged) the log.
  const std::string keptTail = c.storeFile ? "" : "-wal";
  const auto keptFile = std::find_if(kept.begin(), kept.end(), [&](const fs::path& p) {
    const std::string name = p.filename().string();
    const bool side = name.size() > 4 && (name.substr(name.size() - 4) == "-wal" || name.substr(name.size() - 4) == "-shm");
    return keptTail.empty() ? !side : name.size() > 4 && name.substr(name.size() - 4) == keptTail;
  });
  ASSERT_NE(keptFile, kept.end());
  EXPECT_EQ(readAll(*keptFile), damagedFile) << "kept as it was: " << *keptFile;
  EXPECT_EQ(query(store, "PRAGMA integrity_check"), "ok") << "the store in its place reads whole";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedMessageStoreTest,
    ::testing::Values(
        StoreCase{"aPageZeroed", false, [](const fs::path& s) { zeroBytes(s, 4096 * 2, 4096); }, "PRAGMA quick_check",
                  true},
        StoreCase{"cutInHalfWhileItsLogExists", true,
                  [](const fs::path& s) { fs::resize_file(s, fs::file_size(s) / 2); }, "the store file is cut off",
                  true},
        StoreCase{"truncatedWhileItsLogHeldTheMessages", true, [](const fs::path& s) { fs::resize_file(s, 0); },
                  "the store file is empty", true},
        StoreCase{"itsLogDamaged", true,
                  [](const fs::path& s) {
                    const fs::path log = s.string() + "-wal";
                    const auto frames = (fs::file_size(log) - 32) / (24 + 4096);
                    zeroBytes(log, static_cast<std::streamoff>(32 + (frames / 2) * (24 + 4096) + 24), 4096);
                  },
                  "a frame of its write-ahead log is damaged", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A damaged store of the host's own local server set ----

// A folder signed in against the host's own server set (on ports the
// system chooses), left by a quit: its store in the data folder.
const fs::path& ownSetFolder() {
  static const fs::path made = [] {
    const fs::path folder = folders().root / "own-set";
    fs::remove_all(folder);
    hoste2e::skipIntroduction(folder / "data");
    hoste2e::HostProcess host;
    EXPECT_TRUE(host.start(hostArgs(folder, 0), {}, true));
    hoste2e::signInByPhone(host, kPhone, [&host] { return hoste2e::printedSmsCode(host, kPhone); });
    EXPECT_NO_FATAL_FAILURE(waitForHome(host));
    EXPECT_NO_FATAL_FAILURE(quit(host));
    return folder;
  }();
  return made;
}

struct ServerStoreCase {
  const char* name;
  std::function<void(const fs::path& store)> damage;
  const char* why;
};

class DamagedServerStoreTest : public SickDiskTest, public ::testing::WithParamInterface<ServerStoreCase> {};

// Set aside beside itself with its log and index and one line; the set
// starts on a new store, seeded again, and the program goes on with it
// (no busy dialog of a half-read store).
TEST_P(DamagedServerStoreTest, IsSetAsideAndTheSetStartsOnANewOne) {
  const fs::path& made = ownSetFolder();
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the folder could not be made";
  const fs::path folder = copyOf(made, std::string("server-store-") + GetParam().name);
  const fs::path store = folder / "data/LocalServers/appserver.sqlite";
  ASSERT_TRUE(fs::exists(store));
  GetParam().damage(store);
  const std::string damaged = readAll(store);
  hoste2e::HostProcess host;
  ASSERT_TRUE(host.start(hostArgs(folder, 0), {}, true));
  EXPECT_NE(host.waitForErrorLine("damaged file " + store.string() + " (" + GetParam().why), "");
  EXPECT_NE(host.waitForErrorLine("local server set: application server"), "") << "the set runs";
  std::string tree;
  EXPECT_TRUE(hoste2e::treeShows(host, "root screen BQTabBarController", &tree));
  EXPECT_EQ(tree.find("系统繁忙"), std::string::npos) << "no busy dialog";
  ASSERT_NO_FATAL_FAILURE(quit(host));
  ASSERT_NO_FATAL_FAILURE(keptAside(store, damaged));
  EXPECT_EQ(query(store, "PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedServerStoreTest,
    ::testing::Values(ServerStoreCase{"truncatedToZero", [](const fs::path& s) { fs::resize_file(s, 0); },
                                      "the store file is empty"},
                      ServerStoreCase{"aPageZeroed", [](const fs::path& s) { zeroBytes(s, 4096 * 5, 4096); },
                                      "PRAGMA quick_check"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The response cache across starts ----

// The files of the response cache's folder.
size_t cachedFiles(const fs::path& data) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(data / "Documents/mirandel/Data", ec); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

// Each start of the host's own set takes ports of its own (the answers'
// addresses change with them): the answers kept for the ports of earlier
// starts are removed, so the folder does not grow with every start.
TEST_F(SickDiskTest, StartsOnOtherPortsDoNotGrowTheResponseCache) {
  const fs::path& made = ownSetFolder();
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the folder could not be made";
  const fs::path folder = copyOf(made, "cache-growth");
  std::vector<size_t> counts;
  for (int run = 0; run < 3; ++run) {
    hoste2e::HostProcess host;
    ASSERT_TRUE(host.start(hostArgs(folder, 0), {}, true));
    ASSERT_NO_FATAL_FAILURE(waitForHome(host));
    // The home tab's lists are in once its teachers show.
    ASSERT_EQ(hoste2e::waitShown(host, "Daniel Brooks"), "ok");
    ASSERT_NO_FATAL_FAILURE(quit(host));
    counts.push_back(cachedFiles(folder / "data"));
  }
  const fs::path probe = folder / "data/Documents/mirandel/Data";
  if (!plat::FileManager::setTag(probe.string(), "probe", "1")) GTEST_SKIP() << "this file system keeps no tags";
  EXPECT_GT(counts[0], 0u);
  EXPECT_EQ(counts[1], counts[0]);
  EXPECT_EQ(counts[2], counts[0]);
}

// ---- A second host ----

// A second program on a folder in use exits at once with one line naming
// the folder and the holder, having touched nothing; the first goes on.
TEST_F(SickDiskTest, ASecondProgramOnTheFolderIsRefusedAndTheFirstGoesOn) {
  const fs::path folder = copyOf(folders().quitFolder, "two-hosts");
  hoste2e::HostProcess first;
  ASSERT_NO_FATAL_FAILURE(start(first, folder, folders().base));
  ASSERT_NO_FATAL_FAILURE(waitForHome(first));
  const fs::path secondShots = folders().root / "two-hosts-second-shots";
  hoste2e::HostProcess second;
  std::vector<std::string> args = hostArgs(folder, folders().base);
  args.back() = secondShots.string();
  ASSERT_TRUE(second.start(args, {}, true));
  EXPECT_EQ(second.waitForExit(), 1);
  const auto lines = second.errorLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "tavolen: data folder " + (folder / "data").string() + " is in use by process " +
                          std::to_string(first.pid()));
  EXPECT_TRUE(second.lines().empty()) << "no window";
  EXPECT_FALSE(fs::exists(secondShots)) << "nothing made";
  ASSERT_NO_FATAL_FAILURE(openChat(first));
  ASSERT_NO_FATAL_FAILURE(send(first, "still the only one"));
  ASSERT_TRUE(hoste2e::until([&] { return storedWith(messageStore(folder / "data"), "still the only one") == 1; }));
  ASSERT_NO_FATAL_FAILURE(quit(first));
}

// ---- Where the test may mount a small file system ----

// A small tmpfs at `at`, for the test's life; false where the test may not
// mount one (then the tests' own file layer stands in).
class Mount {
 public:
  bool mount(const fs::path& at, const std::string& options) {
    fs::create_directories(at);
    if (::mount("tavolen-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return false;
    at_ = at;
    return true;
  }
  bool readOnly() {
    return ::mount("tavolen-test", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }
  ~Mount() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
  }

 private:
  fs::path at_;
};

// The tests' own file layer over a folder: its room shared with the host.
class DiskLayer {
 public:
  static constexpr int64_t kUnlimited = -1;
  static constexpr int64_t kReadOnly = -2;
  explicit DiskLayer(const fs::path& folder) : control_(folder.string() + ".room"), folder_(folder) {
    set(kUnlimited);
  }
  void set(int64_t room) {
    std::fstream file(control_, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) file.open(control_, std::ios::binary | std::ios::out | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(&room), sizeof room);
  }
  std::vector<std::string> environment() const {
    return {std::string("LD_PRELOAD=") + HOST_TEST_DISK_LAYER, "TAVOLEN_TEST_DISK_FOLDER=" + folder_.string(),
            "TAVOLEN_TEST_DISK_CONTROL=" + control_};
  }

 private:
  std::string control_;
  fs::path folder_;
};

enum class Disk { kMounted, kFileLayer };
std::string diskName(const ::testing::TestParamInfo<Disk>& info) {
  return info.param == Disk::kMounted ? "mounted" : "fileLayer";
}

// ---- A read-only folder ----

class ReadOnlyFolderTest : public SickDiskTest, public ::testing::WithParamInterface<Disk> {};

TEST_P(ReadOnlyFolderTest, EndsTheStartBeforeAWindowWithOneLine) {
  const fs::path folder = folders().root / (GetParam() == Disk::kMounted ? "read-only-mounted" : "read-only-layer");
  fs::remove_all(folder);
  Mount mount;
  std::unique_ptr<DiskLayer> layer;
  if (GetParam() == Disk::kMounted) {
    if (!mount.mount(folder / "data", "size=30m,mode=0700")) GTEST_SKIP() << "this test may not mount a file system";
    fs::copy(folders().quitFolder / "data", folder / "data", fs::copy_options::recursive);
    ASSERT_TRUE(mount.readOnly());
  } else {
    fs::create_directories(folder);
    fs::copy(folders().quitFolder / "data", folder / "data", fs::copy_options::recursive);
    layer = std::make_unique<DiskLayer>(folder / "data");
    layer->set(DiskLayer::kReadOnly);
  }
  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base, layer ? layer->environment() : std::vector<std::string>{}));
  EXPECT_EQ(host.waitForExit(), 1);
  const auto lines = host.errorLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "tavolen: data folder " + (folder / "data").string() + " cannot be written: Read-only file system");
  EXPECT_TRUE(host.lines().empty()) << "no window";
}

INSTANTIATE_TEST_SUITE_P(Disks, ReadOnlyFolderTest, ::testing::Values(Disk::kMounted, Disk::kFileLayer), diskName);

// ---- Modes ----

// Everything below `data` that others may read, enter or write.
std::vector<std::string> openToOthers(const fs::path& data) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    if ((st.st_mode & 077) != 0) found.push_back(it->path().string());
  }
  struct stat st;
  if (::stat(data.c_str(), &st) == 0 && (st.st_mode & 077) != 0) found.push_back(data.string());
  return found;
}

// A start under the usual umask leaves nothing that others may read (the
// folders the host made in the signed-in runs), and a folder an earlier
// build made readable by others is narrowed at its next start.
TEST_F(SickDiskTest, NothingInTheFolderIsReadableByOthersAlsoInAnEarlierBuildsFolder) {
  EXPECT_EQ(openToOthers(folders().quitFolder / "data"), std::vector<std::string>{});
  const fs::path folder = copyOf(folders().quitFolder, "earlier-build");
  for (auto it = fs::recursive_directory_iterator(folder / "data"); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_symlink()) ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
  }
  ::chmod((folder / "data").c_str(), 0755);
  ASSERT_FALSE(openToOthers(folder / "data").empty());
  const mode_t previous = ::umask(022);
  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base));
  ::umask(previous);
  ASSERT_NO_FATAL_FAILURE(openChat(host));
  ASSERT_NO_FATAL_FAILURE(send(host, "a private text"));
  ASSERT_NO_FATAL_FAILURE(quit(host));
  EXPECT_EQ(openToOthers(folder / "data"), std::vector<std::string>{});
}

// ---- Links in the place of a log and of the picture cache ----

// Nothing the host writes goes through them: the logs' links lead to files
// that stay empty, the picture cache becomes a folder of its own and the
// folder its link led to stays empty.
TEST_F(SickDiskTest, LinksInThePlaceOfALogAndThePictureCacheGetNothing) {
  const fs::path folder = copyOf(folders().quitFolder, "links");
  const fs::path caches = folder / "data/Library/Caches";
  const fs::path outside = folders().root / "links-outside";
  fs::remove_all(outside);
  fs::create_directories(outside / "pictures");
  // The logs this start may write: those there and this hour's and the
  // next's (named by the local hour and day).
  std::vector<std::string> logs;
  for (const auto& entry : fs::directory_iterator(caches)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("sdk.log.", 0) == 0 || name.rfind("vossa_", 0) == 0) logs.push_back(name);
  }
  // The host's zone may be the machine's, UTC or the device's (UTC+8).
  const std::time_t now = std::time(nullptr);
  for (const std::time_t when : {now, now + 3600}) {
    std::tm local{};
    std::tm utc{};
    std::tm east{};
    const std::time_t eastWhen = when + 8 * 3600;
    localtime_r(&when, &local);
    gmtime_r(&when, &utc);
    gmtime_r(&eastWhen, &east);
    for (const std::tm* t : {&local, &utc, &east}) {
      char hourly[64];
      char daily[64];
      std::strftime(hourly, sizeof hourly, "sdk.log.%y-%m-%d_%H:00:00", t);
      std::strftime(daily, sizeof daily, "vossa_%Y%m%d.log", t);
      logs.push_back(hourly);
      logs.push_back(daily);
    }
  }
  std::sort(logs.begin(), logs.end());
  logs.erase(std::unique(logs.begin(), logs.end()), logs.end());
  for (size_t i = 0; i < logs.size(); ++i) {
    const fs::path target = outside / ("log-" + std::to_string(i));
    writeAll(target, "");
    fs::remove(caches / logs[i]);
    fs::create_symlink(target, caches / logs[i]);
  }
  fs::remove_all(caches / "ImageCache");
  fs::create_symlink(outside / "pictures", caches / "ImageCache");

  hoste2e::HostProcess host;
  ASSERT_NO_FATAL_FAILURE(start(host, folder, folders().base));
  ASSERT_NO_FATAL_FAILURE(waitForHome(host));
  // The home tab's pictures are cached once they are shown.
  EXPECT_TRUE(hoste2e::until([&] {
    std::error_code ec;
    return fs::is_directory(caches / "ImageCache", ec) && !fs::is_symlink(caches / "ImageCache", ec) &&
           !fs::is_empty(caches / "ImageCache", ec);
  }));
  ASSERT_NO_FATAL_FAILURE(quit(host));
  EXPECT_TRUE(fs::is_empty(outside / "pictures"));
  for (size_t i = 0; i < logs.size(); ++i) {
    EXPECT_EQ(fs::file_size(outside / ("log-" + std::to_string(i))), 0u) << logs[i];
  }
}

// ---- A disk that fills ----

class FullDiskTest : public ::testing::TestWithParam<Disk> {};

// The host signed in on a disk that then fills: a text the store refused
// is shown failed (never sent) and a purchase is neither completed nor
// charged, the person is told once and standard error has one line; once
// the disk has room again nothing that was there is lost, what was refused
// is kept (the failed texts) and the next writes succeed without a
// restart (a purchase, credited once); after a new start the failed texts
// show failed and the chat's resend sends them.
TEST_P(FullDiskTest, FailsWhatItRefusedUpToTheScreenAndLosesNothingOnceThereIsRoom) {
  const fs::path root = fs::temp_directory_path() /
                        ("tavolen-full-disk-" + diskName({GetParam(), 0}) + "-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  Mount mount;
  std::unique_ptr<DiskLayer> layer;
  fs::path disk = root / "disk";
  if (GetParam() == Disk::kMounted) {
    if (!mount.mount(disk, "size=30m,mode=0700")) GTEST_SKIP() << "this test may not mount a file system";
  } else {
    fs::create_directories(disk);
    layer = std::make_unique<DiskLayer>(disk);
  }
  const std::vector<std::string> environment = layer ? layer->environment() : std::vector<std::string>{};
  // The server set keeps its store on the same disk.
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (disk / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  const fs::path folder = disk / "host";
  const fs::path filler = disk / "filler";
  auto fill = [&] {
    if (layer) {
      layer->set(0);
      return;
    }
    // Every block the file system has left, a megabyte at a time, then
    // the last pages one by one.
    const int fd = ::open(filler.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    off_t at = 0;
    for (off_t chunk = 1 << 20; chunk >= 4096;) {
      if (::posix_fallocate(fd, at, chunk) == 0) {
        at += chunk;
      } else {
        chunk = chunk == 4096 ? 0 : 4096;
      }
    }
    ::close(fd);
    struct statvfs space;
    ASSERT_EQ(::statvfs(disk.c_str(), &space), 0);
    ASSERT_EQ(space.f_bavail, 0u);
  };
  auto room = [&] {
    if (layer) {
      layer->set(DiskLayer::kUnlimited);
    } else {
      fs::remove(filler);
    }
  };
  const int64_t openingFen = set.moneyService()->ledger().balance(kUid).available;

  hoste2e::skipIntroduction(folder / "data");
  hoste2e::HostProcess host;
  // The pictures on the disk that fills too (where it is a file system of
  // its own, they are not).
  std::vector<std::string> args = hostArgs(folder, base);
  args.back() = ((layer ? disk : root) / "shots").string();
  ASSERT_TRUE(host.start(args, environment, true));
  ASSERT_NO_FATAL_FAILURE(hoste2e::signInByPhone(host, set, kPhone, kTinyId));
  ASSERT_NO_FATAL_FAILURE(openChat(host));
  ASSERT_NO_FATAL_FAILURE(send(host, "before the disk filled"));
  const fs::path store = messageStore(folder / "data");
  ASSERT_TRUE(hoste2e::until([&] { return storedWith(store, "before the disk filled") == 1; }));

  ASSERT_NO_FATAL_FAILURE(fill());
  // Texts sent on the full disk: each is stored and sent, or shown failed
  // and unsent (SQLite may still write into room its log already holds);
  // on the tests' own file layer every write is refused, so all fail.
  const std::vector<std::string> typed = {"while full one", "while full two", "while full three"};
  // The first refused write tells the person, over whatever is in front.
  std::string tree;
  ASSERT_EQ(host.command("type " + typed[0]), "ok");
  ASSERT_EQ(host.command("return"), "ok");
  EXPECT_TRUE(hoste2e::treeShows(host, kStorageFull, &tree));
  ASSERT_EQ(host.command("tap OK"), "ok");
  ASSERT_EQ(host.command("wait " + typed[0]), "ok");
  for (size_t i = 1; i < typed.size(); ++i) ASSERT_NO_FATAL_FAILURE(send(host, typed[i]));
  // Until every text has ended: stored (sent) or shown failed.
  std::vector<std::string> refused;
  EXPECT_TRUE(hoste2e::until([&] {
    tree = hoste2e::dumpOf(host.command("tree"));
    refused.clear();
    for (const std::string& text : typed) {
      if (storedWith(store, text) == 0) refused.push_back(text);
    }
    return failedShown(tree) == refused.size();
  })) << failedShown(tree) << " shown failed, " << refused.size() << " not stored\n" << tree;
  if (layer) EXPECT_EQ(refused.size(), typed.size());
  EXPECT_EQ(tree.find(kStorageFull), std::string::npos) << "told once";

  // A purchase: the store cannot record it, so it takes nothing.
  const size_t verifications = hoste2e::requestsTo(set, "/liveapi/bank/applePay/verifyReceipt");
  ASSERT_EQ(host.command("screen wallet"), "ok");
  ASSERT_EQ(host.command("tapbutton Recharge"), "ok");
  ASSERT_EQ(hoste2e::waitShown(host, "60 coins"), "ok");
  ASSERT_EQ(host.command("tap 60 coins"), "ok");
  EXPECT_TRUE(hoste2e::until([&] {
    tree = hoste2e::dumpOf(host.command("tree"));
    return !tree.empty() && !progressShown(tree);
  })) << "the purchase ended";
  EXPECT_EQ(tree.find("Purchase complete"), std::string::npos);
  EXPECT_EQ(tree.find("Confirm purchase"), std::string::npos) << "nothing asked: nothing could be recorded";
  EXPECT_EQ(tree.find(kStorageFull), std::string::npos) << "told once";
  EXPECT_EQ(errorLinesWith(host, "storage full: cannot write "), 1u);

  // Room again: the next writes succeed without a restart.
  room();
  ASSERT_EQ(host.command("tap 60 coins"), "ok");
  ASSERT_EQ(hoste2e::waitShown(host, "Buy"), "ok");
  ASSERT_EQ(host.command("tap Buy"), "ok");
  ASSERT_EQ(hoste2e::waitShown(host, "Purchase complete"), "ok");
  ASSERT_EQ(host.command("tap OK"), "ok");
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi/bank/applePay/verifyReceipt"), verifications + 1)
      << "only the purchase made with room";
  ASSERT_NO_FATAL_FAILURE(quit(host));
  EXPECT_EQ(errorLinesWith(host, "storage full: cannot write "), 1u) << "one line in all";
  EXPECT_EQ(errorLinesWith(host, "cannot write"), 1u) << "and no other refusal's";
  EXPECT_EQ(set.moneyService()->ledger().balance(kUid).available, openingFen + 6000) << "credited once";
  // Kept at the stop: every text (the refused ones failed), the settings
  // as they were (signed in) with what was changed once there was room.
  EXPECT_EQ(storedWith(store, "before the disk filled"), 1);
  for (const std::string& text : typed) EXPECT_EQ(storedWith(store, text), 1) << text;
  for (const std::string& text : refused) {
    EXPECT_EQ(query(store, "SELECT status FROM message WHERE " + holding(text)), "3") << text << ": failed";
  }
  const auto settings = plat::json::parse(readAll(settingsFile(folder / "data")));
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["values"]["BQSTART"].asString(), "1");
  EXPECT_TRUE((*settings)["values"].isMember(std::string(kRecentRows) + kUid)) << "the recent list as it was";
  EXPECT_TRUE((*settings)["values"].isMember("APPLEID")) << "the purchase made with room";
  EXPECT_EQ(query(store, "PRAGMA integrity_check"), "ok");

  // The next start shows the refused ones failed once the IM kit signed
  // in again (new tickets), and the chat's resend sends them.
  hoste2e::setTestLimit(hoste2e::kTestLimit);
  const auto tickets = set.imServer().issuedExchange(kTinyId);
  ASSERT_TRUE(tickets);
  hoste2e::HostProcess again;
  args.back() = ((layer ? disk : root) / "shots-again").string();
  ASSERT_TRUE(again.start(args, environment, true));
  ASSERT_NO_FATAL_FAILURE(waitForHome(again));
  ASSERT_TRUE(hoste2e::until([&] {
    const auto now = set.imServer().issuedExchange(kTinyId);
    return now && now->tgt != tickets->tgt;
  }));
  ASSERT_EQ(again.command("tap news_v2"), "ok");
  ASSERT_EQ(again.command(std::string("chat ") + kTeacher), "ok");
  // The chat's own rows, once its history is in: the refused ones failed.
  ASSERT_TRUE(hoste2e::until([&] {
    const std::string t = hoste2e::dumpOf(again.command("tree"));
    if (!t.empty()) tree = t;
    return failedShown(tree) == refused.size() && tree.find("text=\"" + typed.back() + "\"") != std::string::npos;
  })) << failedShown(tree) << " shown failed\n" << tree;
  if (!refused.empty()) {
    // The chat's resend of one of them sends it: the server has it and the
    // store holds it sent.
    const size_t requests = set.imServer().requests().size();
    ASSERT_EQ(again.command("tap tips_message_failed"), "ok");
    ASSERT_EQ(hoste2e::waitShown(again, "Send again"), "ok");
    ASSERT_EQ(again.command("tap Send again"), "ok");
    auto sentAgain = [&] {
      int n = 0;
      for (const std::string& text : refused) {
        n += std::atoi(query(store, "SELECT count(*) FROM message WHERE status = 2 AND " + holding(text)).c_str());
      }
      return n;
    };
    EXPECT_TRUE(hoste2e::until([&] { return sentAgain() == 1; })) << "one text sent again";
    EXPECT_GT(set.imServer().requests().size(), requests);
  }
  ASSERT_NO_FATAL_FAILURE(quit(again));
  EXPECT_EQ(query(store, "PRAGMA integrity_check"), "ok");
  set.stop();
  if (!::testing::Test::HasFailure() && std::getenv("TAVOLEN_KEEP_E2E") == nullptr) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest, ::testing::Values(Disk::kMounted, Disk::kFileLayer), diskName);

}  // namespace hostsickdisk
