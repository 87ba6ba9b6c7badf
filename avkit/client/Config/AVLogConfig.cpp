#include "avkit/client/Config/AVLogConfig.h"

#include <tinyxml.h>

#include <map>
#include <mutex>

#include "avkit/client/Config/AVConfigConvert.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"

namespace corvane::av {

const char* const kAVLogConfigFileName = "av_log_config.xml";

namespace avlogconfig_detail {

constexpr const char* kModule = "Client";
constexpr const char* kSource = "client/Config/AVLogConfig";
constexpr int kLogError = 2;
constexpr int kLogDetail = 4;

constexpr const char* kRootElement = "config";
constexpr const char* kLogKey = "log";
constexpr const char* kLevelKey = "Level";
constexpr const char* kDefaultLevel = "debug";

const AVConfigValue& DefaultConfig() {
  // Built by the first configuration; never destroyed.
  static const AVConfigValue* const config = [] {
    auto* made = new AVConfigValue();
    (*made)[kLogKey][kLevelKey] = AVConfigValue(kDefaultLevel);
    return made;
  }();
  return *config;
}

bool IsValid(const AVConfigValue& config) {
  return config.GetType() == AVConfigValue::kMap && config.Get(kLogKey).GetType() == AVConfigValue::kMap;
}

}  // namespace avlogconfig_detail

namespace alcd = avlogconfig_detail;

#define AVLOGCONFIG_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, alcd::kModule, alcd::kSource, __LINE__, function, __VA_ARGS__)

AVLogConfig::AVLogConfig() { alcd::DefaultConfig(); }

std::string AVLogConfig::FilePath() { return plat::AppPaths::documents() + "/" + kAVLogConfigFileName; }

int AVLogConfig::LevelOfName(const std::string& name) {
  static std::once_flag once;
  static const std::map<std::string, int>* table = nullptr;
  std::call_once(once, [] {
    table = new std::map<std::string, int>{
        {"interface", 1}, {"fault", 2}, {"audio", 3}, {"error", 4}, {"debug", 5},
    };
  });
  const auto it = table->find(name);
  return it == table->end() ? 0 : it->second;
}

bool AVLogConfig::Read() {
  const std::string path = FilePath();
  const std::optional<std::string> bytes = plat::FileManager::contentsOfFile(path);
  if (!bytes) {
    AVLOGCONFIG_LOG(alcd::kLogDetail, "Read", "Read. no file %s", path.c_str());
    return false;
  }
  TiXmlDocument document;
  document.Parse(bytes->c_str());
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || !root) {
    AVLOGCONFIG_LOG(alcd::kLogError, "Read", "Read. invalid xml: %s", document.ErrorDesc());
    return false;
  }
  if (!AVConfigXmlDepthWithin(*root, kAVConfigMaxDepth)) {
    AVLOGCONFIG_LOG(alcd::kLogError, "Read", "Read. xml nested deeper than %d", kAVConfigMaxDepth);
    return false;
  }
  AVConfigValue config;
  AVConfigXmlToValue(*root, config);
  if (!alcd::IsValid(config)) {
    AVLOGCONFIG_LOG(alcd::kLogError, "Read", "Read. no log configuration in %s", path.c_str());
    return false;
  }
  m_config = std::move(config);
  return true;
}

bool AVLogConfig::Write() {
  if (!alcd::IsValid(m_config)) m_config = alcd::DefaultConfig();
  TiXmlElement root(alcd::kRootElement);
  AVConfigValueToXml(m_config, root);
  TiXmlPrinter printer;
  printer.SetIndent("");
  printer.SetLineBreak("");
  root.Accept(&printer);
  std::string error;
  if (!plat::FileManager::writeAtomically(FilePath(), printer.Str(), &error)) {
    AVLOGCONFIG_LOG(alcd::kLogError, "Write", "Write. %s", error.c_str());
    return false;
  }
  return true;
}

int AVLogConfig::GetLevel() const {
  std::string name = alcd::kDefaultLevel;
  if (alcd::IsValid(m_config)) {
    const AVConfigValue level = m_config.Get(alcd::kLogKey).Get(alcd::kLevelKey);
    if (level.GetType() == AVConfigValue::kString) name = level.GetString();
  }
  return LevelOfName(name);
}

}  // namespace corvane::av
