// What the server refuses: requests that do not pass its checks get a
// refusal in the command's reply message and leave nothing held; frames
// that do not read close their own connection, logged, and no other.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "tests/testnet/bdhserver/BdhServerTestSupport.h"

namespace {

using bdhtest::SegmentRequest;
using bdhtest::Upload;

const Upload kPicture{"IMBDH.PicUp", bdhtest::fileBytes(10000, 2), 9101};

struct RefusalCase {
  const char* name;
  std::function<void(SegmentRequest*)> change;
  int32_t code;
  bool noRetry;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BdhRefusalTest : public bdhtest::ServerTest,
                       public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BdhRefusalTest, IsRefusedAndLeavesNothingHeld) {
  const RefusalCase& c = GetParam();
  SegmentRequest bad = segment(0, 4096);
  c.change(&bad);
  const auto reply = send(kPicture, bad);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->head.comm_head().seq(), bad.seq);
  const bdhtest::UploadAnswer answer = bdhtest::uploadAnswer(*reply, kPicture.command);
  ASSERT_TRUE(answer.present);
  EXPECT_EQ(answer.result, c.code);
  EXPECT_FALSE(answer.error.empty());
  EXPECT_EQ(answer.noRetry, c.noRetry);
  EXPECT_FALSE(answer.hasUploadState);
  EXPECT_TRUE(answer.cipheredAbstract.empty());
  const auto records = server_.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].result, c.code);

  // The refused bytes were not taken: a sound second segment is still
  // behind a gap, and the connection serves on.
  const auto next = send(kPicture, segment(4096, 4096));
  ASSERT_TRUE(next);
  const bdhtest::UploadAnswer after = bdhtest::uploadAnswer(*next, kPicture.command);
  EXPECT_EQ(after.result, 0);
  EXPECT_EQ(after.receivedSize, 0u);
  EXPECT_TRUE(server_.storedFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BdhRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongSignature", [](SegmentRequest* r) { r->sig = "another-signature"; },
                    testnet::kBdhRefusedSignature, true},
        RefusalCase{"UndecipherableAbstract",
                    [](SegmentRequest* r) { r->sessionKey = "fedcba9876543210"; },
                    testnet::kBdhRefusedAbstract, true},
        RefusalCase{"AbstractThatIsNoMessage",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) {
                        h->mutable_upload_pic_req()->set_encrypted_abstract(
                            ssotest::seal("\x0a\x7f", bdhtest::kSessionKey));
                      };
                    },
                    testnet::kBdhRefusedAbstract, true},
        RefusalCase{"ShortBody",
                    [](SegmentRequest* r) { r->body = kPicture.bytes.substr(0, 4000); r->dataLength = 4096; },
                    testnet::kBdhRefusedBody, false},
        RefusalCase{"WrongDataMd5", [](SegmentRequest* r) { r->dataMd5 = bdhtest::md5Of("other"); },
                    testnet::kBdhRefusedDataMd5, false},
        RefusalCase{"SegmentPastTheFile",
                    [](SegmentRequest* r) {
                      r->offset = 8192;
                      r->body = std::string(4096, 'x');
                    },
                    testnet::kBdhRefusedRange, true},
        RefusalCase{"AnotherClientVersion",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) {
                        h->mutable_comm_head()->set_client_version("2.0");
                      };
                    },
                    testnet::kBdhRefusedHead, true},
        RefusalCase{"NoClientCode",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) {
                        h->mutable_comm_head()->clear_client_code();
                      };
                    },
                    testnet::kBdhRefusedHead, true},
        RefusalCase{"NoRetryCount",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) {
                        h->mutable_comm_head()->clear_retry_count();
                      };
                    },
                    testnet::kBdhRefusedHead, true},
        RefusalCase{"AbstractOfAnotherAccount",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) {
                        h->mutable_comm_head()->set_tinyid("144115198000000002");
                      };
                    },
                    testnet::kBdhRefusedAbstract, true},
        RefusalCase{"NoUploadRequest",
                    [](SegmentRequest* r) {
                      r->editHead = [](corvane::im::BdhReqHead* h) { h->clear_upload_pic_req(); };
                    },
                    testnet::kBdhRefusedHead, true}),
    [](const auto& info) { return std::string(info.param.name); });

class BdhSessionRefusalTest : public bdhtest::ServerTest {};

TEST_F(BdhSessionRefusalTest, AWholeFileWhoseDigestIsNotItsOwnIsRefusedAndNotStored) {
  SegmentRequest first = segment(0, 8192);
  SegmentRequest last = segment(8192, 1808);
  first.fileMd5 = last.fileMd5 = bdhtest::md5Of("another file");
  const auto a = send(kPicture, first);
  ASSERT_TRUE(a);
  EXPECT_EQ(bdhtest::uploadAnswer(*a, kPicture.command).receivedSize, 8192u);
  const auto b = send(kPicture, last);
  ASSERT_TRUE(b);
  const bdhtest::UploadAnswer refused = bdhtest::uploadAnswer(*b, kPicture.command);
  EXPECT_EQ(refused.result, testnet::kBdhRefusedFileMd5);
  EXPECT_TRUE(refused.noRetry);
  EXPECT_FALSE(refused.hasUploadState);
  EXPECT_TRUE(server_.storedFiles().empty());
  // The session is gone: the same session id starts over with the right
  // digest.
  const bdhtest::UploadAnswer redo = uploadWhole(kPicture);
  EXPECT_EQ(redo.result, 0);
  EXPECT_EQ(redo.uploadState, 1u);
  EXPECT_EQ(server_.storedFiles().size(), 1u);
}

