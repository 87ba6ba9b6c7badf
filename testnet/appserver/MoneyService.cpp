#include "testnet/appserver/MoneyService.h"

#include <utility>

#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/StoreKit.h"
#include "platform/Text.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/SeedRecord.h"

namespace testnet {

namespace {

constexpr const char* kMoneyApi = "/liveapi/";
constexpr const char* kReceiptKeySetting = "appServer.signSecret";
constexpr const char* kWeChatAppIdSetting = "wechat.appId";
constexpr const char* kTeacherType = "2";
constexpr const char* kBadAmountText = "bad amount";
constexpr const char* kUnknownPaypalText = "no such payment";
constexpr const char* kCreditedText = "receipt credited before";
constexpr const char* kUnreadableText = "receipt not readable";
constexpr const char* kAnotherAccountText = "receipt of another account";
constexpr const char* kStoreFailedText = "store failed";
constexpr const char* kStoreTitle = "store purchase";
constexpr const char* kTopUpTitle = "top-up";
constexpr const char* kStoreReferencePrefix = "store:";
constexpr const char* kSeedReferencePrefix = "seed:";
constexpr const char* kSeededKind = "seeded";
// A seeded bill in the record of seeded entries, by the seed's reference.
constexpr const char* kSeededBillKind = "bill";
constexpr const char* kPartyUidKey = "party_uid";
constexpr int64_t kDefaultPageSize = 20;
constexpr int64_t kMaxPageSize = 100;
// The recharge channel of a store purchase in the client's list.
constexpr int64_t kStoreRechargeType = 3;
// What a WeChat order hands the client, beside the application id.
constexpr const char* kWeChatPartnerId = "1000000001";
constexpr const char* kWeChatPackage = "Sign=WXPay";
constexpr size_t kOrderIdBytes = 12;
constexpr size_t kNonceBytes = 8;
// A receipt names at most this many of one package.
constexpr int64_t kMaxReceiptQuantity = 100;

std::string field(const RecordedRequest& request, const char* name) { return request.field(name).value_or(""); }

// A whole number of fen above 0 written in decimal digits; none otherwise.
std::optional<int64_t> wholeFen(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value <= 0 || value > MoneyLedger::kMaxMove) return std::nullopt;
  return value;
}

Json::Value figures(const MoneyBalance& b) {
  Json::Value content(Json::objectValue);
  content["available_money"] = Json::Int64(b.available);
  content["withdraw_money"] = Json::Int64(b.withdraw);
  content["unpay_money"] = Json::Int64(b.unpay);
  content["duein_money"] = Json::Int64(b.duein);
  return content;
}

std::string upperHex(const std::vector<uint8_t>& bytes) {
  return plat::text::uppercaseAscii(plat::Crypto::hex(bytes));
}

// The order's signature as the server signs it: the fields the client
// passes on, sorted, under the signing secret.
std::string orderSignature(const Json::Value& order, const std::string& key) {
  std::string joined;
  for (const std::string& name : order.getMemberNames()) {
    joined += (joined.empty() ? "" : "&") + name + "=" + order[name].asString();
  }
  const auto mac = plat::Crypto::hmacSha1(key, joined);
  return upperHex(std::vector<uint8_t>(mac.begin(), mac.end()));
}

}  // namespace

MoneyService::MoneyService(AppServer& server, std::string receiptKey)
    : server_(server),
      receiptKey_(receiptKey.empty() ? plat::BuildSettings::shared().string(kReceiptKeySetting)
                                     : std::move(receiptKey)) {}

MoneyLedger MoneyService::ledger() { return MoneyLedger(server_.store()); }

