#include "platform/firebird/FbEventListener.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/firebird/FbApi.h"

namespace sono::fb {

using namespace Firebird;

namespace {

using Buffer = std::vector<unsigned char>;

// The version byte of an event parameter block (EPB_version1 of the old
// API, whose header the client package does not ship).
constexpr unsigned char kEventBlockVersion = 1;

// How long a new registration waits for the counts as they stood.
constexpr int kBaselineMs = 200;

// The event parameter block: a version byte, then per event its name's
// length, the name, and the count last seen (4 bytes, least significant
// first). The client library hands the block back with the counts now.
Buffer eventBlock(const QList<QByteArray>& names) {
  Buffer b{kEventBlockVersion};
  for (const QByteArray& n : names) {
    b.push_back(static_cast<unsigned char>(n.size()));
    b.insert(b.end(), n.begin(), n.end());
    b.insert(b.end(), 4, 0);
  }
  return b;
}

// The count of each event in a block as eventBlock lays it out; empty when
// the block is not one (too short, cut).
std::vector<quint32> countsOf(const Buffer& b, int expected) {
  std::vector<quint32> out;
  size_t at = 1;
  while (at < b.size() && static_cast<int>(out.size()) < expected) {
    const size_t len = b[at];
    if (at + 1 + len + 4 > b.size()) return {};
    const unsigned char* c = b.data() + at + 1 + len;
    out.push_back(quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24);
    at += 1 + len + 4;
  }
  if (static_cast<int>(out.size()) != expected) return {};
  return out;
}

void releaseQuietly(IEvents* e, bool cancel) {
  if (!e) return;
  if (cancel) {
    CheckStatusWrapper quiet(api::master()->getStatus());
    e->cancel(&quiet);
    const bool failed = quiet.getState() & IStatus::STATE_ERRORS;
    quiet.dispose();
    // A cancelled registration has released itself.
    if (!failed) return;
  }
  e->release();
}

void detachQuietly(IAttachment* a) {
  if (!a) return;
  CheckStatusWrapper quiet(api::master()->getStatus());
  a->detach(&quiet);
  if (quiet.getState() & IStatus::STATE_ERRORS) a->release();
  quiet.dispose();
}

}  // namespace

struct FbEventListener::State {
  Connection connection;
  QList<QByteArray> names;
  QStringList texts;

  std::mutex m;
  std::condition_variable cv;
  bool stopping = false;
  bool delivered = false;
  Buffer deliveredBlock;
  IAttachment* attachment = nullptr;  // for a cancel from the stopping thread
  FbEventListener* owner = nullptr;   // null once the listener is gone
  std::atomic<bool> listening{false};
  bool started = false;
  std::thread thread;
  std::promise<void> finished;

  // Runs on the listener's own thread: tells the listener's thread.
  template <class F>
  void tell(F&& f) {
    const std::lock_guard<std::mutex> l(m);
    if (owner) QMetaObject::invokeMethod(owner, std::forward<F>(f), Qt::QueuedConnection);
  }

  // Waits `ms` or until stopped (or, with `delivery`, until a registration
  // fires); false once stopping.
  bool waitFor(int ms, bool delivery) {
    std::unique_lock<std::mutex> l(m);
    cv.wait_for(l, std::chrono::milliseconds(ms), [this, delivery] { return stopping || (delivery && delivered); });
    return !stopping;
  }

  IAttachment* connect();
  void run(const std::shared_ptr<State>& me);
};

namespace {

// Called by the client library on one of its own threads when a queued
// registration fires (or is given up with the connection): the block is
// copied and the listener's thread woken; nothing else happens here.
class Callback final : public IEventCallbackImpl<Callback, CheckStatusWrapper> {
 public:
  explicit Callback(std::shared_ptr<FbEventListener::State> s) : state_(std::move(s)) {}
  void addRef() override { ++refs_; }
  int release() override {
    if (--refs_ == 0) {
      delete this;
      return 0;
    }
    return 1;
  }
  // Runs on a thread of the Firebird client library.
  void eventCallbackFunction(unsigned length, const unsigned char* events) override;

