// tavolen-class-events: writes the event files of the local server set's
// recorded class ("Linking words for essays", course 300005), the records
// the playback replays beside its two video files: the chat lines of the
// class, the sketchpad opened and closed, and on the whiteboard, in white
// and yellow, which show on the board's dark grey, two ideas joined by an
// arrow while the first video plays, then (the playback clears the board
// as the next video starts) the lesson's linking words ("however",
// "moreover", "therefore") written letter by letter. The records and the whiteboard frames are made by the
// application's own classes (app/live/BaseRecord.h, IMMsgRecord.h,
// app/whiteboard/RoomMsg.h), so the files are what a recording holds.
// Run by scripts/gen-recorded-class at authoring time; the output is
// committed.
//
// Usage: tavolen-class-events FOLDER   (writes FOLDER/300005_300.1 and .2)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"

namespace classevents {

constexpr const char* kTeacher = "200003";
constexpr const char* kStudent = "100001";
constexpr int32_t kChatText = 1;
// The canvas the strokes are drawn on, as the teacher's full-screen board
// sent it (a viewer's board scales it to its own).
constexpr int16_t kCanvasWidth = 375;
constexpr int16_t kCanvasHeight = 667;
constexpr int32_t kStrokeWidth = 4;
// Swatches of the colour table that show on the board's dark grey.
constexpr int32_t kWhite = 0;
constexpr int32_t kYellow = 10;
// Letter units: the x-height is 1, a tall letter reaches 1.7; this many
// canvas points a unit, and the gap after a letter.
constexpr double kUnit = 24;
constexpr double kGap = 0.2;
constexpr double kPi = 3.14159265358979323846;

using Polyline = std::vector<std::pair<double, double>>;

struct Letter {
  double width = 0;
  std::vector<Polyline> strokes;
};

// An arc of the ellipse at (cx, cy) from `from` to `to` degrees
// (counter-clockwise from the right), `steps` pieces.
Polyline arc(double cx, double cy, double rx, double ry, double from, double to, int steps) {
  Polyline points;
  for (int i = 0; i <= steps; ++i) {
    const double a = (from + (to - from) * i / steps) * kPi / 180;
    points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return points;
}

Polyline joined(Polyline a, const Polyline& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The handwriting of the few letters the class writes.
Letter letter(char c) {
  switch (c) {
    case 'h':
      return {0.7, {joined({{0, 1.7}, {0, 0}, {0, 0.55}}, joined(arc(0.35, 0.55, 0.35, 0.42, 180, 0, 8), {{0.7, 0}}))}};
    case 'o':
      return {0.7, {arc(0.35, 0.5, 0.35, 0.5, 90, 450, 16)}};
    case 'w':
      return {0.9, {{{0, 1}, {0.2, 0}, {0.45, 0.75}, {0.7, 0}, {0.9, 1}}}};
    case 'e':
      return {0.7, {joined({{0.02, 0.5}, {0.7, 0.5}}, arc(0.36, 0.5, 0.35, 0.5, 0, 320, 14))}};
    case 'v':
      return {0.66, {{{0, 1}, {0.33, 0}, {0.66, 1}}}};
    case 'r':
      return {0.5, {joined({{0, 1}, {0, 0}, {0, 0.6}}, arc(0.4, 0.55, 0.4, 0.42, 180, 80, 6))}};
    case 'm':
      return {0.96,
              {joined(joined({{0, 1}, {0, 0}, {0, 0.6}}, arc(0.24, 0.6, 0.24, 0.4, 180, 0, 6)),
                      joined({{0.48, 0}, {0.48, 0.6}}, joined(arc(0.72, 0.6, 0.24, 0.4, 180, 0, 6), {{0.96, 0}})))}};
    case 't':
      return {0.6, {joined({{0.2, 1.5}, {0.2, 0.25}}, arc(0.45, 0.25, 0.25, 0.25, 180, 300, 5)), {{0, 1}, {0.5, 1}}}};
    case 'f':
      return {0.6, {joined(arc(0.47, 1.45, 0.25, 0.25, 30, 180, 5), {{0.22, 0}}), {{0, 1}, {0.5, 1}}}};
    default:
      return {0.5, {}};
  }
}

// One frame of the class and when it came (ms from the start).
struct Timed {
  int64_t ms = 0;
  std::unique_ptr<BaseRecord> record;
};

std::unique_ptr<BaseRecord> chat(int64_t ms, const char* sender, const std::string& text) {
  std::vector<uint8_t> blob;
  IMMsgRecord::strToBytes(blob, kChatText, std::string(sender), text);
  return std::make_unique<IMMsgRecord>(ms, blob.data(), static_cast<int64_t>(blob.size()));
}

// One stroke frame through `points` (canvas points) at `ms`.
void stroke(std::vector<Timed>& out, int64_t ms, const Polyline& points, int32_t colour, int& strokeCount) {
  ActionPencil pencil;
  pencil.setId("s" + std::to_string(++strokeCount));
  pencil.width = kStrokeWidth;
  pencil.colorIndex = colour;
  pencil.canvasWidth = kCanvasWidth;
  pencil.canvasHeight = kCanvasHeight;
  for (const auto& [x, y] : points) {
    pencil.addPoint(static_cast<int16_t>(std::lround(x)), static_cast<int16_t>(std::lround(y)));
  }
  const std::vector<uint8_t> frame = NewPencilMsg(pencil)->serialize();
  out.push_back({ms, std::make_unique<WBDrawRecord>(ms, frame.data(), static_cast<int64_t>(frame.size()))});
}

// The strokes of `word` with its baseline at `baseline` and its left edge
// at `left` (canvas points), from `fromMs` one after another `stepMs`
// apart.
void write(std::vector<Timed>& out, const std::string& word, double left, double baseline, int32_t colour,
           int64_t fromMs, int64_t stepMs, int& strokeCount) {
  double x = left;
  int64_t ms = fromMs;
  for (char c : word) {
    const Letter l = letter(c);
    for (const Polyline& line : l.strokes) {
      Polyline points;
      for (const auto& [u, v] : line) points.push_back({x + u * kUnit, baseline - v * kUnit});
      stroke(out, ms, points, colour, strokeCount);
      ms += stepMs;
    }
    x += (l.width + kGap) * kUnit;
  }
}

// A box of the diagram, drawn round from its top left corner.
Polyline box(double left, double top, double width, double height) {
  return {{left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}, {left, top}};
}

// The records of the class in order of time.
std::vector<Timed> classRecords() {
  std::vector<Timed> out;
  out.push_back({0, std::make_unique<PlayVideoRecord>(0, "")});
  out.push_back({2000, chat(2000, kTeacher, "Welcome, everyone: today we link our ideas.")});
  out.push_back({5000, chat(5000, kStudent, "Hello!")});
  out.push_back({8000, std::make_unique<OpenSketchpadRecord>(8000)});
  int strokes = 0;
  // Idea 1, the arrow of the linking word, idea 2.
  stroke(out, 9000, box(40, 200, 90, 60), kWhite, strokes);
  stroke(out, 10200, {{140, 230}, {180, 230}, {170, 220}, {180, 230}, {170, 240}}, kYellow, strokes);
  stroke(out, 11400, box(190, 200, 90, 60), kWhite, strokes);
  // The next video (from 14 s) clears the board a few seconds on; the
  // words come after it.
  out.push_back({20000, chat(20000, kTeacher, "First, \"however\" and \"moreover\".")});
  write(out, "however", 40, 230, kWhite, 21000, 500, strokes);
  write(out, "moreover", 40, 310, kWhite, 24500, 400, strokes);
  out.push_back({28000, std::make_unique<PauseRecord>(28000, 4000)});
  out.push_back({32000, std::make_unique<ResumeRecord>(32000)});
  write(out, "therefore", 40, 390, kYellow, 32200, 300, strokes);
  out.push_back({37000, std::make_unique<CloseSketchpadRecord>(37000)});
  out.push_back({40000, chat(40000, kTeacher, "Thank you, see you next week.")});
  out.push_back({45000, std::make_unique<EndRecord>(45000)});
  std::stable_sort(out.begin(), out.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
  return out;
}

bool writeFile(const std::string& path, const std::vector<Timed>& records, size_t from, size_t to) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (size_t i = from; i < to; ++i) {
    const auto bytes = records[i].record->serials();
    if (!bytes) return false;
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  }
  return static_cast<bool>(file);
}

}  // namespace classevents

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<classevents::Timed> records = classevents::classRecords();
  // The first file holds the class up to the first video file's end
  // (14 s), the second the rest.
  size_t split = 0;
  while (split < records.size() && records[split].ms < 14000) ++split;
  if (!classevents::writeFile(folder + "/300005_300.1", records, 0, split) ||
      !classevents::writeFile(folder + "/300005_300.2", records, split, records.size())) {
    std::fprintf(stderr, "cannot write the event files below %s\n", folder.c_str());
    return 1;
  }
  std::printf("wrote %zu and %zu records\n", split, records.size() - split);
  return 0;
}
