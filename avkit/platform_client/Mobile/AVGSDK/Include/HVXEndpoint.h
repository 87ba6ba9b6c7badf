// HVXEndpoint: a member of the room as the application sees it, and the
// requests for members' video. HVXEndpointImpl is the handle the room and
// the context's endpoint events hand out: it keeps only the member's
// identifier and its context, and every read and call looks the member up
// again in the context's room, so a handle whose member left finds nothing
// (NO, 0, 1401) instead of dangling.
//
// Main thread only. Every completion block runs on the main thread and
// never before its call has returned; a block is called once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::av {
class AVEndpoint;
}
class HVXContext;
class HVXContextImpl;

class HVXEndpoint {
 public:
  using CompleteBlock = std::function<void(int result)>;
  virtual ~HVXEndpoint() = default;

  // Asks for the video of the named members (source type 1 camera, 2
  // screen; each at 320 x 240); names not in the room are skipped. 1004
  // for a missing context or list or fewer source types than identifiers
  // (no block); 1201 without a room (the block is kept, not called);
  // otherwise the kit's answer, and the block gets the outcome (a refusal's
  // code after the return). The class keeps the latest block given.
  static int requestViewList(const std::shared_ptr<HVXContext>& context,
                             const std::optional<std::vector<std::string>>& identifierList,
                             const std::optional<std::vector<int>>& srcTypeList, CompleteBlock block);
  // Stops every view of the room, as requestViewList answers.
  static int cancelAllview(const std::shared_ptr<HVXContext>& context, CompleteBlock block);

  virtual std::string identifier() const { return identifier_; }
  virtual bool isAudio() const { return false; }
  virtual bool isCameraVideo() const { return false; }
  virtual bool isScreenVideo() const { return false; }
  virtual uint64_t lastAudioStampRecv() const { return 0; }
  virtual uint64_t lastAudioStampSend() const { return 0; }
  virtual uint64_t lastVideoStampRecv() const { return 0; }
  virtual uint64_t lastVideoStampSend() const { return 0; }

 protected:
  std::string identifier_;
};

class HVXEndpointImpl : public HVXEndpoint, public std::enable_shared_from_this<HVXEndpointImpl> {
 public:
  // The context is not kept alive by the handle.
  explicit HVXEndpointImpl(HVXContext* context);
  ~HVXEndpointImpl() override;

  void setId(const std::string& identifier) { identifier_ = identifier; }
  std::string identifier() const override { return identifier_; }
  std::shared_ptr<HVXContextImpl> context() const { return context_.lock(); }
  // The member's native endpoint in the context's room now, or null.
  corvane::av::AVEndpoint* getNativeEndpoint() const;

  bool isAudio() const override;
  bool isCameraVideo() const override;
  bool isScreenVideo() const override;
  uint64_t lastAudioStampRecv() const override;
  uint64_t lastAudioStampSend() const override;
  uint64_t lastVideoStampRecv() const override;
  uint64_t lastVideoStampSend() const override;

  // The member's camera view (its screen view when it sends no camera
  // video). 1001 while this handle has one pending, 1401 when the member
  // is not in the room, 1402 when it sends no video (the block is let go
  // on both); otherwise 0, and the block gets the outcome, also the kit's
  // refusal (after the return).
  int requestView(CompleteBlock block);
  // Stops every view of the room (not only this member's): 1001, 1401 as
  // above; otherwise the kit's answer, and the block gets the outcome.
  int cancelView(CompleteBlock block);
  // 1401 when the member is not in the room, else 1002: muting a member is
  // not available.
  int muteAudio(bool isMute);

  // The ends of requestView and cancelView: call the pending block once.
  void OnRequestCallback(const std::string& identifier, int result);
  void OnCancelViewCallback(const std::string& identifier, int result);

 private:
  std::weak_ptr<HVXContextImpl> context_;
  CompleteBlock requestBlock_;
  CompleteBlock cancelBlock_;
};
