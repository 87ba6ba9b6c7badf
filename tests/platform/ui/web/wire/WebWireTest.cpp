// What the web view and its page process say to each other: every message
// reads back as written; a body that lies about its lengths, counts or
// numbers is refused, whole; the channel carries small bodies in the
// datagram and large ones in shared memory, refuses what is no message of
// its own, pixels in memory their sender could still change are refused
// (sealed pixels are read where they lie), and a peer that is gone is a
// broken channel, never a SIGPIPE.
// And the addresses both sides read: a file:// address's path, resolving.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/web/wire/WebAddress.h"
#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui::webwire {
namespace {

Laid sampleLaid() {
  Laid laid;
  laid.through = 7;
  laid.layout = 3;
  laid.size = {320, 1200.5};
  laid.title = "Terms \xE7\x94\xA8";
  laid.pictures = {"http://page.invalid/sun.png"};
  laid.links = {{"http://page.invalid/b.html", {Rect(10, 20, 30, 40), Rect(0, 60, 80, 20)}}};
  laid.blocks = {{"Read the page.", Rect(8, 10, 120, 20), {{0, 4, Rect(8, 10, 30, 20)}, {9, 5, Rect(60, 10, 40, 20)}}}};
  laid.scale = 2;
  Tile tile;
  tile.key = {0, 2};
  tile.pixelWidth = 3;
  tile.pixelHeight = 2;
  tile.pixels = Pixels::of({1, 2, 3, 4, 5, 6});
  laid.tiles = {tile};
  return laid;
}

// The pixels that travel beside a body, as a receiver takes them in.
std::vector<Pixels> pixelsBeside(const std::vector<Tile>& tiles) {
  std::vector<Pixels> out;
  for (const Tile& tile : tiles) out.push_back(tile.pixels);
  return out;
}

TEST(WebWireTest, EveryMessageReadsBackAsWritten) {
  Open open;
  open.sequence = 1;
  open.url = "https://page.invalid/a.html?x=1";
  open.charset = "gb2312";
  open.viewport = {320, 480};
  open.screen = {375, 667};
  open.scale = 3;
  open.sight = Rect(-160, -480, 640, 1440);
  open.bytes = std::string("<p>\0x</p>", 9);
  const auto o = decodeOpen(encode(open));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->url, open.url);
  EXPECT_EQ(o->charset, open.charset);
  EXPECT_EQ(o->bytes, open.bytes);
  EXPECT_EQ(o->sight, open.sight);
  EXPECT_EQ(o->scale, 3);

  Pictures pictures{4, {{"http://page.invalid/a.png", true, "", "\x89PNG"}, {"http://page.invalid/b.png", false, "", ""}}};
  const auto p = decodePictures(encode(pictures));
  ASSERT_TRUE(p);
  ASSERT_EQ(p->pictures.size(), 2u);
  EXPECT_TRUE(p->pictures[0].had);
  EXPECT_EQ(p->pictures[0].bytes, "\x89PNG");
  EXPECT_FALSE(p->pictures[1].had);
  EXPECT_EQ(p->sequence, 4u);

