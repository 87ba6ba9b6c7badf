// The frame codec: request frames and heads against bytes worked out by
// hand from the frame layout and the message tables, the abstracts
// deciphered and compared byte for byte, and reply frames written out by
// hand cut, read and refused with their codes and log lines.
#include "imkit/bdh/codec/TcpCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/config/QSCrypt.h"
#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerFileTransaction/Transaction.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/utils/HexDump.h"
#include "imkit/bdh/utils/TransReportStore.h"
#include "open_bdh.pb.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace tcpcodec_test {

namespace pb = ::corvane::im;
using openbdh::BdhRequest;
using openbdh::BdhRequestArgs;
using openbdh::BdhResponse;
using openbdh::TcpCodec;

constexpr char kSessionKey[] = "0123456789abcdef";
constexpr char kSig[] = "SIG";

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string text(const std::vector<uint8_t>& frame) {
  return std::string(frame.begin(), frame.end());
}

// A reply frame around a head written out by hand.
std::string replyFrame(const std::string& head, const std::string& body = std::string()) {
  std::string out;
  out.push_back('(');
  for (uint32_t n : {static_cast<uint32_t>(head.size()), static_cast<uint32_t>(body.size())}) {
    out += bytes({static_cast<int>(n >> 24), static_cast<int>((n >> 16) & 0xFF),
                  static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)});
  }
  return out + head + body + ")";
}

// The comm head of a reply: command and seq only.
std::string replyCommHead(const std::string& command, int seq) {
  const std::string inner = bytes({0x1A, static_cast<int>(command.size())}) + command +
                            bytes({0x20, seq});
  return bytes({0x0A, static_cast<int>(inner.size())}) + inner;
}

// An echo reply: comm head, then upload_pic_rsp { result 0 }.
std::string echoReply(int seq) {
  return replyFrame(replyCommHead("IMBDH.Echo", seq) + bytes({0x12, 0x02, 0x10, 0x00}));
}

std::string seal(const std::string& plain) {
  imcore::QSCrypt crypt;
  crypt.setKey(reinterpret_cast<const uint8_t*>(kSessionKey), 16);
  crypt.setFlags(false, false);
  std::vector<uint8_t> out(plain.size() + 17);
  uint32_t length = 0;
  crypt.encrypt(reinterpret_cast<const uint8_t*>(plain.data()),
                static_cast<uint32_t>(plain.size()), out.data(), &length);
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

std::string unseal(const std::string& sealed) {
  imcore::QSCrypt crypt;
  crypt.setKey(reinterpret_cast<const uint8_t*>(kSessionKey), 16);
  crypt.setFlags(false, false);
  std::vector<uint8_t> out(sealed.size());
  uint32_t length = static_cast<uint32_t>(out.size());
  EXPECT_TRUE(crypt.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()),
                            static_cast<uint32_t>(sealed.size()), out.data(), &length));
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

// Decodes `chunk` as one read.
int32_t feed(TcpCodec& codec, const std::string& chunk) {
  return codec.decode(reinterpret_cast<const uint8_t*>(chunk.data()),
                      static_cast<uint32_t>(chunk.size()));
}

pb::BdhReqHead headOf(const std::vector<uint8_t>& frame) {
  pb::BdhReqHead head;
  EXPECT_GE(frame.size(), 10u);
  const uint32_t h = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                     (uint32_t{frame[3]} << 8) | frame[4];
  EXPECT_TRUE(head.ParseFromArray(frame.data() + 9, static_cast<int>(h)));
  return head;
}

// A transaction with a known digest and the video attributes.
class CodecTransaction final : public openbdh::Transaction {
 public:
  explicit CodecTransaction(uint32_t commandType) : Transaction(nullptr, 77, 7, nullptr) {
    setCommandType(commandType);
    setFileDigest(std::string(16, '\x11'));
  }
  int32_t getThumbSize() override { return 1000; }
  int32_t getVideoSize() override { return 4000; }
  std::string getFileName() override { return "v.mp4"; }
  std::string getUploadAction() override { return "a"; }
  std::string getUploadOption() override { return "o"; }
  int64_t getNumberA() override { return 11; }
  int64_t getNumberB() override { return 12; }
  std::string getTextA() override { return "ta"; }
  std::string getTextB() override { return "tb"; }
  const std::vector<std::string>* getTextList() override { return &texts_; }
  int32_t getValueA() override { return 16; }
  int32_t getValueB() override { return 17; }
  int32_t getValueC() override { return 18; }
  int32_t getValueD() override { return 19; }
  std::string getTextC() override { return "tc"; }
  std::string getDownloadKey() override { return "DK"; }

