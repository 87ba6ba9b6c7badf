// live_view_bench: the host's live view. Three figures, each beside its
// floor measured in the same run:
//  - a picture: from a change on the main thread (a label's new text in a
//    window laid out like a list screen) to the picture's bytes ready to
//    send, against the picture's JPEG encoding alone;
//  - an input: from a page's press read off its socket to the touch
//    delivered, against the touch delivered directly (as `tapat` does);
//  - rest: the CPU of the host program at rest on its sign-in screen with
//    a page connected, against the same program with none;
//  - a click: in headless Chromium on the host program's page, from a
//    mouse press on the sign-in screen ("Phone", then the bar's Back, in
//    turn) to the first changed picture shown there, against the JPEG
//    encoding of the screen's picture and the same JPEG decoded and drawn
//    in the page (beside it the goal's reference: one frame of the page's
//    display and the encoding); and where the rest goes (the picture's
//    coming, its drawing, the frame).
// In the first three a page is played by a plain WebSocket client that
// acknowledges each picture as a browser's page does.
//
//   live_view_bench [rounds (50)] [rest seconds (10)] [clicks (20)]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/tools/host/liveview/LiveViewClient.h"
#include "tools/host/HostSnapshots.h"
#include "tools/host/liveview/LiveView.h"
#include "tools/host/liveview/LiveViewEncoder.h"

namespace {

namespace ui = plat::ui;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A list screen: a bar with a title, rows of a face and three lines.
struct Screen {
  std::shared_ptr<ui::Window> window;
  std::vector<std::shared_ptr<ui::Label>> titles;
  std::shared_ptr<ui::Button> button;
};
Screen makeScreen() {
  Screen s;
  s.window = ui::make<ui::Window>(ui::Rect(0, 0, 375, 667));
  s.window->setBackgroundColor(ui::Color::rgba(0.88, 0.91, 0.92));
  s.window->makeKeyAndVisible();
  auto bar = ui::make<ui::View>(ui::Rect(0, 0, 375, 64));
  bar->setBackgroundColor(ui::Color::rgba(0.17, 0.18, 0.21));
  auto title = ui::make<ui::Label>(ui::Rect(60, 20, 255, 44));
  title->setText("Home");
  title->setTextColor(ui::Color::whiteColor());
  bar->addSubview(title);
  s.window->addSubview(bar);
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 64, 375, 554));
  list->setContentSize({375, 1200});
  s.window->addSubview(list);
  const auto face = ui::drawImage({65, 65}, false, 2, [](ui::GraphicsContext& ctx) {
    ctx.setFillColor(ui::Color::rgba(0.9, 0.7, 0.3));
    ctx.fillEllipseInRect({0, 0, 65, 65});
  });
  for (int row = 0; row < 5; ++row) {
    auto cell = ui::make<ui::View>(ui::Rect(16, 16 + row * 110, 343, 100));
    cell->setBackgroundColor(ui::Color::whiteColor());
    auto picture = ui::make<ui::ImageView>(face);
    picture->setFrame(ui::Rect(10, 10, 65, 65));
    cell->addSubview(picture);
    for (int line = 0; line < 3; ++line) {
      auto label = ui::make<ui::Label>(ui::Rect(88, 10 + line * 28, 245, 22));
      label->setText(line == 0 ? "New conversation class this week" : line == 1 ? "Senior teacher" : "Speaking");
      cell->addSubview(label);
      if (line == 0) s.titles.push_back(label);
    }
    list->addSubview(cell);
  }
  s.button = ui::make<ui::Button>(ui::Rect(0, 618, 375, 49));
  s.window->addSubview(s.button);
  return s;
}

