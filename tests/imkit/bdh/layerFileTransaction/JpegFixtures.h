// JPEG pictures for the recompression and upload tests, made with
// TurboJPEG at a set size and quality (4:2:0) from a textured pattern, an
// EXIF block to put in front of one, and header reads of what was written.
#pragma once

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jpeg_fixtures {

// A picture of `width` × `height`, encoded at `quality` (`flags` as
// TurboJPEG takes them, `subsampling` a TJSAMP_ value).
inline std::string makeJpeg(int width, int height, int quality, int subsampling = TJSAMP_420,
                            int flags = 0) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>((x * 7 + y * 3) ^ (x * y / 17));
      p[1] = static_cast<unsigned char>((x / 5 + y * 11) & 0xFF);
      p[2] = static_cast<unsigned char>(((x ^ y) * 13) & 0xFF);
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size,
                             subsampling, quality, flags);
  EXPECT_EQ(rc, 0) << tjGetErrorStr2(handle);
  std::string out(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

// An APP1 "Exif" segment (little-endian TIFF) whose one directory entry has
// `tag`, `type` and count 1 with `value`.
inline std::string exifSegment(uint16_t tag, uint16_t type, uint16_t value) {
  std::string data("Exif\0\0", 6);
  const unsigned char tiff[] = {0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0,  // header, directory at 8
                                1, 0,                                // one entry
                                static_cast<unsigned char>(tag & 0xFF),
                                static_cast<unsigned char>(tag >> 8),
                                static_cast<unsigned char>(type & 0xFF),
                                static_cast<unsigned char>(type >> 8), 1, 0, 0, 0,
                                static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>(value >> 8), 0, 0,
                                0, 0, 0, 0};  // no next directory
  data.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
  const size_t length = data.size() + 2;
  return std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + data;
}

// The picture with `segment` put right after its start-of-image marker.
inline std::string withSegment(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct JpegHeader {
  bool ok = false;
  int width = 0;
  int height = 0;
  int subsampling = -1;
};

inline JpegHeader readHeader(const std::string& jpeg) {
  JpegHeader header;
  tjhandle handle = tjInitDecompress();
  int colorspace = 0;
  header.ok = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                  static_cast<unsigned long>(jpeg.size()), &header.width,
                                  &header.height, &header.subsampling, &colorspace) == 0;
  tjDestroy(handle);
  return header;
}

// The picture's RGB pixels, row by row (empty when it does not decode).
inline std::vector<unsigned char> decodeRgb(const std::string& jpeg, const JpegHeader& header) {
  std::vector<unsigned char> pixels(static_cast<size_t>(header.width) * header.height * 3);
  tjhandle handle = tjInitDecompress();
  const int rc = tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()),
                               static_cast<unsigned long>(jpeg.size()), pixels.data(),
                               header.width, 0, header.height, TJPF_RGB, 0);
  tjDestroy(handle);
  if (rc != 0) pixels.clear();
  return pixels;
}

}  // namespace jpeg_fixtures
