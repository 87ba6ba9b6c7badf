// Uploads of every kind as a client made of the transfer messages and the
// one TEA sends them, the answers they get, what is stored and served, and
// the commands without a file.
#include <gtest/gtest.h>

#include "tests/testnet/bdhserver/BdhServerTestSupport.h"
#include "tests/testnet/bdhserver/PngPicture.h"

namespace {

using bdhtest::Upload;
using bdhtest::UploadAnswer;

class BdhUploadTest : public bdhtest::ServerTest {};

TEST_F(BdhUploadTest, APictureSentOutOfOrderAndOnceTwiceIsCountedGapFreeAndStoredOnce) {
  // Three blocks of 4096 bytes, the last one short.
  const Upload up{"IMBDH.PicUp", bdhtest::jpegPicture(48, 32, 10000), 8101};
  ASSERT_EQ(up.bytes.size(), 10000u);
  struct Step {
    uint64_t offset, length, received;
  };
  const Step steps[] = {{4096, 4096, 0}, {0, 4096, 8192}, {4096, 4096, 8192}, {8192, 1808, 10000}};
  std::vector<uint32_t> seqs;
  UploadAnswer last;
  for (const Step& step : steps) {
    const auto reply = send(up, segment(step.offset, step.length));
    ASSERT_TRUE(reply) << step.offset;
    seqs.push_back(seq_);
    EXPECT_EQ(reply->head.comm_head().command(), "IMBDH.PicUp");
    EXPECT_EQ(reply->head.comm_head().seq(), seq_);
    EXPECT_TRUE(reply->body.empty());
    last = bdhtest::uploadAnswer(*reply, up.command);
    ASSERT_TRUE(last.present);
    EXPECT_EQ(last.result, 0);
    EXPECT_TRUE(last.hasReceivedSize);
    EXPECT_EQ(last.receivedSize, step.received) << step.offset;
    if (step.received < up.bytes.size()) {
      EXPECT_FALSE(last.hasUploadState);
      EXPECT_TRUE(last.cipheredAbstract.empty());
    }
  }
  EXPECT_EQ(last.uploadState, 1u);
  const auto abstract = abstractOf<corvane::im::PicUploadRspAbstract>(last);
  ASSERT_TRUE(abstract);
  ASSERT_FALSE(abstract->uuid().empty());
  ASSERT_EQ(abstract->url_infos_size(), 3);
  const uint32_t types[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    const auto& info = abstract->url_infos(i);
    EXPECT_EQ(info.type(), types[i]);
    EXPECT_EQ(info.size(), 10000u);
    EXPECT_EQ(info.width(), 48u);
    EXPECT_EQ(info.height(), 32u);
    const std::string prefix = "http://127.0.0.1:" + std::to_string(server_.httpPort()) + "/";
    ASSERT_EQ(info.url().rfind(prefix, 0), 0u) << info.url();
    const auto got = get(targetOf(info.url()));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->contentLength, up.bytes.size());
    EXPECT_TRUE(got->body == up.bytes) << info.url();
  }
  ASSERT_EQ(server_.storedFiles().size(), 1u);
  const auto stored = server_.storedFile(abstract->uuid());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, testnet::BdhFileKind::Picture);
  EXPECT_EQ(stored->tinyid, bdhtest::kTinyId);

  const auto records = server_.requests();
  ASSERT_EQ(records.size(), 4u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].command, "IMBDH.PicUp");
    EXPECT_EQ(records[i].seq, seqs[i]);
    EXPECT_EQ(records[i].retryCount, 0u);
    EXPECT_EQ(records[i].tinyid, bdhtest::kTinyId);
    EXPECT_EQ(records[i].appId, bdhtest::kAppId);
    EXPECT_EQ(records[i].offset, steps[i].offset);
    EXPECT_EQ(records[i].length, steps[i].length);
    EXPECT_EQ(records[i].sessionId, 8101u);
    EXPECT_EQ(records[i].receivedSize, steps[i].received);
  }
  EXPECT_TRUE(records.back().finished);
}

