// The transfer messages on the wire: every vector below is written from the
// message tables (field number, key byte, type), not from the encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "open_bdh.pb.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/imkit/imcore/src/pbgen/commands/TestHex.h"

namespace openbdh_messages_test {

using improto_test::Bytes;
using improto_test::bytesField;
using improto_test::Hex;
using improto_test::TextHex;
using improto_test::varintField;

const std::string kSig = "sig-0123";  // 8 bytes
const std::string kClientCode = "0123456789ABCDEF";

// The heartbeat's reduced picture request: signature and client type only.
TEST(OpenBdhMessagesTest, ReducedEchoRequestIsSignatureThenClientType) {
  corvane::im::UploadPicReq req;
  req.set_transfer_sig(kSig);
  req.set_client_type(2);
  EXPECT_EQ(Hex(req.SerializeAsString()), "12 08 " + TextHex(kSig) + " 38 02");

  // A signature of 200 bytes has a two-byte length.
  const std::string longSig(200, 'k');
  req.set_transfer_sig(longSig);
  EXPECT_EQ(Hex(req.SerializeAsString()), "12 C8 01 " + TextHex(longSig) + " 38 02");
}

TEST(OpenBdhMessagesTest, PictureDataRequestSetsAllSevenFieldsInOrder) {
  corvane::im::UploadPicReq req;
  req.set_client_type(2);
  req.set_pic_tag(1);
  req.set_data_length(8192);
  req.set_data_offset(16384);
  req.set_encrypted_abstract("EA");
  req.set_transfer_sig(kSig);
  req.set_busi_id(1);
  EXPECT_EQ(Hex(req.SerializeAsString()),
            "08 01 12 08 " + TextHex(kSig) + " 1A 02 45 41 20 80 80 01 28 80 40 30 01 38 02");
}

TEST(OpenBdhMessagesTest, CommonHeadCarriesFieldsOneToSeven) {
  corvane::im::CommHead head;
  head.set_app_id(1400000001);
  head.set_tinyid("10001");
  head.set_command("IMBDH.PicUp");
  head.set_seq(5);
  head.set_retry_count(0);
  head.set_client_version("1.9");
  head.set_client_code(kClientCode);
  // 1400000001 = 0x53724E01, as a varint 81 9C C9 9B 05.
  EXPECT_EQ(Hex(head.SerializeAsString()),
            "08 81 9C C9 9B 05 12 05 " + TextHex("10001") + " 1A 0B " + TextHex("IMBDH.PicUp") +
                " 20 05 28 00 32 03 " + TextHex("1.9") + " 3A 10 " + TextHex(kClientCode));

  corvane::im::CommHead ext;
  ext.set_ext_value(7);
  ext.set_ext_data("x");
  EXPECT_EQ(Hex(ext.SerializeAsString()), "40 07 4A 01 78");
}

// A request head holds the common head and one command message.
TEST(OpenBdhMessagesTest, RequestHeadNestsCommonHeadAndCommand) {
  corvane::im::BdhReqHead head;
  head.mutable_comm_head()->set_seq(3);
  head.mutable_upload_pic_req()->set_client_type(2);
  EXPECT_EQ(Hex(head.SerializeAsString()), "0A 02 20 03 12 02 38 02");

  struct Slot {
    std::function<void(corvane::im::BdhReqHead&)> fill;
    const char* key;
  };
  const std::vector<Slot> slots = {
      {[](auto& h) { h.mutable_download_pic_req()->set_client_type(2); }, "1A"},
      {[](auto& h) { h.mutable_pass_through_req()->set_client_type(2); }, "22"},
      {[](auto& h) { h.mutable_upload_file_req()->set_client_type(2); }, "2A"},
      {[](auto& h) { h.mutable_upload_video_req()->set_client_type(2); }, "32"},
      {[](auto& h) { h.mutable_upload_ptt_req()->set_client_type(2); }, "3A"},
  };
  for (const Slot& slot : slots) {
    corvane::im::BdhReqHead h;
    slot.fill(h);
    // client_type is field 6 in these messages, field 2 in pass-through.
    const std::string inner = std::string(slot.key) == "22" ? "10 02" : "30 02";
    EXPECT_EQ(Hex(h.SerializeAsString()), std::string(slot.key) + " 02 " + inner) << slot.key;
  }
}

// Fields 2 to 7 of a reply head, each read after a common head; the reply
// may come in any order.
TEST(OpenBdhMessagesTest, ReplyHeadReadsEachCommandSlot) {
  const std::string comm = bytesField(1, Bytes("1A 0C") + "IMBDH.FileUp" + Bytes("20 09"));
  const std::string fileRsp = bytesField(5, Bytes("10 00 20 01"));
  corvane::im::BdhRspHead head;
  ASSERT_TRUE(head.ParseFromString(fileRsp + comm));
  ASSERT_TRUE(head.has_comm_head());
  EXPECT_EQ(head.comm_head().command(), "IMBDH.FileUp");
  EXPECT_EQ(head.comm_head().seq(), 9u);
  ASSERT_TRUE(head.has_upload_file_rsp());
  EXPECT_EQ(head.upload_file_rsp().upload_state(), 1u);
  EXPECT_FALSE(head.has_upload_pic_rsp());

  struct Slot {
    int field;
    std::function<bool(const corvane::im::BdhRspHead&)> present;
  };
  const std::vector<Slot> slots = {
      {2, [](const auto& h) { return h.has_upload_pic_rsp(); }},
      {3, [](const auto& h) { return h.has_download_pic_rsp(); }},
      {4, [](const auto& h) { return h.has_pass_through_rsp(); }},
      {5, [](const auto& h) { return h.has_upload_file_rsp(); }},
      {6, [](const auto& h) { return h.has_upload_video_rsp(); }},
      {7, [](const auto& h) { return h.has_upload_ptt_rsp(); }},
  };
  for (const Slot& slot : slots) {
    corvane::im::BdhRspHead h;
    ASSERT_TRUE(h.ParseFromString(comm + bytesField(slot.field, "")));
    for (const Slot& other : slots) EXPECT_EQ(other.present(h), other.field == slot.field);
  }
}

TEST(OpenBdhMessagesTest, NegativeResultTakesTenBytes) {
  struct Case {
    const char* name;
    std::function<std::string()> write;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"UploadPicRsp", [] { corvane::im::UploadPicRsp m; m.set_result(-1); return m.SerializeAsString(); }, "10"},
      {"UploadFileRsp", [] { corvane::im::UploadFileRsp m; m.set_result(-1); return m.SerializeAsString(); }, "10"},
      {"UploadVideoRsp", [] { corvane::im::UploadVideoRsp m; m.set_result(-1); return m.SerializeAsString(); }, "10"},
      {"UploadPttRsp", [] { corvane::im::UploadPttRsp m; m.set_result(-1); return m.SerializeAsString(); }, "10"},
      {"DownloadPicRsp", [] { corvane::im::DownloadPicRsp m; m.set_result(-1); return m.SerializeAsString(); }, "08"},
      {"PassThroughRsp", [] { corvane::im::PassThroughRsp m; m.set_result(-1); return m.SerializeAsString(); }, "08"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(c.write()), std::string(c.key) + " FF FF FF FF FF FF FF FF FF 01") << c.name;
  }

