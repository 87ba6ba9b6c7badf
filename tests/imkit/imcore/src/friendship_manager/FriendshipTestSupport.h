// What the friendship manager's tests share: a signed-in alice (tiny id
// 10001) who knows bob (20001) and carol (30001) locally, recording
// callbacks, and the hexadecimal helpers of the byte-exact vectors.
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "tests/imkit/imcore/src/TestEnv.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {

// The hexadecimal of a text, for the readable parts of a vector.
inline std::string TagHex(const std::string& text) { return improto_test::hexOf(text); }

// Bytes from hexadecimal.
inline std::string RelationBytes(const std::string& hex) { return improto_test::bytesFromHex(hex); }

// The reply trailer "OK" (field 1000).
inline constexpr const char* kHexStatusOk = "c23e024f4b";

// What one result callback heard.
struct Heard {
  int successes = 0;
  int failures = 0;
  int code = 0;
  std::string text;
  std::vector<FriendProfile> profiles;
  int calls() const { return successes + failures; }
};

class RecordingCallback final : public IFriendshipCallback {
 public:
  void OnSuccess() override { ++heard.successes; }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

class RecordingActionCallback final : public IFriendshipActionCallback {
 public:
  void OnSuccess(std::vector<FriendProfile>& result) override {
    ++heard.successes;
    heard.profiles = result;
  }
  void OnError(int code, const std::string& text) override {
    ++heard.failures;
    heard.code = code;
    heard.text = text;
  }
  Heard heard;
};

inline ZELUser KnownAccount(const std::string& identifier) {
  ZELUser user;
  user.account_type = "884";
  user.app_id_at_3rd = "1400000001";
  user.identifier = identifier;
  return user;
}

class FriendshipTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice", "10001");
    std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
    manager_ = user->GetFriendShipMgr();
    user->GetIdCvt()->Put(KnownAccount("bob"), 20001);
    user->GetIdCvt()->Put(KnownAccount("carol"), 30001);
  }
  // Takes the first request of `command` out of the record.
  SsoCall Take(const std::string& command) {
    SsoCall call;
    EXPECT_TRUE(env_.TakeSso(command, &call)) << command;
    return call;
  }
  static void Reply(SsoCall& call, const std::string& bytes) {
    call.closure->OnSuccess(bytes);
    call.closure->Release();
  }
  static void ReplyError(SsoCall& call, int code, const std::string& text) {
    call.closure->OnError(code, text);
    call.closure->Release();
  }
  size_t Logged(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  FriendshipManager* manager_ = nullptr;
};

}  // namespace imcore::testing