 private:
  std::vector<std::string> texts_{"x", "y"};
};

BdhRequestArgs args(const std::string& command, uint32_t seq) {
  BdhRequestArgs a;
  a.tinyid_text = "12345";
  a.app_id = 1;
  a.command = command;
  a.business_id = 7;
  a.seq = seq;
  return a;
}

class TcpCodecTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    keys_.setSigAndKey(kSig, kSessionKey);
  }

  // A data request of the transaction's command type for a 100-byte run
  // at offset 4096 of a 10000-byte file.
  std::unique_ptr<BdhRequest> dataRequest(CodecTransaction& transaction, uint32_t kind) {
    BdhRequestArgs a = args("IMBDH.Test", 9);
    a.info = std::make_unique<openbdh::DataTransInfo>();
    a.info->transaction = &transaction;
    a.info->offset = 4096;
    a.info->length = 100;
    a.info->total_size = 10000;
    a.info->digest = std::string(16, '\x22');
    if (kind == openbdh::kReqKindDataDown) {
      return std::make_unique<openbdh::DataDownRequest>(nullptr, std::move(a));
    }
    return std::make_unique<openbdh::DataUpRequest>(nullptr, std::move(a));
  }
  size_t logCount(const std::string& line) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(line);
  }
  // Decodes one chunk and hands back its answers.
  std::vector<std::unique_ptr<BdhResponse>> take(TcpCodec& codec) {
    std::vector<std::unique_ptr<BdhResponse>> out;
    for (auto& answer : codec.responses()) out.push_back(std::move(answer));
    codec.responses().clear();
    return out;
  }
  // A codec whose key copy is the session key (a data request encoded).
  void keyUp(TcpCodec& codec) {
    CodecTransaction transaction(openbdh::kCmdTypePicUp);
    auto request = dataRequest(transaction, openbdh::kReqKindDataUp);
    ASSERT_EQ(codec.encode(*request, nullptr, 0, &request->frame), 0);
    ASSERT_EQ(codec.keyCopy(), kSessionKey);
  }

  openbdh::SessionKeys keys_;
  openbdh::ServerConf servers_;
};

TEST_F(TcpCodecTest, HeartbeatWithoutBodyIsFrameOfFiftyBytes) {
  // Without keys the client text and signature are empty: the head is 40
  // bytes.
  TcpCodec codec(nullptr, nullptr, nullptr);
  openbdh::HeartBeatRequest request(nullptr, args("IMBDH.Echo", 5));
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(request, nullptr, 0, &frame), 0);
  const std::string head =
      bytes({0x0A, 0x20,                                            // comm_head, 32 bytes
             0x08, 0x01,                                            // app_id 1
             0x12, 0x05, '1', '2', '3', '4', '5',                   // tinyid
             0x1A, 0x0A, 'I', 'M', 'B', 'D', 'H', '.', 'E', 'c', 'h', 'o',  // command
             0x20, 0x05,                                            // seq 5
             0x28, 0x00,                                            // retry_count 0
             0x32, 0x03, '1', '.', '9',                             // client_version
             0x3A, 0x00,                                            // client_code
             0x12, 0x04,                                            // upload_pic_req
             0x12, 0x00,                                            // transfer_sig
             0x38, 0x02});                                          // client_type 2
  ASSERT_EQ(head.size(), 40u);
  EXPECT_EQ(frame.size(), 50u);
  EXPECT_EQ(text(frame), bytes({0x28, 0, 0, 0, 0x28, 0, 0, 0, 0}) + head + ")");
  EXPECT_EQ(codec.encode(nullptr, nullptr, 0, &frame), openbdh::kCodecErrNoRequest);
}

