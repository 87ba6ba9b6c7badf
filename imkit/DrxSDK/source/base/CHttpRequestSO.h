// CHttpRequestSO: one request of the transport's HTTP side (the HTTP link
// and the configuration module's server-list fetch).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CHttpRequestSO {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  CHttpRequestSO() = default;
  CHttpRequestSO(const CHttpRequestSO&) = default;
  CHttpRequestSO& operator=(const CHttpRequestSO&) = default;
  virtual ~CHttpRequestSO() = default;

  // Sets the four at once; the headers are copied pair by pair, in order.
  void SetRequest(int32_t type, const std::string& address, const Headers& requestHeaders,
                  const std::string& requestBody) {
    requestType = type;
    url = address;
    headers.assign(requestHeaders.begin(), requestHeaders.end());
    body = requestBody;
  }

  int32_t seq = 0;
  int32_t timeout = 30;  // seconds
  std::string cmd;
  int32_t requestType = 0;  // every caller sets 1
  std::string url;
  Headers headers;
  std::string body;
  std::string extra;
};
