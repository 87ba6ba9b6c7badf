/*
 * Compares the running version's text with the first record of a lookup answer and offers the
 * store page when they differ. checkUpdateWithUrl returns before the answer is in: the work
 * happens in its callbacks, and a failed request is only logged.
 */
#include "app/core/VersionMgr.h"

#include "app/core/HttpHelper.h"
#include "app/ui/BQAlertView.h"
#include "platform/Bundle.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/ui/Application.h"

namespace {
constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
constexpr const char* kLatestVersionField = "version";
constexpr const char* kReleaseNotesKey = "releaseNotes";
constexpr const char* kTrackViewUrlKey = "trackViewUrl";
constexpr const char* kUpdateTitle = "版本更新";
constexpr const char* kCancelText = "取消";
constexpr const char* kUpdateText = "更新";
constexpr int64_t kUpdateButtonIndex = 1;

// A text field of the record as text; empty when absent or not a text.
std::string textOf(const Json::Value& record, const char* key) {
  const Json::Value* v = plat::json::find(record, key);
  return v && v->isString() ? v->asString() : "";
}
}  // namespace

VersionMgr& VersionMgr::sharedInstance() {
  static VersionMgr* instance = new VersionMgr();
  return *instance;
}

std::string VersionMgr::getAppCurrentVersion() const {
  const Json::Value v = plat::Bundle::main().objectForInfoDictionaryKey(kShortVersionKey);
  return v.isString() ? v.asString() : "";
}

void VersionMgr::checkUpdateWithUrl(const std::string& url) {
  HttpHelper::sharedInstance().getJSON(
      url,
      [](const Json::Value& result) {
        // The order of the tests matters: result[0] may be read only once the answer is known to
        // be a non-empty array.
        if (!result.isArray() || result.empty() || !result[0].isObject()) return;
        const Json::Value& latest = result[0];
        if (!latest.isMember(kLatestVersionField)) return;
        const std::string version = plat::json::textForm(latest[kLatestVersionField]);
        const std::string notes = textOf(latest, kReleaseNotesKey);
        const std::string trackViewUrl = textOf(latest, kTrackViewUrlKey);
        plat::ConsoleLog::logf("version --> %s", version.c_str());
        // This is a test for equality, not for a newer version: "2.0" and "2.0.0" count as
        // different and bring up the alert.
        if (version == VersionMgr::sharedInstance().getAppCurrentVersion()) return;
        // The address is captured by value because the button handler can run after this callback
        // and its locals are gone.
        BQAlertView::sharedInstance().alertWithTitle(
            kUpdateTitle, notes, std::string(kCancelText), std::string(kUpdateText),
            [trackViewUrl](int64_t buttonIndex) {
              if (buttonIndex != kUpdateButtonIndex) return;
              plat::ConsoleLog::logf("url------> %s", trackViewUrl.c_str());
              plat::ui::Application::sharedApplication().openURL(trackViewUrl);
            });
      },
      [](const std::string& error) { plat::ConsoleLog::logf("http error: %s", error.c_str()); });
}
