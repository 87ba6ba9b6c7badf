#include "avkit/client/AVContextImpl.h"

#include <cstring>
#include <mutex>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/AVAudioDeviceMgrImpl.h"
#include "avkit/client/AVControls.h"
#include "avkit/client/AVDeviceInfo.h"
#include "avkit/client/AVError.h"
#include "avkit/client/AVGSessionSinkMgr.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppLogic.h"
#include "avkit/client/Config/AVMultiAppInfo.h"
#include "avkit/client/Config/AVSDKVersion.h"
#include "avkit/client/HVXUILoopProxy.h"
#include "avkit/client/IMChannel/AVIdentifierMap.h"
#include "avkit/client/time_comsuming_statistics/AVTimeConsumingStatistics.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/client/AVRoomMultiImpl.h"
#include "avkit/client/ViewListOperImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/TwoSecondReport/TwoSecondReport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/AVGSession.h"
#include "avkit/platform_client/Mobile/Common/ConfigSystem/ConfigPBProtocol.h"
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"
#include "imkit/Vossa/source/VossaInt.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "platform/AppPaths.h"

namespace corvane::av {

namespace avcontext_detail {

constexpr const char* kSource = "client/av_context_impl";
constexpr const char* kModule = "Client";
constexpr int kLogTrace = 1;
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;

// The crash-report log that every AV log line is copied to.
constexpr const char* kCrashLogTag = "avsdk";
constexpr int kCrashLevelTrace = 3;
constexpr int kCrashLevelOther = 1;

constexpr const char* kServerEnvironment = "Unknown";
// What the configuration protocol packs the request into.
constexpr uint32_t kConfigRequestBytes = 256;

// The paths cleared at every start, and reported at every stop, in order.
constexpr uint32_t kClearedPaths[] = {
    kAVTimePathStartContext,        kAVTimePathDownloadWebAVParam,        kAVTimePathEnterRoom,
    kAVTimePathSendFirstAudioPkg,   kAVTimePathRecvFirstAudioPkg,         kAVTimePathSendFirstCameraVideoPkg,
    kAVTimePathRecvFirstCameraVideoPkg, kAVTimePathRecvFirstCameraVideoFrame, kAVTimePathExitRoom,
    kAVTimePathStopContext,         kAVTimePathSemiAutoRecvFirstCameraVideoFrame, kAVTimePathInitDevice,
    kAVTimePathUninitDevice,
};
constexpr uint32_t kReportedPaths[] = {
    kAVTimePathInitDevice,          kAVTimePathUninitDevice,              kAVTimePathStartContext,
    kAVTimePathDownloadWebAVParam,  kAVTimePathEnterRoom,                 kAVTimePathSendFirstAudioPkg,
    kAVTimePathRecvFirstAudioPkg,   kAVTimePathSendFirstCameraVideoPkg,   kAVTimePathRecvFirstCameraVideoPkg,
    kAVTimePathRecvFirstCameraVideoFrame, kAVTimePathExitRoom,            kAVTimePathStopContext,
    kAVTimePathSemiAutoRecvFirstCameraVideoFrame,
};
constexpr uint32_t kPointStartContextEnd = 201;
constexpr uint32_t kPointDownloadEnd = 301;
constexpr uint32_t kPointStopContextEnd = 1101;

// Copies every written AV log line to the IM kit's crash-report log.
int ForwardLogLine(const char* line, int level) {
  if (!line) return 0;
  VossaInt::sharedInstance().logFennix(level == kLogTrace ? kCrashLevelTrace : kCrashLevelOther,
                                       kCrashLogTag, line);
  return 0;
}

const char* Text(const std::string& s) { return s.c_str(); }

}  // namespace avcontext_detail

namespace acd = avcontext_detail;

#define AVCONTEXT_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, acd::kModule, acd::kSource, __LINE__, function, __VA_ARGS__)

// --- construction and destruction ---------------------------------------------

AVContextImpl::AVContextImpl(const Config& config)
    : update_delegate_(new AVRemoteConfig::UpdateCallbackDelegate<AVContextImpl>(
          this, &AVContextImpl::OnConfigUpdateComplete)),
      cache_delegate_(std::make_unique<AVLocalConfig::DelegateFor<AVContextImpl>>(
          this, &AVContextImpl::OnCacheRead, &AVContextImpl::OnCacheWritten)),
      config_(config),
      session_sink_mgr_(new CAVGSessionSinkMgr()),
      session_sink_(new CAVGSessionSink<AVContextImpl>(this)),
      quality_reporter_(new CAVGQualityStatisticsReporter<AVContextImpl>(this)),
      enter_room_callback_(new AVMulti::App::CEnterRoomCallback<AVContextImpl>(this)),
      channel_init_callback_(new InitCallbackImpl<AVContextImpl>(this, &AVContextImpl::OnChannelInitComplete)),
      config_request_callback_(new MultiVideoCsCmdCallbackImpl<AVContextImpl>(
          this, &AVContextImpl::OnConfigRequestSuccess, nullptr)),
      app_logic_holder_(new CRefPtrHolder<CScopePtr<IAVMultiAppLogic>, IAVMultiAppLogic*>()) {
  // The log writer: the level from the log configuration, the folder and
  // the switches from the IM kit. The writer is made first, so that a log
  // configuration that does not read can say why.
  LogWriter* writer = LogWriter::GetInstance();
  log_config_.Read();
  log_config_.Write();
  writer->SetLogLevel(log_config_.GetLevel());
  ZELManager& im = ZELManager::sharedInstance();
  const std::string log_path = im.getLogPath();
  writer->SetLogParam(im.getLogLevel() != 0, im.getIsLogPrintEnabled(), log_path.c_str(), &acd::ForwardLogLine);

  AVCONTEXT_LOG(acd::kLogTrace, "AVContextImpl", "SDK Version = %s(%u).", acd::Text(GetSDKVersionString()),
                GetSDKVersionCode());
  AVCONTEXT_LOG(acd::kLogTrace, "AVContextImpl", "Server Environment Type = %s.", acd::kServerEnvironment);
  AVCONTEXT_LOG(acd::kLogTrace, "AVContextImpl",
                "CreateContext. sdk_app_id = %d, account_type = %s, app_id_at3rd = %s, identifier = %s.",
                static_cast<int>(config_.sdk_app_id), acd::Text(config_.account_type),
                acd::Text(config_.app_id_at3rd), acd::Text(config_.identifier));

  CreateAVMultiAppInfo(&app_info_);
  app_info_->SetSdkAppId(config_.sdk_app_id);
  app_info_->SetSdkVersion(GetSDKVersionCode());
  OpenApp::ICustomInfo* custom_info = nullptr;
  if (OpenApp::CreateCustomInfo(&custom_info)) {
    custom_info->SetIdentifier(config_.identifier);
    app_info_->SetCustomInfo(custom_info);
    custom_info->Release();
  }

  control_config_ = new AVControlConfig(config_);

  session_sink_->Hook_AudioLogic_OnDeviceStart(&AVContextImpl::OnAudioDeviceStart);
  session_sink_->Hook_AudioLogic_OnDeviceStop(&AVContextImpl::OnAudioDeviceStop);
  session_sink_->Hook_RoomLogic_OnRecvQosPush(&AVContextImpl::OnRecvQosPush);
  session_sink_mgr_->AddSink(session_sink_);
  quality_reporter_->Hook_OnReport(&AVContextImpl::OnQualityReport);
  AVGQualityStatistics::GetInstance()->SetReporter(quality_reporter_);
  enter_room_callback_->Hook_OnCompelete(&AVContextImpl::AppEnterRoomCompelete);
  GetMainThreadHelp()->Init();
  auto* app_logic = new CAVMultiAppLogic(app_info_);
  app_logic_holder_->SetPtr(app_logic);
  app_logic->Release();
}

IAVMultiAppLogic* AVContextImpl::GetAppLogic() const {
  IAVMultiAppLogic* app_logic = nullptr;
  if (!app_logic_holder_->GetPtr(app_logic)) return nullptr;
  return app_logic;
}

void AVContextImpl::SetAppLogicForTesting(IAVMultiAppLogic* app_logic) { app_logic_holder_->SetPtr(app_logic); }

AVContextImpl::~AVContextImpl() {
  InvalidateClosures();
  destroying_.store(true);
  corvane::av::ViewListOperImpl::DestroyInstanceFor(this);
  // The control configuration goes first: its destructor waits for its
  // task thread, so a cache read or write it runs for this context has
  // ended before anything below goes.
  update_delegate_->Clear();
  cache_delegate_->Clear();
  control_config_->Release();
  control_config_ = nullptr;

  // The two-second report stops taking lines (rooms of this context are
  // gone); the time records start over.
  TwoSecondReport::GetInstance()->SaveData();
  AVTimeRecord::DestroyInstance();
  AVTimeConsumingStatistics::DestroyInstance();
  AVCONTEXT_LOG(acd::kLogTrace, "~AVContextImpl", "AVContextImpl::~AVContextImpl");
  LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
  LogWriter::Destroy();

  channel_init_callback_->ClearHost();
  channel_init_callback_->Release();
  config_request_callback_->ClearHost();
  config_request_callback_->Release();
  update_delegate_->Release();
  app_logic_holder_->SetPtr(nullptr);
  app_logic_holder_->Release();
  enter_room_callback_->ClearHost();
  enter_room_callback_->Release();
  quality_reporter_->ClearHost();
  AVGQualityStatistics::GetInstance()->SetReporter(nullptr);
  quality_reporter_->Release();
  delete av_room_multi_;
  av_room_multi_ = nullptr;
  app_info_->Release();
  session_sink_->ClearHost();
  session_sink_mgr_->RemoveSink(session_sink_);
  session_sink_->Release();
  // The audio control takes its taps off the engine, which goes with the
  // session.
  delete audio_ctrl_;
  audio_ctrl_ = nullptr;
  if (session_) session_->Release();
  session_sink_mgr_->Release();
  delete audio_device_mgr_;
  delete video_device_mgr_;
  delete video_ctrl_;
}

// --- start ---------------------------------------------------------------------

int AVContextImpl::StartContext(StartCompleteCallback callback, void* custom_data) {
  AVTimeConsumingStatistics* statistics = AVTimeConsumingStatistics::GetInstance();
  for (uint32_t path : acd::kClearedPaths) statistics->Clear(path);
  AVTimePathStart(kAVTimePathStartContext);
  AVCONTEXT_LOG(acd::kLogTrace, "StartContext", "******StartContext. start_complete_callback = %p, custom_data = %p.",
                reinterpret_cast<void*>(callback), custom_data);
  AVCONTEXT_LOG(acd::kLogTrace, "StartContext", "Platform: iOS.");
  if (!callback) {
    AVCONTEXT_LOG(acd::kLogError, "StartContext", "******ERROR. StartContext failed. start_complete_callback == NULL.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  if (context_state_ == CONTEXT_STATE_STOPPING) {
    AVCONTEXT_LOG(acd::kLogError, "StartContext", "******ERROR. StartContext failed. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  if (context_state_ == CONTEXT_STATE_STARTED) {
    AVCONTEXT_LOG(acd::kLogError, "StartContext", "******ERROR. StartContext failed. AV_ERR_HAS_IN_THE_STATE.");
    return AV_ERR_HAS_IN_THE_STATE;
  }
  if (context_state_ == CONTEXT_STATE_STARTING) {
    AVCONTEXT_LOG(acd::kLogError, "StartContext", "******ERROR. StartContext failed. AV_ERR_REPEATED_OPERATION.");
    return AV_ERR_REPEATED_OPERATION;
  }
  context_state_ = CONTEXT_STATE_STARTING;
  // The first request for the proxy makes this thread the AV kit's main
  // thread.
  HVXBase::UILoopProxy* proxy = HVXBase::GetUILoopProxy();
  AVCONTEXT_LOG(acd::kLogTrace, "StartContext", "THREAD. Create Main Thread. Main Thread Id = %u.",
                static_cast<unsigned>(proxy->MainThreadId()));
  start_callback_ = callback;
  start_custom_data_ = custom_data;

  // A session left by a start that failed is used again.
  if (!session_) {
    CAVGSDK::GetInstance()->CreateSession(nullptr, &session_);
    if (session_) session_->Create(session_sink_mgr_);
  }
  if (!audio_ctrl_) audio_ctrl_ = new AVAudioCtrlImpl(this);
  if (!video_ctrl_) video_ctrl_ = new AVVideoCtrlImpl(this, app_info_);
  channel_ready_ = false;

  if (control_config_->IsUpdated() == 0) control_config_->AsyncRead(cache_delegate_.get());
  channel_->Init(channel_init_callback_);
  AVCONTEXT_LOG(acd::kLogTrace, "StartContext", "******StartContexting...");
  return AV_OK;
}

void AVContextImpl::OnChannelInitComplete(int32_t code, const std::string& text) {
  AVCONTEXT_LOG(acd::kLogTrace, "OnChannelInitComplete", "OnChannelInitComplete. errCode=%d, desc=%s",
                static_cast<int>(code), acd::Text(text));
  if (code != 0) {
    OnStartContextComplete(code);
    return;
  }
  const uint64_t tiny_id = channel_->GetTinyId();
  app_info_->SetTinyId(tiny_id);
  IAVAppCustomInfo* custom_info = nullptr;
  if (app_info_->GetCustomInfo(&custom_info)) {
    const auto* info = static_cast<OpenApp::ICustomInfo*>(custom_info);
    CAVIdentifierMap::GetInstance()->Add({{tiny_id, info->GetIdentifier()}});
    custom_info->Release();
  }
  tag_bi_stru16 data_dir;
  const std::string data_dir_text = app_info_->GetDataDir();
  if (!data_dir_text.empty()) data_dir = data_dir_text.c_str();
  AVGAPI_SetSDKEnv(app_info_->GetTinyId(), app_info_->GetTerminalType(), app_info_->GetSdkVersion(), data_dir);
  channel_ready_ = true;
  SendConfigRequest();
  if (control_config_->IsUpdated() == 1) OnStartContextComplete(AV_OK);
}

void AVContextImpl::SendConfigRequest() {
  CAVDeviceInfo* device = CAVDeviceInfo::GetInstance();
  tagConfigClientInfo info;
  info.strAccount = config_.app_id_at3rd;
  info.uDeviceCode = static_cast<uint32_t>(device->GetDeviceType());
  info.uExtra = static_cast<uint32_t>(device->GetExtraValue());
  info.strSysVersion = device->GetOsVersion();
  info.strDeviceName = device->GetModelName();
  info.uHardware1 = static_cast<uint32_t>(device->GetHardwareValue1());
  info.uHardware2 = static_cast<uint32_t>(device->GetHardwareValue2());
  info.uHardware3 = static_cast<uint32_t>(device->GetHardwareValue3());
  info.strAppVersion = device->GetAppVersion();
  ConfigPBProtocol* protocol = ConfigPBProtocol::Instance();
  protocol->SetClientInfo(CAVIdentifierMap::GetInstance()->GetTinyIdByIdentifier(config_.identifier), info);
  unsigned char request[acd::kConfigRequestBytes] = {};
  uint32_t size = sizeof request;
  const int result = protocol->BuildRequest(request, &size);
  AVCONTEXT_LOG(acd::kLogDetail, "OnChannelInitComplete", "GetConfigRequest iResult: %d, bufSize: %u", result,
                static_cast<unsigned>(size));
  if (result != 0 || size == 0) return;
  CBIBuffer body;
  body.SetData(request, size);
  channel_->MultiVideoConfigRequest(body, config_request_callback_);
}

void AVContextImpl::OnConfigRequestSuccess(int32_t, const CBIBuffer& body) {
  AVCONTEXT_LOG(acd::kLogDetail, "OnConfigRequestSuccess", "OnConfigRequestSuccess. size = %u",
                static_cast<unsigned>(body.GetSize()));
  ConfigPBProtocol::Instance()->OnResponse(body.GetNativeBuf(), body.GetSize());
}

void AVContextImpl::OnCacheRead(bool ok) {
  if (ok) {
    AVCONTEXT_LOG(acd::kLogDetail, "OnReadComplete", "control_config_ OnReadComplete");
  } else {
    AVCONTEXT_LOG(acd::kLogDetail, "OnReadError", "control_config_ OnReadError");
  }
  if (destroying_.load()) return;
  AVTimePathStart(kAVTimePathDownloadWebAVParam);
  control_config_->Update(update_delegate_);
}

void AVContextImpl::OnConfigUpdateComplete(int32_t code) {
  if (code == 0) {
    AVTimePathStamp(kAVTimePathDownloadWebAVParam, acd::kPointDownloadEnd);
    AVCONTEXT_LOG(acd::kLogDetail, "OnConfigUpdateComplete", "control_config_ OnUpdateComplete");
    if (channel_ready_) OnStartContextComplete(AV_OK);
    control_config_->AsyncWrite(cache_delegate_.get());
    return;
  }
  AVCONTEXT_LOG(acd::kLogDetail, "OnConfigUpdateComplete", "control_config_ OnUpdateError");
  if (channel_ready_) OnStartContextComplete(AV_OK);
}

void AVContextImpl::OnCacheWritten(bool ok) {
  if (ok) {
    AVCONTEXT_LOG(acd::kLogDetail, "OnWriteComplete", "control_config_ OnWriteComplete");
  } else {
    AVCONTEXT_LOG(acd::kLogDetail, "OnWriteError", "control_config_ OnWriteError");
  }
}

void AVContextImpl::OnStartContextComplete(int32_t code) {
  if (!HVXBase::IsMainThread()) {
    HVXBase::GetUILoopProxy()->PostTask(
        HVX_FROM_HERE(acd::kSource),
        HVXBase::Bind(&AVContextImpl::OnStartContextComplete, HVXBase::Unretained(this), code));
    return;
  }
  AVCONTEXT_LOG(acd::kLogTrace, "OnStartContextComplete", "******OnStartContextComplete. ret_code = %d.",
                static_cast<int>(code));
  if (code != AV_OK) {
    context_state_ = CONTEXT_STATE_STOPPED;
    AVCONTEXT_LOG(acd::kLogError, "OnStartContextComplete", "ERROR. StartContext failed.");
  } else {
    context_state_ = CONTEXT_STATE_STARTED;
    AVTimePathStamp(kAVTimePathStartContext, acd::kPointStartContextEnd);
  }
  StartCompleteCallback callback = start_callback_;
  void* custom_data = start_custom_data_;
  start_callback_ = nullptr;
  start_custom_data_ = nullptr;
  if (!callback) return;
  if (code == AV_OK) {
    AVCONTEXT_LOG(acd::kLogTrace, "OnStartContextComplete", "******StartContext OK.");
  } else {
    AVCONTEXT_LOG(acd::kLogError, "OnStartContextComplete", "******ERROR. StartContext failed. ret_code = %d.",
                  static_cast<int>(code));
  }
  callback(code, custom_data);
}

// --- stop ----------------------------------------------------------------------

int AVContextImpl::StopContext(StopCompleteCallback callback, void* custom_data) {
  AVTimePathStart(kAVTimePathStopContext);
  AVCONTEXT_LOG(acd::kLogTrace, "StopContext", "******StopContext. close_complete_callback = %p, custom_data = %p.",
                reinterpret_cast<void*>(callback), custom_data);
  if (!HVXBase::IsMainThread()) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext",
                  "ERROR. AV_ERR_NOT_IN_MAIN_THREAD. Current Thread Id = %llu, Main Thread Id = %llu.",
                  static_cast<unsigned long long>(xpthread_selfid()),
                  static_cast<unsigned long long>(HVXBase::GetUILoopProxy()->MainThreadId()));
    return AV_ERR_NOT_IN_MAIN_THREAD;
  }
  if (!callback) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext", "******ERROR. StopContext failed. close_complete_callback == NULL.");
    return AV_ERR_INVALID_ARGUMENT;
  }
  if (room_state_ != ROOM_STATE_NONE) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext",
                  "******ERROR. StopContext failed. AV_ERR_ROOM_NOT_EXITED. room_state_ = %d.",
                  static_cast<int>(room_state_));
    return AV_ERR_ROOM_NOT_EXITED;
  }
  if (context_state_ == CONTEXT_STATE_STOPPING) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext", "******ERROR. StopContext failed. AV_ERR_REPEATED_OPERATION.");
    return AV_ERR_REPEATED_OPERATION;
  }
  if (context_state_ == CONTEXT_STATE_STARTING) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext", "******ERROR. StopContext failed. AV_ERR_EXCLUSIVE_OPERATION.");
    return AV_ERR_EXCLUSIVE_OPERATION;
  }
  if (context_state_ == CONTEXT_STATE_STOPPED) {
    AVCONTEXT_LOG(acd::kLogError, "StopContext", "******ERROR. StopContext failed. AV_ERR_HAS_IN_THE_STATE.");
    return AV_ERR_HAS_IN_THE_STATE;
  }
  context_state_ = CONTEXT_STATE_STOPPING;
  stop_callback_ = callback;
  stop_custom_data_ = custom_data;
  AVCONTEXT_LOG(acd::kLogTrace, "StopContext", "******StopContexting...");
  // Always on a later turn, never inside this call.
  HVXBase::GetUILoopProxy()->PostTask(HVX_FROM_HERE(acd::kSource),
                                      HVXBase::Bind(&AVContextImpl::OnStopContextComplete, HVXBase::Unretained(this)));
  return AV_OK;
}

