// Pictures, voice clips and files between two kits, as between two
// devices: the loopback IM access point and big-data server in this
// process, alice and bob in kit processes of their own. The access point
// hands out the big-data server's keys and addresses through
// "IMBDH.GetKeyAndIp"; the server's download form listens on a free port,
// which the kits' server set names, as the local server set does. Every
// wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "imkit/imcore/src/UserImp.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "testnet/bdhserver/BdhServer.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/bdh/layerFileTransaction/JpegFixtures.h"
#include "tests/imkit/interface/source/e2e/KitProcess.h"
#include "tests/testnet/bdhserver/PngPicture.h"

namespace kitpicture {

using kitpeer::Fields;
using kitpeer::KitProcess;

// The signatures, the accounts and the "start" command of each kit use this one id; a user
// registered under another id would be unknown to the kits launched here.
constexpr uint32_t kPicSdkAppId = 1400012345;
constexpr uint64_t kPicAliceTinyId = 10001;
constexpr uint64_t kPicBobTinyId = 20001;
// Bounds the waits on the servers in this process. Waits for a kit's answer have their own limit
// inside KitProcess::next, 30 seconds.
constexpr std::chrono::milliseconds kServerWait{10000};
// What the transfer adds to a code the server refused a segment with.
constexpr int32_t kServerCodeBase = 115000;

// One version of a described picture: "<type>/<width>x<height>/<size>".
struct Version {
  // Type 1 is the version whose size and bytes must match the sent file; types 2 and 4 are checked
  // by their dimensions.
  int type = 0;
  int width = 0;
  int height = 0;
  long size = 0;
};

// All or nothing: one malformed item empties the whole result, so a caller's check for three
// versions fails instead of comparing a partial list. "1/2000x1000/51200,2/396x198/9000" gives two
// entries, and an empty text gives none.
std::vector<Version> versionsOf(const std::string& text) {
  std::vector<Version> out;
  std::istringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    Version v;
    char slash1 = 0, x = 0, slash2 = 0;
    std::istringstream one(item);
    // Reading a number stops at the first character that cannot belong to it, so each separator
    // lands in a char of its own and is checked on the next line.
    one >> v.type >> slash1 >> v.width >> x >> v.height >> slash2 >> v.size;
    if (one.fail() || slash1 != '/' || x != 'x' || slash2 != '/') return {};
    out.push_back(v);
  }
  return out;
}

// The "value=" of each upload-progress line up to the one at 100, for
// the given task ("" for any).
std::vector<int> progressUntilDone(KitProcess& kit, const std::string& task = "") {
  std::vector<int> values;
  // next() takes the lines it returns, so a second call starts after the last one read. The loop
  // also ends when no further line comes within the wait; the last value is then below 100 and
  // expectRisingToHundred reports it.
  while (auto line = kit.next("uploadprogress elem=0 task=" + task)) {
    const auto fields = Fields(*line);
    values.push_back(std::stoi(fields.at("value")));
    if (values.back() == 100) break;
  }
  return values;
}

// A socket listening on a free loopback port, for the server to take
// over; -1 when none can be had.
int listeningOnAFreePort() {
  // Close-on-exec keeps the kit processes, spawned later from this one, from inheriting the
  // listener and holding the port open.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0 from the zero initialisation, which makes bind pick an unused one. Listening
  // starts before the number is known to anyone, so no other process can take the port in between.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(fd, 16) == 0) {
    return fd;
  }
  // Reached when bind or listen failed: the descriptor is closed here, so a caller that gets -1
  // has nothing to release.
  if (fd >= 0) ::close(fd);
  return -1;
}

// Equal neighbours are accepted: 10, 10, 60, 100 passes, while 60, 10, 100 does not. The ASSERT
// keeps back() from an empty list but leaves only this helper, so the calling test goes on.
void expectRisingToHundred(const std::vector<int>& values) {
  ASSERT_FALSE(values.empty());
  for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]);
  EXPECT_EQ(values.back(), 100);
}

