// Fuzz target: a web page's HTML as a server sends it, read, laid out for a
// phone's width, given a picture for every address it names, laid out again,
// drawn into a small bitmap (at its top and scrolled down) and tapped. The
// page's size stays finite and at least the view's width; each picture is
// asked for once, by an address resolved to a scheme; a tapped link is an
// address. Every address the page names (and each of its sheets) is also read
// as a file address: a path it gives is absolute and holds no NUL.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/web/WebDocument.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
void checkFilePath(const std::string& url) {
  if (const auto path = plat::ui::WebDocument::filePath(url)) {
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ui = plat::ui;
  const std::string html(reinterpret_cast<const char*>(data), size);
  Recorder resources;
  ui::WebDocument page(html, "http://page.invalid/advert/page.html?from=chat", &resources);
  const ui::Size viewport{320, 480};
  ui::Size laid = page.layout(viewport);
  FUZZ_CHECK(std::isfinite(laid.width) && std::isfinite(laid.height));
  FUZZ_CHECK(laid.width >= viewport.width && laid.height >= 0);
  const std::set<std::string> distinct(resources.asked.begin(), resources.asked.end());
  FUZZ_CHECK(distinct.size() == resources.asked.size());
  auto picture = std::make_shared<ui::Image>(6, 4, 1);
  for (const std::string& url : resources.asked) {
    FUZZ_CHECK(url.find(':') != std::string::npos);
    checkFilePath(url);
    page.setImage(url, picture);
  }
  laid = page.layout(viewport);
  FUZZ_CHECK(std::isfinite(laid.width) && std::isfinite(laid.height) && laid.width >= viewport.width);
  ui::GraphicsContext context(ui::Size{160, 120}, false, 1);
  page.draw(context, ui::Rect(0, 0, 160, 120));
  page.draw(context, ui::Rect(0, std::min(laid.height, 1000.0), 160, 120));
  for (const ui::Point at : {ui::Point{10, 10}, ui::Point{100, 40}, ui::Point{20, 200}}) {
    if (const auto link = page.tap(at)) {
      FUZZ_CHECK(!link->empty());
      checkFilePath(*link);
    }
  }
  return 0;
}
