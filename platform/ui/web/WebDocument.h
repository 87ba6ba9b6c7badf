// WebDocument: one page of the web view, read from its HTML, laid out for a
// width and drawn. litehtml parses the HTML (gumbo underneath) and lays
// the boxes out with CSS; it measures and draws through the container of
// WebDocument.cpp, which sets text with the interface layer's text engine
// and draws with GraphicsContext (cairo). No script runs: there is no
// script engine, a page's scripts are parsed and left alone.
//
// The pictures and style sheets a page names are asked of its Resources
// with their addresses resolved against the page's; pictures come later
// (setImage) and the owner lays the page out again for their sizes. Internal to
// platform/ui/web and its tests. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace plat::ui {

class GraphicsContext;
class Image;

class WebDocument {
 public:
  // Where the pictures and style sheets of a page come from.
  class Resources {
   public:
    virtual ~Resources() = default;
    // A picture the page names, once per address: the owner answers with
    // setImage, on a later turn (never from inside this call).
    virtual void fetchImage(const std::string& url) = 0;
    // The text of a style sheet the page links or imports, when at hand.
    virtual std::optional<std::string> styleSheet(const std::string& url) = 0;
  };

  // The page's HTML as UTF-8, the page's address (relative addresses of
  // the page start from it, or from its <base>); `resources` may be null
  // (nothing fetched) and outlives the document.
  WebDocument(const std::string& html, const std::string& url, Resources* resources);
  ~WebDocument();
  WebDocument(const WebDocument&) = delete;
  WebDocument& operator=(const WebDocument&) = delete;

  // Lays the page out for a viewport of `viewport` points (CSS pixels are
  // points) and answers the page's size: at least the viewport's width,
  // its content's height.
  Size layout(Size viewport);
  Size size() const { return size_; }
  // Draws the part of the page within `clip` (page coordinates) with the
  // page's top left at the context's origin.
  void draw(GraphicsContext& context, const Rect& clip);
  // A tap at `point` (page coordinates): the resolved address of the link
  // it falls on, if any.
  std::optional<std::string> tap(Point point);

  // The picture fetched for `url` (null: it could not be had); the page
  // takes its size at its next layout.
  void setImage(const std::string& url, std::shared_ptr<const Image> image);

  // Where the page draws `text` (page coordinates): the box of the
  // innermost shown element whose text holds it, white space read as one
  // space; none when the page does not show it.
  std::optional<Rect> rectOfText(const std::string& text) const;

  // The texts the page draws, block by block in the page's order: each
  // outermost shown element that holds words of its own (a heading, a
  // paragraph, a list item) with what lies inline in it, white space read
  // as one space, and where its words are drawn (page coordinates).
  struct Text {
    std::string text;
    Rect rect;
  };
  std::vector<Text> texts() const;

  // The page's <title>.
  const std::string& title() const;
  // The page's address as relative addresses resolve against it.
  const std::string& baseURL() const;

  // `reference` resolved against the absolute address `base`.
  static std::string resolve(const std::string& base, const std::string& reference);
  // The path of the device's file that a file:// address names: the
  // address's path with its escapes undone (its query and fragment are no
  // part of it). None for another scheme, another host than the device's
  // own (empty or "localhost"), a path that is not absolute, or one with a
  // broken escape or a NUL.
  static std::optional<std::string> filePath(const std::string& url);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Size viewport_;
  Size size_;
};

}  // namespace plat::ui
