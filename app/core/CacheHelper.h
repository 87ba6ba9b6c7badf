// CacheHelper: answers of GET requests (and small stores of other features
// under keys of their own) kept as text files in
// "<documents>/mirandel/Data/", named by the MD5 of a cache key that leaves
// out the parts of an address that change with every request ("sign",
// "qrzt_ct", "current"). A stored copy is fresh while fewer whole seconds
// than the cache time have passed since the file was written. No state
// besides the files; the HTTP transport creates the folder. Main thread.
//
// The key of a GET answer covers the server's host and port, so an answer
// kept for a server the application no longer talks to (a local server set
// on other ports, another server set) is never read again: each answer is
// tagged with its server's origin, and those of other origins are removed
// (removeAnswersNotFrom), so the folder does not grow with each start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CacheHelper {
 public:
  // The folder of the files, under the documents folder.
  static constexpr const char* kFolder = "/mirandel/Data/";

  static CacheHelper& sharedInstance();

  // The key of an address or key text: its "&" pieces without those named
  // "current", "sign" or "qrzt_ct", joined without separators.
  static std::string cacheKey(const std::string& urlOrKey);

  bool isLoadCache(const std::string& urlOrKey, int64_t cacheTime) const;
  std::string getCacheFileName(const std::string& urlOrKey) const;
  std::string getCacheDataFilePath(const std::string& urlOrKey) const;
  bool writeCacheWithData(const std::string& text, const std::string& urlOrKey) const;
  bool writeCacheWithFile(const std::string& text, const std::string& urlOrKey) const;
  std::optional<std::vector<uint8_t>> loadFileDataWithUrl(const std::string& urlOrKey) const;
  // The stored text; none when there is no file or it is not UTF-8.
  std::optional<std::string> readCacheFileWithUrl(const std::string& urlOrKey) const;

  // "scheme://host:port" of an address; empty for one without.
  static std::string originOf(const std::string& address);
  // Tags the file of the GET answer to `address` with the address's origin.
  void markAnswer(const std::string& address) const;
  // Removes the tagged answers whose origin is not among `origins` (the
  // other stores of the folder carry no tag and stay); how many it removed.
  size_t removeAnswersNotFrom(const std::vector<std::string>& origins) const;

 private:
  CacheHelper() = default;
};
