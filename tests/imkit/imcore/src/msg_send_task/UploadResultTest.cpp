// Writing a transfer's result into the uploaded element.
#include <gtest/gtest.h>

#include "imkit/bdh/layerRequest/BdhCallbacks.h"
#include "imkit/imcore/src/msg_send_task/UploadTask.h"

namespace imcore::testing {
namespace {

openbdh::DownloadEntry Entry(uint32_t type, const std::string& url, uint32_t size,
                             uint32_t width = 0, uint32_t height = 0) {
  openbdh::DownloadEntry entry;
  entry.type = type;
  entry.url = url;
  entry.size = size;
  entry.width = width;
  entry.height = height;
  return entry;
}

struct PictureSizeCase {
  uint32_t height, width;
  int thumbHeight, thumbWidth, largeHeight, largeWidth;
};

class PictureSizeTest : public ::testing::TestWithParam<PictureSizeCase> {};

TEST_P(PictureSizeTest, TheFullSizeItemGivesAllDimensions) {
  const PictureSizeCase& c = GetParam();
  openbdh::DownloadInfo info;
  info.file_id = "pic-1";
  info.pic_format = 3;
  info.entries = {Entry(1, "http://full", 5000, c.width, c.height)};
  pb::Msg_Elem elem;
  UploadTask::ApplyUploadResult(kTransFilePic, elem, "", &info);
  const pb::Msg_ImageElem& image = elem.image();
  EXPECT_EQ(image.uuid(), "pic-1");
  EXPECT_EQ(image.format(), 3);
  EXPECT_EQ(image.source_url(), "http://full");
  EXPECT_EQ(image.source_size(), 5000);
  EXPECT_EQ(image.source_height(), static_cast<int>(c.height));
  EXPECT_EQ(image.source_width(), static_cast<int>(c.width));
  EXPECT_EQ(image.thumb_height(), c.thumbHeight);
  EXPECT_EQ(image.thumb_width(), c.thumbWidth);
  EXPECT_EQ(image.large_height(), c.largeHeight);
  EXPECT_EQ(image.large_width(), c.largeWidth);
}

INSTANTIATE_TEST_SUITE_P(Table, PictureSizeTest,
                         ::testing::Values(PictureSizeCase{4000, 3000, 264, 198, 960, 720},
                                           PictureSizeCase{199, 500, 198, 498, 199, 500},
                                           PictureSizeCase{100, 50, 100, 50, 100, 50},
                                           PictureSizeCase{3000, 4000, 198, 264, 720, 960}));

TEST(UploadResultTest, AFullSizeItemWithoutWidthWritesOnlyAddressAndSize) {
  openbdh::DownloadInfo info;
  info.entries = {Entry(1, "http://full", 77, 0, 400)};
  pb::Msg_Elem elem;
  UploadTask::ApplyUploadResult(kTransFilePic, elem, "", &info);
  EXPECT_EQ(elem.image().source_url(), "http://full");
  EXPECT_EQ(elem.image().source_size(), 77);
  EXPECT_FALSE(elem.image().has_source_height());
  EXPECT_FALSE(elem.image().has_source_width());
  EXPECT_FALSE(elem.image().has_thumb_height());
  EXPECT_FALSE(elem.image().has_large_width());
}

TEST(UploadResultTest, ThumbnailAndLargeItemsGoToTheirOwnFields) {
  openbdh::DownloadInfo info;
  info.entries = {Entry(2, "http://thumb", 11), Entry(4, "http://large", 44),
                  Entry(3, "http://other", 33)};
  pb::Msg_Elem elem;
  UploadTask::ApplyUploadResult(kTransFilePic, elem, "", &info);
  EXPECT_EQ(elem.image().thumb_url(), "http://thumb");
  EXPECT_EQ(elem.image().thumb_size(), 11);
  EXPECT_EQ(elem.image().large_url(), "http://large");
  EXPECT_EQ(elem.image().large_size(), 44);
  EXPECT_FALSE(elem.image().has_source_url());
}

TEST(UploadResultTest, APictureWithoutResultOnlyMarksTheImagePart) {
  pb::Msg_Elem elem;
  UploadTask::ApplyUploadResult(kTransFilePic, elem, "", nullptr);
  EXPECT_TRUE(elem.has_image());
  EXPECT_EQ(elem.image().ByteSizeLong(), 0u);
}

TEST(UploadResultTest, VideoItemsNameTheVideoAndTheSnapshot) {
  openbdh::DownloadInfo info;
  info.entries = {Entry(1, "video-id", 1000), Entry(2, "snap-id", 200)};
  pb::Msg_Elem elem;
  UploadTask::ApplyUploadResult(kTransFileVideo, elem, "", &info);
  EXPECT_EQ(elem.video().video_uuid(), "video-id");
  EXPECT_EQ(elem.video().video_size(), 1000);
  EXPECT_EQ(elem.video().snapshot_uuid(), "snap-id");
  EXPECT_EQ(elem.video().snapshot_size(), 200);
}

TEST(UploadResultTest, SoundsAndFilesTakeTheFileIdAndDropTheirBytes) {
  for (TransFileType type : {kTransFileSound, kTransFileFile}) {
    pb::Msg_Elem elem;
    elem.set_path("bytes in memory");
    UploadTask::ApplyUploadResult(type, elem, "file-9", nullptr);
    EXPECT_FALSE(elem.has_path());
    EXPECT_EQ(type == kTransFileSound ? elem.sound().uuid() : elem.file().uuid(), "file-9");
  }
}

}  // namespace
}  // namespace imcore::testing
