/*
 * Sends the managers' API requests to a local test server and checks both ends: the fields, their
 * order and the signature that arrived there, and the block that ran here. A test typically sets
 * an answer for a path, starts a query or post, pumps the loop until its outcome is done and then
 * reads back the recorded requests. Blocks are counted in MgrOutcome, so a test can also show that
 * neither of them ran. The login record, overlays and alerts are shared by the whole process, so
 * tests that depend on them sign in or reset them first. The last tests use the same server for
 * the product list and the bug reports.
 */
#include <gtest/gtest.h>

#include "AppClientTestSupport.h"
#include "app/core/BaseMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/CommonBusinessMgr.h"
#include "app/core/DataMgr.h"
#include "app/core/LangUtil.h"
#include "platform/Json.h"
#include "platform/LocalStoreKit.h"

namespace {

using testnet::Answer;

// Adds nothing of its own. One object gives access to the plain queries and posts as well as to
// the queries with a business option.
class TestMgr : public CommonBusinessMgr {};

// The blocks it hands out capture this object's address, so an outcome must outlive its request
// and must not be moved while one is pending.
struct MgrOutcome {
  int completions = 0;
  int failures = 0;
  Json::Value envelope;
  Json::Value failure;
  BaseMgr::CompletionBlock complete() {
    return [this](const Json::Value& value) {
      ++completions;
      envelope = value;
    };
  }
  BaseMgr::FaildBlock failed() {
    return [this](const std::string& text) {
      ++failures;
      failure = text;
    };
  }
  // This failure block receives JSON where the plain one receives text. Both are stored in the
  // same field, so a test can tell them apart by the value's type.
  CommonBusinessMgr::CommonFaildBlock commonFailed() {
    return [this](const Json::Value& value) {
      ++failures;
      failure = value;
    };
  }
  // True after the first call of either block. The separate counts then show which one ran, and
  // how often.
  bool done() const { return completions + failures > 0; }
};

class BaseMgrTest : public apptest::LoopbackClientTest {
 protected:
  void SetUp() override {
    LoopbackClientTest::SetUp();
    server_.setAnswer("/liveapi/user/info", Answer::envelope(0, "", Json::Value("info")));
  }
  TestMgr mgr_;
};

TEST_F(BaseMgrTest, SignedInGetCarriesLoginAndCommonFieldsInOrder) {
  apptest::signIn("42", "tok");
  Json::Value params(Json::objectValue);
  MgrOutcome outcome;
  // This overload takes no cache time; 1000 is the tag. A result other than null means that a
  // request was really sent.
  ASSERT_NE(mgr_.queryApiName("user/info", &params, 1000, outcome.complete(), outcome.failed()),
            nullptr);
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.envelope["content"].asString(), "info");
  // The caller's dictionary gains the login fields only.
  EXPECT_EQ(params.getMemberNames(), (std::vector<std::string>{"login_token", "login_uid"}));

  const auto recorded = requestsTo("/liveapi/user/info");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].signatureChecked);
  EXPECT_TRUE(recorded[0].signatureValid);
  // The keys arrive sorted by name, with sign added after all the others.
  EXPECT_EQ(apptest::queryKeys(recorded[0].query),
            (std::vector<std::string>{"appkey", "login_token", "login_uid", "platform", "qrzt_ct",
                                      "version", "sign"}));
  EXPECT_EQ(recorded[0].field("login_uid"), "42");
  EXPECT_EQ(recorded[0].field("login_token"), "tok");
  EXPECT_EQ(recorded[0].field("appkey"), "tavolen");
  EXPECT_EQ(recorded[0].field("platform"), "1");
  EXPECT_EQ(recorded[0].field("version"), "1.0.0");
  EXPECT_EQ(recorded[0].field("sign")->size(), 40u);
}

