// The context's audio and video controls and its two device managers.
//
// Until the controls and the device managers are built these are their
// stand-ins: objects made as the context makes them (the video control and
// the managers with the context's app info) that offer no operation yet.
#pragma once

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/Config/AVMultiAppInfo.h"

namespace corvane::av {

class AVContextImpl;

class AVAudioCtrl {
 public:
  virtual ~AVAudioCtrl() = default;
};

class AVVideoCtrl {
 public:
  virtual ~AVVideoCtrl() = default;
};

class AVDeviceMgr {
 public:
  virtual ~AVDeviceMgr() = default;
};

class AVAudioCtrlImpl : public AVAudioCtrl {
 public:
  explicit AVAudioCtrlImpl(AVContextImpl* context) : context_(context) {}
  AVContextImpl* context() const { return context_; }

 private:
  AVContextImpl* context_;
};

class AVVideoCtrlImpl : public AVVideoCtrl {
 public:
  AVVideoCtrlImpl(AVContextImpl* context, CAVMultiAppInfo* app_info) : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

class AVAudioDeviceMgrImpl : public AVDeviceMgr {
 public:
  AVAudioDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
      : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

class AVVideoDeviceMgrImpl : public AVDeviceMgr {
 public:
  AVVideoDeviceMgrImpl(AVContextImpl* context, CAVMultiAppInfo* app_info)
      : context_(context), app_info_(app_info) {}
  AVContextImpl* context() const { return context_; }

 private:
  AVContextImpl* context_;
  CScopePtr<CAVMultiAppInfo> app_info_;
};

}  // namespace corvane::av
