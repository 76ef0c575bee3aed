/*
 * Raises an audio thread to real-time round-robin scheduling by trying three ways in turn: the
 * kernel directly, then rtkit over the system D-Bus, then a nice value of −10. raiseThreadsNamed
 * applies this to every thread of the process whose name matches, and raiseFeederPriority applies
 * it to the calling thread. Two process-wide flags are shared by all callers: one stops rtkit from
 * being asked again once it is missing, and the other lets the fallback notice be logged only
 * once.
 */
#include "platform/audio/RealtimePriority.h"

#include <dbus/dbus.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sono::audio {

namespace {

Q_LOGGING_CATEGORY(lcAudio, "sono.audio")

// rtkit is asked only until it has once been found missing.
std::atomic<bool> rtkitMissing{false};
// The first fallback sets this, so the notice about ordinary scheduling is logged once per
// process, whichever thread reaches it first.
std::atomic<bool> warned{false};

// SCHED_RESET_ON_FORK keeps child processes from inheriting the policy; without privilege or a
// nonzero RLIMIT_RTPRIO this fails, and rtkit is tried next.
bool setRealtime(pid_t tid, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

// One property of rtkit's object, as a 64-bit integer.
bool rtkitProperty(DBusConnection* bus, const char* name, std::int64_t& value) {
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                                   "org.freedesktop.DBus.Properties", "Get");
  if (!call) return false;
  const char* iface = "org.freedesktop.RealtimeKit1";
  dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError err;
  dbus_error_init(&err);
  // Blocks for at most 1000 ms, so a stalled bus delays the caller by about a second for each
  // property.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &err);
  dbus_message_unref(call);
  bool ok = false;
  if (reply) {
    DBusMessageIter it, variant;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
      dbus_message_iter_recurse(&it, &variant);
      const int type = dbus_message_iter_get_arg_type(&variant);
      // The value comes wrapped in a variant; only 32- or 64-bit integers are accepted, and any
      // other type returns false with `value` left untouched.
      if (type == DBUS_TYPE_INT32) {
        dbus_int32_t v = 0;
        dbus_message_iter_get_basic(&variant, &v);
        value = v;
        ok = true;
      } else if (type == DBUS_TYPE_INT64) {
        dbus_int64_t v = 0;
        dbus_message_iter_get_basic(&variant, &v);
        value = v;
        ok = true;
      }
    }
    dbus_message_unref(reply);
  }
  dbus_error_free(&err);
  return ok;
}

// rtkit's MakeThreadRealtime, after setting the CPU-time limit it insists on.
bool rtkitRealtime(pid_t tid, int priority) {
  if (rtkitMissing.load(std::memory_order_relaxed)) return false;
  DBusError err;
  dbus_error_init(&err);
  // A private connection belongs to this call alone, so closing it at the end cannot disturb a
  // shared one.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &err);
  dbus_error_free(&err);
  if (!bus) {
    rtkitMissing.store(true, std::memory_order_relaxed);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  bool ok = false;
  std::int64_t maxPriority = 0, maxRtTime = 0;
  if (rtkitProperty(bus, "MaxRealtimePriority", maxPriority) && rtkitProperty(bus, "RTTimeUSecMax", maxRtTime) &&
      maxPriority > 0 && maxRtTime > 0) {
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    // rtkit expects a bounded RLIMIT_RTTIME no larger than RTTimeUSecMax. For example, a hard
    // limit of infinity with a maximum of 200000 µs sets both limits to 200000.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > rlim_t(maxRtTime)) {
      limit.rlim_cur = limit.rlim_max = rlim_t(maxRtTime);
      setrlimit(RLIMIT_RTTIME, &limit);
    }
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
                                                     "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
    if (call) {
      const dbus_uint64_t thread = dbus_uint64_t(tid);
      // If 20 is asked for and rtkit's maximum is 10, then 10 is sent.
      const dbus_uint32_t prio = dbus_uint32_t(std::min<std::int64_t>(priority, maxPriority));
      dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &prio, DBUS_TYPE_INVALID);
      dbus_error_init(&err);
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &err);
      dbus_message_unref(call);
      ok = reply && !dbus_error_is_set(&err);
      if (reply) dbus_message_unref(reply);
      dbus_error_free(&err);
    }
  } else {
    // Without both properties as positive numbers, rtkit counts as missing for the rest of the
    // run. A refused MakeThreadRealtime does not set this.
    rtkitMissing.store(true, std::memory_order_relaxed);
  }
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return ok;
}

}  // namespace

ThreadPriority raiseThreadPriority(pid_t tid, int priority) {
  // A thread its library already made real-time keeps its own setting.
  const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
  if (policy == SCHED_FIFO || policy == SCHED_RR) return ThreadPriority::Realtime;
  if (setRealtime(tid, priority) || rtkitRealtime(tid, priority)) return ThreadPriority::Realtime;
  if (!warned.exchange(true))
    qCInfo(lcAudio) << "No real-time scheduling granted (RLIMIT_RTPRIO is 0 and rtkit did not answer);"
                       " audio threads run at an ordinary priority";
  // The old way, where that is allowed at least.
  return setpriority(PRIO_PROCESS, id_t(tid), -10) == 0 ? ThreadPriority::Raised : ThreadPriority::Ordinary;
}

int raiseThreadsNamed(const char* name, int priority) {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  int found = 0;
  while (const dirent* e = readdir(tasks)) {
    // Non-numeric entries such as "." and ".." parse to 0 and are skipped.
    const long tid = std::strtol(e->d_name, nullptr, 10);
    if (tid <= 0) continue;
    char path[64], comm[32] = {};
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", tid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = ::read(fd, comm, sizeof comm - 1);
    ::close(fd);
    if (n <= 0) continue;
    comm[n] = '\0';
    // The kernel ends comm with a newline, which is cut off before the comparison.
    if (char* end = std::strchr(comm, '\n')) *end = '\0';
    if (std::strcmp(comm, name) != 0) continue;
    raiseThreadPriority(pid_t(tid), priority);
    // The thread is counted whether or not its priority was actually raised.
    ++found;
  }
  closedir(tasks);
  return found;
}

ThreadPriority raiseFeederPriority() { return raiseThreadPriority(pid_t(gettid()), kFeederPriority); }

}  // namespace sono::audio
