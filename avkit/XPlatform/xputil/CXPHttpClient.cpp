/*
 * Runs one HTTP request at a time on a CXPTaskIO thread of the client's own. The public calls
 * check their arguments, copy them into a tagHttpRequestParam and post it to Request on that
 * thread, so their result only tells whether the request was queued. m_bRunning is set at the
 * start and cleared by completion, Cancel or a failed post. Reports go to the owner task when one
 * was given, else straight to the sink. StartTask and StopTask manage the thread under m_taskLock,
 * and form fields must be added before the upload that sends them.
 */
#include "avkit/XPlatform/xputil/CXPHttpClient.h"

#include <algorithm>
#include <cstring>

#include "avkit/XPlatform/xputil/HttpCookieJar.h"
#include "avkit/XPlatform/xputil/HttpDataReader.h"
#include "avkit/XPlatform/xputil/HttpResponseDataWriter.h"
#include "avkit/XPlatform/xputil/HttpUrl.h"
#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplog.h"
#include "avkit/XPlatform/xputil/xptask.h"

namespace xphttpclient_detail {

constexpr const char* kModule = "xphttp";

std::string utf8Of(const xp::strutf16& text) {
  const xp::strutf8 converted(text);
  return std::string(converted.c_str(), converted.length());
}

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    // Only A to Z are changed, whatever the locale, so the bytes of UTF-8 text pass through
    // untouched.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

// The names whose default line a header replaces.
bool isOverridable(const std::string& lowerName) {
  return lowerName == "accept" || lowerName == "user-agent" || lowerName == "pragma";
}

struct RecordBase : xp_task_call_base {};

// The method is a template argument, so each posted method has a record type of its own.
template <auto Method>
struct Posted : xp_call_record<RecordBase, Method> {
  using xp_call_record<RecordBase, Method>::xp_call_record;
};

}  // namespace xphttpclient_detail

CXPHttpClient::CXPHttpClient(CXPTaskBase* ownerTask)
    : CXPTimer(1, nullptr),
      m_ownerTask(ownerTask),
      m_holder(new CScopeHolder<CXPHttpClient, false>(this)),
      m_cookieJar(std::make_unique<CHttpCookieJar>(0)),
      m_response(0) {
  // The reference keeps the owner task alive for the reports posted to it, until the destructor
  // gives it back.
  if (m_ownerTask) m_ownerTask->AddRef();
  xplock_init(&m_taskLock);
}

CXPHttpClient::~CXPHttpClient() {
  // The thread is stopped first, since the code running on it uses the members that are taken down
  // below.
  Cancel();
  ClearHeaders();
  ClearFormData();
  // Calls still queued for this client are refused from now on.
  m_holder->SetOwner(nullptr);
  // Released and not deleted: the holder is counted, so whoever still has a reference finds it
  // alive, now without an owner.
  m_holder->Release();
  m_socket.reset();
  m_connector.reset();
  // The timer base is detached from the task before the client's reference to that task goes.
  SetTask(nullptr);
  if (m_task) m_task->Release();
  if (m_retiredTask) m_retiredTask->Release();
  if (m_userObject) m_userObject->Release();
  if (m_ownerTask) m_ownerTask->Release();
  xplock_destroy(&m_taskLock);
}

CRefCount* CXPHttpClient::GetHolder() { return m_holder; }

void CXPHttpClient::SetTimeOut(uint32_t connectMs, uint32_t dataMs, uint32_t maxTries) {
  m_connectTimeoutMs = connectMs;
  m_dataTimeoutMs = dataMs;
  m_maxTries = maxTries;
}

void CXPHttpClient::SetBindAddr(const xp::strutf8& address, uint16_t port) {
  m_bindAddr = address;
  m_bindPort = port;
}

void CXPHttpClient::GetBindAddr(xp::strutf8& outAddress, uint16_t& outPort) {
  outAddress = m_bindAddr;
  outPort = m_bindPort;
}

