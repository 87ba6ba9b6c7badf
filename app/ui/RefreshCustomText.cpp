/*
 * Gives the refresh components their localised titles and words the header's last-update line.
 * Each prepare override lets the kit set itself up and then replaces its titles through one shared
 * helper. The header also rewrites its time label whenever the time key is set, and there a
 * formatter set on the header wins over lastUpdatedText.
 */
#include "app/ui/RefreshCustomText.h"

#include "app/core/LangUtil.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

using plat::ui::RefreshState;

namespace {
constexpr const char* kStateTable = "demvo";
constexpr const char* kTimeTable = "varsk";
constexpr const char* kTodayKey = "today";
// The character between "Latest" and "Update:" is a no-break space.
constexpr const char* kLatestUpdateKey = "Latest\u00a0Update: %@";
constexpr const char* kLatestUpdateNoDataKey = "Latest\u00a0Update: No data";

// All four keys have the same type, so a swapped pair would still compile and show a title in the
// wrong state.
void setTitles(plat::ui::RefreshComponent& component, const char* idle, const char* pulling,
               const char* refreshing, const char* noMoreData) {
  component.setActivityIndicatorViewStyle(static_cast<int>(plat::ui::ActivityIndicatorViewStyle::Gray));
  component.setTitle(LangUtil::langForKey(idle, kStateTable), RefreshState::Idle);
  component.setTitle(LangUtil::langForKey(pulling, kStateTable), RefreshState::Pulling);
  component.setTitle(LangUtil::langForKey(refreshing, kStateTable), RefreshState::Refreshing);
  component.setTitle(LangUtil::langForKey(noMoreData, kStateTable), RefreshState::NoMoreData);
}

void setFooterTitles(plat::ui::RefreshComponent& footer) {
  setTitles(footer, "PQRefreshBackFooterIdleText", "PQRefreshBackFooterPullingText",
            "PQRefreshBackFooterRefreshingText", "PQRefreshBackFooterNoMoreDataText");
}
}  // namespace

namespace refreshtext {
std::string lastUpdatedText(std::optional<plat::WallTime> stored, plat::WallTime now) {
  if (!stored) return LangUtil::langForKey(kLatestUpdateNoDataKey, kTimeTable);
  const plat::DateFormatter day("yyyy-MM-dd");
  const plat::DateFormatter year("yyyy");
  std::string text;
  // Compares calendar days, not elapsed hours: a refresh at 23:50 seen at 00:10 is no longer
  // today's and gets its month and day. One at 08:05 seen at 09:00 shows the word for today and
  // 08:05.
  if (day.stringFromDate(*stored) == day.stringFromDate(now)) {
    text = plat::text::format("%s %s", LangUtil::langForKey(kTodayKey, kTimeTable).c_str(),
                              plat::DateFormatter("HH:mm").stringFromDate(*stored).c_str());
  } else if (year.stringFromDate(*stored) == year.stringFromDate(now)) {
    text = plat::DateFormatter("MM-dd HH:mm").stringFromDate(*stored);
  } else {
    text = plat::DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(*stored);
  }
  // The time goes in after the translation is looked up, so each language can place "%@" where its
  // wording needs it.
  return plat::text::replaceOccurrences(LangUtil::langForKey(kLatestUpdateKey, kTimeTable), "%@", text);
}
}  // namespace refreshtext

void CustomTextNormalHeader::prepare() {
  plat::ui::RefreshNormalHeader::prepare();
  // The header takes its no-more-data title from the auto footer's key.
  setTitles(*this, "PQRefreshHeaderIdleText", "PQRefreshHeaderPullingText", "PQRefreshHeaderRefreshingText",
            "PQRefreshAutoFooterNoMoreDataText");
}

void CustomTextNormalHeader::setLastUpdatedTimeKey(const std::string& key) {
  // The base runs first so that the text set below is the last one written to the label.
  plat::ui::RefreshNormalHeader::setLastUpdatedTimeKey(key);
  if (lastUpdatedTimeLabel()->isHidden()) return;
  const auto stored = lastUpdatedTime();
  // A custom formatter receives the stored time itself and replaces the wording completely.
  if (lastUpdatedTimeText()) {
    lastUpdatedTimeLabel()->setText(lastUpdatedTimeText()(stored));
    return;
  }
  lastUpdatedTimeLabel()->setText(refreshtext::lastUpdatedText(stored, plat::Clock::current().wallNow()));
}

void CustomTextBackFooter::prepare() {
  plat::ui::RefreshBackFooter::prepare();
  setFooterTitles(*this);
}

void CustomTextAutoFooter::prepare() {
  plat::ui::RefreshAutoFooter::prepare();
  setFooterTitles(*this);
}
