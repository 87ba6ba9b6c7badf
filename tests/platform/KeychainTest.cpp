/*
 * Exercises the keychain through its file as well as its calls: result codes, what makes two items
 * the same, access groups, file modes, and recovery from a file that cannot be read. Each test
 * gets a home folder of its own, and the shared keychain keeps its file under it, so tests start
 * empty and do not see each other's items. Further `Keychain` objects opened on the same path play
 * the part of another process or of a restart. A table of broken file contents drives the recovery
 * test, where the report sink and the folder's listing show what became of the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/FileManager.h"
#include "platform/Keychain.h"
#include "platform/StorageTrouble.h"

namespace plat {
namespace {

class KeychainTest : public ::testing::Test {
 protected:
  // Overrides live in the shared settings and would outlast the test that made them, so they are
  // dropped after every test, including one that failed halfway.
  void TearDown() override { BuildSettings::shared().resetForTesting(); }
  // Service, account and access group stay at their defaults. Two markers therefore have the same
  // key and collide on `add`, whatever data they carry.
  static KeychainItem deviceMarker(const std::string& value) {
    KeychainItem item;
    item.generic = "mirandel_device_id_keychain_identifier";
    item.data = value;
    return item;
  }
  // Fields left unset do not narrow the search, so this matches on the generic attribute alone.
  static KeychainQuery byGeneric() {
    KeychainQuery query;
    query.generic = "mirandel_device_id_keychain_identifier";
    return query;
  }
  static KeychainQuery byAccount(const std::string& account) {
    KeychainQuery query;
    query.account = account;
    return query;
  }
  static unsigned modeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits and leaves the nine permission bits, for comparison with
    // values such as 0600.
    return st.st_mode & 0777;
  }
  // As a member it is in place before the test body runs and goes away after TearDown.
  ScopedTestHome home_;
};

TEST_F(KeychainTest, AddFindUpdateDeleteWithThePhonesResultCodes) {
  Keychain& keychain = Keychain::shared();
  KeychainItem found;
  EXPECT_EQ(keychain.find(byGeneric(), &found), KeychainStatus::itemNotFound);
  EXPECT_EQ(keychain.add(deviceMarker("ADID_1.0.0")), KeychainStatus::success);
  // The data differs, but it is not part of an item's key, so the add is refused and the first
  // value stays, as the find below shows.
  EXPECT_EQ(keychain.add(deviceMarker("other")), KeychainStatus::duplicateItem)
      << "same service, account and group";

  ASSERT_EQ(keychain.find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "ADID_1.0.0");
  EXPECT_EQ(found.account, "");
  // The item was added without a group; it comes back with the default one filled in.
  EXPECT_EQ(found.accessGroup, Keychain::defaultAccessGroup());

  KeychainUpdate changes;
  changes.data = "ADID_1.0.1";
  EXPECT_EQ(keychain.update(byGeneric(), changes), KeychainStatus::success);
  ASSERT_EQ(keychain.find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "ADID_1.0.1");

  EXPECT_EQ(keychain.update(byAccount("nobody"), changes), KeychainStatus::itemNotFound);
  // An update that changes nothing is an error of its own, reported even though the query matches
  // an item.
  EXPECT_EQ(keychain.update(byGeneric(), KeychainUpdate{}), KeychainStatus::param);
  EXPECT_EQ(keychain.remove(byGeneric()), KeychainStatus::success);
  EXPECT_EQ(keychain.remove(byGeneric()), KeychainStatus::itemNotFound);
  EXPECT_EQ(keychain.find(byGeneric()), KeychainStatus::itemNotFound);
}

TEST_F(KeychainTest, ItemsAreToldApartByServiceAccountAndGroup) {
  Keychain& keychain = Keychain::shared();
  KeychainItem current;
  current.account = "com.corvane.drxsdk.keychain0902.type.imei";
  current.data = "UUID-A||name=|version=10.3";
  KeychainItem older;
  older.account = "com.corvane.drxsdk.keychain.type.imei";
  older.data = "UUID-B";
  KeychainItem seed;
  seed.account = "bundleSeedID";
  // An empty service set on purpose, where the items above leave the field at its default.
  seed.service = "";
  ASSERT_EQ(keychain.add(current), KeychainStatus::success);
  ASSERT_EQ(keychain.add(older), KeychainStatus::success);
  ASSERT_EQ(keychain.add(seed), KeychainStatus::success);
  KeychainItem otherService = older;
  otherService.service = "another service";
  EXPECT_EQ(keychain.add(otherService), KeychainStatus::success) << "another service is another item";

  KeychainItem found;
  ASSERT_EQ(keychain.find(byAccount(older.account), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "UUID-B") << "the first match in the order of adding";
  // The account alone matches two items by now; adding the service narrows the query to the
  // second. Both carry the same data, so the service is what tells them apart.
  KeychainQuery exact = byAccount(older.account);
  exact.service = "another service";
  ASSERT_EQ(keychain.find(exact, &found), KeychainStatus::success);
  EXPECT_EQ(found.service, "another service");

  // The seed item tells the application's default group and its prefix.
  ASSERT_EQ(keychain.find(byAccount("bundleSeedID"), &found), KeychainStatus::success);
  EXPECT_EQ(found.accessGroup, "T4V0L3N8QZ.com.tavolen.student");
  // The prefix is what stands before the first dot, here the first ten characters of the group.
  EXPECT_EQ(found.accessGroup.substr(0, found.accessGroup.find('.')), "T4V0L3N8QZ");

  // Renaming an item onto another's key is refused and changes nothing.
  KeychainUpdate rename;
  rename.account = current.account;
  // The new account, joined with the default service and group, is exactly the key of `current`.
  // The finds that follow check both sides: `current` keeps its data and the old account can still
  // be found.
  EXPECT_EQ(keychain.update(byAccount(older.account), rename), KeychainStatus::duplicateItem);
  ASSERT_EQ(keychain.find(byAccount(current.account), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, current.data);
  EXPECT_EQ(keychain.find(byAccount(older.account)), KeychainStatus::success);
}

TEST_F(KeychainTest, AccessGroupsAreThoseTheApplicationMayUse) {
  Json::Value groups(Json::arrayValue);
  groups.append("T4V0L3N8QZ.shared");
  // The setting adds to the default group and does not replace it: the list names just the shared
  // group, yet the item without a group is accepted below.
  BuildSettings::shared().overrideForTesting("keychain.accessGroups", groups);
  Keychain& keychain = Keychain::shared();
  KeychainItem inShared;
  inShared.account = "ticket";
  inShared.accessGroup = "T4V0L3N8QZ.shared";
  inShared.data = "shared-ticket";
  KeychainItem inDefault = inShared;
  // An empty group means the default one, which makes this a different key from `inShared` despite
  // the same account.
  inDefault.accessGroup.clear();
  inDefault.data = "default-ticket";
  ASSERT_EQ(keychain.add(inShared), KeychainStatus::success);
  ASSERT_EQ(keychain.add(inDefault), KeychainStatus::success) << "same account, another group";

  KeychainQuery query = byAccount("ticket");
  query.accessGroup = "T4V0L3N8QZ.shared";
  KeychainItem found;
  ASSERT_EQ(keychain.find(query, &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "shared-ticket");
  query.accessGroup = Keychain::defaultAccessGroup();
  ASSERT_EQ(keychain.find(query, &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "default-ticket");

  KeychainItem foreign = inShared;
  foreign.accessGroup = "OTHERTEAM.com.example";
  // A group outside the permitted ones is refused by name. The find below gives the same code and
  // not itemNotFound, so a caller can tell a forbidden group from an empty one.
  EXPECT_EQ(keychain.add(foreign), KeychainStatus::missingEntitlement);
  query.accessGroup = "OTHERTEAM.com.example";
  EXPECT_EQ(keychain.find(query), KeychainStatus::missingEntitlement);
}

TEST_F(KeychainTest, ItemsSurviveReopeningAndAnyBytesRoundTrip) {
  const std::string path = Keychain::shared().filePath();
  {
    // The block ends this object before the file is opened again, so what `reopened` finds must
    // have come from disk.
    Keychain keychain(path);
    KeychainItem item;
    item.service = "服务";
    // The explicit lengths keep the NUL bytes; built from the bare literal, this account would end
    // after "acc". Bytes such as 0xff are not valid UTF-8 either, so a JSON file cannot hold them
    // as plain text.
    item.account = std::string("acc\0unt", 7);
    item.generic = std::string("\x01\xff\x00", 3);
    item.label = "label";
    item.description = "description";
    item.data = std::string("\xde\xad\x00\xbe\xef", 5);
    ASSERT_EQ(keychain.add(item), KeychainStatus::success);
  }
  Keychain reopened(path);
  KeychainQuery query;
  query.generic = std::string("\x01\xff\x00", 3);
  KeychainItem found;
  ASSERT_EQ(reopened.find(query, &found), KeychainStatus::success);
  EXPECT_EQ(found.service, "服务");
  EXPECT_EQ(found.account, std::string("acc\0unt", 7));
  EXPECT_EQ(found.label, "label");
  EXPECT_EQ(found.description, "description");
  EXPECT_EQ(found.data, std::string("\xde\xad\x00\xbe\xef", 5));
  EXPECT_EQ(Keychain::shared().find(query), KeychainStatus::success)
      << "the shared keychain reads the same file";
}

TEST_F(KeychainTest, FileAndFolderAreOnlyForTheOwnerAndHoldNoClearData) {
  KeychainItem item = deviceMarker("SECRET-TICKET-VALUE");
  ConsoleLog::Capture console;
  // With nothing masked, the modes seen are those the keychain asked for. A mask of 077 would turn
  // a careless 0666 into 0600 and let the check pass by accident.
  const mode_t previousMask = ::umask(0);  // the most permissive mask there is
  // The result is checked after the mask is restored: the mask belongs to the whole process, and a
  // failing ASSERT would leave the test with it still open.
  const KeychainStatus status = Keychain::shared().add(item);
  ::umask(previousMask);
  ASSERT_EQ(status, KeychainStatus::success);
  const std::string path = Keychain::shared().filePath();
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.substr(0, path.find_last_of('/'))), 0700u);
  const std::string content = *FileManager::contentsOfFile(path);
  EXPECT_EQ(content.find("SECRET-TICKET-VALUE"), std::string::npos);
  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
  }

  // A keychain file left readable by others is narrowed when next used.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(path.substr(0, path.find_last_of('/')).c_str(), 0755), 0);
  // A plain find is enough to narrow the file; it does not take a write.
  EXPECT_EQ(Keychain::shared().find(byGeneric()), KeychainStatus::success);
  EXPECT_EQ(modeOf(path), 0600u);
  KeychainUpdate changes;
  changes.data = "NEW";
  EXPECT_EQ(Keychain::shared().update(byGeneric(), changes), KeychainStatus::success);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.substr(0, path.find_last_of('/'))), 0700u);
}

// What a keychain has read is kept only while the file stays as it was:
// another keychain's change, a file written over in place, a file removed
// each show on the next call.
TEST_F(KeychainTest, AnotherWritersChangeShowsOnTheNextCall) {
  const std::string path = Keychain::shared().filePath();
  // A second object on the same path has its own memory of the file, so it stands in for another
  // writer.
  Keychain other(path);
  ASSERT_EQ(Keychain::shared().add(deviceMarker("first")), KeychainStatus::success);
  KeychainItem found;
  // This find makes the shared keychain read the file, so the later ones would return "first" if
  // it trusted what it holds.
  ASSERT_EQ(Keychain::shared().find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "first");
  KeychainUpdate changes;
  changes.data = "the second value";
  ASSERT_EQ(other.update(byGeneric(), changes), KeychainStatus::success);
  ASSERT_EQ(Keychain::shared().find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "the second value");
  ASSERT_EQ(other.remove(byGeneric()), KeychainStatus::success);
  EXPECT_EQ(Keychain::shared().find(byGeneric()), KeychainStatus::itemNotFound);

  ASSERT_EQ(other.add(deviceMarker("third")), KeychainStatus::success);
  ASSERT_EQ(Keychain::shared().find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "third");
  ASSERT_TRUE(FileManager::removeItem(path));
  // A missing file reads as a keychain without items, not as a failure.
  EXPECT_EQ(Keychain::shared().find(byGeneric()), KeychainStatus::itemNotFound);
}

// A keychain file that does not read as one: set aside beside itself with
// a line saying which and why, never written over, and the keychain goes
// on empty (new items are kept in a new file), saying it lost its file.
struct DamagedKeychainCase {
  const char* name;
  std::string content;  // the file's bytes
  const char* why;      // what the report line says
};

// KeychainTest is already a `testing::Test`, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DamagedKeychainTest : public KeychainTest, public ::testing::WithParamInterface<DamagedKeychainCase> {};

TEST_P(DamagedKeychainTest, IsSetAsideAndTheKeychainGoesOnEmpty) {
  const std::string path = Keychain::shared().filePath();
  // Creates the file and its folder, and has the shared keychain work with a good file before the
  // damage comes.
  ASSERT_EQ(Keychain::shared().add(deviceMarker("kept")), KeychainStatus::success);
  EXPECT_FALSE(Keychain::shared().damagedFileSetAside());
  const std::string& content = GetParam().content;
  // Written in place, as a damaged disk leaves it.
  {
    // The inner block closes the stream, so the bytes are on file before the keychain looks at it.
    std::ofstream inPlace(path, std::ios::binary | std::ios::trunc);
    inPlace << content;
  }
  std::vector<std::string> lines;
  // The sink holds a reference to the local `lines`. It is cleared right after the find, ahead of
  // any ASSERT that could leave the test, so that no later report writes to a dead vector.
  StorageTrouble::setReportSink([&lines](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(Keychain::shared().find(byGeneric()), KeychainStatus::itemNotFound);
  StorageTrouble::setReportSink({});
  EXPECT_TRUE(Keychain::shared().damagedFileSetAside());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(GetParam().why), std::string::npos) << lines[0];
  const auto names = FileManager::contentsOfDirectory(path.substr(0, path.find_last_of('/')));
  // One name means the damaged file was moved, not copied, and that the find made no new file; the
  // add further down does that.
  ASSERT_TRUE(names && names->size() == 1) << "the damaged file alone";
  const std::string aside = path.substr(0, path.find_last_of('/') + 1) + names->front();
  // `rfind` with position 0 tests for a prefix: the name must begin with the original path and
  // ".damaged-", while the rest is left open.
  EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
  EXPECT_EQ(*FileManager::contentsOfFile(aside), content) << "kept as it was";
  EXPECT_EQ(modeOf(aside), 0600u);
  ASSERT_EQ(Keychain::shared().add(deviceMarker("new")), KeychainStatus::success);
  KeychainItem found;
  // A fresh object reads from disk, which proves that the new item reached a new file and not just
  // the shared keychain's memory.
  ASSERT_EQ(Keychain(path).find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "new");
}

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The cases run through successive checks. Five million levels make 10,000,000 bytes, above 4 MiB
// (4,194,304), so size is the reason given and not depth; 600 levels take little over a kilobyte
// and reach the nesting bound. A file of zero bytes counts as damaged, unlike one that is absent.
INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedKeychainTest,
    ::testing::Values(DamagedKeychainCase{"truncated", "{ \"items\": [ ", "not JSON"},
                      DamagedKeychainCase{"empty", std::string(), "not JSON"},
                      DamagedKeychainCase{"garbage", "\x89\x01\xfe garbage \x00 bytes", "not JSON"},
                      DamagedKeychainCase{"aListForItsRoot", "[1, 2, 3]", "no list of items"},
                      DamagedKeychainCase{"itemsNotAList", R"({"version": 1, "items": {"a": 1}})", "no list of items"},
                      DamagedKeychainCase{"anItemNotADictionary", R"({"items": ["text"]})", "not a dictionary"},
                      DamagedKeychainCase{"aFieldOfTheWrongType", R"({"items": [{"service": 5}]})", "not Base64"},
                      DamagedKeychainCase{"tenMegabytesNested", nestedArrays(5'000'000), "larger than 4 MiB"},
                      DamagedKeychainCase{"nestedDeeperThanTheBound", R"({"items": )" + nestedArrays(600) + "}",
                                          "nested deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeychainTest, TheSharedKeychainFollowsTheDataFolder) {
  ASSERT_EQ(Keychain::shared().add(deviceMarker("outer")), KeychainStatus::success);
  {
    ScopedTestHome inner;
    // The same shared object must look at the new home's file at once and not answer from what it
    // read in the outer one.
    EXPECT_EQ(Keychain::shared().find(byGeneric()), KeychainStatus::itemNotFound);
    EXPECT_EQ(Keychain::shared().filePath(), inner.path() + "/Library/Keychains/keychain.json");
  }
  KeychainItem found;
  // With the inner home gone the path leads back to the outer file, whose item is untouched.
  ASSERT_EQ(Keychain::shared().find(byGeneric(), &found), KeychainStatus::success);
  EXPECT_EQ(found.data, "outer");
}

}  // namespace
}  // namespace plat
