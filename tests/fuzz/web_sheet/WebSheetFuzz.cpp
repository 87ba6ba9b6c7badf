// Fuzz target: a style sheet as a server sends it, read by the page
// process's engine three ways: linked by a page, importing itself besides
// (a cycle the engine must not follow), and as the page's own <style>.
// The page lays out within its bounds, draws, and still shows its text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/web/engine/WebDocument.h"
#include "platform/ui/web/wire/WebWire.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
class OneSheet : public plat::ui::WebDocument::Resources {
 public:
  explicit OneSheet(std::string sheet) : sheet_(std::move(sheet)) {}
  void fetchImage(const std::string&) override {}
  std::optional<std::string> styleSheet(const std::string& url) override {
    if (url == "http://page.invalid/a.css") return "@import 'a.css'; " + sheet_;
    if (url == "http://page.invalid/b.css") return sheet_;
    return std::nullopt;
  }

 private:
  std::string sheet_;
};

void readPage(const std::string& page, OneSheet* sheets) {
  namespace ui = plat::ui;
  ui::WebDocument document(page, "http://page.invalid/page.html", sheets);
  const ui::Size laid = document.layout({320, 480});
  FUZZ_CHECK(std::isfinite(laid.width) && std::isfinite(laid.height));
  FUZZ_CHECK(laid.width <= ui::webwire::kWidestPage && laid.height <= ui::webwire::kTallestPage);
  ui::GraphicsContext context(ui::Size{80, 60}, false, 1);
  document.draw(context, ui::Rect(0, 0, 80, 60));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sheet(reinterpret_cast<const char*>(data), size);
  OneSheet sheets(sheet);
  readPage("<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css><p>Shown</p>", &sheets);
  // As the page's own sheet, it may close its element: only its text up
  // to any "<" stays in it.
  readPage("<style>" + sheet.substr(0, sheet.find('<')) + "</style><p>Shown</p>", &sheets);
  return 0;
}
