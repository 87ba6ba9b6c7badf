// LiveViewRequest: the head of one HTTP/1.1 request to the live view's
// server, read as its bytes come, from a browser or from anyone on the
// machine. The request line is read on its own first, so that the server
// can refuse a request without the token before it reads anything more of
// it; then the header fields, up to the blank line. Strict and small: a
// request line of at most kLineBytes, a head of at most kHeadBytes and
// kFields fields; every line ends in CRLF; a field is a token, a colon and
// a value of visible characters, spaces and tabs (no folded lines, no
// control characters); one Host field at most; the target is a path
// ("/...", visible characters only) with an optional query; the version
// HTTP/1.0 or HTTP/1.1. Anything else fails the request with the status
// to answer it with: 400, 414 (a request line too long), 431 (a head too
// long or with too many fields) or 505 (another version). Bytes that come
// after the head (a WebSocket's first frames) are kept apart for whoever
// takes the connection. Plain object, one request each; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class LiveViewRequest {
 public:
  static constexpr size_t kLineBytes = 4096;
  static constexpr size_t kHeadBytes = 16384;
  static constexpr size_t kFields = 64;

  // How far the request has been read: its request line is awaited, its
  // fields are (the line read), the head is whole, or it failed.
  enum class Stage { Line, Fields, Done, Failed };

  // Reads the next bytes of the connection; the stage they bring it to.
  // Once Done, further bytes are kept as the rest; once Failed, nothing
  // more is read.
  Stage feed(std::string_view bytes);
  Stage stage() const { return stage_; }
  // The status a failed request is answered with.
  int failStatus() const { return failStatus_; }

  // From the request line on.
  const std::string& method() const { return method_; }
  // The target's path, as sent (no query).
  const std::string& path() const { return path_; }
  const std::string& version() const { return version_; }
  // The first value of a query parameter, percent-decoded ("+" a space);
  // none when the query has no such parameter.
  std::optional<std::string> query(std::string_view name) const;

  // Once Done: a field's value, its surrounding spaces trimmed; the values
  // of a field given on several lines joined by ", " (as a list field's
  // are); none when absent. Names compare without case.
  std::optional<std::string> field(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  // The bytes after the head, taken out.
  std::string takeRest() { return std::exchange(rest_, {}); }

 private:
  Stage fail(int status);
  // One line without its CRLF.
  bool readRequestLine(std::string_view line);
  bool readField(std::string_view line);

  Stage stage_ = Stage::Line;
  int failStatus_ = 0;
  // What has come of the line being read.
  std::string pending_;
  size_t headBytes_ = 0;
  std::string method_;
  std::string path_;
  std::string queryText_;
  std::string version_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string rest_;
};

}  // namespace host