// Each test gets its own servers, home folder and JPEG, but launches its kits itself. That lets a
// test plant a fault before sign-in, as the one without transfer keys must, or after the keys have
// come.
class KitPictureTest : public ::testing::Test {
 protected:
  // The big-data server starts before its keys are passed to the access point, and both run before
  // any kit is launched. A failed ASSERT here makes gtest skip the test body, yet TearDown still
  // runs.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions{}, &error)) << error;
    testnet::BdhServerOptions bdh;
    // The port number is not known at this point; formPort() gives it once the server has started,
    // and Launch passes it on to every kit.
    bdh.formListenFd = listeningOnAFreePort();
    ASSERT_GE(bdh.formListenFd, 0);
    ASSERT_TRUE(bdh_.start(bdh, &error)) << error;
    ASSERT_NE(bdh_.formPort(), 0) << bdh_.formPortError();
    server_.setTransferKeys(bdh_.transferKeys());
    // Launch logs in with "sig-of-" followed by the name, so a further user needs a signature of
    // that form here as well as an account.
    server_.addUserSig(kPicSdkAppId, "alice", "sig-of-alice", kPicAliceTinyId);
    server_.addUserSig(kPicSdkAppId, "bob", "sig-of-bob", kPicBobTinyId);
    server_.addAccount({"0", kPicSdkAppId, "alice", kPicAliceTinyId, 0});
    server_.addAccount({"0", kPicSdkAppId, "bob", kPicBobTinyId, 0});
    source_ = jpeg_fixtures::makeJpeg(2000, 1000, 90);
    // One test refuses the segment at offset 8192. A smaller picture would have no such segment,
    // and the planted refusal would never be met.
    ASSERT_GT(source_.size(), 8192u);
    sourcePath_ = home_.path() + "/lesson.jpg";
    jpeg_fixtures::writeFile(sourcePath_, source_);
  }
  void TearDown() override {
    // The dump comes first because the collected lines live in the KitProcess objects. Clearing
    // the map then kills and reaps the processes before the servers they talk to are stopped.
    if (HasFailure()) kitpeer::dumpKits(kits_);
    kits_.clear();
    bdh_.stop();
    server_.stop();
  }

  // Starts the kit of `name` and signs it in.
  KitProcess& Launch(const std::string& name) {
    // The reference points to an object owned by kits_; it holds until the same name is launched
    // again or TearDown clears the map.
    KitProcess& kit = kitpeer::launchKit(kits_, home_.path(), name, server_.tcpPort(),
                                         server_.httpPort(), kPicSdkAppId, bdh_.formPort());
    kit.send("login " + name + " sig-of-" + name);
    // ASSERT cannot be used in a function that returns a value, so a failed login is only recorded
    // here. The tests therefore check HasFailure() after launching and before they go on.
    EXPECT_EQ(kit.next("login "), "login ok");
    return kit;
  }
  // Starts the kit and waits until its transfer holds the keys.
  KitProcess& LaunchWithKeys(const std::string& name) {
    KitProcess& kit = Launch(name);
    // An upload submitted before the keys are there fails at once with -988, as the last test
    // shows, so tests that transfer something wait here first.
    kit.send("keys");
    EXPECT_EQ(kit.next("keys "), "keys ok");
    return kit;
  }

  std::vector<testnet::BdhStoredFile> storedPictures() const {
    std::vector<testnet::BdhStoredFile> out;
    for (const auto& file : bdh_.storedFiles()) {
      if (file.kind == testnet::BdhFileKind::Picture) out.push_back(file);
    }
    return out;
  }

  // Alice's picture as bob's listener describes it: versions 1, 2, 4.
  void ExpectPictureVersions(const std::string& described) {
    // Serves both bob's received message and the uploader's own result, which describe a picture
    // in the same form.
    const std::vector<Version> versions = versionsOf(described);
    ASSERT_EQ(versions.size(), 3u) << described;
    EXPECT_EQ(versions[0].type, 1);
    EXPECT_EQ(versions[0].width, 2000);
    EXPECT_EQ(versions[0].height, 1000);
    EXPECT_EQ(versions[0].size, static_cast<long>(source_.size()));
    EXPECT_EQ(versions[1].type, 2);
    // Both smaller versions keep the source's two-to-one shape: 2000x1000 times 0.198 is 396x198,
    // and times 0.72 it is 1440x720. Their byte sizes are left unchecked; only the first version
    // has a known size.
    EXPECT_EQ(versions[1].width, 396);
    EXPECT_EQ(versions[1].height, 198);
    EXPECT_EQ(versions[2].type, 4);
    EXPECT_EQ(versions[2].width, 1440);
    EXPECT_EQ(versions[2].height, 720);
  }

  // Bob hears alice's picture once and fetches its full version.
  void ExpectBobGetsTheSource() {
    // Bob must have been launched already: for an unknown name the map would add an empty pointer,
    // and it is dereferenced right here.
    KitProcess& bob = *kits_["bob"];
    const auto arrived = bob.next("new ");
    ASSERT_TRUE(arrived);
    const auto fields = Fields(*arrived);
    EXPECT_EQ(fields.at("sender"), "alice");
    EXPECT_EQ(fields.at("elems"), "1");
    const std::string elem = fields.at("elem0");
    ASSERT_EQ(elem.rfind("image:", 0), 0u) << elem;
    // Six characters, the length of "image:", are cut off to leave the comma-separated versions.
    ExpectPictureVersions(elem.substr(6));
    const std::string copy = home_.path() + "/bob-copy.jpg";
    bob.send("getimage 1 " + copy);
    EXPECT_EQ(bob.next("getimage "), "getimage ok");
    EXPECT_EQ(jpeg_fixtures::readFile(copy), source_) << "the same bytes as alice's file";
  }

  // Members are destroyed in reverse order, so the home folder, declared first, outlasts the kits
  // and servers whose files and paths lie under it.
  plat::ScopedTestHome home_;
  testnet::ImServer server_;
  testnet::BdhServer bdh_;
  kitpeer::KitMap kits_;
  std::string source_;
  std::string sourcePath_;
};

