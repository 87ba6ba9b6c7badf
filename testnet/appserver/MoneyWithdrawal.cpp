// The withdrawal road of the local money service: the teachers' cards on
// file with their password hashes, the SMS codes of the road, and the
// withdrawal that lowers the withdrawable earnings once per accepted
// request.
#include <functional>
#include <optional>
#include <utility>

#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/MoneyService.h"

namespace testnet {

namespace {
namespace moneywithdrawal {

constexpr const char* kModule = "money_withdrawal";
constexpr int kSchemaVersion = 1;
constexpr const char* kWithdrawTitle = "withdrawal to card";
constexpr size_t kCodeDigits = 6;
constexpr size_t kHashLength = 32;
constexpr size_t kMinCardLength = 4;
constexpr size_t kMaxCardLength = 20;
constexpr size_t kMaxTextLength = 30;
// The card's fields, as the client sends them and the card row keeps them.
constexpr const char* kCardFields[] = {"username",         "card_no",        "bank_name",
                                       "branch_bank_name", "certificate_type", "certificate_no",
                                       "phone_number",     "nation_code"};
// The fields the reset road proves the card by.
constexpr const char* kProofFields[] = {"username", "card_no", "certificate_type", "certificate_no",
                                        "phone_number"};

std::string fieldOf(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

bool isHash(const std::string& text) {
  if (text.size() != kHashLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool digitsOnly(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The card of a request or a seed, when every field is well formed.
std::optional<Json::Value> wellFormedCard(const std::function<std::string(const char*)>& value) {
  Json::Value card(Json::objectValue);
  for (const char* name : kCardFields) {
    const std::string v = value(name);
    if (v.empty() || plat::text::utf16Length(v) > kMaxTextLength) return std::nullopt;
    card[name] = v;
  }
  const std::string number = card["card_no"].asString();
  const std::string type = card["certificate_type"].asString();
  if (!digitsOnly(number) || number.size() < kMinCardLength || number.size() > kMaxCardLength) return std::nullopt;
  if (type != "1" && type != "2" && type != "3") return std::nullopt;
  return card;
}

Json::Value textValue(const std::string& s) { return Json::Value(s); }

// 0 when the request names the card on file by every proof field.
int proofRefusal(const std::optional<Json::Value>& card, const RecordedRequest& request) {
  if (!card) return MoneyService::kNoCardCode;
  for (const char* name : kProofFields) {
    if ((*card)[name].asString() != fieldOf(request, name)) return MoneyService::kBadCardCode;
  }
  return 0;
}

Answer proofRefused(int code) {
  return Answer::envelope(code, code == MoneyService::kNoCardCode ? "no card on file" : "the details do not match the card",
                          Json::nullValue);
}

}  // namespace moneywithdrawal
}  // namespace

bool MoneyService::ensureWithdrawalSchema(std::string* error) {
  using namespace moneywithdrawal;
  return server_.store().ensureSchema(
      kModule, kSchemaVersion,
      {"CREATE TABLE money_card (uid TEXT PRIMARY KEY, username TEXT NOT NULL, card_no TEXT NOT NULL, "
       "bank_name TEXT NOT NULL, branch_bank_name TEXT NOT NULL, certificate_type TEXT NOT NULL, "
       "certificate_no TEXT NOT NULL, phone_number TEXT NOT NULL, nation_code TEXT NOT NULL, "
       "password_hash TEXT NOT NULL)",
       "CREATE TABLE money_withdraw_code (uid TEXT PRIMARY KEY, nation_code TEXT NOT NULL, phone TEXT NOT NULL, "
       "code TEXT NOT NULL)"},
      error);
}

std::optional<Json::Value> MoneyService::cardOnFile(const std::string& uid) {
  const auto rows = server_.store().query("SELECT * FROM money_card WHERE uid = ?", {Json::Value(uid)});
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

std::optional<std::string> MoneyService::lastWithdrawAuthCode(const std::string& uid) {
  const auto rows = server_.store().query("SELECT code FROM money_withdraw_code WHERE uid = ?", {Json::Value(uid)});
  if (rows.empty() || !rows.front()["code"].isString()) return std::nullopt;
  return rows.front()["code"].asString();
}

bool MoneyService::seedWithdrawals(const Json::Value& withdrawals, std::string* error) {
  using namespace moneywithdrawal;
  if (!withdrawals.isObject()) {
    *error = "the withdrawal seeds are no object";
    return false;
  }
  struct Seed {
    std::string uid;
    int64_t fen = 0;
    std::optional<Json::Value> card;
    std::string hash;
  };
  std::vector<Seed> seeds;
  for (const std::string& uid : withdrawals.getMemberNames()) {
    // Members named with a leading "_" are notes.
    if (plat::text::hasPrefix(uid, "_")) continue;
    const Json::Value& entry = withdrawals[uid];
    const Json::Value* fen = entry.isObject() ? plat::json::find(entry, "withdrawable") : nullptr;
    Seed seed;
    seed.uid = uid;
    seed.fen = fen && (fen->isString() || fen->isIntegral()) ? plat::json::integerValue(*fen) : 0;
    if (uid.empty() || seed.fen <= 0 || seed.fen > MoneyLedger::kMaxMove) {
      *error = "the withdrawable earnings of \"" + uid + "\" are no whole number of fen above 0";
      return false;
    }
    if (const Json::Value* card = plat::json::find(entry, "card")) {
      seed.card = card->isObject() ? wellFormedCard([card](const char* name) {
        const Json::Value* v = plat::json::find(*card, name);
        return v && v->isString() ? v->asString() : std::string();
      })
                                   : std::nullopt;
      const Json::Value* hash = plat::json::find(entry, "password_hash");
      seed.hash = hash && hash->isString() ? hash->asString() : "";
      if (!seed.card || !isHash(seed.hash)) {
        *error = "the card of \"" + uid + "\" is not well formed or has no password hash";
        return false;
      }
    }
    seeds.push_back(std::move(seed));
  }
  MoneyLedger book = ledger();
  for (const Seed& seed : seeds) {
    const MoneyMove move = book.openWithdrawable(seed.uid, seed.fen);
    if (move == MoneyMove::kFailed || move == MoneyMove::kRefused) {
      *error = "the store failed opening the earnings of " + seed.uid;
      return false;
    }
    // The card of a first start only: a later start keeps what the
    // account did since.
    if (move != MoneyMove::kMoved || !seed.card) continue;
    std::vector<Json::Value> values{textValue(seed.uid)};
    for (const char* name : kCardFields) values.push_back((*seed.card)[name]);
    values.push_back(textValue(seed.hash));
    if (!server_.store().execute("INSERT OR REPLACE INTO money_card (uid, username, card_no, bank_name, "
                                 "branch_bank_name, certificate_type, certificate_no, phone_number, nation_code, "
                                 "password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 values)) {
      *error = "the store failed keeping the card of " + seed.uid;
      return false;
    }
  }
  return true;
}

Answer MoneyService::loadCard(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const auto card = cardOnFile(*uid);
  if (!card) return Answer::envelope(0, "", Json::nullValue);
  Json::Value content(Json::objectValue);
  for (const char* name : {"bank_name", "card_no", "nation_code"}) content[name] = (*card)[name];
  return Answer::envelope(0, "", content);
}

Answer MoneyService::withdrawRequest(const RecordedRequest& request) {
  using namespace moneywithdrawal;
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const std::string money = fieldOf(request, "money");
  const int64_t fen = digitsOnly(money) && money.size() <= 12 ? plat::text::longLongValue(money) : 0;
  if (fen <= 0 || fen > MoneyLedger::kMaxMove) return Answer::envelope(kBadAmountCode, "bad amount", Json::nullValue);
  const auto card = cardOnFile(*uid);
  if (!card) return Answer::envelope(kNoCardCode, "no card on file", Json::nullValue);
  if ((*card)["password_hash"].asString() != fieldOf(request, "password")) {
    return Answer::envelope(kWrongPasswordCode, "wrong withdrawal password", Json::nullValue);
  }
  Json::Value face(Json::objectValue);
  face["title"] = kWithdrawTitle;
  const MoneyMove move = ledger().withdraw(*uid, fen, kWithdrawTitle, face);
  if (move == MoneyMove::kShort) {
    return Answer::envelope(kAboveWithdrawableCode, "above the withdrawable amount", Json::nullValue);
  }
  if (move != MoneyMove::kMoved) return Answer::text(500, "store failed");
  Json::Value content(Json::objectValue);
  const MoneyBalance b = ledger().balance(*uid);
  content["available_money"] = Json::Int64(b.available);
  content["withdraw_money"] = Json::Int64(b.withdraw);
  return Answer::envelope(0, "", content);
}

Answer MoneyService::withdrawSendAuthCode(const RecordedRequest& request) {
  using namespace moneywithdrawal;
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const std::string phone = fieldOf(request, "phone");
  const std::string nation = fieldOf(request, "nation_code");
  if (phone.empty() || nation.empty()) return Answer::envelope(kNoPhoneCode, "wrong phone number", Json::nullValue);
  // Recorded as it would be sent: tests read it back.
  std::string code;
  for (uint8_t byte : plat::Crypto::randomBytes(kCodeDigits)) code += static_cast<char>('0' + byte % 10);
  if (!server_.store().execute(
          "INSERT OR REPLACE INTO money_withdraw_code (uid, nation_code, phone, code) VALUES (?, ?, ?, ?)",
          {textValue(*uid), textValue(nation), textValue(phone), textValue(code)})) {
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

int MoneyService::authCodeRefusal(const std::string& uid, const RecordedRequest& request, const char* phoneField) {
  using moneywithdrawal::fieldOf;
  const auto rows = server_.store().query("SELECT * FROM money_withdraw_code WHERE uid = ?", {Json::Value(uid)});
  const std::string code = fieldOf(request, "auth_code");
  if (rows.empty() || code.empty() || rows.front()["code"].asString() != code ||
      rows.front()["phone"].asString() != fieldOf(request, phoneField) ||
      rows.front()["nation_code"].asString() != fieldOf(request, "nation_code")) {
    return kWrongAuthCode;
  }
  return 0;
}

Answer MoneyService::withdrawVerifyAuthCode(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  if (const int code = authCodeRefusal(*uid, request, "phone")) {
    return Answer::envelope(code, "the code does not hold", Json::nullValue);
  }
  return Answer::envelope(0, "", Json::nullValue);
}

Answer MoneyService::addCard(const RecordedRequest& request) {
  using namespace moneywithdrawal;
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const auto card = wellFormedCard([&request](const char* name) { return fieldOf(request, name); });
  const std::string hash = fieldOf(request, "password");
  if (!card || !isHash(hash)) return Answer::envelope(kBadCardCode, "the card is not well formed", Json::nullValue);
  if (const int code = authCodeRefusal(*uid, request, "phone_number")) {
    return Answer::envelope(code, "the code does not hold", Json::nullValue);
  }
  std::vector<Json::Value> values{textValue(*uid)};
  for (const char* name : kCardFields) values.push_back((*card)[name]);
  values.push_back(textValue(hash));
  if (!server_.store().execute("INSERT OR REPLACE INTO money_card (uid, username, card_no, bank_name, "
                               "branch_bank_name, certificate_type, certificate_no, phone_number, nation_code, "
                               "password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               values)) {
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

Answer MoneyService::checkCard(const RecordedRequest& request) {
  using namespace moneywithdrawal;
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  if (const int code = proofRefusal(cardOnFile(*uid), request)) return proofRefused(code);
  return Answer::envelope(0, "", Json::nullValue);
}

Answer MoneyService::resetWithdrawPassword(const RecordedRequest& request) {
  using namespace moneywithdrawal;
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  if (const int code = proofRefusal(cardOnFile(*uid), request)) return proofRefused(code);
  const std::string hash = fieldOf(request, "password");
  if (!isHash(hash)) return Answer::envelope(kBadCardCode, "no well-formed password", Json::nullValue);
  if (const int code = authCodeRefusal(*uid, request, "phone_number")) {
    return Answer::envelope(code, "the code does not hold", Json::nullValue);
  }
  if (!server_.store().execute("UPDATE money_card SET password_hash = ? WHERE uid = ?",
                               {textValue(hash), textValue(*uid)})) {
    return Answer::text(500, "store failed");
  }
  return Answer::envelope(0, "", Json::nullValue);
}

}  // namespace testnet
