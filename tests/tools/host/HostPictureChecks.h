// What the host's pictures of the application show, for its tests; and
// what a person would find wrong on a screen, from the host's look at it
// (its texts and pictures in sight, its bar and its messages: see
// tools/host/HostSight.h).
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

// What a person would find wrong in a look at a screen: a text out of the
// window, over another (but for the pairs allowed), faint on its ground,
// covered (whole or a part) by a view of its own screen that scrolling
// cannot move; the bar's title or back button not drawn; a bundle picture
// missing or one flat colour (but for those flat on purpose), a placeholder
// shown after its load was answered, a picture blurred or squashed; a toast
// or banner still in front after its time.
inline std::vector<std::string> lookFindings(const Json::Value& look,
                                             const std::vector<AllowedOverlap>& allowed = {}) {
  std::vector<std::string> found;
  const std::string screen = look["screen"].asString();
  const Box window{0, 0, look["window"][0].asDouble(), look["window"][1].asDouble()};
  const auto quoted = [](const Json::Value& t) { return "\"" + t["text"].asString() + "\""; };
  const Json::Value& texts = look["texts"];
  std::vector<Box> inWindow;
  for (const Json::Value& t : texts) {
    const Box r = boxOf(t["rect"]);
    inWindow.push_back(intersection(r, window));
    if (r.x < -kSlack || r.y < -kSlack || r.maxX() > window.w + kSlack || r.maxY() > window.h + kSlack) {
      found.push_back(quoted(t) + " runs out of the window at " + describe(r));
    }
    if (!t["under"].asString().empty() && !t["scrolled"].asBool()) {
      const std::string under = t["under"].asString();
      found.push_back(quoted(t) + " " + describe(r) + " lies under " +
                      (under == "a picture" ? under : "the picture \"" + under + "\"") + " drawn over it");
    }
    if (t["covered"].asDouble() > kCutShare && !t["scrolled"].asBool()) {
      found.push_back(quoted(t) + " " + describe(r) + " is cut: " + number(t["covered"].asDouble() * 100, "%.0f") +
                      " % of it lies under a view drawn over it");
    }
  }
  const auto isAllowed = [&](const std::string& a, const std::string& b) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const AllowedOverlap& o) {
      return screen == o.screen && ((a == o.first && b == o.second) || (a == o.second && b == o.first));
    });
  };
  for (Json::ArrayIndex i = 0; i < texts.size(); ++i) {
    for (Json::ArrayIndex j = i + 1; j < texts.size(); ++j) {
      const Box both = intersection(inWindow[i], inWindow[j]);
      if (both.w <= kSlack || both.h <= kSlack) continue;
      const std::string a = texts[i]["text"].asString();
      const std::string b = texts[j]["text"].asString();
      if (isAllowed(a, b)) continue;
      found.push_back("\"" + a + "\" " + describe(boxOf(texts[i]["rect"])) + " lies over \"" + b + "\" " +
                      describe(boxOf(texts[j]["rect"])));
    }
  }
  const Json::Value& bar = look["bar"];
  const std::string barTitle = bar["shown"].asBool() ? bar["title"].asString() : std::string();
  for (const Json::Value& t : look["unseen"]) {
    const std::string why = t["why"].asString();
    if (why == "faint" && t["bar"].asBool()) continue;  // told as the bar's
    if (why == "faint") {
      found.push_back(quoted(t) + " " + describe(boxOf(t["rect"])) + " does not stand out from what lies under it");
    } else if (why == "covered" && !t["scrolled"].asBool()) {
      found.push_back(quoted(t) + " " + describe(boxOf(t["rect"])) + " is covered by a view drawn over it");
    }
  }
  if (!barTitle.empty() && !bar["titleSeen"].asBool()) {
    found.push_back("the bar's title \"" + barTitle + "\" is not drawn where a person sees it");
  }
  if (bar["shown"].asBool() && bar["back"].asBool() && !bar["backSeen"].asBool()) {
    found.push_back("the bar's back button is not drawn where a person sees it");
  }
  for (const Json::Value& item : bar["items"]) {
    if (bar["shown"].asBool() && !item["seen"].asBool()) {
      found.push_back("the bar's item \"" + item["name"].asString() + "\" is not drawn where a person sees it");
    }
  }
  std::set<std::string> names;
  for (const Json::Value& p : look["pictures"]) {
    const std::string name = p["name"].asString();
    if (!name.empty()) names.insert(name);
    const std::string which =
        "the picture " + (name.empty() ? std::string() : "\"" + name + "\" ") + describe(boxOf(p["rect"]));
    const std::string placeholder = p["placeholder"].asString();
    if (placeholder == "answered") {
      found.push_back(which + " shows its placeholder although its load (" + p["url"].asString() + ") was answered");
    } else if (!placeholder.empty()) {
      found.push_back(which + " shows a placeholder: nothing was loaded into it");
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
      found.push_back(which + " is drawn at " + number(magnified) + " times its " +
                      number(p["pixels"][0].asDouble(), "%.0f") + " x " + number(p["pixels"][1].asDouble(), "%.0f") +
                      " pixels: blurred");
    }
    if (sharpX && sharpY && std::min(sx, sy) > 0 && std::max(sx, sy) / std::min(sx, sy) > kAspectFactor) {
      found.push_back(which + " has its aspect changed by " +
                      number((std::max(sx, sy) / std::min(sx, sy) - 1) * 100, "%.0f") + " %");
    }
  }
  // Judged as the test of the pictures the code names judges them, with
  // the same table of pictures flat on purpose.
  for (const std::string& name : names) {
    const std::string problem = resourcepictures::pictureProblem(name);
    if (problem == resourcepictures::kNoFile) {
      found.push_back("the picture \"" + name + "\" is missing");
    } else if (!problem.empty()) {
      found.push_back("the picture \"" + name + "\" is one flat colour");
    }
  }
  for (const Json::Value& m : look["messages"]) {
    const double over = m["inFront"].asDouble() - m["time"].asDouble();
    if (over > kMessageSlackSeconds) {
      found.push_back("the " + m["kind"].asString() + " \"" + m["text"].asString() + "\" is still in front " +
                      number(over) + " s after its time");
    }
  }
  return found;
}

// A picture of the home tab: the tab bar's dark ground along the bottom
// edge and, beside the cards halfway down, the tab's blue-grey ground (not
// the first-run view's white).
inline void expectHomeTab(const plat::ui::Image& picture) {
  const int w = picture.pixelWidth();
  const int h = picture.pixelHeight();
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  const auto bar = picture.pixelAt(10, h - 10);
  EXPECT_LT(bar.red + bar.green + bar.blue, 1.2) << "no tab bar at the bottom";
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
