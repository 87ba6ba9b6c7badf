// WebAddress: the web view's reading of addresses, shared by the
// application's side (which fetches what a page names) and the page
// process (which resolves what a page writes).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace plat::ui::webaddress {

// `reference` resolved against the absolute address `base` (RFC 3986).
std::string resolve(const std::string& base, const std::string& reference);

// The path of the device's file that a file:// address names: the
// address's path with its escapes undone (its query and fragment are no
// part of it). None for another scheme, another host than the device's
// own (empty or "localhost"), a path that is not absolute, or one with a
// broken escape or a NUL.
std::optional<std::string> filePath(const std::string& url);

// The host of an http or https address, lower case, without its port or
// user; empty for another address.
std::string hostOf(const std::string& url);

// The hosts a text names after a "//" (an address's authority: absolute
// and scheme-relative addresses alike), lower case, each once, added to
// `hosts` (at most `most` of them): how the application knows, without
// reading the page as its engine does, which hosts a page or a sheet
// could lead its page process to ask for.
void addNamedHosts(std::string_view text, std::set<std::string>* hosts, size_t most);

// The address's scheme is file, or http or https (any case).
bool isFileAddress(const std::string& url);
bool isWebAddress(const std::string& url);

}  // namespace plat::ui::webaddress
