// The access point's sign-in service: "nalvo64.login" and its test variant
// answer the steps of docs/wire/login.md from the account table, issue
// TGT, D2 and D2 key (the D2 into the ticket table, so that frames of the
// signed-in uin decrypt under its key) and record every request.
#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "nalvo64_login.pb.h"
#include "platform/Crypto.h"
#include "testnet/imserver/ImServerImpl.h"

namespace testnet {

namespace {

namespace login = nalvo64::login;

constexpr const char* kCmdLogin = "nalvo64.login";
constexpr const char* kCmdLoginTest = "nalvo64.login_test";
constexpr size_t kLoginKeySize = 16;
constexpr uint32_t kBitTgt = 0x40;
constexpr uint32_t kBitD2 = 0x40000;
constexpr uint32_t kFlagAfterSms = 32;
constexpr uint32_t kFlagGuest = 64;
constexpr size_t kLoginTgtSize = 48;
constexpr size_t kSigSize = 24;
constexpr size_t kSessionSize = 12;

std::string Md5(const std::string& bytes) {
  const auto digest = plat::Crypto::md5(bytes);
  return std::string(digest.begin(), digest.end());
}

std::string RandomDigits(size_t n) {
  std::string digits;
  for (uint8_t b : plat::Crypto::randomBytes(n)) digits.push_back(static_cast<char>('0' + b % 10));
  return digits;
}

std::optional<std::string> Decipher(const std::string& cipher, const std::string& key) {
  if (key.size() != kLoginKeySize) return std::nullopt;
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(
          cipher.data(), cipher.size(), reinterpret_cast<const uint8_t*>(key.data()), &plain))
    return std::nullopt;
  return plain;
}

std::optional<login::StepBody> ReadBody(const std::string& cipher, const std::string& key) {
  const auto plain = Decipher(cipher, key);
  login::StepBody body;
  if (!plain || !body.ParseFromString(*plain) || body.reply_key().size() != kLoginKeySize)
    return std::nullopt;
  return body;
}

login::Reply Failure(uint32_t result, const std::string& message) {
  login::Reply reply;
  reply.set_result(result);
  reply.set_error_msg(message);
  return reply;
}

login::Reply Answer(uint32_t result, const login::ReplyBody& body, const std::string& replyKey) {
  login::Reply reply;
  reply.set_result(result);
  const std::string plain = body.SerializeAsString();
  reply.set_body(imcore::SsoListCipher::Instance().Encrypt(
      plain.data(), plain.size(), reinterpret_cast<const uint8_t*>(replyKey.data())));
  return reply;
}

}  // namespace

void ImServer::addLoginAccount(const LoginAccount& account) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto& accounts = impl_->login.accounts;
  accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                [&](const LoginAccount& a) { return a.account == account.account; }),
                 accounts.end());
  accounts.push_back(account);
}

void ImServer::setSmsCode(const std::string& phone, const std::string& code) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->login.smsCodes[phone] = code;
}

void ImServer::setSmsIntervals(uint32_t reaskSeconds, uint32_t expirySeconds) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->login.smsReask = reaskSeconds;
  impl_->login.smsExpiry = expirySeconds;
}

std::vector<std::pair<std::string, std::string>> ImServer::sentSmsCodes() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->login.sentSms.list();
}

std::vector<LoginRequestRecord> ImServer::loginRequests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->login.records.list();
}

std::optional<IssuedLogin> ImServer::issuedLogin(uint64_t uin) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->login.issued.find(uin);
  if (it == impl_->login.issued.end()) return std::nullopt;
  return it->second;
}

void ImServer::Impl::installLoginHandlers() {
  std::lock_guard<std::mutex> lock(mutex);
  auto handler = [this](const SsoRequestRecord& request) { return answerLogin(request); };
  handlers[kCmdLogin] = handler;
  handlers[kCmdLoginTest] = handler;
}

