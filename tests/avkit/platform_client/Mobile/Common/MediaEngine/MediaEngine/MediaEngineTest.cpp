/*
 * Drives a media engine through its public calls and checks return values, log text and what
 * reaches a fake speech engine and a recording sink. A test makes an engine with EngineRef, takes
 * the matching fake from FakeFactory::Last(), and clears the recorded calls before the step it
 * wants to examine. The fixtures build on each other: the base holds the fakes and the log, the
 * routing fixture adds an engine with its audio part running, and the statistics fixture adds
 * control over the received-loss record. That record and the device model override are shared by
 * the whole process, so tests that change them put them back.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RecvQosStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"
#include "platform/BuildSettings.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineTestSupport.h"

namespace mediaengine_test {

using mediaenginetest::Bytes;
using mediaenginetest::EngineRef;
using mediaenginetest::FakeAudioEngine;
using mediaenginetest::FakeFactory;
using mediaenginetest::LogCapture;
using mediaenginetest::Packet;
using mediaenginetest::RecordingSink;


// Looks for one whole recorded call and ignores its position. It serves the checks where other
// calls are expected around the one of interest; where order matters, the tests compare the full
// vector.
bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Members of the fixture exist before the test body runs and outlive the engines that the body
// creates. So the factory is ready when an engine asks for its audio part, creation messages are
// captured, and a sink handed to a local engine stays valid until that engine is gone.
class EngineFixture : public ::testing::Test {
 protected:
  FakeFactory factory_;
  LogCapture log_;
  RecordingSink sink_;
};

TEST_F(EngineFixture, CreationStoresTheCategoryAndCopiesTheSpeechBlobs) {
  // A null result pointer is refused with 0.
  EXPECT_EQ(CreateMultiMediaEngine(tag_bi_stru16(u"/d"), nullptr, 1), 0);
  EngineRef engine(1);
  ASSERT_NE(engine.engine, nullptr);
  EXPECT_TRUE(log_.contains("CreateMultiMediaEngine audioCategory[1]"));
  EXPECT_EQ(CMultiMediaEngine::AudioCategory(), 1);
  // The first interface request made the audio engine for the category.
  EXPECT_EQ(FakeFactory::Category(), 1);
  // The cast turns the fake into the interface type that the engine returns, so both sides compare
  // the same base address.
  EXPECT_EQ(engine->GetAudioEngine(), static_cast<CKAVOInstance*>(FakeFactory::Last()));
  tagQualityStat quality{};
  ASSERT_EQ(engine->GetQualityStat(&quality), 1);
  // The length is asserted before the bytes are read; checking the first and the last of the 90
  // bytes would expose a copy that is cut short.
  ASSERT_EQ(quality.nAudioCapsLen, 90);
  EXPECT_EQ(quality.pAudioCaps[0], 0xA5);
  EXPECT_EQ(quality.pAudioCaps[89], 0xA5);
  EXPECT_EQ(quality.pAudioCapsExt, nullptr);
  EXPECT_EQ(engine->GetQualityStat(nullptr), 0);
  // The engine holds the text of its own creation, not the u"/d" of the refused call above.
  EXPECT_EQ(std::u16string(engine->Text().GetStr()), u"/data");
}

TEST_F(EngineFixture, TheQualityRecordTakesTheDeviceRow) {
  // Each row gives a machine name and the speed, core count and flag expected for it. The last two
  // names have no device row and expect zeros everywhere, so zero stands for unknown here.
  struct {
    const char* machine;
    uint32_t mhz, cores, flag;
  } cases[] = {{"iPhone7,2", 1300, 2, 1}, {"iPod2,1", 533, 1, 0}, {"x86_64", 0, 0, 0}, {"AppleTV5,3", 0, 0, 0}};
  for (const auto& c : cases) {
    // The model is replaced before the engine is made, and each row gets a fresh engine, so
    // nothing learned from the previous model can carry over.
    plat::BuildSettings::shared().overrideForTesting("device.model", c.machine);
    EngineRef engine(0);
    tagQualityStat quality{};
    engine->GetQualityStat(&quality);
    EXPECT_EQ(quality.uiCpuMHz, c.mhz) << c.machine;
    EXPECT_EQ(quality.uiCpuCores, c.cores) << c.machine;
    EXPECT_EQ(quality.uiCpuFlag, c.flag) << c.machine;
    tagMediaDeviceAbility ability;
    ASSERT_TRUE(engine->GetDeviceAbility(&ability));
    EXPECT_EQ(ability.uiCpuMhz, c.mhz) << c.machine;
    EXPECT_EQ(ability.uiCpuCount, c.cores) << c.machine;
    EXPECT_EQ(ability.strMachine, c.machine);
    EXPECT_FALSE(engine->GetDeviceAbility(nullptr));
  }
  // The override sits in a shared settings object. Without the reset, later tests in the process
  // would run as the last machine in the table.
  plat::BuildSettings::shared().resetForTesting();
}

// The strings are calls spelled exactly as the fake records them. The fields run format, bitrate,
// codec, span, while the engine sets the codec before the bitrate, so the fields are not in call
// order.
struct FormatCase {
  int32_t category;
  const char* format;
  const char* bitrate;
  const char* codec;
  const char* span;
};

// EngineFixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class InitFormatTest : public EngineFixture, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(InitFormatTest, TheCategoryChoosesTheFormat) {
  const FormatCase& c = GetParam();
  EngineRef engine(c.category);
  engine->SetSink(&sink_);
  // The 64-bit id is passed on in halves, low one first: 7 in the upper half and 42 in the lower
  // become SetUserID(42,7).
  engine->SetSelfUin((uint64_t{7} << 32) | 42u);
  ASSERT_EQ(engine->InitAudEngine(), 1);
  FakeAudioEngine* fake = FakeFactory::Last();
  // The whole sequence is compared, so an added, missing or moved call fails the test. User id,
  // format, sink and notify are in place before StartEngine, and the microphone and speaker are
  // switched off right after it, so that starting the engine alone opens neither of them.
  const std::vector<std::string> expected = {"InitEngine",
                                             "SetUserID(42,7)",
                                             c.format,
                                             c.codec,
                                             c.bitrate,
                                             c.span,
                                             "SetNetworkSink",
                                             "SetSpeechNotify",
                                             "SelOutDev(0)",
                                             "SelCapDev(0)",
                                             "StartEngine",
                                             "EnableMic(0)",
                                             "EnableSpeaker(0)",
                                             "EnableAECMAEC(1)",
                                             "EnableAGC(1)",
                                             "EnableNS(1)",
                                             "EnableDTX(0)",
                                             "EnableVAD(0)",
                                             "EnableStreamStat(1)"};
  EXPECT_EQ(fake->Calls(), expected);
  EXPECT_TRUE(log_.contains("InitAudEngine() m_argAudio{nPlayDevId[0] nRecDevId[0]}"));

  // A second call changes nothing.
  fake->ClearCalls();
  // The repeated call answers 0 although the engine is running, whereas the option below answers 1
  // in the same state. A 0 from InitAudEngine therefore does not by itself mean that there is no
  // audio.
  EXPECT_EQ(engine->InitAudEngine(), 0);
  EXPECT_TRUE(fake->Calls().empty());
  EXPECT_EQ(engine->SetOption(MEOption_InitAudio, 0), 1);
  EXPECT_TRUE(fake->Calls().empty());
}

// Categories 1 and 3 expect identical settings; only category 0 gets the lower rate, the other
// codec and the shorter span.
INSTANTIATE_TEST_SUITE_P(
    Categories, InitFormatTest,
    ::testing::Values(FormatCase{0, "SetAudioFormat(8000,1)", "SetBitRate(15000,0)", "SetCodecType(4102,0)",
                                 "SetPacketSpan(20)"},
                      FormatCase{1, "SetAudioFormat(48000,2)", "SetBitRate(25000,0)", "SetCodecType(4106,0)",
                                 "SetPacketSpan(40)"},
                      FormatCase{3, "SetAudioFormat(48000,2)", "SetBitRate(25000,0)", "SetCodecType(4106,0)",
                                 "SetPacketSpan(40)"}));

TEST_F(EngineFixture, InitStopsAtAMissingInterface) {
  EngineRef engine(0);
  FakeAudioEngine* fake = FakeFactory::Last();
  // The fake is made together with the engine, so the interface can be withheld only after
  // EngineRef and must be withheld before InitAudEngine.
  fake->offerAec = false;
  EXPECT_EQ(engine->InitAudEngine(), 0);
  // No call at all is recorded, not even InitEngine: the interfaces are collected before the
  // speech engine is touched.
  EXPECT_TRUE(fake->Calls().empty());
  // The speech engine stays held, so a later call answers 0 too.
  fake->offerAec = true;
  EXPECT_EQ(engine->InitAudEngine(), 0);
}

TEST_F(EngineFixture, AudioStreamsSelectTheirDevicesAndSwitchMicAndSpeaker) {
  EngineRef engine(0);
  FakeAudioEngine* fake = FakeFactory::Last();
  tagAudioDeviceArg device;
  device.nRecDevId = 1;
  device.nPlayDevId = 0;
  // The id and the index name different devices: index 0 against "hs", which is at index 2. The
  // selection checked below shows that the id wins over the index for playback.
  device.strPlayDevId = "hs";
  ASSERT_EQ(engine->StartStream(enMEStream_AudioEnc, &device), 1);
  EXPECT_TRUE(log_.contains("StartStream(3, "));
  EXPECT_TRUE(log_.contains("nRecDevId[1] nPlayDevId[0]"));
  std::vector<std::string> calls = fake->Calls();
  // The play device by its id (index 2), the record device by its index.
  EXPECT_TRUE(Contains(calls, "SelOutDev(2)"));
  EXPECT_TRUE(Contains(calls, "SelCapDev(1)"));
  // The microphone is opened last, after both devices have been chosen.
  EXPECT_EQ(calls.back(), "EnableMic(1)");
  EXPECT_EQ(engine->IsStreamStarted(enMEStream_AudioEnc), 1);

  fake->ClearCalls();
  // A null device argument is accepted. The single recorded call shows that a second audio stream
  // neither sets up the engine again nor selects devices again.
  EXPECT_EQ(engine->StartStream(enMEStream_AudioDec, nullptr), 1);
  EXPECT_EQ(fake->Calls(), std::vector<std::string>{"EnableSpeaker(1)"});

  fake->ClearCalls();
  EXPECT_EQ(engine->StopStream(enMEStream_AudioEnc), 1);
  EXPECT_EQ(engine->StopStream(enMEStream_AudioDec), 1);
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"EnableMic(0)", "EnableSpeaker(0)"}));
  EXPECT_TRUE(log_.contains("StopStream(GVStream_AudioEnc)"));
  EXPECT_TRUE(log_.contains("StopStream(GVStream_AudioDec)"));
  EXPECT_EQ(engine->IsStreamStarted(enMEStream_AudioEnc), 0);
}

TEST_F(EngineFixture, StreamStatesAndTheirBounds) {
  EngineRef engine(0);
  // Starting and stopping can be repeated: asking for the state that a stream is already in
  // answers 1, so callers need not check first.
  for (int32_t type : {0, 1, 2}) {
    EXPECT_EQ(engine->StopStream(type), 1) << type;  // stopped already
    EXPECT_EQ(engine->StartStream(type, nullptr), 1) << type;
    EXPECT_EQ(engine->IsStreamStarted(type), 1) << type;
    EXPECT_EQ(engine->StartStream(type, nullptr), 1) << type;  // started already
  }
  // Types outside the range are refused by all three calls. IsStreamStarted answers 0 for them as
  // well as for a stopped stream, so its answer alone cannot tell the two apart.
  for (int32_t type : {5, 6, -1}) {
    EXPECT_EQ(engine->StartStream(type, nullptr), 0) << type;
    EXPECT_EQ(engine->StopStream(type), 0) << type;
    EXPECT_EQ(engine->IsStreamStarted(type), 0) << type;
  }
  EXPECT_EQ(engine->StopStream(enMEStream_VideoEnc), 1);
  EXPECT_TRUE(log_.contains("StopStream(GVStream_VideoEnc)"));
  EXPECT_EQ(engine->IsStreamStarted(enMEStream_VideoEnc), 0);
}

TEST_F(EngineFixture, UnInitReleasesTheSinksAndKeepsTheInstance) {
  EngineRef engine(0);
  engine->SetSink(&sink_);
  ASSERT_EQ(engine->InitAudEngine(), 1);
  FakeAudioEngine* fake = FakeFactory::Last();
  ASSERT_NE(fake->sink, nullptr);
  ASSERT_NE(fake->notify, nullptr);
  fake->ClearCalls();
  EXPECT_EQ(engine->UnInitAudEngine(), 1);
  // The engine is stopped first, so it is no longer running when its two callback pointers are
  // taken away, and both are cleared before the final UninitEngine.
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"StopEngine", "SetNetworkSink(null)",
                                                     "SetSpeechNotify(null)", "UninitEngine"}));
  EXPECT_EQ(fake->sink, nullptr);
  EXPECT_EQ(fake->notify, nullptr);
  EXPECT_EQ(engine->NetworkSink(), nullptr);
  // The speech engine instance survives the shutdown, which lets the later InitAudEngine succeed
  // on the same object.
  EXPECT_EQ(engine->GetAudioEngine(), static_cast<CKAVOInstance*>(fake));
  // Devices are gone with the engine; the switches answer as without one.
  int32_t count = -1;
  EXPECT_EQ(engine->GetDeviceCount(1, &count), 0);
  EXPECT_EQ(engine->EnableNS(1), 0);
  EXPECT_TRUE(log_.contains("EnableNS(1) pAudioEngine=NULL"));
  // And it comes up again.
  EXPECT_EQ(engine->InitAudEngine(), 1);
}

TEST_F(EngineFixture, DevicesGoThroughTheControls) {
  EngineRef engine(0);
  int32_t count = -1;
  EXPECT_EQ(engine->GetDeviceCount(1, &count), 0);  // no control before the audio engine
  // Setting a volume answers 1 even at this stage, unlike the count above, so the result does not
  // prove that a device took the value.
  EXPECT_EQ(engine->SetDeviceVolume(1, 5), 1);
  ASSERT_EQ(engine->InitAudEngine(), 1);
  FakeAudioEngine* fake = FakeFactory::Last();
  fake->ClearCalls();

  // The first argument of the device calls chooses the direction: 1 is playback, as the
  // SetOutDevVol and SelOutDev records below show, and 0 is capture.
  ASSERT_EQ(engine->GetDeviceCount(0, &count), 1);
  EXPECT_EQ(count, 3);
  xp::strutf16 name;
  xp::strutf16 id;
  ASSERT_EQ(engine->GetDeviceName(1, 1, &name, &id), 1);
  EXPECT_EQ(std::u16string(name.c_str()), u"Speaker");
  EXPECT_EQ(std::u16string(id.c_str()), u"spk");
  // With three devices, index 9 is past the end and answers 0.
  EXPECT_EQ(engine->GetDeviceName(1, 9, &name, &id), 0);
  int32_t value = 0;
  ASSERT_EQ(engine->GetDeviceLevel(1, &value), 1);
  EXPECT_EQ(value, 7);
  ASSERT_EQ(engine->GetDeviceVolume(0, &value), 1);
  EXPECT_EQ(value, 30000);
  EXPECT_EQ(engine->SetDeviceVolume(1, 1234), 1);
  EXPECT_TRUE(Contains(fake->Calls(), "SetOutDevVol(1234)"));

  ASSERT_EQ(engine->GetCurrentDevice(MEDevice_Speaker, &id), 1);
  EXPECT_EQ(std::u16string(id.c_str()), u"spk");
  ASSERT_EQ(engine->GetCurrentDevice(MEDevice_Mic, &id), 1);
  EXPECT_EQ(std::u16string(id.c_str()), u"hs");
  // Device kinds other than the speaker and the microphone tested above are refused, here with
  // kind 3.
  EXPECT_EQ(engine->GetCurrentDevice(3, &id), 0);

  fake->ClearCalls();
  // The id is looked up in the device list and passed on as an index: "spk" is at index 1, hence
  // SelCapDev(1). An id that is not found answers 0 and never reaches the speech engine, so the
  // four selections here leave two records.
  EXPECT_EQ(engine->SelectDevice(0, xp::strutf16("spk")), 1);
  EXPECT_EQ(engine->SelectDevice(0, xp::strutf16("nope")), 0);
  EXPECT_EQ(engine->SelectDevice(1, xp::strutf16("")), 1);
  // An id that only starts like a device's is not that device.
  EXPECT_EQ(engine->SelectDevice(1, xp::strutf16("sp")), 0);
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"SelCapDev(1)", "SelOutDev(-1)"}));
  EXPECT_TRUE(log_.contains("SelectDevice devcount 3"));
  EXPECT_TRUE(log_.contains("SelectDevice index: 0 1"));
  EXPECT_TRUE(log_.contains("bPlayback= 1 devId:-1"));

  fake->ClearCalls();
  // Reselecting playback passes index 1, the place of the "spk" device that GetCurrentDevice
  // reported, and not the -1 of the last explicit selection.
  EXPECT_EQ(engine->ReselectAudioDevice(1), 1);
  EXPECT_EQ(fake->Calls(), std::vector<std::string>{"SelOutDev(1)"});
}

TEST_F(EngineFixture, SwitchesForwardToTheSpeechEngine) {
  EngineRef engine(0);
  // Before the audio engine is up, the getter answers 0 and the setters refuse with 0, so an "off"
  // reading may just mean that nothing is running.
  EXPECT_EQ(engine->IsAgcEnabled(), 0);
  EXPECT_EQ(engine->EnableMicAGC(1), 0);
  EXPECT_TRUE(log_.contains("EnableMicAGC(1) pAudioEngine=NULL"));
  EXPECT_EQ(engine->SetAudioRoute(1), 0);
  ASSERT_EQ(engine->InitAudEngine(), 1);
  FakeAudioEngine* fake = FakeFactory::Last();
  fake->ClearCalls();
  EXPECT_EQ(engine->EnableMicAGC(0), 1);
  EXPECT_EQ(engine->EnableAEC(1), 1);
  EXPECT_EQ(engine->EnableNS(0), 1);
  // A failure code from the speech engine is turned into 0 for the caller; the original -1 is kept
  // only in the log line.
  fake->nsResult = -1;
  EXPECT_EQ(engine->EnableNS(1), 0);
  EXPECT_TRUE(log_.contains("EnableNS(1) nRet[-1]"));
  // The getters do not echo the values passed in: gain control was switched off a few lines above
  // and still reads 1.
  EXPECT_EQ(engine->IsAgcEnabled(), 1);
  EXPECT_EQ(engine->IsNSEnabled(), 0);
  EXPECT_EQ(engine->IsAECEnabled(), 1);
  EXPECT_EQ(engine->SetAudioRoute(2), 1);
  // The failed EnableNS(1) is recorded like the others, since the fake was reached; the three
  // getters leave no entry.
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"EnableAGC(0)", "EnableAEC(1)", "EnableNS(0)", "EnableNS(1)",
                                                     "SetAudioRoute(2)"}));
}

TEST_F(EngineFixture, LoopbackAsksOnlyOnAChange) {
  EngineRef engine(0);
  FakeAudioEngine* fake = FakeFactory::Last();
  // Loopback starts off, so switching it off is no change: it answers 1 without a call. Of the two
  // requests to switch it on, only the first reaches the speech engine, and this works without
  // InitAudEngine.
  EXPECT_EQ(engine->EnableLoopback(0), 1);
  EXPECT_TRUE(fake->Calls().empty());
  EXPECT_EQ(engine->EnableLoopback(1), 1);
  EXPECT_EQ(engine->EnableLoopback(1), 1);
  EXPECT_EQ(fake->Calls(), std::vector<std::string>{"EnableLoopback(1)"});
}

TEST_F(EngineFixture, OptionsAndCommands) {
  EngineRef engine(0);
  EXPECT_EQ(engine->CallMethod(MECmd_Probe, 0), 1);
  EXPECT_EQ(engine->CallMethod(MECmd_SkipFrame, 3), 1);
  // The command argument is kept as a number, not reduced to on or off.
  EXPECT_EQ(engine->SkipFrame(), 3u);
  EXPECT_TRUE(log_.contains("MECmd_SkipFrame[3]"));
  EXPECT_EQ(engine->CallMethod(5, 1), 0);
  EXPECT_EQ(engine->SetOption(MEOption_OptionFlag, 9), 1);
  // SetOption reduces the flag to 0 or 1, so 9 reads back as 1, while SetOptionFlag below stores
  // its value unchanged and 4 stays 4.
  EXPECT_EQ(engine->GetOptionFlag(), 1);
  EXPECT_EQ(engine->SetOption(MEOption_OptionFlag, 0), 1);
  EXPECT_EQ(engine->GetOptionFlag(), 0);
  EXPECT_EQ(engine->SetOptionFlag(4), 1);
  EXPECT_EQ(engine->GetOptionFlag(), 4);
  EXPECT_EQ(engine->EncRateValue(), 150u);
  EXPECT_EQ(engine->SetVidDecHwFlag(1, 2), 1);
  EXPECT_TRUE(log_.contains("[Tamo multi hardware] PC CMultiMediaEngine::SetVidDecHwFlag() - bHwDec=1, nOutMode=2"));
  // Without an encode session the encoder mode has nowhere to go.
  EXPECT_EQ(engine->SetEncMode(1), 0);
}

TEST_F(EngineFixture, DataTapsCheckTheirSourceAndObserver) {
  EngineRef engine(0);
  // The lambda captures nothing, so it converts to the plain function pointer that the calls take;
  // context has to travel through the last parameter.
  auto callback = [](int32_t, uint8_t*, int32_t*, CKAVODataInterface::audio_param*, void*) -> int32_t {
    return 0;
  };
  // The fake engine offers no observer.
  EXPECT_EQ(engine->RegistAudioDataCallback(0, callback, nullptr), -1);
  EXPECT_EQ(engine->RegistAudioDataCallback(7, callback, nullptr), -1);
  EXPECT_EQ(engine->RegistAudioDataCallback(1, nullptr, nullptr), -1);
  EXPECT_EQ(engine->UnregistAllAudioDataCallback(2), -1);
  // The source query reports 0 here, while the registration calls report refusal as -1, so one
  // check does not fit both.
  EXPECT_EQ(engine->GetAudioDataSource(3), 0);
  EXPECT_EQ(engine->GetAudioDataVolume(0, callback, nullptr), -1);
}

// ---- Packet routing ----

class RoutingTest : public EngineFixture {
 protected:
  // The sink is set before InitAudEngine, and the fake is fetched once the engine exists. Every
  // routing test therefore starts with a running audio engine of category 0 and with no stream
  // started.
  RoutingTest() : engine_(0) {
    engine_->SetSink(&sink_);
    engine_->InitAudEngine();
    fake_ = FakeFactory::Last();
  }
  // Members of this derived fixture are destroyed before those of its base, so the engine goes
  // away while sink_, log_ and the factory still exist.
  EngineRef engine_;
  FakeAudioEngine* fake_ = nullptr;
};

TEST_F(RoutingTest, LengthsOutsideTheRangeAreRefused) {
  // Five bytes cannot hold the six-byte header. The accepted range is 6 to 1500 bytes inclusive:
  // 1501 is refused, 1500 passes, and the test below sends exactly 6.
  Bytes five = Packet(1, 1, 1, 5);
  EXPECT_EQ(engine_->ReceiveNetData(0, 1, 1, five.data(), 5), 0);
  EXPECT_EQ(engine_->ReceiveNetData(0, 1, 1, nullptr, 100), 0);
  Bytes big = Packet(1, 1, 1, 1501);
  EXPECT_EQ(engine_->ReceiveNetData(0, 1, 1, big.data(), 1501), 0);
  EXPECT_TRUE(log_.contains("nDataLen:not right 1501 "));
  EXPECT_TRUE(fake_->received.empty());
  Bytes largest = Packet(1, 1, 1, 1500);
  EXPECT_EQ(engine_->ReceiveNetData(0, 1, 1, largest.data(), 1500), 1);
  ASSERT_EQ(fake_->received.size(), 1u);
  // The header is removed before the audio is handed on: 1500 - 6 = 1494.
  EXPECT_EQ(fake_->received[0].size(), 1494u);
}

TEST_F(RoutingTest, AudioHandsTheBodyWithTheUserIdHalves) {
  Bytes packet = Packet(0x01020304, 1, 1, 40);
  // The id is built from halves that differ, so a swap would show: 0xABCD must arrive as the high
  // part and 0x1234 as the low part.
  const uint64_t uin = (uint64_t{0xABCD} << 32) | 0x1234u;
  EXPECT_EQ(engine_->ReceiveNetData(0, uin, 9, packet.data(), 40), 1);
  ASSERT_EQ(fake_->received.size(), 1u);
  EXPECT_EQ(fake_->received[0], Bytes(packet.begin() + 6, packet.end()));
  EXPECT_EQ(fake_->receivedLo, 0x1234u);
  EXPECT_EQ(fake_->receivedHi, 0xABCDu);
  // Six bytes: an empty body still goes to the speech engine.
  Bytes header = Packet(0, 1, 1, 6);
  EXPECT_EQ(engine_->ReceiveNetData(0, uin, 10, header.data(), 6), 1);
  ASSERT_EQ(fake_->received.size(), 2u);
  EXPECT_TRUE(fake_->received[1].empty());
}

TEST_F(RoutingTest, UnknownTypesAreRefused) {
  // The types accepted in these tests are 1 for audio and 2, 3 and 7 for video. The list takes the
  // neighbours of those values and both ends of the byte range.
  for (uint8_t type : {0, 4, 5, 6, 8, 255}) {
    Bytes packet = Packet(0, type, 0, 20);
    // int{type} makes the failure message print a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(engine_->ReceiveNetData(1, 1, 1, packet.data(), 20), 0) << int{type};
  }
  EXPECT_TRUE(fake_->received.empty());
}

TEST_F(RoutingTest, VideoBeforeTheDecodeStreamMakesNoSession) {
  Bytes packet = Packet(0, 2, 0, 100);
  EXPECT_EQ(engine_->ReceiveNetData(1, 1, 1, packet.data(), 100), 0);
  EXPECT_EQ(engine_->SessionCount(), 0u);
}

TEST_F(RoutingTest, VideoOfIndexZeroIsRefused) {
  // The decode stream must be running here, otherwise the packets would be refused for that reason
  // and the index check would not be reached. Audio has no such limit and is accepted with index
  // 0.
  engine_->StartStream(enMEStream_VideoDec, nullptr);
  Bytes packet = Packet(0, 3, 0, 100);
  EXPECT_EQ(engine_->ReceiveNetData(0, 1, 1, packet.data(), 100), 0);
  EXPECT_EQ(engine_->ReceiveNetData(-2, 1, 1, packet.data(), 100), 0);
  EXPECT_TRUE(log_.contains("nIndex:not right 0 "));
  EXPECT_EQ(engine_->SessionCount(), 0u);
}

TEST_F(RoutingTest, OneSessionPerIndexUntilTheStreamStops) {
  engine_->StartStream(enMEStream_VideoDec, nullptr);
  // The option and the user table are set before the first video packet, because that packet
  // creates the session that reports them.
  engine_->SetDecodeOption(0x21);
  const tagUserDecodeParam table[] = {{55, 4, 0}, {66, 9, 1}, {55, 6, 2}};
  engine_->SetUserDecodeParams(table, 3);
  Bytes packet = Packet(0, 2, 0, 200);
  ASSERT_EQ(engine_->ReceiveNetData(2, 55, 1, packet.data(), 200), 1);
  ASSERT_EQ(engine_->SessionCount(), 1u);
  // Holding a shared pointer keeps this session alive after the engine drops it. That allows the
  // check that it was shut down, and it keeps its address from being reused, which makes the final
  // comparison with the new session meaningful.
  std::shared_ptr<CVideoSession> first = engine_->SessionOf(2);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsInitialised());
  EXPECT_EQ(first->UserIndex(), 2);
  EXPECT_EQ(first->Owner(), &sink_);
  EXPECT_EQ(first->Engine(), engine_.engine);
  EXPECT_EQ(first->StreamKind(), 1);
  EXPECT_EQ(first->DecodeOption(), 0x21);
  // The last matching entry of the user wins.
  EXPECT_EQ(first->UserValue(), 6u);
  EXPECT_EQ(first->UserFlag(), 2);
  EXPECT_TRUE(log_.contains("[Tamo multi hardware dec] init dec session. m_bHwDec: 0"));
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Decoder. Start. pSession = "));
  EXPECT_TRUE(log_.contains("tiny id = 55, index = 2."));

  // Type 7 joins the session of the same index instead of opening another one; only the stream
  // kind changes, from 1 to 2.
  Bytes sub = Packet(0, 7, 0, 120);
  ASSERT_EQ(engine_->ReceiveNetData(2, 55, 2, sub.data(), 120), 1);
  EXPECT_EQ(engine_->SessionCount(), 1u);
  EXPECT_EQ(engine_->SessionOf(2), first);
  EXPECT_EQ(first->StreamKind(), 2);
  EXPECT_EQ(first->ReceivedPackets(), 2u);
  // Whole packets are counted, header included: 200 + 120 = 320.
  EXPECT_EQ(first->ReceivedBytes(), 320u);

  // A user without an entry gets value 1 and flag 1.
  ASSERT_EQ(engine_->ReceiveNetData(3, 77, 3, packet.data(), 200), 1);
  EXPECT_EQ(engine_->SessionCount(), 2u);
  EXPECT_EQ(engine_->SessionOf(3)->UserValue(), 1u);
  EXPECT_EQ(engine_->SessionOf(3)->UserFlag(), 1);

  // Stopping the stream shuts down and removes every session. A late packet is then refused and
  // creates none, until the stream is started again.
  EXPECT_EQ(engine_->StopStream(enMEStream_VideoDec), 1);
  EXPECT_EQ(engine_->SessionCount(), 0u);
  EXPECT_FALSE(first->IsInitialised());
  EXPECT_TRUE(log_.contains("CODEC_CONTROL. Video Decoder. Stop. pSession = "));
  EXPECT_EQ(engine_->ReceiveNetData(2, 55, 4, packet.data(), 200), 0);

  engine_->StartStream(enMEStream_VideoDec, nullptr);
  ASSERT_EQ(engine_->ReceiveNetData(2, 55, 5, packet.data(), 200), 1);
  ASSERT_EQ(engine_->SessionCount(), 1u);
  EXPECT_NE(engine_->SessionOf(2), first);
}

TEST_F(RoutingTest, ANewSessionTakesTheOptionBlockFlag) {
  engine_->StartStream(enMEStream_VideoDec, nullptr);
  Bytes packet = Packet(0, 2, 0, 50);
  engine_->ReceiveNetData(1, 1, 1, packet.data(), 50);
  // The flag is taken over when a session is created. Session 1 exists already and keeps 0, while
  // session 2 is created afterwards and gets 1.
  engine_->EnableOptionBlock();
  engine_->ReceiveNetData(2, 2, 1, packet.data(), 50);
  EXPECT_EQ(engine_->SessionOf(1)->OptionBlock(), 0);
  EXPECT_EQ(engine_->SessionOf(2)->OptionBlock(), 1);
}

TEST_F(RoutingTest, TheSkipFrameFlagDropsOnlyMainVideoFrames) {
  engine_->StartStream(enMEStream_VideoDec, nullptr);
  engine_->CallMethod(MECmd_SkipFrame, 1);
  for (uint8_t type : {2, 3}) {
    for (uint8_t subType : {1, 2}) {
      Bytes packet = Packet(0, type, subType, 60);
      // A dropped frame still answers 1, so the caller cannot tell it from a delivered one. The
      // drop comes before the session lookup, which is why the count below stays 0.
      EXPECT_EQ(engine_->ReceiveNetData(4, 4, 1, packet.data(), 60), 1);
    }
  }
  EXPECT_EQ(engine_->SessionCount(), 0u);
  // Other sub-types, the sub-stream and audio still go through.
  Bytes other = Packet(0, 2, 3, 60);
  EXPECT_EQ(engine_->ReceiveNetData(4, 4, 1, other.data(), 60), 1);
  Bytes sub = Packet(0, 7, 1, 60);
  EXPECT_EQ(engine_->ReceiveNetData(4, 4, 1, sub.data(), 60), 1);
  ASSERT_NE(engine_->SessionOf(4), nullptr);
  // The two packets are the type 2 packet with sub-type 3 and the type 7 packet; the four dropped
  // frames are not counted.
  EXPECT_EQ(engine_->SessionOf(4)->ReceivedPackets(), 2u);
  Bytes audio = Packet(0, 1, 1, 60);
  EXPECT_EQ(engine_->ReceiveNetData(4, 4, 1, audio.data(), 60), 1);
  EXPECT_EQ(fake_->received.size(), 1u);

  engine_->CallMethod(MECmd_SkipFrame, 0);
  Bytes main = Packet(0, 2, 1, 60);
  EXPECT_EQ(engine_->ReceiveNetData(4, 4, 1, main.data(), 60), 1);
  // With the flag cleared, the same kind of frame is delivered and raises the count from 2 to 3.
  EXPECT_EQ(engine_->SessionOf(4)->ReceivedPackets(), 3u);
}

TEST_F(RoutingTest, ReceivedPacketsFeedTheLossEstimate) {
  CRecvQosStatHolder& holder = RecvQosStat();
  Bytes packet = Packet(1234, 1, 1, 30);
  engine_->ReceiveNetData(0, 1, 77, packet.data(), 30);
  // The lock is taken after the packet has been delivered. std::mutex is not recursive, so holding
  // it across ReceiveNetData would hang the thread if that call locks it too.
  std::lock_guard<std::mutex> lock(holder.mutex);
  EXPECT_FALSE(holder.stat.bFirstPacket);
  // The third argument of ReceiveNetData is the sequence number, and the first packet makes it the
  // base. The capture value 1234 comes from the packet itself.
  EXPECT_EQ(holder.stat.uiBaseSeq, 77u);
  EXPECT_EQ(holder.stat.uiLastCapture, 1234u);
}

TEST_F(RoutingTest, CapturedFramesNeedTheEncodeStreamAndASession) {
  // One and a half bytes per pixel: 16 x 16 x 3 / 2 = 384 bytes.
  std::vector<uint8_t> frame(16 * 16 * 3 / 2, 0x80);
  // Each call passes the check that stopped the one before and fails at the next: size, data
  // pointer, stream, session. The stream is stopped during the first three, so their differing
  // messages also fix the order of the checks.
  EXPECT_EQ(engine_->SendFrameToEnc(0, frame.data(), 0, 16, 0), 0);
  EXPECT_TRUE(log_.contains("SendFrameToEnc ERROR. nWidth 0 nHeight16 "));
  EXPECT_EQ(engine_->SendFrameToEnc(0, nullptr, 16, 16, 0), 0);
  EXPECT_TRUE(log_.contains("SendFrameToEnc ERROR. NULL == pFrameData "));
  EXPECT_EQ(engine_->SendFrameToEnc(0, frame.data(), 16, 16, 0), 0);
  EXPECT_TRUE(log_.contains("SendFrameToEnc ERROR. !m_arStreams[enMEStream_VideoEnc] "));
  // Starting the stream does not by itself create an encode session, so the next frame gets one
  // step further and still fails.
  engine_->StartStream(enMEStream_VideoEnc, nullptr);
  EXPECT_EQ(engine_->SendFrameToEnc(0, frame.data(), 16, 16, 0), 0);
  EXPECT_TRUE(log_.contains("SendFrameToEnc ERROR. NULL == m_pVideoEncSess"));
}

// ---- The adapters made by the audio engine's start ----

TEST_F(RoutingTest, TheAudioEngineSendsThroughTheOwner) {
  ASSERT_NE(fake_->sink, nullptr);
  Bytes body(30, 0x11);
  EXPECT_NE(fake_->sink->SendAudioPacket(body.data(), 30, 0), -1);
  ASSERT_EQ(sink_.packets.size(), 1u);
  // Six header bytes are put in front of the 30-byte body, the reverse of what happens on receipt.
  // Bytes 4 and 5 carry the type and sub-type, both 1 for audio.
  EXPECT_EQ(sink_.packets[0].size(), 36u);
  EXPECT_EQ(sink_.packets[0][4], 1);
  EXPECT_EQ(sink_.packets[0][5], 1);

  ASSERT_NE(fake_->notify, nullptr);
  EXPECT_EQ(fake_->notify->SpeechNotify(SPENG_NOTIFY_VOICE_ACTIVITY, 1, 0), 0);
  ASSERT_EQ(sink_.events.size(), 1u);
  EXPECT_EQ(sink_.events[0].code, 14);
}

TEST_F(RoutingTest, AClearedOwnerHearsNothingMore) {
  engine_->SetSink(nullptr);
  Bytes body(30, 0x22);
  // The adapters stay installed in the speech engine while there is no owner and answer -1. They
  // look the owner up at each call, so the sink set below is reached through the same two pointers
  // without starting the audio engine again.
  EXPECT_EQ(fake_->sink->SendAudioPacket(body.data(), 30, 0), -1);
  EXPECT_EQ(fake_->notify->SpeechNotify(SPENG_NOTIFY_ENGINE_READY, 0, 0), -1);
  RecordingSink other;
  engine_->SetSink(&other);
  EXPECT_NE(fake_->sink->SendAudioPacket(body.data(), 30, 0), -1);
  EXPECT_EQ(fake_->notify->SpeechNotify(SPENG_NOTIFY_ENGINE_READY, 0, 0), 0);
  // Nothing sent before or after the change of owner reached the first sink.
  EXPECT_TRUE(sink_.packets.empty());
  EXPECT_EQ(other.packets.size(), 1u);
  ASSERT_EQ(other.events.size(), 1u);
  EXPECT_EQ(other.events[0].code, 18);
  EXPECT_EQ(CMultiMediaEngine::ProcessSink(), &other);
}

}  // namespace mediaengine_test

namespace mediaengine_test {

class StatisticsTest : public RoutingTest {
 protected:
  // The loss record outlives the engine and would carry a loss set here into the next test, so it
  // is reset after each one. This body runs before the base fixture destroys engine_.
  ~StatisticsTest() override {
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    ResetRecvQosStat(&holder.stat);
  }
  // Writes the loss figure directly instead of producing it through packets. The lock ends with
  // the function, so a following engine call can take it.
  void SetDownLoss(float loss) {
    CRecvQosStatHolder& holder = RecvQosStat();
    std::lock_guard<std::mutex> lock(holder.mutex);
    holder.stat.fLoss = loss;
  }
};

TEST_F(StatisticsTest, LossHistogramsBucketTheValuesAndKeepTheTopOutOfTheBuckets) {
  uint8_t first[7], second[7];
  // The filler makes untouched bytes visible: without samples the call answers 1 and writes
  // nothing, so callers must preset the arrays.
  std::fill(std::begin(first), std::end(first), 0xEE);
  std::fill(std::begin(second), std::end(second), 0xEE);
  EXPECT_EQ(engine_->GetLossHistograms(first, second), 1);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(first[i], 0xEE) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(second[i], 0xEE) << i;

  // The fields are a validity mark and one value for each histogram. The last sample is marked 0
  // and is left out of both, though adding it still answers 1.
  const tagLossSample samples[] = {{1, 0, 10}, {1, 0, 11}, {1, 50, 20}, {1, 55, 41}, {0, 30, 30}};
  for (const tagLossSample& s : samples) EXPECT_EQ(engine_->AddLossSample(&s), 1);
  EXPECT_EQ(engine_->AddLossSample(nullptr), 0);
  // Bytes 0 to 5 are bucket shares scaled to 200, and byte 6 is the mean, rounded down. Two of
  // four samples give 100 and one gives 50; the means are 105 / 4 = 26 and 82 / 4 = 20. Bucket 0
  // takes only the value 0, and an upper edge belongs to its own bucket: 10 falls in bucket 1,
  // while 11 and 20 fall in bucket 2. The value 55 counts in the total and the mean but in no
  // bucket.
  ASSERT_EQ(engine_->GetLossHistograms(first, second), 1);
  // Four valid samples: 0, 0, 50 and 55 (mean 26; 55 in no bucket).
  const uint8_t wantFirst[7] = {100, 0, 0, 0, 0, 50, 26};
  // 10, 11, 20 and 41: mean 20.
  const uint8_t wantSecond[7] = {0, 50, 100, 0, 0, 50, 20};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(first[i], wantFirst[i]) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(second[i], wantSecond[i]) << i;

  // A new audio engine starts the histograms again.
  engine_->UnInitAudEngine();
  std::fill(std::begin(first), std::end(first), 0xEE);
  // The second array may be null. The filler is still there afterwards, so the earlier samples are
  // gone.
  engine_->GetLossHistograms(first, nullptr);
  EXPECT_EQ(first[0], 0xEE);
}

TEST(QualityHistogramTest, SharesFillBytesSixToOneAndTheMeanByteZero) {
  CValueHistogram histogram;
  // An empty histogram returns the word passed in, so an earlier result is not overwritten with
  // zeros.
  EXPECT_EQ(PackQualityHistogram(histogram, 0x1234u), 0x1234u);
  for (uint32_t score : {0u, 5u, 15u, 15u, 45u}) histogram.Add(score);
  // Buckets 1, 1, 2, 0, 0, 1 of 5 samples: 40, 40, 80, 0, 0, 40; mean 16.
  const uint64_t want = 40ull << 48 | 40ull << 40 | 80ull << 32 | 0ull << 24 | 0ull << 16 | 40ull << 8 | 16;
  // Shares use the same scale of 200: one of five is 40 and two of five are 80. The mean is 80 / 5
  // = 16, and the top byte stays zero.
  EXPECT_EQ(PackQualityHistogram(histogram, 0), want);
}

TEST_F(StatisticsTest, TheSpeechHistogramWithoutSamplesLeavesTheWordAlone) {
  uint64_t word = 0x0102030405060708ull;
  // A 1 does not mean that a value was written, so the word must be set before the call; only the
  // null pointer gives 0.
  EXPECT_EQ(engine_->GetAudioQualityHistogram(&word), 1);
  EXPECT_EQ(word, 0x0102030405060708ull);
  EXPECT_EQ(engine_->GetAudioQualityHistogram(nullptr), 0);
}

TEST_F(StatisticsTest, ElevenFluencyRecordsShareTheLastEntry) {
  // Keys in ascending order; record k gets frames (k + 1) x 10 ms apart.
  std::vector<int32_t> keys = {0, 4096, 8192, 8193, 12288, 16385, 16386, 20481, 20482, 24577, 24578};
  // Record 0 gets the times 1000, 1010 up to 1040, and record 10 gets 1000, 1110 up to 1440. Every
  // record thus has its own spacing, which identifies it in the output.
  for (size_t k = 0; k < keys.size(); ++k) {
    for (uint32_t f = 0; f < 5; ++f)
      EXPECT_EQ(engine_->AddFrameTime(keys[k], 1000 + f * 10 * static_cast<uint32_t>(k + 1)), 1);
  }
  // The output is read as three groups of eight. Entries 8 to 15 hold the unevenness of the
  // spacing and 16 to 23 its mean; the first group is not checked here.
  int32_t out[24];
  std::fill(std::begin(out), std::end(out), -7);
  ASSERT_EQ(engine_->GetVidFluEvaStat(0, out), 1);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[16 + i], 10 * (i + 1)) << i;
    EXPECT_EQ(out[8 + i], 0) << i;  // even spacing
  }
  // The eighth to eleventh records all went to entry 7: the last one won.
  EXPECT_EQ(out[16 + 7], 110);
  EXPECT_EQ(engine_->GetVidFluEvaStat(0, nullptr), 0);
}

TEST_F(StatisticsTest, TheAlertFollowsTheUpLinkMeansAndTheDownLoss) {
  struct Case {
    const char* name;
    std::vector<tagUpLinkEntry> entries;
    float downLoss;
    bool alert;
  };
  // Each limit is tested at its value and just above it, because reaching a limit raises no alert.
  // The up-link figures are means over the entries: 6000 and 6002 give 6001, which is over 6000.
  const Case cases[] = {
      {"quiet", {{100, 100}}, 0.0f, false},
      {"up loss at the limit", {{6000, 0}}, 0.0f, false},
      {"up loss above", {{6000, 0}, {6002, 0}}, 0.0f, true},
      {"up delay at the limit", {{0, 700}}, 0.0f, false},
      {"up delay above", {{0, 701}}, 0.0f, true},
      {"down loss at the limit", {}, 30.0f, false},
      {"down loss above", {}, 30.5f, true},
  };
  tagAudioStat stat;
  for (const Case& c : cases) {
    tagUpLinkReport report{c.entries};
    // Every report replaces the one before, even an empty one. The sixth case has no entries and
    // expects no alert, although the fifth ended with a delay of 701.
    EXPECT_EQ(engine_->UpdateUpLinkStat(&report), 1) << c.name;
    SetDownLoss(c.downLoss);
    // The second argument asks for a refresh; the alert is worked out from the report and the loss
    // set just before, so both must come first.
    ASSERT_EQ(engine_->GetAudioStat(&stat, 1), 1) << c.name;
    EXPECT_EQ(stat.bAlert, c.alert ? 1 : 0) << c.name;
    EXPECT_EQ(engine_->IsAudioAlert(), c.alert ? 1 : 0) << c.name;
    EXPECT_EQ(stat.uiThresholds[5], 350u);
    EXPECT_EQ(stat.uiThresholds[7], 30u);
  }
  // The log drops the fraction: the loss of 30.5 that raised this alert is printed as 30, the
  // limit itself.
  EXPECT_TRUE(log_.contains("!!!Alert!!! [Down Loss]: 30 , [Up Loss]: 0 , [Up Delay]: 0"));
  EXPECT_TRUE(log_.contains("!!!Alert!!! [Down Loss]: 0 , [Up Loss]: 6001 , [Up Delay]: 0"));
  // No list changes nothing; a read without refresh keeps the last record.
  EXPECT_EQ(engine_->UpdateUpLinkStat(nullptr), 0);
  // The loss is now zero and a refresh would clear the alert, so the 1 read below must come from
  // the stored record.
  SetDownLoss(0);
  ASSERT_EQ(engine_->GetAudioStat(&stat, 0), 1);
  EXPECT_EQ(stat.bAlert, 1);
  EXPECT_EQ(engine_->GetAudioStat(nullptr, 1), 0);
}

TEST_F(StatisticsTest, ReceiveFiguresNeedASession) {
  tagRecvVideoStat stat;
  uint32_t words[20] = {};
  // Both calls refuse an index without a session, and a session appears only with the first video
  // packet received while decoding is started.
  EXPECT_EQ(engine_->GetRecvVideoStat(1, &stat), 0);
  EXPECT_EQ(engine_->GetRecvStreamStat(1, words), 0);
  engine_->StartStream(enMEStream_VideoDec, nullptr);
  Bytes packet = Packet(0, 2, 0, 60);
  ASSERT_EQ(engine_->ReceiveNetData(1, 9, 1, packet.data(), 60), 1);
  words[0] = words[1] = words[2] = 77;
  SetDownLoss(12.5f);
  ASSERT_EQ(engine_->GetRecvVideoStat(1, &stat), 1);
  // The loss rate comes from the shared loss record set above, not from this session, whose one
  // packet could not have produced 12.5.
  EXPECT_FLOAT_EQ(stat.fLossRate, 12.5f);
  EXPECT_EQ(stat.uPackets, 1u);
  EXPECT_EQ(stat.uCodecType, 2u);
  ASSERT_EQ(engine_->GetRecvStreamStat(1, words), 1);
  // Words 0 and 2 keep what the caller put there, so a successful call does not fill the whole
  // array.
  EXPECT_EQ(words[0], 77u);
  EXPECT_EQ(words[2], 77u);
  EXPECT_EQ(engine_->GetVideoStat(nullptr), 0);
}

}  // namespace mediaengine_test

namespace mediaengine_test {

TEST_F(StatisticsTest, AudioAbilityAndEngineReportWithoutTheirInterfaces) {
  int32_t ability[4] = {9, 9, 9, 9};
  ASSERT_EQ(engine_->GetAudioAbility(ability), 1);
  // The first word is the result that the speech engine gave for its start. The other three are
  // set to zero, replacing the 9s, when the interfaces behind them are not offered.
  EXPECT_EQ(ability[0], fake_->initResult);
  EXPECT_EQ(ability[1], 0);
  EXPECT_EQ(ability[2], 0);
  EXPECT_EQ(ability[3], 0);
  char report[64];
  int32_t length = sizeof report;
  // The call answers 1 even though there is no interface to produce a report; only the log line
  // tells the difference.
  EXPECT_EQ(engine_->GetEngineStat(report, &length), 1);
  EXPECT_TRUE(log_.contains("no pEngieStatInterface"));
}

}  // namespace mediaengine_test
