// AccountService's sign-in side: phone and outside accounts, SMS codes,
// registration, password reset, sign-out and IM user signatures.
#include <cctype>
#include <cmath>

#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/TextMessages.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"

namespace testnet {

namespace accountsignin {

constexpr const char* kModule = "account_signin";
constexpr int kSchemaVersion = 1;
constexpr const char* kApiPrefix = "/liveapi/";
constexpr const char* kSaltSetting = "appServer.keyTokenSalt";
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDateSeconds = 978307200.0;
// A guest key further than this from the server's time is not accepted.
constexpr double kGuestKeySlackSeconds = 600;
// New accounts are numbered from here; their tiny ids lie this far above.
constexpr int64_t kFirstNewUid = 200001;
// createAccount adds this base to the numeric uid, so the first new account, 200001, gets tiny id
// 10200001, and tiny ids made this way differ whenever the uids do.
constexpr uint64_t kTinyIdBase = 10000000;
// Sixteen random bytes become a login token of 32 hex characters, since randomHex writes two
// characters for each byte.
constexpr size_t kTokenBytes = 16;
constexpr size_t kSigBytes = 12;
constexpr int kCodeDigits = 6;
constexpr size_t kShortestPhone = 5;
constexpr size_t kLongestPhone = 15;
constexpr int kNoSuchUserCode = 1001;
constexpr int kNotSignedInCode = 1002;

// A field that was not sent and one sent empty both come back as "", so callers need a single
// empty() test for a missing value.
std::string fieldOf(const RecordedRequest& request, const char* name) {
  return request.field(name).value_or("");
}

// Code ages are compared in whole seconds, taken from the platform clock rather than straight from
// the system, so every age check here follows that clock.
int64_t nowSeconds() { return static_cast<int64_t>(std::floor(plat::Clock::current().unixSeconds())); }

// Accepts 5 to 15 digits and nothing else. A leading plus sign or a space fails, because the
// country part travels separately in nation_code.
bool phoneLooksRight(const std::string& phone) {
  if (phone.size() < kShortestPhone || phone.size() > kLongestPhone) return false;
  for (char c : phone) {
    // The cast matters: isdigit is undefined for a negative char, which a byte of UTF-8 text can
    // be.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Refusals carry null as content, whereas accepted() gives an empty object by default, so a client
// can tell the two apart by content as well as by code.
Answer refused(int code, const char* msg) { return Answer::envelope(code, msg, Json::nullValue); }

Answer accepted(const Json::Value& content = Json::Value(Json::objectValue)) {
  return Answer::envelope(0, "", content);
}

std::string randomHex(size_t bytes) { return plat::Crypto::hex(plat::Crypto::randomBytes(bytes)); }

// A column that is absent or NULL reads as "", and numbers are turned into text, so a uid can be
// handled as a string whatever type the row holds.
std::string textOfRow(const Json::Value& row, const char* column) {
  const Json::Value* v = plat::json::find(row, column);
  return v && !v->isNull() ? plat::json::textForm(*v) : std::string();
}

}  // namespace accountsignin

// Ties each request path to its method. The handlers capture this, so the service has to outlive
// the routes it leaves in the server. Two sign-ins differ only in the path's version part:
// v2/account/login/submit takes an SMS code, while account/login/submit takes a password.
void AccountService::installSignIn() {
  namespace as = accountsignin;
  auto route = [this](const std::string& name, std::function<Answer(const RecordedRequest&)> answer,
                      bool upload) {
    // The name is appended to the prefix, so "account/login/logout" answers at
    // "/liveapi/account/login/logout". The lookup is by exact path, with no pattern matching.
    Route r;
    r.handler = std::move(answer);
    // The per-file type and name fields of an upload are added after signing.
    if (upload) r.unsignedFields = {"types", "filenames"};
    server_.setRoute(as::kApiPrefix + name, r);
  };
  route("account/register/checkPhone", [this](const RecordedRequest& r) { return checkPhone(r); }, false);
  route("account/register/sendAuthCode", [this](const RecordedRequest& r) { return sendCode(r, kRegisterCode); },
        false);
  route("v2/account/login/sendLoginAuthCode", [this](const RecordedRequest& r) { return sendCode(r, kLoginCode); },
        false);
  route("account/login/sendRetrievePasswordAuthCode",
        [this](const RecordedRequest& r) { return sendCode(r, kResetCode); }, false);
  route("account/login/verifyRetrievePasswordAuthCode",
        [this](const RecordedRequest& r) { return verifyResetCode(r); }, false);
  route("account/login/setNewPassword", [this](const RecordedRequest& r) { return setNewPassword(r); }, false);
  route("v2/account/login/submit", [this](const RecordedRequest& r) { return phoneSignIn(r); }, false);
  route("account/login/submit", [this](const RecordedRequest& r) { return passwordSignIn(r); }, false);
  route("v2/account/login/otherSubmit", [this](const RecordedRequest& r) { return outsideSignIn(r); }, false);
  // The two registrations are marked as uploads because they may bring avatar pictures; without
  // the mark, the fields added after signing would count towards the signature and the check would
  // fail.
  route("account/register/submit", [this](const RecordedRequest& r) { return registerPhone(r); }, true);
  route("v2/account/login/otherRegister", [this](const RecordedRequest& r) { return registerOutside(r); }, true);
  route("account/login/logout", [this](const RecordedRequest& r) { return signOut(r); }, false);
  route("account/login/getSgnSig", [this](const RecordedRequest& r) { return userSig(r); }, false);
}

// The keys carry rules the rest of the code leans on. A number belongs to one account per country
// code, an outside account leads to one uid, and a phone has one current code per purpose, so a
// register code and a login code for the same phone live side by side.
bool AccountService::ensureSignInSchema(std::string* error) {
  return server_.store().ensureSchema(
      accountsignin::kModule, accountsignin::kSchemaVersion,
      {"CREATE TABLE signin_phone (uid TEXT PRIMARY KEY, nation_code TEXT NOT NULL, phone TEXT NOT NULL, "
       "password TEXT NOT NULL, UNIQUE (nation_code, phone))",
       "CREATE TABLE signin_outside (platform_type TEXT NOT NULL, open_id TEXT NOT NULL, uid TEXT NOT NULL, "
       "PRIMARY KEY (platform_type, open_id))",
       "CREATE TABLE signin_blocked (uid TEXT PRIMARY KEY)",
       "CREATE TABLE signin_code (purpose TEXT NOT NULL, nation_code TEXT NOT NULL, phone TEXT NOT NULL, "
       "code TEXT NOT NULL, issued_at INTEGER NOT NULL, wrong INTEGER NOT NULL, "
       "PRIMARY KEY (purpose, nation_code, phone))"},
      error);
}

// The predicate decides per request whether sendCode puts the code into the answer's own headers.
// An empty function means it never does.
void AccountService::setCodeToAsker(CodeToAsker mayHear) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  codeToAsker_ = std::move(mayHear);
}

std::string AccountService::codeText(const std::string& code) { return "your code is " + code; }

// Like the other hooks, this one is swapped under observerMutex_ while requests may be running; a
// request that has already copied the old sender still calls that one.
void AccountService::setCodeSender(CodeSender sender) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  codeSender_ = std::move(sender);
}

void AccountService::setUploadKeeper(UploadKeeper keeper) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  uploadKeeper_ = std::move(keeper);
}