TEST_F(KitPictureTest, APictureReachesThePeerWithItsVersionsAndItsBytes) {
  KitProcess& alice = LaunchWithKeys("alice");
  LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());

  alice.send("picture bob 0 " + sourcePath_);
  // next() passes over lines with another prefix without taking them, so reading all the progress
  // first does not lose the "picture" answer.
  expectRisingToHundred(progressUntilDone(alice));
  EXPECT_EQ(alice.next("picture "), "picture ok 2");

  const auto stored = storedPictures();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].bytes, source_) << "the server holds the source (same digest)";
  // The report of the upload is a request of its own and may come after the kit's answer, so it is
  // awaited before the log texts are read.
  ASSERT_TRUE(bdh_.waitForRequest(testnet::kBdhCmdLogUp, 0, kServerWait));
  bool reported = false;
  for (const std::string& text : bdh_.logTexts()) {
    // One matching text is enough, and only its beginning is compared, so other reports and the
    // remaining fields do not matter.
    reported = reported || text.rfind("[{result:0,", 0) == 0;
  }
  EXPECT_TRUE(reported);

  ExpectBobGetsTheSource();
  // all() also counts lines that next() has taken, so 1 means that the message bob has just read
  // is the only one.
  EXPECT_EQ(kits_["bob"]->all("new ").size(), 1u);
}