TEST_F(TcpCodecTest, LogRequestBodyEndsWithZeroByteCountedInLength) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  BdhRequestArgs a = args("IMBDH.LogUp", 3);
  a.trans_id = 4242;
  openbdh::TransReportStore::instance().eraseReport(4242);
  openbdh::TransReportStore::instance().append(4242, false, "%s", "ab;");
  openbdh::LogRequest request(nullptr, std::move(a));
  const uint8_t* frame = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(request.prepareData(codec, &frame, &length), 0);
  const std::string report = openbdh::TransReportStore::instance().getReport(4242);
  ASSERT_FALSE(report.empty());
  const uint32_t h = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                     (uint32_t{frame[3]} << 8) | frame[4];
  const std::string lengthB(reinterpret_cast<const char*>(frame) + 5, 4);
  EXPECT_EQ(lengthB, bytes({0, 0, 0, static_cast<int>(report.size() + 1)}));
  ASSERT_EQ(length, h + report.size() + 1 + 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame) + 9 + h, report.size() + 1),
            report + std::string(1, '\0'));
  EXPECT_EQ(frame[length - 1], ')');
  openbdh::TransReportStore::instance().eraseReport(4242);
}

TEST_F(TcpCodecTest, CommonHeadCarriesFieldsOneToSevenRebuiltOnEverySend) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  openbdh::DetectRequest request(nullptr, args("IMBDH.Detect", 31));
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(request, nullptr, 0, &frame), 0);
  pb::CommHead comm = headOf(frame).comm_head();
  EXPECT_EQ(comm.app_id(), 1u);
  EXPECT_EQ(comm.tinyid(), "12345");
  EXPECT_EQ(comm.command(), "IMBDH.Detect");
  EXPECT_EQ(comm.seq(), 31u);
  ASSERT_TRUE(comm.has_retry_count());
  EXPECT_EQ(comm.retry_count(), 0u);
  EXPECT_EQ(comm.client_version(), "1.9");
  EXPECT_EQ(comm.client_code(), keys_.getClientCode());
  EXPECT_EQ(comm.client_code().size(), 16u);
  EXPECT_FALSE(comm.has_ext_value());
  EXPECT_FALSE(comm.has_ext_data());

  // Two resends later: same seq, retry_count 2, the new signature.
  request.tries = 2;
  keys_.setSigAndKey("SIG2", std::string());
  ASSERT_EQ(codec.encode(request, nullptr, 0, &frame), 0);
  const pb::BdhReqHead again = headOf(frame);
  EXPECT_EQ(again.comm_head().seq(), 31u);
  EXPECT_EQ(again.comm_head().retry_count(), 2u);
  EXPECT_EQ(again.upload_pic_req().transfer_sig(), "SIG2");
}

TEST_F(TcpCodecTest, ConnectionRequestsCarryTheReducedPictureRequest) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  openbdh::HeartBeatRequest echo(nullptr, args("IMBDH.Echo", 1));
  openbdh::DetectRequest detect(nullptr, args("IMBDH.Detect", 2));
  openbdh::LogRequest log(nullptr, args("IMBDH.LogUp", 3));
  for (BdhRequest* request : std::initializer_list<BdhRequest*>{&echo, &detect, &log}) {
    std::vector<uint8_t> frame;
    ASSERT_EQ(codec.encode(*request, nullptr, 0, &frame), 0);
    const pb::BdhReqHead head = headOf(frame);
    ASSERT_TRUE(head.has_upload_pic_req()) << request->command;
    // transfer_sig "SIG", client_type 2, nothing else.
    EXPECT_EQ(head.upload_pic_req().SerializeAsString(),
              bytes({0x12, 0x03, 'S', 'I', 'G', 0x38, 0x02}))
        << request->command;
    EXPECT_FALSE(head.has_download_pic_req() || head.has_upload_file_req() ||
                 head.has_pass_through_req());
  }
  // The key copy only follows data requests.
  EXPECT_TRUE(codec.keyCopy().empty());
}