// True means registration may go on: there were no files, no keeper is set, or the keeper took
// them. On false the caller sends the text in why to the client, so a keeper that refuses should
// fill it.
bool AccountService::keepUploadedPictures(const RecordedRequest& request, std::string* why) {
  if (request.files.empty()) return true;
  UploadKeeper keeper;
  {
    // The keeper is copied and then called without the lock, so a slow one does not hold up other
    // requests and one that sets a hook does not lock the same mutex twice.
    std::lock_guard<std::mutex> lock(observerMutex_);
    keeper = uploadKeeper_;
  }
  return !keeper || keeper(request, why);
}

void AccountService::setSignatureObserver(SignatureObserver observer) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  signatureObserver_ = std::move(observer);
}

// OR REPLACE removes any row that clashes on either key: the uid's earlier phone as well as
// another uid's row for the same country code and phone. registerPhone therefore looks for an
// existing row before it gets here.
bool AccountService::addPhoneAccount(const std::string& uid, const std::string& nationCode,
                                     const std::string& phone, const std::string& passwordDigest) {
  return server_.store().execute(
      "INSERT OR REPLACE INTO signin_phone (uid, nation_code, phone, password) VALUES (?, ?, ?, ?)",
      {Json::Value(uid), Json::Value(nationCode), Json::Value(phone), Json::Value(passwordDigest)});
}

