// CXPHttpClient: the implementation behind IHttpClient (XPHttpClient.h).
//
// Public calls come from any thread (normally the owner's task thread): a
// request start fills a parameter record and posts it to the client's own
// "HttpClient" task thread, where the whole exchange runs: connector,
// socket, timers (100 the data time-out, 200 the stop-task timer), head,
// body and the decisions on completion, redirect and retry. Reports are
// posted to the owner's task thread and reach the sink there; a report
// made on the owner's thread (or with no owner task) calls the sink at
// once. Posted calls find out through the client's scope holder whether
// it still lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/HttpResponseReader.h"
#include "avkit/XPlatform/xputil/HttpTCPConnector.h"
#include "avkit/XPlatform/xputil/XPHttpClient.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xptcpsocket.h"
#include "avkit/XPlatform/xputil/xptimer.h"

class CDataReader;
class CHttpCookieJar;
class CXPTaskIO;
class HttpResponseDataWriter;

// What a request-starting call hands to the client's thread.
struct tagHttpRequestParam {
  std::string url;  // or the request target, with hosts
  std::string portText;
  std::vector<xp::strutf8> hosts;
  bool post = false;
  std::string body;
  std::string uploadFile;
  std::string downloadFile;
  bool hasIfModifiedSince = false;
  tagXPSystemTime ifModifiedSince;
  bool resume = false;
  bool multipart = false;
  uint64_t bodyOffset = 0;
  // Post: the caller's head, sent unchanged.
  bool rawHead = false;
  std::string head;
};