  corvane::im::UploadPicRsp back;
  ASSERT_TRUE(back.ParseFromString(Bytes("10 FE FF FF FF FF FF FF FF FF 01")));
  EXPECT_EQ(back.result(), -2);
}

// The video description as the IM core's uploads fill it: every field but
// the text list, zeros and empty texts included; fields 16 to 20 have
// two-byte keys.
TEST(OpenBdhMessagesTest, VideoDescriptionWritesEveryFieldButTheTextList) {
  corvane::im::VideoCfg cfg;
  cfg.set_thumb_size(1000);
  cfg.set_video_size(5000);
  cfg.set_file_name("clip.mp4");
  cfg.set_upload_action("MultipartUploadVodFile");
  cfg.set_upload_option("gz");
  cfg.set_number_a(0);
  cfg.set_number_b(0);
  cfg.set_text_a("");
  cfg.set_text_b("");
  cfg.set_value_a(0);
  cfg.set_value_b(0);
  cfg.set_value_c(0);
  cfg.set_value_d(0);
  cfg.set_text_c("");
  const std::string wire = Hex(cfg.SerializeAsString());
  EXPECT_EQ(wire, "08 E8 07 10 88 27 42 08 " + TextHex("clip.mp4") + " 4A 16 " +
                      TextHex("MultipartUploadVodFile") + " 52 02 " + TextHex("gz") +
                      " 58 00 60 00 6A 00 72 00 80 01 00 88 01 00 90 01 00 98 01 00 A2 01 00");
  EXPECT_NE(wire.find("58 00"), std::string::npos);
  EXPECT_NE(wire.find("80 01 00"), std::string::npos);

  // Text-list entries, one key 0x7A each, sit between fields 14 and 16.
  corvane::im::VideoCfg list;
  list.set_text_b("");
  list.add_text_list("p");
  list.add_text_list("qr");
  list.set_value_a(3);
  EXPECT_EQ(Hex(list.SerializeAsString()), "72 00 7A 01 70 7A 02 71 72 80 01 03");
}