bool MoneyService::install(std::string* error) {
  if (!LocalData(server_.store()).ensureSchema(error) || !ledger().ensureSchema(error) ||
      !ensureWithdrawalSchema(error)) {
    return false;
  }
  auto route = [this](const std::string& name, Answer (MoneyService::*answer)(const RecordedRequest&)) {
    auto handler = [this, answer](const RecordedRequest& request) { return (this->*answer)(request); };
    server_.setHandler(kMoneyApi + name, handler);
    // Names written with a leading "/" come after the API base's own.
    server_.setHandler(std::string(kMoneyApi) + "/" + name, handler);
  };
  route("bank/account/getBalance", &MoneyService::balance);
  route("bank/account/getWithdrawVisible", &MoneyService::withdrawVisible);
  route("bank/recharge/createOrder", &MoneyService::createOrder);
  route("bank/paypal/verify", &MoneyService::paypalVerify);
  route("bank/applePay/verifyReceipt", &MoneyService::verifyReceipt);
  route("bank/account/addBalance", &MoneyService::topUp);
  route("bank/account/serialDetailList", &MoneyService::billList);
  route("bank/repayMessage/read", &MoneyService::repayRead);
  route("bank/repayMessage/countUnread", &MoneyService::repayCountUnread);
  route("bank/withdraw/loadCard", &MoneyService::loadCard);
  route("bank/withdraw/request", &MoneyService::withdrawRequest);
  route("bank/withdraw/sendAuthCode", &MoneyService::withdrawSendAuthCode);
  route("bank/withdraw/verifyAuthCode", &MoneyService::withdrawVerifyAuthCode);
  route("bank/withdraw/addCard", &MoneyService::addCard);
  route("bank/withdraw/checkCard", &MoneyService::checkCard);
  route("bank/withdraw/resetPassword", &MoneyService::resetWithdrawPassword);
  return true;
}

void MoneyService::setPackages(const Json::Value& packages) {
  std::lock_guard<std::mutex> lock(packagesMutex_);
  packages_ = packages.isArray() ? packages : Json::Value(Json::arrayValue);
}

std::optional<int64_t> MoneyService::packageAmount(const std::string& productId) {
  std::lock_guard<std::mutex> lock(packagesMutex_);
  for (const Json::Value& package : packages_) {
    const Json::Value* id = plat::json::find(package, "product_id");
    const Json::Value* amount = plat::json::find(package, "bank_amount");
    if (!id || !amount || plat::json::textForm(*id) != productId) continue;
    const int64_t fen = plat::json::integerValue(*amount);
    if (fen > 0 && fen <= MoneyLedger::kMaxMove) return fen;
  }
  return std::nullopt;
}

bool MoneyService::openBalances(const Json::Value& balances, std::string* error) {
  if (!balances.isObject()) {
    *error = "the opening balances are no object";
    return false;
  }
  std::vector<std::pair<std::string, int64_t>> openings;
  for (const std::string& uid : balances.getMemberNames()) {
    const Json::Value& value = balances[uid];
    const std::optional<int64_t> fen = value.isString() ? wholeFen(value.asString())
                                       : value.isIntegral() ? wholeFen(plat::json::textForm(value))
                                                            : std::nullopt;
    if (uid.empty() || !fen) {
      *error = "the opening balance of \"" + uid + "\" is no whole number of fen above 0";
      return false;
    }
    openings.emplace_back(uid, *fen);
  }
  MoneyLedger book = ledger();
  for (const auto& [uid, fen] : openings) {
    if (book.open(uid, fen) == MoneyMove::kFailed) {
      *error = "the store failed opening " + uid;
      return false;
    }
  }
  return true;
}

bool MoneyService::openBalancesFromFile(const std::string& path, std::string* error) {
  Json::Value document;
  int64_t shift = 0;
  if (!readSeedFile(path, &document, error, &shift)) return false;
  std::string why = "no \"balances\"";
  const Json::Value* balances = plat::json::find(document, "balances");
  const Json::Value* bills = plat::json::find(document, "bills");
  const Json::Value* withdrawals = plat::json::find(document, "withdrawals");
  if (balances && openBalances(*balances, &why) && (!bills || seedBills(*bills, &why, shift)) &&
      (!withdrawals || seedWithdrawals(*withdrawals, &why))) {
    return true;
  }
  *error = path + ": " + why;
  return false;
}

