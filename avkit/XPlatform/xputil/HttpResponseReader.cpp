#include "avkit/XPlatform/xputil/HttpResponseReader.h"

#include <algorithm>
#include <cstring>

#include "avkit/XPlatform/xputil/HttpChunker.h"
#include "avkit/XPlatform/xputil/HttpCookieJar.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/HttpUrl.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplog.h"

namespace {

constexpr const char* kReaderModule = "xphttp";

}  // namespace

CHttpResponseReader::CHttpResponseReader(uint64_t requestId) : m_requestId(requestId) {}

CHttpResponseReader::~CHttpResponseReader() = default;

void CHttpResponseReader::Reset() {
  m_fill = 0;
  m_bodyFrom = 0;
  m_headDone = false;
  m_head.clear();
  m_status = 0;
  m_chunked = false;
  m_withTrailer = false;
  m_hasLength = false;
  m_contentLength = 0;
  m_chunker.reset();
}

char* CHttpResponseReader::ReadArea(uint32_t* outRoom) {
  if (outRoom) *outRoom = kBufferSize - m_fill;
  return m_buffer + m_fill;
}

CHttpResponseReader::Step CHttpResponseReader::Received(uint32_t n, bool gbk) {
  const auto id = static_cast<unsigned long long>(m_requestId);
  m_fill = std::min(kBufferSize, m_fill + n);
  m_buffer[m_fill] = '\0';
  if (m_headDone) return kHeadDone;
  const char* end = nullptr;
  if (m_fill >= 4) {
    const std::string_view seen(m_buffer, m_fill);
    const size_t at = seen.find("\r\n\r\n");
    if (at != std::string_view::npos) end = m_buffer + at + 4;
  }
  if (end == nullptr) {
    if (m_fill < kBufferSize) return kWaiting;
    xplog_print(XPLOG_ERROR, kReaderModule, __LINE__,
                "Id[%llu] before [%u] not recv Head Complete,let it Error", id, kBufferSize);
    return kFailed;
  }
  const uint32_t headLength = static_cast<uint32_t>(end - m_buffer);
  if (gbk) {
    xp::strutf16 wide;
    xp::strutf8 utf8;
    if (xp_gbk2utf16(m_buffer, headLength, wide) && xp_utf162utf8(wide.c_str(), wide.length(), utf8))
      m_head.assign(utf8.c_str(), utf8.length());
  } else {
    m_head.assign(m_buffer, headLength);
  }
  m_headDone = true;
  m_bodyFrom = headLength;
  xplog_print(XPLOG_DEBUG, kReaderModule, __LINE__, "Id[%llu] AnalyseResp strRqHead[%s]", id,
              m_head.c_str());
  if (m_head.empty()) {
    xplog_print(XPLOG_ERROR, kReaderModule, __LINE__,
                "Id[%llu] strResponseHead Is Empty let is error", id);
    return kFailed;
  }
  bool noHttp = false;
  if (!XPHttpParseStatus(m_head, &m_status, &noHttp)) {
    const std::string line = m_head.substr(0, m_head.find_first_of("\r\n"));
    xplog_print(XPLOG_ERROR, kReaderModule, __LINE__,
                noHttp ? "Id[%llu] Error Analyse Code Head [%s] not find HTTP"
                       : "Id[%llu] Error Analyse Code Head [%s] not two space",
                id, line.c_str());
    return kFailed;
  }
  xplog_print(XPLOG_NOTICE, kReaderModule, __LINE__, "Id[%llu] dwResponseStatusCode[%u]", id,
              m_status);
  return kHeadDone;
}

bool CHttpResponseReader::TakeBody(const char** outData, uint32_t* outLength) {
  if (!m_headDone || m_fill <= m_bodyFrom) {
    if (m_headDone) m_fill = m_bodyFrom = 0;
    return false;
  }
  *outData = m_buffer + m_bodyFrom;
  *outLength = m_fill - m_bodyFrom;
  // The next read starts at the buffer's front; the caller writes these
  // bytes before reading again.
  m_fill = m_bodyFrom = 0;
  return true;
}

bool CHttpResponseReader::QueryInfo(const char* name, std::string* out, bool trim) const {
  return XPHttpQueryHeader(m_head, name, out, trim);
}

