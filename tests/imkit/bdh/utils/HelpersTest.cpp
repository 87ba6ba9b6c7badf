// MD5, the suffix test, the byte writers and reader, the tuning record and
// the account record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/utils/AccountInfo.h"
#include "imkit/bdh/utils/BdhSettings.h"
#include "imkit/bdh/utils/ByteIO.h"
#include "imkit/bdh/utils/MD5.h"
#include "imkit/bdh/utils/StringUtil.h"
#include "tests/imkit/imcore/src/pbgen/commands/TestHex.h"

namespace bdh_helpers_test {

// hex does double duty: it is decoded to bytes to check the raw digest, and compared as text with
// toHexUpper, so its letters must be upper case with no separators.
struct Md5Case {
  std::string text;
  std::string hex;
};

// The test suite of RFC 1321, appendix A.5.
const std::vector<Md5Case> kRfc1321Suite = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

// Each case starts a new MD5 and follows the order init, update, final, after which getDigest
// gives the raw digest bytes rather than hex text.
TEST(BdhMd5Test, Rfc1321Suite) {
  for (const Md5Case& c : kRfc1321Suite) {
    openbdh::MD5 md5;
    md5.init();
    md5.update(c.text);
    md5.final();
    EXPECT_EQ(md5.getDigest(), improto_test::Bytes(c.hex)) << c.text;
    EXPECT_EQ(openbdh::MD5::toHexUpper(md5.getDigest()), c.hex) << c.text;
  }
}

TEST(BdhMd5Test, PiecewiseUpdatesAndRestart) {
  // Entry 6 is the 80-digit text, long enough to fill one 64-byte block and leave a remainder. The
  // index depends on the order of the table, as does entry 2 ("abc") further down.
  const Md5Case& c = kRfc1321Suite[6];
  openbdh::MD5 md5;
  md5.init();
  EXPECT_EQ(md5.getDigest(), "");  // nothing before final
  // Pieces that straddle the 64-byte block.
  md5.update(c.text.data(), 1);
  // 1 + 62 = 63 bytes stop one short of a full block. The empty update must then change nothing,
  // and the last 17 bytes complete the block with their first byte, leaving 16 for final to
  // process.
  md5.update(c.text.data() + 1, 62);
  md5.update(c.text.data() + 63, 0);
  md5.update(c.text.data() + 63, c.text.size() - 63);
  md5.final();
  EXPECT_EQ(openbdh::MD5::toHexUpper(md5.getDigest()), c.hex);

  // A second init on the used object must drop both the old digest and the buffered input;
  // otherwise the digest of "abc" below would be mixed with the earlier text.
  md5.init();
  EXPECT_EQ(md5.getDigest(), "");
  md5.update("abc");
  md5.final();
  EXPECT_EQ(openbdh::MD5::toHexUpper(md5.getDigest()), kRfc1321Suite[2].hex);
}

TEST(BdhHelpersTest, ToHexUpperWritesTwoDigitsPerByte) {
  // The length 4 is passed because the data starts with a zero byte; built from the bare literal,
  // the string would be empty.
  EXPECT_EQ(openbdh::MD5::toHexUpper(std::string("\x00\x0a\xff\x7f", 4)), "000AFF7F");
  EXPECT_EQ(openbdh::MD5::toHexUpper(""), "");
}

TEST(BdhHelpersTest, EndsWith) {
  struct Case {
    const char* text;
    const char* suffix;
    bool expected;
  };
  // The rows cover a suffix equal to the whole text, a text shorter than the suffix, a difference
  // in case, a match that is not at the end, and two empty strings.
  const Case cases[] = {
      {"a.jpg", ".jpg", true}, {".jpg", ".jpg", true},  {".jp", ".jpg", false},
      {"a.JPG", ".jpg", false}, {"a.jpg.png", ".jpg", false}, {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openbdh::endsWith(c.text, c.suffix), c.expected) << c.text << " " << c.suffix;
  }
}

// The room is 5 although the buffer holds 8 bytes, so the counter sets the limit. One byte plus
// four use it up exactly, and buffer[5] stays available to reveal a write past the limit.
TEST(BdhByteIOTest, WritesAndReadsWithRoom) {
  uint8_t buffer[8] = {};
  uint8_t* pos = buffer;
  int32_t room = 5;
  EXPECT_EQ(openbdh::writeByte(pos, 0x28, &room), 0);
  // Integers go out with the high byte first: 0x12345678 becomes 12 34 56 78, whatever the byte
  // order of the host.
  EXPECT_EQ(openbdh::writeUInt32(pos, 0x12345678, &room), 0);
  EXPECT_EQ(pos, buffer + 5);
  EXPECT_EQ(room, 0);
  EXPECT_EQ(improto_test::Hex(std::string(reinterpret_cast<char*>(buffer), 5)), "28 12 34 56 78");
  // With no room left the write returns -1 and must leave both the position and the next byte as
  // they were.
  EXPECT_EQ(openbdh::writeByte(pos, 0x29, &room), -1);
  EXPECT_EQ(pos, buffer + 5);
  EXPECT_EQ(buffer[5], 0);

  // Reading starts one byte in, past the 0x28, with exactly the four bytes of the integer as room.
  const uint8_t* in = buffer + 1;
  uint32_t value = 0;
  int32_t inRoom = 4;
  EXPECT_EQ(openbdh::readUInt32(in, value, &inRoom), 0);
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_EQ(in, buffer + 5);
  EXPECT_EQ(inRoom, 0);

  // Without a counter the caller has checked the room.
  uint8_t* unchecked = buffer;
  EXPECT_EQ(openbdh::writeUInt32(unchecked, 0xFFFEFDFC), 0);
  EXPECT_EQ(unchecked, buffer + 4);
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(buffer[3], 0xFC);
}

// A write or read that does not fit is all or nothing: with room for 0, 1 or 3 bytes it returns -1
// and moves neither position nor counter. The 0xAA fill and the 77 are marks that show whether the
// buffer or the output value was touched.
TEST(BdhByteIOTest, ThirtyTwoBitsNeedFourBytesOfRoom) {
  for (int32_t available : {0, 1, 3}) {
    uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    uint8_t* pos = buffer;
    int32_t room = available;
    EXPECT_EQ(openbdh::writeUInt32(pos, 1, &room), -1) << available;
    EXPECT_EQ(pos, buffer);
    EXPECT_EQ(room, available);
    EXPECT_EQ(buffer[0], 0xAA);

    const uint8_t* in = buffer;
    uint32_t value = 77;
    room = available;
    EXPECT_EQ(openbdh::readUInt32(in, value, &room), -1) << available;
    EXPECT_EQ(in, buffer);
    EXPECT_EQ(room, available);
    EXPECT_EQ(value, 77u);
  }
}

// Both calls to instance must give the same object, hence the comparison of addresses. The limits
// are those that hold for network type 0, with nothing set beforehand.
TEST(BdhSettingsTest, DefaultRowApplies) {
  const openbdh::BdhSettings& settings = openbdh::BdhSettings::instance();
  EXPECT_EQ(&settings, &openbdh::BdhSettings::instance());
  EXPECT_EQ(settings.getNetworkType(), 0);
  EXPECT_EQ(settings.getSegmentSize(), 8192);
  EXPECT_EQ(settings.getRequestLimit(), 8);
  EXPECT_EQ(settings.getConnectionLimit(), 2);
}

TEST(BdhAccountInfoTest, EachManagerKeepsItsOwnAccount) {
  openbdh::AccountInfo empty;
  EXPECT_EQ(empty.getTinyIdText(), "");
  EXPECT_EQ(empty.getAppId(), 0u);
  EXPECT_EQ(empty.getCacheDir(), "");

  openbdh::BdhMgr first;
  openbdh::BdhMgr second;
  // Both managers get the same app id but different account ids, and only the first gets a cache
  // directory. State shared between them would show up as "20002" in the first or "/pictures/a" in
  // the second.
  first.setClientInfo("10001", 1400000001);
  first.setCacheDir("/pictures/a");
  second.setClientInfo("20002", 1400000001);
  EXPECT_EQ(first.accountInfo().getTinyIdText(), "10001");
  EXPECT_EQ(first.accountInfo().getCacheDir(), "/pictures/a");
  EXPECT_EQ(second.accountInfo().getTinyIdText(), "20002");
  EXPECT_EQ(second.accountInfo().getAppId(), 1400000001u);
  EXPECT_EQ(second.accountInfo().getCacheDir(), "");
}

}  // namespace bdh_helpers_test
