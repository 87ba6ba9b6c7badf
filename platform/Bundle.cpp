/*
 * Finds files and localized strings in a resource folder. A string lookup picks a language, builds
 * the path of its table, parses that file once and keeps the result in a process-wide cache; a
 * resource lookup tries the folder itself first and then the chosen language's folder. The main
 * bundle, while it still points at its original folder, answers resource lookups from cached
 * directory listings instead of asking the disk each time. Listings and language lists carry the
 * cache generation they were made in, so raising that number outdates them, while parsed tables
 * carry none and are erased.
 */
#include "platform/Bundle.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_set>

#include "platform/BuildSettings.h"
#include "platform/Device.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace plat {
namespace {

const char kDefaultTable[] = "Localizable";
const char kLanguageFolderType[] = "lproj";
// Bumped by clearCaches(); starts at 1 because 0 marks a list never made.
std::atomic<uint64_t> gCacheGeneration{1};
const char kStringsType[] = "strings";

// Parsed tables by file path; a null entry remembers a missing or broken
// file, so that lookups in tables a language lacks stay cheap.
struct TableCache {
  // Guards the map only: files are read and parsed with it released, so a slow read doesn't hold
  // up lookups in other tables.
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const Bundle::StringTable>> tables;
};

TableCache& tableCache() {
  // Allocated once and never freed, so threads still looking up strings while statics are
  // destroyed find it intact.
  static TableCache* cache = new TableCache();
  return *cache;
}

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string* out, uint32_t codePoint) {
  text::appendUtf8(*out, static_cast<char32_t>(codePoint));
}

// UTF-16 text (after its byte-order mark) as UTF-8; a lone surrogate
// becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Stops before an odd last byte, which is dropped. For the little-endian bytes 41 00, a is 0x41
  // and b is 0, giving the unit 0x0041.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<uint8_t>(bytes[i]);
    const auto b = static_cast<uint8_t>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
  }
  return text::toUtf8(units);
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Needs a character that passed isHexDigit: whatever isn't a digit or a lower-case letter is
// computed as if it were 'A' to 'F'.
uint32_t hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  return static_cast<uint32_t>(c - 'A' + 10);
}

// '/' counts as part of a bare word, and comments are looked for only between words, so a//b reads
// as one word.
bool isUnquotedChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '/' || c == ':' || c == '.' || c == '-';
}

// A reader of the ".strings" text format over UTF-8 text.
class StringsReader {
 public:
  explicit StringsReader(std::string_view text) : text_(text) {}

  // One entry per turn, key = value; or just key;. Any error discards the entries read so far, so
  // a caller gets the whole table or nothing; empty text gives an empty table.
  std::optional<Bundle::StringTable> read() {
    Bundle::StringTable table;
    for (;;) {
      if (!skipSpaceAndComments()) return std::nullopt;
      if (atEnd()) return table;
      std::string key;
      if (!readString(&key)) return std::nullopt;
      if (!skipSpaceAndComments()) return std::nullopt;
      std::string value = key;  // "key"; alone means the text is the key
      if (peek() == '=') {
        ++pos_;
        if (!skipSpaceAndComments() || !readString(&value) || !skipSpaceAndComments()) {
          return std::nullopt;
        }
      }
      // At the end of the text peek() gives '\0', so a last entry without its semicolon fails here
      // too.
      if (peek() != ';') return std::nullopt;
      ++pos_;
      table[key] = std::move(value);  // a repeated key: the last one counts
    }
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  // '\0' at the end lets callers compare with an expected character without a separate end check.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  // False on a comment that never ends.
  bool skipSpaceAndComments() {
    while (!atEnd()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        const size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        const size_t end = text_.find('\n', pos_ + 2);
        // A line comment may end with the text, unlike a block comment, which must be closed.
        pos_ = (end == std::string_view::npos) ? text_.size() : end + 1;
      } else {
        return true;
      }
    }
    return true;
  }

  bool readString(std::string* out) {
    out->clear();
    if (peek() == '"') return readQuoted(out);
    const size_t start = pos_;
    while (!atEnd() && isUnquotedChar(text_[pos_])) ++pos_;
    // A bare word needs at least one character, while the quoted form may be empty ("").
    if (pos_ == start) return false;
    out->assign(text_.substr(start, pos_ - start));
    return true;
  }

