// WebPageSession: the page process's work on the one page it is given. It
// takes in the application's requests (WebWire.h), reads the page's bytes
// in their character set, asks for the style sheets the page names before
// it lays the page out (and for those the sheets import, a few rounds at
// most), lays it out again as pictures and new viewports come, and gives
// the answers to send: the page's size, title, the pictures it names, its
// links and texts, and tiles of the part in sight drawn at the screen's
// scale. Requests taken in together are answered with one layout. One
// thread; no file, no network: every byte comes in a request.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/web/wire/WebChannel.h"
#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui {

class WebDocument;

class WebPageSession {
 public:
  struct Answer {
    webwire::Kind kind;
    std::string body;
    // A layout's and tiles' pixels, one a tile, each drawn in shared
    // memory of its own (sent beside the body, sealed).
    std::vector<std::shared_ptr<webwire::SharedPixels>> pixels;
  };

  WebPageSession();
  ~WebPageSession();
  WebPageSession(const WebPageSession&) = delete;
  WebPageSession& operator=(const WebPageSession&) = delete;

  // Takes in one request; false for one that does not read as its kind, or
  // that cannot come now (anything before the page, a second page): the
  // page process then ends.
  bool take(webwire::Kind kind, const std::string& body);
  // The answers to the requests taken in since the last call, in order,
  // each handed to `send` as soon as it is made (a layout's answer before
  // the tiles around its sight are drawn); a send that answers false ends
  // the answering.
  void answer(const std::function<bool(Answer)>& send);
  // The same, gathered.
  std::vector<Answer> answers();

 private:
  class Names;
  bool open(const webwire::Open& request);
  void build();
  // The tiles of `keys` drawn, each into shared memory of its own (its
  // pixels, in `pixels`, in the tiles' order).
  std::vector<webwire::Tile> drawn(const std::vector<webwire::TileKey>& keys,
                                   std::vector<std::shared_ptr<webwire::SharedPixels>>* pixels);

  std::unique_ptr<Names> names_;
  std::unique_ptr<WebDocument> document_;
  bool opened_ = false;
  std::string url_;
  std::string html_;
  Size viewport_;
  Size screen_;
  double scale_ = 1;
  Rect visible_;
  Rect sight_;
  uint64_t through_ = 0;
  uint32_t layout_ = 0;
  // Sheets had (their texts) and the rounds of asking for them.
  std::map<std::string, std::string> sheets_;
  int sheetRounds_ = 0;
  bool waitingForSheets_ = false;
  bool sheetsToAsk_ = false;
  bool dirty_ = false;
  // Pictures already told to the application.
  std::set<std::string> told_;
  std::vector<std::vector<webwire::TileKey>> draws_;
};

}  // namespace plat::ui