// A PNG keeps its size on the way: the server reads it from the header,
// the sender's message carries it and the receiver's versions show it.
TEST_F(KitPictureTest, APngReachesThePeerWithItsSizeInEveryVersion) {
  const std::string png = png_fixture::makePng(4, 4);
  ASSERT_FALSE(png.empty());
  const std::string path = home_.path() + "/board.png";
  jpeg_fixtures::writeFile(path, png);
  KitProcess& alice = LaunchWithKeys("alice");
  KitProcess& bob = LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());

  alice.send("picture bob 0 " + path);
  EXPECT_EQ(alice.next("picture "), "picture ok 2");
  const auto arrived = bob.next("new ");
  ASSERT_TRUE(arrived);
  const std::string elem = Fields(*arrived).at("elem0");
  ASSERT_EQ(elem.rfind("image:", 0), 0u) << elem;
  const std::vector<Version> versions = versionsOf(elem.substr(6));
  ASSERT_EQ(versions.size(), 3u) << elem;
  // The picture is already tiny, so all three types are expected at 4x4, unlike the JPEG, whose
  // types differ in size.
  const int types[] = {1, 2, 4};
  for (size_t i = 0; i < versions.size(); ++i) {
    EXPECT_EQ(versions[i].type, types[i]) << elem;
    EXPECT_EQ(versions[i].width, 4) << elem;
    EXPECT_EQ(versions[i].height, 4) << elem;
  }
  EXPECT_EQ(versions[0].size, static_cast<long>(png.size()));
  const std::string copy = home_.path() + "/bob-board.png";
  bob.send("getimage 1 " + copy);
  EXPECT_EQ(bob.next("getimage "), "getimage ok");
  EXPECT_EQ(jpeg_fixtures::readFile(copy), png);
}

// A voice clip and a file reach the peer, who fetches both through the
// download form's addresses, byte for byte.
TEST_F(KitPictureTest, AVoiceClipAndAFileAreFetchedByThePeerThroughTheDownloadForm) {
  std::string clip(6000, '\0');
  // The i / 97 term shifts the pattern every 97 bytes, so blocks of 256 bytes are not copies of
  // each other and a misplaced piece would show in the comparison.
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<char>((i * 13 + i / 97) & 0xFF);
  std::string notes(20000, '\0');
  // As 29 is odd, any 256 neighbouring bytes hold every byte value once, zero and newline
  // included; content treated as text on the way would not survive the comparison.
  for (size_t i = 0; i < notes.size(); ++i) notes[i] = static_cast<char>((i * 29 + 7) & 0xFF);
  const std::string clipPath = home_.path() + "/clip.amr";
  const std::string notesPath = home_.path() + "/notes.pdf";
  jpeg_fixtures::writeFile(clipPath, clip);
  jpeg_fixtures::writeFile(notesPath, notes);
  KitProcess& alice = LaunchWithKeys("alice");
  KitProcess& bob = LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());

  // `bytes` refers to the strings above, which outlive the table. `fetch` serves as command, first
  // word of the answer, part of the copy's name and label in failure messages.
  struct Kind {
    std::string word;   // alice's command and her answer's first word
    std::string send;   // what follows it
    std::string elem;   // how bob describes it, before "<uuid>"
    std::string tail;   // and after it
    std::string fetch;  // bob's command
    const std::string& bytes;
    testnet::BdhFileKind stored;
  };
  const Kind kinds[] = {
      {"voice", "bob 3 " + clipPath, "sound:", "/3", "getsound", clip, testnet::BdhFileKind::Voice},
      {"file", "bob notes.pdf " + notesPath, "file:", "/notes.pdf", "getfile", notes,
       testnet::BdhFileKind::File},
  };
  for (const Kind& kind : kinds) {
    const std::string& what = kind.fetch;
    alice.send(kind.word + " " + kind.send);
    EXPECT_EQ(alice.next(kind.word + " "), kind.word + " ok 2") << what;
    const auto arrived = bob.next("new ");
    ASSERT_TRUE(arrived) << what;
    const std::string elem = Fields(*arrived).at("elem0");
    ASSERT_EQ(elem.rfind(kind.elem, 0), 0u) << elem;
    // Strictly greater, so the id between the two parts has at least one character and the
    // subtraction below cannot wrap around.
    ASSERT_GT(elem.size(), kind.elem.size() + kind.tail.size()) << elem;
    EXPECT_EQ(elem.substr(elem.size() - kind.tail.size()), kind.tail) << elem;
    // For "file:<uuid>/notes.pdf" the id starts at 5 and is 15 characters shorter than the whole,
    // 5 for "file:" and 10 for "/notes.pdf".
    const std::string uuid =
        elem.substr(kind.elem.size(), elem.size() - kind.elem.size() - kind.tail.size());
    const auto stored = bdh_.storedFile(uuid);
    ASSERT_TRUE(stored) << elem;
    EXPECT_EQ(stored->kind, kind.stored) << what;

    // The count taken before the command is also the index of the first request the fetch causes,
    // which is how served[before] is found below.
    const size_t before = bdh_.httpRequests().size();
    const std::string copy = home_.path() + "/bob-" + what;
    bob.send(what + " " + copy);
    EXPECT_EQ(bob.next(what + " "), what + " ok");
    EXPECT_EQ(jpeg_fixtures::readFile(copy), kind.bytes) << what;
    // The first address tried is the form's, on the form's own port.
    const std::vector<testnet::BdhHttpRecord> served = bdh_.httpRequests();
    ASSERT_GT(served.size(), before) << what;
    EXPECT_EQ(served[before].listenerPort, bdh_.formPort()) << what;
    EXPECT_EQ(served[before].target.rfind(testnet::kBdhDownloadPath, 0), 0u) << served[before].target;
    EXPECT_EQ(served[before].status, 200) << what;
    EXPECT_EQ(served[before].fileId, uuid) << what;
  }
}

