// The page process's engine: a page's character set, the words of its
// blocks (apart where a line wraps) and their places, its links' boxes,
// the bounds it holds a page to (the cells' spans, font sizes, the page's
// size, its nesting), and the page session: the sheets asked for before
// the first layout, round by round, the pictures a layout names, the tiles
// of the part in sight, and the requests it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/web/engine/WebCharset.h"
#include "platform/ui/web/engine/WebDocument.h"
#include "platform/ui/web/engine/WebPageSession.h"
#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui {
namespace {

TEST(WebCharsetTest, APageIsReadInTheSetItsBytesAnswerOrMetaName) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string declared;
    std::string charset;
  } cases[] = {
      {"a byte order mark over the answer", "\xEF\xBB\xBF<p>x</p>", "iso-8859-1", "utf-8"},
      {"a little-endian mark", "\xFF\xFE<\0p\0", "", "utf-16le"},
      {"the answer's set", "<meta charset=\"gbk\"><p>x</p>", "Windows-1251", "windows-1251"},
      {"the answer names no set the machine knows", "<meta charset=\"gbk\">", "x-no-such-set", "gbk"},
      {"a meta's charset", "<html><head><META CHARSET='koi8-r'></head>", "", "koi8-r"},
      {"a meta's content", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">", "", "big5"},
      {"a meta inside a comment", "<!-- <meta charset=\"koi8-r\"> --><p>x</p>", "", "utf-8"},
      {"a meta past the first 1024 bytes", std::string(1100, ' ') + "<meta charset=\"koi8-r\">", "", "utf-8"},
      {"a meta naming two-byte units", "<meta charset=\"utf-16\">", "", "utf-8"},
      {"nothing named", "<p>x</p>", "", "utf-8"},
      {"an answer naming UTF-7", "+ADw-script+AD4-", "utf-7", "utf-8"},
      {"a meta naming UTF-7", "<meta charset=\"utf-7\"><p>+ADw-b+AD4-</p>", "", "utf-8"},
      {"an answer naming a set HTML leaves out", "<p>x</p>", "ebcdic-us", "utf-8"},
      {"a label of Latin under another name", "<p>x</p>", " Latin1 ", "latin1"},
      {"a meta naming the user-defined set", "<meta charset=\"x-user-defined\">", "", "windows-1252"},
  };
  for (const Case& c : cases) EXPECT_EQ(webcharset::charsetOf(c.bytes, c.declared), c.charset) << c.what;
}