  // Expects pos_ on the opening quote and leaves it just past the closing one. Escapes are decoded
  // into UTF-8 as they are met; the only state carried between them is a high surrogate that may
  // still find its partner.
  bool readQuoted(std::string* out) {
    ++pos_;  // the opening quote
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
    auto flushPending = [&] {
      if (pendingHigh) appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    };
    while (!atEnd()) {
      // A run of plain characters is taken whole.
      size_t end = pos_;
      while (end < text_.size() && text_[end] != '"' && text_[end] != '\\') ++end;
      if (end > pos_) {
        // Plain text after a high surrogate means its partner isn't coming, so U+FFFD is written
        // first to keep the output in order.
        flushPending();
        out->append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (atEnd()) break;
      }
      const char c = text_[pos_++];
      if (c == '"') {
        flushPending();
        return true;
      }
      // A backslash as the very last character has nothing to escape and leaves the string
      // unclosed.
      if (atEnd()) return false;
      const char e = text_[pos_++];
      if (e == 'U' || e == 'u') {
        uint32_t unit = 0;
        int digits = 0;
        // Takes one to four hexadecimal digits and stops at the first other character, so \U41
        // followed by a space gives 0x41, 'A'.
        while (digits < 4 && !atEnd() && isHexDigit(text_[pos_])) {
          unit = unit * 16 + hexValue(text_[pos_++]);
          ++digits;
        }
        if (digits == 0) return false;
        if (pendingHigh && isLowSurrogate(unit)) {
          // For \UD83D\UDE00: 0xD83D - 0xD800 is 0x3D, shifted by 10 it is 0xF400; 0xDE00 - 0xDC00
          // is 0x200; with 0x10000 the sum is U+1F600.
          appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
          pendingHigh = 0;
        } else {
          flushPending();
          if (isHighSurrogate(unit)) {
            // Held back rather than written, since only the next escape can tell whether it's half
            // of a pair. A second high surrogate in a row first flushes the earlier one as U+FFFD.
            pendingHigh = unit;
          } else {
            appendUtf8(out, isLowSurrogate(unit) ? 0xFFFD : unit);
          }
        }
        continue;
      }
      flushPending();
      switch (e) {
        case 'n': out->push_back('\n'); break;
        case 't': out->push_back('\t'); break;
        case 'r': out->push_back('\r'); break;
        case 'a': out->push_back('\a'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'v': out->push_back('\v'); break;
        default:
          if (e >= '0' && e <= '7') {
            uint32_t code = static_cast<uint32_t>(e - '0');
            // At most two more octal digits follow the first: \101 goes 1, 8, 65 and gives 'A'.
            // The result is a code point written as UTF-8, so values above 127 take more than one
            // byte.
            for (int i = 0; i < 2 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
              code = code * 8 + static_cast<uint32_t>(text_[pos_++] - '0');
            }
            appendUtf8(out, code);
          } else {
            out->push_back(e);  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    return false;  // no closing quote
  }

  std::string_view text_;
  size_t pos_ = 0;
};

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string resourceName(const std::string& name, const std::string& type) {
  return type.empty() ? name : name + "." + type;
}

}  // namespace

// A snapshot of one folder's names. It is shared as const, so a thread can go on reading its copy
// after the slot has been given a newer one.
struct Bundle::Listing {
  uint64_t generation = 0;
  std::string folder;
  std::unordered_set<std::string> names;
};

// builtResources_ keeps the main bundle's first folder and stays empty for other bundles;
// comparing it with the current folder decides whether the listings may be used.
Bundle::Bundle(std::string resourcePath, bool isMain)
    : resourcePath_(resourcePath), isMain_(isMain), builtResources_(isMain ? resourcePath : std::string()) {}

// There is one slot for the top folder and one for a language folder, so asking for another
// language replaces the previous listing. A folder that can't be listed yields an empty listing,
// which is kept like any other.
std::shared_ptr<const Bundle::Listing> Bundle::listingOf(const std::string& folder, bool top) const {
  // Read before the disk is: if the caches are cleared during the listing, the result carries the
  // old number and is made again next time.
  const uint64_t generation = gCacheGeneration.load();
  std::shared_ptr<const Listing>& slot = top ? topListing_ : languageListing_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (slot && slot->generation == generation && slot->folder == folder) return slot;
  }
  // The disk is read without the lock, so two threads may both list the folder; the later one's
  // listing stays in the slot, and both callers get a valid result.
  auto made = std::make_shared<Listing>();
  made->generation = generation;
  made->folder = folder;
  if (auto names = FileManager::contentsOfDirectory(folder)) made->names.insert(names->begin(), names->end());
  std::lock_guard<std::mutex> lock(mutex_);
  slot = made;
  return made;
}

Bundle& Bundle::main() {
  static Bundle* bundle = new Bundle(BuildSettings::sourceDir() + "/resources", true);
  return *bundle;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path) {
  if (!FileManager::isDirectory(path)) return nullptr;
  return std::shared_ptr<Bundle>(new Bundle(path, false));
}

std::string Bundle::resourcePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resourcePath_;
}

void Bundle::setResourcePath(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    resourcePath_ = folder;
    // 0 matches no generation, so the languages of the former folder can't be answered for the new
    // one even before clearCaches() runs.
    localizationsGeneration_ = 0;
  }
  clearCaches();
}

