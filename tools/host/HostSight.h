// HostSight: what a person sees of a window, for the host's `look`
// command, from the view tree and the window drawn into pixels together.
// A view is in sight when it and every view around it are shown (not
// hidden, not transparent), some of it lies inside every view around it
// that clips and inside the window, and no opaque view drawn after it
// covers that part whole. A text is in sight when its label (or text
// view, a segmented control's segment title, a web page's block of words)
// is, and the pixels where it is drawn are not one flat colour: a text of the colour of what lies under it
// (white on white) is not seen, nor one behind a shade laid over it (a
// dialog's dimming). Texts the tree shows that a person does not see are
// told apart: covered whole by an opaque view of their own layer of the
// window (the window's child that holds them: the screens and their bars,
// a presented screen, a dialog) and of the screens shown, faint, or behind
// a shade. Rectangles are in
// window points, cut by the views that clip (not by the window: a text may
// run out of it); how much of a text a view that clips cuts away where no
// scrolling brings it out (a cell's edge) is told too.
// Pictures in sight (image views, button grounds) with their bundle name
// ("" for one downloaded or drawn), how they are drawn (magnified past
// their pixels, their aspect changed), and whether one shows the
// placeholder of a load already answered, or has its load still on its
// way. The top screen's navigation bar: its title and back button, and
// whether each is drawn where a person sees it; whether the tab bar shows.
// The rows being edited and whether each shows a mark where its editing
// opens room on the left. The toasts, banners and text overlays in front,
// with how long each has been (a `SightMemory` remembers when each was
// first seen), and the dialogs. Also whether the screens stand still (no
// screen between its appear and disappear events, no paging scroll view
// sliding to a page), the process's HTTP requests not yet answered and
// the picture names asked for that found none.
// Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Geometry.h"

namespace plat::ui {
class View;
class Window;
}  // namespace plat::ui

namespace host {

struct SeenText {
  std::string text;
  plat::ui::Rect rect;
  // The share of its rectangle (0 to 1) under opaque views of its layer
  // drawn after it, while some of it shows.
  double covered = 0;
  // It lies in a scrolling view that the user moved from its top, or in
  // the lower half of one: scrolling brings it out from under what covers
  // it.
  bool scrolled = false;
  bool segment = false;  // a segmented control's segment title
  // A picture of its screen drawn over some of its letters: its bundle
  // name, or "a picture".
  std::string under;
  // The share of its letters (0 to 1) cut away by views around it that
  // clip, where scrolling cannot bring them out (a cell's edge, a view
  // that does not scroll that way), and the class of the innermost one
  // that cuts.
  double clipped = 0;
  std::string clippedBy;
};

// A text of the tree that a person does not see.
struct UnseenText {
  std::string text;
  plat::ui::Rect rect;
  // "covered" (whole, by its own layer), "faint" or "behind" (a shade laid
  // over it, as a dialog dims the screen: no fault)
  std::string why;
  bool scrolled = false;
  bool bar = false;  // one of the navigation bar's (told as the bar's)
};

struct SeenPicture {
  std::string name;  // the bundle name; "" for others
  plat::ui::Rect rect;
  plat::ui::Size pixels;  // the picture's own, upright
  // Screen pixels per picture pixel across and down, as drawn.
  plat::ui::Size scale;
  // The largest difference of two neighbouring pixels across and down
  // (0 to 255, any channel): a flat or smooth picture loses nothing when it
  // is stretched or magnified along an axis where it is small.
  plat::ui::Size detail;
  bool resizable = false;  // drawn with caps that keep their pixels
  // It shows a placeholder: "answered" (of its load, although the load
  // was answered) or "no load" (a picture the application loads others
  // over, in a view into which nothing was loaded); "" otherwise.
  std::string placeholder;
  std::string url;  // the address of its view's last load, if any
  bool loading = false;  // that load is still on its way
};

// The top screen's navigation bar as it shows. Its title and back button
// are seen when a person sees them, or would but for a layer in front of
// the screens (a dialog, a banner).
struct SeenBar {
  bool shown = false;
  std::string title;
  bool titleSeen = false;
  bool back = false;  // a back button, or the left item of a pushed screen
  bool backSeen = false;
  // `back` is the bar's own back button; else it is the left item, and
  // `backPicture` names its picture when it shows one and no title.
  bool backButton = false;
  std::string backPicture;
  // Whether or not the bar shows: the top screen is above its
  // navigation's root.
  bool pushed = false;
  // Its other items, left and right: a button's title or picture name.
  struct Item {
    std::string name;
    bool seen = false;
  };
  std::vector<Item> items;
};

// A row of a list being edited: whether the room its editing opens on its
// left, before its content, shows a mark (a selection circle) or is one
// flat colour.
struct SeenRow {
  plat::ui::Rect rect;
  bool marked = false;
};

// A dialog in front (an alert, an action sheet).
struct SeenDialog {
  std::string kind;  // its class
  std::string title;
  std::string message;
};

// A toast, banner or text overlay in front.
struct SeenMessage {
  std::string kind;  // its class
  std::string text;
  double inFront = 0;  // seconds since it was first seen
  double time = 0;     // seconds it is meant to stay, as far as it says
};

struct Sight {
  std::string screen;  // the top screen's class
  plat::ui::Size window;
  // The top screen has appeared, nothing is coming, going or sliding.
  bool settled = false;
  // The screens coming or going, and the paging scroll views sliding to a
  // page (their classes).
  std::vector<std::string> moving;
  std::vector<SeenText> texts;
  std::vector<UnseenText> unseen;
  std::vector<SeenPicture> pictures;
  SeenBar bar;
  bool tabBar = false;  // the tab bar shows, in the window and not covered
  std::vector<SeenRow> editing;
  std::vector<SeenMessage> messages;
  std::vector<SeenDialog> dialogs;
  // The process's HTTP requests not yet answered (the pictures' loads
  // among them).
  size_t unanswered = 0;
};

// When each message overlay was first seen, across looks.
class SightMemory {
 public:
  // Seconds since `view` was first seen, now included.
  double inFront(const plat::ui::View& view);

