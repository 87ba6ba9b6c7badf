// The typed fields of the command records, the counted record base with
// its shared lock, and the text builder's hand-over into a field.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <future>
#include <thread>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/XPlatform/xputil/xpstring.h"

namespace bi_fields_test {

TEST(BIBufFieldTest, AssignAndSetBuf) {
  tag_bi_buf field;
  EXPECT_EQ(field.GetSize(), 0u);
  EXPECT_EQ(field.GetBuf(), nullptr);
  field.Assign("abc", 3);
  ASSERT_EQ(field.GetSize(), 3u);
  EXPECT_EQ(memcmp(field.GetBuf(), "abc\0\0", 5), 0) << "two zero bytes follow";
  field.Assign("zz", 0);
  EXPECT_EQ(field.GetSize(), 0u);
  EXPECT_EQ(field.GetBuf(), nullptr);
  field.Assign("abc", 3);
  field.Assign(nullptr, 3);
  EXPECT_EQ(field.GetBuf(), nullptr);

  EXPECT_TRUE(field.SetBuf("wxyz", 4));
  EXPECT_EQ(field.GetSize(), 4u);
  EXPECT_TRUE(field.SetBuf(nullptr, 0)) << "size 0 succeeds empty";
  EXPECT_EQ(field.GetBuf(), nullptr);
  EXPECT_FALSE(field.SetBuf(nullptr, 2));
  EXPECT_EQ(field.GetSize(), 0u);

  // Assigning a part of its own bytes reads them before the old block goes.
  field.Assign("hello", 5);
  field.Assign(field.GetBuf() + 1, 3);
  ASSERT_EQ(field.GetSize(), 3u);
  EXPECT_EQ(memcmp(field.GetBuf(), "ell", 3), 0);

  tag_bi_buf copy(field);
  EXPECT_NE(copy.GetBuf(), field.GetBuf());
  EXPECT_EQ(memcmp(copy.GetBuf(), "ell", 3), 0);
  tag_bi_buf assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetSize(), 3u);
}

TEST(BIStrFieldTest, SetStrRefusesNullAndEmptyAndKeepsTheOldValue) {
  tag_bi_str text;
  EXPECT_STREQ(text.GetStr(), "");
  ASSERT_TRUE(text.SetStr("room"));
  EXPECT_STREQ(text.GetStr(), "room");
  EXPECT_EQ(text.GetLength(), 4u);
  EXPECT_FALSE(text.SetStr(nullptr));
  EXPECT_FALSE(text.SetStr(""));
  EXPECT_FALSE(text.SetStr("abc", 0));
  EXPECT_STREQ(text.GetStr(), "room");
  ASSERT_TRUE(text.SetStr("abcdef", 2));
  EXPECT_STREQ(text.GetStr(), "ab") << "the copy is terminated";
  tag_bi_str copy(text);
  EXPECT_STREQ(copy.GetStr(), "ab");
  EXPECT_NE(copy.GetStr(), text.GetStr());
}

TEST(BIStrFieldTest, ConversionsBetweenTheTextFields) {
  const tag_bi_stru16 wide(u"\u4E2D\u6587a");
  EXPECT_EQ(wide.GetLength(), 3u);
  tag_bi_str utf8;
  utf8 = wide;
  EXPECT_STREQ(utf8.GetStr(), "\xE4\xB8\xAD\xE6\x96\x87" "a");
  tag_bi_str gbk;
  ASSERT_TRUE(Utf16ToGbkBIStr(wide, gbk));
  EXPECT_STREQ(gbk.GetStr(), "\xD6\xD0\xCE\xC4" "a");

  tag_bi_stru16 back;
  ASSERT_TRUE(GbkToBIStrU16(gbk.GetStr(), gbk.GetLength(), back));
  EXPECT_EQ(memcmp(back.GetStr(), wide.GetStr(), 4 * sizeof(char16_t)), 0);
  tag_bi_stru16 fromUtf8;
  fromUtf8 = utf8.GetStr();
  EXPECT_EQ(fromUtf8.GetLength(), 3u);
  EXPECT_EQ(memcmp(fromUtf8.GetStr(), wide.GetStr(), 4 * sizeof(char16_t)), 0);

  // Conversions that yield nothing leave the field as it was.
  EXPECT_FALSE(Utf8ToBIStrU16("\xE4\xB8", 2, fromUtf8));
  EXPECT_FALSE(Utf8ToBIStrU16("abc", 0, fromUtf8));
  EXPECT_EQ(fromUtf8.GetLength(), 3u);
  utf8 = tag_bi_stru16();
  EXPECT_EQ(utf8.GetLength(), 7u);
  EXPECT_FALSE(Utf16ToGbkBIStr(tag_bi_stru16(), gbk));
  EXPECT_EQ(gbk.GetLength(), 5u);
}

