// Fuzz target: a web page's HTML as a server sends it, read by the page
// process's engine, laid out for a phone's width, given a picture for
// every address it names, laid out again and drawn into a small bitmap (at
// its top and scrolled down). The page's size stays finite, at least the
// view's width and within the largest page; each picture is asked for once,
// by an address resolved to a scheme; a link's address has a scheme and
// boxes of finite size; every block's words lie within its text. Every
// address the page names (and each of its sheets) is also read as a file
// address: a path it gives is absolute and holds no NUL. The hosts the
// application reads the page's text to name are lower case, of a host's
// bytes, each once, within their bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/web/engine/WebDocument.h"
#include "platform/ui/web/wire/WebAddress.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
void checkFilePath(const std::string& url) {
  if (const auto path = plat::ui::webaddress::filePath(url)) {
    FUZZ_CHECK(!path->empty() && path->front() == '/' && path->find('\0') == std::string::npos);
  }
}

class Recorder : public plat::ui::WebDocument::Resources {
 public:
  std::vector<std::string> asked;
  void fetchImage(const std::string& url) override { asked.push_back(url); }
  std::optional<std::string> styleSheet(const std::string& url) override {
    checkFilePath(url);
    // One sheet of the server's, to read the page's imports through.
    if (url == "http://page.invalid/site.css") return std::string("p { color: #336; margin: 4px }");
    return std::nullopt;
  }
};

void checkLaidOut(const plat::ui::Size& laid, const plat::ui::Size& viewport) {
  FUZZ_CHECK(std::isfinite(laid.width) && std::isfinite(laid.height));
  FUZZ_CHECK(laid.width >= viewport.width && laid.height >= 0);
  FUZZ_CHECK(laid.width <= plat::ui::webwire::kWidestPage && laid.height <= plat::ui::webwire::kTallestPage);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ui = plat::ui;
  const std::string html(reinterpret_cast<const char*>(data), size);
  std::set<std::string> hosts;
  plat::ui::webaddress::addNamedHosts(html, &hosts, 64);
  FUZZ_CHECK(hosts.size() <= 64);
  for (const std::string& host : hosts) {
    FUZZ_CHECK(!host.empty() && host == plat::text::lowercaseAscii(host) && host.find('/') == std::string::npos);
  }
  Recorder resources;
  ui::WebDocument page(html, "http://page.invalid/advert/page.html?from=chat", &resources);
  const ui::Size viewport{320, 480};
  checkLaidOut(page.layout(viewport), viewport);
  const std::set<std::string> distinct(resources.asked.begin(), resources.asked.end());
  FUZZ_CHECK(distinct.size() == resources.asked.size());
  auto picture = std::make_shared<ui::Image>(6, 4, 1);
  for (const std::string& url : resources.asked) {
    FUZZ_CHECK(url.find(':') != std::string::npos);
    checkFilePath(url);
    page.setImage(url, picture);
  }
  const ui::Size laid = page.layout(viewport);
  checkLaidOut(laid, viewport);
  ui::GraphicsContext context(ui::Size{160, 120}, false, 1);
  page.draw(context, ui::Rect(0, 0, 160, 120));
  page.draw(context, ui::Rect(0, std::min(laid.height, 1000.0), 160, 120));
  for (const ui::WebDocument::Link& link : page.links()) {
    FUZZ_CHECK(!link.url.empty() && !link.rects.empty());
    checkFilePath(link.url);
    for (const ui::Rect& r : link.rects) FUZZ_CHECK(std::isfinite(r.width()) && std::isfinite(r.height()));
  }
  for (const ui::WebDocument::Text& text : page.texts()) {
    FUZZ_CHECK(!text.text.empty() && text.text.front() != ' ' && text.text.back() != ' ');
    for (const auto& word : text.words) {
      FUZZ_CHECK(word.length > 0 && word.start + word.length <= text.text.size());
      FUZZ_CHECK(text.text.find(' ', word.start) >= word.start + word.length);
    }
  }
  return 0;
}
