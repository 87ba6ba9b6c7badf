// One redraw of a full whiteboard: strokes at the 2,400-point cap, drawn by
// the drawing view (history walk, per-point scaling, colour lookup, its own
// layer) against its floor measured in the same run: the same polylines
// stroked straight through the graphics context without the view. Prints
// the time per redraw of each and their ratio.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/WBDrawView.h"
#include "bench/BenchTiming.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

int main(int argc, char** argv) {
  benchtiming::printFloor("the same polylines stroked straight through the graphics context, without the view");
  namespace ui = plat::ui;
  plat::ScopedTestHome home;
  plat::MainLoop::main().bindToCurrentThread();
  int strokes = argc > 1 ? std::atoi(argv[1]) : 12;
  if (strokes <= 0 || strokes > 200) strokes = 12;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  auto view = WBDrawView::create(ui::Rect(0, 0, 375, 667));
  const int w = WBDrawView::screenWidth();
  const int h = WBDrawView::screenHeight();
  std::vector<std::vector<ui::Point>> lines;
  for (int s = 0; s < strokes; ++s) {
    auto p = std::make_unique<ActionPencil>();
    p->colorIndex = s % 16;
    p->width = 4 + s % 10;
    p->canvasWidth = static_cast<int16_t>(w);
    p->canvasHeight = static_cast<int16_t>(h);
    std::vector<ui::Point> line;
    for (int i = 0; i < kWBMaxPoints; ++i) {
      const auto x = static_cast<int16_t>((i * 7 + s * 31) % w);
      const auto y = static_cast<int16_t>((i * 3 + s * 53) % h);
      p->addPoint(x, y);
      line.push_back({static_cast<double>(x), static_cast<double>(y)});
    }
    p->drawnCount = p->count();
    view->addActions(std::move(p));
    lines.push_back(std::move(line));
  }
  ui::GraphicsContext context(ui::Size{static_cast<double>(w), static_cast<double>(h)}, false, 1);
  const std::vector<double> best = benchtiming::bestMicros(
      rounds, 2,
      {[&] { view->drawRect(context, view->bounds()); },
       [&] {
         context.saveState();
         context.setBlendMode(ui::BlendMode::Copy);
         context.setLineCap(ui::LineCap::Round);
         context.setLineJoin(ui::LineJoin::Round);
         for (size_t s = 0; s < lines.size(); ++s) {
           context.beginPath();
           context.moveTo(lines[s][0]);
           for (size_t i = 1; i < lines[s].size(); ++i) context.lineTo(lines[s][i]);
           context.setStrokeColor(WBColorForIndex(static_cast<int32_t>(s % 16)).value_or(ui::Color::blackColor()));
           context.setLineWidth(4 + static_cast<double>(s % 10));
           context.strokePath();
         }
         context.restoreState();
       }});
  std::printf("strokes %d of %d points\n", strokes, kWBMaxPoints);
  std::printf("redraw %10.1f us  floor %10.1f us  ratio %6.2f\n", best[0], best[1], best[1] > 0 ? best[0] / best[1] : 0.0);
  view->close();
  return 0;
}