TEST(BIStrU16FieldTest, CountsAndRefusals) {
  const char16_t units[] = {u'a', u'b', u'c', 0};
  tag_bi_stru16 upToZero(units);
  EXPECT_EQ(upToZero.GetLength(), 3u);
  tag_bi_stru16 two(units, 2);
  EXPECT_EQ(two.GetLength(), 2u);
  EXPECT_EQ(two.GetStr()[2], 0) << "terminated";
  EXPECT_FALSE(two.SetStr(nullptr, 2));
  EXPECT_FALSE(two.SetStr(u"", -1));
  EXPECT_EQ(two.GetLength(), 2u);
  tag_bi_stru16 none(nullptr, 5);
  EXPECT_EQ(none.GetLength(), 0u);
  EXPECT_EQ(none.GetStr()[0], 0);
}

TEST(XPStreamTest, AppendsAndHandsItsTextOver) {
  xp::stream s("GET ", 0);
  s.append("/path").append("?q=1&x", 4);
  EXPECT_STREQ(s.c_str(), "GET /path?q=1");
  s.append(nullptr);
  const char* built = s.c_str();
  tag_bi_str out;
  out.SetStr("old");
  s.detach(out);
  EXPECT_STREQ(out.GetStr(), "GET /path?q=1");
  EXPECT_EQ(out.GetLength(), 13u);
  EXPECT_EQ(out.GetStr(), built) << "the very text, not a copy";
  EXPECT_TRUE(s.empty());
  s.detach(out);
  EXPECT_EQ(out.GetLength(), 0u) << "an empty stream empties the field";
}

// A record that counts its destruction.
class CountedRecord : public tag_st_obj {
 public:
  explicit CountedRecord(int* gone) : m_gone(gone) {}
  ~CountedRecord() override { ++*m_gone; }

 private:
  int* m_gone;
};

// Whether a writer on another thread could take the lock now.
bool writerCouldLock(pthread_rwlock_t* lock) {
  bool locked = false;
  std::thread writer([&] {
    if (pthread_rwlock_trywrlock(lock) == 0) {
      locked = true;
      pthread_rwlock_unlock(lock);
    }
  });
  writer.join();
  return locked;
}

TEST(TagStObjTest, CountsAndDestroysAtZero) {
  int gone = 0;
  auto* record = new CountedRecord(&gone);
  EXPECT_EQ(record->GetRefCount(), 1);
  EXPECT_EQ(record->AddRef(), 2);
  EXPECT_EQ(record->Release(), 1);
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(record->Release(), 0);
  EXPECT_EQ(gone, 1);
}

TEST(TagStObjTest, ExtraReferencesHoldTheSharedLockOncePerThread) {
  pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;
  int gone = 0;
  auto* record = new CountedRecord(&gone);
  record->SetLock(&lock);
  EXPECT_TRUE(writerCouldLock(&lock)) << "the first reference holds nothing";

  record->AddRef();
  EXPECT_FALSE(writerCouldLock(&lock));
  record->AddRef();  // the same thread again: no second read lock
  record->Release();
  EXPECT_FALSE(writerCouldLock(&lock)) << "one hold of this thread is left";
  // Another thread's reference holds the lock of its own, until that
  // thread lets it go.
  std::promise<void> added;
  std::promise<void> letGo;
  std::thread other([&] {
    record->AddRef();
    added.set_value();
    letGo.get_future().wait();
    record->Release();
  });
  added.get_future().wait();
  record->Release();
  EXPECT_FALSE(writerCouldLock(&lock)) << "the other thread still holds it";
  letGo.set_value();
  other.join();
  EXPECT_TRUE(writerCouldLock(&lock)) << "every extra reference is back";
  EXPECT_EQ(record->GetRefCount(), 1);
  record->Release();
  EXPECT_EQ(gone, 1);
  pthread_rwlock_destroy(&lock);
}

TEST(TagPtObjTest, HoldsOneReferenceOfAnotherRecord) {
  int heldGone = 0;
  int otherGone = 0;
  auto* held = new CountedRecord(&heldGone);
  auto* other = new CountedRecord(&otherGone);
  auto* record = new tag_pt_obj();
  record->SetPtObj(held);
  EXPECT_EQ(held->GetRefCount(), 2);
  EXPECT_EQ(record->GetPtObj(), held);
  record->SetPtObj(other);
  EXPECT_EQ(held->GetRefCount(), 1) << "the former one is released";
  held->Release();
  EXPECT_EQ(heldGone, 1);
  other->Release();
  EXPECT_EQ(otherGone, 0) << "the record keeps it";
  record->Release();
  EXPECT_EQ(otherGone, 1);
}

}  // namespace bi_fields_test
