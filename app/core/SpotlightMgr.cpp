/*
 * Creating the manager is what sets off the indexing: the constructor checks the system version,
 * then a stored mark, and then requests a deletion followed by one batch of items. The mark is set
 * from the batch's completion and is the only state kept between starts. The fixed word list
 * supplies both the titles and the identifiers of the items.
 */
#include "app/core/SpotlightMgr.h"

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/SearchableIndex.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"

namespace {

constexpr const char* kSpotlightContentType = "views";
constexpr const char* kSpotlightLogo = "live_common_logo";
constexpr const char* kSpotlightDescription = "Tavolen - 在线1对1·公开直播课";
constexpr const char* kSpotlightSeparator = "·";
// The closing word of every item's description.
constexpr const char* kSpotlightClosingWord = "外教口语";

// The search words, one text separated by ",": words a learner of the
// subject types when looking for lessons, teachers and exams.
constexpr const char* kSpotlightWords =
    "口语,老师,课程,直播,教程,英语,单词,外教,听力,四六级,"
    "雅思,托福,GRE,TOEFL,美国,英国,加拿大,澳大利亚,直播课,公开课,"
    "留学,mooc,英语口语,英语听力,英语单词,英语语法,英语阅读,英语写作,英语翻译,英语学习,"
    "少儿英语,商务英语,旅游英语,职场英语,考研英语,高考英语,中考英语,新概念英语,音标,发音,"
    "语法,阅读,写作,翻译,词汇,背单词,口语练习,口语陪练,在线英语,英语培训,"
    "一对一,1对1,外教课,真人外教,北美外教,英语老师,英语课程,英语直播,网课,在线课堂,"
    "学英语,练口语,英语角,英语对话,情景对话,日常英语,实用英语,英语考试,出国,移民,"
    "SAT,ACT,GMAT,IELTS,BEC,KET,PET,Speaking,English,Tutor";

}  // namespace

SpotlightMgr& SpotlightMgr::sharedInstance() {
  static SpotlightMgr* instance = new SpotlightMgr();
  return *instance;
}

SpotlightMgr::SpotlightMgr() { start(); }

void SpotlightMgr::start() {
  // Compared as numbers, since as text "10" would sort before "9".
  const double version = plat::text::doubleValue(plat::Device::current().systemVersion());
  if (version >= kFirstIndexingSystemVersion) initSpotlightInfo();
}

bool SpotlightMgr::isAlreadyWirte() const {
  // A first start depends on a missing key reading as 0 here.
  return plat::UserDefaults::standardUserDefaults().integerForKey(kSpotlightInitKey) > 0;
}

void SpotlightMgr::setAlreadWrite() {
  plat::UserDefaults::standardUserDefaults().setInteger(kWrittenMark, kSpotlightInitKey);
}

void SpotlightMgr::initSpotlightInfo() {
  if (isAlreadyWirte()) return;
  // The deletion is requested before the new items, as the reverse order could remove what was
  // just added. Its result is ignored; only the indexing decides whether the mark is set.
  deleteAllIndex();
  addIndexWithKeys(searchWords());
}

std::vector<std::string> SpotlightMgr::searchWords() {
  // Splits at the bare comma, so a blank beside a comma would become part of a word. The list's
  // literals are joined without a gap, so each piece except the last must end in a comma.
  return plat::text::componentsSeparatedByString(kSpotlightWords, ",");
}

std::vector<uint8_t> SpotlightMgr::logoData() {
  auto logo = plat::ui::Image::imageNamed(kSpotlightLogo);
  // A missing picture gives empty bytes, and the items are then indexed without thumbnail data.
  return logo ? logo->pngData() : std::vector<uint8_t>();
}

plat::SearchableItem SpotlightMgr::itemForKey(const std::string& key,
                                              const std::vector<uint8_t>& thumbnail) {
  plat::SearchableItem item;
  item.contentType = kSpotlightContentType;
  item.title = key;
  item.contentDescription =
      std::string(kSpotlightDescription) + kSpotlightSeparator + kSpotlightClosingWord;
  item.thumbnailData = thumbnail;
  // The word doubles as the identifier, so deleteIndexWithKeys takes the same words that were
  // indexed.
  item.uniqueIdentifier = key;
  item.domainIdentifier = plat::Bundle::main().bundleIdentifier();
  return item;
}

void SpotlightMgr::addIndexWithKeys(const std::vector<std::string>& keys) {
  // Encoded once for the whole batch instead of once per word.
  const std::vector<uint8_t> thumbnail = logoData();
  std::vector<plat::SearchableItem> items;
  items.reserve(keys.size());
  for (const std::string& key : keys) items.push_back(itemForKey(key, thumbnail));
  // This can run while the constructor is still active. A completion on another thread then waits
  // in sharedInstance() until the static is ready; one called at once on this thread would
  // re-enter that initialisation, which is undefined.
  plat::SearchableIndex::defaultSearchableIndex().indexSearchableItems(
      items, [](const std::optional<std::string>& error) {
        // The user-defaults store is thread-safe; a failure leaves the key
        // unset, so the next start indexes again.
        if (!error) sharedInstance().setAlreadWrite();
      });
}

void SpotlightMgr::deleteIndexWithKeys(const std::vector<std::string>& keys) {
  plat::SearchableIndex::defaultSearchableIndex().deleteSearchableItemsWithIdentifiers(
      keys, [](const std::optional<std::string>&) {});
}

void SpotlightMgr::deleteAllIndex() {
  plat::SearchableIndex::defaultSearchableIndex().deleteAllSearchableItems(
      [](const std::optional<std::string>&) {});
}

void SpotlightMgr::handlerApplicationContinueUserActivity(const Json::Value& /*userActivity*/) {}