TEST(WebCharsetTest, TheTextComesOutAsValidUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string charset;
    std::string text;
  } cases[] = {
      {"Latin, read as its Windows superset", "caf\xE9 \x93quoted\x94", "iso-8859-1",
       "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"Cyrillic", "\xCF\xF0\xE8", "windows-1251", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"simplified Chinese", "\xD6\xD0\xCE\xC4", "gb2312", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"two-byte units after their mark", std::string("\xFF\xFEh\0i\0", 6), "utf-16le", "hi"},
      {"UTF-8 after its mark", "\xEF\xBB\xBFok", "utf-8", "ok"},
      {"a stray byte", "a\xFF" "b", "utf-8", "a\xEF\xBF\xBD" "b"},
      {"an overlong form", "\xC0\xAF", "utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "utf-8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a character cut at the end", "x\xE4\xB8", "utf-8", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a byte of no character in a set", "a\xFFz", "gb18030", "a\xEF\xBF\xBDz"},
      {"an unknown set", "caf\xC3\xA9", "x-no-such-set", "caf\xC3\xA9"},
      // UTF-7 would read this as "<script>": it reads as the ASCII it is.
      {"UTF-7, not honoured", "+ADw-script+AD4-", "utf-7", "+ADw-script+AD4-"},
      {"a set of the replacement encoding", "<p>hidden</p>", "iso-2022-kr", "\xEF\xBF\xBD"},
      {"the user-defined set", "a\x80", "x-user-defined", "a\xEF\x9E\x80"},
      {"Japanese under its Windows name", "\x93\xFA\x96\x7B", "shift_jis", "\xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(webcharset::toUtf8(c.bytes, c.charset), c.text) << c.what;
}

// A paragraph narrower than its words: each line's words are apart, each
// word has the box it is drawn in (lines below one another), and a word of
// two leaves (a bold part) is one word.
TEST(WebDocumentTest, AWrappedParagraphKeepsItsWordsApartWithTheirBoxes) {
  WebDocument page("<body style=\"margin:0\"><p style=\"width:110px;margin:0\">you are responsible for the "
                   "co<b>in</b>s bought</p></body>",
                   "http://page.invalid/", nullptr);
  page.layout({320, 480});
  const auto texts = page.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "you are responsible for the coins bought");
  std::vector<std::string> words;
  for (const auto& w : texts[0].words) words.push_back(texts[0].text.substr(w.start, w.length));
  EXPECT_EQ(words, (std::vector<std::string>{"you", "are", "responsible", "for", "the", "coins", "bought"}));
  const auto& w = texts[0].words;
  EXPECT_GT(w[2].rect.y(), w[1].rect.y()) << "\"responsible\" starts a line of its own";
  EXPECT_LT(w[2].rect.x(), w[1].rect.x());
  for (const auto& word : w) EXPECT_TRUE(texts[0].rect.containsRect(word.rect));
}

// A link's boxes are where it is drawn: an inline link that wraps has a box
// a line, a block link its whole block; links resolve against the page.
TEST(WebDocumentTest, ALinksBoxesAreWhereItIsDrawn) {
  WebDocument page("<body style=\"margin:0\"><p style=\"width:90px;margin:0\">See <a href=\"terms.html\">the "
                   "terms of use</a></p><a href=\"/b\" style=\"display:block;height:100px;margin-top:10px\">B</a>"
                   "<a name=\"anchor\">no address</a></body>",
                   "http://page.invalid/dir/a.html", nullptr);
  page.layout({320, 480});
  const auto links = page.links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].url, "http://page.invalid/dir/terms.html");
  EXPECT_GE(links[0].rects.size(), 2u) << "a box on each line it takes";
  for (size_t i = 1; i < links[0].rects.size(); ++i) EXPECT_GT(links[0].rects[i].y(), links[0].rects[0].y());
  EXPECT_EQ(links[1].url, "http://page.invalid/b");
  const bool wholeBlock = std::any_of(links[1].rects.begin(), links[1].rects.end(),
                                      [](const Rect& r) { return r.width() >= 320 && r.height() >= 100; });
  EXPECT_TRUE(wholeBlock);
}

// A page asks for any size; the engine is held to bounds: cells spanning
// past HTML's bounds span as far as those, a font of a billion points
// leaves the page within the tallest, and thousands of nested elements are
// cut where the parser nests them too deep.
TEST(WebDocumentTest, APageIsHeldToBoundsWhateverItAsks) {
  const auto width = [](const std::string& span) {
    WebDocument page("<table style=\"border-spacing:0\"><tr><td " + span +
                         " style=\"padding:0\"></td></tr><tr><td style=\"padding:0\">a</td></tr></table>",
                     "http://page.invalid/", nullptr);
    return page.layout({320, 480});
  };
  EXPECT_EQ(width("colspan=\"4294967297\""), width("colspan=\"1000\""));
  EXPECT_EQ(width("colspan=\"  +99999999999999999999\""), width("colspan=\"1000\""));
  EXPECT_EQ(width("rowspan=\"99999999999\""), width("rowspan=\"65534\""));

  WebDocument huge("<div style=\"font-size:1000000000pt\">x</div><div style=\"height:1000000000pt\"></div>",
                   "http://page.invalid/", nullptr);
  const Size size = huge.layout({320, 480});
  EXPECT_LE(size.height, webwire::kTallestPage);
  EXPECT_EQ(size.width, 320);
  GraphicsContext context(Size{32, 32}, true, 1);
  huge.draw(context, Rect(0, 0, 32, 32));

  const auto ends = [](int levels) {
    std::string deep;
    for (int i = 0; i < levels; ++i) deep += "<div>";
    WebDocument page("<p>Shown</p>" + deep + "<p>End</p>", "http://page.invalid/", nullptr);
    page.layout({320, 480});
    std::vector<std::string> texts;
    for (const auto& t : page.texts()) texts.push_back(t.text);
    return texts;
  };
  EXPECT_EQ(ends(200), (std::vector<std::string>{"Shown", "End"}));
  EXPECT_EQ(ends(5000), (std::vector<std::string>{"Shown"}));
}

