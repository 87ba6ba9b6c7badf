// BdhHttpHead: reads one HTTP/1.x request head off the front of what a
// download connection has sent: the request line (method, target, version
// 1.0 or 1.1) and the header lines that matter to a GET without a body
// (Connection, Transfer-Encoding, Content-Length). Pure; used by the
// big-data server's HTTP listener.
#pragma once

#include <cstddef>
#include <string>

namespace testnet {

struct BdhHttpHead {
  enum class Outcome {
    Incomplete,  // no blank line yet and no more than the limit held: wait
    TooLong,     // the head exceeds the limit
    BadLine,     // the request line is no "METHOD TARGET HTTP/1.x"
    HasBody,     // the request carries a body, which no download has
    Request,     // a request to serve
  };
  Outcome outcome = Outcome::Incomplete;
  std::string method;
  std::string target;
  bool closeAfter = false;  // HTTP/1.0 or "Connection: close"
};

// Reads the head at the front of `input` and, unless it is incomplete or
// too long, removes it from `input` (whatever it turned out to be).
BdhHttpHead readBdhHttpHead(std::string* input, size_t maxHead);

}  // namespace testnet
