#include "tools/host/HostSight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include <json/value.h>

#include "app/core/TipsUtil.h"
#include "platform/Json.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageViewLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/DialogView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"

namespace host {

namespace {
namespace hostsight {

namespace ui = plat::ui;

// A view as it is drawn: where it shows in the window (cut by the views
// around it that clip), whether it hides what lies under it, the end of
// its subtree in the drawing order and the window's child that holds it.
struct Drawn {
  ui::View* view = nullptr;
  ui::Rect shown;
  ui::Rect clip;  // what the views around it let through
  bool opaque = false;
  size_t end = 0;
  size_t layer = 0;
};

constexpr double kFar = 1e7;
const ui::Rect kEverywhere(-kFar, -kFar, 2 * kFar, 2 * kFar);
// Two pixels whose channels differ by no more than this look alike (of
// 255): a grey a tenth darker than white still reads on white.
constexpr int kAlike = 24;
// A region stands out when this share of its pixels (and at least two)
// differ from its commonest colour.
constexpr double kStandingOutShare = 0.004;
// A see-through view at least this opaque laid over a text shades it.
constexpr double kShade = 0.2;
// A text with this many points of a picture's opaque pixels drawn over it
// lies under the picture.
constexpr int kUnderPoints = 3;
// The band along a row's top and bottom edges where its separator lies.
constexpr double kSeparatorRoom = 2;
// How long a short message of this application stays when it does not
// say: its text overlays stay 2 s, its banners about 1.6 s.
constexpr double kMessageSeconds = 3;

// Whether a picture hides what lies under it: all but a sliver of its
// pixels opaque (a blurred backdrop fades at its very edges only),
// remembered by picture while it lives.
bool opaquePicture(const ui::Image::Ptr& image) {
  struct Known {
    std::weak_ptr<const ui::Image> image;
    bool opaque;
  };
  static std::map<const ui::Image*, Known> known;
  auto it = known.find(image.get());
  if (it != known.end() && it->second.image.lock() == image) return it->second.opaque;
  if (known.size() > 512) {
    for (auto k = known.begin(); k != known.end();) k = k->second.image.expired() ? known.erase(k) : std::next(k);
  }
  const auto& px = image->pixels();
  const size_t clear = static_cast<size_t>(
      std::count_if(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) < 250; }));
  const bool opaque = !px.empty() && clear <= px.size() / 50;
  known[image.get()] = {image, opaque};
  return opaque;
}

bool hidesWhatIsUnder(const ui::View& view, double alpha) {
  if (alpha < 0.999) return false;
  if (view.backgroundColor().alpha >= 0.999) return true;
  // A picture without transparency that fills its view.
  if (auto* picture = dynamic_cast<const ui::ImageView*>(&view)) {
    const auto& image = picture->image();
    const ui::ContentMode mode = view.contentMode();
    return image && (mode == ui::ContentMode::ScaleToFill || mode == ui::ContentMode::ScaleAspectFill) &&
           (!image->hasAlpha() || opaquePicture(image));
  }
  return false;
}

void walk(ui::View& view, const ui::Rect& clip, double alpha, size_t layer, std::vector<Drawn>* out) {
  if (view.isHidden() || view.alpha() <= 0) return;
  const double shownAlpha = alpha * view.alpha();
  const ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
  const size_t at = out->size();
  out->push_back({&view, frame.intersection(clip), clip, hidesWhatIsUnder(view, shownAlpha), 0, layer});
  const ui::Rect inside = view.clipsToBounds() ? clip.intersection(frame) : clip;
  for (const auto& sub : view.subviews()) walk(*sub, inside, shownAlpha, layer, out);
  (*out)[at].end = out->size();
}

// The opaque views of the same layer drawn after the one at `at` (not
// inside it) that meet `part`.
std::vector<const Drawn*> coversOf(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& part) {
  std::vector<const Drawn*> covers;
  for (size_t j = drawn[at].end; j < drawn.size(); ++j) {
    if (drawn[j].opaque && drawn[j].shown.intersects(part)) covers.push_back(&drawn[j]);
  }
  return covers;
}

// The share of `part` under the opaque views drawn after the one at `at`
// (of its own layer only, with `ownLayer`), on a grid of points across it.
double shareUnder(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& part, bool ownLayer) {
  std::vector<const Drawn*> covers;
  for (const Drawn* d : coversOf(drawn, at, part)) {
    if (d->shown.containsRect(part) && (!ownLayer || d->layer == drawn[at].layer)) return 1;
    if (!ownLayer || d->layer == drawn[at].layer) covers.push_back(d);
  }
  if (covers.empty()) return 0;
  constexpr int kSteps = 12;
  int under = 0;
  for (int i = 0; i < kSteps; ++i) {
    for (int j = 0; j < kSteps; ++j) {
      const ui::Point p{part.x() + part.width() * (i + 0.5) / kSteps, part.y() + part.height() * (j + 0.5) / kSteps};
      for (const Drawn* d : covers) {
        if (d->shown.contains(p)) {
          ++under;
          break;
        }
      }
    }
  }
  return static_cast<double>(under) / (kSteps * kSteps);
}

// Whether opaque views drawn after the one at `at` cover `part` whole
// (together: a bar and the header beside it).
bool covered(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& part) {
  return shareUnder(drawn, at, part, false) >= 1;
}

double coveredShare(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& part) {
  return shareUnder(drawn, at, part, true);
}

// Whether scrolling can bring the view out from under what covers it: a
// scrolling view around it was moved from its top, or it lies in the lower
// half of one whose content runs past its bottom.
bool scrolledAway(const ui::View& view, const ui::Rect& inWindow) {
  for (const ui::View* v = view.superview(); v; v = v->superview()) {
    auto* scroller = dynamic_cast<const ui::ScrollView*>(v);
    if (!scroller) continue;
    const ui::Point offset = scroller->contentOffset();
    const ui::EdgeInsets inset = scroller->contentInset();
    if (offset.y > -inset.top + 1 || offset.x > -inset.left + 1) return true;
    const ui::Rect shown = scroller->convertRectToView(scroller->bounds(), nullptr);
    const bool runsPast =
        scroller->contentSize().height + inset.top + inset.bottom > scroller->bounds().height() + 1;
    if (runsPast && inWindow.midY() > shown.midY()) return true;
  }
  return false;
}

// How much of a text drawn at `full` (window points) the views around
// `view` that clip cut away, itself included: a scrolling view cuts only
// along an axis it does not scroll (scrolling brings the rest out along
// the other). The share cut (0 to 1) and the innermost view that cuts.
struct Cut {
  double share = 0;
  const ui::View* by = nullptr;
};
Cut cutOf(const ui::View& view, const ui::Rect& full) {
  Cut cut;
  const double area = full.width() * full.height();
  if (area <= 0) return cut;
  ui::Rect kept = full;
  for (const ui::View* v = &view; v && !kept.isEmpty(); v = v->superview()) {
    if (!v->clipsToBounds()) continue;
    ui::Rect edge = v->convertRectToView(v->bounds(), nullptr);
    if (auto* scroller = dynamic_cast<const ui::ScrollView*>(v)) {
      const ui::EdgeInsets inset = scroller->contentInset();
      const ui::Size content = scroller->contentSize();
      const ui::Size size = scroller->bounds().size;
      if (content.width + inset.left + inset.right > size.width + 1) {
        edge = ui::Rect(-kFar, edge.y(), 2 * kFar, edge.height());
      }
      if (content.height + inset.top + inset.bottom > size.height + 1) {
        edge = ui::Rect(edge.x(), -kFar, edge.width(), 2 * kFar);
      }
    }
    const ui::Rect next = kept.intersection(edge);
    const double before = kept.width() * kept.height();
    const double after = next.isEmpty() ? 0 : next.width() * next.height();
    if (!cut.by && after < before - 1e-6) cut.by = v;
    kept = next;
  }
  const double shown = kept.isEmpty() ? 0 : kept.width() * kept.height();
  cut.share = std::clamp(1 - shown / area, 0.0, 1.0);
  if (cut.share <= 0) cut.by = nullptr;
  return cut;
}

// The window's pixels over black (what a screen shows where nothing is
// drawn): premultiplied components are that already.
struct Pixels {
  ui::Image::Ptr image;
  double scale = 1;

