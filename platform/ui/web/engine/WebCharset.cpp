#include "platform/ui/web/engine/WebCharset.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/Text.h"

namespace plat::ui::webcharset {
namespace {
namespace webcharsets {

// How much of a page a <meta> is looked for in.
constexpr size_t kPrescanBytes = 1024;
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The encodings a page may name, as HTML reads them (the Encoding
// Standard's labels): each label, and the converter's name of the
// encoding it stands for. Any other label (UTF-7, EBCDIC, UTF-32, the
// machine's hundreds of other sets) reads as UTF-8, as a browser reads
// it: an encoding the standard leaves out is never honoured.
struct Encoding {
  const char* converter;  // "" for UTF-8; kReplacementEncoding, kUserDefined
  std::initializer_list<const char*> labels;
};
constexpr const char* kReplacementEncoding = "replacement";
constexpr const char* kUserDefined = "x-user-defined";
const Encoding kEncodings[] = {
    {"", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"IBM866", {"866", "cp866", "csibm866", "ibm866"}},
    {"ISO-8859-2", {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"}},
    {"ISO-8859-3", {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3", "latin3"}},
    {"ISO-8859-4", {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4", "latin4"}},
    {"ISO-8859-5", {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5", "iso_8859-5:1988"}},
    {"ISO-8859-6", {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
    {"ISO-8859-7", {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {"ISO-8859-8", {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i", "iso-8859-8-i", "logical"}},
    {"ISO-8859-10", {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {"ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"ISO-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"ISO-8859-16", {"iso-8859-16"}},
    {"KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"KOI8-U", {"koi8-ru", "koi8-u"}},
    {"MACINTOSH", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"WINDOWS-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"WINDOWS-1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {"WINDOWS-1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {"WINDOWS-1252", {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252"}},
    {"WINDOWS-1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {"WINDOWS-1254", {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"WINDOWS-1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {"WINDOWS-1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {"WINDOWS-1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {"WINDOWS-1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {"MAC-CYRILLIC", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    // HTML reads GBK with the GB18030 decoder.
    {"GB18030", {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk", "gb18030"}},
    {"BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {"WINDOWS-31J", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
    {"CP949", {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    // Encodings whose text could hide markup from a reader: the whole
    // reads as one replacement character.
    {kReplacementEncoding, {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
    {"UTF-16BE", {"unicodefffe", "utf-16be"}},
    {"UTF-16LE", {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {kUserDefined, {"x-user-defined"}},
};

// The encoding a label names; null for a label of none.
const Encoding* encodingOf(const std::string& label) {
  const std::string name = plat::text::lowercaseAscii(plat::text::trimWhitespaceAndNewlines(label));
  for (const Encoding& e : kEncodings) {
    for (const char* l : e.labels) {
      if (name == l) return &e;
    }
  }
  return nullptr;
}

bool isUtf8(const Encoding* e) { return e && e->converter[0] == '\0'; }

// The converters from each encoding, opened once and kept: the page
// process opens them all before it confines itself (a converter's module
// is a file the C library loads when it is first opened). Guarded by
// converterMutex().
std::mutex& converterMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, iconv_t>& converters() {
  static auto* kept = new std::map<std::string, iconv_t>();
  return *kept;
}

// The kept converter of `name` (opened now when it was not), reset; none
// when the machine has none. The lock is held by the caller.
std::optional<iconv_t> converterLocked(const char* name) {
  auto& kept = converters();
  auto it = kept.find(name);
  if (it == kept.end()) {
    iconv_t cd = iconv_open("UTF-8", name);
    it = kept.emplace(name, cd).first;
  }
  if (it->second == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(it->second, nullptr, nullptr, nullptr, nullptr);
  return it->second;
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

// `s` read with the converter of `name`.
std::string converted(std::string_view s, const char* name) {
  std::lock_guard<std::mutex> lock(converterMutex());
  const std::optional<iconv_t> cd = converterLocked(name);
  if (!cd) return validUtf8(s);
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(s.data());
  size_t inLeft = s.size();
  while (inLeft > 0) {
    char* dst = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(*cd, &in, &inLeft, &dst, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A byte that reads as no character (or a sequence cut at the end).
      out += kReplacement;
      ++in;
      --inLeft;
      iconv(*cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // The converter's own output is UTF-8; a set it reads loosely still
  // passes through the check.
  return validUtf8(out);
}

// x-user-defined: ASCII as itself, every other byte the private-use
// character U+F700 plus the byte.
std::string userDefined(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      const unsigned code = 0xF700 + b;
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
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
  const std::string named = plat::text::lowercaseAscii(plat::text::trimWhitespaceAndNewlines(declared));
  if (webcharsets::encodingOf(named)) return named;
  const std::string meta = metaCharset(bytes);
  const webcharsets::Encoding* fromMeta = webcharsets::encodingOf(meta);
  if (!fromMeta) return "utf-8";
  // A <meta> cannot name a set of two-byte units (the page read so far
  // was read as ASCII), and names the user-defined set only as Windows'.
  const std::string converter = fromMeta->converter;
  if (converter.rfind("UTF-16", 0) == 0) return "utf-8";
  if (converter == webcharsets::kUserDefined) return "windows-1252";
  return meta;
}

std::string toUtf8(const std::string& bytes, const std::string& charset) {
  std::string_view s(bytes);
  const webcharsets::Encoding* encoding = webcharsets::encodingOf(charset);
  if (!encoding || webcharsets::isUtf8(encoding)) {
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.remove_prefix(3);
    return webcharsets::validUtf8(s);
  }
  const std::string converter = encoding->converter;
  if (converter == webcharsets::kReplacementEncoding) return s.empty() ? std::string() : webcharsets::kReplacement;
  if (converter == webcharsets::kUserDefined) return webcharsets::userDefined(s);
  if ((converter == "UTF-16LE" && s.rfind("\xFF\xFE", 0) == 0) || (converter == "UTF-16BE" && s.rfind("\xFE\xFF", 0) == 0)) {
    s.remove_prefix(2);
  }
  return webcharsets::converted(s, encoding->converter);
}

void readyConverters() {
  std::lock_guard<std::mutex> lock(webcharsets::converterMutex());
  for (const webcharsets::Encoding& e : webcharsets::kEncodings) {
    const std::string converter = e.converter;
    if (converter.empty() || converter == webcharsets::kReplacementEncoding || converter == webcharsets::kUserDefined) {
      continue;
    }
    (void)webcharsets::converterLocked(e.converter);
  }
}

}  // namespace plat::ui::webcharset
