// The pictures the application's code names: every name its sources ask
// the bundle for has a picture file, and none is one flat colour unless it
// is flat on purpose (tests/app/core/ResourcePictureChecks.h). The names
// are read out of the sources under app/ (the reader is checked on a
// fixture of every form first):
// - a text given to Image::imageNamed or AnimatedImage::animatedImageNamed,
//   also as a branch of a conditional (not the texts of calls inside the
//   argument, such as a dictionary key);
// - a named constant given there, or an element of a constant list of
//   texts, resolved to its texts: by its declaration in the same source or
//   its header, else anywhere;
// - a variable given there that the source sets to such texts (a picture
//   chosen by language or device): the texts of its assignments;
// - any text that names a picture file with its type ("ym.png",
//   "close5.png"): the forms the code hands to helpers that ask the bundle;
// - any text that is the bare name of a picture of the resources (tables
//   of names): checked for flatness, as its file exists.
// Names the code builds at run time (a prefix and a number) are seen only
// where the code spells them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/BuildSettings.h"
#include "platform/ui/Image.h"
#include "tests/app/core/ResourcePictureChecks.h"

namespace resourcepicturestest {

namespace fs = std::filesystem;

// ---- Reading the names out of the sources ----

bool identifierChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// A source with its comments dropped and every text literal replaced by
// "#N", N its index in `literals`; raw literals become "" (they hold data,
// not names). Digit separators (1'000) are kept as they are.
struct Tokens {
  std::string code;
  std::vector<std::string> literals;
};

Tokens tokenize(const std::string& text) {
  Tokens out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      out.code += ' ';
    } else if (c == '"' && i > 0 && text[i - 1] == 'R' && (i < 2 || !identifierChar(text[i - 2]))) {
      const size_t open = text.find('(', i);
      const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
      const size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
      i = end == std::string::npos ? n : end + close.size();
      out.code += "\"\"";
    } else if (c == '"') {
      std::string value;
      ++i;
      while (i < n && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < n) value += text[i++];
        value += text[i++];
      }
      ++i;
      out.code += "\"#" + std::to_string(out.literals.size()) + "\"";
      out.literals.push_back(value);
    } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
      out.code += text[i++];
      while (i < n && text[i] != '\'') {
        if (text[i] == '\\' && i + 1 < n) out.code += text[i++];
        out.code += text[i++];
      }
      if (i < n) out.code += text[i++];
    } else {
      out.code += text[i++];
    }
  }
  return out;
}

void skipSpaces(const std::string& s, size_t& i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// The literal "#N" at `i` (moving past it), or -1.
long literalAt(const std::string& s, size_t& i) {
  if (s.compare(i, 2, "\"#") != 0) return -1;
  size_t end = i + 2;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  if (end == i + 2 || end >= s.size() || s[end] != '"') return -1;
  const long index = std::stol(s.substr(i + 2, end - i - 2));
  i = end + 1;
  return index;
}

// Each identifier of the code with where it starts.
template <typename Visit>
void forEachIdentifier(const std::string& s, Visit visit) {
  for (size_t i = 0; i < s.size();) {
    if (!identifierChar(s[i]) || std::isdigit(static_cast<unsigned char>(s[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && identifierChar(s[end])) ++end;
    visit(i, s.substr(i, end - i));
    i = end;
  }
}

// "kName": the house form of a named constant.
bool isConstantName(const std::string& id) {
  return id.size() > 1 && id[0] == 'k' && (std::isupper(static_cast<unsigned char>(id[1])) || std::isdigit(static_cast<unsigned char>(id[1])));
}

// The end of the bracketed group that opens at `i` (just past its close),
// or npos.
size_t groupEnd(const std::string& s, size_t i) {
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == '(' || s[i] == '[' || s[i] == '{') ++depth;
    if (s[i] == ')' || s[i] == ']' || s[i] == '}') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string::npos;
}

std::string trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

// The branches of a conditional at the top of `e` ("a ? b : c" gives b and
// the branches of c), or `e` itself.
std::vector<std::string> branches(const std::string& e) {
  int depth = 0;
  for (size_t q = 0; q < e.size(); ++q) {
    const char c = e[q];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c != '?' || depth != 0) continue;
    int inner = 0;
    for (size_t k = q + 1; k < e.size(); ++k) {
      const char d = e[k];
      if (d == '(' || d == '[' || d == '{') ++inner;
      if (d == ')' || d == ']' || d == '}') --inner;
      const bool scope = (k > 0 && e[k - 1] == ':') || (k + 1 < e.size() && e[k + 1] == ':');
      if (d == ':' && inner == 0 && !scope) {
        std::vector<std::string> out = branches(e.substr(q + 1, k - q - 1));
        for (const auto& b : branches(e.substr(k + 1))) out.push_back(b);
        return out;
      }
    }
    break;
  }
  return {trimmed(e)};
}

struct Declaration {
  std::string file;
  std::vector<std::string> values;
};

using Sources = std::map<std::string, std::string>;  // path -> text
using Names = std::map<std::string, std::set<std::string>>;  // name -> files that name it

// "name.png", "name@2x.png", "name.jpg", "name.gif": a word, then word
// characters, "@" or "-", then the type.
bool namesTypedPicture(const std::string& v) {
  const size_t dot = v.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string type = v.substr(dot);
  if (type != ".png" && type != ".jpg" && type != ".gif") return false;
  if (!identifierChar(v[0])) return false;
  return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return identifierChar(c) || c == '@' || c == '-'; });
}

