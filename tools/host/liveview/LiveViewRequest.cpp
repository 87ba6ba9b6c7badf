#include "tools/host/liveview/LiveViewRequest.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {
namespace liveviewrequest {
constexpr size_t kMethodBytes = 32;

// A token's characters (RFC 9110 5.6.2).
bool tokenChar(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return tokenChar(static_cast<unsigned char>(c)); });
}

// A field value's characters: visible ones, spaces, tabs and bytes past
// ASCII; no other control character.
bool fieldValueChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query's name or value as a form encodes it: "%XX" is the byte XX, "+"
// a space; a "%" not followed by two hex digits stands for itself.
std::string decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
}  // namespace liveviewrequest
}  // namespace

LiveViewRequest::Stage LiveViewRequest::fail(int status) {
  stage_ = Stage::Failed;
  failStatus_ = status;
  pending_.clear();
  fields_.clear();
  return stage_;
}

LiveViewRequest::Stage LiveViewRequest::feed(std::string_view bytes) {
  if (stage_ == Stage::Failed) return stage_;
  if (stage_ == Stage::Done) {
    rest_.append(bytes);
    return stage_;
  }
  pending_.append(bytes);
  while (stage_ == Stage::Line || stage_ == Stage::Fields) {
    const size_t end = pending_.find('\n');
    // The line so far (to its line feed, or all that came of it) with the
    // bytes still to come at least: past its bound, it fails as soon as it
    // is known, so that a request reads the same in any pieces.
    const size_t least = end == std::string::npos ? pending_.size() + 1 : end + 1;
    if (stage_ == Stage::Line && least > kLineBytes + 2) return fail(414);
    if (stage_ == Stage::Fields && headBytes_ + least > kHeadBytes) return fail(431);
    if (end == std::string::npos) return stage_;
    if (end == 0 || pending_[end - 1] != '\r') return fail(400);
    const std::string_view line(pending_.data(), end - 1);
    headBytes_ += end + 1;
    if (stage_ == Stage::Line) {
      if (!readRequestLine(line)) return stage_;
      stage_ = Stage::Fields;
    } else if (line.empty()) {
      stage_ = Stage::Done;
    } else if (!readField(line)) {
      return stage_;
    }
    pending_.erase(0, end + 1);
  }
  if (stage_ == Stage::Done) {
    rest_ = std::move(pending_);
    pending_.clear();
  }
  return stage_;
}

bool LiveViewRequest::readRequestLine(std::string_view line) {
  namespace lr = liveviewrequest;
  const size_t first = line.find(' ');
  const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    fail(400);
    return false;
  }
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!lr::isToken(method) || method.size() > lr::kMethodBytes || target.empty() || target.front() != '/' ||
      !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; })) {
    fail(400);
    return false;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    const bool aVersion = version.size() == 8 && version.substr(0, 5) == "HTTP/" &&
                          std::isdigit(static_cast<unsigned char>(version[5])) && version[6] == '.' &&
                          std::isdigit(static_cast<unsigned char>(version[7]));
    fail(aVersion ? 505 : 400);
    return false;
  }
  method_ = method;
  version_ = version;
  const size_t mark = target.find('?');
  path_ = target.substr(0, mark);
  queryText_ = mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1));
  return true;
}

bool LiveViewRequest::readField(std::string_view line) {
  namespace lr = liveviewrequest;
  // A line that begins with a space or a tab would continue the one
  // before it (folding), which no sender may do any more.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !lr::isToken(line.substr(0, colon))) {
    fail(400);
    return false;
  }
  const std::string_view value = lr::trimmed(line.substr(colon + 1));
  if (!std::all_of(value.begin(), value.end(), [](char c) { return lr::fieldValueChar(static_cast<unsigned char>(c)); })) {
    fail(400);
    return false;
  }
  if (fields_.size() >= kFields) {
    fail(431);
    return false;
  }
  const std::string_view name = line.substr(0, colon);
  // Two hosts leave the request's own unknown.
  if (lr::sameName(name, "Host") && field("Host")) {
    fail(400);
    return false;
  }
  fields_.emplace_back(std::string(name), std::string(value));
  return true;
}

std::optional<std::string> LiveViewRequest::query(std::string_view name) const {
  namespace lr = liveviewrequest;
  size_t start = 0;
  while (start <= queryText_.size()) {
    size_t end = queryText_.find('&', start);
    if (end == std::string::npos) end = queryText_.size();
    const std::string_view item(queryText_.data() + start, end - start);
    const size_t equals = item.find('=');
    if (lr::decoded(item.substr(0, equals)) == name) {
      return equals == std::string_view::npos ? std::string() : lr::decoded(item.substr(equals + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> LiveViewRequest::field(std::string_view name) const {
  std::optional<std::string> value;
  for (const auto& [n, v] : fields_) {
    if (!liveviewrequest::sameName(n, name)) continue;
    if (value) {
      *value += ", " + v;
    } else {
      value = v;
    }
  }
  return value;
}

}  // namespace host
