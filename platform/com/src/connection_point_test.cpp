/*
 * Tests ConnectionPoint and ConnectionPointContainer using small ComObject sinks. They cover
 * delivery of dispatch events with their arguments, distinct cookies, and refusal of sinks without
 * the needed interface. They also check a sink unadvising itself during an event, the answer Fire
 * gives when sinks fail, and that each point in a container takes only its own kind of sink.
 */
#include "com/connection_point.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sinks reach points for this IID through Advise's IDispatch fallback.
constexpr IID kEvents = MakeGuid("{4B2C6D80-1E3F-4A5B-8C7D-9E0F1A2B3C4D}");

// A sink that records every event it is called with.
class Sink : public ComObject<Sink, IDispatch> {
 public:
  struct Call {
    DISPID id;
    std::uint16_t flags;
    std::vector<Variant> args;
  };
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args,
                 Variant* result) override {
    calls.push_back(Call{id, flags, {args.begin(), args.end()}});
    // Fire passes no result pointer; this flag records that for each call.
    results_were_null &= result == nullptr;
    return S_OK;
  }
  std::vector<Call> calls;
  bool results_were_null = true;
};

struct INothing : IUnknown {
  static constexpr IID kIid = MakeGuid("{4B2C6D80-1E3F-4A5B-8C7D-9E0F1A2B3C4E}");
};
class NotASink : public ComObject<NotASink, INothing> {};

TEST(ConnectionPoint, SinksReceiveEventsUntilUnadvised) {
  // A point built from the IID alone is a dispatch-event point, since Fire delivers to IDispatch
  // sinks below.
  ComPtr<ConnectionPoint> cp(new ConnectionPoint(kEvents));
  IID iid;
  ASSERT_EQ(cp->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEvents);

  ComPtr<Sink> a(new Sink), b(new Sink);
  DWORD ca = 0, cb = 0;
  ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(a.get()), &ca), S_OK);
  ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(b.get()), &cb), S_OK);
  // Cookies come from a running counter, so two advises on one point never share one.
  EXPECT_NE(ca, cb);

  std::vector<Variant> args = {Variant("stage"), Variant(1.25)};
  cp->Fire(3, args);
  ASSERT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(a->calls[0].id, 3);
  EXPECT_EQ(a->calls[0].flags, DISPATCH_METHOD);
  ASSERT_EQ(a->calls[0].args.size(), 2u);
  EXPECT_TRUE(a->calls[0].args[0] == Variant("stage"));
  EXPECT_TRUE(a->calls[0].args[1] == Variant(1.25));
  EXPECT_TRUE(a->results_were_null);
  EXPECT_EQ(b->calls.size(), 1u);

  // The second Unadvise fails because the cookie is already gone, and afterwards only b receives
  // event 4.
  ASSERT_EQ(cp->Unadvise(ca), S_OK);
  EXPECT_EQ(cp->Unadvise(ca), CONNECT_E_NOCONNECTION);
  cp->Fire(4, {});
  EXPECT_EQ(a->calls.size(), 1u);
  ASSERT_EQ(b->calls.size(), 2u);
  EXPECT_EQ(b->calls[1].id, 4);
}

TEST(ConnectionPoint, RefusesSinksWithoutIDispatch) {
  ComPtr<ConnectionPoint> cp(new ConnectionPoint(kEvents));
  // NotASink offers neither the event interface nor IDispatch, so both of Advise's attempts fail.
  ComPtr<INothing> n = NotASink::Create<INothing>();
  DWORD cookie = 7;
  EXPECT_EQ(cp->Advise(n.get(), &cookie), CONNECT_E_CANNOTCONNECT);
  // Advise zeroes the cookie before any check, so the 7 is cleared even on failure.
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(cp->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

// A sink that unadvises itself when called, as an event handler may.
class SelfRemovingSink : public ComObject<SelfRemovingSink, IDispatch> {
 public:
  ConnectionPoint* cp = nullptr;
  DWORD cookie = 0;
  int calls = 0;
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant>, Variant*) override {
    ++calls;
    return cp->Unadvise(cookie);
  }
};

TEST(ConnectionPoint, SinkMayUnadviseWhileAnEventRuns) {
  ComPtr<ConnectionPoint> cp(new ConnectionPoint(kEvents));
  ComPtr<SelfRemovingSink> s(new SelfRemovingSink);
  s->cp = cp.get();
  ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(s.get()), &s->cookie), S_OK);
  ComPtr<Sink> other(new Sink);
  DWORD c = 0;
  ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(other.get()), &c), S_OK);
  // The point's entry is now the sink's only owner. Unadvise inside Invoke releases that entry,
  // but Fire's copy of the list keeps the sink alive until the round ends.
  s = nullptr;  // the connection point holds the only reference now
  cp->Fire(1, {});
  cp->Fire(2, {});
  // The second Fire finds only `other`; the self-removing sink is called just once, and its
  // removal never skips the next sink.
  EXPECT_EQ(other->calls.size(), 2u);
}

}  // namespace

