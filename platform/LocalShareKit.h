// LocalShareKit: the share kit's local implementation. Registration runs
// the import and configuration requests as the kit does, and records the
// key, the platforms and each platform's settings; no secret of them is
// logged. Shares and the authorisations of the share panel are recorded
// and answered on the main loop with the next answer a test queued for that
// operation, else a failure with kShareErrorUnreachable. Authorisations with
// settings and profile fetches report begin, then the outcome set for the
// platform (failure with "not authorised" until one is set), each on a
// later turn of the main loop.
#pragma once

#include <deque>
#include <map>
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

  void authorize(SharePlatform platform, const Json::Value& settings,
                 StateChangedHandler onStateChanged) override;
  void getUserInfo(SharePlatform platform, StateChangedHandler onStateChanged) override;

  // What the next authorisations and fetches of `platform` end in.
  void setOutcome(SharePlatform platform, ShareResponseState state, ShareUser user,
                  std::string error = {});
  // Records "cancelAuthorize", "authorize" (with the settings) and
  // "getUserInfo", each with its platform's name.
  const KitRecorder& recorder() const { return recorder_; }

 private:
  struct Outcome {
    ShareResponseState state = ShareResponseState::kFail;
    ShareUser user;
    std::string error = "not authorised";
  };
  void report(SharePlatform platform, StateChangedHandler onStateChanged);

  KitRecorder recorder_;
  std::mutex mutex_;
  std::map<SharePlatform, Outcome> outcomes_;
  Answer next(std::deque<Answer>& queue);
  void answer(const StateHandler& onState, Answer a);

  std::deque<Answer> shareAnswers_;
  std::deque<Answer> authorizeAnswers_;
  std::set<SharePlatform> authorized_;
};

}  // namespace plat