Json::Value Bundle::infoDictionary() const {
  if (!isMain_) return Json::Value(Json::objectValue);
  Json::Value info = BuildSettings::shared().value("bundle");
  return info.isObject() ? info : Json::Value(Json::objectValue);
}

Json::Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  // One value asked for often (the bundle identifier): looked up in place
  // rather than through a copy of the whole dictionary, unless the key has
  // a dot, which a settings path would read as a step.
  if (isMain_ && !key.empty() && key.find('.') == std::string::npos) {
    // An empty key must not get here: settings paths skip empty parts, so "bundle." would answer
    // the whole dictionary.
    return BuildSettings::shared().value("bundle." + key);
  }
  const Json::Value info = infoDictionary();
  return info.isMember(key) ? info[key] : Json::Value();
}

std::string Bundle::bundleIdentifier() const {
  const Json::Value id = objectForInfoDictionaryKey("CFBundleIdentifier");
  return id.isString() ? id.asString() : std::string();
}

// A file at the top of the folder wins over one of the same name in a language folder. An empty
// type leaves the name as it is.
std::optional<std::string> Bundle::pathForResource(const std::string& name,
                                                   const std::string& type) const {
  if (name.empty()) return std::nullopt;
  const std::string root = resourcePath();
  const std::string file = resourceName(name, type);
  const std::string top = joinPath(root, file);
  if (!builtResources_.empty() && root == builtResources_ && file.find('/') == std::string::npos) {
    // Names containing '/' don't come this way, as a listing holds the entries of one folder only.
    // A file added to the built folder after it was listed is not found until the caches are
    // cleared.
    if (listingOf(root, true)->names.count(file)) return top;
    const std::string language = preferredLocalization();
    if (language.empty()) return std::nullopt;
    const std::string folder = joinPath(root, language + "." + kLanguageFolderType);
    if (listingOf(folder, false)->names.count(file)) return joinPath(folder, file);
    return std::nullopt;
  }
  if (FileManager::fileExists(top)) return top;
  const std::string language = preferredLocalization();
  if (!language.empty()) {
    const std::string localized =
        joinPath(joinPath(root, language + "." + kLanguageFolderType), file);
    if (FileManager::fileExists(localized)) return localized;
  }
  return std::nullopt;
}