void CXPHttpClient::SetUserObject(CRefCount* object) {
  // The new object gains its reference before the old one loses its own, so setting the same
  // object again cannot destroy it in between.
  if (object) object->AddRef();
  CRefCount* old = m_userObject;
  m_userObject = object;
  if (old) old->Release();
}

void CXPHttpClient::GetUserObject(CRefCount** out) {
  if (!out) return;
  *out = m_userObject;
  // The caller receives a reference of its own and has to release it. When no object is set, it
  // gets null and owes nothing.
  if (m_userObject) m_userObject->AddRef();
}

void CXPHttpClient::GetUserData(void** out) {
  if (out) *out = m_userData;
}

void CXPHttpClient::AddRawHeader(const xp::strutf16& line) {
  // The line is neither trimmed nor checked, and the line end is added here. A line that brought
  // its own would leave an empty line, which ends an HTTP head.
  m_extraHeaders += xphttpclient_detail::utf8Of(line) + "\r\n";
}

bool CXPHttpClient::AddHeader(const xp::strutf8& name, const xp::strutf8& value) {
  const std::string n = XPHttpTrim(std::string(name.c_str(), name.length()));
  const std::string v = XPHttpTrim(std::string(value.c_str(), value.length()));
  if (n.empty() || v.empty()) return false;
  const std::string lower = xphttpclient_detail::lowerAscii(n);
  if (xphttpclient_detail::isOverridable(lower)) m_headerOverrides[lower] = n + ": " + v + "\r\n";
  else m_extraHeaders += n + ":" + v + "\r\n";
  return true;
}

bool CXPHttpClient::AddHeaderNumber(const xp::strutf8& name, uint32_t number) {
  xp::strutf8 text;
  text.format("%u", number);
  return AddHeader(name, text);
}

void CXPHttpClient::ClearHeaders() {
  m_headerOverrides.clear();
  m_extraHeaders.clear();
}