TEST_F(BaseMgrTest, UserTextArrivesWholeAndSigned) {
  Json::Value params(Json::objectValue);
  // Without escaping, this value would break up in the query: q would arrive as "a", followed by a
  // separate field b. The check further down that no field b arrived guards against this.
  params["q"] = "a&b=c+d";
  params["name"] = "李 雷";
  params["page_size"] = 20;
  // A null value is left out of the request altogether. The version set next is replaced by the
  // common field, so the server sees 1.0.0 and not 0.0.1.
  params["gone"] = Json::Value();
  params["version"] = "0.0.1";
  MgrOutcome outcome;
  mgr_.queryApiName("user/info", &params, 0, 1000, outcome.complete(), outcome.failed());
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  const auto recorded = requestsTo("/liveapi/user/info");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].signatureValid);
  EXPECT_EQ(recorded[0].field("q"), "a&b=c+d");
  EXPECT_EQ(recorded[0].field("name"), "李 雷");
  EXPECT_EQ(recorded[0].field("page_size"), "20");
  EXPECT_EQ(recorded[0].field("version"), "1.0.0");
  EXPECT_FALSE(recorded[0].field("gone"));
  EXPECT_FALSE(recorded[0].field("b"));
  // Nobody is signed in, so this kind of query leaves the login fields out instead of sending them
  // empty.
  EXPECT_FALSE(recorded[0].field("login_uid"));
  EXPECT_EQ(apptest::queryKeys(recorded[0].query),
            (std::vector<std::string>{"appkey", "name", "page_size", "platform", "q", "qrzt_ct",
                                      "version", "sign"}));
}

TEST_F(BaseMgrTest, StoredLoginFieldsWhetherOrNotSignedIn) {
  MgrOutcome outcome;
  // Unlike queryApiName, this call sends the login fields when signed out too. They arrive present
  // but empty and are covered by the signature. A null dictionary is accepted.
  mgr_.queryHaveIdApiName("user/info", nullptr, 0, 1, outcome.complete(), outcome.failed());
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  const auto recorded = requestsTo("/liveapi/user/info");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].field("login_uid"), "");
  EXPECT_EQ(recorded[0].field("login_token"), "");
  EXPECT_TRUE(recorded[0].signatureValid);
}

TEST_F(BaseMgrTest, CachedQueryCompletesBeforeReturning) {
  MgrOutcome first;
  mgr_.queryApiName("user/info", nullptr, 60, 1000, first.complete(), first.failed());
  ASSERT_TRUE(runUntil([&] { return first.done(); }));
  MgrOutcome second;
  // Answered from the cache: the block has already run when the call returns, and null comes back
  // because there is no request to hand over.
  EXPECT_EQ(mgr_.queryApiName("user/info", nullptr, 60, 7, second.complete(), second.failed()),
            nullptr);
  EXPECT_EQ(second.completions, 1);
  EXPECT_EQ(second.envelope["content"].asString(), "info");
  // The tag changes nothing; cache time 0 goes to the server.
  MgrOutcome third;
  EXPECT_NE(mgr_.queryApiName("user/info", nullptr, 7, third.complete(), third.failed()), nullptr);
  ASSERT_TRUE(runUntil([&] { return third.done(); }));
  // Two requests for three queries: the first and the third reached the server, the second did
  // not.
  EXPECT_EQ(requestsTo("/liveapi/user/info").size(), 2u);
}

TEST_F(BaseMgrTest, SignedInElsewhereSignsOutAndCallsNoBlock) {
  server_.setAnswer("/liveapi/n208", Answer::envelope(208, "elsewhere", Json::Value()));
  // The second answer carries its code as the text "208" where the first has a number; both forms
  // have to sign the user out.
  server_.setAnswer("/liveapi/t208", Answer::text(200, "{\"code\":\"208\",\"msg\":\"x\"}",
                                                  "application/json"));
  for (const char* api : {"n208", "t208"}) {
    plat::ui::AlertView::resetForTesting();
    apptest::signIn("42", "tok");
    ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
    MgrOutcome get;
    mgr_.queryApiName(api, nullptr, 0, 1000, get.complete(), get.failed());
    // Waits for the sign-out, because neither block will run and done() would never become true.
    ASSERT_TRUE(runUntil([&] { return !LoginMgr::sharedInstance().isLogin(); })) << api;
    EXPECT_EQ(plat::ui::AlertView::visibleAlerts().size(), 1u) << api;

    // The answer to the GET has just signed the user out, so the POST needs a new sign-in to reach
    // the same case.
    apptest::signIn("42", "tok");
    MgrOutcome post;
    mgr_.postApiName(api, nullptr, post.complete(), post.failed());
    ASSERT_TRUE(runUntil([&] { return !LoginMgr::sharedInstance().isLogin(); })) << api;
    // Gives a late block the chance to run before the test claims that none did.
    settle();
    EXPECT_FALSE(get.done()) << api;
    EXPECT_FALSE(post.done()) << api;
    // Two alerts, because the one raised by the GET is still showing.
    EXPECT_EQ(plat::ui::AlertView::visibleAlerts().size(), 2u) << api;
  }

  // Signed out: nothing happens at all.
  plat::ui::AlertView::resetForTesting();
  MgrOutcome quiet;
  mgr_.queryApiName("n208", nullptr, 0, 1000, quiet.complete(), quiet.failed());
  // The third request to this path: the GET and the POST in the loop came before it.
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/n208").size() == 3; }));
  settle();
  EXPECT_FALSE(quiet.done());
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());
}