 private:
  struct Seen {
    std::weak_ptr<const plat::ui::View> view;
    plat::MonoTime since;
  };
  std::map<const plat::ui::View*, Seen> seen_;
};

// `memory` null: each message counts as first seen now.
Sight lookAt(plat::ui::Window& window, SightMemory* memory = nullptr);

// Whether a person sees what a view shows at a point of its window (its
// middle), as the look judges its texts: the point lies inside the view
// where it shows (cut by the views around it that clip) and inside the
// window, no shade is laid over it and no opaque view drawn after the view
// covers it, and where the view draws (a label's letters, else its shown
// part) is more than one flat colour. A clear view in front that draws
// nothing hides nothing, though it may take the touch. Judges the window
// as it is when made; its drawing is made on the first question that needs
// it.
class SightJudge {
 public:
  explicit SightJudge(plat::ui::Window& window);
  ~SightJudge();
  SightJudge(const SightJudge&) = delete;
  SightJudge& operator=(const SightJudge&) = delete;
  // Seen; else false, and `why` (when given) says why not.
  bool sees(const plat::ui::View& view, plat::ui::Point at, std::string* why);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The screens coming or going under the window's root screen.
std::vector<std::string> movingScreens(plat::ui::Window& window);

// The sight as one JSON text: {"screen", "window": [w, h], "settled", "moving",
// "unanswered",
// "texts": [{"text", "rect": [x, y, w, h], "covered", "scrolled", "segment", "under",
// "clipped", "clippedBy"}],
// "unseen": [{"text", "rect", "why", "scrolled", "bar"}], "pictures": [{"name", "rect",
// "pixels": [w, h], "scale": [x, y], "detail": [x, y], "resizable", "placeholder",
// "url", "loading"}],
// "bar": {"shown", "title", "titleSeen", "back", "backSeen", "pushed", "backButton",
// "backPicture", "items": [{"name", "seen"}]}, "tabBar",
// "editing": [{"rect", "marked"}], "messages": [{"kind", "text", "inFront", "time"}],
// "dialogs": [{"kind", "title", "message"}], "missing": [names]},
// where "missing" are the names given.
std::string sightJson(const Sight& sight, const std::vector<std::string>& missing);

}  // namespace host