void AVContextImpl::OnStopContextComplete() {
  AVCONTEXT_LOG(acd::kLogTrace, "OnStopContextComplete", "******OnStopContextComplete.");
  delete audio_ctrl_;
  audio_ctrl_ = nullptr;
  delete video_ctrl_;
  video_ctrl_ = nullptr;
  if (session_) {
    session_->Release();
    session_ = nullptr;
  }
  CAVIdentifierMap::GetInstance()->Clear();
  context_state_ = CONTEXT_STATE_STOPPED;
  channel_ready_ = false;
  AVTimePathStamp(kAVTimePathStopContext, acd::kPointStopContextEnd);
  AVTimeConsumingStatistics* statistics = AVTimeConsumingStatistics::GetInstance();
  for (uint32_t path : acd::kReportedPaths) {
    AVTimeConsuming sum;
    AVTimeConsuming average;
    statistics->CalcAllTimeConsuming(&sum, &average, path);
  }
  StopCompleteCallback callback = stop_callback_;
  void* custom_data = stop_custom_data_;
  stop_callback_ = nullptr;
  stop_custom_data_ = nullptr;
  if (!callback) return;
  AVCONTEXT_LOG(acd::kLogTrace, "OnStopContextComplete", "******StopContext OK.");
  callback(custom_data);
}

