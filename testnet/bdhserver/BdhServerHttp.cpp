// The big-data server's HTTP/1.1 downloads: stored files at the addresses
// the upload answers name, and through the download form, which wants the
// download key. One GET after another on a connection; no request bodies.
#include <algorithm>

#include "platform/Text.h"
#include "testnet/appserver/FormParser.h"
#include "testnet/bdhserver/BdhHttpHead.h"
#include "testnet/bdhserver/BdhServerImpl.h"

namespace testnet {

namespace {

namespace bdhserver_http {

// The form's parameters, all of which the client sends.
constexpr const char* kFormParameters[] = {"ver", "openid", "bid", "authkey", "fileid", "filetype"};
// Nine digits at most give 999999999, which fits any unsigned long, so the std::stoul on a
// Content-Length cannot throw out of range.
constexpr size_t kMaxDigits = 9;

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
  }
  return "Error";
}

// Content-Length is sent even when it is 0, so a client on a connection that stays open knows
// where the answer ends. `closeAfter` only announces the close here; the caller still has to close
// the connection.
std::string head(int status, size_t contentLength, bool closeAfter) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) + "\r\n";
  if (status == 200) text += "Content-Type: application/octet-stream\r\n";
  text += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  if (closeAfter) text += "Connection: close\r\n";
  return text + "\r\n";
}

std::string trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// The first exact, case-sensitive match wins. The pointer leads into `fields`, so it must not
// outlive them; null means the name is absent, which is not the same as an empty value.
const std::string* field(const Fields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace bdhserver_http

}  // namespace

namespace bh = bdhserver_http;

// Takes one request head off the front of `input`. Nothing is removed until a whole head within
// `maxHead` is there, so the caller can append more bytes and call again; once it is there it is
// removed even when its request line turns out bad.
BdhHttpHead readBdhHttpHead(std::string* input, size_t maxHead) {
  BdhHttpHead head;
  const size_t end = input->find("\r\n\r\n");
  // The bound holds with and without the closing blank line. With a limit of 16384, 16384 bytes
  // without one still wait for more, and 16385 are too long.
  if (end == std::string::npos || end > maxHead) {
    if (input->size() > maxHead) head.outcome = BdhHttpHead::Outcome::TooLong;
    return head;
  }
  std::vector<std::string> lines;
  // With "GET / HTTP/1.1", one "A: b" field and the blank line, `end` is 20: the lines start at 0
  // and 16, then `at` becomes 22 and the loop stops. The `<=` yields one empty line even when
  // `end` is 0, so lines.front() below is valid.
  for (size_t at = 0; at <= end;) {
    size_t next = input->find("\r\n", at);
    if (next == std::string::npos || next > end) next = end;
    lines.push_back(input->substr(at, next - at));
    at = next + 2;
  }
  // Bytes after the blank line stay, as they may begin the next request.
  input->erase(0, end + 4);
  const std::string& requestLine = lines.front();
  const size_t sp1 = requestLine.find(' ');
  const size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
  const std::string version = sp2 == std::string::npos ? "" : requestLine.substr(sp2 + 1);
  // Refuses an empty method, an empty target and a missing version. The version is everything
  // after the second space, so "GET /a b HTTP/1.1" fails with the version "b HTTP/1.1".
  if (sp1 == 0 || sp2 == std::string::npos || sp2 == sp1 + 1 ||
      (version != "HTTP/1.1" && version != "HTTP/1.0")) {
    head.outcome = BdhHttpHead::Outcome::BadLine;
    return head;
  }
  // The fields below can turn this on but never off, so an HTTP/1.0 request closes its connection
  // even when it asks for keep-alive.
  bool closeAfter = version == "HTTP/1.0";
  bool hasBody = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
    const std::string name = plat::text::lowercaseAscii(bh::trimmed(lines[i].substr(0, colon)));
    const std::string value = plat::text::lowercaseAscii(bh::trimmed(lines[i].substr(colon + 1)));
    if (name == "connection") closeAfter = closeAfter || value == "close";
    if (name == "transfer-encoding") hasBody = true;
    // A length of "0" is accepted; "5", an empty value, non-digits or more than nine digits count
    // as a body. Bodies are not read here, so their bytes would otherwise be taken for the next
    // request.
    if (name == "content-length") {
      const bool digits = !value.empty() && value.size() <= bh::kMaxDigits &&
                          std::all_of(value.begin(), value.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      if (!digits || std::stoul(value) != 0) hasBody = true;
    }
  }
  head.outcome = hasBody ? BdhHttpHead::Outcome::HasBody : BdhHttpHead::Outcome::Request;
  head.method = requestLine.substr(0, sp1);
  head.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  head.closeAfter = closeAfter;
  return head;
}