TEST(OpenBdhMessagesTest, UploadAbstractsKeepTheirFieldNumbers) {
  const std::string md5(16, '\x11');
  corvane::im::UploadPicReqAbstract pic;
  pic.set_tinyid("10001");
  pic.set_alt_tinyid("10001");
  pic.set_busi_id(1);
  pic.set_file_md5(md5);
  pic.set_file_size(300);
  pic.set_session_id(7);
  pic.set_data_md5(md5);
  EXPECT_EQ(Hex(pic.SerializeAsString()),
            "0A 05 " + TextHex("10001") + " 12 05 " + TextHex("10001") + " 18 01 22 10 " +
                Hex(md5) + " 28 AC 02 30 07 3A 10 " + Hex(md5));

  // While no authorization key arrived, the server configuration still
  // carries both fields, 0 and empty.
  corvane::im::UploadFileReqAbstract file;
  file.set_busi_id(1);
  file.mutable_srv_cfg()->set_auth_key_version(0);
  file.mutable_srv_cfg()->set_auth_key("");
  EXPECT_EQ(Hex(file.SerializeAsString()), "18 01 42 04 08 00 12 00");

  corvane::im::UploadPttReqAbstract ptt;
  ptt.mutable_srv_cfg()->set_auth_key_version(2);
  ptt.mutable_srv_cfg()->set_auth_key("K");
  EXPECT_EQ(Hex(ptt.SerializeAsString()), "42 05 08 02 12 01 4B");

  corvane::im::UploadVideoReqAbstract video;
  video.mutable_video_cfg()->set_value_d(1);
  video.mutable_srv_cfg()->set_auth_key_version(2);
  EXPECT_EQ(Hex(video.SerializeAsString()), "42 03 98 01 01 4A 02 08 02");

}

// File, video and voice data requests share their six fields.
TEST(OpenBdhMessagesTest, FileVideoAndVoiceRequestsShareSixFields) {
  auto fill = [](auto& req) {
    req.set_busi_id(1);
    req.set_transfer_sig(kSig);
    req.set_encrypted_abstract("E");
    req.set_data_offset(0);
    req.set_data_length(100);
    req.set_client_type(2);
    return req.SerializeAsString();
  };
  const std::string expected = "08 01 12 08 " + TextHex(kSig) + " 1A 01 45 20 00 28 64 30 02";
  corvane::im::UploadFileReq file;
  EXPECT_EQ(Hex(fill(file)), expected);
  corvane::im::UploadVideoReq video;
  EXPECT_EQ(Hex(fill(video)), expected);
  corvane::im::UploadPttReq ptt;
  EXPECT_EQ(Hex(fill(ptt)), expected);
}

