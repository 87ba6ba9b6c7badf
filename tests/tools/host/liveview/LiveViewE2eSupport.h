// What the live view's end-to-end tests share: the address the host
// prints, a headless browser on pipes
// (live_view_browser.py, run by the system's Python), where the host's
// window shows a view (from its tree), and how near the page's picture is
// to the host's own.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/WavFile.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "tests/tools/host/HostE2eSupport.h"
#include "tests/tools/host/liveview/LiveViewClient.h"

namespace liveviewe2e {

// The address the host printed: "live view: http://127.0.0.1:PORT/?t=TOKEN".
struct Address {
  std::string url;
  uint16_t port = 0;
  std::string token;
};
inline std::optional<Address> liveViewAddress(hoste2e::HostProcess& host) {
  const std::string line = host.waitForLine("live view: ");
  std::smatch m;
  static const std::regex kAddress("live view: (http://127[.]0[.]0[.]1:([0-9]+)/[?]t=([0-9a-f]{32}))");
  if (!std::regex_match(line, m, kAddress)) return std::nullopt;
  return Address{m[1].str(), static_cast<uint16_t>(std::stoi(m[2].str())), m[3].str()};
}

using liveviewclient::httpStatus;

// The headless browser on pipes (its answers are "ok" or "error: ...", as
// the host's are), which quits at the end of its scope, before its pipes
// close; a driver that is killed takes its browser along.
class Browser {
 public:
  bool start(const std::string& mediaWav = {}) {
    std::vector<std::string> args = {"/usr/bin/python3", LIVE_VIEW_BROWSER};
    if (!mediaWav.empty()) {
      args.push_back("--media");
      args.push_back(mediaWav);
    }
    started_ = process_.start(args);
    return started_;
  }
  std::string command(const std::string& line) { return process_.command(line); }
  ~Browser() {
    if (!started_) return;
    process_.command("quit");
    process_.waitForExit();
  }

 private:
  hoste2e::HostProcess process_;
  bool started_ = false;
};

// A test's temporary folder ("tavolen-" `name` "-" the process id), which
// goes with it unless the test failed or TAVOLEN_KEEP_E2E is set (the
// pictures kept for a look).
struct Folder {
  explicit Folder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("tavolen-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    if (::testing::Test::HasFailure() || std::getenv("TAVOLEN_KEEP_E2E") != nullptr) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::filesystem::path path;
};

// The value of a page's expression, as the browser's JSON gives it (the
// file it goes through lies in `work`); none when it could not be read.
inline std::optional<Json::Value> valueIn(Browser& browser, const std::filesystem::path& work, const std::string& js) {
  static int count = 0;
  const std::filesystem::path file = work / ("value-" + std::to_string(++count) + ".json");
  // (In an array: the reader takes no bare number or text.)
  if (browser.command("value " + file.string() + " [" + js + "]") != "ok") return std::nullopt;
  const auto list = plat::json::parse(plat::FileManager::contentsOfFile(file.string()).value_or(""));
  if (!list || !list->isArray() || list->size() != 1) return std::nullopt;
  return (*list)[0];
}

// A second of silence for a fake microphone, in `work`.
inline std::string silentWav(const std::filesystem::path& work) {
  const std::filesystem::path path = work / "silence.wav";
  if (!plat::writeWavFile(path.string(), plat::WavData{48000, 1, std::vector<int16_t>(48000)})) return {};
  return path.string();
}

// Where a view of the window's tree dump is drawn, in window points: the
// front-most line holding `needle` that no hidden view holds, its frame
// added to those of the views around it, less a scrolled view's bounds
// origin ("bounds={x, y}") for what lies in its content.
inline std::optional<plat::ui::Rect> windowRectOf(const std::string& dump, const std::string& needle) {
  static const std::regex kFrame("^( *)(\\S+) \\{\\{(-?[0-9.e+-]+), (-?[0-9.e+-]+)\\}, \\{([0-9.e+-]+), ([0-9.e+-]+)\\}\\}(.*)$");
  static const std::regex kBounds(" bounds=\\{(-?[0-9.e+-]+), (-?[0-9.e+-]+)\\}");
  std::vector<std::pair<size_t, plat::ui::Point>> around;  // indent, origin in the window
  std::vector<std::pair<size_t, bool>> hidden;             // indent, hidden
  std::optional<plat::ui::Rect> found;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, kFrame)) continue;
    const size_t indent = m[1].length();
    while (!around.empty() && around.back().first >= indent) around.pop_back();
    while (!hidden.empty() && hidden.back().first >= indent) hidden.pop_back();
    const plat::ui::Point parent = around.empty() ? plat::ui::Point{} : around.back().second;
    const plat::ui::Point origin{parent.x + std::stod(m[3].str()), parent.y + std::stod(m[4].str())};
    const bool isHidden = m[7].str().find(" hidden") != std::string::npos ||
                          (!hidden.empty() && hidden.back().second);
    // Where its subviews' frames start on the screen.
    plat::ui::Point content = origin;
    std::smatch b;
    const std::string rest = m[7].str();
    if (std::regex_search(rest, b, kBounds)) {
      content.x -= std::stod(b[1].str());
      content.y -= std::stod(b[2].str());
    }
    around.emplace_back(indent, content);
    hidden.emplace_back(indent, isHidden);
    if (!isHidden && line.find(needle) != std::string::npos) {
      found = plat::ui::Rect(origin.x, origin.y, std::stod(m[5].str()), std::stod(m[6].str()));
    }
  }
  return found;
}

