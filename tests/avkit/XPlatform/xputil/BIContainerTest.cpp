// The BI containers: kinds, keys, references, and their encoding, checked
// against bytes worked out by hand (integers in the host's order, which is
// little-endian on every machine this builds for).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/bi_serialize.h"

namespace bi_container_test {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the vectors below are little-endian");

using Bytes = std::vector<uint8_t>;

// A counted object that tells when it is gone.
class Probe : public bi_object {
 public:
  explicit Probe(bool* gone) : m_gone(gone) {}
  ~Probe() override { *m_gone = true; }
  bool IsKindOf(const char* name) override { return name && strcmp(name, "bi_object") == 0; }
  int32_t GetVersion() override { return 0; }

 private:
  bool* m_gone;
};

// A new empty bundle with one reference for the caller (arrays make them).
bi_bundler* newBundler() {
  bi_array* maker = nullptr;
  bi_bundler* b = nullptr;
  if (!bi_create_array(&maker)) return nullptr;
  if (!maker->InsertNewBundler(-1, &b)) b = nullptr;
  maker->Release();
  return b;
}

bi_array* newArray() {
  bi_array* a = nullptr;
  return bi_create_array(&a) ? a : nullptr;
}

template <typename T>
Bytes serialized(T* container) {
  unsigned char* block = nullptr;
  uint32_t length = 0;
  if (!container->Serialize(&block, &length)) return {};
  Bytes out(block, block + length);
  free(block);
  return out;
}

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putKey(Bytes& b, const char* name) {
  char key[8] = {};
  memcpy(key, name, strlen(name));
  b.insert(b.end(), key, key + 8);
}

// Deserialize over an exactly sized heap copy, so that a read past the
// block is a fault the sanitizer run reports.
template <typename T>
bool readBack(T* container, const Bytes& bytes) {
  void* block = malloc(bytes.empty() ? 1 : bytes.size());
  if (!bytes.empty()) memcpy(block, bytes.data(), bytes.size());
  const bool ok = container->Deserialize(block, static_cast<uint32_t>(bytes.size()));
  free(block);
  return ok;
}

TEST(BIArrayTest, CreatesEmptyAndNamesItsInterfaces) {
  EXPECT_FALSE(bi_create_array(nullptr));
  bi_array* a = newArray();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetCount(), 0);
  EXPECT_EQ(a->GetVersion(), 0);
  for (const char* name : {"bi_object", "bi_array_read", "bi_array"}) EXPECT_TRUE(a->IsKindOf(name));
  EXPECT_FALSE(a->IsKindOf("bi_bundler"));
  EXPECT_FALSE(a->IsKindOf(nullptr));
  bi_bundler* b = newBundler();
  ASSERT_NE(b, nullptr);
  for (const char* name : {"bi_object", "bi_bundler_read", "bi_bundler"})
    EXPECT_TRUE(b->IsKindOf(name));
  EXPECT_FALSE(b->IsKindOf("bi_array"));
  b->Release();
  EXPECT_EQ(a->Release(), 1) << "one reference at creation";
}

TEST(BIArrayTest, InsertPlacesAtTheIndexOrTheEnd) {
  bi_array* a = newArray();
  ASSERT_TRUE(a->InsertValue(-1, int32_t{1}));
  ASSERT_TRUE(a->InsertValue(0, int32_t{0}));
  ASSERT_TRUE(a->InsertValue(99, int32_t{3}));
  ASSERT_TRUE(a->InsertValue(2, int32_t{2}));
  EXPECT_FALSE(a->InsertValue(-2, int32_t{9}));
  EXPECT_FALSE(a->InsertText(-1, nullptr, 1));
  EXPECT_FALSE(a->InsertObject(-1, nullptr));
  EXPECT_FALSE(a->InsertArray(-1, a)) << "not inside itself";
  ASSERT_EQ(a->GetCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    int32_t v = -1;
    ASSERT_TRUE(a->GetValue(i, &v));
    EXPECT_EQ(v, i);
  }
  int32_t v = 0;
  EXPECT_FALSE(a->GetValue(4, &v));
  EXPECT_FALSE(a->GetValue(-1, &v));
  ASSERT_TRUE(a->RemoveInt32(1));
  ASSERT_TRUE(a->GetValue(1, &v));
  EXPECT_EQ(v, 2) << "later elements move down";
  EXPECT_FALSE(a->RemoveInt32(3));
  a->Release();
}

