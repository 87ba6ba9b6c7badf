// The HTTP exchange of CXPHttpClient, on the client's own task thread:
// cutting the URL, connecting or reusing the connection, the request head
// and body, the response, and the decisions on completion, redirect and
// retry with the client's two timers.
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "avkit/XPlatform/xputil/CXPHttpClient.h"
#include "avkit/XPlatform/xputil/HttpCookieJar.h"
#include "avkit/XPlatform/xputil/HttpDataReader.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/HttpUrl.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xpnet.h"

namespace xphttpexchange_detail {

constexpr const char* kModule = "xphttp";
constexpr const char* kDefaultAccept = "Accept: */*\r\n";
constexpr const char* kDefaultUserAgent =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n";
constexpr const char* kDefaultPragma = "Pragma: no-cache\r\n";

std::atomic<uint64_t>& requestCounter() {
  static std::atomic<uint64_t> counter{0};
  return counter;
}

}  // namespace xphttpexchange_detail

void CXPHttpClient::resetRequest() {
  m_host.clear();
  m_hosts.clear();
  m_port = 80;
  m_method.clear();
  m_url.clear();
  m_target.clear();
  m_ifModifiedSince.clear();
  m_retryTimes = 0;
  m_redirTimes = 0;
  m_multipart = false;
  m_post = false;
  m_callerHead = false;
  m_reader.reset();
  m_writer.reset();
  m_rqHead.clear();
  m_headSent = 0;
  m_closing.clear();
  m_closingSent = 0;
  m_response.Reset();
  m_response.SetRequestId(m_id.load());
  m_cookieJar->SetRequestId(m_id.load());
  m_completed = false;
  m_reused = false;
  m_proxyInUse = false;
  m_noProxy = false;
  m_nextProgressMs = 0;
}

bool CXPHttpClient::crackUrlText(const std::string& url) {
  using xphttpexchange_detail::kModule;
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "HttpDownload IsWithUnsafeChar URL[%s]",
                url.c_str());
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] CrackUrl [%s]", logId(), url.c_str());
  m_url = url;
  // The client speaks plain HTTP only: an encrypted URL would go out in
  // the clear.
  if (XPHttpIsEncryptedScheme(url)) return false;
  tagHttpUrlParts parts;
  if (!XPHttpCrackUrl(url, &parts)) return false;
  m_host = parts.host;
  m_port = parts.port;
  m_target = parts.target;
  m_hosts.assign(1, xp::strutf8(m_host.c_str(), static_cast<uint32_t>(m_host.size())));
  return true;
}

bool CXPHttpClient::crackUrl(const tagHttpRequestParam& param) {
  if (param.hosts.empty() || param.rawHead) {
    if (!crackUrlText(param.url)) return false;
    if (param.rawHead) m_hosts = param.hosts;
    return true;
  }
  const std::string target = param.url.empty() ? "/" : param.url;
  uint32_t port = 0;
  if (!xp_strtoul(param.portText.c_str(), &port) || port == 0 || port > 65535) return false;
  m_host.assign(param.hosts.front().c_str(), param.hosts.front().length());
  m_url = "http://" + m_host + ":" + param.portText + target;
  m_port = static_cast<uint16_t>(port);
  m_target = target;
  m_hosts = param.hosts;
  return true;
}

