// The transfer engine over the access proxy: what it hands the proxy, its
// send results, the resend after a failed link and how each reply ends a
// transfer; the proxy runs on an idle link and the test plays the
// framework's results. Then whole transfers in both forms against the
// loopback access point.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "im_oidb.pb.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/YORSDK/YorTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

constexpr const char* kCmd = "nalvo64.trans_emp";
constexpr const char* kCmdTest = "nalvo64.trans_emp_test";
// The packet module adds this grace to time-outs of up to 30 s.
constexpr int32_t kGrace = 5;

using improto_test::bytesFromHex;

// A client pair made for the tests against the access point's key of the
// local server set: our compressed public key and the share key that
// belongs to it.
std::string ClientPublicKey() { return bytesFromHex("02ecf506c5ced28f59e2cd0a508ba01560839a81dd9ef43ae6"); }
std::string ShareKey() { return bytesFromHex("2c15d8f05061be7fdbcfb01032129e1c"); }

std::string OidbFrame(uint32_t command) {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(command);
  head.set_uint32_service_type(2);
  const std::string h = head.SerializeAsString();
  const std::string body = "\x08\x01";
  std::string out = "(";
  for (uint32_t n : {uint32_t(h.size()), uint32_t(body.size())}) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(n >> (8 * i)));
  }
  return out + h + body + ")";
}

// What the delegate heard, one line per call, and whether the engine was
// still in its transfer at the time.
class TranRecorder : public Nalvo64_NalvyTranCallbackProtocol_v2, public yortest::Waitable {
 public:
  void tranSuccess_v2(Nalvo64_NalvyTranSdk* engine, const std::string& data) override {
    Record(engine, "success|" + data);
  }
  void tranFailed_v2(Nalvo64_NalvyTranSdk* engine, int32_t result,
                     const std::optional<std::string>& msg) override {
    Record(engine, "failed|" + std::to_string(result) + "|" + msg.value_or("<none>"));
  }
  void tranFailed(int32_t result, const std::string& data) override {
    Record(nullptr, "nokey|" + std::to_string(result) + "|" + data);
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(m_);
    return events;
  }
  std::function<void()> then;  // run after each call, e.g. to send again
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine;
  bool calledInTransfer = false;

 private:
  void Record(Nalvo64_NalvyTranSdk* from, const std::string& line) {
    const bool in = engine && engine->isInTranProcess();
    if (from && from != engine.get()) ADD_FAILURE() << "call from another engine";
    Notify([&] {
      calledInTransfer = calledInTransfer || in;
      events.push_back(line);
    });
    if (then) then();
  }
  std::vector<std::string> events;
};

// The engine and its delegate over the proxy of `Base`.
template <class Base>
class TranEngineOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    info().nalvoPlatformDataInit();
    engine_ = Nalvo64_NalvyTranSdk::initWithNalvoSdk(nullptr, recorder_);
    recorder_->engine = engine_;
  }
  void TearDown() override {
    recorder_->then = nullptr;
    recorder_->engine.reset();
    engine_.reset();
    info().nalvoPlatformDataInit();
    Base::TearDown();
  }
  static Nalvo64_NalvoPlatformInfo& info() { return Nalvo64_NalvoPlatformInfo::shared(); }
  // The key the queued request's body was ciphered under.
  static std::string KeyOf(const yortest::Queued& q) {
    auto e = Nalvo64_TranRequestEnvelope::decode(q.body);
    EXPECT_TRUE(e);
    if (!e) return {};
    return e->form == Nalvo64_TranRequestEnvelope::kFormPlain ? e->key : ShareKey();
  }
  static std::string Reply(uint32_t code, const std::string& body, const std::string& key,
                           std::optional<std::string> sig = std::nullopt) {
    Nalvo64_TranReplyEnvelope r;
    r.code = code;
    r.cipheredBody = *Nalvo64_TranSeal(body, key);
    if (sig) r.records.push_back({Nalvo64_TranReplyEnvelope::kSigRecordTag, *sig});
    return *r.encode();
  }
  // Sends, then answers the queued request with `reply` made for its key.
  void SendAndAnswer(const std::string& data,
                     const std::function<std::string(const std::string& key)>& reply,
                     bool keyAgreement = false) {
    const int32_t r = keyAgreement ? engine_->sendToNalvoTranECDH(0, 6269, data)
                                   : engine_->sendToNalvoTran(0, 6269, data);
    ASSERT_EQ(r, 0);
    auto sent = this->QueuedFor(kCmd);
    ASSERT_FALSE(sent.empty());
    this->Deliver(Base::Success(kCmd, sent.back().seq, "0", reply(KeyOf(sent.back()))));
  }
  static void AgreeKey() { info().setECDHShareKey(ShareKey(), ClientPublicKey()); }

  std::shared_ptr<TranRecorder> recorder_ = std::make_shared<TranRecorder>();
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine_;
};