TEST_F(TcpCodecTest, PictureAbstractRepeatsTheTinyIdFileAbstractNever) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  CodecTransaction picture(openbdh::kCmdTypePicUp);
  auto request = dataRequest(picture, openbdh::kReqKindDataUp);
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(*request, reinterpret_cast<const uint8_t*>("body"), 4, &frame), 0);
  EXPECT_EQ(codec.keyCopy(), kSessionKey);
  pb::BdhReqHead head = headOf(frame);
  ASSERT_TRUE(head.has_upload_pic_req());
  const pb::UploadPicReq& req = head.upload_pic_req();
  EXPECT_EQ(req.busi_id(), 7u);
  EXPECT_EQ(req.transfer_sig(), kSig);
  EXPECT_EQ(req.data_offset(), 4096u);
  EXPECT_EQ(req.data_length(), 100u);
  EXPECT_EQ(req.pic_tag(), 1u);
  EXPECT_EQ(req.client_type(), 2u);
  EXPECT_EQ(text(frame).substr(frame.size() - 5), "body)");
  const std::string plain = unseal(req.encrypted_abstract());
  // tinyid, alt_tinyid, busi_id 7, file_md5 (16 x 0x11), file_size 10000
  // (0x2710: 90 4E), then session_id and data_md5.
  const std::string front = bytes({0x0A, 0x05, '1', '2', '3', '4', '5', 0x12, 0x05, '1', '2', '3',
                                   '4', '5', 0x18, 0x07, 0x22, 0x10}) +
                            std::string(16, '\x11') + bytes({0x28, 0x90, 0x4E, 0x30});
  EXPECT_EQ(plain.substr(0, front.size()), front);
  EXPECT_EQ(plain.substr(plain.size() - 18), bytes({0x3A, 0x10}) + std::string(16, '\x22'));
  pb::UploadPicReqAbstract abstract;
  ASSERT_TRUE(abstract.ParseFromString(plain));
  EXPECT_EQ(abstract.session_id(), picture.getSessionId());

  CodecTransaction file(openbdh::kCmdTypeFileUp);
  auto fileRequest = dataRequest(file, openbdh::kReqKindDataUp);
  ASSERT_EQ(codec.encode(*fileRequest, nullptr, 0, &frame), 0);
  head = headOf(frame);
  ASSERT_TRUE(head.has_upload_file_req());
  EXPECT_FALSE(head.has_upload_pic_req());
  const std::string filePlain = unseal(head.upload_file_req().encrypted_abstract());
  EXPECT_EQ(filePlain.substr(0, 9), bytes({0x0A, 0x05, '1', '2', '3', '4', '5', 0x18, 0x07}));
  pb::UploadFileReqAbstract fileAbstract;
  ASSERT_TRUE(fileAbstract.ParseFromString(filePlain));
  EXPECT_FALSE(fileAbstract.has_alt_tinyid());
}

TEST_F(TcpCodecTest, ServerConfigurationIsZeroAndEmptyBeforeAnyKey) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  for (uint32_t type : {openbdh::kCmdTypeFileUp, openbdh::kCmdTypePttUp, openbdh::kCmdTypeVideoUp}) {
    CodecTransaction transaction(type);
    auto request = dataRequest(transaction, openbdh::kReqKindDataUp);
    std::vector<uint8_t> frame;
    ASSERT_EQ(codec.encode(*request, nullptr, 0, &frame), 0);
    const pb::BdhReqHead head = headOf(frame);
    const std::string sealed = type == openbdh::kCmdTypeFileUp  ? head.upload_file_req().encrypted_abstract()
                               : type == openbdh::kCmdTypePttUp ? head.upload_ptt_req().encrypted_abstract()
                                                                : head.upload_video_req().encrypted_abstract();
    // srv_cfg { auth_key_version 0, auth_key "" } is the last field: 8 for
    // files and voice, 9 for videos.
    const int key = type == openbdh::kCmdTypeVideoUp ? 0x4A : 0x42;
    EXPECT_EQ(unseal(sealed).substr(unseal(sealed).size() - 6),
              bytes({key, 0x04, 0x08, 0x00, 0x12, 0x00}))
        << type;
  }
  servers_.setDownloadAuth("KEY", 5, 3);
  CodecTransaction transaction(openbdh::kCmdTypeFileUp);
  auto request = dataRequest(transaction, openbdh::kReqKindDataUp);
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(*request, nullptr, 0, &frame), 0);
  const std::string plain = unseal(headOf(frame).upload_file_req().encrypted_abstract());
  EXPECT_EQ(plain.substr(plain.size() - 9), bytes({0x42, 0x07, 0x08, 0x03, 0x12, 0x03, 'K', 'E', 'Y'}));
}