std::optional<SsoReply> ImServer::Impl::answerLogin(const SsoRequestRecord& request) {
  const uint32_t time = now();
  login::Request req;
  const bool parsed = req.ParseFromString(request.body);
  if (!parsed) log("sign-in request does not parse");
  std::lock_guard<std::mutex> lock(mutex);
  LoginRequestRecord record;
  record.command = request.command;
  auto done = [&](const login::Reply& reply) {
    record.result = reply.result();
    login.records.push_back(record);
    SsoReply out;
    out.data = reply.SerializeAsString();
    return std::optional<SsoReply>(std::move(out));
  };
  if (!parsed) return done(Failure(login::RESULT_BAD_REQUEST, "bad request"));
  record.step = req.step();
  record.appid = req.appid();
  record.account = req.account();
  record.accountType = req.account_type();
  record.uin = req.uin();
  auto note = [&](const login::StepBody& body) {
    record.deciphered = true;
    record.bitmap = body.bitmap();
    record.flags = body.flags();
    record.code = body.code();
    record.tgt = body.tgt();
    record.targetAppid = body.target_appid();
  };
  auto findAccount = [&](auto match) -> const LoginAccount* {
    for (const auto& a : login.accounts)
      if (match(a)) return &a;
    return nullptr;
  };
  // The key a password sign-in proves: the one a registration filed, else
  // the one bound from the account's digest.
  auto passwordKey = [](const LoginAccount& a) {
    if (a.passwordKey.size() == kLoginKeySize) return a.passwordKey;
    const std::string digest =
        a.passwordMd5.size() == kLoginKeySize ? a.passwordMd5 : Md5(a.password);
    return Nalvo64_SaltedPasswordKey(digest, a.uin);
  };
  // The tickets of a sign-in, under the reply key.
  auto signIn = [&](uint64_t uin, const login::StepBody& body) {
    IssuedLogin issued;
    login::ReplyBody out;
    out.set_uin(uin);
    const uint32_t bitmap = body.bitmap();
    if (bitmap & kBitTgt) {
      issued.tgt = randomText(kLoginTgtSize);
      auto* t = out.add_tickets();
      t->set_bit(kBitTgt);
      t->set_sig(issued.tgt);
      t->set_time(time);
    }
    if (bitmap & kBitD2) {
      std::tie(issued.d2, issued.d2Key) = newTicketLocked(std::to_string(uin));
      auto* t = out.add_tickets();
      t->set_bit(kBitD2);
      t->set_sig(issued.d2);
      t->set_key(issued.d2Key);
      t->set_time(time);
    }
    issued.noPicSig = randomText(kSigSize);
    issued.pwdSig = randomText(kSigSize);
    out.set_no_pic_sig(issued.noPicSig);
    out.set_pwd_sig(issued.pwdSig);
    login.issued[uin] = issued;
    return done(Answer(login::RESULT_OK, out, body.reply_key()));
  };
  auto picture = [&](const LoginAccount& a, const login::StepBody& body, const std::string& reason,
                     std::string session) {
    if (session.empty()) {
      session = randomText(kSessionSize);
      login.pictureSessions[session] = a.account;
    }
    login::ReplyBody out;
    out.set_picture("picture " + std::to_string(++login.pictureCounter) + " of " + a.account);
    out.set_session(session);
    out.set_pic_reason(reason);
    return done(Answer(login::RESULT_NEED_PICTURE, out, body.reply_key()));
  };
  auto sms = [&](const std::string& phone, const login::StepBody& body, std::string session) {
    if (session.empty()) {
      session = randomText(kSessionSize);
      login.smsSessions[session] = phone;
    }
    auto scripted = login.smsCodes.find(phone);
    const std::string code = scripted != login.smsCodes.end() ? scripted->second : RandomDigits(6);
    login.pendingSmsCodes[phone] = {code, time};
    login.sentSms.push_back({phone, code});
    login::ReplyBody out;
    out.set_session(session);
    out.set_sms_reask_interval(login.smsReask);
    out.set_sms_expiry(login.smsExpiry);
    out.set_sms_msg("code sent to " + phone);
    return done(Answer(login::RESULT_OK, out, body.reply_key()));
  };

  switch (req.step()) {
    case login::STEP_SIGN_IN:
    case login::STEP_PICTURE_REFRESH:
    case login::STEP_PICTURE_CHECK: {
      const LoginAccount* a = findAccount([&](const LoginAccount& x) {
        return x.account == req.account() || (!x.phone.empty() && x.phone == req.account());
      });
      if (!a) return done(Failure(login::RESULT_NO_ACCOUNT, "no such account"));
      // The key is bound to the account's number: a client that does not
      // know it is told it, and nothing is deciphered.
      if (!req.has_uin() || req.uin() != a->uin) {
        login::Reply other = Failure(login::RESULT_OTHER_NUMBER, "sign in with the account's number");
        other.set_uin(a->uin);
        return done(other);
      }
      // A flag-32 sign-in proves the phone's one-time key, any other the
      // password's key.
      auto spare = login.oneTimeKeys.find(a->phone);
      std::optional<login::StepBody> body;
      if (req.step() == login::STEP_SIGN_IN && spare != login.oneTimeKeys.end()) {
        body = ReadBody(req.body(), spare->second);
        if (body && !(body->flags() & kFlagAfterSms)) body.reset();
      }
      const bool oneTime = body.has_value();
      if (!body) {
        body = ReadBody(req.body(), passwordKey(*a));
        if (body && (body->flags() & kFlagAfterSms)) {
          note(*body);
          return done(Failure(login::RESULT_WRONG_PASSWORD, "wrong password"));
        }
      }
      if (!body) return done(Failure(login::RESULT_WRONG_PASSWORD, "wrong password"));
      note(*body);
      if (oneTime) login.oneTimeKeys.erase(spare);
      if (req.step() == login::STEP_SIGN_IN) {
        if (a->pictureCheck && !(body->flags() & (kFlagAfterSms | kFlagGuest)))
          return picture(*a, *body, "enter the code in the picture", "");
        return signIn(a->uin, *body);
      }
      auto session = login.pictureSessions.find(body->session());
      if (session == login.pictureSessions.end() || session->second != a->account)
        return done(Failure(login::RESULT_BAD_REQUEST, "no picture session"));
      if (req.step() == login::STEP_PICTURE_REFRESH)
        return picture(*a, *body, "enter the code in the new picture", session->first);
      if (body->code() != a->pictureCode)
        return picture(*a, *body, "wrong code, enter the code in the new picture", session->first);
      login.pictureSessions.erase(session);
      return signIn(a->uin, *body);
    }
    case login::STEP_SMS_ASK:
    case login::STEP_SMS_REASK: {
      auto body = ReadBody(req.body(), req.key());
      if (!body) return done(Failure(login::RESULT_BAD_REQUEST, "bad request"));
      note(*body);
      if (req.step() == login::STEP_SMS_ASK) {
        if (!findAccount([&](const LoginAccount& x) { return x.phone == req.account(); }))
          return done(Failure(login::RESULT_NO_ACCOUNT, "no account with this phone"));
        return sms(req.account(), *body, "");
      }
      auto session = login.smsSessions.find(body->session());
      if (session == login.smsSessions.end() || session->second != req.account())
        return done(Failure(login::RESULT_NO_SMS_CODE, "no SMS code was sent"));
      return sms(req.account(), *body, session->first);
    }
    case login::STEP_SMS_CHECK: {
      auto code = login.pendingSmsCodes.find(req.account());
      const LoginAccount* a =
          findAccount([&](const LoginAccount& x) { return x.phone == req.account(); });
      if (code == login.pendingSmsCodes.end() || !a)
        return done(Failure(login::RESULT_NO_SMS_CODE, "no SMS code was sent"));
      if (time - code->second.sentAt > login.smsExpiry) {
        login.pendingSmsCodes.erase(code);
        return done(Failure(login::RESULT_NO_SMS_CODE, "the SMS code expired"));
      }
      auto body = ReadBody(req.body(), Md5(Md5(code->second.code) + req.account()));
      if (!body) return done(Failure(login::RESULT_WRONG_SMS_CODE, "wrong SMS code"));
      note(*body);
      auto session = login.smsSessions.find(body->session());
      if (session == login.smsSessions.end() || session->second != req.account() ||
          body->login_md5().size() != kLoginKeySize)
        return done(Failure(login::RESULT_BAD_REQUEST, "bad request"));
      login.pendingSmsCodes.erase(code);
      login.smsSessions.erase(session);
      login.oneTimeKeys[req.account()] = Nalvo64_SaltedPasswordKey(body->login_md5(), a->uin);
      login::ReplyBody out;
      out.set_uin(a->uin);
      return done(Answer(login::RESULT_OK, out, body->reply_key()));
    }
    case login::STEP_EXCHANGE: {
      auto ticket = tickets.find(req.d2());
      if (ticket == tickets.end())
        return done(Failure(login::RESULT_BAD_TICKET, "unknown ticket"));
      auto body = ReadBody(req.body(), ticket->second.second);
      if (!body) return done(Failure(login::RESULT_BAD_TICKET, "ticket key does not match"));
      note(*body);
      const uint64_t uin = std::strtoull(ticket->second.first.c_str(), nullptr, 10);
      if (uin == 0) return done(Failure(login::RESULT_BAD_TICKET, "ticket of no account"));
      return signIn(uin, *body);
    }
    default:
      return done(Failure(login::RESULT_BAD_REQUEST, "unknown step"));
  }
}

}  // namespace testnet