TEST(BIArrayTest, AValueReadsBackOnlyUnderItsOwnKind) {
  bi_array* a = newArray();
  ASSERT_TRUE(a->InsertValue(-1, uint32_t{0x80000000u}));  // kind 8
  ASSERT_TRUE(a->InsertValue(-1, true));                    // kind 2
  ASSERT_TRUE(a->InsertValue(-1, int64_t{-5}));             // kind 9
  ASSERT_TRUE(a->InsertText(-1, "text", 4));
  ASSERT_TRUE(a->InsertBytes(-1, "\x00\x01", 2));
  int32_t asSigned = 0;
  EXPECT_FALSE(a->GetValue(0, &asSigned)) << "kind 7 from a kind-8 element";
  uint32_t asUnsigned = 0;
  ASSERT_TRUE(a->GetValue(0, &asUnsigned));
  EXPECT_EQ(asUnsigned, 0x80000000u);
  uint8_t byte = 0;
  int8_t signedByte = 0;
  bool flag = false;
  EXPECT_FALSE(a->GetValue(1, &byte));
  EXPECT_FALSE(a->GetValue(1, &signedByte));
  ASSERT_TRUE(a->GetValue(1, &flag));
  EXPECT_TRUE(flag);
  uint64_t wide = 0;
  int64_t signedWide = 0;
  EXPECT_FALSE(a->GetValue(2, &wide));
  ASSERT_TRUE(a->GetValue(2, &signedWide));
  EXPECT_EQ(signedWide, -5);
  const char* text = nullptr;
  const unsigned char* bytes = nullptr;
  uint32_t n = 0;
  EXPECT_FALSE(a->GetBytes(3, &bytes, &n));
  ASSERT_TRUE(a->GetText(3, &text, &n));
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(text, "text") << "terminated after its bytes";
  EXPECT_FALSE(a->GetText(4, &text, &n));
  tag_bi_buf copy;
  ASSERT_TRUE(a->GetBytes(4, copy));
  ASSERT_EQ(copy.GetSize(), 2u);
  EXPECT_EQ(copy.GetBuf()[1], 1);
  uint32_t kind = 0;
  ASSERT_TRUE(a->GetType(4, &kind));
  EXPECT_EQ(kind, BI_KIND_BYTES);
  EXPECT_FALSE(a->RemoveInt32(0)) << "remove checks the kind too";
  EXPECT_TRUE(a->RemoveUInt32(0));
  a->Release();
}

TEST(BIArrayTest, ObjectsAreHeldAndRemovingOneReleasesIt) {
  bool gone = false;
  auto* probe = new Probe(&gone);
  bi_array* a = newArray();
  ASSERT_TRUE(a->InsertObject(-1, probe));
  probe->Release();
  EXPECT_FALSE(gone) << "the array holds a reference";
  bi_object* out = nullptr;
  ASSERT_TRUE(a->GetObject(0, &out));
  EXPECT_EQ(out, probe);
  out->Release();
  EXPECT_FALSE(a->RemoveArray(0));
  EXPECT_FALSE(gone);
  ASSERT_TRUE(a->RemoveObject(0));
  EXPECT_TRUE(gone);
  EXPECT_EQ(a->GetCount(), 0);

  bi_array* inner = nullptr;
  ASSERT_TRUE(a->InsertNewArray(-1, &inner));
  EXPECT_EQ(inner->AddRef(), 3) << "the caller's and the array's";
  inner->Release();
  bi_array_read* readOnly = nullptr;
  ASSERT_TRUE(a->GetArray(0, &readOnly));
  EXPECT_EQ(readOnly, inner);
  readOnly->Release();
  ASSERT_TRUE(a->RemoveArray(0));
  EXPECT_EQ(inner->Release(), 1) << "the last reference was the caller's";

  // The array's own end releases what it holds.
  gone = false;
  probe = new Probe(&gone);
  ASSERT_TRUE(a->InsertObject(-1, probe));
  probe->Release();
  a->Release();
  EXPECT_TRUE(gone);
}