TEST_F(TcpCodecTest, VideoConfigurationComesFromTheTransaction) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  CodecTransaction transaction(openbdh::kCmdTypeVideoUp);
  auto request = dataRequest(transaction, openbdh::kReqKindDataUp);
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(*request, nullptr, 0, &frame), 0);
  const pb::BdhReqHead head = headOf(frame);
  ASSERT_TRUE(head.has_upload_video_req());
  EXPECT_EQ(head.upload_video_req().client_type(), 2u);
  const std::string cfg = bytes({0x08, 0xE8, 0x07,                          // thumb_size 1000
                                 0x10, 0xA0, 0x1F,                          // video_size 4000
                                 0x42, 0x05, 'v', '.', 'm', 'p', '4',       // file_name
                                 0x4A, 0x01, 'a', 0x52, 0x01, 'o',          // action, option
                                 0x58, 0x0B, 0x60, 0x0C,                    // numbers 11, 12
                                 0x6A, 0x02, 't', 'a', 0x72, 0x02, 't', 'b',  // texts a, b
                                 0x7A, 0x01, 'x', 0x7A, 0x01, 'y',          // the text list
                                 0x80, 0x01, 0x10, 0x88, 0x01, 0x11,        // values 16, 17
                                 0x90, 0x01, 0x12, 0x98, 0x01, 0x13,        // values 18, 19
                                 0xA2, 0x01, 0x02, 't', 'c'});              // text c
  const std::string plain = unseal(head.upload_video_req().encrypted_abstract());
  EXPECT_NE(plain.find(bytes({0x42, static_cast<int>(cfg.size())}) + cfg), std::string::npos)
      << openbdh::hexDump(plain);
}

TEST_F(TcpCodecTest, DownloadAndPassThroughRequests) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  CodecTransaction transaction(openbdh::kCmdTypePicDown);
  auto request = dataRequest(transaction, openbdh::kReqKindDataDown);
  std::vector<uint8_t> frame;
  ASSERT_EQ(codec.encode(*request, nullptr, 0, &frame), 0);
  pb::BdhReqHead head = headOf(frame);
  ASSERT_TRUE(head.has_download_pic_req());
  EXPECT_EQ(head.download_pic_req().data_offset(), 4096u);
  // tinyid, busi_id 7, the download key.
  EXPECT_EQ(unseal(head.download_pic_req().encrypted_abstract()),
            bytes({0x0A, 0x05, '1', '2', '3', '4', '5', 0x10, 0x07, 0x1A, 0x02, 'D', 'K'}));
  // Without a descriptor: no range, an empty key.
  openbdh::DataDownRequest bare(nullptr, args("IMBDH.PicDown", 4));
  ASSERT_EQ(codec.encode(bare, nullptr, 0, &frame), 0);
  head = headOf(frame);
  EXPECT_FALSE(head.download_pic_req().has_data_offset());
  EXPECT_FALSE(head.download_pic_req().has_data_length());
  EXPECT_EQ(unseal(head.download_pic_req().encrypted_abstract()).substr(9), bytes({0x1A, 0x00}));

  openbdh::PassThroughRequest relay(nullptr, args("IMBDH.TestRelay", 5));
  ASSERT_EQ(codec.encode(relay, nullptr, 0, &frame), 0);
  head = headOf(frame);
  EXPECT_EQ(head.pass_through_req().SerializeAsString(), bytes({0x0A, 0x03, 'S', 'I', 'G', 0x10, 0x02}));
}

TEST_F(TcpCodecTest, NineBytesWaitSilently) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  const std::string nine = echoReply(5).substr(0, 9);
  const size_t before = logCount("tcpCodec");
  EXPECT_EQ(codec.decode(reinterpret_cast<const uint8_t*>(nine.data()), 9), 0);
  EXPECT_EQ(codec.pendingLength(), 9u);
  EXPECT_TRUE(codec.responses().empty());
  EXPECT_EQ(logCount("tcpCodec"), before);
  // Three more bytes make twelve: still incomplete, and that is logged.
  const std::string more = echoReply(5).substr(9, 3);
  EXPECT_EQ(codec.decode(reinterpret_cast<const uint8_t*>(more.data()), 3), 0);
  EXPECT_EQ(codec.pendingLength(), 12u);
  EXPECT_EQ(logCount("tcpCodec"), before + 1);
  EXPECT_EQ(codec.decode(nullptr, 0), openbdh::kCodecErrNoBytes);
}

