#include "imkit/bdh/layerFileTransaction/RecompressPicture.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <limits>

#include "platform/FileManager.h"

namespace openbdh {

namespace {

constexpr size_t kCompressErrorRoom = 512;
constexpr uint32_t kTargetLevel1 = 960;
constexpr uint32_t kTargetLevel2 = 1920;
// Pictures up to this longer side are small at every level.
constexpr int kSmallPictureSide = 960;
constexpr int kEighths = 8;
constexpr int kElongation = 3;

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kMarkerScan = 0xDA;
constexpr uint8_t kMarkerQuantTable = 0xDB;
constexpr uint8_t kMarkerApp1 = 0xE1;
constexpr size_t kFirstMarkerOffset = 2;

constexpr int kQualityNoMarker = -1;
constexpr int kQualityScanFirst = -2;
constexpr int kQualityWideTable = -4;
constexpr int kQualityBadLength = -6;
constexpr size_t kTableValues = 64;
constexpr size_t kTableBytes = kTableValues + 1;
constexpr uint8_t kTablePrecisionLimit = 0x80;
constexpr double kZeroRatio = 999.99;

constexpr const char kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr size_t kExifMinimum = 32;
constexpr size_t kTiffSearch = 16;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr int kOrientationLimit = 9;

// The luminance quantisation table of the JPEG standard, row by row.
constexpr uint8_t kReferenceLuminance[kTableValues] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Row-major position of the k-th coefficient in zigzag order.
constexpr uint8_t kZigzagToNatural[kTableValues] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr TJXOP kOrientationTransforms[kOrientationLimit] = {
    TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP, TJXOP_ROT180,    TJXOP_VFLIP,
    TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

constexpr const char* kTextParam = "Error:paramter illegal\n";
constexpr const char* kTextInit = "Error: Init Compress/Decompress Failed\n";
constexpr const char* kTextOpenSrc = "Error: open src file[%s] failed\n";
constexpr const char* kTextAllocSrc = "Error: tjAlloc src buf failed\n";
constexpr const char* kTextReadSrc = "Error: fread file failed\n";
constexpr const char* kTextHeader = "Error: Decompress Head Failed[%s]\n";
constexpr const char* kTextSmall = "Don't need to compress\n";
constexpr const char* kTextNoNeed = "Don't need to compress \n";
constexpr const char* kTextAllocPixels = "Error: tjAlloc p_bmp_dst Buf Failed\n";
constexpr const char* kTextDecompress = "Error: tjDecompress2 Failed [%s]\n";
constexpr const char* kTextAllocJpeg = "Error: tjAlloc p_jpg_dst Buf Failed\n";
constexpr const char* kTextCompress = "Error: tjCompress2 Failed[%s]\n";
constexpr const char* kTextTransform = "Error: tjTransform Failed[%s]\n";
constexpr const char* kTextOpenDst = "Error: open dst file[%s] failed\n";
constexpr const char* kTextWriteTransformed = "Error: fwrite trans file Failed\n";
constexpr const char* kTextWrite = "Error: fwrite file Failed\n";
constexpr const char* kSizeLine = "origino[%u,%u]=====>res[%u,%u]\n";

// Per thread: the worker thread and a caller of the manager's compression
// may run at once, and each logs its own failure.
thread_local char tCompressError[kCompressErrorRoom] = {0};

__attribute__((format(printf, 1, 2))) void setCompressError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(tCompressError, sizeof tCompressError, format, args);
  va_end(args);
}

uint16_t jpegBig16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

uint16_t exifRead16(const uint8_t* at, bool little) {
  return little ? static_cast<uint16_t>(at[0] | (at[1] << 8)) : jpegBig16(at);
}

uint32_t exifRead32(const uint8_t* at, bool little) {
  if (little) {
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
           (uint32_t{at[3]} << 24);
  }
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// One marker segment: its marker, the length field's value (which counts
// itself) and the bytes after that field that the buffer holds (at most
// length - 2).
struct JpegSegment {
  uint8_t marker = 0;
  uint16_t declared = 0;
  const uint8_t* data = nullptr;
  size_t available = 0;
};

constexpr int kWalkStopped = 0;

// Visits the marker segments from offset 2 until `visit` returns false
// (kWalkStopped), the scan begins (kQualityScanFirst) or the bytes hold no
// further segment (kQualityNoMarker).
int walkSegments(const uint8_t* bytes, size_t length,
                 const std::function<bool(const JpegSegment&)>& visit) {
  if (bytes == nullptr) return kQualityNoMarker;
  size_t pos = kFirstMarkerOffset;
  while (true) {
    if (pos >= length || bytes[pos] != kMarkerPrefix) return kQualityNoMarker;
    while (pos < length && bytes[pos] == kMarkerPrefix) ++pos;
    if (pos >= length) return kQualityNoMarker;
    JpegSegment segment;
    segment.marker = bytes[pos];
    if (segment.marker == kMarkerScan) return kQualityScanFirst;
    const size_t lengthAt = pos + 1;
    if (lengthAt + 2 > length) return kQualityNoMarker;
    segment.declared = jpegBig16(bytes + lengthAt);
    segment.data = bytes + lengthAt + 2;
    const size_t wanted = segment.declared >= 2 ? segment.declared - 2u : 0u;
    segment.available = std::min(wanted, length - (lengthAt + 2));
    if (!visit(segment)) return kWalkStopped;
    if (segment.declared < 2) return kQualityNoMarker;
    pos = lengthAt + segment.declared;
  }
}

int qualityOfTable(const JpegSegment& segment) {
  // A length below 2 cannot even count itself: no run of tables either.
  if (segment.declared < 2 || (segment.declared - 2u) % kTableBytes != 0) return kQualityBadLength;
  if (segment.available < kTableBytes) return kQualityNoMarker;
  if (segment.data[0] > kTablePrecisionLimit) return kQualityWideTable;
  uint8_t natural[kTableValues];
  for (size_t k = 0; k < kTableValues; ++k) natural[kZigzagToNatural[k]] = segment.data[1 + k];
  bool allOnes = true;
  double sum = 0;
  for (size_t j = 0; j < kTableValues; ++j) {
    allOnes = allOnes && natural[j] == 1;
    sum += natural[j] == 0 ? kZeroRatio : natural[j] * 100.0 / kReferenceLuminance[j];
  }
  if (allOnes) return 100;
  const double average = sum / static_cast<double>(kTableValues);
  return static_cast<int>(average <= 100 ? (200 - average) / 2 : 5000 / average);
}

// The orientation of one "Exif" segment's bytes, 0 when unreadable.
int orientationOfExif(const uint8_t* data, size_t size) {
  size_t tiff = kTiffSearch;
  bool little = false;
  for (size_t p = 0; p + 4 <= kTiffSearch && p + 4 <= size; ++p) {
    if (data[p] == 0x49 && data[p + 1] == 0x49 && data[p + 2] == 0x2A && data[p + 3] == 0x00) {
      tiff = p;
      little = true;
      break;
    }
    if (data[p] == 0x4D && data[p + 1] == 0x4D && data[p + 2] == 0x00 && data[p + 3] == 0x2A) {
      tiff = p;
      break;
    }
  }
  if (tiff == kTiffSearch || tiff + 8 > size) return 0;
  const uint64_t directory = uint64_t{tiff} + exifRead32(data + tiff + 4, little);
  if (directory + 2 > size) return 0;
  const uint16_t entries = exifRead16(data + directory, little);
  if (entries == 0 || directory + 2 + uint64_t{entries} * 12 > size) return 0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* entry = data + directory + 2 + size_t{i} * 12;
    if (exifRead16(entry, little) != kOrientationTag) continue;
    if (exifRead16(entry + 2, little) != kTypeShort || exifRead32(entry + 4, little) != 1) return 0;
    const int value = exifRead16(entry + 8, little);
    return value < kOrientationLimit ? value : 0;
  }
  return 0;
}

uint32_t targetOfLevel(uint32_t level) { return level == 2 ? kTargetLevel2 : kTargetLevel1; }

// Every handle and buffer of one recompression, released on every path.
struct CompressResources {
  tjhandle decompressor = nullptr;
  tjhandle compressor = nullptr;
  tjhandle transformer = nullptr;
  FILE* source = nullptr;
  FILE* destination = nullptr;
  unsigned char* sourceBytes = nullptr;
  unsigned char* pixels = nullptr;
  unsigned char* jpeg = nullptr;
  unsigned char* transformed = nullptr;

