// The video upload record: its defaults, `reset`, and how an upload
// transaction made from it fills the video configuration that the frame
// codec sends (deciphered from an encoded request).
#include "imkit/bdh/layerFileTransaction/VideoUploadInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/codec/TcpCodec.h"
#include "imkit/bdh/config/QSCrypt.h"
#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/config/SessionKeys.h"
#include "imkit/bdh/layerFileTransaction/BdhUpTransaction.h"
#include "imkit/bdh/layerFileTransaction/DataTransInfo.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "open_bdh.pb.h"

namespace videoinfo_test {

// 16 characters plus the terminator, which is why the key length is given below as a plain 16 and
// not with sizeof.
constexpr char kVideoKey[] = "fedcba9876543210";

// Shared by the tests for a new and for a reset record, so both are held to the same values. A new
// field with a default belongs here and in the assignments of the reset test.
void expectDefaults(const openbdh::VideoUploadInfo& info) {
  EXPECT_EQ(info.thumb_size, 0u);
  EXPECT_EQ(info.video_size, 0u);
  EXPECT_EQ(info.upload_action, "MultipartUploadVodFile");
  EXPECT_EQ(info.upload_option, "gz");
  EXPECT_EQ(info.number_a, 0u);
  EXPECT_EQ(info.number_b, 0u);
  EXPECT_EQ(info.text_a, "");
  EXPECT_EQ(info.text_b, "");
  EXPECT_TRUE(info.text_list.empty());
  EXPECT_EQ(info.value_a, 0);
  EXPECT_EQ(info.value_b, 0);
  EXPECT_EQ(info.value_c, 0);
  EXPECT_EQ(info.value_d, 0);
  EXPECT_EQ(info.text_c, "");
}

TEST(VideoUploadInfo, NewRecordHoldsPathBusinessIdAndDefaults) {
  const openbdh::VideoUploadInfo info("/docs/video_image.mp4", 2);
  EXPECT_EQ(info.file_path, "/docs/video_image.mp4");
  EXPECT_EQ(info.busi_id, 2);
  expectDefaults(info);
}

// Each field that expectDefaults looks at is first moved off its default; one that `reset` left
// out would show up.
TEST(VideoUploadInfo, ResetKeepsPathAndBusinessId) {
  openbdh::VideoUploadInfo info("/docs/v.mp4", 5);
  info.setThumbSize(1000);
  info.setVideoSize(5000);
  info.upload_action = "other";
  info.upload_option = "none";
  info.number_a = 1;
  info.number_b = 2;
  info.text_a = "a";
  info.text_b = "b";
  info.text_list = {"x"};
  info.value_a = info.value_b = info.value_c = info.value_d = 3;
  info.text_c = "c";
  info.reset();
  EXPECT_EQ(info.file_path, "/docs/v.mp4");
  EXPECT_EQ(info.busi_id, 5);
  expectDefaults(info);
}

// The video configuration of a data request for the upload of `info`.
corvane::im::VideoCfg sentConfiguration(const openbdh::VideoUploadInfo& info) {
  openbdh::BdhUpTransaction upload(nullptr, nullptr, 1, "/docs/clips/video_image.mp4", 2,
                                   nullptr, openbdh::kUpTypeVideo, 0, 0, &info);
  openbdh::SessionKeys keys;
  keys.setSigAndKey("SIG", kVideoKey);
  openbdh::ServerConf servers;
  openbdh::TcpCodec codec(nullptr, &keys, &servers);
  openbdh::BdhRequestArgs args;
  args.command = "IMBDH.VideoUp";
  args.seq = 1;
  args.info = std::make_unique<openbdh::DataTransInfo>();
  // A borrowed pointer: `upload` is declared before the request and therefore outlives it.
  args.info->transaction = &upload;
  args.info->length = 10;
  args.info->total_size = 6000;
  openbdh::DataUpRequest request(nullptr, std::move(args));
  std::vector<uint8_t> frame;
  EXPECT_EQ(codec.encode(request, nullptr, 0, &frame), 0);
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_GE(frame.size(), 10u);
  // Bytes 1 to 4 hold the length of the head, highest byte first: 00 00 01 2C would be 300. Four
  // more bytes follow, so the head begins at offset 9.
  const uint32_t h = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                     (uint32_t{frame[3]} << 8) | frame[4];
  corvane::im::BdhReqHead head;
  EXPECT_TRUE(head.ParseFromArray(frame.data() + 9, static_cast<int>(h)));
  const std::string& sealed = head.upload_video_req().encrypted_abstract();
  imcore::QSCrypt crypt;
  crypt.setKey(reinterpret_cast<const uint8_t*>(kVideoKey), 16);
  // Key and flags must match what the codec uses to encipher, or the decryption fails.
  crypt.setFlags(false, false);
  std::vector<uint8_t> plain(sealed.size());
  // Goes in as the room in `plain` and comes out as the length of the deciphered text. Only that
  // many bytes may be parsed, as the buffer is as large as the sealed data.
  uint32_t length = static_cast<uint32_t>(plain.size());
  EXPECT_TRUE(crypt.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()),
                            static_cast<uint32_t>(sealed.size()), plain.data(), &length));
  corvane::im::UploadVideoReqAbstract abstract;
  EXPECT_TRUE(abstract.ParseFromArray(plain.data(), static_cast<int>(length)));
  return abstract.video_cfg();
}

TEST(VideoUploadInfo, EveryTextOfTheListIsOneEntryInOrder) {
  openbdh::VideoUploadInfo info("/docs/clips/video_image.mp4", 2);
  info.setThumbSize(1000);
  info.setVideoSize(5000);
  info.text_list = {"first", "second"};
  info.value_c = 18;
  const corvane::im::VideoCfg cfg = sentConfiguration(info);
  EXPECT_EQ(cfg.thumb_size(), 1000u);
  EXPECT_EQ(cfg.video_size(), 5000u);
  EXPECT_EQ(cfg.file_name(), "video_image.mp4");
  EXPECT_EQ(cfg.upload_action(), "MultipartUploadVodFile");
  EXPECT_EQ(cfg.upload_option(), "gz");
  EXPECT_EQ(cfg.value_c(), 18u);
  ASSERT_EQ(cfg.text_list_size(), 2);
  EXPECT_EQ(cfg.text_list(0), "first");
  EXPECT_EQ(cfg.text_list(1), "second");
  // Field 15, length-delimited: 0x7A, in the list's order.
  const std::string bytes = cfg.SerializeAsString();
  // The tag byte is 15 * 8 + 2 = 122 = 0x7A, then the length 5 and the text, 7 bytes in all. The
  // literal is split because the "f" of "first" is a hex digit and would otherwise be read as part
  // of the \x05 escape.
  const size_t first = bytes.find(std::string("\x7A\x05" "first", 7));
  const size_t second = bytes.find(std::string("\x7A\x06" "second", 8));
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);

  // An empty list adds no entry at all, not one empty text.
  info.text_list.clear();
  EXPECT_EQ(sentConfiguration(info).text_list_size(), 0);
}

}  // namespace videoinfo_test