  Draw draw{9, 3, Rect(0, 512, 320, 960), Rect(-160, 32, 640, 1440), {{0, 1}, {0, 2}}};
  const auto d = decodeDraw(encode(draw));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->tiles.size(), 2u);
  EXPECT_EQ(d->tiles, draw.tiles);
  EXPECT_EQ(d->visible, draw.visible);
  EXPECT_EQ(d->sight, draw.sight);
  EXPECT_EQ(d->layout, 3u);

  const Laid laid = sampleLaid();
  const auto l = decodeLaid(encode(laid), pixelsBeside(laid.tiles));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->title, laid.title);
  EXPECT_EQ(l->size, laid.size);
  ASSERT_EQ(l->links.size(), 1u);
  EXPECT_EQ(l->links[0].rects, laid.links[0].rects);
  ASSERT_EQ(l->blocks.size(), 1u);
  EXPECT_EQ(l->blocks[0].words[1].start, 9u);
  ASSERT_EQ(l->tiles.size(), 1u);
  EXPECT_EQ(l->tiles[0].pixels, laid.tiles[0].pixels);
  // One reading a body: written again, the very same bytes.
  EXPECT_EQ(encode(*l), encode(laid));
  EXPECT_FALSE(decodeLaid(encode(laid))) << "its tile's pixels missing";
  auto shorter = pixelsBeside(laid.tiles);
  --shorter[0].count;
  EXPECT_FALSE(decodeLaid(encode(laid), shorter)) << "pixels that are not its tile's";

  const auto w = decodeWantSheets(encode(WantSheets{5, {"http://page.invalid/a.css"}}));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->urls, std::vector<std::string>{"http://page.invalid/a.css"});
}

// Every cut of a body short of its end is refused, and so is a body with
// a byte more.
TEST(WebWireTest, ABodyCutShortOrRunningOnIsRefused) {
  const Laid sample = sampleLaid();
  const std::string laid = encode(sample);
  ASSERT_TRUE(decodeLaid(laid, pixelsBeside(sample.tiles)));
  for (size_t n = 0; n < laid.size(); ++n) {
    EXPECT_FALSE(decodeLaid(laid.substr(0, n), pixelsBeside(sample.tiles))) << n;
  }
  EXPECT_FALSE(decodeLaid(laid + "x", pixelsBeside(sample.tiles)));
  const std::string resize = encode(Resize{2, {320, 480}, Rect(0, 0, 320, 480), Rect(0, -480, 320, 1440)});
  for (size_t n = 0; n < resize.size(); ++n) EXPECT_FALSE(decodeResize(resize.substr(0, n))) << n;
  EXPECT_FALSE(decodeResize(resize + "x"));
}

// A body whose lengths, counts or numbers a peer made up is refused before
// anything is made of them.
TEST(WebWireTest, ALyingBodyIsRefused) {
  struct Case {
    const char* what;
    Laid laid;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    Laid laid = sampleLaid();
    change(laid);
    cases.push_back({what, laid});
  };
  add("a page taller than the tallest", [](Laid& l) { l.size.height = kTallestPage + 1; });
  add("a page wider than the widest", [](Laid& l) { l.size.width = kWidestPage + 1; });
  add("a size that is no number", [](Laid& l) { l.size.width = std::nan(""); });
  add("an endless box", [](Laid& l) { l.links[0].rects[0] = Rect(0, 0, std::numeric_limits<double>::infinity(), 1); });
  add("a box of negative width", [](Laid& l) { l.blocks[0].rect = Rect(0, 0, -5, 1); });
  add("a word past its text", [](Laid& l) { l.blocks[0].words[1].length = 6; });
  add("an empty word", [](Laid& l) { l.blocks[0].words[0].length = 0; });
  add("a scale of none", [](Laid& l) { l.scale = 0; });
  add("a tile outside any page", [](Laid& l) { l.tiles[0].key.row = -1; });
  add("a tile too large", [](Laid& l) {
    l.tiles[0].pixelWidth = 5000;
    l.tiles[0].pixels = Pixels::of(std::vector<uint32_t>(5000 * 2, 0));
  });
  add("too many pictures", [](Laid& l) { l.pictures.assign(kMostPictures + 1, "http://page.invalid/a.png"); });
  for (const Case& c : cases) EXPECT_FALSE(decodeLaid(encode(c.laid), pixelsBeside(c.laid.tiles))) << c.what;

  // Counts larger than the body could hold: four elements claimed, none there.
  std::string want = encode(WantSheets{1, {}});
  const uint32_t four = 4;
  std::memcpy(want.data() + sizeof(uint64_t), &four, sizeof four);
  EXPECT_FALSE(decodeWantSheets(want));
  // A length past the end: an address of a gigabyte.
  std::string open = encode(Open{});
  const uint32_t huge = 1u << 30;
  std::memcpy(open.data() + sizeof(uint64_t), &huge, sizeof huge);
  EXPECT_FALSE(decodeOpen(open));
  // A flag that is neither 0 nor 1.
  std::string pictures = encode(Pictures{1, {{"u", true, "", ""}}});
  pictures[sizeof(uint64_t) + sizeof(uint32_t) + sizeof(uint32_t) + 1] = 2;
  EXPECT_FALSE(decodePictures(pictures));
}

