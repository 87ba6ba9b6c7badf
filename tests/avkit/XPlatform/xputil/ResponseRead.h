// Reads a response the way the HTTP client does, off bytes cut into given
// pieces, each read at most as large as the reader's room: the head, its
// status and framing (for 200, 206 and 500), then the body into a memory
// writer. For the tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/HttpResponseReader.h"

namespace responsetest {

struct ReadOutcome {
  bool failed = false;    // the head was refused
  bool headDone = false;
  uint32_t status = 0;
  std::string head;
  bool bodyKept = false;  // a status whose body is read
  bool complete = false;
  int bodyError = 0;      // a CHttpResponseReader::Body failure, or 0
  bool hasLength = false;
  uint32_t contentLength = 0;
  std::string data;
};

inline bool sameOutcome(const ReadOutcome& a, const ReadOutcome& b) {
  return a.failed == b.failed && a.headDone == b.headDone && a.status == b.status &&
         a.head == b.head && a.bodyKept == b.bodyKept && a.complete == b.complete &&
         a.bodyError == b.bodyError && a.contentLength == b.contentLength && a.data == b.data;
}

inline ReadOutcome readInPieces(const std::string& bytes, const std::vector<size_t>& cuts) {
  CHttpResponseReader reader(9);
  HttpResponseDataWriter writer(9);
  writer.Open(false, nullptr);
  ReadOutcome out;
  auto body = [&](const char* data, uint32_t length) {
    switch (reader.WriteBody(data, length, &writer)) {
      case CHttpResponseReader::kBodyMore:
        break;
      case CHttpResponseReader::kBodyComplete:
        out.complete = true;
        break;
      default:
        out.bodyError = 1;
        break;
    }
  };
  std::vector<size_t> bounds = cuts;
  bounds.push_back(bytes.size());
  size_t from = 0;
  for (size_t to : bounds) {
    while (from < to && !out.failed && !out.complete && out.bodyError == 0 &&
           !(out.headDone && !out.bodyKept)) {
      uint32_t room = 0;
      char* area = reader.ReadArea(&room);
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, to - from));
      std::memcpy(area, bytes.data() + from, n);
      from += n;
      const bool before = reader.HeadComplete();
      const CHttpResponseReader::Step step = reader.Received(n, false);
      if (step == CHttpResponseReader::kFailed) {
        out.failed = true;
        break;
      }
      if (step == CHttpResponseReader::kWaiting) continue;
      if (!before) {
        out.headDone = true;
        out.status = reader.StatusCode();
        out.head = reader.Head();
        const uint32_t s = out.status;
        out.bodyKept = s == 200 || s == 206 || s == 500;
        if (!out.bodyKept) break;
        reader.AnalyseHeaders(false, &writer, nullptr, "http://h/");
        out.contentLength = reader.ContentLength();
        out.hasLength = !reader.Chunked() && !reader.EndsWithClose();
        if (reader.EmptyByLength()) {
          out.complete = true;
          break;
        }
      }
      const char* data = nullptr;
      uint32_t length = 0;
      if (reader.TakeBody(&data, &length)) body(data, length);
    }
    from = std::max(from, to);
  }
  const char* data = nullptr;
  uint32_t length = 0;
  if (writer.GetData(&data, &length)) out.data.assign(data, length);
  return out;
}

}  // namespace responsetest
