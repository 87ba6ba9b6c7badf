// DrxDelegate: the object the transport framework calls back. It turns
// packet results into calls on the callback the send path filed for the
// request (or, for pushes, on the command's push listeners), handles the
// status service's force-offline and heartbeat-query pushes itself,
// reports connection changes, and reacts to SSO account errors. Created
// and owned by the access proxy.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/DrxSDKCallbackProtocol.h"
#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/YORSDK/LockedDictionary.h"
#include "imkit/YORSDK/YorProtocols.h"

class YorSDKProxy;

class DrxDelegate : public DrxSDKCallbackProtocol,
                    public SGNRefreshTicketListener,
                    public std::enable_shared_from_this<DrxDelegate> {
 public:
  using PushListeners = std::vector<std::shared_ptr<YorPushListenerProtocol>>;

  DrxDelegate(YorSDKProxy& proxy, bool isReconnect);

  // DrxSDKCallbackProtocol.
  void onDRXPacketState(const Json::Value& info) override;
  void onDRXSSOReturn(const Json::Value& info) override;
  void onDRXNetworkState(const Json::Value& info) override;

  // SGNRefreshTicketListener, for refreshes this receiver starts.
  void OnRefreshTicketSuccess(const SGNUserInfo& user) override;
  void OnRefreshTicketFail(const SGNErrInfo& error) override;
  void OnRefreshTicketTimeout(const SGNErrInfo& error) override;

  static std::string getReqKey(const std::string& cmd, int32_t seq);

  LockedDictionary<std::shared_ptr<YorReqCallbackProtocol>>& reqDic() { return reqDic_; }
  LockedDictionary<PushListeners>& pushcbDic() { return pushcbDic_; }
  bool isReconnect() const { return isReconnect_.load(); }

  void setConncb(std::shared_ptr<YorConnListenerProtocol> cb);
  void setLogcb(std::shared_ptr<YorLogListenerProtocol> cb);
  void setUserStatuscb(std::shared_ptr<YorUserStatusListenerProtocol> cb);
  std::shared_ptr<YorLogListenerProtocol> logcb() const;
  std::shared_ptr<YorUserStatusListenerProtocol> userStatuscb() const;
  // The callback found for the latest packet result, held weakly: none
  // once its owner released it.
  std::shared_ptr<YorReqCallbackProtocol> reqcb() const;

 private:
  void Log(const std::string& text, int32_t type = 3);
  void DeliverToPushListeners(const std::string& cmd, int32_t state, const std::string& seq,
                              const std::string& key, const Json::Value& info);

  YorSDKProxy& proxy_;
  std::atomic<bool> isReconnect_;
  LockedDictionary<std::shared_ptr<YorReqCallbackProtocol>> reqDic_;
  LockedDictionary<PushListeners> pushcbDic_;
  mutable std::mutex cbMutex_;
  std::shared_ptr<YorConnListenerProtocol> Conncb_;
  std::shared_ptr<YorLogListenerProtocol> Logcb_;
  std::shared_ptr<YorUserStatusListenerProtocol> UserStatuscb_;
  std::weak_ptr<YorReqCallbackProtocol> Reqcb_;
};
