/*
 * Exercises the core's context object through the life of a process: requests made before it is
 * started, its switches and server time, sign-in, repeated sign-in, sign-out, and the objects a
 * user holds meanwhile. An identifier that is not signed in leads to a shared placeholder user,
 * which refuses work and reports the signed-out error. Signed-in users send through the fake
 * environment, where a test takes the request and answers it by hand. Work meant for the main
 * thread runs only while the test pumps the main loop, so results of that kind are awaited with
 * PumpUntil.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "TestEnv.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/ErrorConverter.h"
#include "imkit/imcore/src/IFriendshipProxyListener.h"
#include "imkit/imcore/src/IGroupAssistantCallback.h"
#include "imkit/imcore/src/INotify.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/imcore/src/UserImp.h"
#include "platform/MainLoop.h"
#include "tests/imkit/imcore/src/sqlite_store/StoreTestSupport.h"

namespace imcore::testing {
namespace {

class ContextTest : public CoreTest {};

TEST_F(ContextTest, GetVersionFormatsTheCoreVersionAndBuild) {
  const struct {
    uint32_t build;
    const char* text;
  } cases[] = {{6448, "v1.9.2.6448"}, {0, "v1.9.2.0"}, {4294967295u, "v1.9.2.4294967295"}};
  // The last case is the largest 32-bit value; formatted as a signed number it would come out as
  // -1.
  for (const auto& c : cases) EXPECT_EQ(ctx().GetVersion(c.build), c.text);
  EXPECT_EQ(&IMCore::GetInstance(), static_cast<IMCore*>(&ctx()));
}

// Records what a request closure received, and that it was released.
struct ClosureOutcome {
  // Counts successes and errors together, so 1 means that exactly one answer came.
  int calls = 0;
  int code = 0;
  std::string text;
  std::string reply;
};

// The closure keeps the bare pointer, so the outcome must outlive the last answer. The closure
// itself is allocated here and handed on to the request.
EnvRequestClosure* Recording(ClosureOutcome* out) {
  return new Closure<EnvRequestClosure>(
      [out](const std::string& reply) {
        ++out->calls;
        out->reply = reply;
      },
      [out](int code, const std::string& text) {
        ++out->calls;
        out->code = code;
        out->text = text;
      });
}

TEST_F(ContextTest, BeforeInitRequestsFailInsideTheCall) {
  ClosureOutcome sso, http;
  // The return value 0 does not mean success: the failure comes through the closure, and before
  // the call returns, since nothing is pumped before the checks. HttpRequest reports the same
  // failure by returning false as well.
  EXPECT_EQ(ctx().GetEnv()->SSORequest("alice", "openim.pbtinyidtouserid", "body", Recording(&sso),
                                       0),
            0);
  EXPECT_EQ(sso.calls, 1);
  EXPECT_EQ(sso.code, kErrNotInitialised);
  EXPECT_EQ(sso.text, "IMCoreCtx not init or evn set NULL");
  EXPECT_FALSE(ctx().GetEnv()->HttpRequest("alice", 1, "http://127.0.0.1/", "b", Recording(&http)));
  EXPECT_EQ(http.calls, 1);
  EXPECT_EQ(http.code, kErrNotInitialised);
}

TEST_F(ContextTest, BeforeInitNoThreadStartsAndNoMainThreadWorkRuns) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  bool ran = false;
  EXPECT_FALSE(ctx().CreateThread([alive, &ran] { ran = true; }));
  EXPECT_FALSE(ctx().RunOnMainThread([alive, &ran] { ran = true; }));
  // Both closures hold a copy of this pointer. Once the test drops its own, the weak pointer can
  // expire only if both closures have been destroyed.
  alive.reset();
  // Gives a task that was queued in spite of the refusal its chance to run and be noticed.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());  // the closures were released, not lost
  EXPECT_FALSE(ctx().UploadLogFile("alice", "/tmp/x.log", "tag"));
}

TEST_F(ContextTest, AnUnknownIdentifierGetsThePlaceholderLoggedOnce) {
  StartCore();
  std::shared_ptr<UserImp> user = ctx().GetUserImp("nobody");
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->IsGuard());
  // GetUser and GetUserImp return the same placeholder object, whatever identifier was asked for,
  // so no state may be kept in it for one identifier.
  EXPECT_EQ(ctx().GetUser("somebody-else"), user);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("GetUserImpl error: id=nobody\n"), 1u);
  EXPECT_EQ(sink_->CountContaining("GetUserImpl error: id=somebody-else\n"), 1u);
}

TEST_F(ContextTest, ThePlaceholderAnswersEverythingAsSignedOut) {
  StartCore();
  std::shared_ptr<UserImp> guard = ctx().GetUserImp("");
  ClosureOutcome sso;
  // As before the start, the call returns 0 and the error reaches the closure within the call.
  EXPECT_EQ(guard->SSORequest("cmd", "body", Recording(&sso), 0), 0);
  EXPECT_EQ(sso.code, kErrNotLoggedIn);
  EXPECT_EQ(sso.text, "ERR_SDK_NOT_LOGGED_IN");
  EXPECT_FALSE(guard->PostTask([] {}));
  EXPECT_FALSE(guard->PostIOTask([] {}));
  EXPECT_FALSE(guard->RunOnMainThread([] {}));
  EXPECT_FALSE(guard->SetLoginStatus("x", 1));
  // A caller that ignores these false results loses its task or timer, because the placeholder
  // does not take it on.
  EXPECT_FALSE(guard->AddTimer(Timer("t", 1, false, [] {})));
  EXPECT_EQ(guard->sdk_app_id(), 0u);
  EXPECT_EQ(guard->ip(), "");
  EXPECT_FALSE(guard->InitUser(1, "", "", "x", "5", "", "", "", nullptr, FriendshipProxyConfig(),
                               GroupAssistantConfig(), nullptr));
  EXPECT_EQ(guard->GetSelfUser()->tinyid_str, "0");
  ASSERT_TRUE(sink_->Flush());
  // The bracketed name is the method that was called, so the log tells which use of the
  // placeholder was refused.
  EXPECT_EQ(sink_->CountContaining("[SSORequest][IMCore]ERR_SDK_NOT_LOGGED_IN"), 1u);
  EXPECT_EQ(sink_->CountContaining("[sdk_app_id][IMCore]ERR_SDK_NOT_LOGGED_IN"), 1u);
}

TEST_F(ContextTest, ServerTimeAddsTheConfiguredDifference) {
  IMCoreConfig config;
  config.server_time_diff = -30;
  config.platform = 3;
  ctx().SetConfig(config);
  const uint64_t local = static_cast<uint64_t>(plat::Clock::current().unixSeconds());
  // The difference is signed and is added: with -30, a local time of 1000000 gives 999970. The
  // exact comparison needs both readings to fall in the same second.
  EXPECT_EQ(ctx().GetServerTime(), local - 30);
  EXPECT_EQ(ctx().GetConfig().platform, 3);
}

TEST_F(ContextTest, SwitchesKeepTheirValues) {
  EXPECT_TRUE(ctx().IsStorageEnabled());
  ctx().DisableStorage();
  EXPECT_FALSE(ctx().IsStorageEnabled());
  // A second call must leave storage off, which a toggle would not.
  ctx().DisableStorage();
  EXPECT_FALSE(ctx().IsStorageEnabled());
  EXPECT_TRUE(ctx().IsRecentContactEnabled());
  ctx().SetRecentContactEnabled(false);
  EXPECT_FALSE(ctx().IsRecentContactEnabled());
  EXPECT_TRUE(ctx().GetAutoReport());
  ctx().DisableAutoReport();
  EXPECT_FALSE(ctx().GetAutoReport());
}

TEST_F(ContextTest, ClearLogBeforeInitDoesNothing) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "clear-before";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "core_20000101.log";
  std::ofstream(file) << "old";
  std::filesystem::last_write_time(file, std::filesystem::file_time_type{});
  // The core has not been started, so the file must survive although the folder is its own and its
  // name begins with the given "core".
  ctx().ClearLog(dir.string(), 4000000000ull, "core", 1, 20);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ContextTest, UploadLogFileGoesToTheEnvironment) {
  StartCore();
  EXPECT_TRUE(ctx().UploadLogFile("alice", "/logs/a.log", "manual"));
  const auto uploads = env_.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0], (std::vector<std::string>{"alice", "/logs/a.log", "manual"}));
}

TEST_F(ContextTest, InitUserKeepsOneUserObjectPerIdentifier) {
  StartCore();
  SignIn("alice", "10001");
  std::shared_ptr<UserImp> first = ctx().GetUserImp("alice");
  EXPECT_FALSE(first->IsGuard());
  EXPECT_EQ(first->GetSelfUser()->identifier, "alice");
  EXPECT_EQ(first->GetSelfUser()->tinyid, 10001u);
  EXPECT_EQ(first->GetSelfUser()->tinyid_str, "10001");
  EXPECT_EQ(first->a2(), "a2-bytes");

  // The same tiny id again: already signed in; only the credentials change
  // and the success comes on the main thread.
  struct Init final : IInit {
    int successes = 0;
    void OnSuccess() override { ++successes; }
    void OnError(int, const std::string&) override {}
  } init;
  // Unowned passes an object on the test's stack, which must therefore stay alive until its
  // callback has come.
  EXPECT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "new-a2", "1.2.3.4",
                             "", nullptr, FriendshipProxyConfig(), GroupAssistantConfig(),
                             Unowned(init)));
  EXPECT_EQ(ctx().GetUserImp("alice"), first);
  // Still zero when InitUser returns: the callback is queued for the main thread, which is this
  // one, and cannot run before the pump below. Callers may therefore finish their own set-up after
  // InitUser.
  EXPECT_EQ(init.successes, 0);
  EXPECT_TRUE(PumpUntil([&] { return init.successes == 1; }));
  // The user object is the same, so a pointer obtained before the second sign-in sees the new
  // credentials too.
  EXPECT_EQ(first->a2(), "new-a2");
  EXPECT_EQ(first->ip(), "1.2.3.4");
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("user already logined: id=alice"), 1u);

  // Only the first removal finds the user; afterwards the identifier leads to the placeholder
  // again.
  EXPECT_TRUE(ctx().RemoveUser("alice"));
  EXPECT_FALSE(ctx().RemoveUser("alice"));
  EXPECT_TRUE(ctx().GetUserImp("alice")->IsGuard());
}

// Everything one sign-in hands the core, as the public layer makes it.
struct SignInObjects {
  struct Notify final : INotify {};
  struct Init final : IInit {
    void OnSuccess() override {}
    void OnError(int, const std::string&) override {}
  };
  struct Friends final : IFriendshipProxyListener {};
  struct Groups final : IGroupAssistantCallback {};
  // One object serves as two callbacks, so it goes only when the user has let go of both.
  struct GroupEvents final : IGroupUpdateCallback, IGroupTipsEventCallback {
    void OnMembersUpdate(const GroupTipsElem&) override {}
    void OnGroupTipsEvent(const GroupTipsElem&) override {}
  };
  std::shared_ptr<Notify> notify = std::make_shared<Notify>();
  std::shared_ptr<Init> init = std::make_shared<Init>();
  std::shared_ptr<Friends> friends = std::make_shared<Friends>();
  std::shared_ptr<Groups> groups = std::make_shared<Groups>();
  std::shared_ptr<GroupEvents> events = std::make_shared<GroupEvents>();
};

TEST_F(ContextTest, TheUserOwnsWhatItsSignInHandsItUntilItGoes) {
  StartCore();
  ctx().DisableStorage();
  // Weak pointers watch the objects without keeping them alive. The block below drops the test's
  // own references at its end, and with them the local pointer to the user.
  std::weak_ptr<INotify> firstNotify;
  std::weak_ptr<IFriendshipProxyListener> friends;
  std::weak_ptr<IGroupAssistantCallback> groups;
  std::weak_ptr<SignInObjects::GroupEvents> events;
  {
    SignInObjects objects;
    firstNotify = objects.notify;
    friends = objects.friends;
    groups = objects.groups;
    events = objects.events;
    FriendshipProxyConfig friendConfig;
    friendConfig.listener = objects.friends;
    GroupAssistantConfig groupConfig;
    groupConfig.listener = objects.groups;
    ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "a2", "", "",
                               objects.notify, friendConfig, groupConfig, objects.init));
    std::shared_ptr<UserImp> user = ctx().GetUserImp("alice");
    user->SetGroupUpdateCallback(objects.events);
    user->SetGroupTipsEventCallback(objects.events);
    EXPECT_EQ(user->GetNotify(), objects.notify.get());
    EXPECT_EQ(user->GetGroupUpdateCallback(), objects.events.get());
  }
  // The sign-in has sent a key request that waits in the fake environment. It is answered with an
  // error and released here, so that it does not stay open for the rest of the test.
  SsoCall keys;
  ASSERT_TRUE(env_.TakeSso("IMBDH.GetKeyAndIp", &keys));
  keys.closure->OnError(6012, "not answered in tests");
  keys.closure->Release();
  // The test holds no strong reference by now, so what is still alive is held by the core.
  EXPECT_FALSE(firstNotify.expired());
  EXPECT_FALSE(friends.expired());
  EXPECT_FALSE(groups.expired());
  EXPECT_FALSE(events.expired());

  // A second start replaces the sink; the old one goes on the main thread.
  auto second = std::make_shared<SignInObjects::Notify>();
  ASSERT_TRUE(ctx().InitUser(1400000001, "884", "1400000001", "alice", "10001", "a2", "", "",
                             second, FriendshipProxyConfig(), GroupAssistantConfig(), nullptr));
  EXPECT_EQ(ctx().GetUserImp("alice")->GetNotify(), second.get());
  // The pump is needed because the old sink is let go on the main thread and not inside InitUser.
  ASSERT_TRUE(PumpUntil([&] { return firstNotify.expired(); }));

  // Taken before the reset, for the test's own reference would otherwise keep the second sink
  // alive after the user has gone.
  std::weak_ptr<INotify> secondNotify = second;
  second.reset();
  EXPECT_TRUE(ctx().RemoveUser("alice"));
  // Removal need not free everything at once, so the test pumps until all four are gone. A
  // reference left behind anywhere makes the wait fail.
  ASSERT_TRUE(PumpUntil([&] {
    return secondNotify.expired() && friends.expired() && groups.expired() && events.expired();
  }));
}

TEST_F(ContextTest, ASignedInUserSendsThroughTheEnvironment) {
  StartCore();
  SignIn("bob");
  ClosureOutcome out;
  ctx().GetUserImp("bob")->SSORequest("openim.pbtinyidtouserid", "req", Recording(&out), 15);
  SsoCall call;
  // Waits for the request instead of expecting it at once, since it may reach the environment
  // after SSORequest has returned.
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.identifier, "bob");
  EXPECT_EQ(call.command, "openim.pbtinyidtouserid");
  EXPECT_EQ(call.body, "req");
  EXPECT_EQ(call.timeout, 15u);
  call.closure->OnSuccess("rsp");
  // Released only after the answer, as the closure must not be used once it has been given up.
  call.closure->Release();
  EXPECT_EQ(out.reply, "rsp");
}

TEST_F(ContextTest, SignInWithStorageOpensTheStoreInTheDataFolder) {
  StartCore();
  const std::string dir = MakeTempFolder("ctx_storage");
  ASSERT_FALSE(dir.empty());
  // The data folder has to be set before InitUser, which opens the store there. Storage stays on
  // here, unlike in the ownership test above.
  ctx().InitOpenIM("", dir, &env_);
  EXPECT_TRUE(ctx().InitUser(1, "884", "1", "carol", "7", "", "", "", nullptr,
                             FriendshipProxyConfig(), GroupAssistantConfig(), nullptr));
  // The store may still be opening when InitUser returns, so its file is looked for only once the
  // manager says it is ready.
  ASSERT_TRUE(PumpUntil([this] { return ctx().GetUserImp("carol")->GetMsgManager()->IsInit(); }));
  EXPECT_TRUE(std::filesystem::exists(dir + "/carol_v4.msgstore"));
  // A real user accepts the task that the placeholder refuses.
  EXPECT_TRUE(ctx().GetUserImp("carol")->PostTask([] {}));
  // The user goes before the folder that holds its store file.
  ctx().RemoveUser("carol");
  RemoveTree(dir);
}

// Code and text are passed by reference and could be rewritten in place, so both are compared
// after the call. A true result therefore does not mean that anything was changed.
TEST(ErrorConverter, PassesEveryPairUnchanged) {
  int code = 10007;
  std::string text = "server said no";
  EXPECT_TRUE(ErrorConverter::GetInstance().Convert("group_open_svc.get_group_info", code, text));
  EXPECT_EQ(code, 10007);
  EXPECT_EQ(text, "server said no");
}

}  // namespace
}  // namespace imcore::testing