void CXPHttpClient::Request(const tagHttpRequestParam& param) {
  using xphttpexchange_detail::kModule;
  if (!m_bRunning.load()) return;
  if (m_id.load() == 0) m_id.store(++xphttpexchange_detail::requestCounter());
  KillTimer(kStopTaskTimer);
  xplog_print(XPLOG_DEBUG, kModule, __LINE__, "Id[%llu] Request [%s]....", logId(),
              param.url.c_str());
  resetRequest();
  m_multipart = param.multipart;
  if (!crackUrl(param)) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error CrackUrl [%s] Fail", logId(),
                param.url.c_str());
    return NotifyComplete(HTTP_COMPLETE_BAD_URL);
  }

  m_writer = std::make_unique<HttpResponseDataWriter>(m_id.load());
  const bool toFile = !param.downloadFile.empty();
  if (!m_writer->Open(toFile, toFile ? param.downloadFile.c_str() : nullptr)) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error DataWriter open file fail",
                logId());
    return NotifyComplete(HTTP_COMPLETE_WRITE_FAILED);
  }
  if (toFile && m_writer->GetLength() > 0 && !m_resume && !param.resume && !m_writer->Reset()) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error DataWriter SetLength0 fail",
                logId());
    return NotifyComplete(HTTP_COMPLETE_WRITE_FAILED);
  }

  const tagXPSystemTime& t = param.ifModifiedSince;
  if (param.hasIfModifiedSince && t.month >= 1 && t.month <= 12 && t.dayOfWeek <= 6) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    xp::strutf8 day, year, clock, line;
    day.format("%02d", t.day);
    year.format("%d", t.year);
    clock.format("%02d:%02d:%02d", t.hour, t.minute, t.second);
    line.format("If-Modified-Since: %s, %s %s %s %s GMT\r\n", kDays[t.dayOfWeek], day.c_str(),
                kMonths[t.month - 1], year.c_str(), clock.c_str());
    m_ifModifiedSince.assign(line.c_str(), line.length());
  }

  m_post = param.post;
  m_method = m_post ? "POST" : "GET";
  m_callerHead = param.rawHead;
  if (m_callerHead) m_rqHead = param.head;
  if (!param.uploadFile.empty()) {
    m_reader = std::make_unique<CDataReader>(m_id.load());
    if (!m_reader->SetFileName(param.uploadFile.c_str())) {
      xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error DataReader File Open fail",
                  logId());
      return NotifyComplete(HTTP_COMPLETE_BAD_URL);
    }
    if (m_reader->GetLength() == 0) {
      xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error DataReader Length = 0", logId());
      return NotifyComplete(HTTP_COMPLETE_BAD_URL);
    }
    if (param.bodyOffset > 0) {
      // Advanced in pieces the reader can count.
      uint64_t left = param.bodyOffset;
      while (left > 0) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(left, 0x7FFFFFFF));
        if (!m_reader->Advance(step)) {
          xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Error DataReader Length = 0",
                      logId());
          return NotifyComplete(HTTP_COMPLETE_BAD_URL);
        }
        left -= step;
      }
    }
  } else if (!param.body.empty()) {
    m_reader = std::make_unique<CDataReader>(m_id.load());
    m_reader->SetData(param.body.data(), static_cast<uint32_t>(param.body.size()));
  }

  reportConnecting();
  if (CanReuseSocket()) {
    m_reused = true;
    reportConnected();
    SendRequest();
    return;
  }
  Connect();
}

bool CXPHttpClient::CanReuseSocket() {
  using xphttpexchange_detail::kModule;
  if (!m_socket) {
    xplog_print(XPLOG_DEBUG, kModule, __LINE__, "Id[%llu] m_pSocket is NUll, can NOT reuse tcp",
                logId());
    return false;
  }
  if (m_sockIP.empty()) {
    xplog_print(XPLOG_DEBUG, kModule, __LINE__, "Id[%llu] m_strsockIP is NUll, can NOT reuse tcp",
                logId());
    return false;
  }
  if (m_sockPort != m_port) {
    xplog_print(XPLOG_DEBUG, kModule, __LINE__,
                "Id[%llu] m_wsockPort[%d] != Request port[%d], can NOT reuse tcp", logId(),
                m_sockPort, m_port);
    // An idle connection this request does not use would report its close
    // into the new exchange.
    dropSocket();
    return false;
  }
  const xp::strutf8 ip(m_sockIP.c_str(), static_cast<uint32_t>(m_sockIP.size()));
  if (std::find(m_hosts.begin(), m_hosts.end(), ip) == m_hosts.end()) {
    xplog_print(XPLOG_DEBUG, kModule, __LINE__,
                "Id[%llu] m_strsockIP[%s] is not in request list, can NOT reuse tcp", logId(),
                m_sockIP.c_str());
    dropSocket();
    return false;
  }
  return true;
}

void CXPHttpClient::Connect() {
  dropSocket();
  m_connector.reset();
  m_proxyInUse = m_useProxy && !m_noProxy;
  m_connector = std::make_unique<CHttpTCPConnector>(m_id.load(), m_proxyInUse);
  m_connector->SetSink(this);
  m_connector->SetBindAddr(m_bindAddr.c_str(), m_bindPort);
  if (!m_connector->Connect(m_hosts, m_port, m_connectTimeoutMs))
    return NotifyComplete(HTTP_COMPLETE_NO_CONNECTION);
  m_sockIP = m_host;
  m_sockPort = m_port;
}