TEST(WebWireTest, TilesCoverThePageRowByRow) {
  const Size page{320, 1100};
  EXPECT_EQ(tileRect({0, 0}, page), Rect(0, 0, 256, 256));
  EXPECT_EQ(tileRect({1, 0}, page), Rect(256, 0, 64, 256)) << "cut to the page";
  EXPECT_EQ(tileRect({0, 4}, page), Rect(0, 1024, 256, 76));
  EXPECT_TRUE(tileRect({2, 0}, page).isEmpty()) << "no third column on a page this narrow";
  EXPECT_EQ(tilesMeeting(Rect(0, 500, 320, 100), page), (std::vector<TileKey>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  EXPECT_EQ(tilesMeeting(Rect(-400, -900, 2000, 5000), page).size(), 10u) << "the whole page, cut to it";
  EXPECT_TRUE(tilesMeeting(Rect(0, 2000, 320, 100), page).empty());
  EXPECT_LE(tilesMeeting(Rect(0, 0, kWidestPage, kTallestPage), {kWidestPage, kTallestPage}).size(), kMostTiles);
}

// Shared pixels holding `values`, ready to send.
std::shared_ptr<SharedPixels> drawn(const std::vector<uint32_t>& values) {
  std::shared_ptr<SharedPixels> pixels = SharedPixels::make(values.size());
  if (pixels) std::copy(values.begin(), values.end(), pixels->data());
  return pixels;
}

// A datagram of the channel's form made by hand, as a peer that does not
// keep to it sends one: its head, an inline body (or none, for a shared
// one) and the descriptors it carries.
void sendByHand(int socket, Kind kind, bool shared, const std::string& body, const std::vector<int>& fds,
                uint32_t attached) {
  std::string datagram(20, '\0');
  const uint32_t words[5] = {0x31505754u, static_cast<uint32_t>(kind), shared ? 1u : 0u,
                             static_cast<uint32_t>(body.size()), attached};
  std::memcpy(datagram.data(), words, sizeof words);
  datagram += body;
  iovec part{datagram.data(), datagram.size()};
  msghdr m{};
  m.msg_iov = &part;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(8 * sizeof(int))] = {};
  if (!fds.empty()) {
    m.msg_control = control;
    m.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
    std::memcpy(CMSG_DATA(c), fds.data(), fds.size() * sizeof(int));
  }
  ASSERT_EQ(::sendmsg(socket, &m, 0), static_cast<ssize_t>(datagram.size()));
}

class WebChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds_), 0); }
  void TearDown() override {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  static size_t openDescriptors() {
    size_t n = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
      while (::readdir(dir)) ++n;
      ::closedir(dir);
    }
    return n;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(WebChannelTest, SmallAndLargeBodiesArriveWhole) {
  const size_t before = openDescriptors();
  for (const size_t size : {size_t{0}, size_t{100}, kLargestInlineBody, kLargestInlineBody + 1, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i * 7);
    Outgoing message;
    ASSERT_TRUE(Outgoing::make(Kind::Laid, body, &message));
    ASSERT_EQ(send(fds_[0], message, true), Sent::Done);
    Packet packet;
    ASSERT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Got);
    EXPECT_EQ(packet.kind, Kind::Laid);
    EXPECT_EQ(packet.body, body);
  }
  // Pixels beside a body, each in shared memory of its own.
  const std::vector<uint32_t> first(512 * 512, 0xff1020c0u), second(3, 7);
  Outgoing tiles;
  ASSERT_TRUE(Outgoing::make(Kind::Tiles, "head", &tiles, {drawn(first), drawn(second)}));
  ASSERT_EQ(send(fds_[0], tiles, true), Sent::Done);
  Packet packet;
  ASSERT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Got);
  EXPECT_EQ(packet.body, "head");
  ASSERT_EQ(packet.pixels.size(), 2u);
  EXPECT_EQ(packet.pixels[0], Pixels::of(first));
  EXPECT_EQ(packet.pixels[1], Pixels::of(second));
  // Together larger than the receiver takes: refused.
  ASSERT_TRUE(Outgoing::make(Kind::Tiles, "head", &tiles, {drawn(first), drawn(second)}));
  ASSERT_EQ(send(fds_[0], tiles, true), Sent::Done);
  EXPECT_EQ(receive(fds_[1], &packet, first.size() * 4, true), Received::Broken);
  Packet none;
  EXPECT_EQ(receive(fds_[1], &none, kLargestAnswer, false), Received::Later);
  tiles = Outgoing();
  packet = Packet();
  EXPECT_EQ(openDescriptors(), before) << "the shared memory was let go of on both sides";
}