// Every version of a picture carries the size its header gives, a JPEG's
// and a PNG's alike; bytes that read as neither carry 0 × 0.
TEST_F(BdhUploadTest, APicturesVersionsCarryTheSizeOfItsHeader) {
  const std::string png = png_fixture::makePng(5, 3);
  ASSERT_FALSE(png.empty());
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"jpeg", bdhtest::jpegPicture(16, 8), 16, 8},
      {"png", png, 5, 3},
      {"square png", png_fixture::makePng(4, 4), 4, 4},
      {"png cut inside its header", png.substr(0, 20), 0, 0},
      {"no picture", bdhtest::fileBytes(300), 0, 0},
  };
  uint64_t session = 8120;
  for (const Case& c : cases) {
    const Upload up{"IMBDH.PicUp", c.bytes, ++session};
    const UploadAnswer done = uploadWhole(up);
    ASSERT_EQ(done.uploadState, 1u) << c.what;
    const auto abstract = abstractOf<corvane::im::PicUploadRspAbstract>(done);
    ASSERT_TRUE(abstract) << c.what;
    ASSERT_EQ(abstract->url_infos_size(), 3) << c.what;
    for (const auto& info : abstract->url_infos()) {
      EXPECT_EQ(info.width(), c.width) << c.what << " type " << info.type();
      EXPECT_EQ(info.height(), c.height) << c.what << " type " << info.type();
      EXPECT_EQ(info.size(), c.bytes.size()) << c.what;
    }
    const auto stored = server_.storedFile(abstract->uuid());
    ASSERT_TRUE(stored) << c.what;
    EXPECT_EQ(stored->width, c.width) << c.what;
    EXPECT_EQ(stored->height, c.height) << c.what;
  }
}

TEST_F(BdhUploadTest, ASegmentSentAgainAfterTheEndGetsTheSameFinishedAnswer) {
  const Upload up{"IMBDH.FileUp", bdhtest::fileBytes(5000), 8102};
  const UploadAnswer done = uploadWhole(up);
  ASSERT_EQ(done.uploadState, 1u);
  const auto first = abstractOf<corvane::im::FileUploadRspAbstract>(done);
  const auto again = send(up, segment(4096, 904));
  ASSERT_TRUE(again && first);
  const UploadAnswer repeat = bdhtest::uploadAnswer(*again, up.command);
  EXPECT_EQ(repeat.result, 0);
  EXPECT_EQ(repeat.uploadState, 1u);
  EXPECT_EQ(repeat.receivedSize, 5000u);
  const auto second = abstractOf<corvane::im::FileUploadRspAbstract>(repeat);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->uuid(), first->uuid());
  EXPECT_EQ(server_.storedFiles().size(), 1u);
}

TEST_F(BdhUploadTest, AFileGetsItsIdAddressAndSize) {
  const Upload up{"IMBDH.FileUp", bdhtest::fileBytes(20000), 8103};
  const UploadAnswer done = uploadWhole(up);
  ASSERT_EQ(done.result, 0);
  ASSERT_EQ(done.uploadState, 1u);
  const auto abstract = abstractOf<corvane::im::FileUploadRspAbstract>(done);
  ASSERT_TRUE(abstract);
  EXPECT_EQ(abstract->file_size(), 20000u);
  const auto stored = server_.storedFile(abstract->uuid());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, testnet::BdhFileKind::File);
  const auto got = get(targetOf(abstract->url()));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_TRUE(got->body == up.bytes);
  // The same bytes through the download form, with the key.
  const auto form = get(formTarget(abstract->uuid()));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_TRUE(form->body == up.bytes);
}

TEST_F(BdhUploadTest, AVoiceClipGetsItsIdAndSize) {
  const Upload up{"IMBDH.PttUp", bdhtest::fileBytes(3000, 9), 8104};
  const UploadAnswer done = uploadWhole(up);
  ASSERT_EQ(done.uploadState, 1u);
  const auto abstract = abstractOf<corvane::im::PttUploadRspAbstract>(done);
  ASSERT_TRUE(abstract);
  EXPECT_EQ(abstract->file_size(), 3000u);
  EXPECT_FALSE(abstract->has_url());
  const auto stored = server_.storedFile(abstract->uuid());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, testnet::BdhFileKind::Voice);
  EXPECT_TRUE(stored->bytes == up.bytes);
}