// The boundary is made once and kept until ClearFormData, because every part in m_formData has to
// carry the same one.
void CXPHttpClient::ensureBoundary() {
  if (!m_boundary.empty()) return;
  static constexpr char kChars[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The cast keeps the remainder from going negative. 62 leaves out the zero that ends kChars, so
  // the index runs from 0 to 61.
  for (int i = 0; i < 6; ++i)
    m_boundary.push_back(kChars[static_cast<unsigned>(xp_rand()) % 62]);
}

namespace xphttpclient_detail {

// A form text in the charset the head goes out in.
std::string formText(const std::string& utf8, bool gbk) { return gbk ? XPHttpToGbk(utf8) : utf8; }

}  // namespace xphttpclient_detail

// With the boundary aB3xYz, the name id and the value 7, the part is the line --aB3xYz, the
// disposition line with name="id", an empty line and then 7. The charset is applied here, so
// fields already added keep the one they were written in.
void CXPHttpClient::AddFormData(const xp::strutf8& name, const xp::strutf8& value) {
  using xphttpclient_detail::formText;
  ensureBoundary();
  const std::string n = formText(std::string(name.c_str(), name.length()), m_gbk);
  const std::string v = formText(std::string(value.c_str(), value.length()), m_gbk);
  m_formData += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + n +
                "\"\r\n\r\n" + v + "\r\n";
}

// Writes only the head of the part; the file or the bytes travel separately in the request
// parameters. It must therefore be the last thing added to m_formData, or another field would come
// between this head and its data.
void CXPHttpClient::appendFilePartHead(const std::string& fieldName, const std::string& fileName,
                                       bool memoryPart) {
  using xphttpclient_detail::formText;
  ensureBoundary();
  const std::string field = formText(fieldName, m_gbk);
  if (memoryPart && fileName.empty()) {
    m_formData += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                  "\"; Content-Type: application/octet-stream\r\n"
                  "Content-Transfer-Encoding: binary\r\n\r\n";
    return;
  }
  xp::strutf16 name;
  // Only the file name goes into the head, not the local path that leads to it.
  xp_getfilename(xp::strutf16(fileName.c_str()), name);
  m_formData += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                "\"; filename=\"" + formText(xphttpclient_detail::utf8Of(name), m_gbk) +
                "\"\r\nContent-Type: application/octet-stream\r\n"
                "Content-Transfer-Encoding: binary\r\n\r\n";
}

void CXPHttpClient::ClearFormData() {
  m_boundary.clear();
  m_formData.clear();
}

// ---- request starts ----

bool CXPHttpClient::refuseWhileRunning(const char* format, const std::string& url) {
  // An early answer with a log line; the binding claim on m_bRunning is made in startRequest. The
  // format must take the id, an int and the URL in this order.
  if (!m_bRunning.load()) return false;
  xplog_print(XPLOG_ERROR, xphttpclient_detail::kModule, __LINE__, format, logId(), 1,
              url.c_str());
  return true;
}

bool CXPHttpClient::startRequest(tagHttpRequestParam&& param) {
  bool idle = false;
  // Test and set are one atomic step, so of two threads starting at once only one gets through and
  // the other is told false.
  if (!m_bRunning.compare_exchange_strong(idle, true)) return false;
  StartTask();
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::Request>;
  // The task has to exist by now, which is why StartTask comes first. When the call cannot be
  // queued no completion will follow, so the flag is given back here, or each later request would
  // be refused.
  if (xp_task_call<Rec>(m_task, this, "Request", param) != 0) {
    m_bRunning.store(false);
    return false;
  }
  return true;
}

namespace xphttpclient_detail {

void setIfModifiedSince(tagHttpRequestParam& p, const tagXPSystemTime* t) {
  if (!t) return;
  p.hasIfModifiedSince = true;
  // The time is copied, so the caller's pointer need not outlive the call.
  p.ifModifiedSince = *t;
}

}  // namespace xphttpclient_detail

bool CXPHttpClient::Download(const xp::strutf8& url, const xp::strutf8& fileName,
                             const tagXPSystemTime* ifModifiedSince, bool resume) {
  const std::string u(url.c_str(), url.length());
  if (refuseWhileRunning("Id[%llu] Error Download,m_bRunning[%d] [%s]", u)) return false;
  // Both texts are needed here; a download without a file goes through DownloadToBuffer.
  if (url.empty() || fileName.empty()) {
    xplog_print(XPLOG_ERROR, xphttpclient_detail::kModule, __LINE__,
                "Id[%llu] Error Download,Param Error", logId());
    return false;
  }
  tagHttpRequestParam p;
  p.url = u;
  p.downloadFile.assign(fileName.c_str(), fileName.length());
  xphttpclient_detail::setIfModifiedSince(p, ifModifiedSince);
  p.resume = resume;
  return startRequest(std::move(p));
}

bool CXPHttpClient::DownloadW(const xp::strutf16& url, const xp::strutf16& fileName,
                              const tagXPSystemTime* ifModifiedSince, bool resume) {
  return Download(xp::strutf8(url), xp::strutf8(fileName), ifModifiedSince, resume);
}

bool CXPHttpClient::DownloadFromHosts(const xp::strutf16& target, const xp::strutf16& portText,
                                      const std::vector<xp::strutf8>& hosts,
                                      const xp::strutf16& fileName,
                                      const tagXPSystemTime* ifModifiedSince, bool resume) {
  using xphttpclient_detail::kModule;
  if (hosts.empty()) {
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "Id[%llu] Download:strHost is empty", logId());
    return false;
  }
  if (fileName.empty()) {
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "Id[%llu] Download:strFileName is empty",
                logId());
    return false;
  }
  if (m_bRunning.load()) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__, "Id[%llu] Download is Running", logId());
    return false;
  }
  tagHttpRequestParam p;
  p.url = xphttpclient_detail::utf8Of(target);
  p.portText = xphttpclient_detail::utf8Of(portText);
  // The host list is copied with the request, so the caller may change its own vector at once.
  p.hosts = hosts;
  p.downloadFile = xphttpclient_detail::utf8Of(fileName);
  xphttpclient_detail::setIfModifiedSince(p, ifModifiedSince);
  p.resume = resume;
  return startRequest(std::move(p));
}

