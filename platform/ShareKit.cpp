/*
 * Answers share, authorisation and profile requests from state set beforehand, and records what it
 * was asked. Two sources feed the answers: queues whose entries are used up one per call, and a
 * per-platform outcome that stays until replaced. Both are read under the mutex at the time of the
 * request, and the handlers then run later through the main loop with copies. Registration differs
 * in that it calls its handlers directly, before it returns.
 */
#include "platform/ShareKit.h"

#include "platform/KitSlot.h"
#include "platform/LocalShareKit.h"
#include "platform/MainLoop.h"

namespace plat {

PLAT_KIT_SLOT(ShareKit, LocalShareKit)

std::string sharePlatformName(SharePlatform platform) {
  switch (platform) {
    case SharePlatform::kSinaWeibo:
      return "SinaWeibo";
    case SharePlatform::kCorvaneWeibo:
      return "CorvaneWeibo";
    case SharePlatform::kFacebook:
      return "Facebook";
    case SharePlatform::kWeChat:
      return "WeChat";
    case SharePlatform::kQQ:
      return "QQ";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new platform lacks a name.
  return "";
}

void LocalShareKit::registerApp(const std::string& appKey,
                                const std::vector<SharePlatform>& activePlatforms,
                                const ImportHandler& onImport,
                                const ConfigurationHandler& onConfiguration) {
  Json::Value args;
  args["appKey"] = appKey;
  args["platforms"] = Json::Value(Json::arrayValue);
  for (SharePlatform p : activePlatforms) args["platforms"].append(sharePlatformName(p));
  recorder_.record("registerApp", args);
  // Each platform is finished, import first and then configuration, before the next begins. An
  // empty handler skips its step and its record. No lock is held here, so a handler may call back
  // into the kit.
  for (SharePlatform p : activePlatforms) {
    if (onImport) {
      Json::Value importArgs;
      importArgs["platform"] = sharePlatformName(p);
      recorder_.record("import", importArgs);
      onImport(p);
    }
    if (onConfiguration) {
      Json::Value info(Json::objectValue);
      onConfiguration(p, info);
      Json::Value configArgs;
      configArgs["platform"] = sharePlatformName(p);
      configArgs["appInfo"] = info;
      // Recorded after the handler returns, since only then does info hold what it filled in.
      recorder_.record("configure", configArgs);
    }
  }
}

void LocalShareKit::share(std::optional<SharePlatform> platform, const ShareContent& content,
                          StateHandler onState) {
  Json::Value args;
  // A share without a platform is recorded with an empty name.
  args["platform"] = platform ? sharePlatformName(*platform) : std::string();
  args["text"] = content.text;
  args["url"] = content.url;
  args["title"] = content.title;
  args["contentType"] = content.contentType;
  args["images"] = Json::Value(Json::arrayValue);
  // Only the byte counts are recorded: two pictures of 10 and 20 bytes give [10, 20].
  for (const auto& png : content.images) args["images"].append(Json::UInt64(png.size()));
  recorder_.record("share", args);
  Answer a;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken now rather than on the main loop, so answers follow the order of the calls. A call
    // without a handler uses one up too.
    a = next(shareAnswers_);
  }
  answer(onState, a);
}

bool LocalShareKit::hasAuthorized(SharePlatform platform) {
  std::lock_guard<std::mutex> lock(mutex_);
  return authorized_.count(platform) > 0;
}

void LocalShareKit::authorize(SharePlatform platform, StateHandler onState) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  recorder_.record("authorize", args);
  Answer a;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    a = next(authorizeAnswers_);
    // The platform counts as authorised as soon as this call returns, before the handler hears of
    // it; a failed or cancelled answer leaves an earlier authorisation in place.
    if (a.state == ShareResponseState::kSuccess) authorized_.insert(platform);
  }
  answer(onState, a);
}

void LocalShareKit::cancelAuthorize(SharePlatform platform) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  recorder_.record("cancelAuthorize", args);
  std::lock_guard<std::mutex> lock(mutex_);
  authorized_.erase(platform);
}

void LocalShareKit::queueShareAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  shareAnswers_.push_back(answer);
}

void LocalShareKit::queueAuthorizeAnswer(Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  authorizeAnswers_.push_back(answer);
}

void LocalShareKit::setAuthorized(SharePlatform platform, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    authorized_.insert(platform);
  } else {
    authorized_.erase(platform);
  }
}

// The caller must hold the mutex. An empty queue gives a default Answer.
LocalShareKit::Answer LocalShareKit::next(std::deque<Answer>& queue) {
  if (queue.empty()) return Answer{};
  Answer a = queue.front();
  queue.pop_front();
  return a;
}

void LocalShareKit::answer(const StateHandler& onState, Answer a) {
  if (!onState) return;
  postToMain([onState, a] {
    // The code is passed on only for kFail: an answer queued as kSuccess with code 205 arrives
    // with 0.
    onState(a.state, a.state == ShareResponseState::kFail ? a.errorCode : 0);
  });
}


void LocalShareKit::authorize(SharePlatform platform, const Json::Value& settings,
                              StateChangedHandler onStateChanged) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  args["settings"] = settings;
  recorder_.record("authorize", args);
  // This form reads the platform's set outcome; it neither takes a queued answer nor changes what
  // hasAuthorized returns.
  report(platform, std::move(onStateChanged));
}

void LocalShareKit::getUserInfo(SharePlatform platform, StateChangedHandler onStateChanged) {
  Json::Value args;
  args["platform"] = sharePlatformName(platform);
  recorder_.record("getUserInfo", args);
  report(platform, std::move(onStateChanged));
}

void LocalShareKit::setOutcome(SharePlatform platform, ShareResponseState state, ShareUser user,
                               std::string error) {
  std::lock_guard<std::mutex> lock(mutex_);
  outcomes_[platform] = Outcome{state, std::move(user), std::move(error)};
}

void LocalShareKit::report(SharePlatform platform, StateChangedHandler onStateChanged) {
  if (!onStateChanged) return;
  Outcome outcome;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = outcomes_.find(platform);
    // Copied, not removed, so the same outcome serves later calls; a platform without one keeps
    // the default Outcome.
    if (it != outcomes_.end()) outcome = it->second;
  }
  // Both steps go in one posted call, so no other main loop work comes between kBegin and the
  // final state.
  postToMain([onStateChanged, outcome] {
    onStateChanged(ShareResponseState::kBegin, ShareUser{}, std::string());
    onStateChanged(outcome.state, outcome.user, outcome.error);
  });
}

}  // namespace plat