TEST_F(KitPictureTest, AConnectionDroppedMidUploadAndARefusedSegmentStillDeliverTheBytes) {
  KitProcess& alice = LaunchWithKeys("alice");
  LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());
  testnet::BdhFault drop;
  drop.kind = testnet::BdhFaultKind::CloseAfterFrames;
  drop.command = testnet::kBdhCmdPicUp;
  // The connection is closed after a single frame, while most of the picture is still to be sent.
  drop.frames = 1;
  bdh_.addFault(drop);
  testnet::BdhFault refuse;
  refuse.kind = testnet::BdhFaultKind::RefuseSegment;
  refuse.command = testnet::kBdhCmdPicUp;
  refuse.offset = 8192;
  // noRetry is left alone here, which lets the sender try the segment again; the next test sets it
  // and the same refusal ends the send.
  bdh_.addFault(refuse);

  alice.send("picture bob 0 " + sourcePath_);
  EXPECT_EQ(alice.next("picture "), "picture ok 2");
  // Exactly one: going on over a new connection must not leave a second copy or a partial one
  // beside the picture.
  ASSERT_EQ(storedPictures().size(), 1u);
  EXPECT_EQ(storedPictures()[0].bytes, source_);
  bool refused = false;
  // A delivered picture alone would not show that the fault was met, so the server's own record is
  // searched for the refusal.
  for (const auto& request : bdh_.requests()) {
    refused = refused || request.result == testnet::kBdhRefusedByFault;
  }
  EXPECT_TRUE(refused) << "the refusal was met and retried";
  EXPECT_GE(bdh_.connectionsAccepted(), 2u) << "the upload went on over a new connection";
  ExpectBobGetsTheSource();
}

