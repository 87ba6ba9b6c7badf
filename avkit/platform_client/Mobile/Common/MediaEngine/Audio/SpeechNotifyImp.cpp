/*
 * Maps each known engine notification to one event of the current sink, called directly on the
 * notifying thread. Only channel activity passes data along, and voice activity is forwarded only
 * when its first argument is non-zero. A type without a case is dropped, yet still answers 0 like
 * a handled one.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/SpeechNotifyImp.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"

namespace speechnotify_detail {
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/Audio/SpeechNotifyImp";
}  // namespace speechnotify_detail

int32_t CSpeechNotifyImp::SpeechNotify(int32_t type, int32_t a, int32_t b) {
  IMediaEngineSink* sink = m_pSink.load();
  if (!sink) return -1;
  switch (type) {
    case SPENG_NOTIFY_CHANNEL_ACTIVITY: {
      // The casts to uint32_t stop sign extension: a = -1 and b = 1 give 0x1FFFFFFFF, while a
      // widened directly would fill the upper half with ones.
      uint64_t uin = static_cast<uint64_t>(static_cast<uint32_t>(a)) |
                     (static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32);
      LogWriter::Print(LogWriter::Instance(), 4, "unnamed", speechnotify_detail::kSource, __LINE__,
                       "SpeechNotify", "SpeechNotify SPENG_NOTIFY_CHANNEL_ACTIVITY event = %d uin = %llu",
                       type, static_cast<unsigned long long>(uin));
      // The pointer is to a local variable, so the sink must copy the id before it returns.
      sink->OnEvent(0, kMediaEventChannelActivity, 0, &uin);
      break;
    }
    case SPENG_NOTIFY_VOICE_ACTIVITY:
      LogWriter::Print(LogWriter::Instance(), 4, "unnamed", speechnotify_detail::kSource, __LINE__,
                       "SpeechNotify", "SpeechNotify SPENG_NOTIFY_VOICE_ACTIVITY event = %d", type);
      if (a != 0) sink->OnEvent(0, kMediaEventVoiceActivity, 0, nullptr);
      break;
    case SPENG_NOTIFY_RECORD_REFUSED:
      sink->OnEvent(0, kMediaEventAudioStateOff, 0, nullptr);
      break;
    case SPENG_NOTIFY_EVENT_1007:
      sink->OnEvent(0, kMediaEventAudioStateOn, 0, nullptr);
      break;
    case SPENG_NOTIFY_ENGINE_READY:
      sink->OnEvent(0, kMediaEventEngineReady, 0, nullptr);
      break;
    case SPENG_NOTIFY_ENGINE_STARTED:
      sink->OnEvent(0, kMediaEventEngineStarted, 0, nullptr);
      break;
    default:
      break;
  }
  return 0;
}
