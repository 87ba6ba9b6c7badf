// AccountService: the account requests of the loopback application server:
// the server clock, users' public records (the seeded accounts with the
// changes they made), profile changes, account settings, the forbidden
// nicknames, the theme categories and the labels; and the sign-in side:
// phone accounts (passwords kept in their double-MD5 form), outside
// accounts by platform type and open id (their "key_token" checked under
// the shared salt), SMS codes (recorded and handed to the code sender, the
// stand-in for the SMS gateway), registration,
// password reset, sign-out (the token ends) and the IM user signatures it
// issues. A registration's and an avatar change's pictures are kept by
// the upload keeper (setUploadKeeper). Its own tables live in
// the server's store (module "account"); it reads the seeded accounts of
// LocalData. Tests install it on their server; answers run on the
// server's threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace testnet {

class AppServer;
struct Answer;
struct LocalAccount;
class LocalData;
struct RecordedRequest;

class AccountService {
 public:
  explicit AccountService(AppServer& server) : server_(server) {}

  // Creates the tables and adds the routes (signed) to the server.
  bool install(std::string* error);

  // The server clock runs this far ahead of the process clock
  // (plat::Clock, so a test's manual clock), negative for behind.
  void setClockOffsetMillis(int64_t millis) { clockOffsetMillis_ = millis; }
  // The lists the reference requests answer (arrays).
  bool setReferenceList(const std::string& kind, const Json::Value& list);

  // {"code": 0, "content": server time in milliseconds since 1970}.
  static Answer serverTimeAnswer(int64_t offsetMillis);

  // ---- Sign-in data ----
  // Told of each user signature "account/login/getSgnSig" issues, with its
  // account, before the answer goes (on a server thread), so that the IM
  // access point can accept it.
  using SignatureObserver = std::function<void(const LocalAccount& account, const std::string& userSig)>;
  void setSignatureObserver(SignatureObserver observer);
  // Makes a seeded account (LocalData) reachable by phone; `password` is
  // kept in its double-MD5 form as the client sends it (empty: none).
  bool addPhoneAccount(const std::string& uid, const std::string& nationCode, const std::string& phone,
                       const std::string& passwordDigest);
  // The same for a seeded account at each start, without a password: an
  // account already reachable by phone keeps its own (one the user set).
  bool seedPhoneAccount(const std::string& uid, const std::string& nationCode, const std::string& phone);
  bool linkOutsideAccount(int platformType, const std::string& openId, const std::string& uid);
  // A blocked account's sign-ins are answered 204.
  bool setBlocked(const std::string& uid, bool blocked);
  // Told of each SMS code as it would be sent to the phone (on a server
  // thread): the purpose, the calling code, the phone and the code.
  using CodeSender = std::function<void(const std::string& purpose, const std::string& nationCode,
                                        const std::string& phone, const std::string& code)>;
  void setCodeSender(CodeSender sender);
  // Keeps the pictures of an upload under their names where the resource
  // base serves them (FeedService::keepUploads, as publishing keeps its
  // files): a registration's and an avatar change's, so that the avatar
  // the profile names is served. False, with the reason, for parts it
  // refuses (nothing is kept then). Without one, uploads keep nothing.
  using UploadKeeper = std::function<bool(const RecordedRequest& request, std::string* why)>;
  void setUploadKeeper(UploadKeeper keeper);
  // Whether the phone that asked for a code hears it as a text in the
  // answer (plat::TextMessages' field: "your code is 123456"), as its SMS
  // would reach it; none (the default): no answer carries one. The host
  // lets only its own user's programs hear them.
  using CodeToAsker = std::function<bool(const RecordedRequest& request)>;
  void setCodeToAsker(CodeToAsker mayHear);
  // The text of an SMS code.
  static std::string codeText(const std::string& code);
  // The last SMS code recorded for the phone and purpose.
  std::optional<std::string> lastAuthCode(const std::string& purpose, const std::string& nationCode,
                                          const std::string& phone);
  // Purposes of the SMS codes.
  static constexpr const char* kLoginCode = "login";
  static constexpr const char* kRegisterCode = "register";
  static constexpr const char* kResetCode = "reset";