TEST_F(KitPictureTest, ASegmentRefusedForGoodFailsTheSendAndNothingArrives) {
  KitProcess& alice = LaunchWithKeys("alice");
  KitProcess& bob = LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());
  testnet::BdhFault refuse;
  refuse.kind = testnet::BdhFaultKind::RefuseSegment;
  refuse.command = testnet::kBdhCmdPicUp;
  refuse.offset = 0;
  refuse.noRetry = true;
  bdh_.addFault(refuse);

  alice.send("picture bob 0 " + sourcePath_);
  const auto failed = alice.next("picture ");
  ASSERT_TRUE(failed);
  const std::string code = std::to_string(kServerCodeBase + testnet::kBdhRefusedByFault);
  EXPECT_EQ(failed->rfind("picture fail " + code + " ", 0), 0u) << *failed;
  // The last word of the answer is cut out, whatever the error text between the code and the
  // status says.
  EXPECT_EQ(failed->substr(failed->rfind(' ') + 1), "status=3");
  EXPECT_TRUE(storedPictures().empty());
  // A text after it arrives alone: the picture never reached bob.
  alice.send("send bob after the picture");
  EXPECT_EQ(alice.next("send "), "send ok 2");
  // The text serves as an end marker: once it is here, an earlier picture would have shown up too.
  // Waiting for a line that must not come would cost the full 30 seconds.
  const auto arrived = bob.next("new ");
  ASSERT_TRUE(arrived);
  EXPECT_EQ(Fields(*arrived).at("elem0"), "text:after the picture");
  EXPECT_EQ(bob.all("new ").size(), 1u);
}

TEST_F(KitPictureTest, ADownloadCutMidBodyFailsWith6010AndWritesNoFile) {
  KitProcess& alice = LaunchWithKeys("alice");
  KitProcess& bob = LaunchWithKeys("bob");
  ASSERT_FALSE(HasFailure());
  alice.send("picture bob 0 " + sourcePath_);
  EXPECT_EQ(alice.next("picture "), "picture ok 2");
  ASSERT_TRUE(bob.next("new "));

  testnet::BdhFault cut;
  cut.kind = testnet::BdhFaultKind::HttpCloseMidBody;
  // Added only after the upload is finished and bob has the message, so the download is what gets
  // cut.
  bdh_.addFault(cut);
  const std::string copy = home_.path() + "/bob-cut.jpg";
  bob.send("getimage 1 " + copy);
  const auto failed = bob.next("getimage ");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->rfind("getimage fail 6010 ", 0), 0u) << *failed;
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(KitPictureTest, TheUploaderUploadsFollowsAndHandsBackServingVersions) {
  KitProcess& alice = LaunchWithKeys("alice");
  ASSERT_FALSE(HasFailure());

  alice.send("upload 0 " + sourcePath_);
  // The blank in the prefix matters: without it, "uploadprogress" and "uploaded" lines would match
  // as well.
  const auto submitted = alice.next("upload ");
  ASSERT_TRUE(submitted);
  const std::string task = submitted->substr(7);
  // A task id (the first one a fresh transfer hands out is 1, the same
  // number as the signed-out answer; the progress lines tell them apart).
  EXPECT_GT(std::stoul(task), 0ul);
  // The blank added to the id makes the match exact; "task=1" alone would also take the lines of
  // task 12.
  expectRisingToHundred(progressUntilDone(alice, task + " "));
  const auto done = alice.next("uploaded ");
  ASSERT_TRUE(done);
  ASSERT_EQ(done->rfind("uploaded ok main=0 ", 0), 0u) << *done;
  // "uploaded ok main=0 " is 19 characters long; the versions follow it.
  ExpectPictureVersions(done->substr(19));

  const std::string copy = home_.path() + "/uploaded.jpg";
  alice.send("getimage 1 " + copy);
  EXPECT_EQ(alice.next("getimage "), "getimage ok");
  EXPECT_EQ(jpeg_fixtures::readFile(copy), source_);
  alice.send("progress " + task);
  EXPECT_EQ(alice.next("progress "), "progress 100") << "a task no longer listed";
}