bool CXPHttpClient::DownloadToBuffer(const xp::strutf16& url,
                                     const tagXPSystemTime* ifModifiedSince) {
  const std::string u = xphttpclient_detail::utf8Of(url);
  if (refuseWhileRunning("Id[%llu] Error Download,m_bRunning[%d] [%s]", u)) return false;
  if (u.empty()) return false;
  // Differs from a file download in that downloadFile stays empty and resume is not offered.
  tagHttpRequestParam p;
  p.url = u;
  xphttpclient_detail::setIfModifiedSince(p, ifModifiedSince);
  return startRequest(std::move(p));
}

bool CXPHttpClient::HttpRequestToBuffer(const xp::strutf16& url, int method, const void* body,
                                        uint32_t length) {
  const std::string u = xphttpclient_detail::utf8Of(url);
  if (refuseWhileRunning("Id[%llu] Error HttpRequestToBuffer,m_bRunning[%d] [%s]", u))
    return false;
  if (u.empty() || (method != HTTPMETHOD_GET && method != HTTPMETHOD_POST)) return false;
  tagHttpRequestParam p;
  p.url = u;
  p.post = method == HTTPMETHOD_POST;
  // The body is copied, so the caller's memory is free after the call. Null bytes or length 0
  // leave it empty, which is allowed for a POST too.
  if (body && length > 0) p.body.assign(static_cast<const char*>(body), length);
  return startRequest(std::move(p));
}

bool CXPHttpClient::HttpRequestToBufferFromHosts(const xp::strutf16& target,
                                                 const xp::strutf16& portText,
                                                 const std::vector<xp::strutf8>& hosts,
                                                 int method, const void* body, uint32_t length) {
  using xphttpclient_detail::kModule;
  if (hosts.empty()) {
    xplog_print(XPLOG_WARNING, kModule, __LINE__, "Id[%llu]  HttpRequestToBuffer:strHost is empty",
                logId());
    return false;
  }
  // The method is checked before the running state, so a wrong method is logged as such even while
  // a request is under way.
  if (method != HTTPMETHOD_GET && method != HTTPMETHOD_POST) {
    xplog_print(XPLOG_WARNING, kModule, __LINE__,
                "Id[%llu]  HttpRequestToBuffer:nMethod[%d] should be HTTPMETHOD_GET[%d] or "
                "HTTPMETHOD_POST[%d]",
                logId(), method, HTTPMETHOD_GET, HTTPMETHOD_POST);
    return false;
  }
  if (m_bRunning.load()) {
    xplog_print(XPLOG_ERROR, kModule, __LINE__,
                "Id[%llu]  HttpRequestToBuffer:Error HttpRequestToBuffer, m_bRunning[%d]", logId(),
                1);
    return false;
  }
  tagHttpRequestParam p;
  p.url = xphttpclient_detail::utf8Of(target);
  p.portText = xphttpclient_detail::utf8Of(portText);
  p.hosts = hosts;
  p.post = method == HTTPMETHOD_POST;
  if (body && length > 0) p.body.assign(static_cast<const char*>(body), length);
  return startRequest(std::move(p));
}

// The caller supplies the finished head as text, and rawHead marks it as such. The URL is put
// together from host and port alone, with "/" as its path, so a path in the raw head does not show
// up in it.
bool CXPHttpClient::Post(const xp::strutf8& host, uint16_t port, const xp::strutf8& rawHead,
                         const xp::stream& body) {
  if (host.empty() || port == 0 || rawHead.empty()) return false;
  m_bRunning.store(true);
  StartTask();
  tagHttpRequestParam p;
  p.url = std::string("http://") + host.c_str() + ":" + std::to_string(port) + "/";
  p.portText = std::to_string(port);
  p.hosts.push_back(host);
  p.post = true;
  p.rawHead = true;
  p.head.assign(rawHead.c_str(), rawHead.length());
  if (!body.empty()) p.body.assign(body.c_str(), body.length());
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::Request>;
  if (xp_task_call<Rec>(m_task, this, "Post", p) != 0) {
    m_bRunning.store(false);
    return false;
  }
  return true;
}