// A page on its own thread: acknowledges every picture, counts them.
struct Page {
  liveviewclient::Client client;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> pictures{0};
  std::thread thread;
  bool open(uint16_t port, const std::string& token) {
    if (client.open(port, token) != 101) return false;
    thread = std::thread([this] {
      while (!stop) {
        const auto m = client.next(std::chrono::milliseconds(50));
        if (!m) continue;
        if (const auto n = liveviewclient::pictureNumber(*m)) {
          ++pictures;
          client.sendText("{\"t\":\"ack\",\"n\":" + std::to_string(*n) + "}");
        }
      }
    });
    return true;
  }
  ~Page() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

std::string tokenOf(const std::string& address) { return address.substr(address.find("?t=") + 3); }

// ---- The host program at rest ----

// The CPU seconds the process's threads have run, to the nanosecond: the
// sum of their scheduler times (/proc/PID/task/*/schedstat; a thread that
// ended meanwhile takes its time with it, and the host at rest starts
// none).
double processCpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream stat(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (stat >> ns) total += static_cast<double>(ns) / 1e9;
  }
  return total;
}

// A program on pipes: its standard input from `*in`, its standard output
// to `*out`, its standard error to nowhere; its process id, or -1.
pid_t spawnOnPipes(const std::vector<std::string>& args, int* in, int* out) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(toChild[1]);
    close(fromChild[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  *in = toChild[1];
  *out = fromChild[0];
  return pid;
}

struct HostRun {
  pid_t pid = -1;
  int in = -1;
  std::thread reader;
  std::mutex mutex;
  std::string address;
  bool start(const std::filesystem::path& data, const std::filesystem::path& shots = {}) {
    std::vector<std::string> args = {TAVOLEN_PROGRAM, "--data", data.string(), "--port-base", "0", "--live-view", "0"};
    if (!shots.empty()) {
      args.push_back("--snapshot");
      args.push_back(shots.string());
    }
    int out = -1;
    pid = spawnOnPipes(args, &in, &out);
    if (pid < 0) return false;
    // Its output is read to its end, so it never waits on a full pipe.
    reader = std::thread([this, out] {
      std::string pending;
      char buffer[65536];
      ssize_t n;
      while ((n = read(out, buffer, sizeof buffer)) > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!address.empty()) continue;
        pending.append(buffer, static_cast<size_t>(n));
        std::smatch m;
        if (std::regex_search(pending, m, std::regex("live view: (http://127[.]0[.]0[.]1:[0-9]+/[?]t=[0-9a-f]+)"))) {
          address = m[1].str();
        }
      }
      close(out);
    });
    return true;
  }
  std::string waitForAddress() {
    for (int i = 0; i < 600; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!address.empty()) return address;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
  // A command line to its standard input (its answer is not read).
  void send(const std::string& command) {
    const std::string line = command + "\n";
    [[maybe_unused]] const ssize_t n = write(in, line.data(), line.size());
  }
  void quit() {
    if (pid <= 0) return;
    const std::string line = "quit\n";
    if (write(in, line.data(), line.size()) < 0) kill(pid, SIGTERM);
    close(in);
    waitpid(pid, nullptr, 0);
    if (reader.joinable()) reader.join();
    pid = -1;
  }
  ~HostRun() { quit(); }
};

// The headless browser on pipes (tests/tools/host/liveview/live_view_browser.py):
// one command a line, one answer line each.
struct Browser {
  pid_t pid = -1;
  int in = -1;
  FILE* out = nullptr;
  bool start() {
    int fd = -1;
    pid = spawnOnPipes({"/usr/bin/python3", LIVE_VIEW_BROWSER}, &in, &fd);
    if (pid < 0) return false;
    out = fdopen(fd, "r");
    return out != nullptr;
  }
  std::string command(const std::string& line) {
    const std::string sent = line + "\n";
    if (write(in, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) return "error: gone";
    char buffer[4096];
    if (!std::fgets(buffer, sizeof buffer, out)) return "error: gone";
    std::string answer = buffer;
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  // The JSON of a page's expression.
  std::optional<Json::Value> value(const std::filesystem::path& work, const std::string& js) {
    const std::filesystem::path file = work / "value.json";
    if (command("value " + file.string() + " [" + js + "]") != "ok") return std::nullopt;
    std::ifstream read(file);
    std::stringstream text;
    text << read.rdbuf();
    const auto list = plat::json::parse(text.str());
    if (!list || !list->isArray() || list->size() != 1) return std::nullopt;
    return (*list)[0];
  }
  ~Browser() {
    if (pid <= 0) return;
    command("quit");
    waitpid(pid, nullptr, 0);
    if (out) std::fclose(out);
    close(in);
  }
};

double cpuOver(pid_t pid, double seconds) {
  const double before = processCpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return processCpuSeconds(pid) - before;
}

}  // namespace

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "a picture: its JPEG encoding alone; an input: the touch delivered directly (as tapat); rest: the host with "
      "no page connected; a click: the screen's picture's JPEG encoding, and the same JPEG decoded and drawn in the "
      "page");
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const double rest = argc > 2 ? std::max(0.2, std::atof(argv[2])) : 10.0;
  const int clicks = argc > 3 ? std::max(2, std::atoi(argv[3])) : 20;

  plat::MainLoop& loop = plat::MainLoop::main();
  loop.bindToCurrentThread();
  Screen screen = makeScreen();
  host::LiveView view([&] { return screen.window.get(); });
  std::string error;
  if (!view.start(0, &error)) {
    std::printf("error: %s\n", error.c_str());
    return 1;
  }
  view.attach();
  Page page;
  if (!page.open(view.port(), tokenOf(view.address()))) {
    std::printf("error: the page could not open its socket\n");
    return 1;
  }
  loop.runUntil([&] { return page.pictures.load() >= 1; }, plat::seconds(10));

  // 1. A picture: the change to the bytes ready, each change made once the
  // last picture is out and a frame's time has gone, so that no pacing
  // waits; the floor encodes the very picture.
  std::mutex timesMutex;
  std::vector<double> changeToReady;
  std::vector<double> lookAndHand;
  std::atomic<uint32_t> ready{0};
  view.setPictureReady([&](uint32_t number, const host::LiveView::PictureTiming& t) {
    std::lock_guard<std::mutex> lock(timesMutex);
    changeToReady.push_back(std::chrono::duration<double, std::milli>(t.ready - t.changed).count());
    lookAndHand.push_back(std::chrono::duration<double, std::milli>(t.handed - t.changed).count());
    ready = number;
  });
  std::vector<double> encodeOnly;
  for (int i = 0; i < rounds; ++i) {
    const uint32_t before = view.picturesMade();
    loop.runFor(plat::seconds(2 * host::LiveView::kFrameSeconds));
    screen.titles[static_cast<size_t>(i) % screen.titles.size()]->setText("Round " + std::to_string(i) + " of the list");
    if (!loop.runUntil([&] { return ready.load() > before; }, plat::seconds(10))) {
      std::printf("error: no picture came in round %d\n", i);
      return 1;
    }
    const auto picture = host::hostsnapshots::screenPicture(*screen.window);
    const auto start = Clock::now();
    const std::string jpeg = host::jpegOfPicture(*picture, host::LiveViewEncoder::kQuality);
    encodeOnly.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (jpeg.empty()) std::printf("error: no JPEG\n");
  }
  view.setPictureReady({});
  double picture = 0;
  double floor = 0;
  double drawing = 0;
  {
    std::lock_guard<std::mutex> lock(timesMutex);
    picture = median(changeToReady);
    drawing = median(lookAndHand);
    floor = median(encodeOnly);
  }
  std::printf("picture, change to bytes ready   %8.2f ms   floor (encoding) %6.2f ms   over the floor %6.2f ms   ratio %.2f\n",
              picture, floor, picture - floor, floor > 0 ? picture / floor : 0);
  std::printf("  of which drawing the window, comparing and handing over %.2f ms (median of %d)\n", drawing, rounds);

  // 2. An input: a press and a release from the page; the floor a press
  // and a release through the injector directly.
  std::vector<double> received;
  view.setInputActed([&](const host::LiveViewEvent& e, plat::MonoTime at, bool) {
    if (e.kind == host::LiveViewEvent::Kind::Down) {
      received.push_back(
          std::chrono::duration<double, std::milli>(plat::Clock::current().monotonicNow() - at).count());
    }
  });
  std::vector<double> direct;
  // Each touch well after the last input's pictures, which are looked at
  // at once for a while after it.
  const plat::Duration apart = plat::seconds(host::LiveView::kInputAnswerSeconds + host::LiveView::kFrameSeconds);
  for (int i = 0; i < rounds; ++i) {
    loop.runFor(apart);
    const size_t had = received.size();
    page.client.sendText(R"({"t":"down","x":187,"y":640})");
    page.client.sendText(R"({"t":"up","x":187,"y":640})");
    loop.runUntil([&] { return received.size() > had; }, plat::seconds(10));
    loop.runFor(apart);
    ui::TouchInjector injector(*screen.window);
    const auto start = Clock::now();
    auto touch = injector.down({187, 640});
    direct.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    injector.up(touch);
  }
  view.setInputActed({});
  const double input = median(received);
  const double touchFloor = median(direct);
  std::printf("input, read to touch delivered   %8.3f ms   floor (the touch alone) %6.3f ms   over the floor %6.3f ms\n",
              input, touchFloor, input - touchFloor);

  // 3. The host program at rest on its sign-in screen, without a page and
  // with one.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("live-view-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  {
    HostRun run;
    if (!run.start(data)) {
      std::printf("error: the host did not start\n");
      return 1;
    }
    const std::string address = run.waitForAddress();
    if (address.empty()) {
      std::printf("error: the host printed no live view\n");
      return 1;
    }
    // Its first start plays the introduction and loads: the rest comes after.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(3.0, 2.5 * rest)));
    const double alone = cpuOver(run.pid, rest);
    const std::string port = address.substr(17, address.find('/', 17) - 17);
    Page watcher;
    if (!watcher.open(static_cast<uint16_t>(std::stoi(port)), tokenOf(address))) {
      std::printf("error: the page could not open the host's socket\n");
      return 1;
    }
    for (int i = 0; i < 200 && watcher.pictures.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint64_t before = watcher.pictures.load();
    const double watched = cpuOver(run.pid, rest);
    const uint64_t during = watcher.pictures.load() - before;
    std::printf("rest, host CPU over %.1f s         with a page %7.4f s   floor (no page) %7.4f s   ratio %.2f   pictures sent meanwhile %llu\n",
                rest, watched, alone, alone > 0 ? watched / alone : 0, static_cast<unsigned long long>(during));
  }
  std::filesystem::remove_all(data);

  // 4. A click in headless Chromium to its first changed picture shown.
  {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("live-view-bench-clicks-" + std::to_string(getpid()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    HostRun run;
    Browser browser;
    if (!run.start(work / "data", work / "shots") || !browser.start()) {
      std::printf("error: the host or the browser did not start\n");
      return 1;
    }
    const std::string address = run.waitForAddress();
    if (address.empty() || browser.command("open " + address) != "ok") {
      std::printf("error: the page did not open\n");
      return 1;
    }
    // The introduction over, the sign-in screen at rest: no picture for a
    // while.
    auto atRest = [&](double seconds) {
      for (int i = 0; i < 200; ++i) {
        const auto before = browser.value(work, "liveView.pictures");
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto after = browser.value(work, "liveView.pictures");
        if (before && after && *before == *after) return true;
      }
      return false;
    };
    std::this_thread::sleep_for(std::chrono::seconds(4));
    atRest(1.0);
    // "Phone" on the sign-in screen, then the next screen's Back.
    const char* const kTargets[] = {"187 382", "14 42"};
    std::vector<double> came, drawn, shown;
    for (int i = 0; i < clicks; ++i) {
      if (browser.command(std::string("click ") + kTargets[i % 2]) != "ok" ||
          browser.command("wait liveView.answer.shown > 0") != "ok") {
        std::printf("error: click %d was not answered\n", i);
        return 1;
      }
      const auto answer = browser.value(work, "liveView.answer");
      if (!answer) return 1;
      came.push_back((*answer)["came"].asDouble());
      drawn.push_back((*answer)["drawn"].asDouble());
      shown.push_back((*answer)["shown"].asDouble());
      atRest(0.4);
    }
    // The floor: a frame of the page's display (the median of 60 of its
    // frames), and the JPEG of the screen's picture (the host's own
    // picture of the sign-in screen, encoded here).
    browser.command(
        "run window.frameGaps = []; let last = 0; const next = (t) => { if (last) frameGaps.push(t - last); last = t;"
        " if (frameGaps.length < 60) requestAnimationFrame(next); }; requestAnimationFrame(next);");
    browser.command("wait frameGaps.length >= 60");
    const auto frameList = browser.value(work, "frameGaps");
    std::vector<double> frames;
    if (frameList) {
      for (const auto& f : *frameList) frames.push_back(f.asDouble());
    }
    run.send("snapshot bench-sign-in");
    std::filesystem::path picturePath;
    for (int i = 0; i < 200 && picturePath.empty(); ++i) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(work / "shots", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 18 && name.compare(name.size() - 18, 18, "-bench-sign-in.png") == 0) picturePath = entry.path();
      }
      if (picturePath.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto picture = picturePath.empty() ? nullptr : ui::Image::imageWithContentsOfFile(picturePath.string());
    std::vector<double> encodings;
    for (int i = 0; picture && i < 20; ++i) {
      const auto start = Clock::now();
      const std::string jpeg = host::jpegOfPicture(*picture, host::LiveViewEncoder::kQuality);
      encodings.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (jpeg.empty()) std::printf("error: no JPEG\n");
    }
    // The page's own part of it: the same JPEG decoded and drawn there, on
    // a canvas of the screen's size, as the page draws a picture.
    std::string jpeg = picture ? host::jpegOfPicture(*picture, host::LiveViewEncoder::kQuality) : std::string();
    std::vector<double> pageDraws;
    if (!jpeg.empty()) {
      const std::string base64 = plat::Crypto::base64(plat::ByteView(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
      browser.command(
          "run window.drawTimes = []; const bytes = Uint8Array.from(atob('" + base64 +
          "'), (c) => c.charCodeAt(0)); const blob = new Blob([bytes], { type: 'image/jpeg' });"
          " const canvas = document.createElement('canvas'); canvas.width = " + std::to_string(picture->pixelWidth()) +
          "; canvas.height = " + std::to_string(picture->pixelHeight()) + "; const paint = canvas.getContext('2d');"
          " (async () => { for (let i = 0; i < 20; i++) { const t = performance.now();"
          " const bitmap = await createImageBitmap(blob); paint.drawImage(bitmap, 0, 0); bitmap.close();"
          " drawTimes.push(performance.now() - t); } })();");
      browser.command("wait drawTimes.length >= 20");
      if (const auto times = browser.value(work, "drawTimes")) {
        for (const auto& t : *times) pageDraws.push_back(t.asDouble());
      }
    }
    const double frame = median(frames);
    const double encoding = median(encodings);
    const double pageDraw = pageDraws.empty() ? 0 : *std::min_element(pageDraws.begin(), pageDraws.end());
    // What the path cannot do without: the picture's encoding here, and its
    // decoding and drawing in the page (the fastest of them: the page's
    // first drawings are slower than those of a page that has drawn many).
    const double floorClick = encoding + pageDraw;
    const double medianShown = median(shown);
    const double most = shown.empty() ? 0 : *std::max_element(shown.begin(), shown.end());
    std::printf("click to its first changed picture shown, headless Chromium  median %6.1f ms   at most %6.1f ms   "
                "floor (its JPEG %.1f ms + decoded and drawn in the page %.1f ms) %6.1f ms   ratio %.2f   (%d clicks)\n",
                medianShown, most, encoding, pageDraw, floorClick, floorClick > 0 ? medianShown / floorClick : 0, clicks);
    std::printf("  goal: a median within 20 ms, against a frame of the page's display (%.1f ms) and the JPEG: %.1f ms\n",
                frame, frame + encoding);
    std::printf("  of which the picture came %.1f ms after the press, was drawn %.1f ms after it came, and shown "
                "%.1f ms after that (medians)\n",
                median(came), median(drawn) - median(came), medianShown - median(drawn));
    run.quit();
    std::filesystem::remove_all(work);
  }
  std::printf("done\n");
  return 0;
}