TEST_F(BaseMgrTest, PostBodyGainsCommonFieldsAndSignature) {
  apptest::signIn("42", "tok");
  server_.setAnswer("/liveapi/note/add", Answer::envelope(5, "bad", Json::Value()));
  Json::Value params(Json::objectValue);
  params["text"] = "a&b=c+d 中";
  MgrOutcome outcome;
  mgr_.postApiName("note/add", &params, true, outcome.complete(), outcome.failed());
  // The true in the call above asks for the overlay, which is already up when the call returns and
  // is taken down once the answer arrives.
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  EXPECT_EQ(mgr_.waitView(), nullptr);
  // Another code reaches the completion block with the envelope.
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(outcome.envelope["code"].asInt(), 5);
  // A GET adds only the login fields to the caller's dictionary, but a POST also writes the common
  // fields and the signature into it. A caller who uses the dictionary again starts with all of
  // them.
  EXPECT_EQ(params.getMemberNames(),
            (std::vector<std::string>{"appkey", "login_token", "login_uid", "platform", "qrzt_ct",
                                      "sign", "text", "version"}));

  const auto recorded = requestsTo("/liveapi/note/add");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  // Everything travels in the body, so the address has no query at all.
  EXPECT_EQ(recorded[0].query, "");
  EXPECT_TRUE(recorded[0].signatureValid);
  EXPECT_EQ(recorded[0].field("text"), "a&b=c+d 中");
  EXPECT_EQ(recorded[0].field("sign"), params["sign"].asString());
  EXPECT_EQ(recorded[0].field("login_uid"), "42");
}

TEST_F(BaseMgrTest, OverlaySlotIsSharedByTheManagersRequests) {
  Answer slow = Answer::envelope(0, "", Json::Value());
  // Long enough for the second request to start and finish while this one is still waiting.
  slow.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/slow", slow);
  server_.setAnswer("/liveapi/fast", Answer::envelope(0, "", Json::Value()));
  MgrOutcome slowOne;
  MgrOutcome fastOne;
  mgr_.queryApiName("slow", nullptr, 0, 1000, true, slowOne.complete(), slowOne.failed());
  const auto firstOverlay = mgr_.waitView();
  mgr_.postApiName("fast", nullptr, true, fastOne.complete(), fastOne.failed());
  // The second request replaced the first one's overlay.
  EXPECT_FALSE(firstOverlay->isVisible());
  ASSERT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return fastOne.done(); }));
  EXPECT_FALSE(slowOne.done());
  // The manager has one overlay slot. When the fast answer clears it, the slow request is left
  // without an overlay although it is still running.
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  // The slow request must finish before the test returns, because its blocks write to a local
  // outcome.
  ASSERT_TRUE(runUntil([&] { return slowOne.done(); }));
}

TEST_F(BaseMgrTest, FailuresReachTheFailureBlock) {
  // Sets up the user language, since the failure text compared below is a localized one.
  LangUtil::initUserLanguage();
  server_.setAnswer("/liveapi/closed", Answer::closed());
  MgrOutcome get;
  MgrOutcome post;
  mgr_.queryApiName("closed", nullptr, 0, 1000, true, get.complete(), get.failed());
  mgr_.postApiName("closed", nullptr, true, post.complete(), post.failed());
  // Both requests share the overlay slot and may end in either order, so the test waits for the
  // two of them before checking that no overlay is left.
  ASSERT_TRUE(runUntil([&] { return get.done() && post.done(); }));
  EXPECT_EQ(get.failures, 1);
  EXPECT_EQ(post.failures, 1);
  EXPECT_EQ(get.failure.asString(), "The recording cannot be played");
  EXPECT_EQ(post.failure.asString(), "The recording cannot be played");
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  EXPECT_EQ(HttpHelper::sharedInstance().lang(), "en");
  LangUtil::resetForTesting();
}