  // The region in bitmap pixels, within the bitmap.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    double area() const { return empty() ? 0 : static_cast<double>(x1 - x0) * (y1 - y0); }
  };
  Box boxOf(const ui::Rect& region) const {
    const int w = image->pixelWidth();
    const int h = image->pixelHeight();
    return {std::clamp(static_cast<int>(std::floor(region.x() * scale)), 0, w),
            std::clamp(static_cast<int>(std::floor(region.y() * scale)), 0, h),
            std::clamp(static_cast<int>(std::ceil(region.maxX() * scale)), 0, w),
            std::clamp(static_cast<int>(std::ceil(region.maxY() * scale)), 0, h)};
  }

  static std::array<int, 3> channels(uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
  }
  static bool alike(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::abs(a[0] - b[0]) <= kAlike && std::abs(a[1] - b[1]) <= kAlike && std::abs(a[2] - b[2]) <= kAlike;
  }

  // The commonest colour of the box of `picture`: the mean of the pixels
  // of the commonest 16-step bin.
  static std::array<int, 3> commonest(const ui::Image& picture, const Box& box) {
    const int w = picture.pixelWidth();
    const auto& px = picture.pixels();
    const auto bin = [](uint32_t p) { return ((p >> 12) & 0xf00) | ((p >> 8) & 0xf0) | ((p >> 4) & 0xf); };
    std::array<uint32_t, 4096> bins{};
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) ++bins[bin(px[static_cast<size_t>(y) * w + x])];
    }
    const uint32_t mode = static_cast<uint32_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    std::array<uint64_t, 3> sum{};
    uint64_t n = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        const uint32_t p = px[static_cast<size_t>(y) * w + x];
        if (bin(p) != mode) continue;
        const auto c = channels(p);
        for (int k = 0; k < 3; ++k) sum[k] += static_cast<uint64_t>(c[k]);
        ++n;
      }
    }
    if (n == 0) return {0, 0, 0};
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
  }

  // Whether some of the region's pixels differ from its commonest colour.
  bool standsOut(const ui::Rect& region) const {
    if (!image) return true;
    const Box box = boxOf(region);
    if (box.empty()) return false;
    const auto mode = commonest(*image, box);
    const int w = image->pixelWidth();
    size_t differ = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        if (!alike(channels(image->pixels()[static_cast<size_t>(y) * w + x]), mode)) ++differ;
      }
    }
    return differ >= 2 && differ >= box.area() * kStandingOutShare;
  }

  static int distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  }

  // Whether the view shows in the region as a mark of its own: drawn again
  // without it, the window shows less there that stands out from the
  // region's ground (a white chevron on a white ground that only cuts into
  // a black letter beside it is no chevron a person sees).
  bool drawnBy(ui::Window& window, ui::View& view, const ui::Rect& region) const {
    if (!image) return true;
    view.setHidden(true);
    const ui::Image::Ptr without = ui::snapshotImage(window, scale);
    view.setHidden(false);
    if (!without || without->pixelWidth() != image->pixelWidth() || without->pixelHeight() != image->pixelHeight()) {
      return true;
    }
    const Box box = boxOf(region);
    if (box.empty()) return false;
    const auto ground = commonest(*without, box);
    const int w = image->pixelWidth();
    size_t marked = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        const size_t at = static_cast<size_t>(y) * w + x;
        const int with = distance(channels(image->pixels()[at]), ground);
        if (with > kAlike && with > distance(channels(without->pixels()[at]), ground) + kAlike) ++marked;
      }
    }
    return marked >= 2 && marked >= box.area() * kStandingOutShare;
  }
};

