#include "platform/ui/web/engine/WebCharset.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <string_view>

#include "platform/Text.h"

namespace plat::ui::webcharset {
namespace {
namespace webcharsets {

// How much of a page a <meta> is looked for in.
constexpr size_t kPrescanBytes = 1024;
constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool isUtf8Name(const std::string& name) { return name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8"; }

// A set's name as the machine's converter knows it; HTML reads the Latin
// sets under their Windows superset.
std::string converterName(const std::string& name) {
  if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" || name == "l1") {
    return "windows-1252";
  }
  if (name == "gb2312" || name == "gbk" || name == "x-gbk") return "gb18030";
  return name;
}

bool knownCharset(const std::string& name) {
  if (name.empty()) return false;
  if (isUtf8Name(name)) return true;
  iconv_t cd = iconv_open("UTF-8", converterName(name).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// The length of the UTF-8 sequence at `at`, or 0 when none starts there.
size_t utf8Sequence(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned least = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  unsigned code = c & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string validUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    const size_t n = utf8Sequence(s, at);
    if (n == 0) {
      out += kReplacement;
      ++at;
    } else {
      out.append(s.substr(at, n));
      at += n;
    }
  }
  return out;
}

std::string converted(std::string_view s, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", converterName(charset).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return validUtf8(s);
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  while (inLeft > 0) {
    char* dst = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A byte that reads as no character (or a sequence cut at the end).
      out += kReplacement;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  // The converter's own output is UTF-8; a set it reads loosely still
  // passes through the check.
  return validUtf8(out);
}

// The value after "charset" and "=" at `at` (quotes and white space
// around it dropped).
std::string valueAfterCharset(std::string_view tag, size_t at) {
  at += 7;
  while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
  if (at >= tag.size() || tag[at] != '=') return "";
  ++at;
  while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
  if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) ++at;
  const size_t end = tag.find_first_of("\"'; \t\r\n/>", at);
  return std::string(tag.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
}

}  // namespace webcharsets
}  // namespace

std::string metaCharset(const std::string& bytes) {
  const std::string head = plat::text::lowercaseAscii(bytes.substr(0, webcharsets::kPrescanBytes));
  for (size_t at = 0; at < head.size();) {
    if (head.compare(at, 4, "<!--") == 0) {
      const size_t end = head.find("-->", at + 4);
      if (end == std::string::npos) break;
      at = end + 3;
      continue;
    }
    if (head.compare(at, 5, "<meta") == 0 && at + 5 < head.size() &&
        (std::isspace(static_cast<unsigned char>(head[at + 5])) || head[at + 5] == '/')) {
      const size_t end = head.find('>', at);
      const std::string_view tag =
          std::string_view(head).substr(at, end == std::string::npos ? std::string::npos : end - at);
      for (size_t c = tag.find("charset"); c != std::string_view::npos; c = tag.find("charset", c + 7)) {
        std::string value = webcharsets::valueAfterCharset(tag, c);
        if (!value.empty()) return value;
      }
      if (end == std::string::npos) break;
      at = end + 1;
      continue;
    }
    ++at;
  }
  return "";
}

std::string charsetOf(const std::string& bytes, const std::string& declared) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return "utf-8";
  if (bytes.rfind("\xFF\xFE", 0) == 0) return "utf-16le";
  if (bytes.rfind("\xFE\xFF", 0) == 0) return "utf-16be";
  const std::string named = plat::text::lowercaseAscii(declared);
  if (webcharsets::knownCharset(named)) return named;
  const std::string meta = metaCharset(bytes);
  // A <meta> cannot name a set of two-byte units: the page read so far was
  // read as ASCII.
  if (webcharsets::knownCharset(meta) && meta.rfind("utf-16", 0) != 0) return meta;
  return "utf-8";
}

std::string toUtf8(const std::string& bytes, const std::string& charset) {
  std::string_view s(bytes);
  const std::string name = plat::text::lowercaseAscii(charset);
  if (webcharsets::isUtf8Name(name) || !webcharsets::knownCharset(name)) {
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.remove_prefix(3);
    return webcharsets::validUtf8(s);
  }
  if ((name == "utf-16le" && s.rfind("\xFF\xFE", 0) == 0) || (name == "utf-16be" && s.rfind("\xFE\xFF", 0) == 0)) {
    s.remove_prefix(2);
  }
  return webcharsets::converted(s, name);
}

}  // namespace plat::ui::webcharset
