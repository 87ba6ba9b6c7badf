/*
 * Takes addresses apart as plain text, puts a reference together with its base, and picks out the
 * file path or host an address names. Resolving, file paths and single hosts all start from the
 * same split into parts; resolving then merges the parts of two addresses, cleans the path and
 * joins the result. Hosts found in loose text and the host of one address go through the same
 * reduction, so both come out in the same spelling. The functions keep no state between calls.
 */
#include "platform/ui/web/wire/WebAddress.h"

#include <cctype>

#include "platform/Text.h"

namespace plat::ui::webaddress {
namespace {
namespace webaddresses {

// An address split into its parts (RFC 3986, appendix B): an absent part
// is none, an empty one (the authority of "file:///a") is empty.
struct Address {
  std::optional<std::string> scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // Cuts from the outside in: scheme, then fragment, then query, then authority, and what remains
  // is the path. It refuses nothing: text that fits no other part ends up in the path.
  static Address split(const std::string& text) {
    Address a;
    size_t at = 0;
    const size_t colon = text.find(':');
    const size_t stop = text.find_first_of("/?#");
    // A colon after the first '/', '?' or '#' belongs to a later part, so "a/b:c" is all path and
    // has no scheme.
    if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop) &&
        std::isalpha(static_cast<unsigned char>(text[0]))) {
      bool valid = true;
      for (size_t i = 1; i < colon && valid; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        valid = std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }
      if (valid) {
        a.scheme = plat::text::lowercaseAscii(text.substr(0, colon));
        at = colon + 1;
      }
    }
    std::string rest = text.substr(at);
    // The fragment goes before the query is looked for, since a '?' after '#' is fragment text:
    // "p#a?b" has the fragment "a?b" and no query.
    if (const size_t hash = rest.find('#'); hash != std::string::npos) {
      a.fragment = rest.substr(hash + 1);
      rest.resize(hash);
    }
    if (const size_t question = rest.find('?'); question != std::string::npos) {
      a.query = rest.substr(question + 1);
      rest.resize(question);
    }
    if (rest.rfind("//", 0) == 0) {
      const size_t slash = rest.find('/', 2);
      a.authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
      rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    a.path = rest;
    return a;
  }

  std::string joined() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (authority) out += "//" + *authority;
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
  }
};

// The path with its "." and ".." segments taken out (RFC 3986, 5.2.4);
// empty segments ("a//b") stay.
std::string withoutDotSegments(std::string input) {
  std::string output;
  while (!input.empty()) {
    if (input.rfind("../", 0) == 0) {
      input.erase(0, 3);
    } else if (input.rfind("./", 0) == 0) {
      input.erase(0, 2);
    } else if (input.rfind("/./", 0) == 0) {
      // Erases two of the three characters, so the second slash stays to start the next segment:
      // "/./b" becomes "/b".
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.rfind("/../", 0) == 0 || input == "/..") {
      input = input == "/.." ? "/" : input.substr(3);
      // Takes back the last segment written. For "/a/b/../c" the output "/a/b" shrinks to "/a" and
      // "/c" follows, giving "/a/c"; with nothing left to take back, the ".." just vanishes.
      const size_t last = output.rfind('/');
      output.resize(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      // A leading slash is moved together with its segment, so the search starts behind it;
      // otherwise it would find that slash at 0, move nothing and loop forever.
      const size_t next = input.find('/', input.front() == '/' ? 1 : 0);
      output += input.substr(0, next);
      input = next == std::string::npos ? "" : input.substr(next);
    }
  }
  return output;
}


}  // namespace webaddresses
}  // namespace