// The file's digest grows as its bytes arrive in order; a segment sent
// again with other bytes counts with the bytes it brings, whichever came
// first.
TEST_F(BdhSessionRefusalTest, ASegmentSentAgainWithOtherBytesCountsWithThoseBytes) {
  struct Case {
    const char* name;
    uint64_t sessionId;
    bool soundBytesLast;
    int32_t result;
  };
  const Case cases[] = {{"mended by the resend", 9111, true, 0},
                        {"spoilt by the resend", 9112, false, testnet::kBdhRefusedFileMd5}};
  std::string spoilt = kPicture.bytes.substr(0, 8192);
  spoilt[100] = static_cast<char>(spoilt[100] ^ 0x5a);
  for (const Case& c : cases) {
    Upload up = kPicture;
    up.sessionId = c.sessionId;
    SegmentRequest sound = segment(0, 8192);
    SegmentRequest other = segment(0, 8192);
    other.body = spoilt;  // with its own data digest: the segment itself passes
    for (const SegmentRequest& first : {c.soundBytesLast ? other : sound,
                                        c.soundBytesLast ? sound : other}) {
      const auto reply = send(up, first);
      ASSERT_TRUE(reply) << c.name;
      EXPECT_EQ(bdhtest::uploadAnswer(*reply, up.command).receivedSize, 8192u) << c.name;
    }
    const auto reply = send(up, segment(8192, 1808));
    ASSERT_TRUE(reply) << c.name;
    const bdhtest::UploadAnswer last = bdhtest::uploadAnswer(*reply, up.command);
    EXPECT_EQ(last.result, c.result) << c.name;
    EXPECT_EQ(last.hasUploadState, c.result == 0) << c.name;
  }
  const auto stored = server_.storedFiles();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].bytes == kPicture.bytes);
}

TEST_F(BdhSessionRefusalTest, ASessionThatChangesItsFileIsRefused) {
  ASSERT_TRUE(send(kPicture, segment(0, 4096)));
  Upload other = kPicture;
  other.bytes = bdhtest::fileBytes(12000, 8);
  const auto reply = send(other, segment(4096, 4096));
  ASSERT_TRUE(reply);
  EXPECT_EQ(bdhtest::uploadAnswer(*reply, other.command).result, testnet::kBdhRefusedSession);
}

TEST_F(BdhSessionRefusalTest, SnapshotAndVideoSizesMustMakeTheFile) {
  const Upload video{"IMBDH.VideoUp", bdhtest::fileBytes(6001), 9102, 1000, 5000};
  const auto reply = send(video, segment(0, 4096));
  ASSERT_TRUE(reply);
  EXPECT_EQ(bdhtest::uploadAnswer(*reply, video.command).result, testnet::kBdhRefusedVideoSizes);
}

struct BadFrameCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadFrameCase& c, std::ostream* os) { *os << c.name; }

std::string headOnly(const corvane::im::BdhReqHead& head) {
  return bdhtest::frame(head.SerializeAsString(), "");
}

corvane::im::BdhReqHead echoHead() {
  corvane::im::BdhReqHead head;
  bdhtest::fillCommHead(head.mutable_comm_head(), "IMBDH.Echo", 77);
  head.mutable_upload_pic_req()->set_transfer_sig(bdhtest::kSig);
  return head;
}

corvane::im::BdhReqHead withoutCommHead() {
  corvane::im::BdhReqHead head = echoHead();
  head.clear_comm_head();
  return head;
}

class BdhBadFrameTest : public bdhtest::ServerTest,
                        public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(BdhBadFrameTest, ClosesItsConnectionOnlyAndIsLogged) {
  // An upload is under way on the fixture's connection.
  ASSERT_TRUE(send(kPicture, segment(0, 4096)));
  auto bad = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(bad);
  ASSERT_TRUE(bad->send(GetParam().bytes));
  EXPECT_TRUE(bad->endsWithin());
  EXPECT_EQ(server_.badFrames(), 1u);
  const auto lines = server_.logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("bad frame on connection") != std::string::npos;
  }));
  // The upload goes on and ends.
  const auto rest = send(kPicture, segment(4096, 5904));
  ASSERT_TRUE(rest);
  EXPECT_EQ(bdhtest::uploadAnswer(*rest, kPicture.command).uploadState, 1u);
  EXPECT_EQ(server_.storedFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BdhBadFrameTest,
    ::testing::Values(
        BadFrameCase{"FirstByte", "[" + headOnly(echoHead()).substr(1)},
        BadFrameCase{"LastByte", [] {
                       std::string f = headOnly(echoHead());
                       f.back() = ']';
                       return f;
                     }()},
        BadFrameCase{"UnparsableHead", bdhtest::frame(std::string("\x0a\x7f\x08", 3), "")},
        BadFrameCase{"NoCommHead", headOnly(withoutCommHead())},
        // H + B = 1,048,576: with its ten bytes of framing over the bound.
        BadFrameCase{"OverTheBound", "(" + ssotest::be32(1048000) + ssotest::be32(576)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BdhSessionRefusalTest, AFrameOfExactlyTheBoundIsAnswered) {
  const std::string head = echoHead().SerializeAsString();
  const std::string body(1048576 - 10 - head.size(), 'x');
  ASSERT_TRUE(socket_->send(bdhtest::frame(head, body)));
  const auto reply = bdhtest::readReply(*socket_);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->head.comm_head().seq(), 77u);
  EXPECT_EQ(server_.badFrames(), 0u);
}

}  // namespace
