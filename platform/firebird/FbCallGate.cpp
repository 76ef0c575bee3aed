#include "platform/firebird/FbCallGate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbError.h"

namespace sono::fb {

using Clock = std::chrono::steady_clock;

namespace {

// Between the cancel of a request and the cut of the connection, and again
// before a job that may be left behind is left.
int graceMs(int boundMs) { return qMin(1000, boundMs / 2); }

}  // namespace

// The connection's own thread: runs its jobs one after another.
struct FbCallGate::Worker {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> tasks;
  bool stop = false;
  std::thread thread;
  std::shared_ptr<Worker> self;  // set when the worker is left to finish alone

  static std::shared_ptr<Worker> start() {
    auto w = std::make_shared<Worker>();
    Worker* raw = w.get();
    w->thread = std::thread([raw] { raw->loop(); });
    return w;
  }

  void push(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> l(m);
      tasks.push_back(std::move(task));
    }
    cv.notify_one();
  }

  // Runs on the worker's own thread.
  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return stop || !tasks.empty(); });
        if (tasks.empty()) break;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
    }
    std::shared_ptr<Worker> keep;
    {
      const std::lock_guard<std::mutex> l(m);
      keep = std::move(self);
    }
    // A worker left alone is freed here, on its own thread, as it ends.
  }

  // Ends the thread once the queue is empty and waits for it.
  void finish() {
    {
      const std::lock_guard<std::mutex> l(m);
      stop = true;
    }
    cv.notify_one();
    if (thread.joinable()) thread.join();
  }

  // Lets the thread finish what it is stuck in by itself, then end.
  void leave(const std::shared_ptr<Worker>& owner) {
    {
      const std::lock_guard<std::mutex> l(m);
      stop = true;
      self = owner;
    }
    cv.notify_one();
    thread.detach();
  }
};

struct FbCallGate::Call {
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  bool abandoned = false;
  std::exception_ptr error;
  QEventLoop* loop = nullptr;  // the waiting event loop, to be woken when the job ends

  // Read and written by the waiting thread only.
  std::function<void()> job;
  Firebird::IAttachment* attachment = nullptr;
  Clock::time_point start;
  int boundMs = 0;
  bool abandonable = false;
  int stage = 0;  // 0 waiting, 1 request cancelled, 2 connection cut, 3 past all deadlines

  Clock::time_point nextDeadline() const {
    const int g = graceMs(boundMs);
    const int at = stage == 0 ? boundMs - g : stage == 1 ? boundMs : boundMs + g;
    return start + std::chrono::milliseconds(at);
  }
};

FbCallGate::FbCallGate() = default;

FbCallGate::~FbCallGate() {
  if (worker_) worker_->finish();
}

std::shared_ptr<FbCallGate::Worker> FbCallGate::worker() {
  if (!worker_) worker_ = Worker::start();
  return worker_;
}

void FbCallGate::post(std::function<void()> job, const Limits& limits) {
  if (limits.boundMs <= 0) {
    job();
    return;
  }
  worker()->push(std::move(job));
}

