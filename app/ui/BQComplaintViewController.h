// BQComplaintViewController: the complaint screen: the photo grid where the
// user attaches one to ten pictures as evidence, then submits them with the
// complaint's parameters (the dictionary ReportUtil built, shared) as one
// multipart upload, an overlay showing its progress. The outcome is a toast;
// the screen closes a second after the server's answer and stays open after
// a transport failure. Main thread.
#pragma once

#include <memory>
#include <vector>

#include <json/value.h>

#include "app/course/BQTempPhotoViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/net/HttpRequest.h"

class ShowProgressView;

class BQComplaintViewController : public BQTempPhotoViewController,
                                  public plat::net::HttpUploadProgressDelegate {
 public:
  static constexpr float kCloseDelaySeconds = 1;
  static constexpr size_t kMaxPictures = 10;

  BQComplaintViewController();
  ~BQComplaintViewController() override;
  static std::shared_ptr<BQComplaintViewController> initWithDic(std::shared_ptr<Json::Value> dic);

  void viewDidLoad() override;
  void submit() override;
  void setProgress(double progress) override;
  void cancel();

  const std::shared_ptr<Json::Value>& paramsDic() const { return paramsDic_; }
  std::shared_ptr<ShowProgressView> showProgressView() const { return showProgressView_; }

 private:
  void removeProgressView();
  void answered(const Json::Value& reply);

  std::shared_ptr<Json::Value> paramsDic_ = std::make_shared<Json::Value>(Json::objectValue);
  std::shared_ptr<ShowProgressView> showProgressView_;
  plat::ObserverToken signedOutToken_;
};
