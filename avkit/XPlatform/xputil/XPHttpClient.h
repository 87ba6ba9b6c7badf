// The AV kit's own HTTP/1.1 client, as its users see it: IHttpClient, the
// sink it reports to (IHttpClientSink) and the factory.
//
// A client downloads to a file or into memory, sends GET and POST requests
// with a body from memory or a file, uploads multipart form data, resumes
// downloads with Range, follows redirects, retries and keeps its
// connection for the next request to the same host and port. It speaks
// plain HTTP only. Each client runs its network work on a task thread of
// its own ("HttpClient") and reports to its sink on the task thread of its
// owner (or, without an owner task, on its own thread). One request runs
// at a time. A client is destroyed by its owner, never from inside a
// report that runs on the client's own thread.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xpstring.h"

class CRefCount;
class CXPTaskBase;
class IHttpClient;

// A calendar time (If-Modified-Since): month 1-12, day of week 0-6
// (Sunday first).
struct tagXPSystemTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
};

// Notification flags: which optional reports the sink gets. OnRedirected
// and OnDownloadComplete always come.
enum : uint8_t {
  HTTP_NOTIFY_CONNECTING = 0x01,
  HTTP_NOTIFY_CONNECTED = 0x02,
  HTTP_NOTIFY_DOWNLOAD_START = 0x04,
  HTTP_NOTIFY_DEFAULT = 0x08,
  HTTP_NOTIFY_PROGRESS = 0x10,
};

enum : int { HTTPMETHOD_GET = 0, HTTPMETHOD_POST = 1 };

// Completion codes of OnDownloadComplete.
enum : uint32_t {
  HTTP_COMPLETE_OK = 0,
  HTTP_COMPLETE_NOT_MODIFIED = 1,
  HTTP_COMPLETE_FAILED = 2,
  HTTP_COMPLETE_DENIED = 3,
  HTTP_COMPLETE_WRITE_FAILED = 4,
  HTTP_COMPLETE_NO_CONNECTION = 5,
  HTTP_COMPLETE_NOT_FOUND = 7,
  HTTP_COMPLETE_UNAVAILABLE = 8,
  HTTP_COMPLETE_BAD_URL = 10,
};

class IHttpClientSink {
 public:
  virtual ~IHttpClientSink() = default;
  virtual void OnConnecting(IHttpClient* client, const xp::strutf8& hostText) = 0;
  virtual void OnConnected(IHttpClient* client) = 0;
  virtual void OnDownloadStart(IHttpClient* client, uint64_t bytesAlreadyDone,
                               uint64_t contentLength) = 0;
  virtual void OnProgress(IHttpClient* client, uint64_t bytesDone, uint64_t bytesTotal,
                          uint32_t rate, uint64_t rateCounterFigure) = 0;
  // With SetSinkHandleRedirect on, `url` may be changed: the request goes
  // on with the URL as the sink leaves it.
  virtual void OnRedirected(IHttpClient* client, xp::strutf8& url) = 0;
  virtual void OnDownloadComplete(IHttpClient* client, uint32_t code) = 0;
};

class IHttpClient {
 public:
  // Cancels the request and frees everything.
  virtual ~IHttpClient() = default;
  virtual void SetSink(IHttpClientSink* sink) = 0;
  virtual void SetTimeOut(uint32_t connectMs, uint32_t dataMs, uint32_t maxTries) = 0;
  virtual void SetUseProxy(bool on) = 0;
  virtual void SetBindAddr(const xp::strutf8& address, uint16_t port) = 0;
  virtual void GetBindAddr(xp::strutf8& outAddress, uint16_t& outPort) = 0;
  virtual void SetId(uint64_t id) = 0;
  virtual uint64_t GetId() = 0;
  virtual void SetGBKEncoding(bool on) = 0;
  virtual void SetUseCookie(bool on) = 0;
  virtual void SetResume(bool on) = 0;
  virtual void SetSinkHandleRedirect(bool on) = 0;
  virtual void SetNotifyFlags(uint8_t flags) = 0;
  // Counted: set adds a reference to the new object and releases the old;
  // get adds one for the caller.
  virtual void SetUserObject(CRefCount* object) = 0;
  virtual void GetUserObject(CRefCount** out) = 0;
  virtual void SetUserData(void* pointer) = 0;
  virtual void GetUserData(void** out) = 0;
  virtual void SetUserValue(int64_t number) = 0;
  virtual int64_t GetUserValue() = 0;
  // A header line ("Name: value", without its line end).
  virtual void AddRawHeader(const xp::strutf16& line) = 0;
  // Accept, User-Agent and Pragma replace the default line of that name in
  // the next request; other names are added. False when either is empty.
  virtual bool AddHeader(const xp::strutf8& name, const xp::strutf8& value) = 0;
  virtual bool AddHeaderNumber(const xp::strutf8& name, uint32_t number) = 0;
  virtual void ClearHeaders() = 0;
  virtual void AddFormData(const xp::strutf8& name, const xp::strutf8& value) = 0;
  virtual void ClearFormData() = 0;
  virtual bool IsRunning() = 0;

