// The app info record: fresh values, the custom info's counting, the key
// buffer and the forwarding of the account part to the inner record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "avkit/client/Config/AVMultiAppInfo.h"

namespace avclienttest {
namespace {

// A custom info whose count the test can read.
class CountedCustomInfo : public OpenApp::CCustomInfo {
 public:
  // The flag is written from the destructor, so it must outlive the object; the tests keep it in a
  // local declared before the object is created.
  explicit CountedCustomInfo(bool* destroyed) : destroyed_(destroyed) {}
  ~CountedCustomInfo() override { *destroyed_ = true; }
  // Valid only while a reference is still held. After the last Release the tests look at the flag
  // instead, because the object is gone.
  int32_t Count() const { return m_nRef; }

 private:
  bool* destroyed_;
};

TEST(AVMultiAppInfoTest, AFreshRecordAnswersZeroEmptyAndTerminalType2) {
  CAVMultiAppInfo* info = nullptr;
  ASSERT_TRUE(CreateAVMultiAppInfo(&info));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetSdkAppId(), 0u);
  EXPECT_EQ(info->GetSdkVersion(), 0u);
  EXPECT_EQ(info->GetTinyId(), 0u);
  EXPECT_EQ(info->GetTerminalType(), 2u);
  EXPECT_EQ(info->GetDataDir(), "");
  EXPECT_EQ(info->GetRoomId(), 0u);
  EXPECT_EQ(info->GetKey().GetSize(), 0u);
  EXPECT_EQ(info->GetServiceType(), 0u);
  EXPECT_EQ(info->GetCommandValue(), 0u);
  EXPECT_EQ(info->GetRelationId(), 0u);
  // A non-null marker, not meant to be dereferenced, lets the test see that a failed GetCustomInfo
  // sets the output to null rather than leaving it untouched.
  IAVAppCustomInfo* custom = reinterpret_cast<IAVAppCustomInfo*>(0x1);
  EXPECT_FALSE(info->GetCustomInfo(&custom));
  EXPECT_EQ(custom, nullptr);
  EXPECT_FALSE(info->GetCustomInfo(nullptr));
  info->Release();
  EXPECT_FALSE(CreateAVMultiAppInfo(nullptr));
}

TEST(AVMultiAppInfoTest, ValuesAreKeptAsSetAndTheTerminalTypeStays2) {
  CAVMultiAppInfo* info = nullptr;
  ASSERT_TRUE(CreateAVMultiAppInfo(&info));
  info->SetSdkAppId(1400028096);
  info->SetSdkVersion(10801);
  // The value needs more than 32 bits, so a narrowing anywhere between setter and getter would
  // show.
  info->SetTinyId(144115198245486305ull);
  info->SetDataDir("/data");
  info->SetRoomId(200001);
  info->SetServiceType(kAVMultiServiceType);
  info->SetCommandValue(kAVMultiCommandValue);
  info->SetRelationId(77);
  EXPECT_EQ(info->GetSdkAppId(), 1400028096u);
  EXPECT_EQ(info->GetSdkVersion(), 10801u);
  EXPECT_EQ(info->GetTinyId(), 144115198245486305ull);
  EXPECT_EQ(info->GetDataDir(), "/data");
  EXPECT_EQ(info->GetRoomId(), 200001u);
  // The expected numbers are written out, not compared with the constants, so a changed constant
  // fails here.
  EXPECT_EQ(info->GetServiceType(), 7u);
  EXPECT_EQ(info->GetCommandValue(), 6u);
  EXPECT_EQ(info->GetRelationId(), 77u);
  EXPECT_EQ(info->GetTerminalType(), 2u);
  info->Release();
}

// The count runs 1 on creation, 2 when set, still 2 when set again, 3 when handed out, 2 after
// that Release and 1 when cleared. Setting it once more gives 2, and releasing the record returns
// it to 1.
TEST(AVMultiAppInfoTest, SettingTheSameCustomInfoTwiceKeepsOneReference) {
  bool destroyed = false;
  auto* custom = new CountedCustomInfo(&destroyed);
  custom->SetIdentifier("anna");
  CAVMultiAppInfo* info = nullptr;
  ASSERT_TRUE(CreateAVMultiAppInfo(&info));
  info->SetCustomInfo(custom);
  EXPECT_EQ(custom->Count(), 2);
  info->SetCustomInfo(custom);
  EXPECT_EQ(custom->Count(), 2) << "the record holds it once";

  IAVAppCustomInfo* out = nullptr;
  ASSERT_TRUE(info->GetCustomInfo(&out));
  EXPECT_EQ(out, custom);
  EXPECT_EQ(custom->Count(), 3) << "handed out with a new reference";
  // The identifier is reached through ICustomInfo, so the pointer handed out is cast before the
  // call.
  EXPECT_EQ(static_cast<OpenApp::ICustomInfo*>(out)->GetIdentifier(), "anna");
  out->Release();

  info->SetCustomInfo(nullptr);
  EXPECT_EQ(custom->Count(), 1) << "null clears it";
  EXPECT_FALSE(info->GetCustomInfo(&out));
  info->SetCustomInfo(custom);
  // The record goes first while the test still holds its own reference, which keeps Count readable
  // on the next line.
  info->Release();
  EXPECT_EQ(custom->Count(), 1) << "the record's reference goes with it";
  EXPECT_FALSE(destroyed);
  custom->Release();
  EXPECT_TRUE(destroyed);
}

TEST(AVMultiAppInfoTest, ReplacingTheCustomInfoReleasesThePreviousOne) {
  bool first_destroyed = false;
  bool second_destroyed = false;
  auto* first = new CountedCustomInfo(&first_destroyed);
  auto* second = new CountedCustomInfo(&second_destroyed);
  CAVMultiAppInfo* info = nullptr;
  ASSERT_TRUE(CreateAVMultiAppInfo(&info));
  info->SetCustomInfo(first);
  // Dropping the test's reference leaves the record as the only holder, so the replacement below
  // must destroy the first object. From here on only its flag may be used.
  first->Release();
  EXPECT_FALSE(first_destroyed);
  info->SetCustomInfo(second);
  EXPECT_TRUE(first_destroyed);
  // The same handover for the second object: it lives until the record itself is released.
  second->Release();
  EXPECT_FALSE(second_destroyed);
  info->Release();
  EXPECT_TRUE(second_destroyed);
}

TEST(AVMultiAppInfoTest, TheKeyIsACopyAndZeroBytesEmptyIt) {
  CAVMultiAppInfo* info = nullptr;
  ASSERT_TRUE(CreateAVMultiAppInfo(&info));
  std::string key = "\x01\x02\x03secret";
  // Three control bytes and six letters make the 9 bytes expected below. The length is passed
  // explicitly, so the key need not be text.
  info->SetKey(key.data(), static_cast<uint32_t>(key.size()));
  // Changing the source after the call would show through if the record kept the pointer instead
  // of the bytes.
  key[0] = 'X';
  ASSERT_EQ(info->GetKey().GetSize(), 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->GetKey().GetNativeBuf()), 9),
            std::string("\x01\x02\x03secret"));
  info->SetKey("ab", 2);
  EXPECT_EQ(info->GetKey().GetSize(), 2u) << "replaced, not appended";
  // A valid pointer with length 0 clears the two bytes set before; the call after it shows that a
  // null pointer with length 0 is accepted too.
  info->SetKey(key.data(), 0);
  EXPECT_EQ(info->GetKey().GetSize(), 0u);
  info->SetKey(nullptr, 0);
  EXPECT_EQ(info->GetKey().GetSize(), 0u);
  info->Release();
}

// The factory reports success through its result and passes the object through the out pointer.
// The caller owns one reference and gives it back with Release.
TEST(AVMultiAppInfoTest, ACustomInfoStartsEmptyAndTheFactoryRefusesANullOut) {
  OpenApp::ICustomInfo* custom = nullptr;
  ASSERT_TRUE(OpenApp::CreateCustomInfo(&custom));
  EXPECT_EQ(custom->GetIdentifier(), "");
  custom->SetIdentifier("ben");
  EXPECT_EQ(custom->GetIdentifier(), "ben");
  custom->Release();
  EXPECT_FALSE(OpenApp::CreateCustomInfo(nullptr));
}

}  // namespace
}  // namespace avclienttest