TEST(BIBundlerTest, KeysOfEightCharactersWorkAndNineFailEverything) {
  bi_bundler* b = newBundler();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->SetValue("abcdefgh", int32_t{8}));
  int32_t v = 0;
  ASSERT_TRUE(b->GetValue("abcdefgh", &v));
  EXPECT_EQ(v, 8);
  EXPECT_FALSE(b->GetValue("abcdefg", &v)) << "a shorter name is another key";
  EXPECT_FALSE(b->GetValue("ABCDEFGH", &v)) << "case-sensitive";

  const char* nine = "abcdefghi";
  bool gone = false;
  auto* probe = new Probe(&gone);
  tag_bi_buf field;
  field.Assign("xy", 2);
  bi_array* arr = nullptr;
  bi_bundler* bun = nullptr;
  EXPECT_FALSE(b->SetValue(nine, int32_t{9}));
  EXPECT_FALSE(b->SetValue(nine, true));
  EXPECT_FALSE(b->SetValue(nine, uint64_t{9}));
  EXPECT_FALSE(b->SetText(nine, "t", 1));
  EXPECT_FALSE(b->SetBytes(nine, "t", 1));
  EXPECT_FALSE(b->SetBytes(nine, field));
  EXPECT_FALSE(b->SetObject(nine, probe));
  EXPECT_FALSE(b->SetNewArray(nine, &arr));
  EXPECT_FALSE(b->SetNewBundler(nine, &bun));
  EXPECT_EQ(arr, nullptr);
  EXPECT_EQ(bun, nullptr);
  EXPECT_FALSE(b->GetValue(nine, &v));
  uint32_t kind = 0;
  EXPECT_FALSE(b->GetType(nine, &kind));
  const char* text = nullptr;
  uint32_t n = 0;
  EXPECT_FALSE(b->GetText(nine, &text, &n));
  EXPECT_FALSE(b->GetBytes(nine, field));
  bi_object* obj = nullptr;
  EXPECT_FALSE(b->GetObject(nine, &obj));
  EXPECT_FALSE(b->GetArray(nine, &arr));
  EXPECT_FALSE(b->RemoveInt32(nine));
  EXPECT_FALSE(b->RemoveObject(nine));
  // The ninth character is not cut off into the eight-character key.
  EXPECT_FALSE(b->RemoveInt32("abcdefgh!"));
  ASSERT_TRUE(b->GetValue("abcdefgh", &v));

  char key[9];
  uint32_t length = 0;
  ASSERT_TRUE(b->GetItem(0, key, &kind, &length));
  EXPECT_EQ(std::string(key, 8), "abcdefgh");
  EXPECT_EQ(key[8], '\0');
  EXPECT_EQ(kind, BI_KIND_INT32);
  EXPECT_EQ(length, 4u);
  EXPECT_FALSE(b->GetItem(1, key, &kind, &length)) << "the walk ends";
  probe->Release();
  EXPECT_TRUE(gone) << "the refused set took no reference";
  b->Release();
}

TEST(BIBundlerTest, SetReplacesTheSameKindAndRefusesAnother) {
  bi_bundler* b = newBundler();
  bool firstGone = false;
  bool secondGone = false;
  auto* first = new Probe(&firstGone);
  auto* second = new Probe(&secondGone);
  ASSERT_TRUE(b->SetObject("peer", first));
  first->Release();
  ASSERT_TRUE(b->SetObject("peer", second));
  second->Release();
  EXPECT_TRUE(firstGone) << "the replaced element released its object";
  EXPECT_FALSE(secondGone);
  EXPECT_FALSE(b->SetValue("peer", int32_t{1})) << "held with another kind";

  ASSERT_TRUE(b->SetText("name", "ann", 3));
  ASSERT_TRUE(b->SetText("name", "bob", 3));
  EXPECT_FALSE(b->SetText("name", nullptr, 0));
  const char* text = nullptr;
  uint32_t n = 0;
  ASSERT_TRUE(b->GetText("name", &text, &n));
  EXPECT_STREQ(text, "bob");
  char key[9];
  uint32_t kind = 0;
  EXPECT_TRUE(b->GetItem(1, key, &kind, &n));
  EXPECT_FALSE(b->GetItem(2, key, &kind, &n)) << "replaced in place, not appended";

  bi_object* out = reinterpret_cast<bi_object*>(0x1);
  EXPECT_FALSE(b->GetObject("name", &out));
  EXPECT_EQ(out, nullptr) << "cleared first";
  EXPECT_FALSE(b->RemoveText("peer"));
  EXPECT_FALSE(b->RemoveObject("nobody"));
  ASSERT_TRUE(b->RemoveObject("peer"));
  EXPECT_TRUE(secondGone);
  b->Release();
}