// The largest difference of neighbouring pixels along x (`alongX`) or y,
// any channel, on up to 64 rows (or columns) spread over the picture.
int detailAlong(const ui::Image& image, bool alongX) {
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  const auto& px = image.pixels();
  const int lines = alongX ? h : w;
  const int length = alongX ? w : h;
  const int step = std::max(1, lines / 64);
  int most = 0;
  for (int line = 0; line < lines; line += step) {
    for (int i = 1; i < length; ++i) {
      const size_t a = alongX ? static_cast<size_t>(line) * w + (i - 1) : static_cast<size_t>(i - 1) * w + line;
      const size_t b = alongX ? static_cast<size_t>(line) * w + i : static_cast<size_t>(i) * w + line;
      for (int shift : {0, 8, 16, 24}) {
        most = std::max(most, std::abs(static_cast<int>((px[a] >> shift) & 0xff) -
                                       static_cast<int>((px[b] >> shift) & 0xff)));
      }
    }
  }
  return most;
}

// detailAlong on both axes, remembered by picture while it lives.
std::pair<int, int> detailOf(const ui::Image::Ptr& image) {
  struct Known {
    std::weak_ptr<const ui::Image> image;
    std::pair<int, int> detail;
  };
  static std::map<const ui::Image*, Known> known;
  auto it = known.find(image.get());
  if (it != known.end() && it->second.image.lock() == image) return it->second.detail;
  if (known.size() > 512) {
    for (auto k = known.begin(); k != known.end();) k = k->second.image.expired() ? known.erase(k) : std::next(k);
  }
  const std::pair<int, int> found{detailAlong(*image, true), detailAlong(*image, false)};
  known[image.get()] = {image, found};
  return found;
}

bool sideways(ui::ImageOrientation o) {
  return o == ui::ImageOrientation::Left || o == ui::ImageOrientation::Right ||
         o == ui::ImageOrientation::LeftMirrored || o == ui::ImageOrientation::RightMirrored;
}

// How the picture is drawn into `target` (window points) on a screen of
// `screenScale`.
void measureDrawing(const ui::Image::Ptr& image, const ui::Rect& target, double screenScale, SeenPicture* out) {
  const ui::Size points = image->size();
  out->pixels = {points.width * image->scale(), points.height * image->scale()};
  out->resizable = image->isResizable();
  if (out->pixels.width <= 0 || out->pixels.height <= 0) return;
  out->scale = {target.width() * screenScale / out->pixels.width, target.height() * screenScale / out->pixels.height};
  const auto [bitmapX, bitmapY] = detailOf(image);
  const bool turned = sideways(image->imageOrientation());
  out->detail = {static_cast<double>(turned ? bitmapY : bitmapX), static_cast<double>(turned ? bitmapX : bitmapY)};
}

// The screens under `screen` (itself, its children, what it presents)
// that are coming or going.
void movingIn(ui::ViewController& screen, std::vector<std::string>* moving) {
  if (screen.isInAppearanceTransition()) moving->push_back(screen.className());
  for (const auto& child : screen.childViewControllers()) {
    if (child) movingIn(*child, moving);
  }
  if (auto presented = screen.presentedViewController()) movingIn(*presented, moving);
}

Json::Value rectValue(const ui::Rect& r) {
  Json::Value out(Json::arrayValue);
  for (const double v : {r.x(), r.y(), r.width(), r.height()}) out.append(std::round(v * 100) / 100);
  return out;
}

double rounded(double v) { return std::round(v * 100) / 100; }

// The screen whose view holds the view: the nearest around it.
const ui::ViewController* screenOf(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (auto* screen = dynamic_cast<const ui::ViewController*>(v->owningResponder())) return screen;
  }
  return nullptr;
}

// The screens whose views show what the top screen is: the top screen and
// the screens inside it, and the containers around it (their bars).
void screensShowing(const ui::ViewController& top, std::set<const ui::ViewController*>* out) {
  const std::function<void(const ui::ViewController&)> inside = [&](const ui::ViewController& s) {
    out->insert(&s);
    for (const auto& child : s.childViewControllers()) {
      if (child) inside(*child);
    }
  };
  inside(top);
  for (const ui::ViewController* v = top.parentViewController(); v; v = v->parentViewController()) out->insert(v);
}

