// corvane::av::AVAccompanyDeviceImpl: the accompaniment source
// ("\audio\accompany"). It keeps its source (player path, media file path,
// source type) and refuses to play: every Enable that passes its checks
// answers 1006 (1 for a selection of source types other than 1 and 2), its
// volumes are 0 and setting one changes nothing.
#pragma once

#include <string>

#include "avkit/client/AVDevice.h"

namespace corvane::av {

class AVAccompanyDeviceImpl : public AVAudioDeviceImpl<AVAccompanyDevice, false> {
 public:
  AVAccompanyDeviceImpl(AVContextImpl* context, const AVDevice::Info& info);

  uint32_t GetVolume() override;
  void SetVolume(uint32_t volume) override;
  uint32_t GetDynamicVolume() override;
  void SetSource(const std::string& player_path, const std::string& media_file_path, int32_t source_type) override;
  int32_t GetSourceType() override { return source_type_; }
  std::string GetPlayerPath() override { return player_path_; }
  std::string GetMediaFilePath() override { return media_file_path_; }
  int32_t Enable(bool is_select) override;

 private:
  int32_t source_type_ = 0;
  std::string player_path_;
  std::string media_file_path_;
};

}  // namespace corvane::av