// {"arr": [uint32 7, text "hi"], "n": int16 -2, "obj": an object}: the
// object element is not written, and the array's byte count is patched in
// front of it.
Bytes nestedVector() {
  Bytes v;
  put32(v, 0x48420001u);
  put32(v, 2);
  putKey(v, "arr");
  put32(v, 14);
  put32(v, 30);  // 8 head bytes + 12 + 10 of the two elements
  put32(v, 0x48410001u);
  put32(v, 2);
  put32(v, 8);
  put32(v, 4);
  put32(v, 7);
  put32(v, 11);
  put32(v, 2);
  v.push_back('h');
  v.push_back('i');
  putKey(v, "n");
  put32(v, 5);
  put32(v, 2);
  v.push_back(0xFE);
  v.push_back(0xFF);
  return v;
}

TEST(BISerializeTest, ABundleWithANestedArrayHasTheWorkedOutBytes) {
  const Bytes expected = {
      0x01, 0x00, 0x42, 0x48, 0x02, 0x00, 0x00, 0x00,                    // magic, count
      'a', 'r', 'r', 0, 0, 0, 0, 0, 0x0E, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x41, 0x48, 0x02, 0x00, 0x00, 0x00,                    // nested array
      0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
      0x0B, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h', 'i',
      'n', 0, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFE, 0xFF,
  };
  ASSERT_EQ(expected, nestedVector()) << "the two spellings of the vector agree";

  bi_bundler* b = newBundler();
  bi_array* inner = nullptr;
  ASSERT_TRUE(b->SetNewArray("arr", &inner));
  ASSERT_TRUE(inner->InsertValue(-1, uint32_t{7}));
  ASSERT_TRUE(inner->InsertText(-1, "hi", 2));
  inner->Release();
  ASSERT_TRUE(b->SetValue("n", int16_t{-2}));
  bool gone = false;
  auto* probe = new Probe(&gone);
  ASSERT_TRUE(b->SetObject("obj", probe));
  probe->Release();
  EXPECT_EQ(serialized(b), expected);

  // Read back: the same structure, and the same bytes again.
  bi_bundler* copy = newBundler();
  ASSERT_TRUE(copy->SetValue("stale", true));
  ASSERT_TRUE(readBack(copy, expected));
  bool stale = false;
  EXPECT_FALSE(copy->GetValue("stale", &stale)) << "emptied first";
  int16_t n = 0;
  ASSERT_TRUE(copy->GetValue("n", &n));
  EXPECT_EQ(n, -2);
  bi_array* arr = nullptr;
  ASSERT_TRUE(copy->GetArray("arr", &arr));
  ASSERT_EQ(arr->GetCount(), 2);
  uint32_t seven = 0;
  ASSERT_TRUE(arr->GetValue(0, &seven));
  EXPECT_EQ(seven, 7u);
  const char* text = nullptr;
  uint32_t len = 0;
  ASSERT_TRUE(arr->GetText(1, &text, &len));
  EXPECT_EQ(std::string(text, len), "hi");
  EXPECT_EQ(text[len], '\0');
  arr->Release();
  bi_object* obj = nullptr;
  EXPECT_FALSE(copy->GetObject("obj", &obj)) << "objects do not travel";
  EXPECT_EQ(serialized(copy), expected);
  copy->Release();
  b->Release();
  EXPECT_TRUE(gone);
}

TEST(BISerializeTest, EmptyContainersAndArraysOfBundles) {
  bi_array* a = newArray();
  EXPECT_EQ(serialized(a), (Bytes{0x01, 0x00, 0x41, 0x48, 0, 0, 0, 0}));
  bi_bundler* b = nullptr;
  ASSERT_TRUE(a->InsertNewBundler(-1, &b));
  ASSERT_TRUE(b->SetBytes("k", "\xAA", 1));
  b->Release();
  Bytes expected;
  put32(expected, 0x48410001u);
  put32(expected, 1);
  put32(expected, 13);
  put32(expected, 8 + 8 + 4 + 4 + 1);
  put32(expected, 0x48420001u);
  put32(expected, 1);
  putKey(expected, "k");
  put32(expected, 12);
  put32(expected, 1);
  expected.push_back(0xAA);
  EXPECT_EQ(serialized(a), expected);

  bi_array* back = newArray();
  ASSERT_TRUE(readBack(back, expected));
  bi_bundler_read* inner = nullptr;
  ASSERT_TRUE(back->GetBundler(0, &inner));
  const unsigned char* bytes = nullptr;
  uint32_t n = 0;
  ASSERT_TRUE(inner->GetBytes("k", &bytes, &n));
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(bytes[0], 0xAA);
  inner->Release();
  back->Release();

  unsigned char* block = nullptr;
  uint32_t length = 0;
  EXPECT_FALSE(a->Serialize(nullptr, &length));
  EXPECT_FALSE(a->Serialize(&block, nullptr));
  a->Release();
}