std::string stemOf(const std::string& path) { return (fs::path(path).parent_path() / fs::path(path).stem()).string(); }

// Every picture name the sources ask for; `bareNames` are the resources'
// pictures by bare name, `notPictures` file names that are no pictures.
Names picturesNamedIn(const Sources& sources, const std::set<std::string>& bareNames,
                      const std::set<std::string>& notPictures) {
  std::map<std::string, Tokens> tokens;
  for (const auto& [path, text] : sources) tokens[path] = tokenize(text);

  // Constants declared with a text or a list of texts.
  std::map<std::string, std::vector<Declaration>> constants;
  for (const auto& [path, t] : tokens) {
    const std::string& s = t.code;
    forEachIdentifier(s, [&, &path = path, &t = t](size_t at, const std::string& id) {
      if (!isConstantName(id)) return;
      size_t i = at + id.size();
      skipSpaces(s, i);
      if (i < s.size() && s[i] == '[') {
        const size_t end = s.find(']', i);
        if (end == std::string::npos) return;
        i = end + 1;
        skipSpaces(s, i);
      }
      if (i >= s.size() || (s[i] != '=' && s[i] != '{')) return;
      if (s[i] == '=') {
        if (i + 1 < s.size() && s[i + 1] == '=') return;  // a comparison
        ++i;
        skipSpaces(s, i);
      }
      Declaration d{path, {}};
      if (const long one = literalAt(s, i); one >= 0) {
        d.values.push_back(t.literals[static_cast<size_t>(one)]);
      } else if (i < s.size() && s[i] == '{') {
        ++i;
        while (true) {
          skipSpaces(s, i);
          if (i < s.size() && s[i] == '}') break;
          const long each = literalAt(s, i);
          if (each < 0) return;  // not a list of texts only
          d.values.push_back(t.literals[static_cast<size_t>(each)]);
          skipSpaces(s, i);
          if (i < s.size() && s[i] == ',') ++i;
        }
      }
      if (!d.values.empty()) constants[id].push_back(std::move(d));
    });
  }

  Names names;
  static const std::regex literalBranch(R"re(^"#(\d+)"$)re");
  static const std::regex constantBranch(R"(^(?:\w+::)*(k[A-Z0-9]\w*)(?:\[[^\]]*\])?$)");
  static const std::regex variableBranch(R"(^[A-Za-z_]\w*$)");
  // The texts a branch stands for: a literal, or a constant's texts (its
  // declaration in the same source or its header, else anywhere).
  const auto textsOf = [&](const std::string& b, const std::string& path, const Tokens& t) {
    std::vector<std::string> out;
    std::smatch m;
    if (std::regex_match(b, m, literalBranch)) {
      out.push_back(t.literals[std::stoul(m[1].str())]);
    } else if (std::regex_match(b, m, constantBranch)) {
      const auto found = constants.find(m[1].str());
      if (found == constants.end()) return out;  // computed elsewhere
      std::vector<const Declaration*> local;
      for (const Declaration& d : found->second) {
        if (stemOf(d.file) == stemOf(path)) local.push_back(&d);
      }
      if (local.empty()) {
        for (const Declaration& d : found->second) local.push_back(&d);
      }
      for (const Declaration* d : local) out.insert(out.end(), d->values.begin(), d->values.end());
    }
    return out;
  };
  // The right-hand sides of every assignment to (or initialisation of) the
  // variable `name` in a source.
  const auto assignedTo = [](const std::string& s, const std::string& name) {
    std::vector<std::string> out;
    forEachIdentifier(s, [&](size_t at, const std::string& id) {
      if (id != name) return;
      size_t i = at + id.size();
      skipSpaces(s, i);
      if (i >= s.size() || s[i] != '=' || (i + 1 < s.size() && s[i + 1] == '=')) return;
      const size_t end = s.find(';', i);
      if (end == std::string::npos) return;
      out.push_back(trimmed(s.substr(i + 1, end - i - 1)));
    });
    return out;
  };
  for (const auto& [path, t] : tokens) {
    const std::string& s = t.code;
    forEachIdentifier(s, [&, &path = path, &t = t](size_t at, const std::string& id) {
      if (id != "imageNamed" && id != "animatedImageNamed") return;
      const size_t open = at + id.size();
      if (open >= s.size() || s[open] != '(') return;
      const size_t end = groupEnd(s, open);
      if (end == std::string::npos) return;
      const std::string argument = trimmed(s.substr(open + 1, end - open - 2));
      if (argument.rfind("const ", 0) == 0) return;  // a declaration
      for (const std::string& b : branches(argument)) {
        std::vector<std::string> texts = textsOf(b, path, t);
        // A local variable the code sets to texts by a choice (a picture
        // by language or device): the texts of its assignments.
        if (texts.empty() && std::regex_match(b, variableBranch) && !isConstantName(b)) {
          for (const std::string& value : assignedTo(s, b)) {
            for (const std::string& each : branches(value)) {
              for (std::string& v : textsOf(each, path, t)) texts.push_back(std::move(v));
            }
          }
        }
        for (const std::string& v : texts) names[v].insert(path);
      }
    });
    for (const std::string& v : t.literals) {
      if ((namesTypedPicture(v) && !notPictures.count(v)) || bareNames.count(v)) names[v].insert(path);
    }
  }
  return names;
}

// ---- The application's sources and pictures ----

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Sources applicationSources() {
  Sources sources;
  const fs::path root = fs::path(plat::BuildSettings::sourceDir());
  for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
      sources[fs::relative(entry.path(), root).string()] = readText(entry.path());
    }
  }
  return sources;
}