// Pixels go sealed: the receiver reads them where they lie, and their
// sender, though it keeps a hold on the memory, can neither change them
// nor cut the memory under the receiver's mapping.
TEST_F(WebChannelTest, PixelsAreSealedBeforeTheyGoAndCannotChangeAfter) {
  // A piece readied ahead larger than the pixels: cut to them.
  ASSERT_TRUE(readyPixels(1, 1024));
  const std::vector<uint32_t> values = {0xff000001u, 0xff000002u, 0xff000003u, 0xff000004u, 0xff000005u, 0xff000006u};
  const std::shared_ptr<SharedPixels> pixels = drawn(values);
  ASSERT_TRUE(pixels);
  const int kept = ::fcntl(pixels->descriptor(), F_DUPFD_CLOEXEC, 0);
  ASSERT_GE(kept, 0);
  Outgoing message;
  ASSERT_TRUE(Outgoing::make(Kind::Tiles, "head", &message, {pixels}));
  EXPECT_EQ(pixels->data(), nullptr) << "the sender's own mapping is gone";
  ASSERT_EQ(send(fds_[0], message, true), Sent::Done);
  Packet packet;
  ASSERT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Got);
  ASSERT_EQ(packet.pixels.size(), 1u);
  EXPECT_EQ(packet.pixels[0], Pixels::of(values));
  struct stat st {};
  ASSERT_EQ(::fstat(kept, &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(values.size() * 4));
  const uint32_t other = 0xffffffffu;
  EXPECT_LT(::pwrite(kept, &other, sizeof other, 0), 0) << "written";
  EXPECT_NE(::ftruncate(kept, 0), 0) << "shrunk";
  EXPECT_NE(::ftruncate(kept, 1 << 20), 0) << "grown";
  EXPECT_NE(::fallocate(kept, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096), 0) << "a hole punched";
  EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0), MAP_FAILED) << "mapped for writing";
  EXPECT_NE(::fcntl(kept, F_ADD_SEALS, F_SEAL_FUTURE_WRITE), 0) << "sealed otherwise";
  EXPECT_EQ(packet.pixels[0], Pixels::of(values)) << "what was read stays";
  ::close(kept);
}

