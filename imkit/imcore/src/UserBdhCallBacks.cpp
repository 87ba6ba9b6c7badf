/*
 * Translates transfer results into the public callbacks. PicUpCallBack sorts the entries of an
 * upload into full, thumbnail and large fields; ApplyDownloadVideoCallBack picks the entry of the
 * wanted type and expands its URL with the server addresses. Success and error both end in delete
 * this, so the transfer must deliver exactly one of them and not use the adapter afterwards.
 */
#include "imkit/imcore/src/UserBdhCallBacks.h"

#include <arpa/inet.h>

#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/pbgen/ImageSizes.h"

namespace imcore {

namespace {

// Where the port and path of a download URL start to be looked for
// (after "https://").
constexpr size_t kUrlPortSearchStart = 7;

std::string DottedAddress(uint32_t networkOrder) {
  in_addr address{};
  address.s_addr = networkOrder;
  char buffer[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace

PicUpCallBack::PicUpCallBack(std::shared_ptr<std::atomic<int32_t>> taskId,
                             IImageUploadCallback* callback, std::string identifier)
    : task_id_(std::move(taskId)), callback_(callback), identifier_(std::move(identifier)) {}

void PicUpCallBack::onProgress(uint32_t percent) {
  static const Msg empty;
  // The user owns the sink: it is held while the sink is called.
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier_);
  // The task id is loaded on each call, since the submitter may store it after the adapter was
  // made. The sink gets an empty message, as an image upload has none to show.
  INotify* notify = user->GetNotify();
  if (notify != nullptr) {
    notify->OnUploadProgress(empty, 0, task_id_->load(), static_cast<int>(percent));
  }
}

void PicUpCallBack::onError(int32_t code, const std::string& text) {
  IMCORE_LOGI("PicUp failed|code: %d|desc: %s", code, text.c_str());
  if (callback_ != nullptr) callback_->OnError(code, text);
  delete this;
}

void PicUpCallBack::onSuccess(openbdh::DownloadInfo* info) {
  // A null info still counts as a success and gives a result with default fields.
  if (callback_ != nullptr) callback_->OnSuccess(BuildResult(info != nullptr ? *info : openbdh::DownloadInfo()));
  delete this;
}

// Entries of other types are ignored, and if a type occurs twice the later entry wins. Sizes and
// URLs come from the entries themselves, while the thumbnail and large dimensions are computed
// below.
PicUpResult PicUpCallBack::BuildResult(const openbdh::DownloadInfo& result) {
  PicUpResult out;
  out.uuid = result.file_id;
  for (const openbdh::TransEntry& entry : result.entries) {
    if (entry.type == openbdh::kEntryPictureFull) {
      out.origin_width = entry.width;
      out.origin_height = entry.height;
      out.origin_size = entry.size;
      out.origin_url = entry.url;
    } else if (entry.type == openbdh::kEntryPictureThumb) {
      out.thumb_size = entry.size;
      out.thumb_url = entry.url;
    } else if (entry.type == openbdh::kEntryPictureLarge) {
      out.large_size = entry.size;
      out.large_url = entry.url;
    }
  }
  // Without both full-size dimensions there is nothing to scale from, so the thumbnail and large
  // dimensions stay 0.
  if (out.origin_width != 0 && out.origin_height != 0) {
    const ImageSize source{out.origin_height, out.origin_width};
    const ImageSize thumb = limitedImageSize(source, kThumbImageLimit);
    const ImageSize large = limitedImageSize(source, kLargeImageLimit);
    out.thumb_width = thumb.width;
    out.thumb_height = thumb.height;
    out.large_width = large.width;
    out.large_height = large.height;
  }
  out.number = result.pic_format;
  return out;
}

void ApplyDownloadVideoCallBack::onError(int32_t code, const std::string& text) {
  IMCORE_LOGI("apply VideoDownload failed|code: %d|desc: %s", code, text.c_str());
  if (callback_ != nullptr) callback_->OnError(code, text);
  delete this;
}

void ApplyDownloadVideoCallBack::onSuccess(const openbdh::DownloadResult& result) {
  IMCORE_LOGI("apply VideoDownload succ");
  for (const openbdh::TransEntry& entry : result.records) {
    IMCORE_LOGI("download type = %d", static_cast<int>(entry.type));
    // The first entry of the wanted type settles the request. The return after delete this is
    // needed: another round of the loop would read type_ from a destroyed object.
    if (entry.type != type_) continue;
    if (callback_ != nullptr) callback_->OnSuccess(DownloadUrls(entry.url, result.addresses));
    delete this;
    return;
  }
  // Reached when no entry matched, so the caller still gets an answer.
  if (callback_ != nullptr) callback_->OnError(kErrNoResourceUrl, kTextNoResourceUrl);
  delete this;
}

// A URL without a ':' after its scheme has no port and path to carry over,
// so it stays the only entry.
std::vector<std::string> ApplyDownloadVideoCallBack::DownloadUrls(
    const std::string& url, const std::vector<uint32_t>& addresses) {
  std::vector<std::string> urls{url};
  const size_t colon = url.size() > kUrlPortSearchStart ? url.find(':', kUrlPortSearchStart)
                                                        : std::string::npos;
  if (colon == std::string::npos) return urls;
  for (uint32_t address : addresses) {
    urls.push_back("http://" + DottedAddress(address) + url.substr(colon));
  }
  return urls;
}

}  // namespace imcore