class CXPHttpClient : public IHttpClient,
                      public CHttpTCPConnectorSink,
                      public CXPITCPSocketSink,
                      public CXPTimer {
 public:
  static constexpr uint32_t kDataTimer = 100;
  static constexpr uint32_t kStopTaskTimer = 200;
  static constexpr uint32_t kStopAfterFailureMs = 2000;
  static constexpr uint32_t kStopAfterSuccessMs = 120000;
  static constexpr uint32_t kMaxRedirects = 5;

  explicit CXPHttpClient(CXPTaskBase* ownerTask);
  ~CXPHttpClient() override;

  // IHttpClient
  void SetSink(IHttpClientSink* sink) override { m_sink = sink; }
  void SetTimeOut(uint32_t connectMs, uint32_t dataMs, uint32_t maxTries) override;
  void SetUseProxy(bool on) override { m_useProxy = on; }
  void SetBindAddr(const xp::strutf8& address, uint16_t port) override;
  void GetBindAddr(xp::strutf8& outAddress, uint16_t& outPort) override;
  void SetId(uint64_t id) override { m_id.store(id); }
  uint64_t GetId() override { return m_id.load(); }
  void SetGBKEncoding(bool on) override { m_gbk = on; }
  void SetUseCookie(bool on) override { m_useCookie = on; }
  void SetResume(bool on) override { m_resume = on; }
  void SetSinkHandleRedirect(bool on) override { m_sinkHandlesRedirect = on; }
  void SetNotifyFlags(uint8_t flags) override { m_notifyFlags = flags; }
  void SetUserObject(CRefCount* object) override;
  void GetUserObject(CRefCount** out) override;
  void SetUserData(void* pointer) override { m_userData = pointer; }
  void GetUserData(void** out) override;
  void SetUserValue(int64_t number) override { m_userValue = number; }
  int64_t GetUserValue() override { return m_userValue; }
  void AddRawHeader(const xp::strutf16& line) override;
  bool AddHeader(const xp::strutf8& name, const xp::strutf8& value) override;
  bool AddHeaderNumber(const xp::strutf8& name, uint32_t number) override;
  void ClearHeaders() override;
  void AddFormData(const xp::strutf8& name, const xp::strutf8& value) override;
  void ClearFormData() override;
  bool IsRunning() override { return m_bRunning.load(); }
  bool Download(const xp::strutf8& url, const xp::strutf8& fileName,
                const tagXPSystemTime* ifModifiedSince, bool resume) override;
  bool DownloadW(const xp::strutf16& url, const xp::strutf16& fileName,
                 const tagXPSystemTime* ifModifiedSince, bool resume) override;
  bool DownloadFromHosts(const xp::strutf16& target, const xp::strutf16& portText,
                         const std::vector<xp::strutf8>& hosts, const xp::strutf16& fileName,
                         const tagXPSystemTime* ifModifiedSince, bool resume) override;
  bool DownloadToBuffer(const xp::strutf16& url, const tagXPSystemTime* ifModifiedSince) override;
  bool HttpRequestToBuffer(const xp::strutf16& url, int method, const void* body,
                           uint32_t length) override;
  bool HttpRequestToBufferFromHosts(const xp::strutf16& target, const xp::strutf16& portText,
                                    const std::vector<xp::strutf8>& hosts, int method,
                                    const void* body, uint32_t length) override;
  bool Post(const xp::strutf8& host, uint16_t port, const xp::strutf8& rawHead,
            const xp::stream& body) override;
  bool Upload(const xp::strutf16& url, const xp::strutf16& fileName) override;
  bool UploadBuffer(const xp::strutf8& url, const void* data, uint32_t length) override;
  bool UploadBufferW(const xp::strutf16& url, const void* data, uint32_t length) override;
  bool UploadFormData(const xp::strutf16& url, const xp::strutf16& fieldName,
                      const xp::strutf16& filePath) override;
  bool UploadFormDataBuffer(const xp::strutf16& url, const xp::strutf16& fieldName,
                            const void* data, uint32_t length,
                            const xp::strutf16& fileName) override;
  void Cancel() override;
  void GetResponseHead(xp::strutf16& out) override;
  bool GetDownloadedBuffer(const char** outData, uint32_t* outLength) override;
  bool GetDownloadedText(xp::strutf16& out) override;
  bool QueryInfoW(const xp::strutf16& name, xp::strutf16& out, bool trim) override;
  uint32_t QueryInfoNumber(const xp::strutf16& name) override;
  bool QueryInfo(const xp::strutf8& name, xp::strutf8& out, bool trim) override;
  uint32_t GetStatusCode() override { return m_response.StatusCode(); }
  void GetResponseFileName(xp::strutf16& inOut) override;
  bool UploadFrom(const xp::strutf16& url, const xp::strutf16& fileName, uint64_t offset) override;

  // What posted calls keep and ask before calling.
  CRefCount* GetHolder();

  // The reports on the owner's side: each logs and calls the sink. Made
  // on the owner's thread (or without an owner task) they run at once,
  // otherwise they are posted there under their own names.
  void NotifyOnConnecting(const xp::strutf8& host);
  void NotifyOnConnected();
  void NotifyOnDownloadStart(uint64_t done, uint64_t total);
  void NotifyOnProgress(uint64_t done, uint64_t total, uint32_t rate, uint64_t figure);
  void NotifyOnDownloadComplete(uint32_t code);
  void NotifyOnRedirected(const xp::strutf8& url);
  void NotifyOnReConnect();

  // The client's own thread.
  void Request(const tagHttpRequestParam& param);
  void StartTask();
  void StopTask(bool force);

  // CHttpTCPConnectorSink
  void OnConnect(bool success, int descriptor) override;
  // CXPITCPSocketSink
  void OnRecv(CXPITCPSocket* socket) override;
  void OnSend(CXPITCPSocket* socket) override;
  void OnClose(CXPITCPSocket* socket) override;
  // CXPTimer
  void OnTimer(uint32_t timerId) override;

 private:
  // Request starts (the caller's thread).
  bool startRequest(tagHttpRequestParam&& param);
  bool refuseWhileRunning(const char* format, const std::string& url);
  void ensureBoundary();
  void appendFilePartHead(const std::string& fieldName, const std::string& fileName,
                          bool memoryPart);

  // The exchange (own thread).
  void resetRequest();
  bool crackUrl(const tagHttpRequestParam& param);
  bool crackUrlText(const std::string& url);
  void Connect();
  bool CanReuseSocket();
  void RetryConnect(bool proxyFallbackAllowed);
  void ReConnect();
  void SendRequest();
  void continueSending();
  bool buildRqHead();
  void handleHead();
  void handleBody(const char* data, uint32_t length);
  bool takeRedirect();
  void redirect();
  void NotifyComplete(uint32_t code);
  void dropSocket();
  void setRecvBufSize();
  void restartDataTimer();
  void cleanUpTask();

  // Reports (own thread): flag check, then the owner's side.
  void reportConnecting();
  void reportConnected();
  void reportDownloadStart(uint64_t done, uint64_t total);
  void reportProgress(bool finished);
  void reportRedirected(const xp::strutf8& url);
  void reportReConnect();
  void reportComplete(uint32_t code);

  unsigned long long logId() const { return static_cast<unsigned long long>(m_id.load()); }

  // Identity and threads.
  std::atomic<uint64_t> m_id{0};
  CXPTaskBase* m_ownerTask;
  CXPTaskIO* m_task = nullptr;
  bool m_taskActive = false;
  // Stopped on its own thread and not yet waited for.
  bool m_taskNeedsJoin = false;
  // A stopped task dropped on its own thread, released later elsewhere.
  CXPTaskIO* m_retiredTask = nullptr;
  CScopeHolder<CXPHttpClient, false>* m_holder;
  xpmutex_t m_taskLock;

  // Settings.
  IHttpClientSink* m_sink = nullptr;
  uint32_t m_connectTimeoutMs = 5000;
  uint32_t m_dataTimeoutMs = 60000;
  uint32_t m_maxTries = 3;
  bool m_useProxy = false;
  xp::strutf8 m_bindAddr;
  uint16_t m_bindPort = 0;
  bool m_gbk = false;
  bool m_useCookie = true;
  bool m_resume = false;
  bool m_sinkHandlesRedirect = false;
  uint8_t m_notifyFlags = HTTP_NOTIFY_DEFAULT;
  CRefCount* m_userObject = nullptr;
  void* m_userData = nullptr;
  int64_t m_userValue = -1;

  // Request information.
  std::string m_host;
  std::vector<xp::strutf8> m_hosts;
  uint16_t m_port = 80;
  std::string m_method;
  std::string m_url;
  std::string m_target;
  std::string m_ifModifiedSince;
  uint32_t m_retryTimes = 0;
  uint32_t m_redirTimes = 0;
  bool m_multipart = false;
  std::string m_boundary;
  std::string m_formData;
  std::map<std::string, std::string> m_headerOverrides;  // lower-cased name -> line
  std::string m_extraHeaders;
  bool m_post = false;
  bool m_callerHead = false;
  std::unique_ptr<CDataReader> m_reader;
  std::unique_ptr<HttpResponseDataWriter> m_writer;
  std::unique_ptr<CHttpCookieJar> m_cookieJar;
  std::unique_ptr<CHttpTCPConnector> m_connector;
  std::unique_ptr<CXPITCPSocket> m_socket;
  std::string m_rqHead;
  uint32_t m_headSent = 0;
  std::string m_closing;
  uint32_t m_closingSent = 0;

  // Response.
  CHttpResponseReader m_response;

  // Progress.
  std::atomic<bool> m_bRunning{false};
  bool m_completed = false;
  bool m_reused = false;
  std::string m_sockIP;
  uint16_t m_sockPort = 0;
  bool m_proxyInUse = false;
  bool m_noProxy = false;
  uint64_t m_nextProgressMs = 0;
};