// --- accessors -----------------------------------------------------------------

AVRoom* AVContextImpl::GetRoom() {
  if (context_state_ != CONTEXT_STATE_STARTED) {
    AVCONTEXT_LOG(acd::kLogError, "GetRoom", "AV_ERR_CONTEXT_NOT_EXIST.");
    return nullptr;
  }
  if (!av_room_multi_) {
    AVCONTEXT_LOG(acd::kLogError, "GetRoom", "ERROR. GetRoom failed. av_room_multi_ = %p.",
                  static_cast<void*>(av_room_multi_));
  }
  return av_room_multi_;
}

AVAudioCtrl* AVContextImpl::GetAudioCtrl() {
  if (context_state_ != CONTEXT_STATE_STARTED) {
    AVCONTEXT_LOG(acd::kLogError, "GetAudioCtrl", "AV_ERR_CONTEXT_NOT_EXIST.");
    return nullptr;
  }
  if (!audio_ctrl_) audio_ctrl_ = new AVAudioCtrlImpl(this);
  return audio_ctrl_;
}

AVVideoCtrl* AVContextImpl::GetVideoCtrl() {
  if (context_state_ != CONTEXT_STATE_STARTED) {
    AVCONTEXT_LOG(acd::kLogError, "GetVideoCtrl", "AV_ERR_CONTEXT_NOT_EXIST.");
    return nullptr;
  }
  if (!video_ctrl_) video_ctrl_ = new AVVideoCtrlImpl(this, app_info_);
  return video_ctrl_;
}