TEST_F(BaseMgrTest, MultipartPostsAreSigned) {
  testnet::Route route;
  route.answer = Answer::envelope(0, "", Json::Value());
  // Tells the server which form fields the signature does not cover, so that it can check it
  // against the remaining ones.
  route.unsignedFields = {"types", "filenames"};
  server_.setRoute("/liveapi/v2/base/report", route);
  apptest::signIn("42", "tok");
  Json::Value params(Json::objectValue);
  params["reason"] = "spam";
  MgrOutcome outcome;
  // Types, file names and data are separate lists with one entry each here; the three names after
  // them are the form fields they are sent under.
  mgr_.postDataUrl("v2/base/report", &params, {"1"}, {"a.jpg"}, {{'j', 'p'}}, "types", "filenames",
                   "files", outcome.complete(), outcome.failed());
  EXPECT_EQ(plat::ui::ProgressHUD::visibleHUDs().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
  EXPECT_TRUE(plat::ui::ProgressHUD::visibleHUDs().empty());
  const auto recorded = requestsTo("/liveapi/v2/base/report");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(recorded[0].signatureValid);
  ASSERT_EQ(recorded[0].files.size(), 1u);
  EXPECT_EQ(recorded[0].files[0].data, "jp");

  // The single upload carries neither login fields nor a signature.
  server_.setAnswer("/liveapi/base/upload/one", Answer::envelope(208, "", Json::Value()), false);
  MgrOutcome upload;
  mgr_.uploadOneWithFile({'x'}, "1", "x.jpg", upload.complete(), upload.failed());
  ASSERT_TRUE(runUntil([&] { return upload.done(); }));
  // For this upload, code 208 does not count as being signed in elsewhere. The envelope reaches
  // the completion block and the user stays signed in.
  EXPECT_EQ(upload.envelope["code"].asInt(), 208);
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
  const auto one = requestsTo("/liveapi/base/upload/one");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].field("login_uid"));
  EXPECT_FALSE(one[0].field("sign"));
}

TEST_F(BaseMgrTest, CommonBusinessOptionOne) {
  server_.setAnswer("/liveapi/list/bad", Answer::envelope(3, "no", Json::Value()));
  Json::Value list(Json::arrayValue);
  Json::Value item(Json::objectValue);
  item["uid"] = "7";
  list.append(item);
  server_.setAnswer("/liveapi/list/good", Answer::envelope(0, "", list));

  MgrOutcome bad;
  // The 1 after the tag is the business option. With it, an answer whose code is not 0 goes to the
  // failure block, which receives the whole envelope.
  mgr_.queryApiName("list/bad", nullptr, 0, 1000, 1, Json::Value(), bad.complete(),
                    bad.commonFailed());
  ASSERT_TRUE(runUntil([&] { return bad.done(); }));
  EXPECT_EQ(bad.failures, 1);
  ASSERT_TRUE(bad.failure.isObject());
  EXPECT_EQ(bad.failure["msg"].asString(), "no");

  MgrOutcome good;
  Json::Value options(Json::objectValue);
  options["uidKey"] = "teacher_id";
  mgr_.queryApiName("list/good", nullptr, 0, 1000, 1, options, good.complete(),
                    good.commonFailed());
  ASSERT_TRUE(runUntil([&] { return good.done(); }));
  EXPECT_EQ(good.completions, 1);
  EXPECT_EQ(good.envelope["content"][0]["uid"].asString(), "7");

  // Any other option is the plain query: a failure code reaches completion.
  MgrOutcome plain;
  mgr_.queryApiName("list/bad", nullptr, 0, 1000, 0, Json::Value(), plain.complete(),
                    plain.commonFailed());
  ASSERT_TRUE(runUntil([&] { return plain.done(); }));
  EXPECT_EQ(plain.completions, 1);

  server_.setAnswer("/liveapi/closed", Answer::closed());
  MgrOutcome transport;
  mgr_.queryApiName("closed", nullptr, 0, 1000, 1, Json::Value(), transport.complete(),
                    transport.commonFailed());
  ASSERT_TRUE(runUntil([&] { return transport.done(); }));
  // A lost connection gives plain text where a failure code gives an object, so a block of this
  // kind has to be ready for both.
  EXPECT_TRUE(transport.failure.isString());
}

