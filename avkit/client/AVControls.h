// The context's audio and video controls and its video device manager.
//
// Until the audio control is built this is its stand-in: an object made as
// the context makes it that keeps the calls the room chains make of it, in
// order, as text (`calls`), and acts on nothing. The video control and
// manager are their own headers, included here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AVDeviceMgr.h"
#include "avkit/client/AVError.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/AVVideoCtrlImpl.h"
#include "avkit/client/AVVideoDeviceMgrImpl.h"

namespace corvane::av {

class AVContextImpl;

class AVAudioCtrl {
 public:
  virtual ~AVAudioCtrl() = default;
};

// What the stand-ins keep of the calls made of them.
struct AVCallLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
};

class AVAudioCtrlImpl : public AVAudioCtrl, public AVCallLog {
 public:
  explicit AVAudioCtrlImpl(AVContextImpl* context) : context_(context) {}
  AVContextImpl* context() const { return context_; }
  void EnableMic(bool on) { Add(on ? "EnableMic(1)" : "EnableMic(0)"); }
  bool PendingMicSwitch() const { return false; }
  void SetAudioOutputMode(int32_t mode) { Add("SetAudioOutputMode(" + std::to_string(mode) + ")"); }
  void UnregistAudioDataCallbackAll() { Add("UnregistAudioDataCallbackAll"); }

 private:
  AVContextImpl* context_;
};

}  // namespace corvane::av
