/*
 * Checks how request text becomes ordered name/value lists. One table of texts runs through both
 * the query reader and the URL-encoded form reader, so each row states what either must give.
 * Multipart bodies take two steps: the boundary is read from the content type, then passed with
 * the body to the parser, which returns plain fields and files apart.
 */
#include <gtest/gtest.h>

#include "testnet/appserver/FormParser.h"

namespace {

using testnet::Fields;

struct QueryCase {
  const char* name;
  std::string text;
  Fields query;  // read as a query
  // Differs from the query in one row: a=1+2 keeps its plus there and becomes "1 2" here.
  Fields form;   // read as a form body
};

class QueryParseTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryParseTest, Parses) {
  EXPECT_EQ(testnet::parseQuery(GetParam().text), GetParam().query);
  EXPECT_EQ(testnet::parseUrlEncodedForm(GetParam().text), GetParam().form);
}

// The lambda makes each row's name part of the test name, so names must be unique and free of
// spaces or punctuation. In the Escapes row %26 becomes an ampersand inside the value, so
// splitting has to come before decoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryParseTest,
    ::testing::Values(
        QueryCase{"Empty", "", {}, {}},
        QueryCase{"OrderAndRepeats", "b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}},
                  {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        QueryCase{"EmptyPiecesSkipped", "&&a=1&&", {{"a", "1"}}, {{"a", "1"}}},
        QueryCase{"PieceWithoutEquals", "flag&a=", {{"flag", ""}, {"a", ""}},
                  {{"flag", ""}, {"a", ""}}},
        QueryCase{"OnlyFirstEqualsSplits", "a=b=c", {{"a", "b=c"}}, {{"a", "b=c"}}},
        QueryCase{"Escapes", "k%20y=%E4%B8%AD%2B%26", {{"k y", "\xE4\xB8\xAD+&"}},
                  {{"k y", "\xE4\xB8\xAD+&"}}},
        QueryCase{"PlusIsASpaceOnlyInForms", "a=1+2", {{"a", "1+2"}}, {{"a", "1 2"}}},
        QueryCase{"BrokenEscapesStay", "a=%G1%4&b=%", {{"a", "%G1%4"}, {"b", "%"}},
                  {{"a", "%G1%4"}, {"b", "%"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartParseTest, FieldsAndFilesInOrder) {
  // The file's data holds a line break and "--Xy", the start of a delimiter, which must not end
  // the part. The last part has a lower-case header, filename before name and an empty filename,
  // yet still counts as a file.
  const std::string body =
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"uid\"\r\n"
      "\r\n"
      "7\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"type\"\r\n"
      "\r\n"
      "1\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n"
      "\r\n"
      "\xFF\xD8\r\n--Xy\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"type\"\r\n"
      "\r\n"
      "2\r\n"
      "--XyZ\r\n"
      "content-disposition: form-data; filename=\"\"; name=\"file\"\r\n"
      "\r\n"
      "\r\n"
      "--XyZ--\r\n";
  auto boundary = testnet::multipartBoundary("multipart/form-data; charset=utf-8; boundary=XyZ");
  ASSERT_TRUE(boundary);
  EXPECT_EQ(*boundary, "XyZ");
  auto parsed = testnet::parseMultipart(body, *boundary);
  ASSERT_TRUE(parsed);
  // The repeated "type" stays twice, in body order, though a file stood between.
  const Fields fields = {{"uid", "7"}, {"type", "1"}, {"type", "2"}};
  EXPECT_EQ(parsed->fields, fields);
  ASSERT_EQ(parsed->files.size(), 2u);
  EXPECT_EQ(parsed->files[0].fieldName, "file");
  EXPECT_EQ(parsed->files[0].fileName, "a.jpg");
  EXPECT_EQ(parsed->files[0].contentType, "image/jpeg");
  EXPECT_EQ(parsed->files[0].data, "\xFF\xD8\r\n--Xy");
  EXPECT_EQ(parsed->files[1].fileName, "");
  EXPECT_EQ(parsed->files[1].data, "");
}

TEST(MultipartParseTest, RefusesBrokenBodies) {
  const std::vector<std::string> bodies = {
      "",
      "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1",  // no closing delimiter
      "--XyZ\r\nContent-Disposition: form-data\r\n\r\n1\r\n--XyZ--\r\n",  // no name
      "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n1\r\n--XyZ--",  // no blank line
  };
  for (const auto& body : bodies) EXPECT_FALSE(testnet::parseMultipart(body, "XyZ")) << body;
  EXPECT_FALSE(testnet::multipartBoundary("application/x-www-form-urlencoded"));
  EXPECT_FALSE(testnet::multipartBoundary("multipart/form-data"));
  // The quotes go but the space stays; value_or turns a missing boundary into a failed comparison.
  EXPECT_EQ(testnet::multipartBoundary("multipart/form-data; boundary=\"q b\"").value_or(""), "q b");
}

}  // namespace