TEST_F(TcpCodecTest, FramesAcrossChunksComeOutInOrder) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  const std::string third = echoReply(7);
  const std::string chunk = echoReply(5) + replyFrame(replyCommHead("IMBDH.Echo", 6) +
                                                      bytes({0x12, 0x02, 0x10, 0x00}),
                                                      "B") +
                            third.substr(0, 12);
  ASSERT_EQ(feed(codec, chunk),
            0);
  auto first = take(codec);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->seq, 5u);
  EXPECT_TRUE(first[0]->body.empty());
  EXPECT_EQ(first[1]->seq, 6u);
  EXPECT_EQ(first[1]->body, "B");
  EXPECT_EQ(codec.pendingLength(), 12u);
  EXPECT_EQ(logCount("recved length <= minPackLen(10)"), 1u);

  const std::string rest = third.substr(12);
  ASSERT_EQ(feed(codec, rest),
            0);
  auto second = take(codec);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]->seq, 7u);
  EXPECT_EQ(second[0]->result_code, 0);
  EXPECT_EQ(codec.pendingLength(), 0u);
}

TEST_F(TcpCodecTest, MalformedStreamsBreakTheConnection) {
  const std::string good = echoReply(5);
  std::string badFirst = good;
  badFirst[0] = '[';
  std::string badLast = good;
  badLast.back() = ']';
  const std::string noCommHead = replyFrame(bytes({0x12, 0x02, 0x10, 0x00}));
  const std::string badHead = replyFrame(bytes({0x0A, 0x05, 0x01}));
  struct Case {
    const char* name;
    std::string chunk;
    int32_t packageCode;
  };
  const std::vector<Case> cases = {
      {"first byte", badFirst + good, openbdh::kCodecErrFirstByte},
      {"last byte", badLast, openbdh::kCodecErrLastByte},
      {"no comm_head", noCommHead, openbdh::kCodecErrNoCommHead},
      {"head does not parse", badHead, openbdh::kCodecErrHeadParse},
      // A good frame first: its answer is not handed on either.
      {"after a good frame", good + badLast, openbdh::kCodecErrLastByte},
  };
  for (const Case& c : cases) {
    TcpCodec codec(nullptr, &keys_, &servers_);
    const std::string line = "decodePackage return " + std::to_string(c.packageCode) +
                             ", will close connection.\n";
    const size_t before = logCount(line);
    EXPECT_EQ(codec.decode(reinterpret_cast<const uint8_t*>(c.chunk.data()),
                           static_cast<uint32_t>(c.chunk.size())),
              openbdh::kCodecErrBrokenStream)
        << c.name;
    EXPECT_EQ(logCount(line), before + 1) << c.name;
    EXPECT_EQ(codec.pendingLength(), 0u) << c.name;
    EXPECT_TRUE(codec.responses().empty()) << c.name;
    TcpCodec fresh(nullptr, &keys_, &servers_);
    const std::string& frame = c.chunk.size() > good.size() && c.chunk.substr(0, good.size()) == good
                                   ? c.chunk.substr(good.size())
                                   : c.chunk;
    EXPECT_EQ(fresh.decodePackage(reinterpret_cast<const uint8_t*>(frame.data()),
                                  static_cast<uint32_t>(frame.size())),
              c.packageCode)
        << c.name;
  }
}

TEST_F(TcpCodecTest, MoreThanAMebibytePendingBreaksTheStream) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  // A frame announcing a 1,048,576-byte head: it can never be whole.
  std::string start = bytes({0x28, 0x00, 0x10, 0x00, 0x00, 0, 0, 0, 0});
  ASSERT_EQ(codec.decode(reinterpret_cast<const uint8_t*>(start.data()), 9), 0);
  const std::string block(65536, '\0');
  int32_t rc = 0;
  size_t chunks = 0;
  while (rc == 0 && chunks < 20) {
    rc = codec.decode(reinterpret_cast<const uint8_t*>(block.data()), 65536);
    ++chunks;
  }
  EXPECT_EQ(rc, openbdh::kCodecErrBrokenStream);
  // 9 + 16 x 65536 = 1,048,585 bytes is the first total above 1,048,576.
  EXPECT_EQ(chunks, 16u);
  EXPECT_EQ(codec.pendingLength(), 0u);
  EXPECT_EQ(logCount("decodePackage return -1, will close connection.\n"), 1u);
}