  // Answer codes of the sign-in requests.
  static constexpr int kWrongCode = 101;
  static constexpr int kExpiredCode = 102;
  static constexpr int kTooManyCodes = 103;
  static constexpr int kPhoneFormat = 201;
  static constexpr int kTooManyTries = 202;
  static constexpr int kNoSuchOutsideAccount = 203;
  static constexpr int kBlocked = 204;
  // This server's own codes: a wrong phone or password, a phone or outside
  // account already registered, a missing field.
  static constexpr int kWrongPassword = 205;
  static constexpr int kAlreadyRegistered = 206;
  static constexpr int kMissingField = 207;
  static constexpr int kOutsideAuthFailed = 216;
  // An application while the last one is still under review.
  static constexpr int kAlreadyUnderReview = 213;
  // An SMS code holds this long; a new one is given at most this often; a
  // code takes this many wrong tries.
  static constexpr int64_t kCodeLifetimeSeconds = 600;
  static constexpr int64_t kCodeIntervalSeconds = 60;
  static constexpr int kCodeTries = 5;

  // Names of the reference lists.
  static constexpr const char* kThemes = "themes";
  static constexpr const char* kLabels = "labels";
  // The three-level teaching-tag tree ("v3/base/label/loadListByGrade").
  static constexpr const char* kTeachingTags = "teachingTags";
  static constexpr const char* kNicknameLimits = "nicknameLimits";
  static constexpr size_t kMaxFeedbackLength = 400;
  // The feedback texts a user wrote, oldest first.
  std::vector<std::string> feedbackOf(const std::string& uid);

 private:
  Answer basic(const RecordedRequest& request);
  Answer basicList(const RecordedRequest& request);
  Answer modify(const RecordedRequest& request);
  Answer settingGet(const RecordedRequest& request);
  Answer settingSet(const RecordedRequest& request);
  Answer feedbackWrite(const RecordedRequest& request);
  Answer reference(const RecordedRequest& request, const char* kind);
  Answer storeUserFields(const RecordedRequest& request, const char* insert);
  // The request's file parts kept by the upload keeper (true when it has
  // none or there is none); the reason of a refusal in `why`.
  bool keepUploadedPictures(const RecordedRequest& request, std::string* why);
  // The user's public record with its follow counts and whether
  // `viewerUid` follows it.
  Json::Value profileOf(const std::string& uid, const std::string& viewerUid);

  Answer checkPhone(const RecordedRequest& request);
  Answer sendCode(const RecordedRequest& request, const char* purpose);
  Answer phoneSignIn(const RecordedRequest& request);
  Answer passwordSignIn(const RecordedRequest& request);
  Answer outsideSignIn(const RecordedRequest& request);
  Answer registerPhone(const RecordedRequest& request);
  Answer registerOutside(const RecordedRequest& request);
  Answer verifyResetCode(const RecordedRequest& request);
  Answer setNewPassword(const RecordedRequest& request);
  Answer signOut(const RecordedRequest& request);
  Answer userSig(const RecordedRequest& request);
  bool ensureSignInSchema(std::string* error);
  // The signed-in account of the request, or none with the refusal.
  static std::optional<LocalAccount> signedInAccount(const LocalData& data, const RecordedRequest& request,
                                                     Answer* refusal);
  void installSignIn();
  // The teacher application and the verified-profile application: each
  // marks the applicant under review; one already under review is answered
  // kAlreadyUnderReview. Private fields stay out of the public profile.
  bool installIdentify(std::string* error);
  Answer identifySubmit(const RecordedRequest& request);
  Answer vipIdentifySubmit(const RecordedRequest& request);
  // 0 when the request's code holds for the phone (and uses it up when
  // `consume`), else the refusal's code.
  int checkCode(const std::string& purpose, const std::string& nationCode, const std::string& phone,
                const std::string& code, bool consume);
  // A new token for the account, stored; the sign-in's answer content.
  Answer signedIn(const std::string& uid, bool isNew = false);
  // A new account of its own uid, tiny id and token with this profile.
  std::optional<std::string> createAccount(const Json::Value& profile);

  std::mutex observerMutex_;
  SignatureObserver signatureObserver_;
  CodeSender codeSender_;
  UploadKeeper uploadKeeper_;
  CodeToAsker codeToAsker_;

  AppServer& server_;
  std::atomic<int64_t> clockOffsetMillis_{0};
};

}  // namespace testnet
