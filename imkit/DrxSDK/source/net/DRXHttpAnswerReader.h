// DRXHttpAnswerReader: reads the HTTP link's answers out of the bytes a
// connection receives: an HTTP head checked line by line (the status line
// "HTTP/1.1 200", a "Server:" of at least two characters, a positive
// "Content-Length:" when there is one; every line at most 2048 bytes), then
// one SSO frame read by its own 4-byte big-endian length (4 to 2048000),
// after which the next answer starts with a head again. Bytes may come in
// any pieces. Owned by one DRXHttpConnect, which keeps the bytes and acts on
// the outcome; it touches no socket.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class DRXHttpAnswerReader {
 public:
  static constexpr size_t kMaxHeadLine = 2048;
  static constexpr uint32_t kMaxFrameLength = 2048000;

  enum class Step {
    kMore,         // every byte taken, the answer not whole yet
    kFrame,        // one frame is whole; the reader waits for the next head
    kIllegalHead,  // the head broke a rule (error() says which)
    kBadLength,    // the frame's length is outside 4..2048000 (badLength())
    kNoMemory,     // the frame's buffer could not be had
  };

  // `connId` only names the connection in log lines.
  explicit DRXHttpAnswerReader(int32_t connId) : connId_(connId) {}

  // Takes bytes of `data` from `*pos` on, moving `*pos` past them, until
  // the data ends, a frame is whole (moved to `*frame`, length prefix
  // included) or the answer is refused. After a refusal the reader must be
  // Reset before it reads again.
  Step Read(std::string_view data, size_t* pos, std::string* frame);
  void Reset();

  // The head bytes read so far (for the log of a refused head).
  const std::string& headSoFar() const { return headSoFar_; }
  const char* error() const { return error_; }
  uint32_t badLength() const { return badLength_; }
  bool readingHead() const { return readingHead_; }

  // Every head line is logged while this is on (process-wide).
  static void SetPrintHeadLines(bool on);
  static bool PrintHeadLines();

 private:
  Step ReadHead(std::string_view data, size_t* pos);
  bool HeadLine(const std::string& raw);
  Step ReadBody(std::string_view data, size_t* pos, std::string* frame);

  const int32_t connId_;
  const char* error_ = "";
  uint32_t badLength_ = 0;
  // The head.
  bool readingHead_ = true;
  bool statusChecked_ = false;
  bool statusSeen_ = false;
  std::string line_;
  std::string headSoFar_;
  // The frame.
  bool readingLength_ = true;
  std::string frame_;
  uint32_t frameLength_ = 0;
};