TEST(OpenBdhMessagesTest, DownloadAndPassThroughRequests) {
  corvane::im::DownloadPicReq down;
  down.set_busi_id(1);
  down.set_transfer_sig(kSig);
  down.set_encrypted_abstract("E");
  down.set_client_type(2);
  EXPECT_EQ(Hex(down.SerializeAsString()), "08 01 12 08 " + TextHex(kSig) + " 1A 01 45 30 02");
  down.set_data_offset(0);
  down.set_data_length(100);
  EXPECT_EQ(Hex(down.SerializeAsString()),
            "08 01 12 08 " + TextHex(kSig) + " 1A 01 45 20 00 28 64 30 02");

  corvane::im::DownloadReqAbstract abstract;
  abstract.set_tinyid("9");
  abstract.set_busi_id(1);
  abstract.set_download_key("");
  EXPECT_EQ(Hex(abstract.SerializeAsString()), "0A 01 39 10 01 1A 00");

  corvane::im::PassThroughReq pass;
  pass.set_transfer_sig(kSig);
  pass.set_client_type(2);
  EXPECT_EQ(Hex(pass.SerializeAsString()), "0A 08 " + TextHex(kSig) + " 10 02");
}

TEST(OpenBdhMessagesTest, DownloadAndPassThroughRepliesParse) {
  corvane::im::DownloadPicRsp down;
  ASSERT_TRUE(down.ParseFromString(Bytes("08 05 12 03 62 61 64 18 01 20 90 4E")));
  EXPECT_EQ(down.result(), 5);
  EXPECT_EQ(down.error_msg(), "bad");
  EXPECT_TRUE(down.no_retry());
  EXPECT_EQ(down.total_size(), 10000u);

  corvane::im::PassThroughRsp pass;
  ASSERT_TRUE(pass.ParseFromString(Bytes("08 00")));
  EXPECT_TRUE(pass.has_result());
  EXPECT_EQ(pass.result(), 0);
  EXPECT_FALSE(pass.has_no_retry());
  EXPECT_FALSE(pass.no_retry());
  EXPECT_EQ(pass.error_msg(), "");
}

// Upload replies: the same seven fields in all four messages.
TEST(OpenBdhMessagesTest, UploadRepliesReadTheSevenFields) {
  const std::string wire = Bytes("08 63 10 00 1A 02 6F 6B 20 02 28 80 40 32 03 41 42 43 38 01");
  auto check = [&](const auto& rsp) {
    EXPECT_EQ(rsp.rsp_id(), 99u);
    EXPECT_TRUE(rsp.has_result());
    EXPECT_EQ(rsp.result(), 0);
    EXPECT_EQ(rsp.error_msg(), "ok");
    EXPECT_EQ(rsp.upload_state(), 2u);
    EXPECT_EQ(rsp.received_size(), 8192u);
    EXPECT_EQ(rsp.encrypted_abstract(), "ABC");
    EXPECT_TRUE(rsp.no_retry());
  };
  corvane::im::UploadPicRsp pic;
  ASSERT_TRUE(pic.ParseFromString(wire));
  check(pic);
  corvane::im::UploadFileRsp file;
  ASSERT_TRUE(file.ParseFromString(wire));
  check(file);
  corvane::im::UploadVideoRsp video;
  ASSERT_TRUE(video.ParseFromString(wire));
  check(video);
  corvane::im::UploadPttRsp ptt;
  ASSERT_TRUE(ptt.ParseFromString(wire));
  check(ptt);

  // Absent fields read as 0, empty and false.
  corvane::im::UploadPicRsp empty;
  ASSERT_TRUE(empty.ParseFromString(""));
  EXPECT_FALSE(empty.has_result());
  EXPECT_EQ(empty.result(), 0);
  EXPECT_FALSE(empty.has_upload_state());
  EXPECT_FALSE(empty.has_encrypted_abstract());
}

