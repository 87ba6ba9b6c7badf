// LiveRecorder: the process-wide recorder of a live class's events (chat,
// whiteboard frames and the like), written into the class's recording.
// No recording is ever running yet, so append keeps nothing. Tests put
// their own recorder in the shared place. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The record type of a whiteboard frame.
inline constexpr int kLiveRecordWhiteBoard = 6;

class LiveRecorder {
 public:
  virtual ~LiveRecorder() = default;

  // The installed recorder, else the process's own.
  static LiveRecorder& sharedInstance();
  // Installs `recorder` in the shared place (none: the process's own); the
  // caller keeps it alive while installed.
  static void setSharedInstanceForTesting(LiveRecorder* recorder);

  // Appends one record of `type` (1 to 8) with the bytes while a recording
  // runs with event collection on; `time` is not used (records are stamped
  // with the recorder's own time). Nothing is reported.
  virtual void append(int type, int64_t time, const uint8_t* data, size_t datalen);
};
