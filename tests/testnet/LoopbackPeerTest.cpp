// Whose program holds a loopback connection's other end: the kernel's
// table read for the socket at the client's port connected to the
// server's, the client's line and not the server's; a real connection of
// this process is this user's, and ports that name no connection are
// nobody's.
#include "testnet/appserver/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace loopbackpeertest {

// The kernel's heading and lines (127.0.0.1 as this machine's number).
const std::string kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
std::string lineOf(const char* local, const char* remote, const char* uid) {
  return std::string("   0: ") + local + " " + remote + " 01 00000000:00000000 00:00000000 00000000  " + uid +
         "        0 4242 1 0000000000000000 20 4 30 10 -1\n";
}

TEST(LoopbackPeerTest, TheClientsLineOfTheTableTellsItsUser) {
  // A server on 8080 (1F90) with two clients, on 40000 (9C40) and 40001
  // (9C41), of users 1000 and 1001; the server's own ends are user 0's.
  const std::string table = kHeading + lineOf("0100007F:1F90", "00000000:0000", "0") +
                            lineOf("0100007F:9C40", "0100007F:1F90", "1000") +
                            lineOf("0100007F:1F90", "0100007F:9C40", "0") +
                            lineOf("0100007F:9C41", "0100007F:1F90", "1001") +
                            lineOf("0100007F:1F90", "0100007F:9C41", "0") +
                            // Another machine's socket on the same ports is none of them.
                            lineOf("0A00000A:9C42", "0100007F:1F90", "7");
  struct Case {
    const char* what;
    std::string table;
    uint16_t client, server;
    std::optional<uint32_t> owner;
  };
  const std::vector<Case> cases = {
      {"the first client", table, 40000, 8080, 1000u},
      {"the second client", table, 40001, 8080, 1001u},
      {"a port nobody's", table, 40003, 8080, std::nullopt},
      {"a client of no loopback address", table, 40002, 8080, std::nullopt},
      {"the heading only", kHeading, 40000, 8080, std::nullopt},
      {"a line cut short", kHeading + "   0: 0100007F:9C40 0100007F:1F90 01\n", 40000, 8080, std::nullopt},
      {"a user that is no number", kHeading + lineOf("0100007F:9C40", "0100007F:1F90", "x1"), 40000, 8080,
       std::nullopt},
      {"an address too short", kHeading + lineOf("100007F:9C40", "0100007F:1F90", "5"), 40000, 8080, std::nullopt},
      {"a port that is no hex", kHeading + lineOf("0100007F:9CZ0", "0100007F:1F90", "5"), 40000, 8080,
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testnet::loopbackSocketOwner(c.table, c.client, c.server), c.owner) << c.what;
  }
}

TEST(LoopbackPeerTest, AConnectionOfThisProcessIsThisUsers) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 1), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const uint16_t serverPort = ntohs(address.sin_port);
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  sockaddr_in own{};
  length = sizeof own;
  ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&own), &length), 0);
  const uint16_t clientPort = ntohs(own.sin_port);
  EXPECT_TRUE(testnet::loopbackPeerIsThisUser(clientPort, serverPort));
  // Ports of no connection.
  EXPECT_FALSE(testnet::loopbackPeerIsThisUser(clientPort, static_cast<uint16_t>(serverPort + 1)));
  EXPECT_FALSE(testnet::loopbackPeerIsThisUser(0, serverPort));
  close(client);
  close(server);
}

}  // namespace loopbackpeertest