// The picture a view draws over what lies under it, where it lands in the
// window and whether it is the image of a button (none: null).
struct DrawnPicture {
  ui::Image::Ptr image;
  ui::Rect target;
};
DrawnPicture pictureDrawnBy(const ui::View& view) {
  if (auto* picture = dynamic_cast<const ui::ImageView*>(&view)) {
    const ui::Image::Ptr image = picture->isHighlighted() && picture->highlightedImage() ? picture->highlightedImage()
                                                                                        : picture->displayedImage();
    if (!image) return {};
    const ui::Rect local = image->isResizable() ? view.bounds()
                                                : ui::ImageView::imageRect(view.contentMode(), image->size(), view.bounds());
    return {image, view.convertRectToView(local, nullptr)};
  }
  if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
    if (auto image = button->currentBackgroundImage()) return {image, view.convertRectToView(view.bounds(), nullptr)};
  }
  return {};
}

// Whether the picture is opaque at the window point inside its target.
bool opaqueAt(const DrawnPicture& p, const ui::Point& at) {
  const ui::Image& image = *p.image;
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  if (w <= 0 || h <= 0 || p.target.isEmpty()) return false;
  double fx = (at.x - p.target.x()) / p.target.width();
  double fy = (at.y - p.target.y()) / p.target.height();
  if (fx < 0 || fy < 0 || fx >= 1 || fy >= 1) return false;
  if (sideways(image.imageOrientation())) std::swap(fx, fy);
  const int x = std::clamp(static_cast<int>(fx * w), 0, w - 1);
  const int y = std::clamp(static_cast<int>(fy * h), 0, h - 1);
  return (image.pixels()[static_cast<size_t>(y) * w + x] >> 24) > 128;
}

const ui::Button* buttonAround(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (auto* button = dynamic_cast<const ui::Button*>(v)) return button;
  }
  return nullptr;
}

// Whether the view and every view around it show.
bool showsInTree(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0) return false;
  }
  return true;
}

// The window's views as drawn, in the drawing order: the window first,
// then each of its children (a layer) with what it holds.
std::vector<Drawn> drawnViews(ui::Window& window) {
  std::vector<Drawn> drawn;
  const auto& layers = window.subviews();
  drawn.push_back({&window, window.bounds(), kEverywhere, hidesWhatIsUnder(window, 1), 0, 0});
  for (size_t i = 0; i < layers.size(); ++i) walk(*layers[i], kEverywhere, 1, i + 1, &drawn);
  drawn[0].end = drawn.size();
  return drawn;
}

// A shade laid over the region (a dialog's or a menu's dimming) by a view
// drawn after the one at `at`, that does not hide it whole.
const Drawn* shadeOver(const std::vector<Drawn>& drawn, size_t at, const ui::Rect& region) {
  for (size_t j = drawn[at].end; j < drawn.size(); ++j) {
    const double shade = drawn[j].view->backgroundColor().alpha * drawn[j].view->alpha();
    if (shade >= kShade && !drawn[j].opaque && drawn[j].shown.containsRect(region)) return &drawn[j];
  }
  return nullptr;
}

// Where a view draws its text: a label's letters, else its whole shown
// part; in window points.
ui::Rect textRegion(const Drawn& d) {
  if (auto* label = dynamic_cast<const ui::Label*>(d.view)) {
    const ui::Rect local = label->drawnTextRect();
    if (!local.isEmpty()) {
      const ui::Rect clip = label->clipsToBounds() ? d.clip.intersection(d.shown) : d.clip;
      return label->convertRectToView(local, nullptr).intersection(clip);
    }
  }
  return d.shown;
}

// What a bar item shows: a button's title or its picture's name, a
// label's text.
std::string itemName(const ui::View& item) {
  if (auto* button = dynamic_cast<const ui::Button*>(&item)) {
    std::string name = button->titleForState(ui::kControlStateNormal).value_or("");
    if (name.empty() && button->currentImage()) name = button->currentImage()->name();
    return name;
  }
  if (auto* label = dynamic_cast<const ui::Label*>(&item)) return label->text();
  return std::string();
}

// The first words of a view's line in the tree, to say which it is.
std::string nameOf(const ui::View& view) {
  const std::string line = ui::dumpViewTree(const_cast<ui::View&>(view));
  return line.substr(0, std::min(line.find('\n'), static_cast<size_t>(40)));
}

}  // namespace hostsight
}  // namespace

struct SightJudge::Impl {
  // Laid out first, so that the views kept are the ones a picture draws.
  explicit Impl(plat::ui::Window& w) : window(w), drawn((w.layoutTree(), hostsight::drawnViews(w))) {}
  plat::ui::Window& window;
  std::vector<hostsight::Drawn> drawn;
  std::optional<hostsight::Pixels> pixels;  // drawn on the first question that needs them
};

SightJudge::SightJudge(plat::ui::Window& window) : impl_(std::make_unique<Impl>(window)) {}

SightJudge::~SightJudge() = default;