  ~CompressResources() {
    if (source != nullptr) std::fclose(source);
    if (destination != nullptr) {
      std::fflush(destination);
      std::fclose(destination);
    }
    if (decompressor != nullptr) tjDestroy(decompressor);
    if (compressor != nullptr) tjDestroy(compressor);
    if (transformer != nullptr) tjDestroy(transformer);
    tjFree(sourceBytes);
    tjFree(pixels);
    tjFree(jpeg);
    tjFree(transformed);
  }
};

}  // namespace

int estimateJpegQuality(const uint8_t* bytes, size_t length) {
  int quality = kQualityNoMarker;
  const int walked = walkSegments(bytes, length, [&quality](const JpegSegment& segment) {
    if (segment.marker != kMarkerQuantTable) return true;
    quality = qualityOfTable(segment);
    return false;
  });
  return walked == kWalkStopped ? quality : walked;
}

int readExifOrientation(const uint8_t* bytes, size_t length) {
  const uint8_t* exif = nullptr;
  size_t exifSize = 0;
  walkSegments(bytes, length, [&](const JpegSegment& segment) {
    if (segment.marker == kMarkerApp1 && segment.available >= kExifMinimum &&
        std::equal(kExifId, kExifId + sizeof kExifId, segment.data,
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
      exif = segment.data;
      exifSize = segment.available;
    }
    return true;
  });
  return exif != nullptr ? orientationOfExif(exif, exifSize) : 0;
}

std::string lastCompressError() { return std::string(tCompressError); }

int32_t recompressPicture(const char* sourcePath, uint64_t sourceLength, uint32_t level,
                          const char* destinationPath) {
  if (sourcePath == nullptr || destinationPath == nullptr) {
    setCompressError("%s", kTextParam);
    return kCompressErrParam;
  }
  CompressResources res;
  res.decompressor = tjInitDecompress();
  res.compressor = tjInitCompress();
  const uint32_t target = targetOfLevel(level);
  if (res.decompressor == nullptr || res.compressor == nullptr) {
    setCompressError("%s", kTextInit);
    return kCompressErrInit;
  }
  res.source = std::fopen(sourcePath, "rb");
  if (res.source == nullptr) {
    setCompressError(kTextOpenSrc, sourcePath);
    return kCompressErrOpenSrc;
  }
  if (sourceLength > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
    setCompressError("%s", kTextAllocSrc);
    return kCompressErrAllocSrc;
  }
  res.sourceBytes = tjAlloc(static_cast<int>(sourceLength));
  if (res.sourceBytes == nullptr) {
    setCompressError("%s", kTextAllocSrc);
    return kCompressErrAllocSrc;
  }
  const size_t length = static_cast<size_t>(sourceLength);
  if (std::fread(res.sourceBytes, 1, length, res.source) != length) {
    setCompressError("%s", kTextReadSrc);
    return kCompressErrReadSrc;
  }

  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(res.decompressor, res.sourceBytes, static_cast<unsigned long>(length),
                          &width, &height, &subsampling, &colorspace) != 0) {
    setCompressError(kTextHeader, tjGetErrorStr2(res.decompressor));
    return kCompressErrHeader;
  }
  const int orientation = readExifOrientation(res.sourceBytes, length);
  const int quality = estimateJpegQuality(res.sourceBytes, length);
  const bool high = quality > kRecompressQuality || quality < 0;

  // The scale is eighths / kEighths.
  const int longer = std::max(width, height);
  const int shorter = std::min(width, height);
  int eighths = kEighths;
  if (longer <= kSmallPictureSide) {
    if (!high) {
      setCompressError("%s", kTextSmall);
      return kCompressSmallPicture;
    }
  } else {
    int i = 1;
    while (i < kEighths && static_cast<double>(longer) * i / kEighths < target) ++i;
    eighths = i;
    if (eighths == kEighths && !high) {
      setCompressError("%s", kTextNoNeed);
      return kCompressNoShrinkNeeded;
    }
  }
  if (static_cast<int64_t>(longer) > static_cast<int64_t>(shorter) * kElongation) {
    if (!high) {
      setCompressError("%s", kTextNoNeed);
      return kCompressElongatedPicture;
    }
    eighths = kEighths;
  }

  const int scaledWidth = (width * eighths + kEighths - 1) / kEighths;
  const int scaledHeight = (height * eighths + kEighths - 1) / kEighths;
  const int pitch = scaledWidth * tjPixelSize[TJPF_BGR];
  const uint64_t pixelBytes = static_cast<uint64_t>(scaledHeight) * static_cast<uint64_t>(pitch);
  if (pixelBytes <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
    res.pixels = tjAlloc(static_cast<int>(pixelBytes));
  }
  if (res.pixels == nullptr) {
    setCompressError("%s", kTextAllocPixels);
    return kCompressErrAllocPixels;
  }
  std::fprintf(stdout, kSizeLine, static_cast<unsigned>(width), static_cast<unsigned>(height),
               static_cast<unsigned>(scaledWidth), static_cast<unsigned>(scaledHeight));
  std::fflush(stdout);

  if (tjDecompress2(res.decompressor, res.sourceBytes, static_cast<unsigned long>(length),
                    res.pixels, scaledWidth, pitch, scaledHeight, TJPF_BGR,
                    TJFLAG_FASTUPSAMPLE | TJFLAG_NOREALLOC) != 0) {
    setCompressError(kTextDecompress, tjGetErrorStr2(res.decompressor));
    return kCompressErrDecompress;
  }
  const unsigned long jpegRoom = tjBufSize(scaledWidth, scaledHeight, TJSAMP_420);
  if (jpegRoom != static_cast<unsigned long>(-1) &&
      jpegRoom <= static_cast<unsigned long>(std::numeric_limits<int>::max())) {
    res.jpeg = tjAlloc(static_cast<int>(jpegRoom));
  }
  if (res.jpeg == nullptr) {
    setCompressError("%s", kTextAllocJpeg);
    return kCompressErrAllocJpeg;
  }
  unsigned long jpegSize = jpegRoom;
  if (tjCompress2(res.compressor, res.pixels, scaledWidth, pitch, scaledHeight, TJPF_BGR,
                  &res.jpeg, &jpegSize, TJSAMP_420, kRecompressQuality,
                  TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0) {
    setCompressError(kTextCompress, tjGetErrorStr2(res.compressor));
    return kCompressErrCompress;
  }

  unsigned long transformedSize = 0;
  if (orientation != 0) {
    res.transformer = tjInitTransform();
    tjtransform transform{};
    transform.op = orientation > 0 && orientation < kOrientationLimit
                       ? kOrientationTransforms[orientation]
                       : TJXOP_NONE;
    transform.options = TJXOPT_CROP;
    if (res.transformer == nullptr ||
        tjTransform(res.transformer, res.jpeg, jpegSize, 1, &res.transformed, &transformedSize,
                    &transform, 0) != 0) {
      // The upright turn is a nicety: the copy is sent as encoded.
      setCompressError(kTextTransform, tjGetErrorStr2(res.transformer));
      tjFree(res.transformed);
      res.transformed = nullptr;
      transformedSize = 0;
    }
  }

  res.destination = plat::FileManager::openStream(destinationPath, "wb");
  if (res.destination == nullptr) {
    setCompressError(kTextOpenDst, destinationPath);
    return kCompressErrOpenDst;
  }
  if (res.transformed != nullptr) {
    if (std::fwrite(res.transformed, 1, transformedSize, res.destination) != transformedSize) {
      setCompressError("%s", kTextWriteTransformed);
      return kCompressErrWriteTransformed;
    }
  } else if (std::fwrite(res.jpeg, 1, jpegSize, res.destination) != jpegSize) {
    setCompressError("%s", kTextWrite);
    return kCompressErrWrite;
  }
  // Bytes still buffered must reach the file, or the copy is short.
  FILE* written = res.destination;
  res.destination = nullptr;
  const bool flushed = std::fflush(written) == 0;
  if (std::fclose(written) != 0 || !flushed) {
    const bool turned = res.transformed != nullptr;
    setCompressError("%s", turned ? kTextWriteTransformed : kTextWrite);
    return turned ? kCompressErrWriteTransformed : kCompressErrWrite;
  }
  return 0;
}

}  // namespace openbdh