// A sink that answers every event with a fixed result.
class AnsweringSink : public ComObject<AnsweringSink, IDispatch> {
 public:
  explicit AnsweringSink(HRESULT answer) : answer_(answer) {}
  HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant>, Variant*) override {
    ++calls;
    return answer_;
  }
  int calls = 0;

 private:
  HRESULT answer_;
};

TEST(ConnectionPoint, FailingSinksDoNotStopTheOthersAndTheLastFailureIsAnswered) {
  const HRESULT kOther = MakeHresult(0x80040201);
  struct Case {
    std::vector<HRESULT> answers;
    HRESULT fired;
  };
  // Fire keeps the last failure it sees. With {E_FAIL, kOther, S_OK} the answer is kOther, because
  // a later S_OK does not reset it, and with no sinks it answers S_OK.
  for (const Case& c : {Case{{S_OK, S_OK}, S_OK}, Case{{S_OK, E_FAIL, S_OK}, E_FAIL},
                        Case{{E_FAIL, kOther, S_OK}, kOther}, Case{{}, S_OK}}) {
    ComPtr<ConnectionPoint> cp(new ConnectionPoint(kEvents));
    std::vector<ComPtr<AnsweringSink>> sinks;
    for (HRESULT a : c.answers) {
      sinks.emplace_back(new AnsweringSink(a));
      DWORD cookie = 0;
      ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(sinks.back().get()), &cookie), S_OK);
    }
    EXPECT_EQ(cp->Fire(1, {}), c.fired) << c.answers.size();
    // Every sink is called exactly once, even after an earlier one fails.
    for (const auto& s : sinks) EXPECT_EQ(s->calls, 1);
  }
}

// An outgoing interface of virtual members, as a container's property notifications are.
struct INotify : IUnknown {
  static constexpr IID kIid = MakeGuid("{4B2C6D80-1E3F-4A5B-8C7D-9E0F1A2B3C4F}");
  virtual void Changed() = 0;
};
class NotifySink : public ComObject<NotifySink, INotify> {
 public:
  void Changed() override {}
};

class Events : public ComObject<Events, INothing, ConnectionPointContainer> {
 public:
  Events() {
    AddConnectionPoint(kEvents);
    // With false, this point accepts only sinks that implement INotify itself, with no IDispatch
    // fallback; Fire on it would answer E_NOTIMPL.
    AddConnectionPoint(INotify::kIid, false);
  }
};

TEST(ConnectionPointContainer, FindsEachPointAndItsKindOfSink) {
  ComPtr<INothing> obj = Events::Create<INothing>();
  auto container = QueryAs<IConnectionPointContainer>(obj.get());
  ASSERT_TRUE(container);
  ComPtr<IConnectionPoint> events, notify, none;
  ASSERT_EQ(container->FindConnectionPoint(kEvents, events.put()), S_OK);
  ASSERT_EQ(container->FindConnectionPoint(INotify::kIid, notify.put()), S_OK);
  EXPECT_EQ(container->FindConnectionPoint(INothing::kIid, none.put()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(none);
  EXPECT_EQ(container->FindConnectionPoint(kEvents, nullptr), E_POINTER);

  ComPtr<Sink> dispatch_sink(new Sink);
  ComPtr<INotify> notify_sink = NotifySink::Create<INotify>();
  DWORD cookie = 0;
  EXPECT_EQ(events->Advise(static_cast<IDispatch*>(dispatch_sink.get()), &cookie), S_OK);
  // Sink implements IDispatch but not INotify, and this point does not fall back, so the sink is
  // refused.
  EXPECT_EQ(notify->Advise(static_cast<IDispatch*>(dispatch_sink.get()), &cookie),
            CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(notify->Advise(notify_sink.get(), &cookie), S_OK);
  // NotifySink has no IDispatch, so the dispatch-event point finds neither the event interface nor
  // the fallback.
  EXPECT_EQ(events->Advise(notify_sink.get(), &cookie), CONNECT_E_CANNOTCONNECT);
}
