// GIF files for the tests of animated pictures, written byte by byte as
// the GIF89a format lays them out: the header and logical screen with a
// global colour table of four colours, a looping application extension,
// and per picture a graphic control extension (disposal, delay in
// hundredths, transparent index) and an image block over a rectangle of
// the canvas. The pixel data is LZW with a clear code before every pixel,
// so that each code is three bits wide and stands for one pixel: valid
// for any reader, and checkable by hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace giftest {

// The global palette's four colours, by index.
struct Rgb {
  uint8_t r, g, b;
};
inline constexpr Rgb kPalette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
inline constexpr uint8_t kBlack = 0, kRed = 1, kGreen = 2, kBlue = 3;

// What the previous picture leaves for the next one.
enum class Disposal : uint8_t { Unspecified = 0, Keep = 1, Background = 2 };

struct Frame {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;  // width * height, row by row
  uint16_t delayHundredths = 10;
  Disposal disposal = Disposal::Keep;
  std::optional<uint8_t> transparent;
};

inline void putShort(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The picture's codes, least significant bit first, in sub-blocks of at
// most 255 bytes, with the minimum code size (2) before them.
inline void putPixels(std::vector<uint8_t>& out, const std::vector<uint8_t>& indices) {
  constexpr int kMinCodeSize = 2;
  constexpr uint32_t kClear = 1u << kMinCodeSize;  // 4
  constexpr uint32_t kEnd = kClear + 1;            // 5
  constexpr int kCodeBits = kMinCodeSize + 1;      // 3
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t code) {
    bits |= code << count;
    count += kCodeBits;
    while (count >= 8) {
      packed.push_back(static_cast<uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  };
  for (uint8_t index : indices) {
    put(kClear);
    put(index & 3u);
  }
  put(kEnd);
  if (count > 0) packed.push_back(static_cast<uint8_t>(bits & 0xFF));
  out.push_back(kMinCodeSize);
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
               packed.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  out.push_back(0);
}

inline std::vector<uint8_t> gifFile(uint16_t width, uint16_t height, const std::vector<Frame>& frames) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  putShort(out, width);
  putShort(out, height);
  // A global colour table of 2^(1+1) entries; background index 0.
  out.insert(out.end(), {0x81, 0x00, 0x00});
  for (const Rgb& c : kPalette) out.insert(out.end(), {c.r, c.g, c.b});
  // Looping for ever.
  out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00,
                         0x00, 0x00});
  for (const Frame& f : frames) {
    out.insert(out.end(), {0x21, 0xF9, 0x04});
    out.push_back(static_cast<uint8_t>((static_cast<uint8_t>(f.disposal) << 2) | (f.transparent ? 1 : 0)));
    putShort(out, f.delayHundredths);
    out.push_back(f.transparent.value_or(0));
    out.push_back(0x00);
    out.push_back(0x2C);
    putShort(out, f.left);
    putShort(out, f.top);
    putShort(out, f.width);
    putShort(out, f.height);
    out.push_back(0x00);  // no local colour table, not interlaced
    putPixels(out, f.indices);
  }
  out.push_back(0x3B);
  return out;
}

// A picture over part of the canvas.
inline Frame part(uint16_t left, uint16_t top, uint16_t width, uint16_t height, std::vector<uint8_t> indices,
                  Disposal disposal, std::optional<uint8_t> transparent) {
  Frame f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.indices = std::move(indices);
  f.disposal = disposal;
  f.transparent = transparent;
  return f;
}

// A whole-canvas picture of one colour.
inline Frame filled(uint16_t width, uint16_t height, uint8_t index, uint16_t delayHundredths) {
  Frame f;
  f.width = width;
  f.height = height;
  f.indices.assign(static_cast<size_t>(width) * height, index);
  f.delayHundredths = delayHundredths;
  return f;
}

}  // namespace giftest