using TranEngine = TranEngineOn<yortest::ProxyTest>;

TEST_F(TranEngine, WritesItsEnvelopeWithTheRecordsTimeOutAndTheTestCommand) {
  info().setTimeout(11001);  // milliseconds: 12 whole seconds
  ASSERT_EQ(engine_->sendToNalvoTran(1400, 5513, "inner"), 0);
  auto sent = QueuedFor(kCmd);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].uin, "0");
  EXPECT_EQ(sent[0].timeout, 12 + kGrace);
  auto e = Nalvo64_TranRequestEnvelope::decode(sent[0].body);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->clientVersion, 8001u);
  EXPECT_EQ(e->pubNo, 0u);
  EXPECT_EQ(e->clientType, 1u);
  EXPECT_EQ(e->appid, 1400u);
  EXPECT_EQ(e->role, 5513);
  EXPECT_EQ(e->form, Nalvo64_TranRequestEnvelope::kFormPlain);
  ASSERT_EQ(e->key.size(), 16u);
  EXPECT_EQ(Nalvo64_TranOpen(e->cipheredBody, e->key), "inner");
  Deliver(Success(kCmd, sent[0].seq, "0", Reply(0, "", e->key)));

  info().setBIsTest(true);
  info().setTimeout(0);
  AgreeKey();
  ASSERT_EQ(engine_->sendToNalvoTranECDH(0, 6269, "inner"), 0);
  auto test = QueuedFor(kCmdTest);
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].timeout, 10 + kGrace);
  e = Nalvo64_TranRequestEnvelope::decode(test[0].body);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->form, Nalvo64_TranRequestEnvelope::kFormKeyAgreement);
  EXPECT_EQ(e->key, ClientPublicKey());
  EXPECT_EQ(Nalvo64_TranOpen(e->cipheredBody, ShareKey()), "inner");
}

TEST_F(TranEngine, SendResults) {
  // One transfer at a time.
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "first"), 0);
  EXPECT_TRUE(engine_->isInTranProcess());
  EXPECT_EQ(engine_->sendToNalvoTran(0, 6269, "second"), 6);
  EXPECT_EQ(engine_->sendToNalvoTranECDH(0, 6269, "second"), 6);
  {
    std::lock_guard<std::mutex> lock(logs->m);
    bool logged = false;
    for (const std::string& line : logs->lines) {
      logged = logged || line.find("Has in Tran Process, return error") != std::string::npos;
    }
    EXPECT_TRUE(logged);
  }
  EXPECT_EQ(QueuedFor(kCmd).size(), 1u);
  auto sent = QueuedFor(kCmd);
  Deliver(Success(kCmd, sent[0].seq, "0", Reply(0, "ok", KeyOf(sent[0]))));
  EXPECT_FALSE(engine_->isInTranProcess());

  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool keyAgreement;
    std::string data;
    int32_t result;
  } cases[] = {
      {"no request", [] {}, false, "", 17},
      {"no request, key agreement", [] { AgreeKey(); }, true, "", 17},
      {"key agreement without an agreed key", [] {}, true, "inner", 17},
      // Nothing travels to a named host: the link refuses the write.
      {"test host", [] { info().setTestHost("127.0.0.1"); }, false, "inner", 17},
      // The proxy is down: it fails the write on the spot.
      {"link down", [] { proxy().resetForTesting(); }, false, "inner", 1},
  };
  for (const Case& c : cases) {
    info().nalvoPlatformDataInit();
    c.arrange();
    const int32_t r = c.keyAgreement ? engine_->sendToNalvoTranECDH(0, 6269, c.data)
                                     : engine_->sendToNalvoTran(0, 6269, c.data);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_FALSE(engine_->isInTranProcess()) << c.name;
  }
  EXPECT_EQ(recorder_->Events(), std::vector<std::string>{"success|ok"});
}