TEST_F(TcpCodecTest, ReplyMessageMustMatchItsCommand) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  // upload_file_rsp { result 3 } under "IMBDH.PicUp": no reader applies.
  const std::string frame =
      replyFrame(replyCommHead("IMBDH.PicUp", 9) + bytes({0x2A, 0x02, 0x10, 0x03}), "xyz");
  ASSERT_EQ(feed(codec, frame),
            0);
  auto answers = take(codec);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->seq, 9u);
  EXPECT_EQ(answers[0]->result_code, 0);
  EXPECT_EQ(answers[0]->body, "xyz");
  EXPECT_EQ(answers[0]->pic_kind, openbdh::kPicKindUnknown);

  // pass_through_rsp { result 4, error_msg "e", no_retry } whatever the
  // command; download_pic_rsp under "IMBDH.PicDown".
  const std::string relay = replyFrame(replyCommHead("IMBDH.Other", 10) +
                                       bytes({0x22, 0x07, 0x08, 0x04, 0x12, 0x01, 'e', 0x18, 0x01}));
  const std::string down = replyFrame(replyCommHead("IMBDH.PicDown", 11) +
                                      bytes({0x1A, 0x04, 0x08, 0x02, 0x20, 0x64}));
  const std::string both = relay + down;
  ASSERT_EQ(feed(codec, both),
            0);
  answers = take(codec);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]->result_code, 4);
  EXPECT_EQ(answers[0]->error_text, "e");
  EXPECT_TRUE(answers[0]->no_retry);
  EXPECT_EQ(answers[1]->result_code, 2);
  EXPECT_EQ(answers[1]->download_size, 100u);
  EXPECT_FALSE(answers[1]->no_retry);
}

// upload_pic_rsp for "IMBDH.PicUp", seq 12: result 0, upload_state, received_size 100,
// and the abstract sealed.
std::string pictureReply(const std::string& plainAbstract, int uploadState = 1) {
  const std::string sealed = seal(plainAbstract);
  const std::string rsp = bytes({0x10, 0x00, 0x20, uploadState, 0x28, 0x64, 0x32,
                                 static_cast<int>(sealed.size())}) +
                          sealed;
  return replyFrame(replyCommHead("IMBDH.PicUp", 12) + bytes({0x12, static_cast<int>(rsp.size())}) +
                    rsp);
}

TEST_F(TcpCodecTest, PictureFormatOneToFourKeptOtherwiseUnknown) {
  // url_infos { type 1, url "u1", size 10, width 2, height 3 }, uuid "ID".
  const std::string front = bytes({0x0A, 0x0C, 0x08, 0x01, 0x12, 0x02, 'u', '1', 0x18, 0x0A, 0x20,
                                   0x02, 0x28, 0x03, 0x12, 0x02, 'I', 'D'});
  struct Case {
    std::string format;
    uint32_t kind;
  };
  for (const Case& c : {Case{bytes({0x18, 0x04}), 4}, Case{bytes({0x18, 0x01}), 1},
                        Case{bytes({0x18, 0x00}), 255}, Case{bytes({0x18, 0x05}), 255},
                        Case{std::string(), 255}}) {
    TcpCodec codec(nullptr, &keys_, &servers_);
    keyUp(codec);
    const std::string frame = pictureReply(front + c.format);
    ASSERT_EQ(feed(codec, frame),
              0);
    auto answers = take(codec);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->pic_kind, c.kind) << c.kind;
    EXPECT_EQ(answers[0]->file_id, "ID");
    EXPECT_TRUE(answers[0]->finished);
    EXPECT_EQ(answers[0]->server_offset, 100u);
    ASSERT_EQ(answers[0]->url_infos.size(), 1u);
    EXPECT_EQ(answers[0]->url_infos[0].type, 1u);
    EXPECT_EQ(answers[0]->url_infos[0].url, "u1");
    EXPECT_EQ(answers[0]->url_infos[0].size, 10u);
    EXPECT_EQ(answers[0]->url_infos[0].width, 2u);
    EXPECT_EQ(answers[0]->url_infos[0].height, 3u);
  }
  // Upload states 2 finish too, 3 does not.
  for (int state : {2, 3}) {
    TcpCodec codec(nullptr, &keys_, &servers_);
    keyUp(codec);
    const std::string frame = pictureReply(front, state);
    ASSERT_EQ(feed(codec, frame),
              0);
    EXPECT_EQ(codec.responses().front()->finished, state == 2);
  }
}

