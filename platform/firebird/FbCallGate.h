#pragma once
// Where the client library's calls of one connection run, and how long the
// caller waits for them.
//
// Without a time limit a call runs on the caller's thread, as any library
// call would. With one, every call of the connection runs in order on the
// connection's own thread while the caller waits. A call that answers within
// a tenth of a second is waited for plainly, as before; on the UI thread a
// longer wait keeps the event loop going, so windows paint, timers run and
// the input let through is handled. A request the server has not answered a second before
// the limit is cancelled; at the limit the connection is cut on our side
// (IAttachment::cancelOperation with fb_cancel_abort), which ends the call
// at once whether the server is dead, stopped or out of reach. The caller
// always waits for the call to end, since the call writes into its buffers;
// only a job that owns everything it touches may be left behind.

#include <exception>
#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace sono::fb {

class FbCallGate {
 public:
  struct Limits {
    int boundMs = 0;                 // 0: no limit, calls run on the caller's thread
    bool keepEventsFlowing = false;  // on the UI thread, run the event loop while waiting
    int eventsAfterMs = 100;         // ... once the call has taken this long
  };
  enum class Outcome {
    Done,       // the job ended by itself
    Cancelled,  // the job ended after its request was cancelled near the limit
    Cut,        // the job ended after the connection was cut at the limit
    Abandoned,  // the job was left running past the limit (only when allowed)
  };
  struct Result {
    Outcome outcome = Outcome::Done;
    std::exception_ptr error;  // what the job raised, if it ended
  };

  FbCallGate();
  ~FbCallGate();
  FbCallGate(const FbCallGate&) = delete;
  FbCallGate& operator=(const FbCallGate&) = delete;

  // Runs `job` and waits until it has ended; what it raised comes back in
  // the result. `attachment` (may be null) is what is cancelled and cut at
  // the limit. With `abandonable` a job still running after the limit and a
  // second of grace is left behind: it must own everything it touches.
  // Raises FbBusy when this gate is already waiting for a job (a request
  // from code that ran during that wait).
  Result run(std::function<void()> job, Firebird::IAttachment* attachment, const Limits& limits,
             bool abandonable = false);

  // Runs `job` after whatever is running or waiting, without waiting for it
  // (the release of handles). Without a limit it runs now.
  void post(std::function<void()> job, const Limits& limits);

  bool busy() const { return busy_; }

 private:
  struct Worker;
  struct Call;
  std::shared_ptr<Worker> worker();
  void waitWithEvents(const std::shared_ptr<Call>& call);
  void waitBlocking(const std::shared_ptr<Call>& call, int forMs = -1);
  void escalate(Call& call);

  std::shared_ptr<Worker> worker_;
  bool busy_ = false;
};

}  // namespace sono::fb