TEST_F(BdhUploadTest, AVideoIsCutIntoItsSnapshotAndItsVideo) {
  const std::string snapshot = bdhtest::jpegPicture(20, 10, 1000);
  const std::string video = bdhtest::fileBytes(5000, 3);
  ASSERT_EQ(snapshot.size(), 1000u);
  Upload up{"IMBDH.VideoUp", snapshot + video, 8105, 1000, 5000};
  const UploadAnswer done = uploadWhole(up, 4096);
  ASSERT_EQ(done.result, 0);
  ASSERT_EQ(done.uploadState, 1u);
  const auto abstract = abstractOf<corvane::im::VideoUploadRspAbstract>(done);
  ASSERT_TRUE(abstract);
  EXPECT_EQ(abstract->file_size(), 5000u);
  EXPECT_EQ(abstract->thumb_size(), 1000u);
  const auto storedVideo = server_.storedFile(abstract->uuid());
  const auto storedSnapshot = server_.storedFile(abstract->thumb_uuid());
  ASSERT_TRUE(storedVideo && storedSnapshot);
  EXPECT_EQ(storedVideo->kind, testnet::BdhFileKind::Video);
  EXPECT_TRUE(storedVideo->bytes == video);
  EXPECT_EQ(storedSnapshot->kind, testnet::BdhFileKind::Snapshot);
  EXPECT_TRUE(storedSnapshot->bytes == snapshot);
  EXPECT_EQ(storedSnapshot->width, 20u);
  EXPECT_EQ(storedSnapshot->height, 10u);
  // Both are fetched by their ids through the download form.
  const auto form = get(formTarget(abstract->thumb_uuid()));
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->body == snapshot);
}

TEST_F(BdhUploadTest, AVideoWithoutSnapshotIsAllVideo) {
  Upload up{"IMBDH.VideoUp", bdhtest::fileBytes(3000, 5), 8106, 0, 3000};
  const UploadAnswer done = uploadWhole(up);
  const auto abstract = abstractOf<corvane::im::VideoUploadRspAbstract>(done);
  ASSERT_TRUE(abstract);
  EXPECT_EQ(abstract->file_size(), 3000u);
  EXPECT_FALSE(abstract->has_thumb_uuid());
  EXPECT_EQ(server_.storedFiles().size(), 1u);
}

TEST_F(BdhUploadTest, SegmentsOfOneSessionMayComeOnTwoConnections) {
  const Upload up{"IMBDH.PicUp", bdhtest::fileBytes(8192, 4), 8107};
  auto other = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(other);
  const auto a = send(up, segment(4096, 4096), other.get());
  const auto b = send(up, segment(0, 4096));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(bdhtest::uploadAnswer(*a, up.command).receivedSize, 0u);
  EXPECT_EQ(bdhtest::uploadAnswer(*b, up.command).uploadState, 1u);
  // Another session of the same account is an upload of its own.
  Upload second = up;
  second.sessionId = 8108;
  const auto c = send(second, segment(0, 4096));
  ASSERT_TRUE(c);
  EXPECT_EQ(bdhtest::uploadAnswer(*c, up.command).receivedSize, 4096u);
  EXPECT_FALSE(bdhtest::uploadAnswer(*c, up.command).hasUploadState);
}