void CXPHttpClient::OnConnect(bool success, int descriptor) {
  using xphttpexchange_detail::kModule;
  if (!m_bRunning.load() || m_completed) {
    if (success && descriptor >= 0) xpsocket_close(descriptor);
    return;
  }
  if (!success) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Connect Fail [%s]", logId(),
                m_url.c_str());
    return RetryConnect(true);
  }
  reportConnected();
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] Connect [%s] socket[%d] <<<<>>>> Success ",
              logId(), m_url.c_str(), descriptor);
  m_sockIP = m_host;
  m_sockPort = m_port;
  m_socket.reset(XPCreateTCPSocket());
  m_socket->SetSink(this);
  m_socket->Attach(descriptor);
  setRecvBufSize();
  m_reused = false;
  SendRequest();
}

void CXPHttpClient::setRecvBufSize() {
  static constexpr int kSizes[] = {131072, 102400, 81920, 71680, 61440, 51200,
                                   40960,  30720,  20480, 10240, 8192};
  int current = 0;
  m_socket->GetRecvBufSize(&current);
  for (int size : kSizes) {
    if (size <= current) break;
    m_socket->SetRecvBufSize(size);
    int now = 0;
    if (m_socket->GetRecvBufSize(&now) && now == size) {
      current = size;
      break;
    }
  }
  m_socket->GetRecvBufSize(&current);
  xplog_print(XPLOG_NOTICE, xphttpexchange_detail::kModule, __LINE__,
              "Id[%llu] SetSocketRecvBufSize [%d]", logId(), current);
}

void CXPHttpClient::dropSocket() {
  m_socket.reset();
  m_sockIP.clear();
  m_sockPort = 0;
}

void CXPHttpClient::restartDataTimer() { SetTimer(m_dataTimeoutMs, kDataTimer, true); }

bool CXPHttpClient::buildRqHead() {
  using xphttpexchange_detail::kModule;
  auto overrideOr = [this](const char* lowerName, const char* fallback) {
    const auto it = m_headerOverrides.find(lowerName);
    if (it == m_headerOverrides.end()) return std::string(fallback);
    std::string line = it->second;
    m_headerOverrides.erase(it);
    return line;
  };
  std::string head = m_method + " " + m_target + " HTTP/1.1\r\n";
  head += overrideOr("accept", xphttpexchange_detail::kDefaultAccept);
  head += "Connection:Keep-Alive\r\n";
  head += m_extraHeaders;
  head += overrideOr("user-agent", xphttpexchange_detail::kDefaultUserAgent);
  head += m_port == 80 ? "Host: " + m_host + "\r\n"
                       : "Host: " + m_host + ":" + std::to_string(m_port) + "\r\n";
  head += overrideOr("pragma", xphttpexchange_detail::kDefaultPragma);
  head += m_ifModifiedSince;
  xp::strutf8 line;
  if (!m_post && m_writer && m_writer->GetLength() > 0) {
    line.format("Range: bytes=%u-\r\n", static_cast<uint32_t>(m_writer->GetLength()));
    xplog_print(XPLOG_DEBUG, kModule, __LINE__, "httprequst Range: bytes=%u-\r\n",
                static_cast<uint32_t>(m_writer->GetLength()));
    head += line.c_str();
  } else if (m_post && m_reader && m_reader->GetPosition() > 0) {
    line.format("Range: bytes=%llu-\r\n",
                static_cast<unsigned long long>(m_reader->GetPosition()));
    xplog_print(XPLOG_DEBUG, kModule, __LINE__, "httprequst Post Range: bytes=%llu-\r\n",
                static_cast<unsigned long long>(m_reader->GetPosition()));
    head += line.c_str();
  }
  xp::strutf8 cookie;
  if (m_useCookie && m_cookieJar->GetCookie(m_url.c_str(), cookie) && !cookie.empty())
    head += std::string("Cookie: ") + cookie.c_str() + "\r\n";
  const uint64_t bodyLeft = m_reader ? m_reader->GetLength() - m_reader->GetPosition() : 0;
  std::string form;
  if (m_multipart) {
    line.format("Content-Length: %u\r\n",
                static_cast<uint32_t>(bodyLeft + m_formData.size() + m_boundary.size() + 10));
    head += line.c_str();
    head += "Content-Type: multipart/form-data; boundary=" + m_boundary + "\r\n\r\n";
    form = m_formData;
    m_closing = "\r\n--" + m_boundary + "--\r\n\r\n";
  } else {
    if (bodyLeft > 0) {
      line.format("Content-Length: %u\r\n", static_cast<uint32_t>(bodyLeft));
      head += line.c_str();
    }
    head += "\r\n";
  }
  if (m_gbk) head = XPHttpToGbk(head);
  m_rqHead = head + form;
  xplog_print(XPLOG_DEBUG, kModule, __LINE__, "Id[%llu] BuildRqHead strRqHead[%s]", logId(),
              m_rqHead.c_str());
  return !m_rqHead.empty();
}