namespace {
// A seeded bill as the ledger moves it: its reference and face from the
// seed's fields (the other party's "party_uid" as the face's "uid").
std::optional<MoneyLedger::Movement> seededBillOf(const Json::Value& bill) {
  const Json::Value* uid = bill.isObject() ? plat::json::find(bill, "uid") : nullptr;
  const Json::Value* amount = bill.isObject() ? plat::json::find(bill, "amount") : nullptr;
  const Json::Value* reference = bill.isObject() ? plat::json::find(bill, "reference") : nullptr;
  const Json::Value* time = bill.isObject() ? plat::json::find(bill, "create_time") : nullptr;
  if (!uid || !uid->isString() || !amount || !amount->isIntegral() || amount->asInt64() == 0 || !reference ||
      !reference->isString() || reference->asString().empty() || !time || !time->isIntegral() ||
      time->asInt64() <= 0) {
    return std::nullopt;
  }
  MoneyLedger::Movement s;
  s.uid = uid->asString();
  s.delta = amount->asInt64();
  s.kind = kSeededKind;
  s.title = plat::json::textForm(bill.get("title", ""));
  s.reference = std::string(kSeedReferencePrefix) + reference->asString();
  s.createTimeMs = time->asInt64();
  s.face = Json::Value(Json::objectValue);
  for (const std::string& name : bill.getMemberNames()) {
    if (name != "uid" && name != "amount" && name != "reference" && name != "create_time") s.face[name] = bill[name];
  }
  // The row's user, as a movement's bill names the other party.
  if (s.face.isMember(kPartyUidKey)) {
    s.face["uid"] = s.face[kPartyUidKey];
    s.face.removeMember(kPartyUidKey);
  }
  // What the bill still owes (or is owed) counts in the account's figures.
  const Json::Value* pending = plat::json::find(bill, "unpay_price");
  if (pending && pending->isIntegral() && pending->asInt64() > 0) s.pending = pending->asInt64();
  return s;
}

// The seed entry a seeded bill's row was written from: seededBillOf()
// the other way round.
std::optional<Json::Value> seedEntryOfBill(const MoneyLedger& ledger, const std::string& reference) {
  const auto row = ledger.billOfReference(std::string(kSeedReferencePrefix) + reference);
  if (!row) return std::nullopt;
  Json::Value entry(Json::objectValue);
  const auto face = (*row)["face"].isString() ? plat::json::parse((*row)["face"].asString()) : std::nullopt;
  if (face && face->isObject()) entry = *face;
  if (entry.isMember("uid")) {
    entry[kPartyUidKey] = entry["uid"];
    entry.removeMember("uid");
  }
  entry["uid"] = (*row)["uid"];
  entry["amount"] = (*row)["amount"];
  entry["reference"] = reference;
  entry["create_time"] = (*row)["create_time"];
  return entry;
}
}  // namespace

bool MoneyService::seedBills(const Json::Value& bills, std::string* error, int64_t shiftMs) {
  if (!bills.isArray()) {
    *error = "the seeded bills are no array";
    return false;
  }
  std::vector<SeedRecord::Entry> entries;
  for (const Json::Value& bill : bills) {
    if (!seededBillOf(bill)) {
      *error = "a seeded bill lacks its uid, amount, reference or create_time";
      return false;
    }
    entries.push_back({bill["reference"].asString(), bill});
  }
  MoneyLedger book = ledger();
  std::string why;
  SeedRecord::Rows rows;
  rows.read = [&book](const std::string& reference) { return seedEntryOfBill(book, reference); };
  rows.write = [&book, &why](const SeedRecord::Entry& entry) {
    const MoneyLedger::Movement s = *seededBillOf(entry.content);
    const bool held = book.billOfReference(s.reference).has_value();
    const MoneyMove move = held ? book.rewriteSeeded(s) : book.move(s);
    if (move == MoneyMove::kMoved) return SeedRecord::Outcome::kDone;
    // A bill written before stays when the balance cannot take the new one.
    if (held && move == MoneyMove::kShort) return SeedRecord::Outcome::kKept;
    why = "the seeded bill " + s.reference + " did not move (a debit beyond the balance?)";
    return SeedRecord::Outcome::kFailed;
  };
  rows.drop = [&book](const std::string& reference, const Json::Value&) {
    const MoneyMove move = book.reverseSeeded(std::string(kSeedReferencePrefix) + reference);
    if (move == MoneyMove::kMoved) return SeedRecord::Outcome::kDone;
    return move == MoneyMove::kShort ? SeedRecord::Outcome::kKept : SeedRecord::Outcome::kFailed;
  };
  if (SeedRecord(server_.store()).apply(kSeededBillKind, entries, shiftMs, rows, error)) return true;
  if (!why.empty()) *error = why;
  return false;
}

