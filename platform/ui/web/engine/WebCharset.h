// WebCharset: how the page process reads a page's bytes as text. The
// character set is the one a byte order mark gives, else the one the
// answer's Content-Type names, else the one a <meta> within the page's
// first 1024 bytes names, else UTF-8; a set the machine does not know
// reads as UTF-8, and so does a set HTML does not name (UTF-7 among
// them): only the Encoding Standard's labels are read. Whatever the bytes, the text comes out as valid UTF-8:
// a sequence that reads as no character is one U+FFFD.
#pragma once

#include <string>

namespace plat::ui::webcharset {

// The page's character set by the rules above, lower case.
std::string charsetOf(const std::string& bytes, const std::string& declared);
// The charset a <meta> of the page's first 1024 bytes names (its charset
// attribute, or a charset= inside its content), lower case; empty when none.
std::string metaCharset(const std::string& bytes);
// The bytes read in `charset` as UTF-8 (a byte order mark dropped).
std::string toUtf8(const std::string& bytes, const std::string& charset);
// Opens the converter of every set a page may name, kept for the
// process's life: the page process does it before it confines itself,
// since each converter is a module the C library loads from a file.
void readyConverters();

}  // namespace plat::ui::webcharset