TEST(OpenBdhMessagesTest, ReplyAbstractsParse) {
  // Three stored variants, kept in the order received.
  auto variant = [](uint32_t type, const std::string& url, uint64_t size) {
    return varintField(1, type) + bytesField(2, url) + varintField(3, size) +
           varintField(4, 640) + varintField(5, 480);
  };
  const std::string picWire = bytesField(1, variant(1, "u1", 10)) +
                              bytesField(1, variant(2, "u2", 20)) +
                              bytesField(1, variant(4, "u4", 40)) + bytesField(2, "pic-uuid") +
                              Bytes("18 04");
  corvane::im::PicUploadRspAbstract pic;
  ASSERT_TRUE(pic.ParseFromString(picWire));
  ASSERT_EQ(pic.url_infos_size(), 3);
  EXPECT_EQ(pic.url_infos(0).type(), 1u);
  EXPECT_EQ(pic.url_infos(1).url(), "u2");
  EXPECT_EQ(pic.url_infos(2).size(), 40u);
  EXPECT_EQ(pic.url_infos(2).width(), 640u);
  EXPECT_EQ(pic.url_infos(2).height(), 480u);
  EXPECT_EQ(pic.uuid(), "pic-uuid");
  EXPECT_EQ(pic.pic_format(), 4u);

  corvane::im::FileUploadRspAbstract file;
  ASSERT_TRUE(file.ParseFromString(Bytes("0A 01 66 12 01 75 18 E8 07")));
  EXPECT_EQ(file.uuid(), "f");
  EXPECT_EQ(file.url(), "u");
  EXPECT_EQ(file.file_size(), 1000u);

  // Video: identifiers at 1 and 11, sizes at 3 and 13.
  corvane::im::VideoUploadRspAbstract video;
  ASSERT_TRUE(video.ParseFromString(Bytes("0A 01 76 18 88 27 5A 01 74 62 01 78 68 E8 07")));
  EXPECT_EQ(video.uuid(), "v");
  EXPECT_EQ(video.file_size(), 5000u);
  EXPECT_EQ(video.thumb_uuid(), "t");
  EXPECT_EQ(video.thumb_url(), "x");
  EXPECT_EQ(video.thumb_size(), 1000u);

  corvane::im::PttUploadRspAbstract ptt;
  ASSERT_TRUE(ptt.ParseFromString(Bytes("0A 01 70")));
  EXPECT_EQ(ptt.uuid(), "p");
  EXPECT_FALSE(ptt.has_file_size());
}

// A field the schema does not know does not disturb the known ones and is
// not readable through any of them.
TEST(OpenBdhMessagesTest, UnknownFieldsAreNotReadable) {
  corvane::im::UploadPicRsp rsp;
  ASSERT_TRUE(rsp.ParseFromString(Bytes("48 07 10 03 52 02 7A 7A 20 01")));
  EXPECT_EQ(rsp.result(), 3);
  EXPECT_EQ(rsp.upload_state(), 1u);
  EXPECT_FALSE(rsp.has_rsp_id());
  EXPECT_FALSE(rsp.has_error_msg());
  EXPECT_FALSE(rsp.has_encrypted_abstract());
  EXPECT_FALSE(rsp.has_no_retry());

  // A key with a wire type the field cannot have fails the parse.
  corvane::im::CommHead head;
  EXPECT_FALSE(head.ParseFromString(Bytes("0F")));
}