void CXPHttpClient::SendRequest() {
  m_headSent = 0;
  m_closingSent = 0;
  m_closing.clear();
  if (!m_callerHead && !buildRqHead()) {
    xplog_print(XPLOG_WARNING, xphttpexchange_detail::kModule, __LINE__,
                "Id[%llu] BuildRqHead failed or strRqHead[%u] == 0", logId(),
                static_cast<uint32_t>(m_rqHead.size()));
    return NotifyComplete(HTTP_COMPLETE_FAILED);
  }
  if (m_post && m_reader) reportDownloadStart(m_reader->GetPosition(), m_reader->GetLength());
  continueSending();
}

void CXPHttpClient::continueSending() {
  if (!m_socket) return;
  bool sent = false;
  while (m_headSent < m_rqHead.size()) {
    const int n = m_socket->Send(m_rqHead.data() + m_headSent,
                                 static_cast<int>(m_rqHead.size() - m_headSent));
    if (n <= 0) break;
    m_headSent += static_cast<uint32_t>(n);
    sent = true;
  }
  bool blocked = m_headSent < m_rqHead.size();
  while (!blocked && m_reader && !m_reader->IsComplete()) {
    const char* piece = nullptr;
    uint32_t length = 0;
    if (!m_reader->NextPiece(&piece, &length)) return NotifyComplete(HTTP_COMPLETE_FAILED);
    const int n = m_socket->Send(piece, static_cast<int>(length));
    if (n <= 0) {
      blocked = true;
      break;
    }
    m_reader->Advance(static_cast<uint32_t>(n));
    sent = true;
    if (m_post) reportProgress(m_reader->IsComplete());
  }
  while (!blocked && m_closingSent < m_closing.size()) {
    const int n = m_socket->Send(m_closing.data() + m_closingSent,
                                 static_cast<int>(m_closing.size() - m_closingSent));
    if (n <= 0) {
      blocked = true;
      break;
    }
    m_closingSent += static_cast<uint32_t>(n);
    sent = true;
  }
  if (blocked) m_socket->Select(XPSOCK_READ | XPSOCK_WRITE, false);
  else m_socket->Select(XPSOCK_WRITE, true);
  if (sent) restartDataTimer();
}

void CXPHttpClient::OnSend(CXPITCPSocket* socket) {
  if (socket != m_socket.get() || !m_bRunning.load() || m_completed) return;
  continueSending();
}

void CXPHttpClient::OnRecv(CXPITCPSocket* socket) {
  if (socket != m_socket.get()) return;
  uint32_t room = 0;
  char* area = m_response.ReadArea(&room);
  if (!m_bRunning.load() || m_completed) {
    // Nothing is asked on an idle connection: what comes is dropped.
    char sink[1024];
    socket->Recv(sink, sizeof sink);
    return;
  }
  int n = 0;
  if (room > 0) {
    const int waiting = socket->GetRecvableLen();
    const int want = waiting > 0 ? std::min<int>(waiting, static_cast<int>(room)) : static_cast<int>(room);
    n = socket->Recv(area, want);
    if (n <= 0) return;
    restartDataTimer();
  }
  if (!m_response.HeadComplete()) {
    const CHttpResponseReader::Step step = m_response.Received(static_cast<uint32_t>(n), m_gbk);
    if (step == CHttpResponseReader::kWaiting) return;
    if (step == CHttpResponseReader::kFailed) return NotifyComplete(HTTP_COMPLETE_FAILED);
    return handleHead();
  }
  m_response.Received(static_cast<uint32_t>(n), m_gbk);
  const char* data = nullptr;
  uint32_t length = 0;
  if (m_response.TakeBody(&data, &length)) handleBody(data, length);
}

