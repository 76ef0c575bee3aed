// The gate a connection's calls go through when it has a time limit: the
// call runs on the connection's own thread while the UI thread keeps its
// events going, and the caller's buffers outlive the call whatever happens
// during the wait.

#include "platform/firebird/FbCallGate.h"
#include "platform/firebird/FbError.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace sono::fb;
using namespace std::chrono_literals;

namespace {

constexpr FbCallGate::Limits kUiWait{5000, true, 50};

// A job that takes a while, then writes into what its caller owns.
struct SlowJob {
  int* out;
  std::shared_ptr<std::atomic<bool>> ended;
  void operator()() const {
    std::this_thread::sleep_for(400ms);
    *out = 42;
    ended->store(true);
  }
};

}  // namespace

class TstCallGate : public QObject {
  Q_OBJECT
 private slots:
  void errorComesBackToTheCaller() {
    FbCallGate gate;
    const FbCallGate::Result r = gate.run([] { throw FbError(QStringLiteral("refused")); }, nullptr, kUiWait);
    QCOMPARE(r.outcome, FbCallGate::Outcome::Done);
    QVERIFY(r.error);
    try {
      std::rethrow_exception(r.error);
    } catch (const FbError& e) {
      QCOMPARE(e.message(), QStringLiteral("refused"));
    }
    QVERIFY(!gate.busy());
  }

  // While a slow call waits, timers run; a request made by them on the same
  // connection is refused at once instead of waiting behind the call.
  void eventsRunAndASecondRequestIsRefused() {
    FbCallGate gate;
    int out = 0;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    int ticks = 0;
    bool refused = false;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, [&] {
      ++ticks;
      if (refused) return;
      try {
        gate.run([] {}, nullptr, kUiWait);
      } catch (const FbBusy&) {
        refused = true;
      }
    });
    timer.start();
    const FbCallGate::Result r = gate.run(SlowJob{&out, ended}, nullptr, kUiWait);
    QCOMPARE(r.outcome, FbCallGate::Outcome::Done);
    QCOMPARE(out, 42);
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QVERIFY(refused);
    QVERIFY(!gate.busy());
  }

  // An exception raised by something the wait's event loop ran reaches the
  // caller only once the call has ended: the call still writes into the
  // caller's buffers until then.
  void exceptionDuringTheWaitWaitsForTheCall() {
    FbCallGate gate;
    int out = 0;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(100, this, [] { throw std::runtime_error("from a timer"); });
    bool endedWhenCaught = false;
    try {
      gate.run(SlowJob{&out, ended}, nullptr, kUiWait);
      QFAIL("the timer's exception was lost");
    } catch (const std::runtime_error&) {
      endedWhenCaught = ended->load();
    }
    QVERIFY(endedWhenCaught);
    QCOMPARE(out, 42);
    QVERIFY(!gate.busy());
    // The gate works on after it.
    const FbCallGate::Result r = gate.run([&out] { out = 7; }, nullptr, kUiWait);
    QCOMPARE(r.outcome, FbCallGate::Outcome::Done);
    QCOMPARE(out, 7);
  }
};

QTEST_GUILESS_MAIN(TstCallGate)
#include "tst_callgate.moc"
