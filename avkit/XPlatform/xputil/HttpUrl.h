// The URL and response-head texts of the HTTP client: cutting a URL into
// host, port and request target, resolving a redirect's Location against
// the URL it came from, and reading a response head's status line and
// header values. Pure functions over UTF-8 texts.
#pragma once

#include <cstdint>
#include <string>

struct tagHttpUrlParts {
  std::string host;
  std::string portText;
  uint16_t port = 80;
  // The path and query, "/" when the URL has none.
  std::string target;
};

// Cuts `url` at "//": the host part runs to the next "/" (or the end) and
// splits at its first ":" into host and port (80 when none). The scheme is
// not looked at. False without "//", with an empty host or a port that is
// no number from 1 to 65535.
bool XPHttpCrackUrl(const std::string& url, tagHttpUrlParts* out);
// Whether `url` names the encrypted scheme, which the client cannot speak.
bool XPHttpIsEncryptedScheme(const std::string& url);
// Whether `location` is an absolute URL: a scheme of up to 15 characters
// (none of "?&/:") followed by "://" and one more character.
bool XPHttpIsAbsoluteUrl(const std::string& location);
// The URL `location` names when read against `base`: absolute as it is;
// "/..." from the host on; "?..." as the base's new query; anything else in
// place of the base's last path segment, after a leading "./" and one more
// segment for each leading "../" (never past the host). False for an empty
// location.
bool XPHttpResolveLocation(const std::string& base, const std::string& location,
                           std::string* out);

// The value of header `name` (without regard to case) in `head`: the text
// after "name:" (or "name :") at the start of a line, to the line's end
// without its CR, trimmed when asked. A header whose value is empty is
// looked up once more, the value then ending at its first ";". False when
// the head has no such line.
bool XPHttpQueryHeader(const std::string& head, const char* name, std::string* out, bool trim);
// The status code of the head's first line ("HTTP/1.1 200 OK"): false when
// the line has no "HTTP" (`*outNoHttp` set) or no blank before the code.
bool XPHttpParseStatus(const std::string& head, uint32_t* outCode, bool* outNoHttp);
// Tab, CR, LF and space off both ends.
std::string XPHttpTrim(const std::string& text);
// A UTF-8 text in GBK, for peers that read heads and form fields so; the
// text as it is when it does not convert.
std::string XPHttpToGbk(const std::string& utf8);
