#include "imkit/Vossa/source/IMCoreImageUploadWrapper.h"

#include "imkit/Vossa/source/ZELElem.h"

void IMCoreImageUploadWrapper::OnSuccess(const imcore::PicUpResult& result) {
  if (!hasSucc()) {
    release();
    return;
  }
  succeed(elemFrom(result));
}

std::shared_ptr<ZELImageElem> IMCoreImageUploadWrapper::elemFrom(const imcore::PicUpResult& result) {
  auto elem = std::make_shared<ZELImageElem>();
  elem->addImageVersion(1, result.origin_height, result.origin_width, result.origin_size,
                        result.origin_url, result.uuid);
  elem->addImageVersion(2, result.thumb_height, result.thumb_width, result.thumb_size,
                        result.thumb_url, result.uuid);
  elem->addImageVersion(4, result.large_height, result.large_width, result.large_size,
                        result.large_url, result.uuid);
  return elem;
}