bool CXPHttpClient::Upload(const xp::strutf16& url, const xp::strutf16& fileName) {
  return UploadFrom(url, fileName, 0);
}

bool CXPHttpClient::UploadFrom(const xp::strutf16& url, const xp::strutf16& fileName,
                               uint64_t offset) {
  const std::string u = xphttpclient_detail::utf8Of(url);
  if (refuseWhileRunning("Id[%llu] Error Upload,m_bRunning[%d] [%s]", u)) return false;
  if (u.empty() || fileName.empty()) return false;
  tagHttpRequestParam p;
  p.url = u;
  p.post = true;
  // Only the path is stored. The file is not opened here, so a missing one does not show in this
  // call's result.
  p.uploadFile = xphttpclient_detail::utf8Of(fileName);
  p.bodyOffset = offset;
  return startRequest(std::move(p));
}

bool CXPHttpClient::UploadBuffer(const xp::strutf8& url, const void* data, uint32_t length) {
  const std::string u(url.c_str(), url.length());
  if (refuseWhileRunning("Id[%llu] Error Upload,m_bRunning[%d] [%s]", u)) return false;
  // Unlike HttpRequestToBuffer, an upload without any bytes is refused.
  if (u.empty() || data == nullptr || length == 0) return false;
  tagHttpRequestParam p;
  p.url = u;
  p.post = true;
  p.body.assign(static_cast<const char*>(data), length);
  return startRequest(std::move(p));
}

bool CXPHttpClient::UploadBufferW(const xp::strutf16& url, const void* data, uint32_t length) {
  return UploadBuffer(xp::strutf8(url), data, length);
}

bool CXPHttpClient::UploadFormData(const xp::strutf16& url, const xp::strutf16& fieldName,
                                   const xp::strutf16& filePath) {
  const std::string u = xphttpclient_detail::utf8Of(url);
  if (refuseWhileRunning("Id[%llu] Error UploadFormData,m_bRunning[%d] [%s]", u)) return false;
  if (u.empty()) return false;
  const std::string path = xphttpclient_detail::utf8Of(filePath);
  // A path is optional: fields added through AddFormData are enough for a form, but one of the two
  // must be there.
  if (path.empty() && m_formData.empty()) {
    xplog_print(XPLOG_ERROR, xphttpclient_detail::kModule, __LINE__,
                "Id[%llu] Error strFormDatas IsEmpty", logId());
    return false;
  }
  tagHttpRequestParam p;
  p.url = u;
  p.post = true;
  p.multipart = true;
  if (!path.empty()) {
    // The file's head goes behind all fields added so far, and the file itself follows it.
    appendFilePartHead(xphttpclient_detail::utf8Of(fieldName), path, false);
    p.uploadFile = path;
  }
  ensureBoundary();
  return startRequest(std::move(p));
}

bool CXPHttpClient::UploadFormDataBuffer(const xp::strutf16& url, const xp::strutf16& fieldName,
                                         const void* data, uint32_t length,
                                         const xp::strutf16& fileName) {
  const std::string u = xphttpclient_detail::utf8Of(url);
  if (refuseWhileRunning("Id[%llu] Error UploadFormData,m_bRunning[%d] [%s]", u)) return false;
  if (u.empty() || data == nullptr || length == 0) return false;
  tagHttpRequestParam p;
  p.url = u;
  p.post = true;
  p.multipart = true;
  // Fields from earlier AddFormData calls stand in front of this part. An empty fileName gives a
  // head without a filename.
  appendFilePartHead(xphttpclient_detail::utf8Of(fieldName),
                     xphttpclient_detail::utf8Of(fileName), true);
  p.body.assign(static_cast<const char*>(data), length);
  return startRequest(std::move(p));
}

// The flag falls only after the stop, so the calls that test it stay refused until the sockets are
// gone. Cancel itself makes no completion report.
void CXPHttpClient::Cancel() {
  StopTask(true);
  m_bRunning.store(false);
}

// ---- the own thread ----