// OR IGNORE leaves an existing row as it is, so seeding again does not wipe a password set in the
// meantime. A seeded account starts with an empty password, which passwordSignIn refuses, and is
// entered by SMS code until setNewPassword gives it one.
bool AccountService::seedPhoneAccount(const std::string& uid, const std::string& nationCode,
                                      const std::string& phone) {
  return server_.store().execute(
      "INSERT OR IGNORE INTO signin_phone (uid, nation_code, phone, password) VALUES (?, ?, ?, '')",
      {Json::Value(uid), Json::Value(nationCode), Json::Value(phone)});
}

// The type is stored as text because the sign-in query compares it with the text of the request
// field: 3 is kept as "3" and matches platform_type=3.
bool AccountService::linkOutsideAccount(int platformType, const std::string& openId, const std::string& uid) {
  return server_.store().execute(
      "INSERT OR REPLACE INTO signin_outside (platform_type, open_id, uid) VALUES (?, ?, ?)",
      {Json::Value(plat::text::textFromInteger(platformType)), Json::Value(openId), Json::Value(uid)});
}

// Both statements can be repeated without harm: blocking twice keeps one row, and unblocking a uid
// that is not blocked deletes nothing. signedIn reads the table, so a block is felt at the next
// sign-in.
bool AccountService::setBlocked(const std::string& uid, bool blocked) {
  return server_.store().execute(blocked ? "INSERT OR REPLACE INTO signin_blocked (uid) VALUES (?)"
                                         : "DELETE FROM signin_blocked WHERE uid = ?",
                                 {Json::Value(uid)});
}

// Reads the stored code without looking at its age or its wrong tries. Nothing comes back once the
// code was used up, because checkCode deletes the row when it consumes it.
std::optional<std::string> AccountService::lastAuthCode(const std::string& purpose, const std::string& nationCode,
                                                        const std::string& phone) {
  const auto rows = server_.store().query(
      "SELECT code FROM signin_code WHERE purpose = ? AND nation_code = ? AND phone = ?",
      {Json::Value(purpose), Json::Value(nationCode), Json::Value(phone)});
  if (rows.empty()) return std::nullopt;
  return accountsignin::textOfRow(rows[0], "code");
}

// Returns 0 when the code is right and otherwise the refusal code to send to the client, which is
// why callers write if (const int refusal = ...). With consume false the code stays valid for a
// later call.
int AccountService::checkCode(const std::string& purpose, const std::string& nationCode, const std::string& phone,
                              const std::string& code, bool consume) {
  AppServerStore& store = server_.store();
  const std::vector<Json::Value> key = {Json::Value(purpose), Json::Value(nationCode), Json::Value(phone)};
  const auto rows = store.query(
      "SELECT code, issued_at, wrong FROM signin_code WHERE purpose = ? AND nation_code = ? AND phone = ?", key);
  // No row means that no code was asked for or that it was already used; the client gets the same
  // answer as for a mistyped one.
  if (rows.empty()) return kWrongCode;
  const Json::Value& row = rows[0];
  // The tries are looked at before the code itself, so after kCodeTries wrong entries even the
  // right code is refused. Only a new code from sendCode sets the count back to 0.
  if (plat::json::intValue(row["wrong"]) >= kCodeTries) return kTooManyTries;
  // The comparison is strict: a code exactly kCodeLifetimeSeconds old still passes and one a
  // second older does not. An expired code does not add to the wrong count.
  if (accountsignin::nowSeconds() - plat::json::integerValue(row["issued_at"]) > kCodeLifetimeSeconds) {
    return kExpiredCode;
  }
  // An empty entry counts as a wrong try too, and it is refused before any comparison.
  if (code.empty() || !sameLocalSecret(accountsignin::textOfRow(row, "code"), code)) {
    store.execute("UPDATE signin_code SET wrong = wrong + 1 WHERE purpose = ? AND nation_code = ? AND phone = ?",
                  key);
    return kWrongCode;
  }
  // Deleting the row makes the code work once; a second request with the same code finds no row
  // and gets kWrongCode.
  if (consume) store.execute("DELETE FROM signin_code WHERE purpose = ? AND nation_code = ? AND phone = ?", key);
  return 0;
}

