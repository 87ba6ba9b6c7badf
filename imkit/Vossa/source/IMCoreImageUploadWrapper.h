// IMCoreImageUploadWrapper: the adapter of a picture upload started by
// ZELImageUploader. It holds copies of the caller's blocks and is handed to
// the core user, which calls exactly one of its result operations once, on
// the transfer's worker thread (or at once on the caller's thread for a
// refusal). A success turns the stored versions into a new ZELImageElem;
// an empty block is skipped; the adapter destroys itself last.
#pragma once

#include <functional>
#include <memory>

#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

class ZELImageElem;

class IMCoreImageUploadWrapper final
    : public ZELCallbackImpl<imcore::IImageUploadCallback, std::shared_ptr<ZELImageElem>> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(const imcore::PicUpResult& result) override;

  // The element of an upload result: the full, thumbnail and large
  // versions, each only when it has an address.
  static std::shared_ptr<ZELImageElem> elemFrom(const imcore::PicUpResult& result);
};