// Memory a peer could still change is refused, before it is mapped: the
// receiver never faults on memory cut under it, nor reads what changes
// after it was read; each descriptor is closed. Only memory sealed
// against shrinking, growing and writing is read.
TEST_F(WebChannelTest, PixelsInMemoryAPeerCouldStillChangeAreRefused) {
  const auto memory = [](unsigned flags, size_t bytes, int seals) {
    const int fd = ::memfd_create("peer", MFD_CLOEXEC | flags);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
    if (seals) EXPECT_EQ(::fcntl(fd, F_ADD_SEALS, seals), 0);
    return fd;
  };
  constexpr int kAll = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  const std::string disk = ::testing::TempDir() + "/web-channel-pixels";
  struct Case {
    const char* what;
    std::function<int()> attachment;
    std::function<void(int)> afterSending;
    Received received;
  } cases[] = {
      {"sealed against shrinking, growing and writing", [&] { return memory(MFD_ALLOW_SEALING, 24, kAll); }, {},
       Received::Got},
      {"unsealed", [&] { return memory(MFD_ALLOW_SEALING, 24, 0); }, {}, Received::Broken},
      {"allowing no seals", [&] { return memory(0, 24, 0); }, {}, Received::Broken},
      {"sealed against shrinking and growing only",
       [&] { return memory(MFD_ALLOW_SEALING, 24, F_SEAL_SHRINK | F_SEAL_GROW); }, {}, Received::Broken},
      {"sealed against writing only", [&] { return memory(MFD_ALLOW_SEALING, 24, F_SEAL_WRITE); }, {},
       Received::Broken},
      {"shrunk after it was sent", [&] { return memory(MFD_ALLOW_SEALING, 1 << 20, 0); },
       [](int fd) { EXPECT_EQ(::ftruncate(fd, 0), 0); }, Received::Broken},
      {"rewritten after it was sent", [&] { return memory(MFD_ALLOW_SEALING, 24, 0); },
       [](int fd) {
         const uint32_t other = 9;
         EXPECT_EQ(::pwrite(fd, &other, sizeof other, 0), 4);
       },
       Received::Broken},
      {"a file of the disk",
       [&] {
         const int fd = ::open(disk.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
         EXPECT_EQ(::ftruncate(fd, 24), 0);
         return fd;
       },
       {}, Received::Broken},
      {"sealed, but not whole pixels", [&] { return memory(MFD_ALLOW_SEALING, 6, kAll); }, {}, Received::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = openDescriptors();
    const int fd = c.attachment();
    ASSERT_GE(fd, 0);
    sendByHand(fds_[0], Kind::Tiles, false, "head", {fd}, 1);
    if (c.afterSending) c.afterSending(fd);
    Packet packet;
    EXPECT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), c.received);
    if (c.received == Received::Got) {
      ASSERT_EQ(packet.pixels.size(), 1u);
      EXPECT_EQ(packet.pixels[0], Pixels::of(std::vector<uint32_t>(6, 0)));
    }
    ::close(fd);
    packet = Packet();
    EXPECT_EQ(openDescriptors(), before) << "every descriptor it was sent is closed";
  }
  ::unlink(disk.c_str());
}

TEST_F(WebChannelTest, WhatIsNoMessageOfItsOwnIsRefused) {
  Packet packet;
  // A body larger than the receiver takes, in shared memory and inline.
  Outgoing large;
  ASSERT_TRUE(Outgoing::make(Kind::Laid, std::string(kLargestInlineBody + 10, 'x'), &large));
  ASSERT_EQ(send(fds_[0], large, true), Sent::Done);
  EXPECT_EQ(receive(fds_[1], &packet, kLargestInlineBody, true), Received::Broken);
  Outgoing small;
  ASSERT_TRUE(Outgoing::make(Kind::Laid, "abcdef", &small));
  ASSERT_EQ(send(fds_[0], small, true), Sent::Done);
  EXPECT_EQ(receive(fds_[1], &packet, 3, true), Received::Broken);
  // A datagram of another program, and one of an unknown kind.
  ASSERT_EQ(::send(fds_[0], "hello, world....", 16, 0), 16);
  EXPECT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Broken);
  Outgoing unknown;
  ASSERT_TRUE(Outgoing::make(static_cast<Kind>(77), "x", &unknown));
  ASSERT_EQ(send(fds_[0], unknown, true), Sent::Done);
  EXPECT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Broken);
  // A shared body whose descriptor is a pipe's: no regular file, refused,
  // and the descriptor closed.
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const size_t before = openDescriptors();
  // The same datagram head, with the pipe in place of the memory.
  sendByHand(fds_[0], Kind::Laid, true, "", {pipe[0]}, 0);
  EXPECT_EQ(receive(fds_[1], &packet, kLargestAnswer, true), Received::Broken);
  EXPECT_EQ(openDescriptors(), before);
  ::close(pipe[0]);
  ::close(pipe[1]);
}