  // The request starts: false while another runs, or for empty arguments.
  virtual bool Download(const xp::strutf8& url, const xp::strutf8& fileName,
                        const tagXPSystemTime* ifModifiedSince, bool resume) = 0;
  virtual bool DownloadW(const xp::strutf16& url, const xp::strutf16& fileName,
                         const tagXPSystemTime* ifModifiedSince, bool resume) = 0;
  virtual bool DownloadFromHosts(const xp::strutf16& target, const xp::strutf16& portText,
                                 const std::vector<xp::strutf8>& hosts,
                                 const xp::strutf16& fileName,
                                 const tagXPSystemTime* ifModifiedSince, bool resume) = 0;
  virtual bool DownloadToBuffer(const xp::strutf16& url,
                                const tagXPSystemTime* ifModifiedSince) = 0;
  virtual bool HttpRequestToBuffer(const xp::strutf16& url, int method, const void* body,
                                   uint32_t length) = 0;
  virtual bool HttpRequestToBufferFromHosts(const xp::strutf16& target,
                                            const xp::strutf16& portText,
                                            const std::vector<xp::strutf8>& hosts, int method,
                                            const void* body, uint32_t length) = 0;
  // A head the caller built, sent as it is with the body.
  virtual bool Post(const xp::strutf8& host, uint16_t port, const xp::strutf8& rawHead,
                    const xp::stream& body) = 0;
  virtual bool Upload(const xp::strutf16& url, const xp::strutf16& fileName) = 0;
  virtual bool UploadBuffer(const xp::strutf8& url, const void* data, uint32_t length) = 0;
  virtual bool UploadBufferW(const xp::strutf16& url, const void* data, uint32_t length) = 0;
  virtual bool UploadFormData(const xp::strutf16& url, const xp::strutf16& fieldName,
                              const xp::strutf16& filePath) = 0;
  virtual bool UploadFormDataBuffer(const xp::strutf16& url, const xp::strutf16& fieldName,
                                    const void* data, uint32_t length,
                                    const xp::strutf16& fileName) = 0;
  virtual void Cancel() = 0;

  virtual void GetResponseHead(xp::strutf16& out) = 0;
  // The body kept in memory; false when there is none.
  virtual bool GetDownloadedBuffer(const char** outData, uint32_t* outLength) = 0;
  virtual bool GetDownloadedText(xp::strutf16& out) = 0;
  virtual bool QueryInfoW(const xp::strutf16& name, xp::strutf16& out, bool trim) = 0;
  // 0 when the header is absent.
  virtual uint32_t QueryInfoNumber(const xp::strutf16& name) = 0;
  virtual bool QueryInfo(const xp::strutf8& name, xp::strutf8& out, bool trim) = 0;
  virtual uint32_t GetStatusCode() = 0;
  // In: the name of the header that holds the file name; out: the file
  // name it gives, or the URL up to its query.
  virtual void GetResponseFileName(xp::strutf16& inOut) = 0;
  virtual bool UploadFrom(const xp::strutf16& url, const xp::strutf16& fileName,
                          uint64_t offset) = 0;
};

// A new client reporting on `ownerTask` (may be null; a reference is held).
// The owner deletes it.
IHttpClient* XPCreateHttpClient(CXPTaskBase* ownerTask);
