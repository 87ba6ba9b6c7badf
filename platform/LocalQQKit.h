// LocalQQKit: the QQ client kit's local implementation: records each URL
// with its delegate and answers true for any URL with a scheme (the
// application only hands it URLs of the QQ callback scheme).
// QQ counts as installed as tests set (not by default); a news send is
// recorded and answers kSent when installed, kQQNotInstalled otherwise. A
// URL for which a test set a response delivers it to the delegate handed in
// with the URL.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/HandledUrls.h"
#include "platform/KitRecorder.h"
#include "platform/QQKit.h"

namespace plat {

class LocalQQKit final : public QQKit {
 public:
  bool handleOpenURL(const std::string& url,
                     const std::shared_ptr<QQKitDelegate>& delegate) override;

  bool isQQInstalled() override;
  QQApiSendResult sendNews(const QQNewsObject& news, bool toZone) override;

  void setInstalled(bool on);
  void setResponseForURL(const std::string& url, int result, Json::Value response);
  // Each news sent with its destination (true: the zone).
  std::vector<std::pair<QQNewsObject, bool>> sent() const;

  std::vector<std::pair<std::string, std::weak_ptr<QQKitDelegate>>> handled() const;
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  HandledUrls<QQKitDelegate> handled_;
  mutable std::mutex mutex_;
  bool installed_ = false;
  std::vector<std::pair<QQNewsObject, bool>> sent_;
  std::map<std::string, std::pair<int, Json::Value>> responses_;
};

// The authorisation object's local implementation: it records each
// request and answers the session delegate on the main loop as the test
// scripted (none by default: no QQ application answers here).
class LocalQQAuthorization final : public QQAuthorization {
 public:
  enum class Answer { None, Login, NotLogin, Cancelled, NoNetwork };
  bool authorize(const std::vector<std::string>& permissions) override;
  void setAnswer(Answer answer) { answer_ = answer; }
  const KitRecorder& recorder() const { return recorder_; }

 private:
  KitRecorder recorder_;
  Answer answer_ = Answer::None;
};

}  // namespace plat
