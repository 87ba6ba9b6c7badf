// The names the room layer calls the xp functions by answer as the
// functions they name.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpconv.h"
#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/XPlatform/xputil/xptimer.h"

namespace xpalias_test {

TEST(XPAliasTest, HexNumbersReadAsXpStrtoulReadsThem) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {{"0x1F", true, 31}, {" 0xffffffff ", true, 0xFFFFFFFFu},
                        {"0x100000000", false, 0}, {"0xZ", false, 0}};
  for (const Case& c : cases) {
    uint32_t viaAlias = 7;
    uint32_t viaName = 7;
    EXPECT_EQ(xp_strtoul_hex(c.text, &viaAlias), c.ok) << c.text;
    EXPECT_EQ(xp_strtoul(c.text, &viaName), c.ok) << c.text;
    EXPECT_EQ(viaAlias, viaName) << c.text;
    if (c.ok) {
      EXPECT_EQ(viaAlias, c.value) << c.text;
    }
  }
}

TEST(XPAliasTest, IconvConvertCoversTheFourDirections) {
  const char* utf8 = "\xE4\xB8\xAD" "b";
  const char* gbk = "\xD6\xD0" "b";
  char16_t* units = nullptr;
  ASSERT_EQ(xp_iconv_convert(xp_charset::utf8, utf8, 4, &units), 2u);
  EXPECT_EQ(units[0], u'\u4E2D');
  EXPECT_EQ(units[1], u'b');
  char* text = nullptr;
  ASSERT_EQ(xp_iconv_convert(units, 2, xp_charset::gbk, &text), 3u);
  EXPECT_STREQ(text, gbk);
  free(text);
  free(units);
  units = nullptr;
  ASSERT_EQ(xp_iconv_convert(xp_charset::gbk, gbk, 3, &units), 2u);
  ASSERT_EQ(xp_iconv_convert(units, 2, xp_charset::utf8, &text), 4u);
  EXPECT_STREQ(text, utf8);
  free(text);
  free(units);
  EXPECT_EQ(xp_iconv_convert(xp_charset::utf8, "\xE4", 1, &units), 0u) << "a cut sequence";
}

TEST(XPAliasTest, SocketNamesAndReceiveBuffers) {
  const int fd = xpsocket_create(false, false);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(xpsocket_bind(fd, inet_addr("127.0.0.1"), 0));
  uint32_t ip = 0;
  uint16_t port = 0;
  ASSERT_TRUE(xp_getsockname(fd, &ip, &port));
  EXPECT_EQ(ip, inet_addr("127.0.0.1"));
  EXPECT_NE(port, 0);
  ASSERT_TRUE(xp_set_rcvbuf(fd, 65536));
  int viaAlias = 0;
  int viaName = 0;
  ASSERT_TRUE(xp_get_rcvbuf(fd, &viaAlias));
  ASSERT_TRUE(xpsocket_getrecvbufsize(fd, &viaName));
  EXPECT_EQ(viaAlias, viaName);
  EXPECT_GE(viaAlias, 65536);
  EXPECT_FALSE(xp_getsockname(-1, &ip, &port));
  xpsocket_close(fd);
  EXPECT_EQ(xp_get_first_ip(), xpnet_getlocalip());
}

TEST(XPAliasTest, JoinWithATimeOutStopsTheThread) {
  static std::atomic<int> passes{0};
  passes = 0;
  xpthread_t thread = xpthread_create(
      [](void*) -> int {
        while (xpthread_testquit() == 0) passes.fetch_add(1);
        return 0;
      },
      nullptr, 1);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(xpthread_join(thread, -1), 0) << "waits for the loop to see its quit flag";
  EXPECT_EQ(xpthread_join(nullptr, -1), 22);
}

TEST(XPAliasTest, ProxySettingsStayNone) {
  int type = 9;
  uint16_t port = 9;
  xp::strutf8 host("h");
  xp::strutf8 user("u");
  xp::strutf8 password("p");
  xp_get_proxy(&type, &host, &port, &user, &password);
  EXPECT_EQ(type, XPPROXY_NONE);
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(host.empty());
  EXPECT_TRUE(user.empty());
  EXPECT_TRUE(password.empty());
  XPGetProxyInfo(nullptr, nullptr, nullptr, nullptr, nullptr);  // null outs are skipped
}

TEST(XPAliasTest, MainThreadIdAnswersGetMainThreadId) {
  CMainThreadHelp help;
  EXPECT_EQ(help.MainThreadId(), help.GetMainThreadId());
  EXPECT_EQ(help.MainThreadId(), 0u) << "before Init";
}

}  // namespace xpalias_test
