// The kinds of upload the file-transfer component takes, the value its
// success callback carries, and the errors of the upload path.
#pragma once

#include <functional>
#include <string>

namespace openbdh {
struct DownloadInfo;
}

namespace imcore {

enum TransFileType {
  kTransFilePic = 1,
  kTransFileFile = 3,
  kTransFileSound = 4,
  kTransFileVideo = 5,
};

// A transfer's code reaches the sender with this added.
inline constexpr int kBdhCodeOffset = 115000;

inline constexpr int kErrUploadInputEmpty = 6003;
inline constexpr int kErrUploadFileType = 6016;
inline constexpr int kErrUploadGenerate = 6017;
inline constexpr const char* kTextInputEmptyData = "input empty data";
inline constexpr const char* kTextFileTypeErr = "upload file failed: file type err";
inline constexpr const char* kTextGenVideoFailed = "generate video file failed";
inline constexpr const char* kTextVideoFileEmpty = "video file is empty";
inline constexpr const char* kTextImageFileEmpty = "image file is empty";
inline constexpr const char* kTextGenDataFailed = "generate data file failed";
inline constexpr const char* kTextGenAudioFailed = "generate audio file failed";

struct FileTransSuccParam {
  // File and sound uploads: the transfer's file id.
  std::string file_id;
  std::string text2;
  // Picture and video uploads: the transfer's result, valid during the
  // success callback only.
  openbdh::DownloadInfo* result = nullptr;
};

using FileTransSuccFn = std::function<void(const FileTransSuccParam&)>;
using FileTransErrFn = std::function<void(int code, const std::string& text)>;

}  // namespace imcore
