/*
 * Names the transport's files and moves their contents to and from disk, plain or sealed. Each
 * path getter except the one for sso_config.txt asks GetSDKDataPath for the folder anew, which may
 * create it. A sealed file is the 16-byte MD5 of the plain content followed by the cipher text
 * under the key from DRXKeySettings. DeSerialize opens the cipher text first and then checks the
 * digest. Append adds its bytes as they are, so it suits only files written and read with sealed
 * false.
 */
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"

#include <cstdio>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"

namespace {

constexpr const char* kDataDirName = ".SDKDataDir";
constexpr int kDataDirCandidates = 10;  // the plain name and _0 to _8
constexpr size_t kDigestLength = 16;

constexpr const char* kAuthUinsFile = ".DRXAuthUinsV1.dat";
constexpr const char* kServerTimeDiffFile = ".DRXServerTimeDiffV2.dat";
constexpr const char* kBackupFile = ".DRXBackup.dat";
constexpr const char* kSrvlstHttpPrefix = ".DRXSrvlstHttpV8_";
constexpr const char* kSrvlstTablePrefix = ".DRXSrvlstTableV5_";
constexpr const char* kConnModePrefix = ".DRXConnModeV1_";
constexpr const char* kNetworkFileSuffix = ".dat";
constexpr const char* kSSIDListFile = ".DRXSSIDLst.plist";
constexpr const char* kDecPackReportFile = ".DRXDecPackReport.plist";
constexpr const char* kNetTestWhiteListFile = ".DRXNetTestWhileList.dat";
constexpr const char* kConnReportFile = ".connreport";
constexpr const char* kSsoConfigFile = "sso_config.txt";

std::string InDataFolder(const std::string& name) {
  return DRXFileUtil::GetSDKDataPath() + "/" + name;
}

// A network name becomes part of one file name, never a path.
std::string NetworkFileName(const char* prefix, const std::string& networkKey) {
  std::string key = networkKey;
  for (char& c : key) {
    // With kConnModePrefix the key "a/b" becomes ".DRXConnModeV1_a_b.dat"; a zero byte is replaced
    // too, because it would end a C path early.
    if (c == '/' || c == '\0') c = '_';
  }
  return std::string(prefix) + key + kNetworkFileSuffix;
}

// Without a file key nothing is sealed or opened: Serialize then writes no file and DeSerialize
// returns false.
bool FileCrypt(DRXCCrypt* crypt) {
  const auto key = DRXKeySettings::FileKey();
  if (!key) return false;
  crypt->Init(0, 0);
  crypt->SetKey(key->data(), int32_t(key->size()));
  return true;
}

}  // namespace

// Tries .SDKDataDir, then .SDKDataDir_0 and so on, and takes the first that is a directory or can
// be created. A plain file holding the name is passed over, not removed. If all ten fail, the
// documents folder itself serves, so callers still get a path.
std::string DRXFileUtil::GetSDKDataPath() {
  const std::string documents = plat::AppPaths::documents();
  std::string candidate = documents + "/" + kDataDirName;
  for (int i = 0; i < kDataDirCandidates; ++i) {
    bool isDirectory = false;
    if (plat::FileManager::fileExists(candidate, &isDirectory)) {
      if (isDirectory) return candidate;
    } else {
      int code = 0;
      if (plat::FileManager::createDirectory(candidate, true, nullptr, &code)) return candidate;
      DRX_LOG(2, kDrxTagGeneral, "error creating dir:%s, code=%d", candidate.c_str(), code);
    }
    char next[32];
    // The name made in round i is tried in round i + 1, so the one made in the last round, _9, is
    // never tried.
    std::snprintf(next, sizeof next, "%s_%d", kDataDirName, i);
    candidate = documents + "/" + next;
  }
  return documents;
}

std::string DRXFileUtil::GetAuthUinsPath() { return InDataFolder(kAuthUinsFile); }
std::string DRXFileUtil::GetServerTimeDiffPath() { return InDataFolder(kServerTimeDiffFile); }
std::string DRXFileUtil::GetBackupPath() { return InDataFolder(kBackupFile); }
std::string DRXFileUtil::GetSrvlstHttpPath(const std::string& networkKey) {
  return InDataFolder(NetworkFileName(kSrvlstHttpPrefix, networkKey));
}
std::string DRXFileUtil::GetSrvlstTablePath(const std::string& networkKey) {
  return InDataFolder(NetworkFileName(kSrvlstTablePrefix, networkKey));
}
std::string DRXFileUtil::GetConnModePath(const std::string& networkKey) {
  return InDataFolder(NetworkFileName(kConnModePrefix, networkKey));
}
std::string DRXFileUtil::GetSSIDListPath() { return InDataFolder(kSSIDListFile); }
std::string DRXFileUtil::GetDecPackReportPath() { return InDataFolder(kDecPackReportFile); }
std::string DRXFileUtil::GetNetTestWhiteListPath() { return InDataFolder(kNetTestWhiteListFile); }
std::string DRXFileUtil::GetConnReportPath() { return InDataFolder(kConnReportFile); }
std::string DRXFileUtil::GetSsoConfigPath() {
  return plat::AppPaths::documents() + "/" + kSsoConfigFile;
}

void DRXFileUtil::Serialize(const std::string& path, const std::string& content, bool sealed) {
  if (!sealed) {
    plat::FileManager::writeAtomically(path, content);
    return;
  }
  DRXCCrypt crypt;
  // Returning before any write leaves an existing file as it was.
  if (!FileCrypt(&crypt)) return;
  std::string file = DRXCCrypt::Md5(content);
  file += crypt.Encrypt(content);
  plat::FileManager::writeAtomically(path, file);
}

void DRXFileUtil::Append(const std::string& path, const std::string& content) {
  plat::FileManager::appendToFile(path, content);
}

bool DRXFileUtil::DeSerialize(const std::string& path, bool sealed, std::string* content) {
  DRX_LOG(5, kDrxTagGeneral, "file name:%s", path.c_str());
  auto file = plat::FileManager::contentsOfFile(path);
  if (!file || file->empty()) return false;
  if (!sealed) {
    if (content) *content = std::move(*file);
    return true;
  }
  // A sealed file whose seal does not hold is damaged: set aside with a
  // word, and read as none (the transport writes it again).
  if (file->size() <= kDigestLength) {
    plat::FileManager::setAsideDamaged(path, "cut off");
    return false;
  }
  const std::string digest = file->substr(0, kDigestLength);
  DRXCCrypt crypt;
  std::string plain;
  // A missing key is no proof of damage, so the file stays in place instead of being set aside.
  if (!FileCrypt(&crypt)) return false;
  if (!crypt.Decrypt(file->substr(kDigestLength), &plain)) {
    DRX_LOG(2, kDrxTagGeneral, "decryption failed");
    plat::FileManager::setAsideDamaged(path, "its seal does not open");
    return false;
  }
  // Decrypt checks only the zero trailer; the digest covers the whole content, so it also catches
  // changes that leave the trailer intact.
  if (DRXCCrypt::Md5(plain) != digest) {
    DRX_LOG(2, kDrxTagGeneral, "decryption fail:sig error");
    plat::FileManager::setAsideDamaged(path, "its digest does not match");
    return false;
  }
  // Reached only when both checks hold; a null content makes the call a mere test of whether the
  // file can be read.
  if (content) *content = std::move(plain);
  return true;
}