TEST_F(BaseMgrTest, ProductListsForInAppPurchase) {
  auto& data = DataMgr::sharedInstance();
  // The manager is a singleton, so lists loaded earlier have to go before the empty state can be
  // checked.
  data.resetForTesting();
  EXPECT_TRUE(data.serviceProducts().isArray() && data.serviceProducts().empty());
  EXPECT_TRUE(data.appleProducts().isArray() && data.appleProducts().empty());
  auto store = std::make_shared<plat::LocalStoreKit>();
  plat::StoreKit::setShared(store);
  auto storeAsked = [&] { return store->recorder().callsOf("startProductsRequest"); };

  server_.setAnswer("/liveapi/bank/applePay/loadProductList",
                    Answer::envelope(0, "", Json::Value(Json::arrayValue)));
  data.loadIAPData();
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/bank/applePay/loadProductList").size() == 1; }));
  // A store request caused by the empty answer would be recorded during this step, which gives the
  // check below its meaning.
  settle();
  EXPECT_TRUE(storeAsked().empty()) << "no packages, no store request";

  Json::Value products(Json::arrayValue);
  // append returns a reference to the new element, so the key is set on the object already in the
  // list.
  products.append(Json::Value(Json::objectValue))["product_id"] = "coins_60";
  server_.setAnswer("/liveapi/bank/applePay/loadProductList", Answer::envelope(0, "", products));
  data.loadIAPData();
  ASSERT_TRUE(runUntil([&] { return storeAsked().size() == 1; }));
  ASSERT_EQ(data.serviceProducts().size(), 1u);
  EXPECT_EQ(data.serviceProducts()[0]["product_id"], "coins_60");
  // The identifiers passed to the store are the product_id values from the server's list.
  EXPECT_EQ(storeAsked()[0].args["productIdentifiers"], *plat::json::parse(R"(["coins_60"])"));
  EXPECT_TRUE(requestsTo("/liveapi/bank/applePay/loadProductList")[1].signatureValid);
  // The manager is reset while the local store is still installed, and only then is the store
  // withdrawn.
  data.resetForTesting();
  plat::StoreKit::setShared(nullptr);
}

class BugMgrTest : public apptest::LoopbackClientTest {};

TEST_F(BugMgrTest, ReportsCarryUserClassAndText) {
  apptest::signIn("42", "tok");
  // A report takes no blocks, so its arrival at the server is the only thing a test can wait for.
  BugMgr::sharedInstance().bugInfo("崩溃了", "MyViewController");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/bug/gather").size() == 1; }));
  const auto signedIn = requestsTo("/liveapi/base/bug/gather")[0];
  EXPECT_EQ(signedIn.method, "POST");
  EXPECT_TRUE(signedIn.signatureValid);
  EXPECT_EQ(signedIn.field("text"), "【iOS】用户：42-页面：MyViewController-错误信息：崩溃了");
  EXPECT_EQ(signedIn.field("login_uid"), "42");

  // From here on the report goes out without login fields, and the user part of its text is left
  // blank.
  apptest::signIn("", "");
  BugMgr::sharedInstance().bugInfo("x", "C");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/bug/gather").size() == 2; }));
  const auto signedOut = requestsTo("/liveapi/base/bug/gather")[1];
  EXPECT_EQ(signedOut.field("text"), "【iOS】用户：-页面：C-错误信息：x");
  EXPECT_FALSE(signedOut.field("login_uid"));
  EXPECT_FALSE(signedOut.field("login_token"));
}

TEST_F(BugMgrTest, AFailedReportIsNeverReported) {
  // First without any answer, then with an error page.
  server_.setAnswer("/liveapi/base/bug/gather", Answer::closed());
  BugMgr::sharedInstance().bugInfo("first", "C");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/bug/gather").size() == 1; }));
  // If a failed report were itself reported, each failure would cause another. The extra 200 ms
  // gives such a follow-up time to reach the server.
  plat::MainLoop::main().runFor(plat::millis(200));
  server_.setAnswer("/liveapi/base/bug/gather", Answer::text(500, "<html>", "text/html"));
  BugMgr::sharedInstance().bugInfo("second", "C");
  ASSERT_TRUE(runUntil([&] { return requestsTo("/liveapi/base/bug/gather").size() == 2; }));
  plat::MainLoop::main().runFor(plat::millis(300));
  const auto reports = requestsTo("/liveapi/base/bug/gather");
  // Exactly the two reports sent by hand, so neither the closed connection nor the error page
  // produced a further one.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].field("text"), "【iOS】用户：-页面：C-错误信息：first");
  EXPECT_EQ(reports[1].field("text"), "【iOS】用户：-页面：C-错误信息：second");
}

}  // namespace
