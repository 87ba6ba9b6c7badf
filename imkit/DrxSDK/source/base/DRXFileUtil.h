// DRXFileUtil: the transport's data folder and its files. The data folder
// is the first usable of Documents/.SDKDataDir and its variants
// .SDKDataDir_0 to _8 (one taken by a plain file is passed over), else
// Documents itself. Files are kept plain, or sealed: the 16-byte MD5 of the
// content followed by the content encrypted with DRXCCrypt under the file
// key (DRXKeySettings), so that a damaged, cut or foreign file is refused as
// a whole.
//
// Stateless; files are read and written on the caller's thread (mostly
// "drxthread"), two writers never write one file.
#pragma once

#include <string>

class DRXFileUtil {
 public:
  static std::string GetSDKDataPath();

  // Files of the data folder. A network key is a name given by the server
  // lists; a "/" in it cannot lead out of the data folder.
  static std::string GetAuthUinsPath();          // ".DRXAuthUinsV1.dat", plain
  static std::string GetServerTimeDiffPath();    // ".DRXServerTimeDiffV2.dat", sealed
  static std::string GetBackupPath();            // ".DRXBackup.dat", plain text
  static std::string GetSrvlstHttpPath(const std::string& networkKey);   // sealed
  static std::string GetSrvlstTablePath(const std::string& networkKey);  // sealed
  static std::string GetConnModePath(const std::string& networkKey);
  static std::string GetSSIDListPath();          // ".DRXSSIDLst.plist"
  static std::string GetDecPackReportPath();     // ".DRXDecPackReport.plist"
  static std::string GetNetTestWhiteListPath();  // ".DRXNetTestWhileList.dat"
  static std::string GetConnReportPath();        // ".connreport", plain
  // "sso_config.txt" in the documents folder, written by a tester by hand.
  static std::string GetSsoConfigPath();

  // Replaces the file atomically with the content, plain or sealed. A
  // failure is not reported; without a file key nothing sealed is written.
  static void Serialize(const std::string& path, const std::string& content, bool sealed);
  // Adds the content at the end of a plain file (created when missing),
  // without waiting for the disk. A failure is not reported.
  static void Append(const std::string& path, const std::string& content);
  // False for a missing or empty file and, sealed, for a file of 16 bytes
  // or fewer, one that does not decrypt or whose digest differs.
  static bool DeSerialize(const std::string& path, bool sealed, std::string* content);
};