std::vector<std::string> Bundle::localizations() const {
  // 0 is never a generation, so a bundle lists its folder the first time.
  const uint64_t generation = gCacheGeneration.load();
  std::string root;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (localizationsGeneration_ == generation) return localizations_;
    root = resourcePath_;
  }
  std::vector<std::string> languages;
  const std::string suffix = std::string(".") + kLanguageFolderType;
  // The build's own folder is read from the listing its resources are
  // found by, made once a cache generation.
  std::optional<std::vector<std::string>> names;
  if (!builtResources_.empty() && root == builtResources_) {
    const auto listing = listingOf(root, true);
    names.emplace(listing->names.begin(), listing->names.end());
    // A set has no useful order, and preferredLocalization() may fall back on the first entry,
    // which has to be the same each time.
    std::sort(names->begin(), names->end());  // as a folder's contents are answered
  } else {
    names = FileManager::contentsOfDirectory(root);
  }
  if (names) {
    for (const auto& name : *names) {
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
          FileManager::isDirectory(joinPath(root, name))) {
        // "en.lproj" has 8 characters and the suffix 6, leaving "en". A folder named just ".lproj"
        // is excluded by the size check, so no language is empty.
        languages.push_back(name.substr(0, name.size() - suffix.size()));
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A folder changed meanwhile is listed again next time.
  if (resourcePath_ == root) {
    localizations_ = languages;
    localizationsGeneration_ = generation;
  }
  return languages;
}

// Walks the device's languages in order of preference, shortening each one at its last dash:
// zh-Hans-CN, then zh-Hans, then zh. A shortened form of an earlier language therefore wins over
// an exact match of a later one. Empty only when the bundle has no language folders.
std::string Bundle::preferredLocalization() const {
  const auto available = localizations();
  if (available.empty()) return std::string();
  auto has = [&](const std::string& language) {
    return std::find(available.begin(), available.end(), language) != available.end();
  };
  for (std::string language : Device::current().preferredLanguages()) {
    for (;;) {
      if (has(language)) return language;
      const auto dash = language.find_last_of('-');
      if (dash == std::string::npos) break;
      language.erase(dash);
    }
  }
  // None of the user's languages is available: the development region comes next, then the first
  // language listed.
  const std::string region = BuildSettings::shared().string("bundle.CFBundleDevelopmentRegion", "en");
  if (has(region)) return region;
  return available.front();
}

std::string Bundle::tablePath(const std::string& table, const std::string& language) const {
  const std::string file = resourceName(table.empty() ? kDefaultTable : table, kStringsType);
  const std::string root = resourcePath();
  // Without any language the table is looked for at the top of the resource folder.
  if (language.empty()) return joinPath(root, file);
  return joinPath(joinPath(root, language + "." + kLanguageFolderType), file);
}

std::shared_ptr<const Bundle::StringTable> Bundle::stringTable(const std::string& table,
                                                               const std::string& language) const {
  const std::string chosen = language.empty() ? preferredLocalization() : language;
  const std::string path = tablePath(table, chosen);
  TableCache& cache = tableCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.tables.find(path);
    // May be null: the file was tried before and was missing or broken, and it isn't tried again
    // until the caches are cleared.
    if (it != cache.tables.end()) return it->second;
  }
  std::shared_ptr<const StringTable> parsed;
  if (auto content = FileManager::contentsOfFile(path)) {
    if (auto read = parseStrings(*content)) {
      parsed = std::make_shared<const StringTable>(std::move(*read));
    }
  }
  std::lock_guard<std::mutex> lock(cache.mutex);
  // If another thread stored this path meanwhile, emplace keeps that entry and it is returned, so
  // both callers share one table.
  return cache.tables.emplace(path, parsed).first->second;
}

// A translation that is present is returned even when empty. Otherwise the key "ok" gives "OK" if
// that was passed as value, and "ok" itself if value is empty; an empty key gives value unchanged.
std::string Bundle::lookup(const std::string& key, const std::string& value,
                           const std::string& table, const std::string& language) const {
  if (key.empty()) return value;
  if (auto strings = stringTable(table, language)) {
    auto it = strings->find(key);
    if (it != strings->end()) return it->second;
  }
  return value.empty() ? key : value;
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table) const {
  return lookup(key, value, table, std::string());
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table,
                                          const std::string& language) const {
  return lookup(key, value, table, language);
}

// The byte-order mark selects the decoding, and text without one is taken as UTF-8. The view may
// be pointed at decoded, which therefore has to live until read() returns; the table holds its own
// copies.
std::optional<Bundle::StringTable> Bundle::parseStrings(std::string_view content) {
  std::string decoded;
  if (content.size() >= 2 && static_cast<uint8_t>(content[0]) == 0xFF &&
      static_cast<uint8_t>(content[1]) == 0xFE) {
    decoded = utf16ToUtf8(content.substr(2), false);
    content = decoded;
  } else if (content.size() >= 2 && static_cast<uint8_t>(content[0]) == 0xFE &&
             static_cast<uint8_t>(content[1]) == 0xFF) {
    decoded = utf16ToUtf8(content.substr(2), true);
    content = decoded;
  } else if (content.size() >= 3 && static_cast<uint8_t>(content[0]) == 0xEF &&
             static_cast<uint8_t>(content[1]) == 0xBB && static_cast<uint8_t>(content[2]) == 0xBF) {
    content.remove_prefix(3);
  }
  return StringsReader(content).read();
}

void Bundle::clearCaches() {
  // Listings and language lists are not freed here; they no longer match the generation and are
  // replaced when next asked for. Tables already handed out stay alive through their shared
  // pointers.
  ++gCacheGeneration;
  TableCache& cache = tableCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.tables.clear();
}

}  // namespace plat
