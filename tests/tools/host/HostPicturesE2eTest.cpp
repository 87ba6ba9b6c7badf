// The host's paging picture viewer end to end: the seeded student signs in
// by phone, opens the teacher's chat, sends a picture chosen in the photo
// picker ("pick"), and a tap on the sent picture opens the viewer on it,
// drawn across the screen on black (checked in the picture the host took).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/ui/Image.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostpicturese2etest {

namespace fs = std::filesystem;

constexpr const char* kStudentPhone = "13800000001";
constexpr uint64_t kStudentTinyId = 1100001;
constexpr const char* kTeacherUid = "200001";
// The chosen picture: one colour, wider than high.
constexpr uint32_t kPictureArgb = 0xFFD62828u;
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;
// The toolbar's more button, the panel's photo button and a sent
// picture's cover, by their pictures.
constexpr const char* kMoreButton = "function";
constexpr const char* kPhotoButton = "photo2";
constexpr const char* kSentCover = "bubble4";

bool near(const plat::ui::Color& pixel, uint32_t argb) {
  const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
  return std::abs(pixel.red - r) < 0.08 && std::abs(pixel.green - g) < 0.08 && std::abs(pixel.blue - b) < 0.08;
}

fs::path pictureNamed(const fs::path& shots, const std::string& name) {
  const std::regex file("[0-9]{3}-" + name + "[.]png");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(shots, ec)) {
    if (std::regex_match(entry.path().filename().string(), file)) return entry.path();
  }
  return fs::path();
}

TEST(HostPicturesE2eTest, ASentPictureOpensThePagingViewer) {
  hoste2e::SetInFolder run("pictures-e2e");
  const fs::path& folder = run.folder;
  const fs::path chosen = folder / "chosen.png";
  {
    plat::ui::Image picture(kPictureWidth, kPictureHeight, 1);
    for (uint32_t& p : picture.mutablePixels()) p = kPictureArgb;
    const auto png = picture.pngData();
    std::ofstream(chosen, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  hoste2e::HostProcess tavolen;
  const fs::path shots = folder / "shots";
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kStudentPhone, kStudentTinyId));

  ASSERT_EQ(tavolen.command(std::string("chat ") + kTeacherUid), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kMoreButton), "ok");
  ASSERT_EQ(tavolen.command(std::string("tap ") + kPhotoButton), "ok");
  // The picker slides in: tried again until it takes the picture.
  std::string picked;
  hoste2e::until([&] {
    picked = tavolen.command("pick " + chosen.string());
    return picked == "ok" || picked.empty();
  });
  ASSERT_EQ(picked, "ok");
  ASSERT_EQ(tavolen.command("tap Send"), "ok");

  // Once the picture went up the row enlarges it; before, a tap does nothing.
  std::string dump;
  bool open = false;
  hoste2e::until([&] {
    if (tavolen.command(std::string("tap ") + kSentCover) != "ok") return true;
    dump = hoste2e::dumpOf(tavolen.command("tree"));
    open = dump.find("QDPhotoView") != std::string::npos;
    return open;
  });
  ASSERT_TRUE(open) << dump;
  EXPECT_NE(dump.find("BQImageArrayView"), std::string::npos) << dump;

  // The page grows out of the row and its big picture comes; then the
  // spinner is gone and the picture lies across the screen's width, in its
  // middle, black above and below.
  bool shown = false;
  plat::ui::Image::Ptr viewed;
  std::string page;
  int attempt = 0;
  hoste2e::until([&] {
    const std::string name = "viewer" + std::to_string(attempt++);
    if (tavolen.command("snapshot " + name) != "ok") return true;
    const fs::path file = pictureNamed(shots, name);
    viewed = plat::ui::Image::imageWithContentsOfFile(file.string());
    if (!viewed) return true;
    std::ifstream text(fs::path(file).replace_extension(".txt"));
    const std::string seen((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    page = seen.substr(std::min(seen.find("QDPhotoView"), seen.size()));
    const int w = viewed->pixelWidth(), h = viewed->pixelHeight();
    shown = page.find("ActivityIndicatorView") != std::string::npos && page.find("animating") == std::string::npos &&
            near(viewed->pixelAt(w / 2, h / 2), kPictureArgb) && near(viewed->pixelAt(2, h / 2), kPictureArgb) &&
            near(viewed->pixelAt(w - 3, h / 2), kPictureArgb) && near(viewed->pixelAt(w / 2, h / 20), 0xFF000000u) &&
            near(viewed->pixelAt(w / 2, h - h / 20), 0xFF000000u);
    return shown;
  });
  ASSERT_TRUE(viewed) << "no picture of the viewer in " << shots;
  EXPECT_TRUE(shown) << "the picture across the screen on black\n" << page;

  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
}

}  // namespace hostpicturese2etest