// Gives the new account the next free number and returns its uid, or nothing when it could not be
// stored. Finding the highest number and inserting the account share one transaction, because a
// second creator between the two steps would arrive at the same uid.
std::optional<std::string> AccountService::createAccount(const Json::Value& profile) {
  AppServerStore& store = server_.store();
  std::optional<std::string> made;
  store.transaction([&] {
    // The cast makes the maximum numeric; compared as text, "99" would rank above "200001". On an
    // empty table MAX gives NULL, which fails the number test below and leaves the starting value.
    const auto rows = store.query("SELECT MAX(CAST(uid AS INTEGER)) AS top FROM local_accounts");
    int64_t next = accountsignin::kFirstNewUid;
    if (!rows.empty() && plat::json::isNumber(rows[0]["top"])) {
      // Accounts with small numbers do not pull the count down: a highest uid of 150 still gives
      // 200001, while 200007 gives 200008.
      next = std::max<int64_t>(next, plat::json::integerValue(rows[0]["top"]) + 1);
    }
    LocalAccount account;
    account.uid = plat::text::textFromInteger(next);
    account.imIdentifier = account.uid;
    account.imTinyId = accountsignin::kTinyIdBase + static_cast<uint64_t>(next);
    // The profile is used only if it is a JSON object; anything else is replaced by an empty one,
    // so later code can add members to it.
    account.profile = profile.isObject() ? profile : Json::Value(Json::objectValue);
    if (!LocalData(store).putAccount(account, nullptr)) return false;
    // Set only after the account was stored, so a failed insert leaves the result empty and the
    // caller answers with a store failure.
    made = account.uid;
    return true;
  });
  return made;
}

// The common last step of every sign-in and registration: it checks the block, issues a token and
// builds the answer. Callers must have proved the caller's identity already, since only the uid is
// looked at here.
Answer AccountService::signedIn(const std::string& uid, bool isNew) {
  namespace as = accountsignin;
  // Checked before the token is made, so a refused sign-in leaves the stored token as it was.
  if (!server_.store().query("SELECT uid FROM signin_blocked WHERE uid = ?", {Json::Value(uid)}).empty()) {
    return as::refused(kBlocked, "account blocked");
  }
  LocalData data(server_.store());
  auto account = data.account(uid);
  if (!account) return as::refused(as::kNoSuchUserCode, "no such user");
  account->loginToken = as::randomHex(as::kTokenBytes);
  // The token is stored before it is sent; a client never receives one that the server failed to
  // keep.
  if (!data.setLoginToken(uid, account->loginToken)) return Answer::text(500, "store failed");
  Json::Value content = profileOf(uid, uid);
  // The uid is text in the store but goes out as a JSON number here.
  content["login_uid"] = static_cast<Json::Int64>(plat::text::integerValue(uid));
  content["login_token"] = account->loginToken;
  // The nickname key is present in every accepted answer: null when the profile has none, and ""
  // for a new phone account.
  if (!content.isMember("nickname")) content["nickname"] = Json::nullValue;
  if (isNew) content["isFirst"] = 1;
  return as::accepted(content);
}

Answer AccountService::checkPhone(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string phone = as::fieldOf(request, "phone");
  if (!as::phoneLooksRight(phone)) return as::refused(kPhoneFormat, "wrong phone number");
  const bool taken = !server_.store()
                          .query("SELECT uid FROM signin_phone WHERE nation_code = ? AND phone = ?",
                                 {Json::Value(as::fieldOf(request, "nation_code")), Json::Value(phone)})
                          .empty();
  // The content is a bare number, 1 for a taken phone and 0 for a free one. Both are successes
  // with code 0; only a malformed phone is refused.
  return as::accepted(Json::Value(taken ? 1 : 0));
}

