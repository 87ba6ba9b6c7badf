/*
 * Keeps one text at a time and paints it as a dark rounded bar with white bold words. Showing a
 * text stores it and starts a main-loop timer that empties it again; drawing paints nothing while
 * the text is empty. Both changes call the listener last, so a redraw made from it finds the new
 * state.
 */
#include "tools/host/HostBanner.h"

#include <algorithm>

#include "platform/MainLoop.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

namespace host {

namespace {
namespace hostbanner {
constexpr double kCornerRadius = 13;
constexpr double kTextInset = 16;
constexpr double kFontSize = 15;
}  // namespace hostbanner
}  // namespace

HostBanner& HostBanner::shared() {
  static HostBanner banner;
  return banner;
}

void HostBanner::show(const std::string& text) {
  // Without this, the previous text's timer would clear the new one early.
  if (timer_) plat::MainLoop::main().cancel(timer_);
  text_ = text;
  timer_ = plat::MainLoop::main().postDelayed(plat::seconds(kSeconds), [this] {
    // This timer has fired, so the next show must not cancel its id.
    timer_ = 0;
    text_.clear();
    if (changed_) changed_();
  });
  if (changed_) changed_();
}

plat::ui::Rect HostBanner::frameOn(double width) {
  // A width of 320 gives a bar 304 wide; below 16 it stays at zero, not negative.
  return plat::ui::Rect(kMargin, kTop, std::max(0.0, width - 2 * kMargin), kHeight);
}

void HostBanner::drawOver(plat::ui::GraphicsContext& context, plat::ui::Size size) const {
  namespace hb = hostbanner;
  namespace ui = plat::ui;
  if (text_.empty()) return;
  const ui::Rect frame = frameOn(size.width);
  context.saveState();
  context.fill(ui::BezierPath::pathWithRoundedRect(frame, hb::kCornerRadius), ui::Color::rgba(0.13, 0.14, 0.16));
  const ui::Font font = ui::Font::boldSystemFontOfSize(hb::kFontSize);
  // For that 304 bar, 272 points are left for the words.
  const double width = frame.width() - 2 * hb::kTextInset;
  const ui::Size measured = ui::measureText(text_, font, {width, frame.height()}, 0, 1);
  ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = ui::Color::whiteColor();
  ui::ParagraphStyle paragraph;
  paragraph.lineBreakMode = ui::LineBreakMode::TruncatingTail;
  attributes.paragraphStyle = paragraph;
  context.drawText(text_,
                   ui::Rect(frame.minX() + hb::kTextInset, frame.minY() + (frame.height() - measured.height) / 2, width,
                            measured.height),
                   attributes);
  context.restoreState();
}

// Drops the listener without calling it.
void HostBanner::resetForTesting() {
  if (timer_) plat::MainLoop::main().cancel(timer_);
  timer_ = 0;
  text_.clear();
  changed_ = nullptr;
}

}  // namespace host
