// CHttpResponseReader: reads one HTTP/1.1 response off the bytes a
// connection delivers: the head (at most 10240 bytes, up to its blank
// line), its status code, the framing headers, and the body, plain (with a
// length or up to the close) or chunked, into the response writer. The
// HTTP client decides what a status means; this reader only reads. One per
// client, on the client's task thread; logs under module "xphttp" with the
// request id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "avkit/XPlatform/xputil/xpstring.h"

class CHttpChunker;
class CHttpCookieJar;
class HttpResponseDataWriter;

class CHttpResponseReader {
 public:
  // The receive buffer: the largest head, and the largest read of a body.
  static constexpr uint32_t kBufferSize = 10240;

  enum Step { kWaiting, kHeadDone, kFailed };
  // Results of WriteBody.
  enum Body { kBodyMore, kBodyComplete, kBodyBadChunks, kBodyWriteFailed };

  explicit CHttpResponseReader(uint64_t requestId);
  ~CHttpResponseReader();
  CHttpResponseReader(const CHttpResponseReader&) = delete;
  CHttpResponseReader& operator=(const CHttpResponseReader&) = delete;

  void SetRequestId(uint64_t requestId) { m_requestId = requestId; }
  // Forgets the response: head, status, framing, buffer and decoder.
  void Reset();

  // Where the next read goes and how much room it has (0: full).
  char* ReadArea(uint32_t* outRoom);
  // Bytes in the buffer.
  uint32_t Buffered() const { return m_fill; }
  // Takes `n` bytes read into the read area. Until the head is complete:
  // kWaiting for more, kHeadDone once the head is stored and its status
  // read (the bytes after it wait in TakeBody), kFailed for a head that
  // does not fit the buffer or has no status (logged). With `gbk` the head
  // is read as GBK. After the head every call answers kHeadDone and the
  // bytes are body.
  Step Received(uint32_t n, bool gbk);
  bool HeadComplete() const { return m_headDone; }
  // Hands out the body bytes waiting in the buffer and empties it; false
  // when there are none.
  bool TakeBody(const char** outData, uint32_t* outLength);

  const std::string& Head() const { return m_head; }
  uint32_t StatusCode() const { return m_status; }
  bool QueryInfo(const char* name, std::string* out, bool trim) const;

  // Reads the framing of a response whose body is kept: chunked with or
  // without a trailer, else the content length (a Content-Range total
  // above it wins unless `post`). A body already in the writer that the
  // response does not continue (no Content-Range) is emptied, unless
  // `post`. Every Set-Cookie value goes to the jar with `url`.
  void AnalyseHeaders(bool post, HttpResponseDataWriter* writer, CHttpCookieJar* jar,
                      const char* url);
  bool Chunked() const { return m_chunked; }
  bool WithTrailer() const { return m_withTrailer; }
  uint32_t ContentLength() const { return m_contentLength; }
  // The head named a Content-Length of 0 (the body is empty), not chunked.
  bool EmptyByLength() const { return !m_chunked && m_hasLength && m_contentLength == 0; }
  // No length and not chunked: the body ends with the connection.
  bool EndsWithClose() const { return !m_chunked && !m_hasLength; }

  // Writes body bytes: through the decoder when chunked, else at most up
  // to the content length. Complete once the last chunk (and trailer) came
  // or the writer holds the content length.
  Body WriteBody(const char* data, uint32_t length, HttpResponseDataWriter* writer);
  // The trailer the decoder collected; false when none.
  bool GetTrailer(xp::strutf16& out) const;
  void AppendToHead(const std::string& text) { m_head += text; }

 private:
  uint64_t m_requestId;
  char m_buffer[kBufferSize + 1] = {};
  uint32_t m_fill = 0;
  uint32_t m_bodyFrom = 0;
  bool m_headDone = false;
  std::string m_head;
  uint32_t m_status = 0;
  bool m_chunked = false;
  bool m_withTrailer = false;
  bool m_hasLength = false;
  uint32_t m_contentLength = 0;
  std::unique_ptr<CHttpChunker> m_chunker;
};