// Makes, stores and hands out a code for one purpose. Register and login codes go to any
// well-formed phone, but a reset code needs a registered one.
Answer AccountService::sendCode(const RecordedRequest& request, const char* purpose) {
  namespace as = accountsignin;
  const std::string phone = as::fieldOf(request, "phone");
  const std::string nation = as::fieldOf(request, "nation_code");
  if (!as::phoneLooksRight(phone)) return as::refused(kPhoneFormat, "wrong phone number");
  AppServerStore& store = server_.store();
  // The purpose arrives as a char pointer; wrapping it in a string compares the text and not the
  // addresses.
  if (std::string(purpose) == kResetCode &&
      store.query("SELECT uid FROM signin_phone WHERE nation_code = ? AND phone = ?",
                  {Json::Value(nation), Json::Value(phone)})
          .empty()) {
    return as::refused(as::kNoSuchUserCode, "no such user");
  }
  const int64_t now = as::nowSeconds();
  const auto rows = store.query(
      "SELECT issued_at FROM signin_code WHERE purpose = ? AND nation_code = ? AND phone = ?",
      {Json::Value(purpose), Json::Value(nation), Json::Value(phone)});
  // A repeat is refused until kCodeIntervalSeconds have gone by since the stored code was issued;
  // at exactly that age a new one is given. The wait is kept per purpose and phone, so a login
  // code does not delay a reset code.
  if (!rows.empty() && now - plat::json::integerValue(rows[0]["issued_at"]) < kCodeIntervalSeconds) {
    return as::refused(kTooManyCodes, "too many codes");
  }
  // Recorded, and "sent" through the code sender: tests and the local set
  // read it back.
  std::string code;
  // Each random byte gives one digit by its remainder: 137 becomes '7' and 40 becomes '0'. The
  // code is kept as text so that leading zeros survive.
  for (uint8_t byte : plat::Crypto::randomBytes(as::kCodeDigits)) code += static_cast<char>('0' + byte % 10);
  // Replaces the earlier code for this purpose and phone, which stops working at once, and starts
  // the wrong count again at 0.
  if (!store.execute("INSERT OR REPLACE INTO signin_code (purpose, nation_code, phone, code, issued_at, wrong) "
                     "VALUES (?, ?, ?, ?, ?, 0)",
                     {Json::Value(purpose), Json::Value(nation), Json::Value(phone), Json::Value(code),
                      Json::Value(static_cast<Json::Int64>(now))})) {
    return Answer::text(500, "store failed");
  }
  CodeSender sender;
  CodeToAsker toAsker;
  {
    std::lock_guard<std::mutex> lock(observerMutex_);
    sender = codeSender_;
    toAsker = codeToAsker_;
  }
  // Called after the row is stored, so a code can be checked as soon as the sender delivers it,
  // and outside the lock, so the sender may take its time.
  if (sender) sender(purpose, nation, phone, code);
  Answer answer = as::accepted();
  if (toAsker && toAsker(request)) answer.headers.emplace_back(plat::TextMessages::kLocalTextField, codeText(code));
  return answer;
}

Answer AccountService::phoneSignIn(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string phone = as::fieldOf(request, "phone");
  const std::string nation = as::fieldOf(request, "nation_code");
  // The code is used up here, before the account is looked up, so a client that fails further on
  // has to ask for a new one.
  if (const int refusal = checkCode(kLoginCode, nation, phone, as::fieldOf(request, "auth_code"), true)) {
    return as::refused(refusal, "code refused");
  }
  const auto rows = server_.store().query("SELECT uid FROM signin_phone WHERE nation_code = ? AND phone = ?",
                                          {Json::Value(nation), Json::Value(phone)});
  if (!rows.empty()) return signedIn(as::textOfRow(rows[0], "uid"));
  // A phone seen for the first time becomes a new account with no nickname.
  Json::Value profile(Json::objectValue);
  profile["phone"] = phone;
  profile["nickname"] = "";
  const auto uid = createAccount(profile);
  // The empty password keeps such an account out of passwordSignIn until the user sets one through
  // the reset path.
  if (!uid || !addPhoneAccount(*uid, nation, phone, "")) return Answer::text(500, "store failed");
  return signedIn(*uid, true);
}

