// The group-video access messages the report coders fill (the audio and
// video report states the newer hello carries, their channel, encoder and
// decoder entries) and the room-fields message the room reader takes:
// their fields are known by number but they have no wire form yet, so a
// present one fails to serialise and a received one fails to parse.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/GroupVideoPending.h"

namespace corvane::im::groupvideo::access {

// Scalar fields by number (set, read, present).
class NumberedAccessMessage : public PendingAccessMessage {
 public:
  explicit NumberedAccessMessage(const char* name) : PendingAccessMessage(name) {}
  void Clear() override { m_fields.clear(); }
  void set_field(uint32_t number, uint64_t value) { m_fields[number] = value; }
  bool has_field(uint32_t number) const { return m_fields.count(number) != 0; }
  uint64_t field(uint32_t number) const {
    auto it = m_fields.find(number);
    return it == m_fields.end() ? 0 : it->second;
  }
  size_t field_count() const { return m_fields.size(); }

 private:
  std::map<uint32_t, uint64_t> m_fields;
};

#define TAVOLEN_NUMBERED_ACCESS_MESSAGE(Name)                \
  class Name : public NumberedAccessMessage {                \
   public:                                                   \
    Name() : NumberedAccessMessage(#Name) {}                 \
  };

// ChannelInfo: 1 to 7 and 9 to 18 (u32). VideoEncState: 1 to 9 and 20.
// VideoDecState: 1 (u64), 2 to 19. RoomFields: 1 (u64), 2 and 3 (bytes).
TAVOLEN_NUMBERED_ACCESS_MESSAGE(ChannelInfo)
TAVOLEN_NUMBERED_ACCESS_MESSAGE(VideoEncState)
TAVOLEN_NUMBERED_ACCESS_MESSAGE(VideoDecState)
TAVOLEN_NUMBERED_ACCESS_MESSAGE(RoomFields)

// AudioReportState: 1 to 10, the channels at 11, then 12 and 13.
class AudioReportState : public NumberedAccessMessage {
 public:
  AudioReportState() : NumberedAccessMessage("AudioReportState") {}
  void Clear() override {
    NumberedAccessMessage::Clear();
    m_channels.clear();
  }
  ChannelInfo* add_channel_info() { return &m_channels.emplace_back(); }
  const std::deque<ChannelInfo>& channel_info() const { return m_channels; }

 private:
  std::deque<ChannelInfo> m_channels;
};

// VideoReportState: encoders at 1, decoders at 2, then 3 to 10.
class VideoReportState : public NumberedAccessMessage {
 public:
  VideoReportState() : NumberedAccessMessage("VideoReportState") {}
  void Clear() override {
    NumberedAccessMessage::Clear();
    m_enc.clear();
    m_dec.clear();
  }
  VideoEncState* add_enc_state() { return &m_enc.emplace_back(); }
  VideoDecState* add_dec_state() { return &m_dec.emplace_back(); }
  const std::deque<VideoEncState>& enc_state() const { return m_enc; }
  const std::deque<VideoDecState>& dec_state() const { return m_dec; }

 private:
  std::deque<VideoEncState> m_enc;
  std::deque<VideoDecState> m_dec;
};

}  // namespace corvane::im::groupvideo::access