TEST_F(TranEngine, RepliesEndTheTransfer) {
  AgreeKey();
  auto reply = [](uint32_t code, const std::string& body) {
    return [code, body](const std::string& k) { return Reply(code, body, k); };
  };
  struct Case {
    const char* name;
    std::string data;
    bool keyAgreement;
    std::function<std::string(const std::string& key)> reply;
    std::string event;
  } cases[] = {
      {"code 0", "inner", false, reply(0, "body"), "success|body"},
      {"code 0, key agreement", "inner", true, reply(0, "body"), "success|body"},
      {"code 0 without body", "inner", false,
       [](const std::string&) { return bytesFromHex("01000000000000" "00"); }, "success|"},
      {"another code", "inner", true, reply(5, "body"), "failed|16|<none>"},
      {"no key agreement", "inner", true, reply(180, "why"), "nokey|180|why"},
      {"no key agreement for a query", OidbFrame(0x602), true, reply(180, "why"), "nokey|180|why"},
      {"no key agreement for a ticket exchange", OidbFrame(0xa0b), true, reply(180, "why"),
       "failed|16|<none>"},
      {"no key agreement for a bind", OidbFrame(0x601), true, reply(180, "why"),
       "failed|16|<none>"},
      // A plain request asked for in plain form again would loop.
      {"no key agreement to a plain request", "inner", false, reply(180, "why"),
       "failed|16|<none>"},
      {"not an envelope", "inner", true, [](const std::string&) { return std::string("garbage"); },
       "failed|16|rsp pkg error"},
      {"under another key", "inner", false,
       [](const std::string&) { return Reply(0, "body", std::string(16, 'k')); },
       "failed|16|rsp pkg error"},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    SendAndAnswer(c.data, c.reply, c.keyAgreement);
    auto events = recorder_->Events();
    ASSERT_EQ(events.size(), ++n) << c.name;
    EXPECT_EQ(events.back(), c.event) << c.name;
    EXPECT_FALSE(engine_->isInTranProcess()) << c.name;
  }
  EXPECT_FALSE(recorder_->calledInTransfer);
}

TEST_F(TranEngine, TheSignatureOfANoKeyAgreementAnswerGoesWithLaterRequests) {
  AgreeKey();
  SendAndAnswer(
      OidbFrame(0xa0b), [](const std::string& k) { return Reply(180, "", k, "SIG172"); },
      true);
  EXPECT_EQ(recorder_->Events(), std::vector<std::string>{"failed|16|<none>"});
  EXPECT_EQ(engine_->sigRecord(), "SIG172");
  // The credential is never sent again in plain form: the next request is
  // the caller's own.
  EXPECT_EQ(QueuedFor(kCmd).size(), 1u);
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6161, "next"), 0);
  auto sent = QueuedFor(kCmd);
  ASSERT_EQ(sent.size(), 2u);
  auto e = Nalvo64_TranRequestEnvelope::decode(sent[1].body);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->records.size(), 1u);
  EXPECT_EQ(e->records[0], (Nalvo64_TranRecord{0x172, "SIG172"}));
}

TEST_F(TranEngine, ADelegateMayStartThePlainResendFromTheCallback) {
  int32_t resend = -1;
  recorder_->then = [&] {
    if (recorder_->Events().size() == 1) resend = engine_->sendToNalvoTran(0, 6161, "inner");
  };
  AgreeKey();
  SendAndAnswer("inner", [](const std::string& k) { return Reply(180, "", k); }, true);
  EXPECT_EQ(resend, 0);
  EXPECT_TRUE(engine_->isInTranProcess());
  auto sent = QueuedFor(kCmd);
  ASSERT_EQ(sent.size(), 2u);
  auto e = Nalvo64_TranRequestEnvelope::decode(sent[1].body);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->form, Nalvo64_TranRequestEnvelope::kFormPlain);
  Deliver(Success(kCmd, sent[1].seq, "0", Reply(0, "done", e->key)));
  EXPECT_EQ(recorder_->Events(), (std::vector<std::string>{"nokey|180|", "success|done"}));
}

TEST_F(TranEngine, AFailedLinkIsWrittenOnceMoreThenReportedAsResultOne) {
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "inner"), 0);
  auto first = QueuedFor(kCmd);
  ASSERT_EQ(first.size(), 1u);
  Deliver(Failure(kCmd, first[0].seq, kDrxFailDisconnected));
  EXPECT_TRUE(recorder_->Events().empty());
  EXPECT_TRUE(engine_->isInTranProcess());
  auto second = QueuedFor(kCmd);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].body, first[0].body);  // the same envelope
  Deliver(Failure(kCmd, second[1].seq, kDrxFailNoNetwork));
  EXPECT_EQ(recorder_->Events(), std::vector<std::string>{"failed|1|<none>"});
  EXPECT_EQ(QueuedFor(kCmd).size(), 2u);
  EXPECT_FALSE(engine_->isInTranProcess());

  // A resend that is answered ends as the answer says.
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "again"), 0);
  auto third = QueuedFor(kCmd);
  Deliver(Failure(kCmd, third.back().seq, kDrxFailDisconnected));
  auto fourth = QueuedFor(kCmd);
  ASSERT_EQ(fourth.size(), 4u);
  Deliver(Success(kCmd, fourth.back().seq, "0", Reply(0, "late", KeyOf(fourth.back()))));
  EXPECT_EQ(recorder_->Events().back(), "success|late");
}