TEST_F(TcpCodecTest, VideoAbstractGivesVideoThenSnapshot) {
  TcpCodec codec(nullptr, &keys_, &servers_);
  keyUp(codec);
  // uuid "V", file_size 5000, thumb_uuid "T", thumb_size 1000.
  const std::string plain = bytes({0x0A, 0x01, 'V', 0x18, 0x88, 0x27, 0x5A, 0x01, 'T', 0x68, 0xE8, 0x07});
  const std::string sealed = seal(plain);
  const std::string rsp = bytes({0x10, 0x00, 0x32, static_cast<int>(sealed.size())}) + sealed;
  const std::string frame = replyFrame(replyCommHead("IMBDH.VideoUp", 13) +
                                       bytes({0x32, static_cast<int>(rsp.size())}) + rsp);
  ASSERT_EQ(feed(codec, frame),
            0);
  auto answers = take(codec);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]->file_id, "V");
  EXPECT_FALSE(answers[0]->finished);
  ASSERT_EQ(answers[0]->url_infos.size(), 2u);
  EXPECT_EQ(answers[0]->url_infos[0].type, 1u);
  EXPECT_EQ(answers[0]->url_infos[0].url, "V");
  EXPECT_EQ(answers[0]->url_infos[0].size, 5000u);
  EXPECT_EQ(answers[0]->url_infos[1].type, 2u);
  EXPECT_EQ(answers[0]->url_infos[1].url, "T");
  EXPECT_EQ(answers[0]->url_infos[1].size, 1000u);
}

TEST_F(TcpCodecTest, ReaderCodesAndLogLines) {
  struct Case {
    const char* command;
    int field;  // of BdhRspHead
    int32_t decryptCode;
    const char* decryptLine;
    int32_t parseCode;
    const char* parseLine;
  };
  const Case cases[] = {
      {"IMBDH.PicUp", 0x12, -8, "decrypt download info error.", -9, "rspAbstract parse error. raw info:\n"},
      {"IMBDH.FileUp", 0x2A, -10, "decrypt file download info error.", -11,
       "file rspAbstract parse error. raw info:\n"},
      {"IMBDH.VideoUp", 0x32, -12, "decrypt video download info error.", -13,
       "video rspAbstract parse error. raw info:\n"},
      {"IMBDH.PttUp", 0x3A, -12, "decrypt ptt download info error.", -13,
       "ptt rspAbstract parse error. raw info:\n"},
  };
  // Twelve bytes never decipher; 0xFF 0xFF 0xFF deciphers and never parses.
  const std::string undecipherable = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string unparsable = bytes({0xFF, 0xFF, 0xFF});
  for (const Case& c : cases) {
    for (bool decipherFails : {true, false}) {
      TcpCodec codec(nullptr, &keys_, &servers_);
      keyUp(codec);
      const std::string sealed = decipherFails ? undecipherable : seal(unparsable);
      const std::string rsp = bytes({0x10, 0x00, 0x32, static_cast<int>(sealed.size())}) + sealed;
      const std::string frame = replyFrame(replyCommHead(c.command, 14) +
                                           bytes({c.field, static_cast<int>(rsp.size())}) + rsp);
      const std::string line = decipherFails ? c.decryptLine : c.parseLine;
      const std::string shown = decipherFails ? openbdh::hexDump(undecipherable)
                                              : openbdh::hexDump(unparsable);
      const size_t before = logCount(line + (decipherFails ? " raw info:\n" : "") + shown);
      EXPECT_EQ(codec.decodePackage(reinterpret_cast<const uint8_t*>(frame.data()),
                                    static_cast<uint32_t>(frame.size())),
                decipherFails ? c.decryptCode : c.parseCode)
          << c.command;
      EXPECT_TRUE(codec.responses().empty());
      EXPECT_EQ(logCount(line + (decipherFails ? " raw info:\n" : "") + shown), before + 1)
          << c.command;
      EXPECT_EQ(feed(codec, frame),
                openbdh::kCodecErrBrokenStream);
    }
  }
  // The key is never written, as text or as hexadecimal.
  EXPECT_EQ(logCount(kSessionKey), 0u);
  EXPECT_EQ(logCount("3031 3233 3435 3637"), 0u);
}

}  // namespace tcpcodec_test
