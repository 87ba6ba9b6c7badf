// Picture recompression on pictures made with TurboJPEG: the scale and
// re-encoding choices by size, quality and level, the quality estimate
// from hand-made quantisation tables, the EXIF orientation and its lossless
// turn, and the failure codes with their texts.
#include "imkit/bdh/layerFileTransaction/RecompressPicture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/imkit/bdh/layerFileTransaction/JpegFixtures.h"

namespace recompress_test {

namespace fs = std::filesystem;
using jpeg_fixtures::exifSegment;
using jpeg_fixtures::makeJpeg;
using jpeg_fixtures::readFile;
using jpeg_fixtures::readHeader;
using jpeg_fixtures::withSegment;
using jpeg_fixtures::writeFile;

// Luminance quantisation values in row order. An estimate of 50 belongs to this table, so the
// expected numbers below are percentages of it. tableJpeg puts the values in file order, so a
// change here must keep the rows as they are.
constexpr uint8_t kReference[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
// Entry k is the row-order index of the k-th value written to the file. For example kZigzag[2] is
// 8, so the third byte of a table is the first value of the second row, 12 in the reference.
constexpr uint8_t kZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Gives each test an empty folder and ways to get source pictures into it. The folder goes after
// every test, while the encoded bytes stay in a static cache for the whole process.
class RecompressPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files. The
    // folder is removed first because an earlier process with the same id may have left one
    // behind.
    folder_ = fs::path(::testing::TempDir()) /
              ("bdh_recompress_test_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A picture file made once per size and quality.
  fs::path picture(int width, int height, int quality) {
    const fs::path path = folder_ / ("src_" + std::to_string(width) + "x" +
                                     std::to_string(height) + "_q" + std::to_string(quality) +
                                     ".jpg");
    if (!fs::exists(path)) writeFile(path, cachedJpeg(width, height, quality));
    return path;
  }
  // Encoding a 4000 by 3000 picture first fills 36 million bytes of pixels, so the result is kept
  // across tests. The returned reference stays good when more sizes are added, since a std::map
  // does not move its elements. There is no lock: call it from the test's main thread.
  static const std::string& cachedJpeg(int width, int height, int quality) {
    static std::map<std::tuple<int, int, int>, std::string> made;
    std::string& jpeg = made[{width, height, quality}];
    if (jpeg.empty()) jpeg = makeJpeg(width, height, quality);
    return jpeg;
  }
  // Passes the file's true size as the length. The source must exist, as fs::file_size throws
  // otherwise, so the tests for a missing file or a wrong length call recompressPicture directly.
  int32_t run(const fs::path& source, uint32_t level, const fs::path& destination) {
    return openbdh::recompressPicture(source.c_str(), fs::file_size(source), level,
                                      destination.c_str());
  }

  fs::path folder_;
};

struct ScaleCase {
  const char* name;
  int width;
  int height;
  int quality;
  uint32_t level;
  int32_t result;
  int outWidth;  // 0: no destination file
  int outHeight;
  // Null in the rows that succeed. It is read only when outWidth is 0, because comparing a
  // std::string with a null pointer is undefined.
  const char* text;  // the last error text on failure
};

TEST_F(RecompressPictureTest, ScaleAndReencodingFollowSizeQualityAndLevel) {
  // The expected sizes are the smallest eighths whose longer side reaches the level's aim. At
  // level 1, 4000 * 2/8 = 1000 reaches 960 while 1/8 gives 500; at level 2, 4/8 gives 2000 while
  // 3/8 stops at 1500, short of 1920. Where the size stays as it is, quality decides: 90 is
  // re-encoded, 60 is refused, with a separate code for small, elongated and unreachable sizes.
  const ScaleCase cases[] = {
      {"large, high quality, level 1", 4000, 3000, 90, 1, 0, 1000, 750, nullptr},
      {"large, high quality, level 2", 4000, 3000, 90, 2, 0, 2000, 1500, nullptr},
      {"large, low quality, level 1", 4000, 3000, 60, 1, 0, 1000, 750, nullptr},
      {"no eighth reaches 1920, low quality", 1500, 1000, 60, 2, -105, 0, 0,
       "Don't need to compress \n"},
      {"no eighth reaches 1920, high quality", 1500, 1000, 90, 2, 0, 1500, 1000, nullptr},
      {"small, low quality", 800, 600, 60, 1, -101, 0, 0, "Don't need to compress\n"},
      {"small, high quality", 800, 600, 90, 1, 0, 800, 600, nullptr},
      {"elongated, low quality", 4000, 1000, 60, 1, -103, 0, 0, "Don't need to compress \n"},
      {"elongated, high quality", 4000, 1000, 90, 1, 0, 4000, 1000, nullptr},
      {"an unknown level aims at 960", 4000, 3000, 90, 7, 0, 1000, 750, nullptr},
  };
  for (const ScaleCase& c : cases) {
    const fs::path source = picture(c.width, c.height, c.quality);
    const fs::path destination = folder_ / "out.jpg";
    // All rows write to the same name, so a copy left by the row before would make a refusal look
    // like a success, or hide that nothing was written.
    fs::remove(destination);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(source, c.level, destination), c.result) << c.name;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    if (c.outWidth == 0) {
      EXPECT_FALSE(fs::exists(destination)) << c.name;
      // The whole text is compared, and the texts differ by one character: -103 and -105 have a
      // space before the line break, -101 has none.
      EXPECT_EQ(openbdh::lastCompressError(), c.text) << c.name;
      EXPECT_EQ(printed, "") << c.name;
      continue;
    }
    EXPECT_EQ(printed, "origino[" + std::to_string(c.width) + "," + std::to_string(c.height) +
                           "]=====>res[" + std::to_string(c.outWidth) + "," +
                           std::to_string(c.outHeight) + "]\n")
        << c.name;
    const std::string copy = readFile(destination);
    const jpeg_fixtures::JpegHeader header = readHeader(copy);
    ASSERT_TRUE(header.ok) << c.name;
    EXPECT_EQ(header.width, c.outWidth) << c.name;
    EXPECT_EQ(header.height, c.outHeight) << c.name;
    EXPECT_EQ(header.subsampling, TJSAMP_420) << c.name;
    // The copy is encoded at quality 70.
    EXPECT_EQ(openbdh::estimateJpegQuality(reinterpret_cast<const uint8_t*>(copy.data()),
                                           copy.size()),
              70)
        << c.name;
  }
}

// A success does not clear the text, so it says something only after a non-zero result. The first
// call fails with -101 to set a text, and the second succeeds without touching it.
TEST_F(RecompressPictureTest, SuccessLeavesTheLastErrorAsItWas) {
  const fs::path small = picture(800, 600, 60);
  EXPECT_EQ(run(small, 1, folder_ / "a.jpg"), -101);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run(picture(800, 600, 90), 1, folder_ / "b.jpg"), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(openbdh::lastCompressError(), "Don't need to compress\n");
}

TEST_F(RecompressPictureTest, LastErrorIsKeptPerThread) {
  EXPECT_EQ(run(picture(800, 600, 60), 1, folder_ / "a.jpg"), -101);
  std::string other;
  // The second thread fails in a different way, with -5, so the two texts cannot be confused.
  // Joining at once makes it safe to read `other` and ensures that this thread's text is checked
  // after the other failure has happened. The length 10 is arbitrary, as there is no file to
  // measure.
  std::thread([&] {
    EXPECT_EQ(openbdh::recompressPicture((folder_ / "missing.jpg").c_str(), 10, 1,
                                         (folder_ / "b.jpg").c_str()),
              -5);
    other = openbdh::lastCompressError();
  }).join();
  EXPECT_EQ(other, "Error: open src file[" + (folder_ / "missing.jpg").string() + "] failed\n");
  EXPECT_EQ(openbdh::lastCompressError(), "Don't need to compress\n");
}

TEST_F(RecompressPictureTest, FailuresGiveTheirCodeAndText) {
  // Quality 90 matters here: the same size at 60 is refused with -101, and the row with the
  // missing destination folder needs a picture that really is to be written.
  const fs::path source = picture(800, 600, 90);
  const uint64_t size = fs::file_size(source);
  const fs::path notJpeg = folder_ / "plain.txt";
  writeFile(notJpeg, "this is no picture at all");
  const fs::path noFolder = folder_ / "absent" / "out.jpg";
  const fs::path out = folder_ / "out.jpg";
  struct FailCase {
    const char* name;
    const char* source;
    uint64_t length;
    const char* destination;
    int32_t result;
    std::string text;
  };
  // The table holds bare pointers, so the strings behind them need names that outlive it. A
  // pointer into a temporary from string() would dangle by the time the loop runs.
  const std::string sourceText = source.string();
  const std::string missing = (folder_ / "missing.jpg").string();
  const FailCase cases[] = {
      {"no source path", nullptr, size, out.c_str(), -1, "Error:paramter illegal\n"},
      {"no destination path", sourceText.c_str(), size, nullptr, -1, "Error:paramter illegal\n"},
      {"source missing", missing.c_str(), size, out.c_str(), -5,
       "Error: open src file[" + missing + "] failed\n"},
      {"length past the file", sourceText.c_str(), size + 1, out.c_str(), -9,
       "Error: fread file failed\n"},
      {"not a JPEG", notJpeg.c_str(), fs::file_size(notJpeg), out.c_str(), -11,
       "Error: Decompress Head Failed["},
      {"destination folder missing", sourceText.c_str(), size, noFolder.c_str(), -21,
       "Error: open dst file[" + noFolder.string() + "] failed\n"},
  };
  for (const FailCase& c : cases) {
    fs::remove(out);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(openbdh::recompressPicture(c.source, c.length, 1, c.destination), c.result)
        << c.name;
    ::testing::internal::GetCapturedStdout();
    // rfind at position 0 is a test for a prefix. The row for the file that is no JPEG needs it,
    // as its expected text stops at the bracket where the variable detail begins.
    EXPECT_EQ(openbdh::lastCompressError().rfind(c.text, 0), 0u)
        << c.name << ": " << openbdh::lastCompressError();
    EXPECT_FALSE(fs::exists(out)) << c.name;
  }
  // The failed open must not have created the missing folder's file either; the check in the loop
  // looks only at `out`.
  EXPECT_FALSE(fs::exists(noFolder));
}

// Start of image, the segments, then a quantisation table of `values` in
// zigzag order (`precision` its first byte) and a scan.
std::string tableJpeg(const std::vector<uint8_t>& natural, uint8_t precision = 0,
                      const std::string& before = std::string()) {
  std::string bytes("\xFF\xD8", 2);
  bytes += before;
  // Length 0x43 is 67: two length bytes, the precision byte and 64 values. The explicit count of 4
  // is needed because the literal holds a zero byte, where the string would otherwise end.
  bytes += std::string("\xFF\xDB\x00\x43", 4);
  bytes.push_back(static_cast<char>(precision));
  for (int k = 0; k < 64; ++k) bytes.push_back(static_cast<char>(natural[kZigzag[k]]));
  return bytes + std::string("\xFF\xDA\x00\x02", 4);
}

// Division rounds down, so 16 at 20 percent becomes 3. The result must fit in a byte: the largest
// value, 121, gives 242 at 200 percent, and anything above 211 percent would wrap round.
std::vector<uint8_t> scaledReference(int percent) {
  std::vector<uint8_t> values(64);
  for (int j = 0; j < 64; ++j) values[j] = static_cast<uint8_t>(kReference[j] * percent / 100);
  return values;
}

int quality(const std::string& bytes) {
  return openbdh::estimateJpegQuality(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size());
}

TEST(JpegQualityEstimate, FromTheFirstQuantisationTable) {
  // One zero among 64 values: if the others count 100 percent each and the zero 999.99, the mean
  // is 7299.99 / 64 = 114.06, and 5000 / 114.06 = 43.8 gives the expected 43.
  std::vector<uint8_t> oneZero = scaledReference(100);
  oneZero[5] = 0;
  const std::string app0("\xFF\xE0\x00\x04\x00\x00", 6);
  struct QualityCase {
    const char* name;
    std::string bytes;
    int quality;
  };
  // Positive results are qualities, negative ones tell why no table could be read. A length is
  // accepted when what follows its own two bytes is a run of 65-byte tables: 0x43 leaves 65, while
  // 0x44 leaves 66 and gives -6. The table cut at 40 bytes has 7 bytes of headers and only 33 of
  // its 64 values.
  const QualityCase cases[] = {
      {"all ones", tableJpeg(std::vector<uint8_t>(64, 1)), 100},
      {"the reference table", tableJpeg(scaledReference(100)), 50},
      {"a fifth of the reference", tableJpeg(scaledReference(20)), 90},
      {"twice the reference", tableJpeg(scaledReference(200)), 25},
      {"a zero counts 999.99", tableJpeg(oneZero), 43},
      {"segments before the table are skipped", tableJpeg(scaledReference(100), 0, app0), 50},
      {"fill bytes before a marker", tableJpeg(scaledReference(100), 0, std::string("\xFF\xFF", 2)),
       50},
      {"third byte not 0xFF", std::string("\xFF\xD8\x00", 3) + tableJpeg(scaledReference(100)),
       -1},
      {"scan before any table", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), -2},
      {"precision byte above 0x80", tableJpeg(scaledReference(100), 0x81), -4},
      {"precision byte 0x80 is read", tableJpeg(scaledReference(100), 0x80), 50},
      {"table length zero", std::string("\xFF\xD8\xFF\xDB\x00\x00", 6), -6},
      {"table length one", std::string("\xFF\xD8\xFF\xDB\x00\x01", 6) +
                               std::string(65, '\x01'),
       -6},
      {"table length no run of 65", std::string("\xFF\xD8\xFF\xDB\x00\x44", 6) +
                                        std::string(66, '\x01'),
       -6},
      {"table cut short", tableJpeg(scaledReference(100)).substr(0, 40), -1},
      {"nothing after the start", std::string("\xFF\xD8", 2), -1},
  };
  for (const QualityCase& c : cases) EXPECT_EQ(quality(c.bytes), c.quality) << c.name;
  // TurboJPEG's own tables at 100 and 50 are all ones and the reference.
  EXPECT_EQ(quality(makeJpeg(64, 64, 100)), 100);
  EXPECT_EQ(quality(makeJpeg(64, 64, 50)), 50);
  // The other tests use 90 as high and 60 as low quality. These two lines pin down that the
  // estimates really fall on either side of 70.
  EXPECT_GT(quality(makeJpeg(64, 64, 90)), 70);
  EXPECT_LT(quality(makeJpeg(64, 64, 60)), 70);
}

