#include "app/chat/SwearwordMgr.h"

#include <utility>

#include "platform/Text.h"
#include "platform/ui/Toast.h"

namespace swearword {
constexpr const char* kContentKey = "content";
constexpr int64_t kListCacheSeconds = 3600;
constexpr char16_t kStar = u'*';

SwearwordMgr*& slot() {
  static SwearwordMgr* instance = nullptr;
  return instance;
}

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string lowered(std::u16string text) {
  for (char16_t& c : text) c = lowerAscii(c);
  return text;
}

// A text being filtered, with its ASCII-lower-case twin kept in step: the
// "en" search runs over the twin, and every replacement (stars, as long as
// what they replace) is made in both.
struct Subject {
  std::u16string text;
  std::u16string lower;

  explicit Subject(const std::string& utf8) : text(plat::text::toUtf16(utf8)), lower(lowered(text)) {}

  void star(size_t at, size_t length) {
    for (size_t i = at; i < at + length; ++i) text[i] = lower[i] = kStar;
  }
  // Every occurrence of `exact` in the text, left to right without overlap,
  // starred; false when there was none or it changed nothing.
  bool starEvery(const std::u16string& exact) {
    bool changed = false;
    for (size_t at = text.find(exact); at != std::u16string::npos; at = text.find(exact, at + exact.size())) {
      for (size_t i = at; i < at + exact.size(); ++i) changed = changed || text[i] != kStar;
      star(at, exact.size());
    }
    return changed;
  }
};

void replaceCn(Subject& subject, const std::u16string& word) {
  if (word.empty()) return;
  subject.starEvery(word);
}

// `lowerWord`: the word folded to lower case.
void replaceEn(Subject& subject, const std::u16string& lowerWord) {
  if (lowerWord.empty()) return;
  const size_t length = lowerWord.size();
  size_t at = subject.lower.find(lowerWord);
  while (at != std::u16string::npos) {
    const std::u16string& text = subject.text;
    const bool touched = (at > 0 && isAsciiLetter(text[at - 1])) ||
                         (at + length < text.size() && isAsciiLetter(text[at + length]));
    if (touched) {
      at = subject.lower.find(lowerWord, at + length);
      continue;
    }
    // The hit's own spelling, wherever it stands; a hit already made of
    // stars changes nothing, and the search would only find it again.
    const std::u16string hit = text.substr(at, length);
    if (!subject.starEvery(hit)) return;
    at = subject.lower.find(lowerWord);
  }
}

// The texts of one list of the server's dictionary, in order; entries
// that are not texts are passed over.
std::vector<std::u16string> wordsOf(const Json::Value& dic, const char* key, bool fold) {
  std::vector<std::u16string> words;
  if (!dic.isObject()) return words;
  const Json::Value& list = dic[key];
  if (!list.isArray()) return words;
  for (const Json::Value& word : list) {
    if (!word.isString()) continue;
    std::u16string units = plat::text::toUtf16(word.asString());
    if (units.empty()) continue;
    words.push_back(fold ? lowered(std::move(units)) : std::move(units));
  }
  return words;
}
}  // namespace swearword

struct SwearwordMgr::Lists {
  std::vector<std::u16string> cn;
  std::vector<std::u16string> enLower;
};

SwearwordMgr::SwearwordMgr() = default;
SwearwordMgr::~SwearwordMgr() = default;

SwearwordMgr& SwearwordMgr::sharedInstance() {
  SwearwordMgr*& instance = swearword::slot();
  if (instance == nullptr) instance = new SwearwordMgr();
  return *instance;
}

void SwearwordMgr::resetForTesting() {
  delete swearword::slot();
  swearword::slot() = nullptr;
}

void SwearwordMgr::setDic(Json::Value dic) {
  auto lists = std::make_unique<Lists>();
  lists->cn = swearword::wordsOf(dic, kSwearwordCnKey, false);
  lists->enLower = swearword::wordsOf(dic, kSwearwordEnKey, true);
  lists_ = std::move(lists);
  dic_ = std::move(dic);
}

void SwearwordMgr::getListWithCompletionBlock(ListBlock complete, FaildBlock faild) {
  if (dic_) {
    if (complete) complete(*dic_);
    return;
  }
  Json::Value params(Json::objectValue);
  queryHaveIdApiName(
      kSwearwordListApi, &params, swearword::kListCacheSeconds, 0,
      [complete, faild](const Json::Value& envelope) {
        SwearwordMgr& self = sharedInstance();
        if (!self.takeListAnswer(envelope)) {
          if (faild) faild(messageOf(envelope));
          return;
        }
        if (complete) complete(*self.dic_);
      },
      // A copy, not a move: the order in which a call's arguments are made
      // is the compiler's, and the answer block above holds the same block.
      faild);
}

bool SwearwordMgr::takeListAnswer(const Json::Value& envelope) {
  if (!isAccepted(envelope)) return false;
  const Json::Value& content = envelope[swearword::kContentKey];
  // Lists that are no dictionary are no lists: kept unset, so that the
  // next call asks again.
  if (!content.isObject()) return false;
  // A second answer (two loads under way at once) keeps the first.
  if (!dic_) setDic(content);
  return true;
}

void SwearwordMgr::getText(const std::string& text, TextBlock complete) {
  getListWithCompletionBlock(
      [text, complete](const Json::Value&) {
        if (complete) complete(sharedInstance().filtered(text));
      },
      [text, complete](const std::string& error) {
        plat::ui::Toast::tip(error);
        if (complete) complete(text);
      });
}

std::string SwearwordMgr::filtered(const std::string& text) const {
  if (!lists_) return text;
  swearword::Subject subject(text);
  for (const std::u16string& word : lists_->cn) swearword::replaceCn(subject, word);
  for (const std::u16string& word : lists_->enLower) swearword::replaceEn(subject, word);
  return plat::text::toUtf8(subject.text);
}

std::string SwearwordMgr::stringByReplacingWithSwearword(const std::string& word, const std::string& text) {
  swearword::Subject subject(text);
  swearword::replaceCn(subject, plat::text::toUtf16(word));
  return plat::text::toUtf8(subject.text);
}

std::string SwearwordMgr::stringByEnWithSwearword(const std::string& word, const std::string& text) {
  swearword::Subject subject(text);
  swearword::replaceEn(subject, swearword::lowered(plat::text::toUtf16(word)));
  return plat::text::toUtf8(subject.text);
}

bool SwearwordMgr::isAZ(const std::string& character) {
  if (character.empty()) return false;
  for (char c : character) {
    if (!swearword::isAsciiLetter(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