void CXPHttpClient::StartTask() {
  // A task stopped on its own thread may still be in its last pass: it is
  // waited for before anything lets go of it, so that its last reference
  // never goes on its own thread.
  xplock_lock(&m_taskLock);
  // Only the pointer is taken under the lock. Stop waits for the loop thread, which may want the
  // same lock in StopTask, so waiting with the lock held could block both.
  CXPTaskIO* finishing = !m_taskActive && m_taskNeedsJoin ? m_task : nullptr;
  xplock_unlock(&m_taskLock);
  // A thread cannot wait for its own end, so the wait is skipped when the start comes from the
  // task's own thread.
  if (finishing && !finishing->IsLoopThread()) finishing->Stop();

  xplock_lock(&m_taskLock);
  // A task that is still active is kept, so one thread can serve several requests in a row.
  if (!m_taskActive) {
    CXPTaskIO* previous = m_task;
    m_task = new CXPTaskIO(kXPTaskHttpClient);
    m_task->Start();
    SetTask(m_task);
    m_taskActive = true;
    if (previous && previous->IsLoopThread()) {
      // Started from a report on the stopped task's own thread.
      if (m_retiredTask) m_retiredTask->Release();
      // Parked here because releasing it now could drop its last reference on its own thread. It
      // goes when another task is retired or when the client is destroyed.
      m_retiredTask = previous;
    } else {
      m_taskNeedsJoin = false;
      // The old loop has been waited for above, so its reference can go at once.
      if (previous) previous->Release();
    }
  }
  xplock_unlock(&m_taskLock);
}

// Runs on the client's thread or after that thread has ended, since the loop uses these objects.
// m_writer and m_response are left alone, so the downloaded data and the response head can still
// be queried after a stop.
void CXPHttpClient::cleanUpTask() {
  KillTimer(kXPTimerAll);
  m_socket.reset();
  m_connector.reset();
  m_reader.reset();
  m_sockIP.clear();
  m_sockPort = 0;
  m_reused = false;
  m_completed = false;
}

// Without force a running request is left alone; with force it is cut off. The stop differs by
// thread: on the task's own thread it is only begun, elsewhere it is waited for.
void CXPHttpClient::StopTask(bool force) {
  if (m_task && m_task->IsLoopThread()) {
    xplock_lock(&m_taskLock);
    if ((force || !m_bRunning.load()) && m_taskActive) {
      cleanUpTask();
      m_taskActive = false;
      // The loop is still executing this very call, so the wait is left to a later StartTask or
      // StopTask on another thread.
      m_taskNeedsJoin = true;
      m_task->Stop();
    }
    xplock_unlock(&m_taskLock);
    return;
  }
  xplock_lock(&m_taskLock);
  if (!force && m_bRunning.load()) {
    xplock_unlock(&m_taskLock);
    return;
  }
  // A task stopped on its own thread is joined here too.
  CXPTaskIO* running = m_taskActive || m_taskNeedsJoin ? m_task : nullptr;
  // Both flags are cleared under the lock, so a second caller finds nothing left to stop. The wait
  // itself comes after the unlock, because the loop thread may need the lock to finish.
  m_taskActive = false;
  m_taskNeedsJoin = false;
  xplock_unlock(&m_taskLock);
  // Off the client's thread: the loop has ended when Stop returns, so the
  // sockets and timers can go here.
  if (running) running->Stop();
  cleanUpTask();
}

// ---- reports ----

void CXPHttpClient::reportConnecting() {
  if (!(m_notifyFlags & HTTP_NOTIFY_CONNECTING)) return;
  const xp::strutf8 host(m_host.c_str(), static_cast<uint32_t>(m_host.size()));
  // Without an owner task the sink is called right here, on the calling thread, and a slow sink
  // holds that thread up.
  if (!m_ownerTask) return NotifyOnConnecting(host);
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnConnecting>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnConnecting", host);
}

void CXPHttpClient::reportConnected() {
  if (!(m_notifyFlags & HTTP_NOTIFY_CONNECTED)) return;
  if (!m_ownerTask) return NotifyOnConnected();
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnConnected>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnConnected");
}

