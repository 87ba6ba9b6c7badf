// TextUnicodeData: the character classes behind composed character
// sequences (grapheme cluster breaks), used by Text.cpp only.
#pragma once

namespace plat::text::detail {

enum class ClusterClass : unsigned char {
  kOther,
  kCR,
  kLF,
  kControl,
  kExtend,
  kZWJ,
  kRegionalIndicator,
  kPrepend,
  kSpacingMark,
  kHangulL,
  kHangulV,
  kHangulT,
  kHangulLV,
  kHangulLVT,
  kPictographic,
};

ClusterClass clusterClassOf(char32_t c);

}  // namespace plat::text::detail