bool SightJudge::sees(const plat::ui::View& view, plat::ui::Point at, std::string* why) {
  namespace ui = plat::ui;
  const auto& drawn = impl_->drawn;
  const auto it = std::find_if(drawn.begin(), drawn.end(), [&](const hostsight::Drawn& d) { return d.view == &view; });
  const auto say = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (it == drawn.end()) return say("it is not drawn");
  const size_t i = static_cast<size_t>(it - drawn.begin());
  if (!it->shown.contains(at) || !impl_->window.bounds().contains(at)) return say("it is out of sight");
  const ui::Rect middle(at.x - 0.5, at.y - 0.5, 1, 1);
  if (const hostsight::Drawn* shade = hostsight::shadeOver(drawn, i, middle)) {
    return say("it is behind " + hostsight::nameOf(*shade->view));
  }
  for (size_t j = it->end; j < drawn.size(); ++j) {
    if (drawn[j].opaque && drawn[j].shown.contains(at)) return say("it is covered by " + hostsight::nameOf(*drawn[j].view));
  }
  if (!impl_->pixels) {
    const double scale = ui::Screen::mainScreen().scale();
    impl_->pixels = hostsight::Pixels{ui::snapshotImage(impl_->window, scale), scale};
  }
  const ui::Rect region = hostsight::textRegion(*it).intersection(impl_->window.bounds());
  if (region.isEmpty() || !impl_->pixels->standsOut(region)) return say("it does not stand out from what lies under it");
  return true;
}

double SightMemory::inFront(const plat::ui::View& view) {
  const plat::MonoTime now = plat::Clock::current().monotonicNow();
  for (auto it = seen_.begin(); it != seen_.end();) it = it->second.view.expired() ? seen_.erase(it) : std::next(it);
  auto it = seen_.find(&view);
  const auto self = std::static_pointer_cast<const plat::ui::View>(view.weak_from_this().lock());
  if (it == seen_.end() || it->second.view.lock() != self) {
    seen_[&view] = {self, now};
    return 0;
  }
  return std::chrono::duration<double>(now - it->second.since).count();
}

std::vector<std::string> movingScreens(plat::ui::Window& window) {
  std::vector<std::string> moving;
  auto root = std::dynamic_pointer_cast<plat::ui::ViewController>(window.rootViewController());
  if (root) hostsight::movingIn(*root, &moving);
  return moving;
}

