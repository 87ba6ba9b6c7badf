/*
 * Holds the one crash-report kit of the process in a mutex-guarded slot and implements the local
 * kit that fills the slot from the start. The local kit acts on none of its calls: each one packs
 * its arguments into a JSON object and records it under the method's own name. Callers receive a
 * shared pointer, so a kit that gets replaced stays alive until its last user lets go.
 */
#include "platform/CrashReportKit.h"

#include <mutex>

#include "platform/LocalCrashReportKit.h"

namespace plat {

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<CrashReportKit> kit = std::make_shared<LocalCrashReportKit>();
};

// Never destroyed: the kits' threads, which run until the process ends,
// log through the linked kit while the statics are destroyed.
Slot& slot() {
  static Slot* const s = new Slot();
  return *s;
}

}  // namespace

std::shared_ptr<CrashReportKit> CrashReportKit::linked() {
  std::lock_guard<std::mutex> lock(slot().mutex);
  return slot().kit;
}

// The old kit's reference is dropped while the mutex is held, so a kit's destructor must not call
// linked() or setLinked().
void CrashReportKit::setLinked(std::shared_ptr<CrashReportKit> kit) {
  std::lock_guard<std::mutex> lock(slot().mutex);
  slot().kit = std::move(kit);
}

void CrashReportKit::resetForTesting() { setLinked(std::make_shared<LocalCrashReportKit>()); }

void LocalCrashReportKit::setSdkConfig(const std::string& value, const std::string& key) {
  Json::Value args;
  args["value"] = value;
  args["key"] = key;
  recorder_.record("setSdkConfig", args);
}

void LocalCrashReportKit::setComponentIdentifier(const std::string& identifier,
                                                 const std::string& version) {
  Json::Value args;
  args["identifier"] = identifier;
  args["version"] = version;
  recorder_.record("setComponentIdentifier", args);
}

void LocalCrashReportKit::log(int level, const std::string& tag, const std::string& text) {
  Json::Value args;
  args["level"] = level;
  args["tag"] = tag;
  args["text"] = text;
  recorder_.record("log", args);
}

void LocalCrashReportKit::startWithAppId(const std::string& appId) {
  Json::Value args;
  args["appId"] = appId;
  recorder_.record("startWithAppId", args);
}

void LocalCrashReportKit::setUserIdentifier(const std::string& identifier) {
  Json::Value args;
  args["identifier"] = identifier;
  recorder_.record("setUserIdentifier", args);
}

}  // namespace plat