void CXPHttpClient::reportDownloadStart(uint64_t done, uint64_t total) {
  if (!(m_notifyFlags & HTTP_NOTIFY_DOWNLOAD_START)) return;
  if (!m_ownerTask) return NotifyOnDownloadStart(done, total);
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnDownloadStart>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnDownloadStart", done, total);
}

// Lets through at most one report a second, except the final one, which always passes that limit.
// After a report at tick 5000 the next is due at 6000, so a call at 5400 is dropped.
void CXPHttpClient::reportProgress(bool finished) {
  if (!(m_notifyFlags & HTTP_NOTIFY_PROGRESS)) return;
  const uint64_t now = xp_gettickcount();
  if (!finished && now < m_nextProgressMs) return;
  m_nextProgressMs = now + 1000;
  uint64_t done = 0, total = 0, figure = 0;
  uint32_t rate = 0;
  // A POST with a reader counts the body being sent; otherwise the received body counts. The
  // figures are taken here, before posting, so the owner sees the state of this moment. With
  // neither object all of them are 0.
  if (m_post && m_reader) {
    done = m_reader->GetPosition();
    total = m_reader->GetLength();
    rate = m_reader->GetSpeed(&figure);
  } else if (m_writer) {
    done = m_writer->GetLength();
    total = m_response.ContentLength();
    rate = m_writer->GetSpeed(&figure);
  }
  if (!m_ownerTask) return NotifyOnProgress(done, total, rate, figure);
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnProgress>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnProgress", done, total, rate, figure);
}

void CXPHttpClient::reportRedirected(const xp::strutf8& url) {
  if (!m_ownerTask) return NotifyOnRedirected(url);
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnRedirected>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnRedirected", url);
}

void CXPHttpClient::reportReConnect() {
  if (!m_ownerTask) return NotifyOnReConnect();
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnReConnect>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnReConnect");
}

// Not subject to m_notifyFlags, since NotifyOnDownloadComplete also frees the client for its next
// request.
void CXPHttpClient::reportComplete(uint32_t code) {
  if (!m_ownerTask) return NotifyOnDownloadComplete(code);
  using Rec = xphttpclient_detail::Posted<&CXPHttpClient::NotifyOnDownloadComplete>;
  xp_task_call<Rec>(m_ownerTask, this, "NotifyOnDownloadComplete", code);
}

void CXPHttpClient::NotifyOnConnecting(const xp::strutf8& host) {
  xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__, "Id[%llu] notify OnConnecting",
              logId());
  if (m_sink) m_sink->OnConnecting(this, host);
}

void CXPHttpClient::NotifyOnConnected() {
  xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__,
              "Id[%llu] notify NotifyOnConnected", logId());
  if (m_sink) m_sink->OnConnected(this);
}

void CXPHttpClient::NotifyOnDownloadStart(uint64_t done, uint64_t total) {
  xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__,
              "Id[%llu] notify OnDownloadStart", logId());
  if (m_sink) m_sink->OnDownloadStart(this, done, total);
}

void CXPHttpClient::NotifyOnProgress(uint64_t done, uint64_t total, uint32_t rate,
                                     uint64_t figure) {
  // A missing sink is logged here, while the other notifications pass over it silently.
  if (!m_sink) {
    xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__,
                "NotifyOnProgress m_pSink == NULL");
    return;
  }
  m_sink->OnProgress(this, done, total, rate, figure);
}

void CXPHttpClient::NotifyOnDownloadComplete(uint32_t code) {
  xplog_print(XPLOG_DEBUG, xphttpclient_detail::kModule, __LINE__,
              "Id[%llu]  notify OnDownloadComplete dwCode[%u]", logId(), code);
  // The state is reset before the sink is called, so the sink may start the next request from
  // inside OnDownloadComplete. The sink call comes last and no member is touched after it.
  m_bRunning.store(false);
  m_id.store(0);
  if (m_sink) m_sink->OnDownloadComplete(this, code);
}

void CXPHttpClient::NotifyOnRedirected(const xp::strutf8& url) {
  xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__,
              "Id[%llu] notify OnRedirected...", logId());
  // The sink is given a local copy; nothing it does to that text is read back.
  xp::strutf8 copy(url);
  if (m_sink) m_sink->OnRedirected(this, copy);
}