Sight lookAt(plat::ui::Window& window, SightMemory* memory) {
  namespace ui = plat::ui;
  window.layoutTree();
  Sight sight;
  sight.window = window.bounds().size;
  auto root = window.rootViewController();
  auto top = ui::ScreenController::topScreen(root);
  sight.screen = top ? top->className() : std::string();
  auto topScreen = std::dynamic_pointer_cast<ui::ViewController>(top);
  sight.moving = movingScreens(window);

  const std::vector<hostsight::Drawn> drawn = hostsight::drawnViews(window);
  // A paging scroll view sliding to a page moves too: what it holds is
  // drawn on its way, not where the tree has it.
  for (const hostsight::Drawn& d : drawn) {
    auto* pages = dynamic_cast<const ui::ScrollView*>(d.view);
    if (pages && !(pages->drawnContentOffset() == pages->contentOffset())) sight.moving.push_back(pages->className());
  }
  sight.settled = topScreen && topScreen->isVisible() && sight.moving.empty();
  // The pixels a phone's screen shows.
  const double screenScale = ui::Screen::mainScreen().scale();
  hostsight::Pixels pixels{ui::snapshotImage(window, screenScale), screenScale};
  const ui::Rect inWindow = window.bounds();

  // The bar's title and back button, found among the texts and pictures.
  std::shared_ptr<ui::NavigationBar> bar;
  if (topScreen) {
    ui::NavigationController* nav = topScreen->navigationController();
    if (nav && !nav->isNavigationBarHidden()) bar = nav->navigationBar();
    if (nav) sight.bar.pushed = nav->viewControllers().size() > 1;
  }
  const ui::View* barTitle = nullptr;
  const ui::View* barBack = nullptr;
  std::vector<const ui::View*> barItems;  // the others, left and right
  if (bar && hostsight::showsInTree(*bar) && bar->window() == &window &&
      bar->convertRectToView(bar->bounds(), nullptr).intersects(inWindow)) {
    sight.bar.shown = true;
    if (auto title = bar->titleLabel(); title && hostsight::showsInTree(*title) && !title->text().empty()) {
      sight.bar.title = title->text();
      barTitle = title.get();
    }
    // The back button, or the left item a pushed screen goes back by.
    std::shared_ptr<ui::View> back = bar->backButton();
    const bool pushed = sight.bar.pushed;
    sight.bar.backButton = back && hostsight::showsInTree(*back);
    if (!sight.bar.backButton && pushed && !bar->leftItemViews().empty()) {
      back = bar->leftItemViews().front();
      if (auto* button = dynamic_cast<const ui::Button*>(back.get())) {
        const bool titled = !button->titleForState(ui::kControlStateNormal).value_or("").empty();
        if (!titled && button->currentImage()) sight.bar.backPicture = button->currentImage()->name();
      }
    }
    if (back && hostsight::showsInTree(*back)) {
      sight.bar.back = true;
      barBack = back.get();
    }
    for (const auto& item : bar->leftItemViews()) {
      if (item.get() != barBack && hostsight::showsInTree(*item)) barItems.push_back(item.get());
    }
    for (const auto& item : bar->rightItemViews()) {
      if (hostsight::showsInTree(*item)) barItems.push_back(item.get());
    }
  }

  // The screens the top screen shows with it: a text of another (a screen
  // below a pushed one, kept in the tree) under it is no fault of its own.
  std::set<const ui::ViewController*> showing;
  if (topScreen) hostsight::screensShowing(*topScreen, &showing);

  // A text drawn at `text` (window points, cut by the views that clip; at
  // `full` before that) by the view at `i`.
  const auto judgeText = [&](size_t i, const std::string& shown, const ui::Rect& text, bool segment,
                             const ui::Rect& full) {
    const ui::Rect seen = text.intersection(inWindow);
    if (seen.isEmpty()) return;
    const bool scrolled = hostsight::scrolledAway(*drawn[i].view, seen);
    // Behind a shade laid over it (a dialog's or a menu's dimming): a
    // person reads what lies in front, not the page behind.
    if (hostsight::shadeOver(drawn, i, seen)) {
      sight.unseen.push_back({shown, text, "behind", scrolled, false});
      return;
    }
    if (hostsight::covered(drawn, i, seen)) {
      // Whole, by its own layer: a fault of its screen's layout; by a
      // layer above, only out of sight.
      const bool byOwnLayer = hostsight::coveredShare(drawn, i, seen) >= 1;
      if (byOwnLayer && (showing.empty() || showing.count(hostsight::screenOf(*drawn[i].view)) > 0)) {
        sight.unseen.push_back({shown, text, "covered", scrolled, false});
      }
      if (!byOwnLayer && drawn[i].view == barTitle) sight.bar.titleSeen = true;
      return;
    }
    // The bar's texts are told by whether they change what shows (the
    // screen runs under the bar: a text of it there is none of the bar's).
    const bool inBar = bar && drawn[i].view->isDescendantOfView(bar.get());
    const bool standsOut = inBar ? pixels.drawnBy(window, *drawn[i].view, seen) : pixels.standsOut(seen);
    if (!standsOut) {
      sight.unseen.push_back({shown, text, "faint", scrolled, inBar});
      return;
    }
    const bool own = showing.empty() || showing.count(hostsight::screenOf(*drawn[i].view)) > 0;
    SeenText t{shown, text, own ? hostsight::coveredShare(drawn, i, seen) : 0, scrolled, segment, {}, 0, {}};
    if (own) {
      const hostsight::Cut cut = hostsight::cutOf(*drawn[i].view, full);
      t.clipped = cut.share;
      if (cut.by) t.clippedBy = cut.by->className();
    }
    // A picture of its screen drawn over the letters (not the picture of
    // its own button).
    for (size_t j = drawn[i].end; own && t.under.empty() && j < drawn.size(); ++j) {
      if (drawn[j].layer != drawn[i].layer || !drawn[j].shown.intersects(seen)) continue;
      const hostsight::DrawnPicture p = hostsight::pictureDrawnBy(*drawn[j].view);
      if (!p.image) continue;
      const ui::Button* button = hostsight::buttonAround(*drawn[i].view);
      if (button && button == hostsight::buttonAround(*drawn[j].view)) continue;
      const ui::Rect both = seen.intersection(p.target).intersection(drawn[j].shown);
      int under = 0;
      for (double y = std::floor(both.y()) + 0.5; y < both.maxY(); y += 1) {
        for (double x = std::floor(both.x()) + 0.5; x < both.maxX(); x += 1) {
          if (both.contains({x, y}) && hostsight::opaqueAt(p, {x, y})) ++under;
        }
      }
      if (under >= hostsight::kUnderPoints) t.under = p.image->name().empty() ? "a picture" : p.image->name();
    }
    sight.texts.push_back(std::move(t));
    if (drawn[i].view == barTitle) sight.bar.titleSeen = true;
  };

  for (size_t i = 0; i < drawn.size(); ++i) {
    ui::View& view = *drawn[i].view;
    if (auto* label = dynamic_cast<ui::Label*>(&view)) {
      if (label->text().empty() || (!label->attributedText() && label->textColor().alpha <= 0)) continue;
      const ui::Rect local = label->drawnTextRect();
      if (local.isEmpty()) continue;
      const ui::Rect clip = label->clipsToBounds() ? drawn[i].clip.intersection(drawn[i].shown) : drawn[i].clip;
      const ui::Rect full = label->convertRectToView(local, nullptr);
      judgeText(i, label->text(), full.intersection(clip), false, full);
    } else if (auto* textView = dynamic_cast<ui::TextView*>(&view)) {
      // A text view's lines (a chat line), cut by itself as it scrolls.
      if (textView->text().empty() || (!textView->attributedText() && textView->textColor().alpha <= 0)) continue;
      const ui::Rect local = textView->drawnTextRect();
      if (local.isEmpty()) continue;
      const ui::Rect full = textView->convertRectToView(local, nullptr);
      judgeText(i, textView->text(), full.intersection(drawn[i].clip.intersection(drawn[i].shown)), false, full);
    } else if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
      // A web page draws its texts itself, in the view its scroll view
      // holds: each block of words is judged as that view's.
      const auto& scroller = web->scrollView();
      size_t page = drawn[i].end;
      for (size_t j = i + 1; j < drawn[i].end && page == drawn[i].end; ++j) {
        if (drawn[j].view->superview() == scroller.get()) page = j;
      }
      if (page == drawn[i].end) continue;
      for (const ui::WebView::DrawnText& t : web->drawnTexts()) {
        const ui::Rect full = drawn[page].view->convertRectToView(t.rect, nullptr);
        judgeText(page, t.text, full.intersection(drawn[page].clip), false, full);
      }
    } else if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&view)) {
      // Its titles are drawn by the control itself, one text a segment.
      const ui::Rect clip = segments->clipsToBounds() ? drawn[i].clip.intersection(drawn[i].shown) : drawn[i].clip;
      for (size_t s = 0; s < segments->numberOfSegments(); ++s) {
        const ui::Rect local = segments->titleRectForSegmentAtIndex(s);
        if (local.isEmpty()) continue;
        const ui::Rect full = segments->convertRectToView(local, nullptr);
        judgeText(i, segments->titleForSegmentAtIndex(s), full.intersection(clip), true, full);
      }
    } else if (dynamic_cast<ui::ImageView*>(&view) || dynamic_cast<ui::Button*>(&view)) {
      // An image view's picture, or the background a button draws (its
      // own picture is an image view inside it).
      auto* picture = dynamic_cast<ui::ImageView*>(&view);
      const ui::Image::Ptr image =
          picture ? (picture->isHighlighted() && picture->highlightedImage() ? picture->highlightedImage()
                                                                            : picture->displayedImage())
                  : static_cast<ui::Button&>(view).currentBackgroundImage();
      if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) continue;
      const ui::Rect seen = drawn[i].shown.intersection(inWindow);
      if (seen.isEmpty() || hostsight::covered(drawn, i, seen)) continue;
      SeenPicture p;
      p.name = image->name();
      p.rect = drawn[i].shown;
      const ui::Rect target =
          picture ? ui::ImageView::imageRect(view.contentMode(), image->size(), view.bounds()) : view.bounds();
      hostsight::measureDrawing(image, view.convertRectToView(target, nullptr), screenScale, &p);
      // The placeholder of its own load, or of its button's.
      const ui::View* loadedInto = &view;
      if (picture && view.superview() && dynamic_cast<const ui::Button*>(view.superview())) {
        loadedInto = view.superview();
      }
      if (const auto load = plat::net::lastImageLoad(*loadedInto)) {
        p.url = load->url;
        p.loading = load->underWay;
        if (load->answered && load->placeholder && load->placeholder == image) p.placeholder = "answered";
      } else if (plat::net::isLoadPlaceholder(image)) {
        p.placeholder = "no load";
      }
      sight.pictures.push_back(std::move(p));
    }
  }
  // The back button and the bar's other items are drawn where a person
  // sees them: in sight, and the window looks different without them (a
  // chevron does not vanish into what lies under it).
  const auto drawnInBar = [&](const ui::View* item) {
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (drawn[i].view != item) continue;
      const ui::Rect seen = drawn[i].shown.intersection(inWindow);
      if (seen.isEmpty()) return false;
      const bool byOwnLayer = hostsight::coveredShare(drawn, i, seen) >= 1;
      const bool inFront = !byOwnLayer && hostsight::covered(drawn, i, seen);
      return !byOwnLayer && (inFront || pixels.drawnBy(window, *drawn[i].view, seen));
    }
    return false;
  };
  if (barBack) sight.bar.backSeen = drawnInBar(barBack);
  for (const ui::View* item : barItems) sight.bar.items.push_back({hostsight::itemName(*item), drawnInBar(item)});

  // The short messages in front: toasts, banners and text overlays.
  for (size_t i = 0; i < drawn.size(); ++i) {
    ui::View& view = *drawn[i].view;
    std::string text;
    double time = hostsight::kMessageSeconds;
    if (auto* toast = dynamic_cast<ui::Toast*>(&view)) {
      text = toast->text();
      time = toast->settings().durationMs / 1000.0;
    } else if (auto* tip = dynamic_cast<TipsUtil*>(&view)) {
      text = tip->textLabel() ? tip->textLabel()->text() : tip->text();
    } else if (auto* hud = dynamic_cast<ui::ProgressHUD*>(&view)) {
      if (hud->mode() != ui::ProgressHUDMode::Text) continue;
      text = hud->labelText();
    } else {
      continue;
    }
    if (!drawn[i].shown.intersects(inWindow)) continue;
    sight.messages.push_back({view.className(), text, memory ? memory->inFront(view) : 0, time});
  }
  // The dialogs in front.
  for (const hostsight::Drawn& d : drawn) {
    auto* dialog = dynamic_cast<const ui::DialogView*>(d.view);
    if (dialog && d.shown.intersects(inWindow)) {
      sight.dialogs.push_back({dialog->className(), dialog->title(), dialog->message()});
    }
  }
  // The tab bar, where the window's root screen has one.
  if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) {
    const auto tabBar = tabs->tabBar();
    for (size_t i = 0; tabBar && i < drawn.size(); ++i) {
      if (drawn[i].view != tabBar.get()) continue;
      const ui::Rect seen = drawn[i].shown.intersection(inWindow);
      sight.tabBar = !seen.isEmpty() && !hostsight::covered(drawn, i, seen);
    }
  }
  // The rows being edited: the room their editing opens before their
  // content, where a selection mark belongs.
  for (size_t i = 0; i < drawn.size(); ++i) {
    auto* cell = dynamic_cast<const ui::TableViewCell*>(drawn[i].view);
    if (!cell || !cell->isEditing() || !cell->contentView()) continue;
    const ui::Rect row = cell->convertRectToView(cell->bounds(), nullptr);
    const ui::Rect content = cell->contentView()->convertRectToView(cell->contentView()->bounds(), nullptr);
    if (content.x() - row.x() < 1) continue;
    // (A separator along the row's edge is no mark.)
    const ui::Rect room = ui::Rect(row.x(), row.y() + hostsight::kSeparatorRoom, content.x() - row.x(),
                                   row.height() - 2 * hostsight::kSeparatorRoom)
                              .intersection(drawn[i].shown)
                              .intersection(inWindow);
    if (room.isEmpty() || hostsight::covered(drawn, i, room)) continue;
    sight.editing.push_back({drawn[i].shown, pixels.standsOut(room)});
  }
  sight.unanswered = plat::net::HttpRequest::unansweredCount();
  return sight;
}

