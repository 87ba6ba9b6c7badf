// What the host's pictures of the application show, for its tests; and
// what a person would find wrong on a screen, from the host's look at it
// (its texts and pictures in sight, its bars, the rows being edited, its
// messages and dialogs: see tools/host/HostSight.h), and whether it shows
// the rows a test expects.
#pragma once

#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "tests/app/core/ResourcePictureChecks.h"

namespace hostpictures {

// Texts that lie over one another on purpose, by screen: each pair names
// the screen's rule that places one over the other.
struct AllowedOverlap {
  const char* screen;
  const char* first;
  const char* second;
  const char* why;
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  double maxX() const { return x + w; }
  double maxY() const { return y + h; }
};

inline Box boxOf(const Json::Value& rect) {
  return {rect[0].asDouble(), rect[1].asDouble(), rect[2].asDouble(), rect[3].asDouble()};
}

inline Box intersection(const Box& a, const Box& b) {
  const double x = std::max(a.x, b.x);
  const double y = std::max(a.y, b.y);
  return {x, y, std::min(a.maxX(), b.maxX()) - x, std::min(a.maxY(), b.maxY()) - y};
}

inline std::string describe(const Box& b) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f x %.1f)", b.x, b.y, b.w, b.h);
  return text;
}

inline std::string number(double v, const char* format = "%.1f") {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Less than half a point is the rounding of two neighbours' edges.
inline constexpr double kSlack = 0.5;
// A text a tenth of which is under a view of its own screen is cut.
inline constexpr double kCutShare = 0.1;
// A picture drawn at more than twice its pixels shows them blurred.
inline constexpr double kBlurFactor = 2;
// An aspect changed by more than a tenth shows as squashed.
inline constexpr double kAspectFactor = 1.1;
// A picture with neighbouring pixels this far apart (of 255) has edges a
// person sees blur or squash; a smoother one (a soft backdrop, a gradient)
// loses nothing.
inline constexpr double kSharpDetail = 64;
// A message still in front this long past its time (its fade, a busy
// loop) stayed on.
inline constexpr double kMessageSlackSeconds = 1.5;
// The application's back arrows: a pushed screen's left item that shows
// one of them goes back.
inline const std::set<std::string> kBackPictures = {"return", "return2", "Return3"};

// What a person would find wrong, and whether it may still change while
// the screen's loads are unanswered (a picture whose load is on its way, a
// placeholder while requests are out): such a finding is looked at again;
// every other one is judged from the first look at the standing screen.
struct Finding {
  std::string text;
  bool mayChange = false;
  // Of a picture's load (a placeholder, a picture blurred or squashed):
  // what a look again judges; every other finding stands from the first.
  bool ofLoad = false;
};

// Whether two texts are the same but for white space at their ends (a
// label padded with blanks for a name laid over them).
inline bool sameWords(const std::string& a, const std::string& b) {
  const auto trimmed = [](const std::string& t) {
    const size_t from = t.find_first_not_of(" \t\n");
    if (from == std::string::npos) return std::string();
    return t.substr(from, t.find_last_not_of(" \t\n") - from + 1);
  };
  return trimmed(a) == trimmed(b);
}

// What a person would find wrong in a look at a screen: a text out of the
// window, over another (but for the pairs allowed), faint on its ground,
// covered (whole or a part) by a view of its own screen that scrolling
// cannot move, cut by the edge of a view that clips it; the bar's title or
// back button not drawn; a pushed screen with no way back (no back button,
// a left item that is no back arrow, no tab bar); the tab bar over a
// pushed screen; a row being edited with no selection mark; a
// bundle picture missing or one flat colour (but for those flat on
// purpose), a placeholder, a picture blurred or squashed; a toast or
// banner still in front after its time; a dialog in front.
inline std::vector<Finding> lookFindingsOf(const Json::Value& look, const std::vector<AllowedOverlap>& allowed = {}) {
  std::vector<Finding> found;
  const auto add = [&](const std::string& text) { found.push_back({text, false, false}); };
  const auto addOfLoad = [&](const std::string& text, bool mayChange) { found.push_back({text, mayChange, true}); };
  const std::string screen = look["screen"].asString();
  const Box window{0, 0, look["window"][0].asDouble(), look["window"][1].asDouble()};
  const auto quoted = [](const Json::Value& t) { return "\"" + t["text"].asString() + "\""; };
  const Json::Value& texts = look["texts"];
  std::vector<Box> inWindow;
  for (const Json::Value& t : texts) {
    const Box r = boxOf(t["rect"]);
    inWindow.push_back(intersection(r, window));
    if (r.x < -kSlack || r.y < -kSlack || r.maxX() > window.w + kSlack || r.maxY() > window.h + kSlack) {
      add(quoted(t) + " runs out of the window at " + describe(r));
    }
    if (!t["under"].asString().empty() && !t["scrolled"].asBool()) {
      const std::string under = t["under"].asString();
      add(quoted(t) + " " + describe(r) + " lies under " +
          (under == "a picture" ? under : "the picture \"" + under + "\"") + " drawn over it");
    }
    if (t["covered"].asDouble() > kCutShare && !t["scrolled"].asBool()) {
      add(quoted(t) + " " + describe(r) + " is cut: " + number(t["covered"].asDouble() * 100, "%.0f") +
          " % of it lies under a view drawn over it");
    }
    if (t["clipped"].asDouble() > kCutShare) {
      add(quoted(t) + " " + describe(r) + " is cut: " + number(t["clipped"].asDouble() * 100, "%.0f") +
          " % of it lies past the edge of the " + t["clippedBy"].asString() + " that clips it");
    }
  }
  const auto isAllowed = [&](const std::string& a, const std::string& b) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const AllowedOverlap& o) {
      return screen == o.screen && ((sameWords(a, o.first) && sameWords(b, o.second)) ||
                                    (sameWords(a, o.second) && sameWords(b, o.first)));
    });
  };
  for (Json::ArrayIndex i = 0; i < texts.size(); ++i) {
    for (Json::ArrayIndex j = i + 1; j < texts.size(); ++j) {
      const Box both = intersection(inWindow[i], inWindow[j]);
      if (both.w <= kSlack || both.h <= kSlack) continue;
      const std::string a = texts[i]["text"].asString();
      const std::string b = texts[j]["text"].asString();
      if (isAllowed(a, b)) continue;
      add("\"" + a + "\" " + describe(boxOf(texts[i]["rect"])) + " lies over \"" + b + "\" " +
          describe(boxOf(texts[j]["rect"])));
    }
  }
  const Json::Value& bar = look["bar"];
  const std::string barTitle = bar["shown"].asBool() ? bar["title"].asString() : std::string();
  for (const Json::Value& t : look["unseen"]) {
    const std::string why = t["why"].asString();
    if (why == "faint" && t["bar"].asBool()) continue;  // told as the bar's
    if (why == "faint") {
      add(quoted(t) + " " + describe(boxOf(t["rect"])) + " does not stand out from what lies under it");
    } else if (why == "covered" && !t["scrolled"].asBool()) {
      add(quoted(t) + " " + describe(boxOf(t["rect"])) + " is covered by a view drawn over it");
    }
  }
  if (!barTitle.empty() && !bar["titleSeen"].asBool()) {
    add("the bar's title \"" + barTitle + "\" is not drawn where a person sees it");
  }
  if (bar["shown"].asBool() && bar["back"].asBool() && !bar["backSeen"].asBool()) {
    add("the bar's back button is not drawn where a person sees it");
  }
  for (const Json::Value& item : bar["items"]) {
    if (bar["shown"].asBool() && !item["seen"].asBool()) {
      add("the bar's item \"" + item["name"].asString() + "\" is not drawn where a person sees it");
    }
  }
  // A pushed screen is left by its bar's back button, a left item that is
  // a back arrow or a word (a title: "Cancel"), or the tab bar.
  const std::string backPicture = bar["backPicture"].asString();
  const bool noBack = !bar["back"].asBool() || (!bar["backButton"].asBool() && !backPicture.empty() &&
                                                 kBackPictures.count(backPicture) == 0);
  if (bar["shown"].asBool() && bar["pushed"].asBool() && !look["tabBar"].asBool() && noBack) {
    add("a person is stuck on " + screen + ": no back button" +
        (backPicture.empty() ? std::string() : " (its bar's left item is the picture \"" + backPicture + "\")") +
        " and no tab bar");
  }
  // The application pushes every screen without the tab bar.
  if (bar["pushed"].asBool() && look["tabBar"].asBool()) {
    add("the tab bar shows over " + screen + ", a screen pushed without it");
  }
  for (const Json::Value& row : look["editing"]) {
    if (!row["marked"].asBool()) {
      add("the row " + describe(boxOf(row["rect"])) +
          " being edited shows no selection mark in the room its editing makes on its left");
    }
  }
  std::set<std::string> names;
  const bool requestsOut = look["unanswered"].asUInt64() > 0;
  for (const Json::Value& p : look["pictures"]) {
    const std::string name = p["name"].asString();
    if (!name.empty()) names.insert(name);
    const std::string which =
        "the picture " + (name.empty() ? std::string() : "\"" + name + "\" ") + describe(boxOf(p["rect"]));
    // The picture in place may still come while its own load is on its
    // way; one into which nothing was loaded yet, while requests are out.
    const bool loading = p["loading"].asBool();
    const std::string placeholder = p["placeholder"].asString();
    if (placeholder == "answered") {
      addOfLoad(which + " shows its placeholder although its load (" + p["url"].asString() + ") was answered", loading);
    } else if (!placeholder.empty()) {
      addOfLoad(which + " shows a placeholder: nothing was loaded into it", loading || requestsOut);
    }
    if (p["resizable"].asBool()) continue;
    // Along an axis where the picture is smooth, drawing it larger or
    // stretched shows nothing a person notices.
    const double sx = p["scale"][0].asDouble();
    const double sy = p["scale"][1].asDouble();
    const bool sharpX = p["detail"][0].asDouble() >= kSharpDetail;
    const bool sharpY = p["detail"][1].asDouble() >= kSharpDetail;
    const double magnified = std::max(sharpX ? sx : 0.0, sharpY ? sy : 0.0);
    if (magnified > kBlurFactor) {
      addOfLoad(which + " is drawn at " + number(magnified) + " times its " + number(p["pixels"][0].asDouble(), "%.0f") +
              " x " + number(p["pixels"][1].asDouble(), "%.0f") + " pixels: blurred",
          loading);
    }
    if (sharpX && sharpY && std::min(sx, sy) > 0 && std::max(sx, sy) / std::min(sx, sy) > kAspectFactor) {
      addOfLoad(which + " has its aspect changed by " + number((std::max(sx, sy) / std::min(sx, sy) - 1) * 100, "%.0f") +
              " %",
          loading);
    }
  }
  // Judged as the test of the pictures the code names judges them, with
  // the same table of pictures flat on purpose.
  for (const std::string& name : names) {
    const std::string problem = resourcepictures::pictureProblem(name);
    if (problem == resourcepictures::kNoFile) {
      add("the picture \"" + name + "\" is missing");
    } else if (!problem.empty()) {
      add("the picture \"" + name + "\" is one flat colour");
    }
  }
  for (const Json::Value& m : look["messages"]) {
    const double over = m["inFront"].asDouble() - m["time"].asDouble();
    if (over > kMessageSlackSeconds) {
      add("the " + m["kind"].asString() + " \"" + m["text"].asString() + "\" is still in front " + number(over) +
          " s after its time");
    }
  }
  for (const Json::Value& d : look["dialogs"]) {
    const std::string title = d["title"].asString();
    const std::string message = d["message"].asString();
    add("the " + d["kind"].asString() + " \"" + title + (title.empty() || message.empty() ? "" : ": ") + message +
        "\" is in front");
  }
  return found;
}