// Sheets that the engine would read without end, each cut in our code
// and the page drawn with the rules read before the cut: an @import
// cycle (a sheet importing itself, two importing each other, a page's own
// sheet importing one that imports itself), blocks nested without end,
// selectors of endless combinators, and sheets importing one another many
// times over.
class SheetsOfTheTest final : public WebDocument::Resources {
 public:
  explicit SheetsOfTheTest(std::map<std::string, std::string> sheets) : sheets_(std::move(sheets)) {}
  void fetchImage(const std::string&) override {}
  std::optional<std::string> styleSheet(const std::string& url) override {
    ++asked;
    auto it = sheets_.find(url);
    if (it == sheets_.end()) return std::nullopt;
    return it->second;
  }
  int asked = 0;

 private:
  std::map<std::string, std::string> sheets_;
};

std::string timesOver(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

TEST(WebDocumentTest, SheetsTheEngineWouldReadWithoutEndAreCutAndThePageDrawn) {
  const std::string red = "p { color: #c00000; font-size: 40px; margin: 0 }";
  const std::string base = "http://page.invalid/";
  struct Case {
    const char* what;
    std::string page;
    std::map<std::string, std::string> sheets;
    int mostAsked;  // imports the engine asks for at most
  } cases[] = {
      {"a sheet importing itself", "<link rel=stylesheet href=a.css><p>Shown</p>",
       {{base + "a.css", "@import 'a.css'; " + red}}, 2},
      {"two sheets importing each other", "<link rel=stylesheet href=a.css><p>Shown</p>",
       {{base + "a.css", "@import url(b.css); " + red}, {base + "b.css", "@import \"a.css\";"}}, 3},
      {"the page's own sheet importing a sheet that imports itself",
       "<style>@import 'a.css'; " + red + "</style><p>Shown</p>", {{base + "a.css", "@import 'a.css';"}}, 2},
      {"blocks nested fifty thousand deep in the page's sheet",
       "<style>" + red + timesOver("@media screen{", 50000) + "p{color:blue}" + timesOver("}", 50000) +
           "</style><p>Shown</p>",
       {}, 0},
      {"blocks nested fifty thousand deep in a linked sheet", "<link rel=stylesheet href=a.css><p>Shown</p>",
       {{base + "a.css", red + timesOver("@media screen{", 50000) + "p{color:blue}" + timesOver("}", 50000)}}, 1},
      {"a selector of a hundred thousand descendants",
       "<style>" + red + timesOver("p ", 100000) + "{color:blue}</style><p>Shown</p>", {}, 0},
      {"a selector of a hundred thousand children in a linked sheet", "<link rel=stylesheet href=a.css><p>Shown</p>",
       {{base + "a.css", red + timesOver("p>", 100000) + "p{color:blue}"}}, 1},
      {"sheets importing one another many times over", "<link rel=stylesheet href=s0.css><p>Shown</p>",
       [&] {
         std::map<std::string, std::string> lattice;
         for (int i = 0; i < 16; ++i) {
           const std::string next = "s" + std::to_string(i + 1) + ".css";
           lattice[base + "s" + std::to_string(i) + ".css"] =
               (i < 15 ? "@import '" + next + "'; @import '" + next + "'; " : std::string()) + red;
         }
         return lattice;
       }(),
       65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetsOfTheTest sheets(c.sheets);
    WebDocument page(c.page, base + "page.html", &sheets);
    page.layout({320, 480});
    std::vector<std::string> texts;
    for (const auto& t : page.texts()) texts.push_back(t.text);
    EXPECT_EQ(texts, std::vector<std::string>{"Shown"});
    EXPECT_LE(sheets.asked, c.mostAsked);
    // Drawn, in the rules read before the cut.
    GraphicsContext context(Size{320, 60}, true, 1);
    context.setFillColor(Color::whiteColor());
    context.fillRect(Rect(0, 0, 320, 60));
    page.draw(context, Rect(0, 0, 320, 60));
    const auto picture = context.makeImage();
    int redInk = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y) {
      for (int x = 0; x < picture->pixelWidth(); ++x) {
        const Color px = picture->pixelAt(x, y);
        if (px.red > 0.6 && px.green < 0.2 && px.blue < 0.2) ++redInk;
      }
    }
    EXPECT_GT(redInk, 100) << "the text is drawn in the sheet's colour";
  }
}

// ---- The page session ----

std::string openOf(const std::string& html, uint64_t sequence = 1) {
  webwire::Open open;
  open.sequence = sequence;
  open.url = "http://page.invalid/a.html";
  open.viewport = {320, 480};
  open.screen = {375, 667};
  open.scale = 2;
  open.visible = Rect(0, 0, 320, 480);
  open.sight = Rect(0, 0, 320, 960);
  open.bytes = html;
  return webwire::encode(open);
}

std::string resourcesOf(std::vector<webwire::Resource> items, uint64_t sequence) {
  webwire::Sheets sheets;
  sheets.sequence = sequence;
  sheets.sheets = std::move(items);
  return webwire::encode(sheets);
}

std::string pictureBytes(int w, int h) {
  GraphicsContext context(Size{static_cast<double>(w), static_cast<double>(h)}, true, 1);
  context.setFillColor(Color::fromBytes(250, 200, 30));
  context.fillRect(Rect(0, 0, w, h));
  const auto data = context.makeImage()->pngData();
  return std::string(data.begin(), data.end());
}

TEST(WebPageSessionTest, SheetsComeRoundByRoundBeforeTheFirstLayout) {
  WebPageSession session;
  ASSERT_TRUE(session.take(webwire::Kind::Open,
                           openOf("<link rel=\"stylesheet\" href=\"a.css\"><p style=\"margin:0\">styled</p>")));
  auto answers = session.answers();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(answers[0].kind, webwire::Kind::WantSheets);
  auto want = webwire::decodeWantSheets(answers[0].body);
  ASSERT_TRUE(want);
  EXPECT_EQ(want->urls, std::vector<std::string>{"http://page.invalid/a.css"});
  EXPECT_EQ(want->through, 1u);
  // The sheet imports another: asked for in a second round.
  ASSERT_TRUE(session.take(webwire::Kind::Sheets,
                           resourcesOf({{"http://page.invalid/a.css", true, "", "@import \"b.css\"; p { height: 900px }"}}, 2)));
  answers = session.answers();
  ASSERT_EQ(answers.size(), 1u);
  want = webwire::decodeWantSheets(answers[0].body);
  ASSERT_TRUE(want);
  EXPECT_EQ(want->urls, std::vector<std::string>{"http://page.invalid/b.css"});
  ASSERT_TRUE(session.take(webwire::Kind::Sheets, resourcesOf({{"http://page.invalid/b.css", false, "", ""}}, 3)));
  answers = session.answers();
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_EQ(answers[0].kind, webwire::Kind::Laid);
  const auto laid = webwire::decodeLaid(answers[0].body, webwire::viewsOf(answers[0].pixels));
  ASSERT_TRUE(laid);
  EXPECT_EQ(laid->through, 3u);
  EXPECT_EQ(laid->layout, 1u);
  EXPECT_GE(laid->size.height, 900) << "the first sheet's style is laid out";
  // Tiles of the part in sight, at the screen's scale, with the layout; of
  // the part around it right after.
  std::vector<webwire::TileKey> keys;
  for (const auto& tile : laid->tiles) keys.push_back(tile.key);
  EXPECT_EQ(keys, (std::vector<webwire::TileKey>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(laid->tiles[0].pixelWidth, 512);
  EXPECT_EQ(laid->tiles[1].pixelWidth, 128) << "the page's last 64 points";
  EXPECT_EQ(laid->scale, 2);
  ASSERT_EQ(answers[1].kind, webwire::Kind::Tiles);
  const auto around = webwire::decodeTiles(answers[1].body, webwire::viewsOf(answers[1].pixels));
  ASSERT_TRUE(around);
  EXPECT_EQ(around->layout, 1u);
  EXPECT_FALSE(around->tiles.empty());
  for (const auto& tile : around->tiles) EXPECT_GE(tile.key.row, 2);
}

// Tiles are drawn where they are sent from: each into shared memory of
// its own, every pixel painted (memory readied ahead holds nothing drawn,
// and may be larger than its tile), at the screen's scale.
TEST(WebPageSessionTest, TilesAreDrawnWholeIntoSharedMemory) {
  // One piece as large as a whole tile, one larger: both taken before
  // new memory is had.
  ASSERT_TRUE(webwire::readyPixels(1, 512 * 512));
  ASSERT_TRUE(webwire::readyPixels(1, 600 * 600));
  WebPageSession session;
  ASSERT_TRUE(session.take(webwire::Kind::Open,
                           openOf("<body style=\"margin:0\"><div style=\"background:#1020c0;width:100px;"
                                  "height:100px\"></div><div style=\"height:500px\"></div></body>")));
  const auto answers = session.answers();
  ASSERT_FALSE(answers.empty());
  ASSERT_EQ(answers[0].kind, webwire::Kind::Laid);
  const auto laid = webwire::decodeLaid(answers[0].body, webwire::viewsOf(answers[0].pixels));
  ASSERT_TRUE(laid);
  ASSERT_EQ(laid->tiles.size(), 4u);
  struct Case {
    size_t tile;
    int x, y;
    uint32_t pixel;  // premultiplied ARGB
  } cases[] = {
      {0, 10, 10, 0xff1020c0u},    // the box, 100 points square: 200 pixels
      {0, 199, 199, 0xff1020c0u},
      {0, 200, 200, 0xffffffffu},  // the page's white past it
      {0, 511, 511, 0xffffffffu},
      {1, 0, 0, 0xffffffffu},      // the second column: the page's last 64 points
      {1, 127, 511, 0xffffffffu},
      {3, 127, 511, 0xffffffffu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << c.tile << " at " << c.x << "," << c.y);
    const webwire::Tile& tile = laid->tiles[c.tile];
    ASSERT_LT(c.x, tile.pixelWidth);
    ASSERT_LT(c.y, tile.pixelHeight);
    EXPECT_EQ(tile.pixels.data.get()[static_cast<size_t>(c.y) * tile.pixelWidth + c.x], c.pixel);
  }
  EXPECT_EQ(laid->tiles[1].pixels.count, 128u * 512u);
  EXPECT_EQ(laid->tiles[3].pixels.count, 128u * 512u);
  for (const auto& pixels : answers[0].pixels) EXPECT_TRUE(pixels->seal()) << "sealed to be sent";
}

TEST(WebPageSessionTest, APicturesArrivalLaysThePageOutAgainOnceForAllThatCame) {
  WebPageSession session;
  ASSERT_TRUE(session.take(webwire::Kind::Open,
                           openOf("<body style=\"margin:0\"><img src=\"a.png\"><img src=\"b.png\"><img src=\"a.png\">"
                                  "<p>after</p></body>")));
  auto answers = session.answers();
  ASSERT_FALSE(answers.empty());
  auto laid = webwire::decodeLaid(answers[0].body, webwire::viewsOf(answers[0].pixels));
  ASSERT_TRUE(laid);
  EXPECT_EQ(laid->pictures, (std::vector<std::string>{"http://page.invalid/a.png", "http://page.invalid/b.png"}));
  const double before = laid->size.height;
  webwire::Pictures pictures;
  pictures.sequence = 2;
  pictures.pictures = {{"http://page.invalid/a.png", true, "", pictureBytes(40, 200)}};
  ASSERT_TRUE(session.take(webwire::Kind::Pictures, webwire::encode(pictures)));
  pictures.sequence = 3;
  pictures.pictures = {{"http://page.invalid/b.png", false, "", ""}};
  ASSERT_TRUE(session.take(webwire::Kind::Pictures, webwire::encode(pictures)));
  answers = session.answers();
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                          [](const WebPageSession::Answer& a) { return a.kind == webwire::Kind::Laid; }),
            1)
      << "one layout for both";
  laid = webwire::decodeLaid(answers[0].body, webwire::viewsOf(answers[0].pixels));
  ASSERT_TRUE(laid);
  EXPECT_EQ(laid->through, 3u);
  EXPECT_EQ(laid->layout, 2u);
  EXPECT_TRUE(laid->pictures.empty()) << "each picture is named once";
  EXPECT_GE(laid->size.height, before + 150) << "the picture's 200 points, less the empty picture's line";
  // Tiles asked for are drawn for the layout that is.
  webwire::Draw draw;
  draw.sequence = 4;
  draw.layout = 2;
  draw.visible = Rect(0, 0, 320, 480);
  draw.sight = Rect(0, 0, 320, 480);
  draw.tiles = {{0, 0}};
  ASSERT_TRUE(session.take(webwire::Kind::Draw, webwire::encode(draw)));
  answers = session.answers();
  ASSERT_EQ(answers.size(), 1u);
  const auto tiles = webwire::decodeTiles(answers[0].body, webwire::viewsOf(answers[0].pixels));
  ASSERT_TRUE(tiles);
  EXPECT_EQ(tiles->layout, 2u);
  ASSERT_EQ(tiles->tiles.size(), 1u);
  EXPECT_EQ(tiles->tiles[0].key, (webwire::TileKey{0, 0}));
}

TEST(WebPageSessionTest, RequestsThatCannotComeNowAreRefused) {
  {
    WebPageSession session;
    EXPECT_FALSE(session.take(webwire::Kind::Resize, webwire::encode(webwire::Resize{1, {320, 480}, Rect(), Rect()})))
        << "before the page";
  }
  {
    WebPageSession session;
    EXPECT_FALSE(session.take(webwire::Kind::Open, openOf("<p>x</p>").substr(1))) << "a body that does not read";
  }
  {
    WebPageSession session;
    ASSERT_TRUE(session.take(webwire::Kind::Open, openOf("<p>x</p>")));
    EXPECT_FALSE(session.take(webwire::Kind::Open, openOf("<p>y</p>", 2))) << "a second page";
  }
  {
    WebPageSession session;
    ASSERT_TRUE(session.take(webwire::Kind::Open, openOf("<p>x</p>")));
    EXPECT_FALSE(session.take(webwire::Kind::Sheets, resourcesOf({}, 2))) << "sheets it did not ask for";
    EXPECT_FALSE(session.take(webwire::Kind::Laid, "")) << "an answer's kind";
  }
}

}  // namespace
}  // namespace plat::ui
