/*
 * Checks which callbacks a NotificationCenter runs for a post, in what order and with what
 * contents. The callbacks are lambdas that write into locals captured by reference, and the checks
 * read those locals as soon as postNotificationName returns, so delivery has to be finished by
 * then. An owner is just the address of a local int, used as a key for later removal, while
 * addObserverForName gives back a token instead. The last test shares one center between threads,
 * so what its lasting callback touches is atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/NotificationCenter.h"

namespace plat {
namespace {

// The posted object in the sender tests, where what counts is which instance it is and not what it
// holds.
struct Sender {
  int value = 0;
};

TEST(NotificationCenterTest, CallsMatchingObserversInRegistrationOrderWithDuplicates) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int owner = 0;
  // This registration and the third for the name push the same text, so the expected a, b, a shows
  // that repeats are neither merged nor grouped.
  center.addObserver(&owner, "LANGUAGE_UPDATE", [&](const Notification&) { calls.push_back("a"); });
  center.addObserver(&owner, "OTHER", [&](const Notification&) { calls.push_back("other"); });
  center.addObserver(&owner, "LANGUAGE_UPDATE", [&](const Notification&) { calls.push_back("b"); });
  center.addObserver(&owner, "LANGUAGE_UPDATE", [&](const Notification&) { calls.push_back("a"); });
  center.addObserver(&owner, "", [&](const Notification& n) { calls.push_back("any:" + n.name); });
  center.postNotificationName("LANGUAGE_UPDATE");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "any:LANGUAGE_UPDATE"}));
}

TEST(NotificationCenterTest, DeliversObjectAndUserInformation) {
  NotificationCenter center;
  // A copy that outlives the post, and each delivery overwrites it whole.
  Notification seen;
  center.addObserverForName("BQNotificationpTabBerDidClick", {},
                            [&](const Notification& n) { seen = n; });
  Json::Value info;
  info["tag"] = 1;
  center.postNotificationName("BQNotificationpTabBerDidClick", NotificationObject::make<int>(1), info);
  // Must be an ASSERT: as gives a pointer that is null on a type mismatch, and the next check
  // dereferences it.
  ASSERT_TRUE(seen.object.as<int>());
  EXPECT_EQ(*seen.object.as<int>(), 1);
  EXPECT_EQ(seen.object.as<double>(), nullptr) << "another type is not answered";
  EXPECT_EQ(seen.userInfo["tag"].asInt(), 1);

  // Until this post, seen holds the object 1 and tag 1 from the first one, so the null checks
  // prove that nothing carries over.
  center.postNotificationName("BQNotificationpTabBerDidClick");
  EXPECT_TRUE(seen.object.isNull());
  EXPECT_TRUE(seen.userInfo.isNull());
}

TEST(NotificationCenterTest, ObjectFilterMatchesOnlyThatSender) {
  NotificationCenter center;
  auto session = std::make_shared<Sender>();
  auto other = std::make_shared<Sender>();
  int filtered = 0, unfiltered = 0;
  center.addObserver(&filtered, "ROUTE_CHANGE", [&](const Notification&) { ++filtered; }, session);
  center.addObserver(&unfiltered, "ROUTE_CHANGE", [&](const Notification&) { ++unfiltered; });
  center.postNotificationName("ROUTE_CHANGE", session);
  center.postNotificationName("ROUTE_CHANGE", other);
  center.postNotificationName("ROUTE_CHANGE");
  // Of the three posts (session, other, no object) only the first matches the filter, while the
  // observer without one hears all three.
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(unfiltered, 3);

  std::shared_ptr<const Sender> readOnly = session;  // a const view is the same sender
  center.postNotificationName("ROUTE_CHANGE", readOnly);
  EXPECT_EQ(filtered, 2);
}

TEST(NotificationCenterTest, AFilterDoesNotKeepItsSenderAlive) {
  NotificationCenter center;
  auto sender = std::make_shared<Sender>();
  std::weak_ptr<Sender> watch = sender;
  int calls = 0;
  // The center may keep only a non-owning reference to the filter; a shared one would leave watch
  // unexpired after the reset.
  center.addObserver(&calls, "N", [&](const Notification&) { ++calls; }, sender);
  sender.reset();
  EXPECT_TRUE(watch.expired());
  // An allocator may reuse a destroyed object's address, so an equal address alone must not count
  // as the same sender.
  center.postNotificationName("N", std::make_shared<Sender>());
  EXPECT_EQ(calls, 0) << "a new object is never the expired sender";
}

TEST(NotificationCenterTest, RemovalByOwnerByOwnerAndNameAndByToken) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int a = 0, b = 0;
  auto sender = std::make_shared<Sender>();
  center.addObserver(&a, "X", [&](const Notification&) { calls.push_back("aX"); });
  center.addObserver(&a, "Y", [&](const Notification&) { calls.push_back("aY"); });
  center.addObserver(&a, "Y", [&](const Notification&) { calls.push_back("aY-sender"); }, sender);
  center.addObserver(&b, "X", [&](const Notification&) { calls.push_back("bX"); });
  const auto token = center.addObserverForName("X", {}, [&](const Notification&) {
    calls.push_back("tokenX");
  });
  EXPECT_EQ(center.observerCount(), 5u);

  // Owner a has two registrations for Y. Naming the sender drops the filtered one, and the
  // unfiltered one still hears a post that carries that sender.
  center.removeObserver(&a, "Y", sender);  // only the registration for that sender
  center.postNotificationName("Y", sender);
  EXPECT_EQ(calls, (std::vector<std::string>{"aY"}));

  calls.clear();
  // Removal by owner and name leaves the owner's other names alone: aY survives this and is heard
  // again below.
  center.removeObserver(&a, "X");
  center.postNotificationName("X");
  EXPECT_EQ(calls, (std::vector<std::string>{"bX", "tokenX"}));

  calls.clear();
  center.removeObserver(token);
  center.removeObserver(&b);
  center.postNotificationName("X");
  center.postNotificationName("Y");
  EXPECT_EQ(calls, (std::vector<std::string>{"aY"}));
  center.removeObserver(&a);
  EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenterTest, RemovingDuringACallbackIsSafe) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int first = 0, second = 0, self = 0;
  center.addObserver(&first, "N", [&](const Notification&) {
    calls.push_back("first");
    // The second observer's turn has not come yet, so the post has to notice removals as it goes
    // and cannot just call everyone registered at its start.
    center.removeObserver(&second);  // later in this very post
  });
  center.addObserver(&second, "N", [&](const Notification&) { calls.push_back("second"); });
  // Declared before the registration and captured by reference, because the callback needs the
  // value that is assigned only once addObserverForName returns.
  ObserverToken selfToken;
  selfToken = center.addObserverForName("N", {}, [&](const Notification&) {
    calls.push_back("self");
    // The increment after this still reads the lambda's captures, so the center must keep the
    // callable alive until it returns, even though its registration is gone.
    center.removeObserver(selfToken);  // its own registration, callback still running
    ++self;
  });
  center.addObserver(&first, "N", [&](const Notification&) {
    calls.push_back("adds");
    center.addObserver(&first, "N", [&](const Notification&) { calls.push_back("added"); });
  });
  center.postNotificationName("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "adds"}))
      << "a removed observer is not called; one added during the post waits for the next";
  calls.clear();
  // Takes out three registrations at once: first, adds and the one added during the post. The
  // other two are already gone, so nobody is left to call.
  center.removeObserver(&first, "N");
  center.postNotificationName("N");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(self, 1);
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

TEST(NotificationCenterTest, PostsFromManyThreadsWhileObserversComeAndGo) {
  NotificationCenter center;
  std::atomic<int> stable{0};
  int owner = 0;
  center.addObserver(&owner, "TICK", [&](const Notification&) { stable.fetch_add(1); });
  constexpr int kThreads = 4;
  constexpr int kPosts = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        // Each thread adds and removes its own token around every post, so the list keeps changing
        // while other threads deliver from it.
        const auto token = center.addObserverForName("TICK", {}, [](const Notification&) {});
        center.postNotificationName("TICK", NotificationObject::make<int>(t));
        center.removeObserver(token);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads times 2000 posts make 8000 calls. The count is read after the joins, when no post
  // can still be running.
  EXPECT_EQ(stable.load(), kThreads * kPosts) << "the lasting observer saw every post";
  EXPECT_EQ(center.observerCount(), 1u) << "every transient registration is gone";
}

}  // namespace
}  // namespace plat