TEST_F(KitPictureTest, TheUploaderCancelsAnUploadTheServerStoppedReading) {
  KitProcess& alice = LaunchWithKeys("alice");
  ASSERT_FALSE(HasFailure());
  testnet::BdhFault pause;
  pause.kind = testnet::BdhFaultKind::PauseReading;
  pause.command = testnet::kBdhCmdPicUp;
  bdh_.addFault(pause);

  // Counted after the sign-in, so the wait below is for a request made by this upload and not for
  // earlier traffic.
  const size_t before = bdh_.requestCount();
  alice.send("upload 0 " + sourcePath_);
  const auto submitted = alice.next("upload ");
  ASSERT_TRUE(submitted);
  // Cancelling only after the server has seen an upload request makes sure that a running transfer
  // is stopped, not one still to begin.
  ASSERT_TRUE(bdh_.waitForRequest(testnet::kBdhCmdPicUp, before, kServerWait));
  alice.send("cancel " + submitted->substr(7));
  EXPECT_EQ(alice.next("cancel "), "cancel done");
  EXPECT_EQ(alice.next("uploaded "), "uploaded fail main=0 -997 task is canceled");
  // Resumed only after the cancellation is reported; any earlier, the upload could go on and
  // finish first.
  bdh_.resumeReading();
  EXPECT_TRUE(storedPictures().empty());
}

TEST_F(KitPictureTest, TheUploaderRecompressesOnlyAtItsLevels) {
  // Plain Launch is enough, since compressing works on local files and the test needs no transfer
  // keys.
  KitProcess& alice = Launch("alice");
  ASSERT_FALSE(HasFailure());
  const std::string copy = home_.path() + "/smaller.jpg";
  for (int level : {0, 3}) {
    alice.send("compress " + std::to_string(level) + " " + sourcePath_ + " " + copy);
    EXPECT_EQ(alice.next("compress "), "compress -989") << "level " << level;
  }
  // Checked before level 1 runs, because that call writes to the same path.
  EXPECT_FALSE(std::filesystem::exists(copy));
  alice.send("compress 1 " + sourcePath_ + " " + copy);
  EXPECT_EQ(alice.next("compress "), "compress 0");
  const jpeg_fixtures::JpegHeader header = jpeg_fixtures::readHeader(jpeg_fixtures::readFile(copy));
  ASSERT_TRUE(header.ok);
  // Level 1 halves both sides of the 2000x1000 source.
  EXPECT_EQ(header.width, 1000);
  EXPECT_EQ(header.height, 500);
}

TEST_F(KitPictureTest, WithoutTransferKeysASubmissionFailsAtOnceOnTheMainThread) {
  testnet::Fault drop;
  drop.kind = testnet::FaultKind::DropReply;
  drop.command = imcore::kCmdGetKeyAndIp;
  drop.times = 0;
  // Planted before the launch, since the kit asks for the keys on its own while signing in and no
  // later command triggers it.
  server_.addFault(drop);
  KitProcess& alice = Launch("alice");
  ASSERT_FALSE(HasFailure());
  // Shows that the kit has asked and got no reply, so the failure below comes from missing keys.
  ASSERT_TRUE(server_.waitForRequest(imcore::kCmdGetKeyAndIp, 0, kServerWait));

  alice.send("upload 0 " + sourcePath_);
  // The submission returns an unsigned number, so -988 is printed as 4294967296 - 988 =
  // 4294966308.
  EXPECT_EQ(alice.next("upload "), "upload " + std::to_string(static_cast<uint32_t>(-988)));
  // The empty prefix matches every line, taken or not, in the order the kit wrote them; the
  // positions compared below rest on that order.
  const std::vector<std::string> said = alice.all("");
  const auto failAt =
      std::find(said.begin(), said.end(), "uploaded fail main=1 -988 sdk not initialed");
  const auto answerAt = std::find(said.begin(), said.end(),
                                  "upload " + std::to_string(static_cast<uint32_t>(-988)));
  ASSERT_NE(failAt, said.end());
  EXPECT_LT(failAt, answerAt) << "the failure block ran before the submission returned";
}

}  // namespace kitpicture
