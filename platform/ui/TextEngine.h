// TextEngine: the one text engine of the interface layer, inside
// platform/ui only (the rest of the tree measures through TextLayout.h and
// Font.h, and draws through GraphicsContext). Pango lays text out over
// HarfBuzz (shaping, kerning, Unicode line breaking, font fallback) with a
// fontconfig configuration of its own that sees exactly the project's
// faces (DejaVu Sans Condensed and its bold, WenQuanYi Micro Hei, Noto
// Color Emoji) and nothing else installed, read from the cache the build
// made of them, hinting off and metrics unrounded, so every machine with
// those packages measures the same and a picture at any scale shows the
// positions measured. Shaped layouts are kept in a bounded cache keyed by
// text, attributes and options; measuring and drawing share them. Every
// entry point takes the engine's lock, so text may be measured from any
// thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace plat::ui {

struct ShapedText {
  ~ShapedText();
  // Lines with their geometry (no glyphs), size and truncation; `shaped`
  // is left empty.
  TextLayoutResult geometry;
  // The engine's lines, one per geometry line (TextEngine.cpp).
  struct Native;
  std::unique_ptr<Native> native;
};

namespace textengine {

// Sets the engine up and readies the fonts the interface sets most on the
// global work queue, once a process (later calls do nothing); a text
// measured meanwhile waits for one font at most. The application's launch
// calls it.
void prepareInBackground();

// How the engine's set-up found its faces.
enum class FaceSource {
  Cache,    // fontconfig's cache of the build's face folder, no face read
  Scanned,  // the face folder scanned (its cache missing or out of date), the cache written anew
  Files,    // no face folder: every face file scanned
};
// This process's (sets the engine up).
FaceSource faceSource();

// The file of every face the engine sees (a face folder's links as they
// are named there), once for each face a file holds.
std::vector<std::string> faceFiles();

// The faces of `folder` added to a configuration of the engine's that
// keeps fontconfig's cache in `cacheFolder`, as the engine's set-up adds
// them with the build's list of faces `listed`: how they were found, how
// many there are, and how many listed faces on the machine that the folder
// lacks were added as their files (without the folder, every listed file
// is added).
struct FaceFolderLoad {
  FaceSource source = FaceSource::Files;
  size_t faces = 0;
  size_t filesAdded = 0;
};
FaceFolderLoad loadFaceFolder(const std::string& folder, const std::string& cacheFolder,
                              const std::vector<std::string>& listed = {});

// Ascent and descent (both positive) of a font's line: a line of text in
// the font alone is ascent + descent high with its baseline at ascent.
struct LineMetrics {
  double ascent = 0;
  double descent = 0;
};
LineMetrics metricsOf(const Font& font);

// The advance of a text set on one line in `font` (line breaks set
// nothing; trailing spaces count).
double advanceWidthOf(std::string_view utf8, const Font& font);

// The text laid out for the options (paragraph style of the first
// character already applied by the caller).
std::shared_ptr<const ShapedText> shape(const AttributedString& text, const TextLayoutOptions& options);

// Forgets the shaped layouts kept: the next measure of any text shapes it
// anew, as a process does the first time it sets the text (a bench's floor
// measures a page's first layout so).
void forgetShapedTexts();

// The clusters of each line of `layout` (from shape() of `text`) as
// glyph records, with the lines' texts.
void addGlyphs(TextLayoutResult& layout, const AttributedString& text, const TextLayoutOptions& options);

// How paintLines lays the glyphs down.
enum class Paint { Fill, Stroke, Silhouette };
// Draws the glyphs of the layout's lines with the layout's top left at
// `origin`, in their own colours (Fill), as outlines in `colour` or each
// line's first colour (Stroke, with the context's line width and join), or
// filled in `colour` alone (Silhouette, a shadow). Colour glyphs (emoji)
// have no outline: Stroke draws them as they are, Silhouette their shape in
// the colour. Lines that start below
// `clipHeight` are left out (the first always shows). `alpha` multiplies
// the whole.
void paintLines(void* cairoContext, const TextLayoutResult& layout, Point origin, Paint paint,
                std::optional<Color> colour, double alpha, double clipHeight);

}  // namespace textengine
}  // namespace plat::ui
