// YorLogger: the access layer's file logger. Two channels, "sdk" (every
// line the access layer and the transport framework write) and "app" (only
// collected by the log upload), each a base path and a period: a line goes
// to the file named by the base path, a point and the local-time stamp of
// the start of its period ("sdk.log.16-05-04_13:00:00" for an hour).
// Each write opens, appends and closes its file, so a file that cannot be
// written loses only that line. Process-wide; the proxy configures both
// channels once and writes in order from its serial queue "log".
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class YorLogger {
 public:
  enum Channel { kSdk = 0, kApp = 1 };
  static constexpr int64_t kDefaultPeriod = 3600;
  // "%y-%m-%d_%H:%M:%S" is 17 characters; a file name of a channel is its
  // base name, a point and a stamp.
  static constexpr size_t kStampLength = 17;

  static YorLogger& sharedInstance();

  // A period of 0 or less is the default hour.
  void configure(Channel channel, const std::string& basePath, int64_t periodSeconds);
  std::string basePath(Channel channel) const;
  int64_t period(Channel channel) const;

  // Appends `text` to the file of the period that holds `unixTime`; false
  // when nothing was written (empty text, no stamp, open, write or close
  // failed).
  bool write(Channel channel, int64_t unixTime, const std::string& text) const;
  // The file a line of that time goes to ("" without a base path).
  std::string fileFor(Channel channel, int64_t unixTime) const;

  // "[time][LEVEL]" then "[tag]" when there is one, the text and a line
  // feed; the time is `unixTime` as local time.
  static std::string buildLine(int32_t level, const std::string& tag, const std::string& text,
                               int64_t unixTime);
  static const char* levelName(int32_t level);
  // Local time as "%y-%m-%d_%H:%M:%S"; "" when it cannot be formatted.
  static std::string stamp(int64_t unixTime);
  // `t` rounded down to a multiple of `period` (also for times before 1970).
  static int64_t periodStart(int64_t t, int64_t period);

 private:
  YorLogger();
  struct ChannelState {
    std::string basePath;
    int64_t period = kDefaultPeriod;
  };
  mutable std::mutex mutex_;
  ChannelState channels_[2];
};
