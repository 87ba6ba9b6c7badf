#include "imkit/Vossa/source/ZELImageUploader.h"

#include "imkit/Vossa/source/IMCoreImageUploadWrapper.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/UserImp.h"

namespace {

// The core user of the signed-in identifier, or none while nobody is
// signed in.
std::shared_ptr<imcore::UserImp> imageUploaderUser() {
  const std::optional<std::string> id = ZELManager::sharedInstance().getCurrentIdentifier();
  if (!id) return nullptr;
  return imcore::IMCoreCtx::GetInstance().GetUserImp(*id);
}

}  // namespace

uint32_t ZELImageUploader::submitUploadTask(const ZELText& path, int64_t level, Succ succ,
                                            Fail fail) {
  if (!path) return kImageUploadNoPath;
  std::shared_ptr<imcore::UserImp> user = imageUploaderUser();
  if (!user) return kImageUploadSignedOut;
  auto* wrapper = new IMCoreImageUploadWrapper(std::move(succ), std::move(fail));
  const int result = user->SubmitUploadTask(*path, wrapper, static_cast<int>(level));
  // A core user that was not ready never saw the wrapper.
  if (result == 0) delete wrapper;
  return static_cast<uint32_t>(result);
}

void ZELImageUploader::cancelTask(uint32_t taskId) {
  if (std::shared_ptr<imcore::UserImp> user = imageUploaderUser()) {
    user->CancelBdhTask(static_cast<int>(taskId));
  }
}

uint32_t ZELImageUploader::getUploadingProgress(uint32_t taskId) {
  std::shared_ptr<imcore::UserImp> user = imageUploaderUser();
  if (!user) return kImageUploadSignedOut;
  return static_cast<uint32_t>(user->GetBdhTaskProgress(static_cast<int>(taskId)));
}

int ZELImageUploader::compressPic(const ZELText& srcPath, const ZELText& dstPath,
                                  int64_t level) {
  std::shared_ptr<imcore::UserImp> user = imageUploaderUser();
  if (!user) return kImageCompressSignedOut;
  return user->CompressPic(srcPath.value_or(std::string()), dstPath.value_or(std::string()),
                           static_cast<int>(level));
}
