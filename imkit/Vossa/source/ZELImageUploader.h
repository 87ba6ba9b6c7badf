// ZELImageUploader: uploads a picture file to the IM service's picture
// storage without sending a message, follows or cancels the upload, and
// recompresses a picture locally, all for the signed-in user. It has no
// state. The operations are called on the main thread; the blocks of a
// running upload run on the transfer's worker thread, a refusal at
// submission at once on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "imkit/Vossa/source/ZELCodingModel.h"

class ZELImageElem;

// Answers of the uploader that are no transfer code.
inline constexpr uint32_t kImageUploadNoPath = 0;
inline constexpr uint32_t kImageUploadSignedOut = 1;
inline constexpr int kImageCompressSignedOut = 1;

class ZELImageUploader {
 public:
  using Succ = std::function<void(std::shared_ptr<ZELImageElem> elem)>;
  using Fail = std::function<void(int code, const std::string& text)>;

  // The new task id; 0 for a nil path or a core user that is not ready,
  // 1 while nobody is signed in, a refusal's negative code as its unsigned
  // bit pattern (after `fail` got it). The picture goes up unchanged: the
  // level travels where the transfer keeps its resume offset.
  static uint32_t submitUploadTask(const ZELText& path, int64_t level, Succ succ, Fail fail);
  // Ends the upload with (-997, "task is canceled") through its fail block.
  static void cancelTask(uint32_t taskId);
  // Percent done; 100 for a task the transfer no longer lists, 1 while
  // nobody is signed in.
  static uint32_t getUploadingProgress(uint32_t taskId);
  // Writes a recompressed copy at level 1 or 2: 0 when written, the
  // transfer's negative code otherwise, 1 while nobody is signed in.
  static int compressPic(const ZELText& srcPath, const ZELText& dstPath, int64_t level);
};