// The findings' texts.
inline std::vector<std::string> lookFindings(const Json::Value& look, const std::vector<AllowedOverlap>& allowed = {}) {
  std::vector<std::string> texts;
  for (Finding& f : lookFindingsOf(look, allowed)) texts.push_back(std::move(f.text));
  return texts;
}

// What a person must see on a screen: texts in sight side by side on one
// row (their rectangles share some height), and, when given, a picture on
// that row loaded from an address that holds `picture`; and what a person
// must not see there: no row of those texts shows the bundle picture
// `unpictured` (a button the row must not offer).
struct Row {
  std::vector<std::string> texts;
  const char* picture = nullptr;
  const char* unpictured = nullptr;
};

// The rows of `expect` that the look does not show, as findings.
inline std::vector<std::string> rowFindings(const Json::Value& look, const std::vector<Row>& expect) {
  std::vector<std::string> found;
  for (const Row& row : expect) {
    std::string named;
    for (const std::string& t : row.texts) named += (named.empty() ? "\"" : ", \"") + t + "\"";
    // The band of height the texts share, row by row of the first.
    std::vector<std::pair<double, double>> bands;
    for (const Json::Value& t : look["texts"]) {
      if (row.texts.empty() || !sameWords(t["text"].asString(), row.texts[0])) continue;
      const Box r = boxOf(t["rect"]);
      std::pair<double, double> band{r.y, r.maxY()};
      bool all = true;
      for (size_t k = 1; k < row.texts.size() && all; ++k) {
        all = false;
        for (const Json::Value& o : look["texts"]) {
          const Box b = boxOf(o["rect"]);
          if (!sameWords(o["text"].asString(), row.texts[k]) || b.maxY() <= band.first || b.y >= band.second) continue;
          band = {std::max(band.first, b.y), std::min(band.second, b.maxY())};
          all = true;
          break;
        }
      }
      if (all) bands.push_back(band);
    }
    if (bands.empty()) {
      found.push_back(row.texts.size() > 1 ? "no row shows " + named + " side by side" : named + " is not in sight");
      continue;
    }
    // Whether a picture of the look that `is` holds lies on one of the rows.
    const auto onARow = [&](const auto& is) {
      return std::any_of(bands.begin(), bands.end(), [&](const std::pair<double, double>& band) {
        for (const Json::Value& p : look["pictures"]) {
          const Box b = boxOf(p["rect"]);
          if (b.maxY() > band.first && b.y < band.second && is(p)) return true;
        }
        return false;
      });
    };
    if (row.unpictured && onARow([&](const Json::Value& p) { return p["name"].asString() == row.unpictured; })) {
      found.push_back("the row of " + named + " shows the picture \"" + std::string(row.unpictured) + "\"");
    }
    if (!row.picture) continue;
    if (!onARow([&](const Json::Value& p) { return p["url"].asString().find(row.picture) != std::string::npos; })) {
      found.push_back("the row of " + named + " shows no picture loaded from an address with \"" +
                      std::string(row.picture) + "\"");
    }
  }
  return found;
}

