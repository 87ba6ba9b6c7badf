// The texts the phone receives: only printable UTF-8 within its bound is
// one, and each reaches the listener on the main loop, in order.
#include "platform/TextMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MainLoop.h"

namespace textmessagestest {

TEST(TextMessagesTest, OnlyATextOfPrintableUtf8WithinItsBoundIsTaken) {
  struct Case {
    const char* what;
    std::string value;
    bool taken;
  };
  // The bound is inclusive: kLargestText bytes are taken and one more is not. A control character
  // or broken UTF-8 refuses the whole text; nothing is stripped or repaired.
  const std::vector<Case> cases = {
      {"a code", "your code is 123456", true},
      {"letters past ASCII", "code \xe2\x9c\x93 caf\xc3\xa9", true},
      {"as long as a text may be", std::string(plat::TextMessages::kLargestText, 'a'), true},
      {"a byte longer", std::string(plat::TextMessages::kLargestText + 1, 'a'), false},
      {"none", "", false},
      {"a line break", "your code\nis 1", false},
      {"a tab", "your\tcode", false},
      {"a delete", "code\x7f", false},
      {"broken UTF-8", "caf\xc3", false},
      {"an overlong form", "\xc0\xaf", false},
  };
  for (const Case& c : cases) {
    const auto text = plat::TextMessages::textOf(c.value);
    EXPECT_EQ(text.has_value(), c.taken) << c.what;
    // A text that is taken comes back byte for byte.
    if (text) EXPECT_EQ(*text, c.value) << c.what;
  }
}

TEST(TextMessagesTest, EachTextReachesTheListenerOnTheMainLoopInOrder) {
  plat::MainLoop::main().resetForTesting();
  plat::MainLoop::main().bindToCurrentThread();
  std::vector<std::string> heard;
  // True means the text is acceptable, not that it was heard. Having come before the listener was
  // set, it never reaches it, although the loop has not run yet.
  EXPECT_TRUE(plat::TextMessages::receive("before anyone listens"));
  plat::TextMessages::setListener([&heard](const std::string& text) { heard.push_back(text); });
  EXPECT_TRUE(plat::TextMessages::receive("one"));
  EXPECT_FALSE(plat::TextMessages::receive("not\none"));
  EXPECT_TRUE(plat::TextMessages::receive("two"));
  EXPECT_TRUE(heard.empty()) << "only on the main loop";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
  // An empty function removes the listener, which holds `heard` by reference and so must not
  // outlast this test. Texts are still accepted afterwards, but nobody hears them.
  plat::TextMessages::setListener({});
  EXPECT_TRUE(plat::TextMessages::receive("three"));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard.size(), 2u);
  plat::MainLoop::main().resetForTesting();
}

}  // namespace textmessagestest