MoneyNotice MoneyService::payOrder(const std::string& orderId, const std::string& paypalId) {
  return ledger().payOrder(orderId, paypalId);
}

std::optional<std::string> MoneyService::signedInUid(const RecordedRequest& request, Answer* refusal) {
  return localSignedInUid(LocalData(server_.store()), request, refusal);
}

Answer MoneyService::balance(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  return Answer::envelope(0, "", figures(ledger().balance(*uid)));
}

Answer MoneyService::withdrawVisible(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const auto account = LocalData(server_.store()).account(*uid);
  const Json::Value* type = account ? plat::json::find(account->profile, "user_type") : nullptr;
  const bool teacher = type && plat::json::textForm(*type) == kTeacherType;
  return Answer::envelope(0, "", Json::Value(teacher ? 1 : 0));
}

Answer MoneyService::createOrder(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const auto fen = wholeFen(field(request, "order_rmb_money"));
  const int64_t payType = plat::text::longLongValue(field(request, "pay_type"));
  if (!fen || payType <= 0) return Answer::envelope(kBadAmountCode, kBadAmountText, Json::nullValue);
  MoneyOrder order;
  order.orderId = upperHex(plat::Crypto::randomBytes(kOrderIdBytes));
  order.uid = *uid;
  order.payType = payType;
  order.rmbFen = *fen;
  order.usdCents = (*fen + kFenPerUsdCent - 1) / kFenPerUsdCent;
  order.body = field(request, "body");
  order.prepayId = "wx" + order.orderId;
  order.createTimeMs = plat::Clock::current().unixMillis();
  if (!ledger().addOrder(order)) return Answer::text(500, kStoreFailedText);
  Json::Value content(Json::objectValue);
  if (payType == 1) {
    content["appid"] = plat::BuildSettings::shared().string(kWeChatAppIdSetting);
    content["partnerid"] = kWeChatPartnerId;
    content["prepayid"] = order.prepayId;
    content["package"] = kWeChatPackage;
    content["noncestr"] = plat::Crypto::hex(plat::Crypto::randomBytes(kNonceBytes));
    content["timestamp"] = std::to_string(order.createTimeMs / 1000);
    content["sign"] = orderSignature(content, receiptKey_);
  } else {
    content["order_id"] = order.orderId;
    if (payType == 2) content["order_usd_money"] = Json::Int64(order.usdCents);
  }
  return Answer::envelope(0, "", content);
}

Answer MoneyService::paypalVerify(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const std::string paypalId = field(request, "paypal_id");
  MoneyLedger book = ledger();
  const auto order = book.orderWithPaypalId(paypalId);
  // Only an id the payment's notice named, of this user's own order.
  if (!order || order->uid != *uid) {
    return Answer::envelope(kUnknownPaypalCode, kUnknownPaypalText, Json::nullValue);
  }
  const MoneyNotice notice = book.payOrder(order->orderId, paypalId);
  if (notice != MoneyNotice::kCredited && notice != MoneyNotice::kRepeated) {
    return Answer::text(500, kStoreFailedText);
  }
  Json::Value content(Json::objectValue);
  content["order_id"] = order->orderId;
  return Answer::envelope(0, "", content);
}

