// The files that a log-upload request names: "<log folder><tag>_<date>.log",
// with the tag and dates that come from the server checked so that no path
// leaves the log folder.
#include "imkit/imcore/src/pbgen/LogUploadPaths.h"

#include "changed_msg_subtype_0x22.pb.h"
#include "imsvc_msg_subtype_0x22.pb.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* name;
  std::string folder;
  std::string tag;
  std::string date;
  std::optional<std::string> path;  // nothing: refused
};

const PathCase kPathCases[] = {
    {"TagAndDate", "/data/log/", "imsdk", "20240101", "/data/log/imsdk_20240101.log"},
    {"EmptyTag", "/data/log/", "", "20240101", "/data/log/_20240101.log"},
    {"TagOfLettersDigitsUnderscoreHyphen", "/l/", "Ab_9-z", "19991231", "/l/Ab_9-z_19991231.log"},
    {"TagWithSeparator", "/data/log/", "../etc", "20240101", std::nullopt},
    {"TagWithDot", "/data/log/", "a.b", "20240101", std::nullopt},
    {"TagWithSpace", "/data/log/", "a b", "20240101", std::nullopt},
    {"TagWithNul", "/data/log/", std::string("a\0b", 3), "20240101", std::nullopt},
    {"DateOfSevenDigits", "/data/log/", "imsdk", "2024010", std::nullopt},
    {"DateOfNineDigits", "/data/log/", "imsdk", "202401011", std::nullopt},
    {"DateWithSeparator", "/data/log/", "imsdk", "2024/101", std::nullopt},
    {"DateGoingUp", "/data/log/", "imsdk", "../../x1", std::nullopt},
    {"EmptyDate", "/data/log/", "imsdk", "", std::nullopt},
    {"FolderWithoutSeparator", "/data/log", "imsdk", "20240101", std::nullopt},
    {"NoFolder", "", "imsdk", "20240101", std::nullopt},
    // "/" + 1009 characters + "/" + "imsdk_20240101.log" is 1029 characters.
    {"PathTooLong", "/" + std::string(1009, 'd') + "/", "imsdk", "20240101", std::nullopt},
    {"PathOfExactly1023", "/" + std::string(1003, 'd') + "/", "imsdk", "20240101",
     "/" + std::string(1003, 'd') + "/imsdk_20240101.log"},
};

class LogUploadPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LogUploadPath, IsBuiltOrRefused) {
  const PathCase& c = GetParam();
  std::vector<std::string> lines;
  const auto path =
      imcore::logUploadPath(c.folder, c.tag, c.date, [&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(path, c.path);
  if (c.path) {
    EXPECT_LE(path->size(), imcore::kMaxLogUploadPathLength);
    EXPECT_TRUE(lines.empty());
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("log upload refused: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find('\0'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Improto, LogUploadPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogUploadPaths, EachDateInOrderRefusedOnesLeftOut) {
  corvane::im::im_service::msg_subtype_0x22::MsgBody req;
  req.set_str_tag("imsdk");
  req.add_rpt_str_date("20240102");
  req.add_rpt_str_date("bad");
  req.add_rpt_str_date("20240101");
  req.add_rpt_str_date("20240102");
  int refusals = 0;
  const auto paths = imcore::logUploadPaths("/log/", req.str_tag(), req.rpt_str_date(),
                                            [&](const std::string&) { ++refusals; });
  EXPECT_EQ(paths, (std::vector<std::string>{"/log/imsdk_20240102.log", "/log/imsdk_20240101.log",
                                             "/log/imsdk_20240102.log"}));
  EXPECT_EQ(refusals, 1);
}

TEST(LogUploadPaths, PublicCopyOfTheRequestAndNoLogger) {
  changed::im::im_service::msg_subtype_0x22::MsgBody req;
  req.add_rpt_str_date("20240101");
  req.add_rpt_str_date("x");
  const auto paths = imcore::logUploadPaths("/log/", req.str_tag(), req.rpt_str_date(), nullptr);
  EXPECT_EQ(paths, (std::vector<std::string>{"/log/_20240101.log"}));
  EXPECT_TRUE(imcore::logUploadPaths("/log/", "t", std::vector<std::string>{}, nullptr).empty());
}

}  // namespace

// Files a sync notice names by prefix and name part: any plain name, no
// length limit, nothing that leaves the folder.
const PathCase kPartCases[] = {
    {"PrefixAndPart", "/data/log/", "p", "a", "/data/log/p_a.log"},
    {"EmptyPrefix", "/data/log/", "", "imsdk-1", "/data/log/_imsdk-1.log"},
    {"LongPathKept", "/" + std::string(1100, 'd') + "/", "p", "a",
     "/" + std::string(1100, 'd') + "/p_a.log"},
    {"PartGoingUp", "/data/log/", "p", "../../etc/passwd", std::nullopt},
    {"PartWithSeparator", "/data/log/", "p", "c/d", std::nullopt},
    {"PartWithDot", "/data/log/", "p", "a.b", std::nullopt},
    {"PrefixGoingUp", "/data/log/", "../q", "a", std::nullopt},
    {"FolderWithoutSeparator", "/data/log", "p", "a", std::nullopt},
};

namespace {

class LogUploadPartPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LogUploadPartPath, IsBuiltOrRefused) {
  const PathCase& c = GetParam();
  std::vector<std::string> lines;
  const auto path = imcore::logUploadPartPath(c.folder, c.tag, c.date,
                                              [&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(path, c.path);
  EXPECT_EQ(lines.size(), c.path ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Improto, LogUploadPartPath, ::testing::ValuesIn(kPartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