std::set<std::string> resourcePictures() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(plat::Bundle::main().resourcePath())) {
    const std::string file = entry.path().filename().string();
    if (resourcepictures::bareName(file) != file) names.insert(resourcepictures::bareName(file));
  }
  return names;
}

// File names in the sources that are no pictures of the bundle.
const std::map<std::string, std::string> kNotPictures = {
    {"temp.jpg", "the photo page's temporary file of a picture being uploaded"},
};

// Pictures the code asks for only on a tablet: the application is a phone
// application and its host is a phone, so the tablet's sign-in pictures
// are not among its resources.
const std::map<std::string, std::string> kTabletOnly = {
    {"bg_ipad", "the sign-in page's background on a tablet"},
    {"Button_ipad", "the sign-in buttons' background on a tablet"},
    {"Button_hightlight_ipad", "the sign-in buttons' pressed background on a tablet"},
    {"logo_zh_ipad", "the sign-in page's logo in simplified Chinese on a tablet"},
    {"logo_tr_ipad", "the sign-in page's logo in traditional Chinese on a tablet"},
    {"logo_en_ipad", "the sign-in page's logo in other languages on a tablet"},
};

std::string where(const std::set<std::string>& files) {
  std::string out;
  for (const auto& f : files) out += (out.empty() ? "" : ", ") + f;
  return out;
}

