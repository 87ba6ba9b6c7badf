/*
 * Turns request text into name/value fields and file parts. Query strings and URL-encoded forms
 * share one splitter and differ only in how "+" is read. A multipart body takes two steps: the
 * boundary is first drawn from the content type, then passed to the body parser, which reads each
 * part's headers with the same parameter lookup. The functions keep no state between calls.
 */
#include "testnet/appserver/FormParser.h"

#include <cctype>

namespace testnet {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits before decoding, so an escaped "%26" or "%3D" stays inside its name or value. Repeated
// names are kept in order, empty pieces are skipped, and a piece without "=" gets an empty value:
// "a=1&&b" gives (a, 1) and (b, "").
Fields parsePairs(const std::string& text, bool plusIsSpace) {
  Fields fields;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const size_t eq = piece.find('=');
      if (eq == std::string::npos) {
        fields.emplace_back(percentDecode(piece, plusIsSpace), "");
      } else {
        fields.emplace_back(percentDecode(piece.substr(0, eq), plusIsSpace),
                            percentDecode(piece.substr(eq + 1), plusIsSpace));
      }
    }
    start = end + 1;
  }
  return fields;
}

std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // may be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of `name="..."` (or unquoted) in a header line, if present.
std::optional<std::string> headerParameter(const std::string& line, const std::string& name) {
  // Only the search uses the lowered copy, so `name` must be lower case. Its offsets match `line`,
  // from which the value is cut with its case intact.
  const std::string lowered = lower(line);
  size_t at = 0;
  while ((at = lowered.find(name + "=", at)) != std::string::npos) {
    // Only at the start of a parameter, so that "filename=" is not read as "name=".
    if (at > 0 && lowered[at - 1] != ';' && lowered[at - 1] != ' ') {
      at += name.size();
      continue;
    }
    size_t pos = at + name.size() + 1;
    if (pos < line.size() && line[pos] == '"') {
      const size_t close = line.find('"', pos + 1);
      if (close == std::string::npos) return std::nullopt;
      return line.substr(pos + 1, close - pos - 1);
    }
    size_t end = line.find(';', pos);
    if (end == std::string::npos) end = line.size();
    std::string value = line.substr(pos, end - pos);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An incomplete or non-hex escape falls through and is copied literally. "%2F" becomes 2 * 16
    // + 15 = 47, "/", while "%2" stays as it is.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += (plusIsSpace && c == '+') ? ' ' : c;
  }
  return out;
}

Fields parseQuery(const std::string& query) { return parsePairs(query, false); }

Fields parseUrlEncodedForm(const std::string& body) { return parsePairs(body, true); }

std::optional<std::string> multipartBoundary(const std::string& contentType) {
  if (lower(contentType).rfind("multipart/form-data", 0) != 0) return std::nullopt;
  auto boundary = headerParameter(contentType, "boundary");
  // An empty boundary would leave a bare "--" as the delimiter.
  if (!boundary || boundary->empty()) return std::nullopt;
  return boundary;
}

// Any malformed part voids the whole body; parts already read are not returned. Text before the
// first delimiter is ignored.
std::optional<MultipartBody> parseMultipart(const std::string& body, const std::string& boundary) {
  MultipartBody result;
  const std::string delimiter = "--" + boundary;
  size_t pos = body.find(delimiter);
  if (pos == std::string::npos) return std::nullopt;
  for (;;) {
    // Each round starts with `pos` on a delimiter.
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) return result;  // closing delimiter
    if (body.compare(pos, 2, "\r\n") != 0) return std::nullopt;
    pos += 2;
    const size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string::npos) return std::nullopt;
    std::optional<std::string> name;
    std::optional<std::string> fileName;
    std::string contentType;
    size_t line = pos;
    while (line < headersEnd) {
      size_t lineEnd = body.find("\r\n", line);
      if (lineEnd == std::string::npos || lineEnd > headersEnd) lineEnd = headersEnd;
      const std::string header = body.substr(line, lineEnd - line);
      const std::string lowered = lower(header);
      if (lowered.rfind("content-disposition:", 0) == 0) {
        name = headerParameter(header, "name");
        fileName = headerParameter(header, "filename");
      } else if (lowered.rfind("content-type:", 0) == 0) {
        contentType = header.substr(13);
        while (!contentType.empty() && contentType.front() == ' ') contentType.erase(0, 1);
      }
      line = lineEnd + 2;
    }
    const size_t dataStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is left out of the data.
    const size_t next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string::npos || !name) return std::nullopt;
    std::string data = body.substr(dataStart, next - dataStart);
    // The presence of a filename decides, so even filename="" makes a file part.
    if (fileName) {
      result.files.push_back(FilePart{*name, *fileName, contentType, std::move(data)});
    } else {
      result.fields.emplace_back(*name, std::move(data));
    }
    // Skips the line break, putting `pos` on the "--" of the next delimiter.
    pos = next + 2;
  }
}

}  // namespace testnet