void CHttpResponseReader::AnalyseHeaders(bool post, HttpResponseDataWriter* writer,
                                         CHttpCookieJar* jar, const char* url) {
  const auto id = static_cast<unsigned long long>(m_requestId);
  std::string value;
  if (QueryInfo("Transfer-Encoding", &value, true)) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m_chunked = value == "chunked";
  }
  if (m_chunked) {
    m_contentLength = 0;
    std::string trailer;
    m_withTrailer = (QueryInfo("Trailer", &trailer, true) && !trailer.empty()) ||
                    (QueryInfo("Trailers", &trailer, true) && !trailer.empty());
    m_chunker = std::make_unique<CHttpChunker>(m_requestId);
    xplog_print(XPLOG_DEBUG, kReaderModule, __LINE__,
                "Id[%llu] the Content type is chunked bWithChunkTrailer[%d]", id,
                m_withTrailer ? 1 : 0);
  } else if (QueryInfo("Content-Length", &value, true)) {
    uint32_t length = 0;
    if (xp_strtoul(value.c_str(), &length)) {
      m_hasLength = true;
      m_contentLength = length;
    } else {
      xplog_print(XPLOG_NOTICE, kReaderModule, __LINE__,
                  "Id[%llu] QueryInfo Content-Length to %u FAIL Set Content-Length = 0", id, 0u);
      m_contentLength = 0;
    }
  }
  if (!post) {
    std::string range;
    if (QueryInfo("Content-Range", &range, true)) {
      const size_t slash = range.find('/');
      uint32_t total = 0;
      if (slash != std::string::npos && xp_strtoul(range.c_str() + slash + 1, &total) &&
          total > m_contentLength && !m_chunked) {
        xplog_print(XPLOG_NOTICE, kReaderModule, __LINE__,
                    "Id[%llu] Content-Length Change by Content-Range [%u]-->[%u]", id,
                    m_contentLength, total);
        m_contentLength = total;
        m_hasLength = true;
      }
    } else if (writer && writer->GetLength() > 0) {
      // The server sent the whole body, not the rest that was asked for.
      writer->Reset();
    }
  }
  xplog_print(XPLOG_DEBUG, kReaderModule, __LINE__, "Id[%llu] Content-Length[%u] bChunked[%d]", id,
              m_contentLength, m_chunked ? 1 : 0);
  if (jar) {
    size_t at = 0;
    static constexpr const char kSetCookie[] = "Set-Cookie:";
    while ((at = m_head.find(kSetCookie, at)) != std::string::npos) {
      at += sizeof(kSetCookie) - 1;
      const size_t end = m_head.find("\r\n", at);
      const std::string cookie = XPHttpTrim(m_head.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (!cookie.empty()) jar->SetRawCookie(url, cookie.c_str());
    }
  }
}

CHttpResponseReader::Body CHttpResponseReader::WriteBody(const char* data, uint32_t length,
                                                         HttpResponseDataWriter* writer) {
  if (writer == nullptr) return kBodyWriteFailed;
  if (m_chunked) {
    if (!m_chunker) m_chunker = std::make_unique<CHttpChunker>(m_requestId);
    bool complete = false;
    if (length > 0 && !m_chunker->Feed(m_withTrailer, data, length, writer, &complete))
      return kBodyBadChunks;
    return complete ? kBodyComplete : kBodyMore;
  }
  if (m_hasLength) {
    const uint64_t held = writer->GetLength();
    if (held >= m_contentLength) return kBodyComplete;
    const uint32_t take =
        static_cast<uint32_t>(std::min<uint64_t>(length, m_contentLength - held));
    if (take > 0 && !writer->Write(data, take)) {
      xplog_print(XPLOG_NOTICE, kReaderModule, __LINE__, "Id[%llu] Write Content Len[%u] FAIL",
                  static_cast<unsigned long long>(m_requestId), take);
      return kBodyWriteFailed;
    }
    return writer->GetLength() >= m_contentLength ? kBodyComplete : kBodyMore;
  }
  if (length > 0 && !writer->Write(data, length)) {
    xplog_print(XPLOG_NOTICE, kReaderModule, __LINE__, "Id[%llu] Write Content Len[%u] FAIL",
                static_cast<unsigned long long>(m_requestId), length);
    return kBodyWriteFailed;
  }
  return kBodyMore;
}

bool CHttpResponseReader::GetTrailer(xp::strutf16& out) const {
  return m_chunker && m_chunker->GetTrailer(out);
}
