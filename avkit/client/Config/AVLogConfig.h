// corvane::av::AVLogConfig: the AV log writer's level threshold from the
// developer's file "av_log_config.xml" in the Documents folder. The context
// reads it once in its constructor: construct, Read, Write, GetLevel.
//
// Until the log configuration is built this is its stand-in: there is no
// file, so Read and Write fail and GetLevel answers the default level
// "debug" (5).
#pragma once

namespace corvane::av {

// A configuration that is read and written synchronously.
class AVSimpleLocalConfig {
 public:
  virtual ~AVSimpleLocalConfig() = default;
  virtual bool Read() = 0;
  virtual bool Write() = 0;
};

inline constexpr int kAVLogLevelDebug = 5;

class AVLogConfig : public AVSimpleLocalConfig {
 public:
  bool Read() override;
  bool Write() override;
  // The log writer's threshold for the configured level name.
  int GetLevel() const;
};

}  // namespace corvane::av