// One read may bring several requests, so heads are taken until one is incomplete, the connection
// is closing or a delayed answer is pending.
void BdhServer::Impl::readHttp(BdhConnection* conn) {
  while (!conn->closing && !conn->answerPending) {
    const BdhHttpHead head = readBdhHttpHead(&conn->input, options.maxHttpHead);
    switch (head.outcome) {
      case BdhHttpHead::Outcome::Incomplete:
        return;
      case BdhHttpHead::Outcome::TooLong:
        // A head that is too long stays in `input`, so going round the loop again would meet it
        // again; hence the return.
        write(conn, bh::head(431, 0, true));
        badFrame(conn, "HTTP head too long");
        return;
      case BdhHttpHead::Outcome::BadLine:
      case BdhHttpHead::Outcome::HasBody:
        write(conn, bh::head(400, 0, true));
        badFrame(conn, head.outcome == BdhHttpHead::Outcome::BadLine ? "bad HTTP request line"
                                                                     : "HTTP request with a body");
        return;
      case BdhHttpHead::Outcome::Request:
        serveHttp(conn, head.method, head.target, head.closeAfter);
        break;
    }
  }
}

void BdhServer::Impl::serveHttp(BdhConnection* conn, const std::string& method,
                                const std::string& target, bool closeAfter) {
  BdhHttpRecord record;
  record.connectionId = conn->id;
  record.listenerPort = conn->localPort;
  record.method = method;
  record.target = target;
  const size_t question = target.find('?');
  const std::string path = target.substr(0, question);
  const std::string query = question == std::string::npos ? "" : target.substr(question + 1);

  std::optional<std::string> bytes;
  int status = 404;
  // Copies the bytes out under the lock, because stored files are shared with the callers'
  // threads, and the answer is built after the lock is released.
  auto find = [&](const std::string& uuid, BdhFileKind* kind) -> std::optional<std::string> {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = stored.find(uuid);
    if (it == stored.end()) return std::nullopt;
    if (kind) *kind = it->second.kind;
    return it->second.bytes;
  };
  if (method != "GET") {
    status = 405;
  } else if (path == kBdhDownloadPath) {
    const Fields fields = parseQuery(query);
    // Only presence is checked, so empty values pass. This comes before the key check, and the key
    // before the lookup: a wrong key gives 403 whether or not the file exists.
    const bool complete = std::all_of(std::begin(bh::kFormParameters), std::end(bh::kFormParameters),
                                      [&](const char* name) { return bh::field(fields, name); });
    if (!complete) {
      status = 400;
    } else if (*bh::field(fields, "authkey") != downloadKeyHex) {
      status = 403;
    } else {
      record.fileId = *bh::field(fields, "fileid");
      bytes = find(record.fileId, nullptr);
      status = bytes ? 200 : 404;
    }
  } else if (plat::text::hasPrefix(path, kBdhStoredPath)) {
    // "<uuid>" for every stored file; "<uuid>/<variant>" for a picture's
    // download records.
    const std::string rest = path.substr(std::string(kBdhStoredPath).size());
    // For "/stored/abc/2", `rest` is "abc/2", the file id "abc" and the variant "2". Without a
    // slash the whole rest is the id.
    const size_t slash = rest.find('/');
    record.fileId = rest.substr(0, slash);
    BdhFileKind kind = BdhFileKind::File;
    bytes = find(record.fileId, &kind);
    if (bytes && slash != std::string::npos) {
      const std::string variant = rest.substr(slash + 1);
      // The variant is compared as text, so "01" or an empty one gives 404. Every known variant is
      // answered with the same stored bytes.
      const bool known =
          kind == BdhFileKind::Picture &&
          std::any_of(std::begin(kBdhPictureVariants), std::end(kBdhPictureVariants),
                      [&](uint32_t v) { return variant == std::to_string(v); });
      if (!known) bytes.reset();
    }
    status = bytes ? 200 : 404;
  }

  // Refusals leave before any fault is looked up, so a failed request does not use one up.
  if (status != 200) {
    record.status = status;
    keepHttpRecord(std::move(record));
    write(conn, bh::head(status, 0, closeAfter));
    if (closeAfter) closeGracefully(conn);
    return;
  }
  // Taking a fault counts it as used, and the first that applies returns, so a request answered
  // 500 leaves mid-body and slow faults for later ones.
  if (takeFault(BdhFaultKind::HttpError500, path)) {
    log("answering 500 to " + target + " (fault)");
    record.status = 500;
    keepHttpRecord(std::move(record));
    write(conn, bh::head(500, 0, closeAfter));
    if (closeAfter) closeGracefully(conn);
    return;
  }
  record.status = 200;
  // The record is kept before the answer is written, so whoever has received the answer can
  // already find it. It says 200 even if a fault below cuts the body short.
  keepHttpRecord(std::move(record));
  std::string answer = bh::head(200, bytes->size(), closeAfter);
  if (takeFault(BdhFaultKind::HttpCloseMidBody, path)) {
    log("closing mid-body at " + target + " (fault)");
    // The head already promised the full size, so the client can tell the body is cut: of 5 bytes,
    // 2 are sent. The connection then closes whatever `closeAfter` says.
    answer.append(*bytes, 0, bytes->size() / 2);
    write(conn, std::move(answer));
    closeGracefully(conn);
    return;
  }
  answer += *bytes;
  if (const auto slow = takeFault(BdhFaultKind::HttpSlow, path)) {
    log("answering " + target + " late (fault)");
    // On a connection that stays open, this stops the loop in readHttp, so a later request is not
    // answered ahead of this one.
    conn->answerPending = !closeAfter;
    writeLater(conn, std::move(answer), slow->delay, closeAfter);
    return;
  }
  write(conn, std::move(answer));
  if (closeAfter) closeGracefully(conn);
}

}  // namespace testnet
