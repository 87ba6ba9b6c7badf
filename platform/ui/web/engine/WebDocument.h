// WebDocument: one page, read from its HTML, laid out for a width and
// drawn. litehtml parses the HTML (gumbo underneath) and lays the boxes
// out with CSS; it measures and draws through the container of
// WebDocument.cpp, which sets text with the interface layer's text engine
// and draws with GraphicsContext (cairo). No script runs: there is no
// script engine, a page's scripts are parsed and left alone.
//
// The pictures and style sheets a page names are asked of its Resources
// with their addresses resolved against the page's; pictures come later
// (setImage) and the owner lays the page out again for their sizes.
//
// The engine is run by the page process only (platform/ui/web/renderer),
// its tests, its fuzz target and the web bench's floor: what a page costs
// is chosen by its server, so it is never run in the application's own
// process. One thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/web/wire/WebWire.h"

namespace plat::ui {

class GraphicsContext;
class Image;

// The device a page's media queries ask about.
struct WebMedia {
  Size screen{375, 667};
  double scale = 2;
  static WebMedia ofMainScreen();
};

class WebDocument {
 public:
  using Media = WebMedia;

  // Where the pictures and style sheets of a page come from.
  class Resources {
   public:
    virtual ~Resources() = default;
    // A picture the page names, once per address: the owner answers with
    // setImage, later (never from inside this call).
    virtual void fetchImage(const std::string& url) = 0;
    // The text of a style sheet the page links or imports, when at hand.
    virtual std::optional<std::string> styleSheet(const std::string& url) = 0;
  };

  // The page's HTML as UTF-8, the page's address (relative addresses of
  // the page start from it, or from its <base>); `resources` may be null
  // (nothing fetched) and outlives the document.
  WebDocument(const std::string& html, const std::string& url, Resources* resources, Media media = Media());
  ~WebDocument();
  WebDocument(const WebDocument&) = delete;
  WebDocument& operator=(const WebDocument&) = delete;

  // Lays the page out for a viewport of `viewport` points (CSS pixels are
  // points) and answers the page's size: at least the viewport's width,
  // its content's height, within webwire::kWidestPage and kTallestPage.
  Size layout(Size viewport);
  Size size() const { return size_; }
  // Draws the part of the page within `clip` (page coordinates) with the
  // page's top left at the context's origin.
  void draw(GraphicsContext& context, const Rect& clip);

  // The picture fetched for `url` (null: it could not be had); the page
  // takes its size at its next layout.
  void setImage(const std::string& url, std::shared_ptr<const Image> image);

  // The texts the page draws, block by block in the page's order: each
  // outermost shown element that holds words of its own (a heading, a
  // paragraph, a list item) with what lies inline in it, white space read
  // as one space (also the space a wrapped line leaves undrawn), where its
  // words are drawn (page coordinates) and each word's place. Within
  // webwire::kMostTextBytes and kMostWords.
  using Text = webwire::Block;
  std::vector<Text> texts() const;

  // The page's links (an element "a" with an address), in the page's
  // order: the address resolved against the page's, and the boxes it is
  // drawn in (page coordinates). Within webwire::kMostLinks and
  // kMostLinkRects.
  using Link = webwire::Link;
  std::vector<Link> links() const;

  // The page's <title>.
  const std::string& title() const;
  // The page's address as relative addresses resolve against it.
  const std::string& baseURL() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Size viewport_;
  Size size_;
};

}  // namespace plat::ui