void CXPHttpClient::handleHead() {
  using xphttpexchange_detail::kModule;
  const uint32_t status = m_response.StatusCode();
  switch (status) {
    case 200:
    case 206:
    case 500:
      break;
    case 301:
    case 302:
    case 303:
    case 307:
      if (!takeRedirect()) return NotifyComplete(HTTP_COMPLETE_NOT_FOUND);
      m_retryTimes = 0;
      ++m_redirTimes;
      return redirect();
    case 304:
      return NotifyComplete(HTTP_COMPLETE_NOT_MODIFIED);
    case 401:
    case 402:
      return NotifyComplete(HTTP_COMPLETE_DENIED);
    case 404:
      return NotifyComplete(HTTP_COMPLETE_NOT_FOUND);
    case 503:
      return NotifyComplete(HTTP_COMPLETE_UNAVAILABLE);
    case 416:
      if (m_retryTimes < m_maxTries) {
        xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] Set Recv File 0 Length", logId());
        if (m_writer) m_writer->Reset();
        m_retryTimes = m_maxTries > 0 ? m_maxTries - 1 : 0;
        reportReConnect();
        return RetryConnect(false);
      }
      return NotifyComplete(HTTP_COMPLETE_FAILED);
    default:
      return NotifyComplete(HTTP_COMPLETE_FAILED);
  }
  m_response.AnalyseHeaders(m_post, m_writer.get(), m_useCookie ? m_cookieJar.get() : nullptr,
                            m_url.c_str());
  if (!m_post && m_writer)
    reportDownloadStart(m_writer->GetLength(), m_response.ContentLength());
  if (m_response.EmptyByLength()) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__,
                "Id[%llu] strResponseHead !bChunked Content-Length=0,Complete", logId());
    return NotifyComplete(HTTP_COMPLETE_OK);
  }
  const char* data = nullptr;
  uint32_t length = 0;
  if (m_response.TakeBody(&data, &length)) return handleBody(data, length);
  // A body with a length that the writer already holds whole.
  if (m_response.WriteBody(nullptr, 0, m_writer.get()) == CHttpResponseReader::kBodyComplete &&
      !m_response.EndsWithClose())
    NotifyComplete(HTTP_COMPLETE_OK);
}

void CXPHttpClient::handleBody(const char* data, uint32_t length) {
  switch (m_response.WriteBody(data, length, m_writer.get())) {
    case CHttpResponseReader::kBodyMore:
      if (!m_post) reportProgress(false);
      return;
    case CHttpResponseReader::kBodyComplete:
      if (!m_post) reportProgress(true);
      return NotifyComplete(HTTP_COMPLETE_OK);
    case CHttpResponseReader::kBodyBadChunks:
      return NotifyComplete(HTTP_COMPLETE_FAILED);
    case CHttpResponseReader::kBodyWriteFailed:
      return NotifyComplete(HTTP_COMPLETE_WRITE_FAILED);
  }
}

bool CXPHttpClient::takeRedirect() {
  using xphttpexchange_detail::kModule;
  std::string location;
  if (!m_response.QueryInfo("Location", &location, true) || location.empty()) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] Get Location Fail [%s]", logId(),
                m_url.c_str());
    return false;
  }
  std::string next;
  if (!XPHttpResolveLocation(m_url, location, &next)) return false;
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] Redirection URL[%s]-->URL[%s]", logId(),
              m_url.c_str(), next.c_str());
  if (next == m_url) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Redirection URL[%s]-->URL[%s]", logId(),
                m_url.c_str(), next.c_str());
    return false;
  }
  m_url = next;
  return true;
}

void CXPHttpClient::redirect() {
  using xphttpexchange_detail::kModule;
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] notify OnRedirected...", logId());
  xp::strutf8 url(m_url.c_str(), static_cast<uint32_t>(m_url.size()));
  if (m_sinkHandlesRedirect) {
    if (m_sink) m_sink->OnRedirected(this, url);
    m_url.assign(url.c_str(), url.length());
  } else {
    reportRedirected(url);
  }
  ReConnect();
}

void CXPHttpClient::ReConnect() {
  using xphttpexchange_detail::kModule;
  KillTimer(kDataTimer);
  dropSocket();
  if (m_redirTimes > kMaxRedirects) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] m_oRequestInfo.m_nRedirTimes[%d] > [%d],FAIL",
                logId(), static_cast<int>(m_redirTimes), static_cast<int>(kMaxRedirects));
    return NotifyComplete(HTTP_COMPLETE_FAILED);
  }
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] ReConnect,m_nRetryTimes[%d] URL[%s]",
              logId(), static_cast<int>(m_retryTimes), m_url.c_str());
  m_response.Reset();
  m_hosts.clear();
  if (m_reader) m_reader->Rewind();
  if (m_writer && m_writer->IsMemory()) m_writer->Reset();
  const std::string url = m_url;
  if (!crackUrlText(url)) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] CrackUrl[%s] Fail", logId(), url.c_str());
    return NotifyComplete(HTTP_COMPLETE_FAILED);
  }
  Connect();
}