// The middle of that view, "X Y" for a browser command; "" when none.
inline std::string middleOf(hoste2e::HostProcess& host, const std::string& needle) {
  const auto rect = windowRectOf(hoste2e::dumpOf(host.command("tree")), needle);
  if (!rect) return {};
  std::ostringstream out;
  out << rect->midX() << " " << rect->midY();
  return out.str();
}

// How far two pictures of the screen are apart: the mean difference of
// the colour channels (0 to 255) and the share of pixels with a channel
// more than 48 apart; both 255 and 1 when their sizes differ.
struct Difference {
  double mean = 255;
  double farShare = 1;
};
inline Difference differenceOf(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto pa = plat::ui::Image::imageWithContentsOfFile(a.string());
  const auto pb = plat::ui::Image::imageWithContentsOfFile(b.string());
  Difference d;
  if (!pa || !pb || pa->pixelWidth() != pb->pixelWidth() || pa->pixelHeight() != pb->pixelHeight()) return d;
  const auto& xa = pa->pixels();
  const auto& xb = pb->pixels();
  double sum = 0;
  size_t far = 0;
  for (size_t i = 0; i < xa.size(); ++i) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int delta = std::abs(static_cast<int>((xa[i] >> shift) & 0xFF) - static_cast<int>((xb[i] >> shift) & 0xFF));
      sum += delta;
      most = std::max(most, delta);
    }
    far += most > 48;
  }
  d.mean = sum / (3.0 * static_cast<double>(xa.size()));
  d.farShare = static_cast<double>(far) / static_cast<double>(xa.size());
  return d;
}

// The host's picture `name` in its snapshot folder.
inline std::optional<std::filesystem::path> pictureNamed(const std::filesystem::path& shots, const std::string& name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(shots, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > name.size() + 4 && file.compare(file.size() - name.size() - 4, std::string::npos, name + ".png") == 0) {
      return entry.path();
    }
  }
  return std::nullopt;
}

// Until the page shows what the host pictures (JPEG's loss aside): the
// host's picture and the page's taken again while they differ; the last
// difference in `last`.
inline bool pageShowsTheHostsPicture(hoste2e::HostProcess& host, Browser& browser,
                                     const std::filesystem::path& shots, const std::filesystem::path& work,
                                     const std::string& name, Difference* last) {
  int attempt = 0;
  return hoste2e::until([&] {
    const std::string picture = name + "-" + std::to_string(attempt++);
    if (host.command("snapshot " + picture) != "ok") return false;
    const auto own = pictureNamed(shots, picture);
    const std::filesystem::path page = work / (picture + "-page.png");
    if (!own || browser.command("picture " + page.string()) != "ok") return false;
    *last = differenceOf(*own, page);
    return last->mean < 4 && last->farShare < 0.01;
  });
}

}  // namespace liveviewe2e
