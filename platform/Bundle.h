// Bundle: the application's bundle as the phone presents it: the
// information values ("CFBundleIdentifier", "CFBundleDisplayName",
// "CFBundleVersion", "CFBundleShortVersionString", "UILaunchImages", ...),
// resources found by name and type, and the string tables of each language
// folder ("<lang>.lproj/<Table>.strings").
//
// The main bundle's information values come from the "bundle" section of
// the build's settings; its resources from a folder the host may set
// (default: the source tree's "resources"). bundleWithPath() opens another
// folder as a bundle, for example one language folder, whose string tables
// are then read from the folder itself. Parsed tables are cached for the
// process. Thread-safe; owned by the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <json/value.h>

namespace plat {

class Bundle {
 public:
  using StringTable = std::unordered_map<std::string, std::string>;

  static Bundle& main();
  // The folder as a bundle; null when it is not an existing folder.
  static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);

  // The folder that holds the resources.
  std::string resourcePath() const;
  // Main bundle: where the host keeps the resources. Drops cached tables.
  void setResourcePath(const std::string& folder);

  // The information dictionary (an object; empty for bundles other than the
  // main one) and one of its values (null when absent).
  Json::Value infoDictionary() const;
  Json::Value objectForInfoDictionaryKey(const std::string& key) const;
  std::string bundleIdentifier() const;

  // The path of the resource "<name>.<type>" (type empty: the name as it
  // is): at the top of the resource folder, else in the preferred language
  // folder. Folders count ("en", "lproj" gives the English folder). The
  // build's own resource folder, which does not change while the
  // application runs, is listed once a cache generation and answered from
  // the list; any other folder is looked at anew each time.
  std::optional<std::string> pathForResource(const std::string& name,
                                             const std::string& type) const;

  // The language folders present ("en", "zh-Hans", ...), sorted.
  std::vector<std::string> localizations() const;
  // The language folder that texts are read from: the first preferred
  // language of the device that has a folder (also by its shorter forms,
  // "zh-Hans-CN" -> "zh-Hans"), else the development region
  // ("CFBundleDevelopmentRegion", default "en"); empty without folders.
  std::string preferredLocalization() const;

  // The text for `key` in `table` ("Localizable" when empty) of the
  // preferred language folder, or of the bundle's own folder when it has no
  // language folders. A missing key or table answers `value` when that is
  // not empty, else the key itself.
  std::string localizedStringForKey(const std::string& key, const std::string& value,
                                    const std::string& table) const;
  // The same from the folder of one language.
  std::string localizedStringForKey(const std::string& key, const std::string& value,
                                    const std::string& table,
                                    const std::string& language) const;
  // The parsed table of a language folder (empty language: the preferred
  // one); null when the folder or table is missing or cannot be read.
  std::shared_ptr<const StringTable> stringTable(const std::string& table,
                                                 const std::string& language = "") const;

  // Reads the text of a ".strings" file: "key" = "value"; entries, comments
  // (/* */ and //), the escapes \" \\ \n \t \r and \U#### (UTF-16 units,
  // surrogate pairs joined), in UTF-8 or, with a byte-order mark, UTF-16.
  // Nothing when the text is not well formed.
  static std::optional<StringTable> parseStrings(std::string_view content);

  // Forgets every cached table and language folder list (tests that
  // rewrite a table file or add a language).
  static void clearCaches();

 private:
  Bundle(std::string resourcePath, bool isMain);
  std::string tablePath(const std::string& table, const std::string& language) const;
  std::string lookup(const std::string& key, const std::string& value, const std::string& table,
                     const std::string& language) const;

  mutable std::mutex mutex_;
  std::string resourcePath_;
  const bool isMain_;
  // The language folders of the resource folder, as last listed, and the
  // cache generation they were listed in: every lookup of a file that is
  // not at the top level asks for them.
  mutable std::vector<std::string> localizations_;
  mutable uint64_t localizationsGeneration_ = 0;
  // The build's resource folder, and the names at its top and in the
  // language folder last asked for, as listed in a cache generation (under
  // mutex_).
  const std::string builtResources_;
  struct Listing;
  mutable std::shared_ptr<const Listing> topListing_;
  mutable std::shared_ptr<const Listing> languageListing_;
  std::shared_ptr<const Listing> listingOf(const std::string& folder, bool top) const;
};

}  // namespace plat