TEST_F(TranEngine, TimeOutsAreReportedAtOnce) {
  for (int32_t reason : {kDrxFailTimeoutRecv, kDrxFailTimeoutNotSent}) {
    ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "inner"), 0);
    Deliver(Failure(kCmd, QueuedFor(kCmd).back().seq, reason));
    EXPECT_EQ(recorder_->Events().back(), "failed|18|<none>") << reason;
    EXPECT_FALSE(engine_->isInTranProcess());
  }
  EXPECT_EQ(QueuedFor(kCmd).size(), 2u);  // nothing written again
}

TEST_F(TranEngine, NothingIsHeardOutsideATransfer) {
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "inner"), 0);
  auto sent = QueuedFor(kCmd);
  const std::string reply = Reply(0, "body", KeyOf(sent[0]));
  Deliver(Success(kCmd, sent[0].seq, "0", reply));
  ASSERT_EQ(recorder_->Events().size(), 1u);
  // A reply or failure that reaches the engine after its transfer ended,
  // or for an earlier write, is dropped.
  for (int64_t tag = 0; tag < 4; ++tag) {
    engine_->onSocketData(tag, reply);
    engine_->onSocketFail(tag, kDrxFailDisconnected);
  }
  ASSERT_EQ(engine_->sendToNalvoTran(0, 6269, "inner"), 0);
  engine_->onSocketData(1, reply);
  EXPECT_EQ(recorder_->Events().size(), 1u);
  EXPECT_TRUE(engine_->isInTranProcess());
}

// Whole transfers over a real link to the loopback access point.
class TranEngineWire : public TranEngineOn<yortest::WireTest> {
 protected:
  bool PumpUntilEvents(size_t n) {
    return PumpUntil([&] { return recorder_->Events().size() >= n; });
  }
};

TEST_F(TranEngineWire, PlainAndKeyAgreementTransfersAreReadAndAnswered) {
  ASSERT_EQ(server.loginServicePublicKey().size(), 49u);
  server.setTransferHandler(0x602, [](const testnet::TransferRecord& r) {
    return testnet::TransferAnswer{0, "answer to " + std::to_string(r.role), std::nullopt};
  });
  const std::string request = OidbFrame(0x602);
  ASSERT_EQ(engine_->sendToNalvoTran(1400, 6161, request), 0);
  ASSERT_TRUE(PumpUntilEvents(1));
  AgreeKey();
  ASSERT_EQ(engine_->sendToNalvoTranECDH(1400, 6161, request), 0);
  ASSERT_TRUE(PumpUntilEvents(2));
  EXPECT_EQ(recorder_->Events(),
            (std::vector<std::string>{"success|answer to 6161", "success|answer to 6161"}));
  const auto records = server.transferRecords();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) {
    EXPECT_EQ(r.command, kCmd);
    EXPECT_EQ(r.appid, 1400u);
    EXPECT_EQ(r.role, 6161);
    EXPECT_EQ(r.clientVersion, 8001u);
    EXPECT_EQ(r.clientType, 1u);
    EXPECT_EQ(r.innerCommand, 0x602u);
    EXPECT_EQ(r.body, request);
  }
  EXPECT_FALSE(records[0].keyAgreement);
  EXPECT_TRUE(records[1].keyAgreement);
  EXPECT_EQ(records[1].clientPublicKey, ClientPublicKey());
}

TEST_F(TranEngineWire, TheAccessPointsAnswersEndTransfersAsTheyShould) {
  server.setTransferHandler(0x602, [](const testnet::TransferRecord&) {
    return testnet::TransferAnswer{180, "", std::string("SIG")};
  });
  AgreeKey();
  ASSERT_EQ(engine_->sendToNalvoTranECDH(0, 6161, OidbFrame(0x602)), 0);
  ASSERT_TRUE(PumpUntilEvents(1));
  EXPECT_EQ(recorder_->Events().back(), "nokey|180|");
  EXPECT_EQ(engine_->sigRecord(), "SIG");
  // Unscripted commands are refused by the access point.
  ASSERT_EQ(engine_->sendToNalvoTranECDH(0, 6161, OidbFrame(0x999)), 0);
  ASSERT_TRUE(PumpUntilEvents(2));
  EXPECT_EQ(recorder_->Events().back(), "failed|16|<none>");
  EXPECT_EQ(server.transferRecords().back().sigRecord, "SIG");
}

}  // namespace