 private:
  std::shared_ptr<FbEventListener::State> state_;
  std::atomic<int> refs_{1};
};

}  // namespace

void Callback::eventCallbackFunction(unsigned length, const unsigned char* events) {
  {
    const std::lock_guard<std::mutex> l(state_->m);
    state_->deliveredBlock.assign(events, events + (events ? length : 0));
    state_->delivered = true;
  }
  state_->cv.notify_all();
}

IAttachment* FbEventListener::State::connect() {
  const QByteArray file = connection.databaseName.toUtf8();
  const QByteArray user = connection.user.toUtf8();
  const QByteArray pass = connection.password.toUtf8();
  const QByteArray config = connection.config.toUtf8();
  return api::callHere([&](ThrowStatusWrapper* st) {
    api::Ref<IXpbBuilder> dpb(api::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
    dpb->insertTag(st, isc_dpb_utf8_filename);
    if (!user.isEmpty()) dpb->insertString(st, isc_dpb_user_name, user.constData());
    if (!pass.isEmpty()) dpb->insertString(st, isc_dpb_password, pass.constData());
    dpb->insertInt(st, isc_dpb_sql_dialect, connection.dialect);
    if (!config.isEmpty()) dpb->insertString(st, isc_dpb_config, config.constData());
    if (connection.connectTimeoutS > 0) dpb->insertInt(st, isc_dpb_connect_timeout, connection.connectTimeoutS);
    api::Ref<IProvider> provider(api::master()->getDispatcher());
    return provider->attachDatabase(st, file.constData(), dpb->getBufferLength(st), dpb->getBuffer(st));
  });
}

// The listener's own thread.
void FbEventListener::State::run(const std::shared_ptr<State>& me) {
  State* self = this;
  const int n = static_cast<int>(names.size());
  IAttachment* att = nullptr;
  IEvents* events = nullptr;
  Callback* callback = nullptr;
  Buffer seen = eventBlock(names);
  bool everConnected = false;
  bool warned = false;  // one warning per outage, not one per attempt

  auto drop = [&] {
    listening = false;
    releaseQuietly(events, true);
    events = nullptr;
    {
      const std::lock_guard<std::mutex> l(m);
      attachment = nullptr;
      delivered = false;
    }
    detachQuietly(att);
    att = nullptr;
  };
  auto queue = [&] {
    {
      const std::lock_guard<std::mutex> l(m);
      delivered = false;
    }
    events = api::callHere([&](ThrowStatusWrapper* st) {
      return att->queEvents(st, callback, static_cast<unsigned>(seen.size()), seen.data());
    });
  };

  for (;;) {
    {
      const std::lock_guard<std::mutex> l(m);
      if (stopping) break;
    }
    if (!att) {
      try {
        att = connect();
        {
          const std::lock_guard<std::mutex> l(m);
          attachment = att;
        }
        // The counts of the new connection start from nothing again.
        seen = eventBlock(names);
        if (!callback) callback = new Callback(me);
        queue();
        // The counts start at zero: a block handed back at once gives the
        // posts made before this registration, not a change. It is taken
        // as the starting point, and only then is the listener listening.
        if (!waitFor(kBaselineMs, true)) break;
        Buffer first;
        {
          const std::lock_guard<std::mutex> l(m);
          if (delivered) {
            first = std::move(deliveredBlock);
            delivered = false;
          }
        }
        if (!first.empty() && !countsOf(first, n).empty()) {
          events->release();
          events = nullptr;
          seen = std::move(first);
          queue();
        }
        listening = true;
      } catch (const FbError& e) {
        if (att) drop();
        if (!std::exchange(warned, true))
          qWarning("Listening for changes on %s: %s", qUtf8Printable(connection.databaseName),
                   qUtf8Printable(e.message()));
        if (!waitFor(FbEventListener::kReconnectMs, false)) break;
        continue;
      }
      warned = false;
      if (everConnected) {
        tell([self] {
          if (self->owner) emit self->owner->reconnected();
        });
      } else {
        tell([self] {
          if (self->owner) emit self->owner->ready();
        });
      }
      everConnected = true;
    }

    if (!waitFor(FbEventListener::kCheckMs, true)) break;
    Buffer got;
    bool fired = false;
    {
      const std::lock_guard<std::mutex> l(m);
      if (delivered) {
        fired = true;
        got = std::move(deliveredBlock);
        delivered = false;
      }
    }
    try {
      if (fired) {
        // The registration that fired is spent.
        events->release();
        events = nullptr;
        const std::vector<quint32> now = countsOf(got, n);
        const std::vector<quint32> before = countsOf(seen, n);
        // An empty block: the registration was given up (the connection
        // went away); asking the server says which.
        if (now.empty() || before.empty()) {
          api::callHere([&](ThrowStatusWrapper* st) { att->ping(st); });
          queue();
          continue;
        }
        QStringList changed;
        for (int i = 0; i < n; ++i)
          if (now[i] != before[i]) changed << texts[i];
        seen = std::move(got);
        queue();
        if (!changed.isEmpty())
          tell([self, changed] {
            if (self->owner) emit self->owner->posted(changed);
          });
      } else {
        api::callHere([&](ThrowStatusWrapper* st) { att->ping(st); });
      }
    } catch (const FbError& e) {
      qWarning("Listening for changes on %s: %s", qUtf8Printable(connection.databaseName),
               qUtf8Printable(e.message()));
      drop();
    }
  }
  drop();
  if (callback) callback->release();
}

FbEventListener::FbEventListener(const Connection& connection, const QStringList& events, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
  state_->connection = connection;
  state_->texts = events;
  for (const QString& e : events) state_->names << e.toLatin1().left(255);
  state_->owner = this;
}

FbEventListener::~FbEventListener() {
  {
    const std::lock_guard<std::mutex> l(state_->m);
    state_->owner = nullptr;
  }
  stop();
}

bool FbEventListener::listening() const { return state_->listening; }

void FbEventListener::start() {
  std::shared_ptr<State> s = state_;
  if (s->started) return;
  s->started = true;
  s->thread = std::thread([s] {
    s->run(s);
    s->finished.set_value();
  });
}

void FbEventListener::stop() {
  std::shared_ptr<State> s = state_;
  if (!s->started || !s->thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> l(s->m);
    s->stopping = true;
    // A request stuck on a server that does not answer ends at once.
    if (s->attachment) {
      CheckStatusWrapper quiet(api::master()->getStatus());
      s->attachment->cancelOperation(&quiet, fb_cancel_abort);
      quiet.dispose();
    }
  }
  s->cv.notify_all();
  if (s->finished.get_future().wait_for(std::chrono::seconds(2)) == std::future_status::ready)
    s->thread.join();
  else
    // Left to end by itself; it owns what it touches.
    s->thread.detach();
}

}  // namespace sono::fb