TEST(OpenBdhMessagesTest, TypeNames) {
  namespace im = corvane::im;
  const std::vector<std::pair<std::string, std::string>> names = {
      {im::BdhReqHead().GetTypeName(), "corvane.im.BdhReqHead"},
      {im::BdhRspHead().GetTypeName(), "corvane.im.BdhRspHead"},
      {im::CommHead().GetTypeName(), "corvane.im.CommHead"},
      {im::DownloadPicReq().GetTypeName(), "corvane.im.DownloadPicReq"},
      {im::DownloadReqAbstract().GetTypeName(), "corvane.im.DownloadReqAbstract"},
      {im::DownloadPicRsp().GetTypeName(), "corvane.im.DownloadPicRsp"},
      {im::PassThroughReq().GetTypeName(), "corvane.im.PassThroughReq"},
      {im::PassThroughRsp().GetTypeName(), "corvane.im.PassThroughRsp"},
      {im::CommSrvCfg().GetTypeName(), "corvane.im.CommSrvCfg"},
      {im::UploadPicReq().GetTypeName(), "corvane.im.UploadPicReq"},
      {im::UploadPicReqAbstract().GetTypeName(), "corvane.im.UploadPicReqAbstract"},
      {im::UploadPicRsp().GetTypeName(), "corvane.im.UploadPicRsp"},
      {im::DownloadUrlInfo().GetTypeName(), "corvane.im.DownloadUrlInfo"},
      {im::PicUploadRspAbstract().GetTypeName(), "corvane.im.PicUploadRspAbstract"},
      {im::UploadFileReq().GetTypeName(), "corvane.im.UploadFileReq"},
      {im::UploadFileReqAbstract().GetTypeName(), "corvane.im.UploadFileReqAbstract"},
      {im::UploadFileRsp().GetTypeName(), "corvane.im.UploadFileRsp"},
      {im::FileUploadRspAbstract().GetTypeName(), "corvane.im.FileUploadRspAbstract"},
      {im::UploadVideoReq().GetTypeName(), "corvane.im.UploadVideoReq"},
      {im::VideoCfg().GetTypeName(), "corvane.im.VideoCfg"},
      {im::UploadVideoReqAbstract().GetTypeName(), "corvane.im.UploadVideoReqAbstract"},
      {im::UploadVideoRsp().GetTypeName(), "corvane.im.UploadVideoRsp"},
      {im::VideoUploadRspAbstract().GetTypeName(), "corvane.im.VideoUploadRspAbstract"},
      {im::UploadPttReq().GetTypeName(), "corvane.im.UploadPttReq"},
      {im::UploadPttReqAbstract().GetTypeName(), "corvane.im.UploadPttReqAbstract"},
      {im::UploadPttRsp().GetTypeName(), "corvane.im.UploadPttRsp"},
      {im::PttUploadRspAbstract().GetTypeName(), "corvane.im.PttUploadRspAbstract"},
      {im::LoginSigTicket().GetTypeName(), "corvane.im.LoginSigTicket"},
      {im::GetPicAddrAndKeyReqBody().GetTypeName(), "corvane.im.GetPicAddrAndKeyReqBody"},
      {im::GetPicAddrAndKeyRspBody().GetTypeName(), "corvane.im.GetPicAddrAndKeyRspBody"},
      {im::GetPicAddrAndKeyRspBody_AuthKey().GetTypeName(),
       "corvane.im.GetPicAddrAndKeyRspBody.AuthKey"},
      {im::GetPicAddrAndKeyRspBody_IpAddr().GetTypeName(),
       "corvane.im.GetPicAddrAndKeyRspBody.IpAddr"},
      {im::GetPicAddrAndKeyRspBody_NetSegConf().GetTypeName(),
       "corvane.im.GetPicAddrAndKeyRspBody.NetSegConf"},
      {im::GetPicAddrAndKeyRspBody_SrvAddrs().GetTypeName(),
       "corvane.im.GetPicAddrAndKeyRspBody.SrvAddrs"},
  };
  for (const auto& [actual, expected] : names) EXPECT_EQ(actual, expected);
}

// A message field reads as its type's default until first written.
TEST(OpenBdhMessagesTest, AbsentMessageFieldReadsAsDefault) {
  corvane::im::BdhRspHead head;
  EXPECT_FALSE(head.has_comm_head());
  EXPECT_EQ(head.comm_head().seq(), 0u);
  EXPECT_EQ(&head.comm_head(), &corvane::im::CommHead::default_instance());
  head.mutable_comm_head();
  EXPECT_TRUE(head.has_comm_head());
  EXPECT_EQ(Hex(head.SerializeAsString()), "0A 00");
}

}  // namespace openbdh_messages_test