TEST_F(BdhUploadTest, AHeartbeatIsAnsweredByteForByte) {
  // CommHead: app_id 1, tinyid "9", command, seq 5, retry_count 0,
  // client_version "1.9", client_code "c"; the reduced picture request:
  // transfer_sig and client_type 2.
  const std::string sig = bdhtest::kSig;
  const std::string comm = std::string("\x08\x01\x12\x01" "9" "\x1a\x0a" "IMBDH.Echo" "\x20\x05\x28\x00", 21) +
                           "\x32\x03" "1.9" "\x3a\x01" "c";
  const std::string req = "\x12" + std::string(1, static_cast<char>(sig.size())) + sig + "\x38\x02";
  const std::string head = "\x0a" + std::string(1, static_cast<char>(comm.size())) + comm + "\x12" +
                           std::string(1, static_cast<char>(req.size())) + req;
  ASSERT_TRUE(socket_->send(bdhtest::frame(head, "")));
  const auto reply = bdhtest::readReply(*socket_);
  ASSERT_TRUE(reply);
  // BdhRspHead: comm_head {command, seq 5}, upload_pic_rsp {result 0}.
  const std::string expected = std::string("\x28\x00\x00\x00\x14\x00\x00\x00\x00\x0a\x0e\x1a\x0a", 13) +
                               "IMBDH.Echo" + std::string("\x20\x05\x12\x02\x10\x00\x29", 7);
  EXPECT_EQ(reply->bytes, expected);
}

TEST_F(BdhUploadTest, ProbesAndReportsAreAnsweredAndReportsKept) {
  for (const char* command : {"IMBDH.Detect", "IMBDH.LogUp"}) {
    const std::string body =
        std::string(command) == "IMBDH.LogUp" ? std::string("[{result:0}]\0", 13) : "";
    ASSERT_TRUE(socket_->send(bdhtest::reducedFrame(command, ++seq_, bdhtest::kSig, body)));
    const auto reply = bdhtest::readReply(*socket_);
    ASSERT_TRUE(reply) << command;
    EXPECT_EQ(reply->head.comm_head().command(), command);
    EXPECT_EQ(reply->head.comm_head().seq(), seq_);
    ASSERT_TRUE(reply->head.has_upload_pic_rsp()) << command;
    EXPECT_TRUE(reply->head.upload_pic_rsp().has_result());
    EXPECT_EQ(reply->head.upload_pic_rsp().result(), 0);
  }
  EXPECT_EQ(server_.logTexts(), std::vector<std::string>{"[{result:0}]"});
}

TEST_F(BdhUploadTest, CommandsWithoutAServiceAreRefusedInTheMessageTheClientReads) {
  corvane::im::BdhReqHead down;
  bdhtest::fillCommHead(down.mutable_comm_head(), "IMBDH.PicDown", ++seq_);
  down.mutable_download_pic_req()->set_transfer_sig(bdhtest::kSig);
  ASSERT_TRUE(socket_->send(bdhtest::frame(down.SerializeAsString(), "")));
  const auto a = bdhtest::readReply(*socket_);
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->head.has_download_pic_rsp());
  EXPECT_EQ(a->head.download_pic_rsp().result(), testnet::kBdhRefusedCommand);
  EXPECT_TRUE(a->head.download_pic_rsp().no_retry());

  corvane::im::BdhReqHead pass;
  bdhtest::fillCommHead(pass.mutable_comm_head(), "IMBDH.SomethingElse", ++seq_);
  pass.mutable_pass_through_req()->set_transfer_sig(bdhtest::kSig);
  ASSERT_TRUE(socket_->send(bdhtest::frame(pass.SerializeAsString(), "data")));
  const auto b = bdhtest::readReply(*socket_);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->head.comm_head().seq(), seq_);
  ASSERT_TRUE(b->head.has_pass_through_rsp());
  EXPECT_EQ(b->head.pass_through_rsp().result(), testnet::kBdhRefusedCommand);
  EXPECT_TRUE(b->head.pass_through_rsp().no_retry());
}

TEST_F(BdhUploadTest, KeysAreDrawnWhenNotGiven) {
  testnet::BdhServer drawn;
  std::string error;
  ASSERT_TRUE(drawn.start(testnet::BdhServerOptions(), &error)) << error;
  EXPECT_EQ(drawn.sessionKey().size(), 16u);
  EXPECT_FALSE(drawn.transferSig().empty());
  EXPECT_FALSE(drawn.downloadKey().empty());
  EXPECT_NE(drawn.sessionKey(), server_.sessionKey());
  testnet::BdhServerOptions shortKey;
  shortKey.sessionKey = "short";
  testnet::BdhServer refused;
  EXPECT_FALSE(refused.start(shortKey, &error));
  EXPECT_EQ(error, "the session key must be 16 bytes");
}

}  // namespace
