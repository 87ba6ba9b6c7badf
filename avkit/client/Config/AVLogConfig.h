// corvane::av::AVLogConfig: the AV log writer's level threshold from the
// developer's file "av_log_config.xml" in the Documents folder
// (config/log/Level holds a level name). The context uses it once in its
// constructor: construct, Read, Write (so that a default file exists after
// the first run), GetLevel. Main thread only.
//
// The default configuration <config><log><Level>debug</Level></log></config>
// is one process-wide value; level names map to the threshold "interface"
// 1, "fault" 2, "audio" 3, "error" 4, "debug" 5, anything else 0 (letter
// case counts). A Level that reads as a number is no name: the threshold
// falls back to "debug" and the file keeps the number.
#pragma once

#include <string>

#include "avkit/client/Config/AVConfigValue.h"

namespace corvane::av {

// A configuration that is read and written synchronously.
class AVSimpleLocalConfig {
 public:
  virtual ~AVSimpleLocalConfig() = default;
  virtual bool Read() = 0;
  virtual bool Write() = 0;
};

inline constexpr int kAVLogLevelDebug = 5;
extern const char* const kAVLogConfigFileName;  // "av_log_config.xml"

class AVLogConfig : public AVSimpleLocalConfig {
 public:
  // An empty configuration; the first one made builds the default.
  AVLogConfig();

  // True when the file was read and holds a valid configuration (a map
  // whose "log" is a map), which then replaces the current one; false
  // otherwise (no file, not XML, nested too deep, invalid), leaving the
  // configuration as it was.
  bool Read() override;
  // Writes the configuration as compact XML under the root "config",
  // after replacing an invalid one with the default; true when the file
  // could be opened for writing.
  bool Write() override;
  // The threshold for the configured level name.
  int GetLevel() const;

  // The file: the Documents folder + "/" + kAVLogConfigFileName.
  static std::string FilePath();
  // The level table: the threshold of a level name.
  static int LevelOfName(const std::string& name);

 private:
  AVConfigValue m_config;
};

}  // namespace corvane::av
