// FileHelper: the file operations the application uses in its documents
// folder: the documents path, existence tests, folder creation (excluded
// from device backups), atomic whole-file text writes, archives of one root
// value under "Data", recursive removal, listings and moves. Failures are
// logged to the console and answered by the return values. Process-wide,
// no state besides the disk; main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

class FileHelper {
 public:
  static FileHelper& sharedInstance();

  std::string getDocumentPath() const;
  bool isExistPath(const std::string& path) const;
  // Creates the folder with its missing parents and marks it excluded from
  // backups.
  bool createDirectory(const std::string& path) const;
  bool addSkipBackupAttributeToItemAtURL_iOS5_1(const std::string& path) const;
  // The file's bytes; none (logged) when it does not exist.
  std::optional<std::vector<uint8_t>> getObjectFromPath(const std::string& path) const;
  // Replaces the file atomically with the UTF-8 text.
  bool writeObject(const std::string& text, const std::string& toDestionPath) const;
  bool archiverModel(const Json::Value& model, const std::string& filePath) const;
  // The value archived under "Data"; none when the file does not exist or
  // is not an archive.
  std::optional<Json::Value> unArchiverModel(const std::string& filePath) const;
  // A folder with everything inside it, or a file.
  bool removeItemAtPath(const std::string& path) const;
  std::optional<std::vector<std::string>> getFilelistByPath(const std::string& path,
                                                            bool onlyDirectory) const;
  // Entries whose names do not contain "Store".
  int64_t getFileCountByPath(const std::string& path) const;
  bool moveFilesFrom(const std::string& from, const std::string& toDestionPath) const;
  // `folder` + "/" + `name` for a relative name that server data gave (it
  // may hold sub-folders); empty for an empty or absolute name or one with
  // a ".." component, which would lead out of the folder.
  static std::string pathInFolder(const std::string& folder, const std::string& name);

 private:
  FileHelper() = default;
};
