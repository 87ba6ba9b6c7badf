// tavolen-introduction-movie: writes the local server set's teacher
// introduction (the movie Daniel Brooks's page plays as his introduction
// video, below resources/localserver/files/user/video/): Daniel beside the
// board, waving and saying its lines, drawn by the platform layer from the
// drawing his still shares (tools/TeacherIntroduction.h), so that the
// movie's first picture is the still the page shows before it plays.
// H.264 (MPEG-4 Part 2 when the encoder is missing) in MP4, the still's
// 640 x 640, 10 pictures a second, for 10 s: the shortest introduction
// video the application takes from a teacher.
// Run by scripts/gen-introduction-movie at authoring time; the output is
// committed.
//
// Usage: tavolen-introduction-movie OUTPUT.mp4
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "tools/TeacherIntroduction.h"
#include "tools/startmovie/PictureMovie.h"

namespace introductionmovie {

constexpr int kSide = static_cast<int>(teacherintroduction::kSide);
constexpr int kFps = 10;

bool write(const std::string& path) {
  // One key picture a movie: the scene keeps its wall and board, and the
  // small changes of the face and the hand cost little between them.
  const PictureMovie movie{kSide, kSide, kFps, teacherintroduction::kSeconds * kFps,
                           teacherintroduction::kSeconds * kFps, "28", 250000};
  return writePictureMovie(path, movie, [](int i) {
    return plat::ui::drawImage({teacherintroduction::kSide, teacherintroduction::kSide}, true, 1,
                               [&](plat::ui::GraphicsContext& ctx) {
                                 teacherintroduction::draw(ctx, static_cast<double>(i) / kFps);
                               });
  });
}

}  // namespace introductionmovie

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.mp4\n", argv[0]);
    return 2;
  }
  // The encoder's statistics are no news.
  av_log_set_level(AV_LOG_ERROR);
  if (!introductionmovie::write(argv[1])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