// An unknown phone and a wrong password get the same refusal, so the answer does not tell which of
// the two was wrong.
Answer AccountService::passwordSignIn(const RecordedRequest& request) {
  namespace as = accountsignin;
  // The nation code is bound twice: an empty one turns the country condition off, so clients that
  // send only the phone are matched by phone alone.
  const auto rows = server_.store().query(
      "SELECT uid, password FROM signin_phone WHERE phone = ? AND (? = '' OR nation_code = ?)",
      {Json::Value(as::fieldOf(request, "phone")), Json::Value(as::fieldOf(request, "nation_code")),
       Json::Value(as::fieldOf(request, "nation_code"))});
  const std::string given = as::fieldOf(request, "password");
  // The empty test is needed because accounts made by SMS code or by seeding store "" as their
  // password, and an empty entry would equal it.
  if (rows.empty() || given.empty() || !sameLocalSecret(as::textOfRow(rows[0], "password"), given)) {
    return as::refused(kWrongPassword, "wrong phone or password");
  }
  return signedIn(as::textOfRow(rows[0], "uid"));
}

// Signs in with an outside account by a salted digest instead of a password. An unlinked account
// gets its own refusal code, apart from a failed proof.
Answer AccountService::outsideSignIn(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string guestKey = as::fieldOf(request, "guest_key");
  const std::string openId = as::fieldOf(request, "open_id");
  const std::string type = as::fieldOf(request, "platform_type");
  const std::string deviceId = as::fieldOf(request, "device_id");
  const std::string salt = plat::BuildSettings::shared().string(as::kSaltSetting);
  // The inner digest covers the four fields joined without separators, and the outer one puts the
  // salt in front of its hex text. The client has to use the same order, since swapping two fields
  // changes the result.
  const std::string expected = plat::Crypto::md5Hex(salt + plat::Crypto::md5Hex(guestKey + openId + type + deviceId));
  // Guest keys count seconds from 2001, not 1970. At Unix time 978307800 the server's own key is
  // 600, and guest keys from 0 to 1200 are accepted.
  const double serverKey = plat::Clock::current().unixSeconds() - as::kReferenceDateSeconds;
  const bool fresh = !guestKey.empty() &&
                     std::fabs(static_cast<double>(plat::text::integerValue(guestKey)) - serverKey) <=
                         as::kGuestKeySlackSeconds;
  if (openId.empty() || !fresh || !sameLocalSecret(expected, as::fieldOf(request, "key_token"))) {
    return as::refused(kOutsideAuthFailed, "outside authorisation failed");
  }
  const auto rows = server_.store().query("SELECT uid FROM signin_outside WHERE platform_type = ? AND open_id = ?",
                                          {Json::Value(type), Json::Value(openId)});
  if (rows.empty()) return as::refused(kNoSuchOutsideAccount, "no account for this outside account");
  return signedIn(as::textOfRow(rows[0], "uid"));
}

Answer AccountService::registerPhone(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string phone = as::fieldOf(request, "phone");
  const std::string nation = as::fieldOf(request, "nation_code");
  const std::string password = as::fieldOf(request, "password");
  // The checks that cost nothing come before checkCode, so a request with a missing password or
  // malformed phone does not spend the code or add a wrong try.
  if (password.empty()) return as::refused(kMissingField, "password missing");
  if (!as::phoneLooksRight(phone)) return as::refused(kPhoneFormat, "wrong phone number");
  if (const int refusal = checkCode(kRegisterCode, nation, phone, as::fieldOf(request, "auth_code"), true)) {
    return as::refused(refusal, "code refused");
  }
  if (!server_.store()
           .query("SELECT uid FROM signin_phone WHERE nation_code = ? AND phone = ?",
                  {Json::Value(nation), Json::Value(phone)})
           .empty()) {
    return as::refused(kAlreadyRegistered, "phone already registered");
  }
  Json::Value profile(Json::objectValue);
  profile["phone"] = phone;
  profile["nickname"] = "";
  // Without an avatar field the key is left out of the profile altogether, rather than being
  // stored as an empty string.
  if (auto avatar = request.field("avatar")) profile["avatar"] = *avatar;
  // The avatar's pictures before the account: one whose pictures cannot be
  // kept is not made.
  std::string why;
  if (!keepUploadedPictures(request, &why)) return as::refused(kLocalBadRequestCode, why.c_str());
  const auto uid = createAccount(profile);
  if (!uid || !addPhoneAccount(*uid, nation, phone, password)) return Answer::text(500, "store failed");
  return signedIn(*uid, true);
}