// Only writes a log line; the sink is not told of a reconnect.
void CXPHttpClient::NotifyOnReConnect() {
  xplog_print(XPLOG_NOTICE, xphttpclient_detail::kModule, __LINE__, "Id[%llu] notify OnReConnect",
              logId());
}

// ---- response queries ----

void CXPHttpClient::GetResponseHead(xp::strutf16& out) { out = m_response.Head().c_str(); }

bool CXPHttpClient::GetDownloadedBuffer(const char** outData, uint32_t* outLength) {
  // There is no writer until a response body has been given one, so an early call fails instead of
  // answering an empty body.
  if (!m_writer) {
    xplog_print(XPLOG_ERROR, xphttpclient_detail::kModule, __LINE__,
                "GetDownloadedBuffer m_pRpDataWriter is NULL");
    return false;
  }
  return m_writer->GetData(outData, outLength);
}

bool CXPHttpClient::GetDownloadedText(xp::strutf16& out) {
  const char* data = nullptr;
  uint32_t length = 0;
  if (!GetDownloadedBuffer(&data, &length)) return false;
  // The bytes are always taken as UTF-8, whatever charset the response names; for other text use
  // GetDownloadedBuffer.
  return xp_utf82utf16(data, length, out);
}

bool CXPHttpClient::QueryInfo(const xp::strutf8& name, xp::strutf8& out, bool trim) {
  std::string value;
  // When the header is missing, out keeps what it held, so the result has to be checked.
  if (!m_response.QueryInfo(name.c_str(), &value, trim)) return false;
  out = xp::strutf8(value.c_str(), static_cast<uint32_t>(value.size()));
  if (value.empty()) out.clear();
  return true;
}

bool CXPHttpClient::QueryInfoW(const xp::strutf16& name, xp::strutf16& out, bool trim) {
  xp::strutf8 value;
  if (!QueryInfo(xp::strutf8(name), value, trim)) return false;
  out = value;
  return true;
}

// Answers 0 for a missing header as well as for a value of 0; a caller that must tell them apart
// uses QueryInfo.
uint32_t CXPHttpClient::QueryInfoNumber(const xp::strutf16& name) {
  xp::strutf8 value;
  if (!QueryInfo(xp::strutf8(name), value, true)) return 0;
  uint32_t number = 0;
  xp_strtoul(value.c_str(), &number);
  return number;
}

// On entry the argument names the header to look in, on return it holds the file name, so it must
// be filled again before each call.
void CXPHttpClient::GetResponseFileName(xp::strutf16& inOut) {
  using xphttpclient_detail::kModule;
  std::string disposition;
  if (m_response.QueryInfo(xp::strutf8(inOut).c_str(), &disposition, true)) {
    xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] GetResponseFileName strDisposition=[%s]",
                logId(), disposition.c_str());
    const size_t at = disposition.find("filename=");
    if (at != std::string::npos) {
      // 9 is the length of "filename=". From filename="a.txt" the rest is 7 characters with its
      // quotes, and dropping the first and last leaves a.txt. Fewer than 3 characters cannot hold
      // a quoted name, so the URL is used then.
      const std::string rest = disposition.substr(at + 9);
      if (rest.size() >= 3) {
        const std::string name = rest.substr(1, rest.size() - 2);
        xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] GetResponseFileName [%s]", logId(),
                    name.c_str());
        inOut = name.c_str();
        return;
      }
    }
  }
  // The fallback is the URL up to its query, host and path included. Without a question mark find
  // answers npos and the whole URL is taken.
  const std::string name = m_url.substr(0, m_url.find('?'));
  xplog_print(XPLOG_NOTICE, kModule, __LINE__, "Id[%llu] GetResponseFileName [%s] URL[%s]",
              logId(), name.c_str(), m_url.c_str());
  inOut = name.c_str();
}

IHttpClient* XPCreateHttpClient(CXPTaskBase* ownerTask) { return new CXPHttpClient(ownerTask); }
