// LocalShareKit: the share kit's local implementation. Registration runs
// the import and configuration requests as the kit does, and records the
// key, the platforms and each platform's settings; no secret of them is
// logged. Shares and authorisations are recorded and answered on the main
// loop with the next answer a test queued for that operation, else a
// failure with kShareErrorUnreachable.
#pragma once

#include <deque>
#include <mutex>
#include <set>

#include "platform/KitRecorder.h"
#include "platform/ShareKit.h"

namespace plat {

class LocalShareKit final : public ShareKit {
 public:
  void registerApp(const std::string& appKey, const std::vector<SharePlatform>& activePlatforms,
                   const ImportHandler& onImport,
                   const ConfigurationHandler& onConfiguration) override;

  void share(std::optional<SharePlatform> platform, const ShareContent& content,
             StateHandler onState) override;
  bool hasAuthorized(SharePlatform platform) override;
  void authorize(SharePlatform platform, StateHandler onState) override;
  void cancelAuthorize(SharePlatform platform) override;

  struct Answer {
    ShareResponseState state = ShareResponseState::kFail;
    int errorCode = kShareErrorUnreachable;
  };
  void queueShareAnswer(Answer answer);
  void queueAuthorizeAnswer(Answer answer);
  // A successful authorisation also marks the platform authorised.
  void setAuthorized(SharePlatform platform, bool on);

  const KitRecorder& recorder() const { return recorder_; }

 private:
  Answer next(std::deque<Answer>& queue);
  void answer(const StateHandler& onState, Answer a);

  KitRecorder recorder_;
  std::mutex mutex_;
  std::deque<Answer> shareAnswers_;
  std::deque<Answer> authorizeAnswers_;
  std::set<SharePlatform> authorized_;
};

}  // namespace plat