Answer AccountService::registerOutside(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string openId = as::fieldOf(request, "open_id");
  const std::string type = as::fieldOf(request, "platform_type");
  if (openId.empty() || type.empty()) return as::refused(kMissingField, "open_id or platform_type missing");
  if (!server_.store()
           .query("SELECT uid FROM signin_outside WHERE platform_type = ? AND open_id = ?",
                  {Json::Value(type), Json::Value(openId)})
           .empty()) {
    return as::refused(kAlreadyRegistered, "outside account already registered");
  }
  Json::Value profile(Json::objectValue);
  for (const char* key : {"nickname", "gender", "avatar"}) {
    // Only fields that were sent are copied, so a missing nickname stays absent and signedIn
    // reports it as null.
    if (auto value = request.field(key)) profile[key] = *value;
  }
  std::string why;
  if (!keepUploadedPictures(request, &why)) return as::refused(kLocalBadRequestCode, why.c_str());
  const auto uid = createAccount(profile);
  if (!uid || !linkOutsideAccount(static_cast<int>(plat::text::integerValue(type)), openId, *uid)) {
    return Answer::text(500, "store failed");
  }
  return signedIn(*uid);
}

// Passes false for consume because setNewPassword has to present the same code again; using it up
// here would make that second step fail. A wrong entry here still counts towards the shared limit
// of tries.
Answer AccountService::verifyResetCode(const RecordedRequest& request) {
  namespace as = accountsignin;
  if (const int refusal = checkCode(kResetCode, as::fieldOf(request, "nation_code"), as::fieldOf(request, "phone"),
                                    as::fieldOf(request, "auth_code"), false)) {
    return as::refused(refusal, "code refused");
  }
  return as::accepted();
}

Answer AccountService::setNewPassword(const RecordedRequest& request) {
  namespace as = accountsignin;
  const std::string phone = as::fieldOf(request, "phone");
  const std::string nation = as::fieldOf(request, "nation_code");
  const std::string password = as::fieldOf(request, "password");
  if (password.empty()) return as::refused(kMissingField, "password missing");
  // This call uses the code up, so one reset code changes the password once.
  if (const int refusal = checkCode(kResetCode, nation, phone, as::fieldOf(request, "auth_code"), true)) {
    return as::refused(refusal, "code refused");
  }
  if (!server_.store().execute("UPDATE signin_phone SET password = ? WHERE nation_code = ? AND phone = ?",
                               {Json::Value(password), Json::Value(nation), Json::Value(phone)})) {
    return Answer::text(500, "store failed");
  }
  return as::accepted();
}

// The shared gate for requests that need a signed-in user. An empty result means the answer to
// send is in refusal, which must not be null because it is written when the account is missing.
std::optional<LocalAccount> AccountService::signedInAccount(const LocalData& data, const RecordedRequest& request,
                                                           Answer* refusal) {
  if (!checkLocalSignIn(data, request, refusal)) return std::nullopt;
  auto account = data.account(accountsignin::fieldOf(request, "login_uid"));
  if (!account) *refusal = accountsignin::refused(accountsignin::kNotSignedInCode, "not signed in");
  return account;
}

Answer AccountService::signOut(const RecordedRequest& request) {
  namespace as = accountsignin;
  LocalData data(server_.store());
  Answer refusal;
  auto account = signedInAccount(data, request, &refusal);
  if (!account) return refusal;
  // The token ends: no later request can carry it.
  if (!data.setLoginToken(account->uid, "")) return Answer::text(500, "store failed");
  return as::accepted();
}

Answer AccountService::userSig(const RecordedRequest& request) {
  namespace as = accountsignin;
  LocalData data(server_.store());
  Answer refusal;
  auto account = signedInAccount(data, request, &refusal);
  if (!account) return refusal;
  // The signature holds the uid and 24 random hex characters, so each call gives a different one.
  // It is stored before anyone hears of it.
  account->imUserSig = "local-sig-" + account->uid + "-" + as::randomHex(as::kSigBytes);
  if (!data.setUserSig(account->uid, account->imUserSig)) return Answer::text(500, "store failed");
  SignatureObserver observer;
  {
    std::lock_guard<std::mutex> lock(observerMutex_);
    observer = signatureObserver_;
  }
  // The observer runs before the answer goes out, so whatever it records about the signature is in
  // place when the client starts to use it.
  if (observer) observer(*account, account->imUserSig);
  return as::accepted(Json::Value(account->imUserSig));
}

}  // namespace testnet
