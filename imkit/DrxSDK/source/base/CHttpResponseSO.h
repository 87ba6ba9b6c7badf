// CHttpResponseSO: the answer of one request of the transport's HTTP side:
// its sequence number, the bytes received, the error code (0 when the
// exchange succeeded) and the request's extra bytes.
#pragma once

#include <cstdint>
#include <string>

class CHttpResponseSO {
 public:
  CHttpResponseSO() = default;
  CHttpResponseSO(int32_t sequence, int32_t error, std::string extraBytes, std::string received)
      : seq(sequence), data(std::move(received)), errCode(error), extra(std::move(extraBytes)) {}
  CHttpResponseSO(const CHttpResponseSO&) = default;
  CHttpResponseSO& operator=(const CHttpResponseSO&) = default;
  virtual ~CHttpResponseSO() = default;

  int32_t seq = 0;
  std::string data;
  int32_t errCode = 0;
  std::string extra;
};