// Whether the picture shows the tab bar's dark ground along its bottom
// edge.
inline bool tabBarAlongTheBottom(const plat::ui::Image& picture) {
  const auto bar = picture.pixelAt(10, picture.pixelHeight() - 10);
  return bar.red + bar.green + bar.blue < 1.2;
}

// A picture of the home tab: the tab bar's dark ground along the bottom
// edge and, beside the cards halfway down, the tab's blue-grey ground (not
// the first-run view's white).
inline void expectHomeTab(const plat::ui::Image& picture) {
  const int w = picture.pixelWidth();
  const int h = picture.pixelHeight();
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  EXPECT_TRUE(tabBarAlongTheBottom(picture)) << "no tab bar at the bottom";
  const auto margin = picture.pixelAt(w / 50, h / 2);
  EXPECT_NEAR(margin.red, 224.0 / 255, 0.02);
  EXPECT_NEAR(margin.green, 233.0 / 255, 0.02);
  EXPECT_NEAR(margin.blue, 233.0 / 255, 0.02);
}

// The local server set's class stream (its live course's picture): the
// chalkboard's deep green, and how many points of a grid over the band
// [fromY, toY) of a picture (fractions of its height, 5 % steps across the
// middle 80 % of its width) show it.
inline bool nearClassBoard(const plat::ui::Color& c) {
  return std::abs(c.red - 0x2f / 255.0) < 0.08 && std::abs(c.green - 0x5d / 255.0) < 0.08 &&
         std::abs(c.blue - 0x46 / 255.0) < 0.08;
}
inline int classBoardPoints(const plat::ui::Image& picture, double fromY, double toY) {
  int points = 0;
  for (double fy = fromY; fy < toY; fy += 0.025) {
    for (double fx = 0.1; fx <= 0.9; fx += 0.05) {
      const auto c = picture.pixelAt(static_cast<int>(picture.pixelWidth() * fx),
                                     static_cast<int>(picture.pixelHeight() * fy));
      points += nearClassBoard(c) ? 1 : 0;
    }
  }
  return points;
}

}  // namespace hostpictures
