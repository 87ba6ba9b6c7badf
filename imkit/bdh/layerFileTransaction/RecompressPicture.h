// Picture recompression: a smaller JPEG copy of a picture before it is
// uploaded at level 1 or 2, or when the IM core asks for one. Pictures whose
// longer side exceeds the level's target are shrunk to a multiple of one
// eighth in the DCT, pictures of estimated quality above 70 are re-encoded
// at 70 (4:2:0), the copy is turned upright losslessly by the EXIF
// orientation, and pictures that need neither are left alone. Used by the
// upload transaction on the worker thread and by the transfer manager on
// its callers' threads; it keeps no state but the last error text, which is
// kept per thread so that two callers never read each other's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace openbdh {

// Results of recompressPicture besides 0.
inline constexpr int32_t kCompressErrParam = -1;
inline constexpr int32_t kCompressErrInit = -3;
inline constexpr int32_t kCompressErrOpenSrc = -5;
inline constexpr int32_t kCompressErrAllocSrc = -7;
inline constexpr int32_t kCompressErrReadSrc = -9;
inline constexpr int32_t kCompressErrHeader = -11;
inline constexpr int32_t kCompressErrAllocPixels = -13;
inline constexpr int32_t kCompressErrDecompress = -15;
inline constexpr int32_t kCompressErrAllocJpeg = -17;
inline constexpr int32_t kCompressErrCompress = -19;
inline constexpr int32_t kCompressErrOpenDst = -21;
inline constexpr int32_t kCompressErrWriteTransformed = -23;
inline constexpr int32_t kCompressErrWrite = -25;
inline constexpr int32_t kCompressSmallPicture = -101;
inline constexpr int32_t kCompressElongatedPicture = -103;
inline constexpr int32_t kCompressNoShrinkNeeded = -105;

// Quality of the re-encoded copy; estimates above it count as high.
inline constexpr int kRecompressQuality = 70;

// Writes a recompressed copy of the `sourceLength` bytes of `sourcePath`
// (read in one piece) to `destinationPath`: 0 when the copy was written,
// else one of the codes above, with its text in lastCompressError(). The
// destination is touched only when the copy is written.
int32_t recompressPicture(const char* sourcePath, uint64_t sourceLength, uint32_t level,
                          const char* destinationPath);

// The text of this thread's last failed recompression (at most 511
// characters); a success leaves it as it was.
std::string lastCompressError();

// The JPEG quality estimated from the first quantisation table, scanning
// the markers from offset 2: 1 to 100, or a negative value when it cannot
// be estimated (-1 no marker where one must be, or the bytes end; -2 the
// scan starts before any table; -4 a table of 16-bit values; -6 a segment
// length that is no run of 8-bit tables).
int estimateJpegQuality(const uint8_t* bytes, size_t length);

// The EXIF orientation of the last APP1 "Exif" segment before the scan:
// 1 to 8, or 0 when there is none or it cannot be read.
int readExifOrientation(const uint8_t* bytes, size_t length);

}  // namespace openbdh