// A peer that is gone: the reader hears it closed, the writer a broken
// channel; the process goes on (no SIGPIPE ends it).
TEST_F(WebChannelTest, APeerThatIsGoneIsABrokenChannel) {
  ::close(fds_[1]);
  fds_[1] = -1;
  Outgoing message;
  ASSERT_TRUE(Outgoing::make(Kind::Ready, encode(Ready{}), &message));
  EXPECT_EQ(send(fds_[0], message, true), Sent::Broken);
  int other[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, other), 0);
  ::close(other[0]);
  Packet packet;
  EXPECT_EQ(receive(other[1], &packet, kLargestAnswer, true), Received::Closed);
  ::close(other[1]);
}

// A file:// address names a path of the device: escapes undone, its query
// and fragment left out; another host's file, a relative path and a broken
// escape name none.
TEST(WebAddressTest, AFileAddressNamesAnAbsolutePathOfTheDevice) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/page.html", "/tmp/page.html"},
      {"FILE:///tmp/page.html", "/tmp/page.html"},
      {"file://localhost/tmp/page.html", "/tmp/page.html"},
      {"file:/tmp/page.html", "/tmp/page.html"},
      {"file:///tmp/my%20page%E4%BD%A0.html", "/tmp/my page\xE4\xBD\xA0.html"},
      {"file:///tmp/page.html?from=chat#top", "/tmp/page.html"},
      {"file://host/tmp/page.html", std::nullopt},
      {"file://tmp/page.html", std::nullopt},
      {"file:page.html", std::nullopt},
      {"file:///tmp/page%2.html", std::nullopt},
      {"file:///tmp/page%00.html", std::nullopt},
      {"https:///tmp/page.html", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(webaddress::filePath(c.url), c.path) << c.url;
  }
}

TEST(WebAddressTest, AReferenceResolvesAgainstItsBase) {
  const std::string base = "http://a.invalid/b/c/d;p?q";
  struct Case {
    const char* reference;
    const char* resolved;
  } cases[] = {
      {"g", "http://a.invalid/b/c/g"},          {"./g", "http://a.invalid/b/c/g"},
      {"/g", "http://a.invalid/g"},             {"//g.invalid/x", "http://g.invalid/x"},
      {"?y", "http://a.invalid/b/c/d;p?y"},     {"#s", "http://a.invalid/b/c/d;p?q#s"},
      {"../../g", "http://a.invalid/g"},        {"../../../g", "http://a.invalid/g"},
      {" g\t", "http://a.invalid/b/c/g"},       {"fernwickopen://live?x", "fernwickopen://live?x"},
      {"", "http://a.invalid/b/c/d;p?q"},
  };
  for (const Case& c : cases) EXPECT_EQ(webaddress::resolve(base, c.reference), c.resolved) << c.reference;
  EXPECT_TRUE(webaddress::isWebAddress("HTTPS://a.invalid/"));
  EXPECT_FALSE(webaddress::isWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(webaddress::isWebAddress("httpx://a.invalid/"));
  EXPECT_TRUE(webaddress::isFileAddress("File:///etc/passwd"));
}

}  // namespace
}  // namespace plat::ui::webwire