// Bytes that a peer could send: none may read past the block, size a table
// from a count the block cannot hold, or leave anything in the container.
TEST(BISerializeTest, HostileBlocksFailAndLeaveTheContainerEmpty) {
  struct Case {
    const char* what;
    bool bundler;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Bytes b;
    put32(b, 0x48410001u);  // an array's magic given to a bundle
    put32(b, 0);
    cases.push_back({"wrong magic", true, b});
  }
  cases.push_back({"cut magic", false, Bytes{0x01, 0x00, 0x41}});
  cases.push_back({"no block", false, Bytes{}});
  {
    Bytes b;
    put32(b, 0x48420001u);
    put32(b, 0xFFFFFFFFu);
    putKey(b, "k");
    put32(b, 8);
    put32(b, 4);
    cases.push_back({"count 0xFFFFFFFF over a short block", true, b});
  }
  {
    Bytes b;
    put32(b, 0x48410001u);
    put32(b, 3);  // 3 entries of at least 8 bytes in 20 bytes
    put32(b, 2);
    put32(b, 1);
    b.push_back(1);
    put32(b, 2);
    put32(b, 0);
    b.insert(b.end(), {0, 0, 0});
    cases.push_back({"count above what the bytes hold", false, b});
  }
  {
    Bytes b;
    put32(b, 0x48410001u);
    put32(b, 1);
    put32(b, 12);
    put32(b, 100);  // a length past the end
    b.insert(b.end(), {1, 2, 3});
    cases.push_back({"length past the end", false, b});
  }
  {
    Bytes b = nestedVector();
    b.resize(40);  // inside the nested array
    cases.push_back({"nested array cut short", true, b});
  }
  {
    Bytes b = nestedVector();
    b[20] = 20;  // the nested array's recorded length below its encoding
    cases.push_back({"nested array longer than its length", true, b});
  }
  {
    Bytes b = nestedVector();
    b[20] = 31;  // one byte more than the array fills
    b.insert(b.begin() + 54, 0x00);
    cases.push_back({"nested array shorter than its length", true, b});
  }
  {
    Bytes b = nestedVector();
    b[24] = 0x02;  // the nested magic broken
    cases.push_back({"nested magic", true, b});
  }
  {
    // Arrays inside arrays, far deeper than any encoding this kit writes.
    Bytes b;
    const int depth = kBIMaxDepth + 2;
    for (int i = 0; i < depth; ++i) {
      put32(b, 0x48410001u);
      put32(b, 1);
      put32(b, 14);
      put32(b, static_cast<uint32_t>((depth - i - 1) * 16 + 8));
    }
    put32(b, 0x48410001u);
    put32(b, 0);
    cases.push_back({"nesting past the limit", false, b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bundler) {
      bi_bundler* b = newBundler();
      ASSERT_TRUE(b->SetValue("before", int32_t{1}));
      EXPECT_FALSE(readBack(b, c.bytes));
      char key[9];
      uint32_t kind = 0;
      uint32_t n = 0;
      EXPECT_FALSE(b->GetItem(0, key, &kind, &n)) << "left empty";
      b->Release();
    } else {
      bi_array* a = newArray();
      ASSERT_TRUE(a->InsertValue(-1, int32_t{1}));
      EXPECT_FALSE(readBack(a, c.bytes));
      EXPECT_EQ(a->GetCount(), 0) << "left empty";
      a->Release();
    }
  }
}

TEST(BISerializeTest, NestingUpToTheLimitReadsAndWrites) {
  bi_array* top = newArray();
  bi_array* at = top;
  at->AddRef();
  for (int i = 0; i < kBIMaxDepth; ++i) {
    bi_array* next = nullptr;
    ASSERT_TRUE(at->InsertNewArray(-1, &next));
    at->Release();
    at = next;
  }
  ASSERT_TRUE(at->InsertValue(-1, uint8_t{0x42}));
  const Bytes bytes = serialized(top);
  ASSERT_FALSE(bytes.empty());
  bi_array* back = newArray();
  ASSERT_TRUE(readBack(back, bytes));
  EXPECT_EQ(serialized(back), bytes);
  back->Release();

  // One level more cannot be written.
  bi_array* deeper = nullptr;
  ASSERT_TRUE(at->InsertNewArray(-1, &deeper));
  unsigned char* block = nullptr;
  uint32_t length = 0;
  EXPECT_FALSE(top->Serialize(&block, &length));
  deeper->Release();
  at->Release();
  top->Release();
}

TEST(BISerializeCursorTest, MeasuresWritesReadsAndSeeks) {
  bi_serialize_impl measure;
  EXPECT_TRUE(measure.Write("abc", 3));
  EXPECT_TRUE(measure.WriteBlock("xy", 2));
  EXPECT_EQ(measure.GetPos(), 9u) << "no block: only counts";
  uint8_t dst = 0;
  EXPECT_FALSE(measure.Read(&dst, 1));

  bi_serialize_impl cursor(8);
  ASSERT_TRUE(cursor.HasBlock());
  EXPECT_TRUE(cursor.WriteDWord(0x11223344u));
  EXPECT_TRUE(cursor.Write("ABCDEFG", 7));  // 4 of them fit
  EXPECT_EQ(cursor.GetPos(), 11u);
  EXPECT_TRUE(cursor.Seek(0, 0));
  EXPECT_FALSE(cursor.ExpectDWord(0x11223345u, true));
  EXPECT_EQ(cursor.GetPos(), 0u) << "a mismatch restores";
  EXPECT_TRUE(cursor.ExpectDWord(0x11223344u, false));
  EXPECT_EQ(cursor.GetPos(), 0u) << "a match without keep restores";
  EXPECT_TRUE(cursor.ExpectDWord(0x11223344u, true));
  EXPECT_EQ(cursor.GetPos(), 4u);
  char four[4];
  ASSERT_TRUE(cursor.Read(four, 4));
  EXPECT_EQ(std::string(four, 4), "ABCD");
  EXPECT_FALSE(cursor.Read(four, 1));
  EXPECT_TRUE(cursor.Seek(1, -6));
  EXPECT_EQ(cursor.GetPos(), 2u);
  EXPECT_FALSE(cursor.Seek(1, -3));
  EXPECT_TRUE(cursor.Seek(2, 123));
  EXPECT_EQ(cursor.GetPos(), 8u) << "origin 2 ignores the offset";
  EXPECT_FALSE(cursor.Seek(3, 0));

  unsigned char* block = nullptr;
  uint32_t pos = 0;
  ASSERT_TRUE(cursor.Detach(&block, &pos, true));
  EXPECT_EQ(pos, 8u);
  EXPECT_FALSE(cursor.HasBlock());
  EXPECT_EQ(cursor.GetPos(), 0u);
  EXPECT_EQ(memcmp(block, "\x44\x33\x22\x11" "ABCD", 8), 0);
  free(block);
}

TEST(BISerializeCursorTest, ReadBlockPtrStaysInsideTheBlock) {
  const Bytes good = {0x03, 0, 0, 0, 'a', 'b', 'c', 'd'};
  bi_serialize_impl reader(good.data(), static_cast<uint32_t>(good.size()));
  const unsigned char* at = nullptr;
  uint32_t n = 0;
  ASSERT_TRUE(reader.ReadBlockPtr(&at, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(at, good.data() + 4);
  EXPECT_EQ(reader.GetPos(), 4u) << "after the length";
  EXPECT_TRUE(reader.Write("zz", 2));
  EXPECT_EQ(good, (Bytes{0x03, 0, 0, 0, 'a', 'b', 'c', 'd'})) << "a borrowed block is never written";

  const Bytes bad = {0x09, 0, 0, 0, 'a'};
  bi_serialize_impl cut(bad.data(), static_cast<uint32_t>(bad.size()));
  EXPECT_FALSE(cut.ReadBlockPtr(&at, &n));
  EXPECT_EQ(cut.GetPos(), 0u) << "restored";
}

}  // namespace bi_container_test