std::string sightJson(const Sight& sight, const std::vector<std::string>& missing) {
  using hostsight::rectValue;
  using hostsight::rounded;
  Json::Value out(Json::objectValue);
  out["screen"] = sight.screen;
  out["window"] = Json::Value(Json::arrayValue);
  out["window"].append(sight.window.width);
  out["window"].append(sight.window.height);
  out["settled"] = sight.settled;
  out["moving"] = Json::Value(Json::arrayValue);
  for (const std::string& name : sight.moving) out["moving"].append(name);
  out["unanswered"] = static_cast<Json::UInt64>(sight.unanswered);
  out["texts"] = Json::Value(Json::arrayValue);
  for (const SeenText& t : sight.texts) {
    Json::Value v(Json::objectValue);
    v["text"] = t.text;
    v["rect"] = rectValue(t.rect);
    v["covered"] = rounded(t.covered);
    v["scrolled"] = t.scrolled;
    v["segment"] = t.segment;
    v["under"] = t.under;
    v["clipped"] = rounded(t.clipped);
    v["clippedBy"] = t.clippedBy;
    out["texts"].append(v);
  }
  out["unseen"] = Json::Value(Json::arrayValue);
  for (const UnseenText& t : sight.unseen) {
    Json::Value v(Json::objectValue);
    v["text"] = t.text;
    v["rect"] = rectValue(t.rect);
    v["why"] = t.why;
    v["scrolled"] = t.scrolled;
    v["bar"] = t.bar;
    out["unseen"].append(v);
  }
  out["pictures"] = Json::Value(Json::arrayValue);
  for (const SeenPicture& p : sight.pictures) {
    Json::Value v(Json::objectValue);
    v["name"] = p.name;
    v["rect"] = rectValue(p.rect);
    v["pixels"] = Json::Value(Json::arrayValue);
    v["pixels"].append(p.pixels.width);
    v["pixels"].append(p.pixels.height);
    v["scale"] = Json::Value(Json::arrayValue);
    v["scale"].append(rounded(p.scale.width));
    v["scale"].append(rounded(p.scale.height));
    v["detail"] = Json::Value(Json::arrayValue);
    v["detail"].append(p.detail.width);
    v["detail"].append(p.detail.height);
    v["resizable"] = p.resizable;
    v["placeholder"] = p.placeholder;
    if (!p.url.empty()) v["url"] = p.url;
    v["loading"] = p.loading;
    out["pictures"].append(v);
  }
  Json::Value bar(Json::objectValue);
  bar["shown"] = sight.bar.shown;
  bar["title"] = sight.bar.title;
  bar["titleSeen"] = sight.bar.titleSeen;
  bar["back"] = sight.bar.back;
  bar["backSeen"] = sight.bar.backSeen;
  bar["pushed"] = sight.bar.pushed;
  bar["backButton"] = sight.bar.backButton;
  bar["backPicture"] = sight.bar.backPicture;
  bar["items"] = Json::Value(Json::arrayValue);
  for (const auto& item : sight.bar.items) {
    Json::Value v(Json::objectValue);
    v["name"] = item.name;
    v["seen"] = item.seen;
    bar["items"].append(v);
  }
  out["bar"] = bar;
  out["tabBar"] = sight.tabBar;
  out["editing"] = Json::Value(Json::arrayValue);
  for (const SeenRow& r : sight.editing) {
    Json::Value v(Json::objectValue);
    v["rect"] = rectValue(r.rect);
    v["marked"] = r.marked;
    out["editing"].append(v);
  }
  out["messages"] = Json::Value(Json::arrayValue);
  for (const SeenMessage& m : sight.messages) {
    Json::Value v(Json::objectValue);
    v["kind"] = m.kind;
    v["text"] = m.text;
    v["inFront"] = rounded(m.inFront);
    v["time"] = rounded(m.time);
    out["messages"].append(v);
  }
  out["dialogs"] = Json::Value(Json::arrayValue);
  for (const SeenDialog& d : sight.dialogs) {
    Json::Value v(Json::objectValue);
    v["kind"] = d.kind;
    v["title"] = d.title;
    v["message"] = d.message;
    out["dialogs"].append(v);
  }
  out["missing"] = Json::Value(Json::arrayValue);
  for (const std::string& name : missing) out["missing"].append(name);
  return plat::json::write(out, plat::json::Style::kCompact);
}

}  // namespace host