std::optional<ReadReceipt> MoneyService::readReceipt(std::string_view enciphered, std::string_view key) {
  if (enciphered.empty() || enciphered.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> cipher;
  cipher.reserve(enciphered.size() / 2);
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < enciphered.size(); i += 2) {
    const int high = nibble(enciphered[i]);
    const int low = nibble(enciphered[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    cipher.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  if (key.size() < plat::Crypto::kDesKeyLength) return std::nullopt;
  const auto plain = plat::Crypto::desEcbDecrypt(cipher, key.substr(0, plat::Crypto::kDesKeyLength));
  if (!plain) return std::nullopt;
  const auto document = plat::json::parse(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
  if (!document || !document->isObject()) return std::nullopt;
  const Json::Value* target = plat::json::find(*document, "target_uid");
  const Json::Value* data = plat::json::find(*document, "receipt_data");
  if (!target || !(target->isString() || plat::json::isNumber(*target)) || !data || !data->isString()) {
    return std::nullopt;
  }
  const auto bytes = plat::Crypto::base64Decode(data->asString());
  if (!bytes) return std::nullopt;
  const auto receipt = plat::StoreReceipt::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!receipt) return std::nullopt;
  ReadReceipt read;
  read.targetUid = plat::json::textForm(*target);
  for (const plat::StoreReceiptEntry& entry : receipt->transactions) {
    if (entry.transactionIdentifier.empty()) continue;
    read.purchases.push_back({entry.transactionIdentifier, entry.productIdentifier, entry.quantity});
  }
  return read;
}

Answer MoneyService::verifyReceipt(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const auto receipt = readReceipt(field(request, "en_receipt_data"), receiptKey_);
  if (!receipt) return Answer::envelope(kReceiptUnreadableCode, kUnreadableText, Json::nullValue);
  if (receipt->targetUid != *uid) {
    return Answer::envelope(kReceiptOfAnotherCode, kAnotherAccountText, Json::nullValue);
  }
  std::vector<MoneyLedger::Credit> credits;
  for (const ReceiptPurchase& purchase : receipt->purchases) {
    const auto unit = packageAmount(purchase.productIdentifier);
    if (!unit || purchase.quantity < 1 || purchase.quantity > kMaxReceiptQuantity) continue;
    credits.push_back({*uid, *unit * purchase.quantity, MoneyLedger::kStorePurchase, kStoreTitle,
                       kStoreReferencePrefix + purchase.transactionIdentifier});
  }
  if (credits.empty()) return Answer::envelope(kReceiptUnreadableCode, kUnreadableText, Json::nullValue);
  size_t moved = 0;
  size_t repeated = 0;
  for (MoneyMove move : ledger().creditAll(credits)) {
    if (move == MoneyMove::kFailed) return Answer::text(500, kStoreFailedText);
    if (move == MoneyMove::kMoved) ++moved;
    if (move == MoneyMove::kRepeated) ++repeated;
  }
  if (moved > 0) return Answer::envelope(0, "", figures(ledger().balance(*uid)));
  if (repeated > 0) return Answer::envelope(kReceiptCreditedCode, kCreditedText, Json::nullValue);
  return Answer::envelope(kReceiptUnreadableCode, kUnreadableText, Json::nullValue);
}

Answer MoneyService::topUp(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const std::string amount = field(request, "amount");
  const auto fen = wholeFen(amount);
  if (!fen) return Answer::envelope(kBadAmountCode, kBadAmountText, Json::nullValue);
  const MoneyMove move = ledger().credit(*uid, *fen, MoneyLedger::kTopUp, kTopUpTitle);
  if (move != MoneyMove::kMoved) return Answer::text(500, kStoreFailedText);
  Json::Value content = figures(ledger().balance(*uid));
  content["amount"] = amount;
  return Answer::envelope(0, "", content);
}

}  // namespace testnet

namespace testnet {

Json::Value MoneyService::billOf(const Json::Value& row, int64_t payType) {
  const int64_t amount = row["amount"].isInt64() ? row["amount"].asInt64() : 0;
  const std::string kind = row["kind"].isString() ? row["kind"].asString() : "";
  Json::Value bill(Json::objectValue);
  bill["serial_id"] = plat::json::textForm(row["serial_id"]);
  bill["uid"] = row["uid"];
  bill["type"] = amount > 0 ? 1 : 2;
  bill["amount"] = Json::Int64(amount < 0 ? -amount : amount);
  bill["balance"] = row["balance"];
  bill["create_time"] = row["create_time"];
  bill["title"] = row["title"];
  bill["order_id"] = row["reference"].isString() ? row["reference"].asString() : "";
  bill["unpay_price"] = 0;
  bill["original_price"] = 0;
  bill["repay_message_id"] = "";
  bill["order_src"] = Json::Int64(MoneyLedger::orderSrcOf(kind));
  if (kind == MoneyLedger::kRecharge || kind == MoneyLedger::kStorePurchase) {
    bill["recharge_type"] = Json::Int64(kind == MoneyLedger::kStorePurchase ? kStoreRechargeType : payType);
  }
  const auto face = row["face"].isString() ? plat::json::parse(row["face"].asString()) : std::nullopt;
  if (face && face->isObject()) {
    for (const std::string& name : face->getMemberNames()) bill[name] = (*face)[name];
  }
  return bill;
}

namespace {
// A bill's row shows its other party (the face's "uid") as the party's one
// profile is now, not as the bill was made; so does a description that
// names the party (a playback's).
void showPartyAsNow(const LocalData& people, const Json::Value& row, Json::Value& bill) {
  const auto face = row["face"].isString() ? plat::json::parse(row["face"].asString()) : std::nullopt;
  const Json::Value* uid = face && face->isObject() ? plat::json::find(*face, "uid") : nullptr;
  const auto party = uid ? people.account(plat::json::textForm(*uid)) : std::nullopt;
  if (!party) return;
  const Json::Value now = MoneyLedger::partyFace(party->uid, party->profile);
  for (const std::string& name : now.getMemberNames()) bill[name] = now[name];
  const auto description = bill["order_desc"].isString() ? plat::json::parse(bill["order_desc"].asString())
                                                         : std::nullopt;
  if (!description || !description->isObject()) return;
  Json::Value told = *description;
  for (const char* key : {"nickname", "avatar"}) {
    if (told.isMember(key) && now.isMember(key)) told[key] = now[key];
  }
  if (told != *description) bill["order_desc"] = plat::json::write(told, plat::json::Style::kCompact);
}
}  // namespace

Answer MoneyService::billList(const RecordedRequest& request) {
  Answer refusal;
  const auto uid = signedInUid(request, &refusal);
  if (!uid) return refusal;
  const int64_t cursor = plat::text::longLongValue(field(request, "create_time"));
  int64_t pageSize = plat::text::longLongValue(field(request, "page_size"));
  if (pageSize <= 0) pageSize = kDefaultPageSize;
  if (pageSize > kMaxPageSize) pageSize = kMaxPageSize;
  MoneyLedger book = ledger();
  const LocalData people(server_.store());
  Json::Value content(Json::arrayValue);
  for (const Json::Value& row : book.billPage(*uid, cursor > 0 ? std::optional<int64_t>(cursor) : std::nullopt,
                                              pageSize)) {
    const std::string reference = row["reference"].isString() ? row["reference"].asString() : "";
    Json::Value bill = billOf(row, book.payTypeOfReference(reference));
    showPartyAsNow(people, row, bill);
    content.append(std::move(bill));
  }
  return Answer::envelope(0, "", content);
}

Answer MoneyService::repayRead(const RecordedRequest& request) {
  Answer refusal;
  if (!signedInUid(request, &refusal)) return refusal;
  return Answer::envelope(0, "", Json::nullValue);
}

// The local ledger keeps no repayment notices, so none is ever unread.
Answer MoneyService::repayCountUnread(const RecordedRequest& request) {
  Answer refusal;
  if (!signedInUid(request, &refusal)) return refusal;
  Json::Value content(Json::objectValue);
  content["unRead_count"] = 0;
  return Answer::envelope(0, "", content);
}

}  // namespace testnet