std::string resolve(const std::string& base, const std::string& reference) {
  using webaddresses::Address;
  // Tabs and line breaks inside an address are dropped, spaces around it
  // trimmed, as browsers read an attribute's address.
  std::string cleaned;
  for (char c : plat::text::trimWhitespaceAndNewlines(reference)) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  const Address ref = Address::split(cleaned);
  // A reference with its own scheme ignores the base, and its dot segments are left as written.
  if (ref.scheme) return ref.joined();
  const Address from = Address::split(base);
  if (!from.scheme) return cleaned;
  Address out;
  out.scheme = from.scheme;
  if (ref.authority) {
    out.authority = ref.authority;
    out.path = webaddresses::withoutDotSegments(ref.path);
    out.query = ref.query;
  } else {
    out.authority = from.authority;
    if (ref.path.empty()) {
      out.path = from.path;
      // An empty path means the base's own document: "?q" replaces its query, while "#f" or an
      // empty reference keeps it.
      out.query = ref.query ? ref.query : from.query;
    } else {
      if (ref.path.front() == '/') {
        out.path = webaddresses::withoutDotSegments(ref.path);
      } else if (from.authority && from.path.empty()) {
        out.path = webaddresses::withoutDotSegments("/" + ref.path);
      } else {
        // The base's last segment is replaced, not extended: "/x/y" with "z" gives "/x/z".
        const size_t slash = from.path.rfind('/');
        const std::string directory = slash == std::string::npos ? "" : from.path.substr(0, slash + 1);
        out.path = webaddresses::withoutDotSegments(directory + ref.path);
      }
      out.query = ref.query;
    }
  }
  // The base's fragment is never inherited.
  out.fragment = ref.fragment;
  return out.joined();
}

std::optional<std::string> filePath(const std::string& url) {
  const webaddresses::Address address = webaddresses::Address::split(url);
  if (address.scheme != "file") return std::nullopt;
  if (address.authority && !address.authority->empty() &&
      plat::text::lowercaseAscii(*address.authority) != "localhost") {
    return std::nullopt;
  }
  if (address.path.empty() || address.path.front() != '/') return std::nullopt;
  // Escapes are undone only after the split, so "%3F" or "%23" becomes a character of the file's
  // name instead of starting a query or fragment. The NUL test has to follow, as "%00" is a NUL
  // only from here on.
  std::optional<std::string> path = plat::text::removePercentEscapes(address.path);
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}


namespace {
namespace webaddresses {
bool isHostByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::isalnum(b) || c == '.' || c == '-' || c == '_';
}
// The host at the start of an authority (after any user, before any
// port), lower case.
std::string hostAt(std::string_view authority) {
  if (const size_t at = authority.find('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed host holds colons of its own, so it is taken whole, brackets included; without the
  // closing bracket there is no host.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string() : plat::text::lowercaseAscii(std::string(authority.substr(0, close + 1)));
  }
  // Stopping at the first byte outside a host name drops the port, and trailing dots go too:
  // "Example.COM.:8080" gives "example.com".
  size_t end = 0;
  while (end < authority.size() && isHostByte(authority[end])) ++end;
  std::string host = plat::text::lowercaseAscii(std::string(authority.substr(0, end)));
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}
}  // namespace webaddresses
}  // namespace

std::string hostOf(const std::string& url) {
  if (!isWebAddress(url)) return std::string();
  const webaddresses::Address address = webaddresses::Address::split(url);
  return address.authority ? webaddresses::hostAt(*address.authority) : std::string();
}

void addNamedHosts(std::string_view text, std::set<std::string>* hosts, size_t most) {
  // The limit counts what the set already held on entry, and a repeated host uses up none of it.
  for (size_t at = text.find("//"); at != std::string_view::npos && hosts->size() < most; at = text.find("//", at + 2)) {
    // The authority ends at the first byte no host, user or port holds.
    size_t end = at + 2;
    // '%' is accepted so that an escaped user name does not end the scan before its '@':
    // "//u%20x@h/" still yields "h".
    while (end < text.size() && (webaddresses::isHostByte(text[end]) || text[end] == '@' || text[end] == ':' ||
                                 text[end] == '[' || text[end] == ']' || text[end] == '%')) {
      ++end;
    }
    const std::string host = webaddresses::hostAt(text.substr(at + 2, end - at - 2));
    if (!host.empty()) hosts->insert(host);
  }
}

bool isFileAddress(const std::string& url) { return plat::text::lowercaseAscii(url.substr(0, 5)) == "file:"; }

bool isWebAddress(const std::string& url) {
  const std::string lower = plat::text::lowercaseAscii(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace plat::ui::webaddress
