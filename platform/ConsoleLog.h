// ConsoleLog: the system's plain console log line, as the phone writes it
// for the application: a time stamp (the device's local time and offset),
// the process name with process and thread ids, and the message ("2026-01-01 08:00:00.123456+0800
// tavolen[4242:4243] message"). Lines go to standard error unless the host
// or a test installs another sink. Thread-safe: lines never interleave and
// reach the sink one at a time, in the order they were written. Process-wide;
// owned by the platform layer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ConsoleLog {
 public:
  // Receives each whole line (without a line break) and its bare message.
  using Sink = std::function<void(std::string_view line, std::string_view message)>;

  static void log(std::string_view message);
  static void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // Installs a sink (an empty one restores standard error) and answers the
  // one it replaces. A line written from inside a sink goes to standard
  // error.
  static Sink setSink(Sink sink);

  // The line that log() writes for `message` now.
  static std::string formatLine(std::string_view message);

  // Captures every line written during its scope (tests), then puts the
  // previous sink back.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    std::vector<std::string> messages() const;
    bool contains(std::string_view message) const;
    void clear();

   private:
    struct State;
    std::shared_ptr<State> state_;
    Sink previous_;
  };
};

}  // namespace plat
