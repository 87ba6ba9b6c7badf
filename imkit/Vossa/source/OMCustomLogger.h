// OMCustomLogger: the one logger of the IM kit's public layer and its
// bridge. Lines are filtered by the manager's log level (unless the
// application installed its own log function), formatted, and written into
// the IM core's log, or to the system console when the kit runs without its
// IM part. It also carries the application's log function, through which
// the core's own lines reach the application. Any thread; process-wide.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The tag of every line of this kit.
inline constexpr const char* kVossaLogTag = "Vossa";

class OMCustomLogger {
 public:
  using ExtLogger = std::function<void(int level, const std::string& text)>;

  static OMCustomLogger& sharedInstance();

  // Levels: 1 error, 2 warning, 3 info, 4 debug. A null format writes
  // nothing.
  void log(int level, const std::string& tag, const char* file, const char* function,
           uint64_t line, const char* format, ...) __attribute__((format(printf, 7, 8)));
  // The same with the message already formatted.
  void logText(int level, const std::string& tag, const char* file, const char* function,
               uint64_t line, const std::string& message);
  // Hands a core line to the application's log function, when one is set.
  void callback(int level, const std::string& text);
  // Initialises the core logger (file prefix, level names, print switch)
  // while the IM part is enabled.
  void initLogger(const std::string& path, const std::string& level, const std::string& cbLevel,
                  bool isPrint);

  int32_t logLevel() const;
  void setLogLevel(int32_t level);
  ExtLogger extLogger() const;
  void setExtLogger(ExtLogger logger);

  void resetForTesting();

 private:
  OMCustomLogger() = default;

  mutable std::mutex mutex_;
  int32_t logLevel_ = 5;
  ExtLogger extLogger_;
};

// A line of the public layer, with its source position.
#define VOSSA_LOG(level, ...)                                                             \
  ::OMCustomLogger::sharedInstance().log((level), kVossaLogTag, __FILE__, __FUNCTION__, \
                                         __LINE__, __VA_ARGS__)
#define VOSSA_LOGE(...) VOSSA_LOG(1, __VA_ARGS__)
#define VOSSA_LOGW(...) VOSSA_LOG(2, __VA_ARGS__)
#define VOSSA_LOGI(...) VOSSA_LOG(3, __VA_ARGS__)
#define VOSSA_LOGD(...) VOSSA_LOG(4, __VA_ARGS__)