TEST_F(RecompressPictureTest, UnreadableQualityCountsAsHigh) {
  // The first table in 16-bit values: the decoder reads it, the estimate
  // cannot, so a small picture of low quality is re-encoded instead of
  // refused.
  const std::string& low = cachedJpeg(800, 600, 60);
  // The count of 5 makes find look past the zero bytes in the pattern. It matches the marker, the
  // length 67 and a precision byte of zero, so the 64 values start at table + 5.
  const size_t table = low.find("\xFF\xDB\x00\x43\x00", 0, 5);
  ASSERT_NE(table, std::string::npos);
  // Length 0x83 is 131: two length bytes, the precision byte and 64 values of two bytes. The high
  // half of 0x10 marks 16-bit values and the low half keeps table number 0. The 129 bytes after
  // the length are no multiple of 65, hence the -6 below.
  std::string wide("\xFF\xDB\x00\x83\x10", 5);
  for (size_t k = 0; k < 64; ++k) wide += std::string(1, '\0') + low[table + 5 + k];
  // The old segment is 5 + 64 = 69 bytes long, so the rest of the picture resumes there. Each
  // value only gained a leading zero byte, which leaves the decoded picture unchanged.
  const std::string source = low.substr(0, table) + wide + low.substr(table + 69);
  EXPECT_EQ(quality(source), -6);
  const fs::path path = folder_ / "wide.jpg";
  writeFile(path, source);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run(path, 1, folder_ / "out.jpg"), 0) << openbdh::lastCompressError();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "origino[800,600]=====>res[800,600]\n");
}