TEST(ResourcePicturesTest, TheReaderFindsNamesInEveryFormTheCodeUses) {
  const Sources sources = {
      {"app/a/Screen.cpp", R"cpp(
// imageNamed("commented") and /* imageNamed("blocked") */
constexpr const char* kBack = "back";
const char* const kTabs[] = {"tab1", "tab2"};
const Entry kRows[] = {{1, "a title"}};
auto json = R"({"image": "raw"})";
void Screen::build(bool on) {
  a->setImage(plat::ui::Image::imageNamed("direct"));
  b->setImage(ui::Image::imageNamed(on ? "on" : kBack));
  c->setImage(Image::imageNamed(kTabs[i]));
  d->setImage(Image::imageNamed(other::kShared));
  e->setImage(Image::imageNamed(lookup(dictionary, "a key") == kOn ? kBack : name));
  f->setImage(Image::imageNamed(kRows[0].image));
  auto g = plat::ui::AnimatedImage::animatedImageNamed(kSpinner);
  button(frame, "close.png", [] {});
  int big = 1'000'000;
  std::string t = "temp.jpg";
  const std::string list[] = {"listed", "not a picture"};
}
void Screen::logo(bool pad, bool chinese) {
  const char* image = nullptr;
  if (pad) image = "pad logo";
  else image = chinese ? "logo a" : kBack;
  if (image) g->setImage(Image::imageNamed(image));
  std::string title = "a title, not a picture";
  h->setText(title);
}
)cpp"},
      {"app/a/Screen.h", R"cpp(
class Screen { static constexpr const char* kSpinner = "spin.gif"; };
)cpp"},
      {"app/b/Other.cpp", R"cpp(
namespace other { const char* const kShared = "shared"; }
constexpr const char* kBack = "another back";  // a constant of the same name elsewhere
)cpp"},
  };
  const Names names = picturesNamedIn(sources, {"listed"}, {"temp.jpg"});
  std::set<std::string> found;
  for (const auto& [name, files] : names) found.insert(name);
  EXPECT_EQ(found, (std::set<std::string>{"direct", "on", "back", "tab1", "tab2", "shared", "spin.gif", "close.png",
                                          "listed", "pad logo", "logo a"}));
  EXPECT_EQ(names.at("spin.gif"), (std::set<std::string>{"app/a/Screen.cpp", "app/a/Screen.h"}));
  EXPECT_EQ(names.at("back"), (std::set<std::string>{"app/a/Screen.cpp"})) << "the constant of its own source";
  EXPECT_EQ(names.at("shared"), (std::set<std::string>{"app/a/Screen.cpp"}));
}

TEST(ResourcePicturesTest, EveryPictureTheCodeNamesHasAFileThatIsNotOneFlatColour) {
  std::set<std::string> notPictures;
  for (const auto& [name, why] : kNotPictures) notPictures.insert(name);
  const Names names = picturesNamedIn(applicationSources(), resourcePictures(), notPictures);
  // The reader sees the code's own forms: constants, helpers' file names,
  // qualified class constants, the animated picture.
  for (const char* known : {"bubble", "bubble2", "switch.png", "picture2.png", "slide", "loading_1.gif", "function"}) {
    EXPECT_TRUE(names.count(known)) << known;
  }
  for (const auto& [name, files] : names) {
    if (kTabletOnly.count(name)) continue;
    EXPECT_EQ(resourcepictures::pictureProblem(name), "") << "\"" << name << "\", named in " << where(files);
  }
  // The tables hold only what they must.
  for (const auto& [name, why] : kTabletOnly) {
    EXPECT_TRUE(names.count(name)) << name << " is no longer named: drop it from the table";
    EXPECT_EQ(resourcepictures::pictureProblem(name), resourcepictures::kNoFile) << name << " has a file now";
  }
  for (const auto& [name, why] : resourcepictures::kFlatOnPurpose) {
    EXPECT_TRUE(names.count(name)) << name << " is no longer named: drop it from the table";
    const auto picture = plat::ui::Image::imageNamed(name);
    ASSERT_TRUE(picture) << name;
    EXPECT_TRUE(resourcepictures::isOneFlatColour(*picture)) << name << " is drawn now: drop it from the table";
  }
}

TEST(ResourcePicturesTest, TheFlatnessCheckTellsAFlatPictureFromADrawnOne) {
  plat::ui::Image clear(3, 2);
  EXPECT_TRUE(resourcepictures::isOneFlatColour(clear));
  plat::ui::Image orange(3, 2);
  std::fill(orange.mutablePixels().begin(), orange.mutablePixels().end(), 0xFFF2AD2Eu);
  EXPECT_TRUE(resourcepictures::isOneFlatColour(orange));
  plat::ui::Image dot = orange;
  dot.mutablePixels()[4] = 0xFF000000u;
  EXPECT_FALSE(resourcepictures::isOneFlatColour(dot));
  // Clear pixels are one colour whatever their stored channels; a shape on
  // a clear ground is drawn.
  plat::ui::Image ring(3, 2);
  ring.mutablePixels()[1] = 0x00FFFFFFu;
  EXPECT_TRUE(resourcepictures::isOneFlatColour(ring));
  ring.mutablePixels()[2] = 0xFFFFFFFFu;
  EXPECT_FALSE(resourcepictures::isOneFlatColour(ring));
  // By name, as the code asks for it.
  EXPECT_EQ(resourcepictures::pictureProblem("no such picture"), resourcepictures::kNoFile);
  EXPECT_EQ(resourcepictures::pictureProblem("close5.png"), "") << "found at the screen's scale";
  EXPECT_EQ(resourcepictures::pictureProblem("slide"), "") << "flat on purpose";
  EXPECT_EQ(resourcepictures::pictureProblem("loading_1.gif"), "");
}

}  // namespace resourcepicturestest
