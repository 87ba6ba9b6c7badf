/*
 * Treats URLs and response heads as plain strings: positions are found by searching and pieces cut
 * by substr, and nothing is kept between calls. A redirect goes through XPHttpResolveLocation,
 * which asks XPHttpIsAbsoluteUrl first and otherwise splits the base with pathStart. Header
 * lookups and the scheme test share findNoCase, which folds ASCII letters alone.
 */
#include "avkit/XPlatform/xputil/HttpUrl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xpstring.h"

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Position of `needle` in `text` from `start`, without regard to ASCII case.
size_t findNoCase(const std::string& text, const std::string& needle, size_t start) {
  if (needle.empty() || text.size() < needle.size()) return std::string::npos;
  // The bound keeps text[i + k] inside the text; a start too near the end gives npos.
  for (size_t i = start; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lowerAscii(text[i + k]) == lowerAscii(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

// Where the path of `url` starts: the first "/" or "?" after its host.
size_t pathStart(const std::string& url) {
  const size_t slashes = url.find("//");
  const size_t hostFrom = slashes == std::string::npos ? 0 : slashes + 2;
  // For "h?q=1" this gives 1, so a query without a path still ends the host.
  const size_t end = url.find_first_of("/?", hostFrom);
  return end == std::string::npos ? url.size() : end;
}

}  // namespace

std::string XPHttpTrim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t from = text.find_first_not_of(blanks);
  // An all-blank text ends here, since the subtraction below needs two real positions.
  if (from == std::string::npos) return {};
  const size_t to = text.find_last_not_of(blanks);
  return text.substr(from, to - from + 1);
}

bool XPHttpCrackUrl(const std::string& url, tagHttpUrlParts* out) {
  const size_t slashes = url.find("//");
  if (slashes == std::string::npos || out == nullptr) return false;
  const size_t hostFrom = slashes + 2;
  const size_t slash = url.find('/', hostFrom);
  const std::string hostPart =
      url.substr(hostFrom, slash == std::string::npos ? std::string::npos : slash - hostFrom);
  if (hostPart.empty()) return false;
  // Fields are filled as they are cut, so after a false return some may already hold new text.
  // With "h:8080/a?b" after the slashes, the host is h, the port 8080 and the target "/a?b".
  out->target = slash == std::string::npos ? "/" : url.substr(slash);
  const size_t colon = hostPart.find(':');
  out->host = hostPart.substr(0, colon);
  out->portText = colon == std::string::npos ? "80" : hostPart.substr(colon + 1);
  if (out->host.empty()) return false;
  uint32_t port = 0;
  // The range is checked on 32 bits, before the cast could turn 65616 into 80.
  if (!xp_strtoul(out->portText.c_str(), &port) || port == 0 || port > 65535) return false;
  out->port = static_cast<uint16_t>(port);
  return true;
}

bool XPHttpIsEncryptedScheme(const std::string& url) {
  const std::string head = XPHttpTrim(url).substr(0, 8);
  return findNoCase(head, "https://", 0) == 0;
}

bool XPHttpIsAbsoluteUrl(const std::string& location) {
  const size_t mark = location.find("://");
  if (mark == std::string::npos || mark == 0 || mark > 15) return false;
  // A location whose path or query carries a whole URL has a "/" or "?" before the mark; it is
  // relative, although the mark was found.
  if (location.find_first_of("?&/:") < mark) return false;
  return location.size() > mark + 3;
}

bool XPHttpResolveLocation(const std::string& base, const std::string& location,
                           std::string* out) {
  if (location.empty() || out == nullptr) return false;
  if (XPHttpIsAbsoluteUrl(location)) {
    *out = location;
    return true;
  }
  const size_t pathFrom = pathStart(base);
  const std::string origin = base.substr(0, pathFrom);
  if (location[0] == '/') {
    *out = origin + location;
    return true;
  }
  const size_t query = base.find('?', pathFrom);
  const std::string path = base.substr(pathFrom, query == std::string::npos ? std::string::npos
                                                                            : query - pathFrom);
  if (location[0] == '?') {
    *out = origin + path + location;
    return true;
  }
  // The directories of the base path: its segments but the last.
  std::vector<std::string> segments;
  // Each segment starts after its "/". A path ending in "/" gives an empty last segment: "/a/"
  // becomes "a" and "", and dropping the last one keeps the directory a.
  size_t at = 0;
  while (at < path.size()) {
    const size_t from = path[at] == '/' ? at + 1 : at;
    const size_t next = path.find('/', from);
    segments.push_back(path.substr(from, next == std::string::npos ? std::string::npos : next - from));
    at = next == std::string::npos ? path.size() : next;
  }
  if (!segments.empty()) segments.pop_back();
  std::string rest = location;
  // Dot segments are resolved at the front of the location alone. With base "h/a/b/c?x=1" and
  // location "../d", the segments a, b, c lose first c, then b, and the result is "h/a/d".
  for (;;) {
    if (rest.compare(0, 2, "./") == 0) {
      rest.erase(0, 2);
    } else if (rest.compare(0, 3, "../") == 0) {
      rest.erase(0, 3);
      if (!segments.empty()) segments.pop_back();
    } else {
      break;
    }
  }
  std::string joined = origin;
  for (const std::string& s : segments) joined += "/" + s;
  *out = joined + "/" + rest;
  return true;
}

bool XPHttpQueryHeader(const std::string& head, const char* name, std::string* out, bool trim) {
  if (name == nullptr || *name == '\0' || out == nullptr) return false;
  // The line feed pins the name to the start of a line, so "Length" does not match inside
  // "Content-Length"; the head's first line can never match.
  const std::string plain = std::string("\n") + name + ":";
  const std::string spaced = std::string("\n") + name + " :";
  size_t at = findNoCase(head, plain, 0);
  size_t valueFrom = at == std::string::npos ? at : at + plain.size();
  if (at == std::string::npos) {
    at = findNoCase(head, spaced, 0);
    if (at == std::string::npos) return false;
    valueFrom = at + spaced.size();
  }
  auto valueTo = [&head](size_t from, const char* ends) {
    const size_t end = head.find_first_of(ends, from);
    return end == std::string::npos ? head.size() : end;
  };
  auto cut = [&](size_t from, size_t to) {
    std::string v = head.substr(from, to - from);
    if (!v.empty() && v.back() == '\r') v.pop_back();
    return trim ? XPHttpTrim(v) : v;
  };
  *out = cut(valueFrom, valueTo(valueFrom, "\n"));
  if (out->empty()) {
    // The second search takes the "name:" form and starts after the first value's beginning; when
    // it finds none, the empty value stands and the result is still true.
    const size_t again = findNoCase(head, plain, valueFrom);
    if (again != std::string::npos) {
      const size_t from = again + plain.size();
      *out = cut(from, valueTo(from, ";\n"));
    }
  }
  return true;
}

bool XPHttpParseStatus(const std::string& head, uint32_t* outCode, bool* outNoHttp) {
  if (outNoHttp) *outNoHttp = false;
  const size_t lineEnd = head.find_first_of("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::string upper = line;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper.find("HTTP") == std::string::npos) {
    if (outNoHttp) *outNoHttp = true;
    return false;
  }
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return false;
  const size_t end = line.find(' ', blank + 1);
  // In "HTTP/1.1 200 OK" the blanks are at 8 and 12, so three characters from 9 are taken; without
  // a second blank the code runs to the line's end.
  const std::string code =
      line.substr(blank + 1, end == std::string::npos ? std::string::npos : end - blank - 1);
  uint32_t value = 0;
  xp_strtoul(code.c_str(), &value);
  if (outCode) *outCode = value;
  return true;
}

std::string XPHttpToGbk(const std::string& utf8) {
  if (utf8.empty()) return utf8;
  xp::strutf16 wide;
  xp::strutf8 out;
  // If either conversion fails the input comes back, so the result alone does not tell whether the
  // text is GBK.
  if (!xp_utf82utf16(utf8.data(), static_cast<uint32_t>(utf8.size()), wide) ||
      !xp_utf162gbk(wide.c_str(), wide.length(), out))
    return utf8;
  return std::string(out.c_str(), out.length());
}