void CXPHttpClient::RetryConnect(bool proxyFallbackAllowed) {
  using xphttpexchange_detail::kModule;
  KillTimer(kDataTimer);
  dropSocket();
  if (proxyFallbackAllowed && m_proxyInUse) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] RetryConnect had used proxy, try no proxy",
                logId());
    m_proxyInUse = false;
    m_noProxy = true;
  } else if (++m_retryTimes >= m_maxTries) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__,
                "Id[%llu] m_oRequestInfo.m_nRetryTimes[%d] <= [%d],FAIL", logId(),
                static_cast<int>(m_retryTimes), static_cast<int>(m_maxTries));
    return NotifyComplete(HTTP_COMPLETE_NO_CONNECTION);
  }
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] RetryConnect URL[%s]", logId(),
              m_url.c_str());
  m_response.Reset();
  if (m_reader) m_reader->Rewind();
  // A memory body is never resumed: the next response starts it afresh.
  if (m_writer && m_writer->IsMemory()) m_writer->Reset();
  Connect();
}

void CXPHttpClient::OnClose(CXPITCPSocket* socket) {
  using xphttpexchange_detail::kModule;
  if (socket != m_socket.get()) return;
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] OnClose dwTmpRecvCurPos[%u]", logId(),
              m_response.Buffered());
  KillTimer(kStopTaskTimer);
  dropSocket();
  if (!m_bRunning.load() || m_completed) {
    SetTimer(kStopAfterFailureMs, kStopTaskTimer, true);
    return;
  }
  const bool headBytes = m_response.HeadComplete() || m_response.Buffered() > 0;
  if (!m_reused || headBytes) {
    const uint32_t status = m_response.StatusCode();
    if (status != 200 && status != 206) return NotifyComplete(HTTP_COMPLETE_DENIED);
    if (m_response.EndsWithClose()) {
      if (!m_post) reportProgress(true);
      return NotifyComplete(HTTP_COMPLETE_OK);
    }
  }
  reportReConnect();
  RetryConnect(false);
}

void CXPHttpClient::OnTimer(uint32_t timerId) {
  using xphttpexchange_detail::kModule;
  if (timerId == kDataTimer) {
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "Id[%llu] Data Receive Time Out [%u]s!", logId(),
                m_dataTimeoutMs / 1000);
    if (!m_bRunning.load() || m_completed) return;
    // Silence is no end of a body, with or without a length: a cut
    // download must not count as complete. Only the peer's close ends a
    // body that has no length.
    reportReConnect();
    return RetryConnect(false);
  }
  if (timerId == kStopTaskTimer) {
    xplog_print(XPLOG_DEBUG, kModule, __LINE__, "Id[%llu] Timer of stop task timeout[%u]", logId(),
                timerId);
    KillTimer(kStopTaskTimer);
    return StopTask(false);
  }
  xplog_print(XPLOG_WARNING, kModule, __LINE__, "Id[%llu] Timer[%u] Out, but NOT be processed!",
              logId(), timerId);
}

void CXPHttpClient::NotifyComplete(uint32_t code) {
  using xphttpexchange_detail::kModule;
  if (m_writer) {
    m_writer->Flush();
    m_writer->Close();
  }
  ClearHeaders();
  ClearFormData();
  uint32_t stopAfter = kStopAfterSuccessMs;
  if (code > HTTP_COMPLETE_NOT_MODIFIED) {
    dropSocket();
    xplog_print(XPLOG_ERROR, kModule, __LINE__,
                "Id[%llu] $$$$$$$$$$$$$$$$$$$$$$ Fail NotifyComplete nError[%d]", logId(),
                static_cast<int>(code));
    stopAfter = kStopAfterFailureMs;
  } else {
    xp::strutf16 trailer;
    if (m_response.Chunked() && m_response.WithTrailer() && m_response.GetTrailer(trailer)) {
      const xp::strutf8 text(trailer);
      xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] strTrailer[%s]", logId(), text.c_str());
      m_response.AppendToHead(std::string(text.c_str(), text.length()));
    }
    xplog_print(XPLOG_DEBUG, kModule, __LINE__,
                "Id[%llu] Success NotifyComplete nRetCode[%d] Connection bClose[%d]", logId(),
                static_cast<int>(code), 0);
  }
  m_completed = true;
  SetTimer(stopAfter, kStopTaskTimer, true);
  KillTimer(kDataTimer);
  reportComplete(code);
}