// A big-endian "Exif" segment with one short entry.
std::string bigEndianExif(uint16_t value) {
  // The 24 bytes run from the "Exif" mark through the big-endian header to the entry's count of 1.
  // The value follows in two bytes, then six zeros: two fill up the four-byte value field and four
  // say that no directory follows.
  std::string data("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
  data.push_back(static_cast<char>(value >> 8));
  data.push_back(static_cast<char>(value & 0xFF));
  data += std::string(6, '\0');
  // The length counts its own two bytes but not the marker: 32 bytes of data give 34.
  const size_t length = data.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + data;
}

int orientation(const std::string& segments) {
  const std::string bytes = std::string("\xFF\xD8", 2) + segments + std::string("\xFF\xDA\x00\x02", 4);
  return openbdh::readExifOrientation(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size());
}

TEST(ExifOrientation, FromTheLastExifSegment) {
  const std::string scan("\xFF\xDA\x00\x02", 4);
  // Length 10 covers itself and 8 bytes, so the segment ends right after the byte order letters.
  // Placed last in its row, it would replace the 3 before it if it counted.
  const std::string shortExif = std::string("\xFF\xE1\x00\x0A", 4) + std::string("Exif\0\0II*\0", 10).substr(0, 8);
  struct OrientationCase {
    const char* name;
    std::string segments;
    int orientation;
  };
  // Tag 0x0112 is the orientation and type 3 a 16-bit short. The rows with another tag or type
  // still carry a valid 6, so only that tag or type can be the reason for the 0.
  const OrientationCase cases[] = {
      {"little-endian 6", exifSegment(0x0112, 3, 6), 6},
      {"big-endian 6", bigEndianExif(6), 6},
      {"every value up to 8", exifSegment(0x0112, 3, 8), 8},
      {"9 is no orientation", exifSegment(0x0112, 3, 9), 0},
      {"no orientation entry", exifSegment(0x010F, 3, 6), 0},
      {"a long instead of a short", exifSegment(0x0112, 4, 6), 0},
      {"the last segment decides", exifSegment(0x0112, 3, 3) + exifSegment(0x0112, 3, 8), 8},
      {"a segment under 32 bytes is passed over", exifSegment(0x0112, 3, 3) + shortExif, 3},
      {"after the scan nothing counts", scan + exifSegment(0x0112, 3, 6), 0},
      {"no segment", std::string(), 0},
  };
  for (const OrientationCase& c : cases) EXPECT_EQ(orientation(c.segments), c.orientation) << c.name;
}

// Mean difference of the turned picture from the upright one read through
// `source` (turned x, y → upright x, y), over a grid of samples.
template <class Map>
double meanDifference(const std::vector<unsigned char>& turned, int turnedWidth,
                      const std::vector<unsigned char>& upright, int uprightWidth, int width,
                      int height, Map source) {
  // Steps of 23 and 19 give 28 rows of 25 samples for a 480 by 640 picture. Both sides must be
  // above 8, or no sample is taken and the final division yields no number.
  double sum = 0;
  int samples = 0;
  for (int y = 4; y < height - 4; y += 23) {
    for (int x = 4; x < width - 4; x += 19) {
      const auto [ux, uy] = source(x, y);
      for (int k = 0; k < 3; ++k) {
        sum += std::abs(int{turned[(static_cast<size_t>(y) * turnedWidth + x) * 3 + k]} -
                        int{upright[(static_cast<size_t>(uy) * uprightWidth + ux) * 3 + k]});
      }
      ++samples;
    }
  }
  return sum / (samples * 3);
}

TEST_F(RecompressPictureTest, OrientationTurnsTheCopyLosslessly) {
  // Both sides are multiples of 16, the block size of 4:2:0 pictures, so a lossless turn has no
  // partial blocks at the edges to deal with.
  const std::string& upright = cachedJpeg(640, 480, 90);
  struct TurnCase {
    const char* name;
    std::string segment;
    int width;
    int height;
  };
  const TurnCase cases[] = {
      {"orientation 6 turns by 90 degrees", exifSegment(0x0112, 3, 6), 480, 640},
      {"orientation 9 is not turned", exifSegment(0x0112, 3, 9), 640, 480},
      {"no orientation entry", exifSegment(0x010F, 3, 6), 640, 480},
  };
  std::map<std::string, std::string> copies;
  for (const TurnCase& c : cases) {
    const fs::path source = folder_ / "exif.jpg";
    writeFile(source, withSegment(upright, c.segment));
    const fs::path out = folder_ / "turned.jpg";
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(run(source, 1, out), 0) << c.name << ": " << openbdh::lastCompressError();
    // The printed size is the one before the turn: it reads 640 by 480 for orientation 6 as well,
    // although that copy's header says 480 by 640.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "origino[640,480]=====>res[640,480]\n")
        << c.name;
    copies[c.name] = readFile(out);
    const jpeg_fixtures::JpegHeader header = readHeader(copies[c.name]);
    ASSERT_TRUE(header.ok) << c.name;
    EXPECT_EQ(header.width, c.width) << c.name;
    EXPECT_EQ(header.height, c.height) << c.name;
  }
  // Clockwise: the turned picture's column x is the upright one's row
  // 479 - x.
  const std::string& plain = copies["orientation 9 is not turned"];
  // The turned copy is compared with the unturned copy, not with the source, so both have been
  // through the same re-encoding and only the turn can set them apart. The keys must match the
  // case names: an unknown one yields an empty picture and stops at the checks below.
  const std::string& turned = copies["orientation 6 turns by 90 degrees"];
  const auto plainPixels = jpeg_fixtures::decodeRgb(plain, readHeader(plain));
  const auto turnedPixels = jpeg_fixtures::decodeRgb(turned, readHeader(turned));
  ASSERT_FALSE(plainPixels.empty());
  ASSERT_FALSE(turnedPixels.empty());
  // Turned pixel (0, 0) is read from upright (0, 479), the lower left corner, which a clockwise
  // turn brings to the top left.
  const double clockwise = meanDifference(turnedPixels, 480, plainPixels, 640, 480, 640,
                                          [](int x, int y) { return std::pair(y, 479 - x); });
  // The opposite turn would bring the upper right corner, (639, 0), to the top left. Its large
  // difference shows that the measure can tell the two directions apart, so the small one above
  // means something.
  const double counter = meanDifference(turnedPixels, 480, plainPixels, 640, 480, 640,
                                        [](int x, int y) { return std::pair(639 - y, x); });
  EXPECT_LT(clockwise, 4.0);
  EXPECT_GT(counter, 20.0);
}

}  // namespace recompress_test