FbCallGate::Result FbCallGate::run(std::function<void()> job, Firebird::IAttachment* attachment, const Limits& limits,
                                   bool abandonable) {
  if (limits.boundMs <= 0) {
    Result r;
    try {
      job();
    } catch (...) {
      r.error = std::current_exception();
    }
    return r;
  }
  if (busy_) throw FbBusy();
  busy_ = true;
  struct Free {
    bool& busy;
    ~Free() { busy = false; }
  } free{busy_};

  auto call = std::make_shared<Call>();
  call->job = std::move(job);
  call->attachment = attachment;
  call->start = Clock::now();
  call->boundMs = limits.boundMs;
  call->abandonable = abandonable;
  const std::shared_ptr<Worker> w = worker();
  // Runs on the connection's own thread.
  w->push([call] {
    try {
      call->job();
    } catch (...) {
      call->error = std::current_exception();
    }
    const std::lock_guard<std::mutex> l(call->m);
    call->finished = true;
    if (call->loop) QMetaObject::invokeMethod(call->loop, "quit", Qt::QueuedConnection);
    call->cv.notify_all();
  });

  // Something the event loop runs may raise past it; the job may still be
  // using the caller's buffers, so that waits until the job has ended.
  std::exception_ptr raised;
  const QCoreApplication* app = QCoreApplication::instance();
  if (limits.keepEventsFlowing && app && QThread::currentThread() == app->thread()) {
    try {
      // A quick answer is waited for as any call would be: the event loop
      // runs only for a slow one.
      waitBlocking(call, limits.eventsAfterMs);
      waitWithEvents(call);
    } catch (...) {
      raised = std::current_exception();
    }
  }
  // Done at once when the job has ended; otherwise the event loop was told
  // to end (the program is closing or raised) and the rest of the wait is plain.
  waitBlocking(call);

  Result r;
  {
    const std::lock_guard<std::mutex> l(call->m);
    if (call->abandoned) {
      w->leave(w);
      worker_.reset();
      r.outcome = Outcome::Abandoned;
    } else {
      r.error = call->error;
      r.outcome = call->stage >= 2 ? Outcome::Cut : call->stage == 1 ? Outcome::Cancelled : Outcome::Done;
    }
  }
  if (raised) std::rethrow_exception(raised);
  return r;
}

void FbCallGate::waitWithEvents(const std::shared_ptr<Call>& call) {
  QEventLoop loop;
  {
    const std::lock_guard<std::mutex> l(call->m);
    if (call->finished) return;
    call->loop = &loop;
  }
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  auto arm = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(call->nextDeadline() - Clock::now());
    timer.start(static_cast<int>(qMax<long long>(0, left.count())));
  };
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    escalate(*call);
    if (call->abandoned)
      loop.quit();
    else if (call->stage < 3)
      arm();
  });
  // The job must not wake a loop that is gone, however the wait ends.
  struct Forget {
    Call& call;
    ~Forget() {
      const std::lock_guard<std::mutex> l(call.m);
      call.loop = nullptr;
    }
  } forget{*call};
  arm();
  loop.exec();
}

void FbCallGate::waitBlocking(const std::shared_ptr<Call>& call, int forMs) {
  const auto until = forMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(forMs);
  std::unique_lock<std::mutex> l(call->m);
  while (!call->finished && !call->abandoned && Clock::now() < until) {
    if (call->stage >= 3) {
      if (forMs < 0)
        call->cv.wait(l);
      else
        call->cv.wait_until(l, until);
      continue;
    }
    const auto deadline = qMin(call->nextDeadline(), until);
    if (call->cv.wait_until(l, deadline) == std::cv_status::timeout && !call->finished &&
        Clock::now() >= call->nextDeadline()) {
      l.unlock();
      escalate(*call);
      l.lock();
    }
  }
}

void FbCallGate::escalate(Call& call) {
  {
    const std::lock_guard<std::mutex> l(call.m);
    if (call.finished) return;
  }
  auto cancel = [&call](int kind) {
    if (!call.attachment) return;
    Firebird::CheckStatusWrapper quiet(api::master()->getStatus());
    call.attachment->cancelOperation(&quiet, kind);
    quiet.dispose();
  };
  switch (call.stage) {
    case 0:
      call.stage = 1;
      cancel(fb_cancel_raise);
      break;
    case 1:
      call.stage = 2;
      qWarning("The database did not answer within %d ms; the connection is cut", call.boundMs);
      cancel(fb_cancel_abort);
      break;
    default: {
      call.stage = 3;
      const std::lock_guard<std::mutex> l(call.m);
      if (call.abandonable && !call.finished)
        call.abandoned = true;
      else if (!call.finished)
        qWarning("A database request goes on after its connection was cut");
      break;
    }
  }
}

}  // namespace sono::fb
