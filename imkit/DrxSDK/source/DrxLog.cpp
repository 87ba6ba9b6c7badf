#include "imkit/DrxSDK/source/DrxLog.h"

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/ConsoleLog.h"
#include "platform/Text.h"

namespace {

constexpr int kDefaultThreshold = 5;
constexpr const char* kMethodTag = "METHOD";

struct LogState {
  std::mutex mutex;
  int threshold = kDefaultThreshold;
  std::shared_ptr<const DrxLogHook> hook;
};

LogState& State() {
  static LogState* state = new LogState();  // used while the process exits
  return *state;
}

// The source path below the framework root, without its extension:
// ".../imkit/DrxSDK/source/base/CDRXTimer.cpp" -> "DrxSDK/source/base/CDRXTimer".
std::string FrameworkPath(const char* file) {
  std::string_view path = file ? file : "";
  const size_t root = path.rfind("DrxSDK/");
  if (root != std::string_view::npos) path.remove_prefix(root);
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    path = path.substr(0, dot);
  }
  return std::string(path);
}

void Emit(int level, const char* tag, const char* file, const char* function, int line,
          const std::string& text) {
  std::shared_ptr<const DrxLogHook> hook;
  {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (level > state.threshold) return;
    hook = state.hook;
  }
  const std::string path = FrameworkPath(file);
  if (hook && *hook) {
    (*hook)(level, tag, path.c_str(), function, line, text);
    return;
  }
  // "tag-path:function:line-text", joined without another formatting pass.
  std::string message;
  message.reserve(path.size() + text.size() + 64);
  message.append(tag ? tag : "").append("-").append(path).append(":").append(function ? function : "");
  message.append(":").append(std::to_string(line)).append("-").append(text);
  plat::ConsoleLog::log(message);
}

}  // namespace

void DrxLog(int level, const char* tag, const char* file, const char* function, int line,
            const char* format, ...) {
  if (level > DrxLogThreshold()) return;
  va_list args;
  va_start(args, format);
  const std::string text = plat::text::vformat(format, args);
  va_end(args);
  Emit(level, tag, file, function, line, text);
}

void DrxSetLogHook(DrxLogHook hook, int threshold) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.hook = hook ? std::make_shared<const DrxLogHook>(std::move(hook)) : nullptr;
  state.threshold = threshold;
}

int DrxLogThreshold() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.threshold;
}

DrxMethodScope::DrxMethodScope(int level, const char* file, const char* function, int line,
                               std::string text)
    : level_(level), file_(file), function_(function), line_(line) {
  DrxLog(level_, kMethodTag, file_, function_, line_, "METHOD BEGIN! %s", text.c_str());
}

DrxMethodScope::~DrxMethodScope() {
  DrxLog(level_, kMethodTag, file_, function_, line_, "METHOD END!");
}