AVDeviceMgr* AVContextImpl::GetAudioDeviceMgr() {
  if (room_state_ != ROOM_STATE_ENTERED) {
    AVCONTEXT_LOG(acd::kLogError, "GetAudioDeviceMgr", "AV_ERR_ROOM_NOT_EXIST.");
    return nullptr;
  }
  return GetAudioDeviceMgrInternal();
}

AVDeviceMgr* AVContextImpl::GetVideoDeviceMgr() {
  if (room_state_ != ROOM_STATE_ENTERED) {
    AVCONTEXT_LOG(acd::kLogError, "GetVideoDeviceMgr", "AV_ERR_ROOM_NOT_EXIST.");
    return nullptr;
  }
  return GetVideoDeviceMgrInternal();
}

AVAudioDeviceMgrImpl* AVContextImpl::GetAudioDeviceMgrInternal() {
  if (context_state_ != CONTEXT_STATE_STARTED) return nullptr;
  if (!audio_device_mgr_) audio_device_mgr_ = new AVAudioDeviceMgrImpl(this, app_info_);
  return audio_device_mgr_;
}

AVVideoDeviceMgrImpl* AVContextImpl::GetVideoDeviceMgrInternal() {
  if (context_state_ != CONTEXT_STATE_STARTED) return nullptr;
  if (!video_device_mgr_) video_device_mgr_ = new AVVideoDeviceMgrImpl(this, app_info_);
  return video_device_mgr_;
}

int32_t AVContextImpl::RoomNetTypeOf(int32_t net_type) {
  switch (net_type) {
    case kNetTypeWifi:
      return 1;
    case kNetType3G:
      return 10;
    case kNetType2G:
      return 5;
    case kNetType4G:
      return 12;
    default:
      return 0;
  }
}

void AVContextImpl::InitNetType(int32_t net_type) {
  AVCONTEXT_LOG(acd::kLogDetail, "InitNetType", "InitNetType, netType = %d.", static_cast<int>(net_type));
  const int32_t room_net_type = RoomNetTypeOf(net_type);
  AVCONTEXT_LOG(acd::kLogDetail, "InitNetType", "SetNetType: avgNettype = %d", static_cast<int>(room_net_type));
  CNetTrafficStatistics::Instance()->SetNetType(room_net_type);
}

void AVContextImpl::GetWorkingDirectory(char* buffer, uint32_t* length) {
  static const std::string directory = plat::AppPaths::documents() + "/";
  if (!buffer || !length || *length < directory.size()) return;
  std::memcpy(buffer, directory.data(), directory.size());
  *length = static_cast<uint32_t>(directory.size());
}

}  // namespace corvane::av
