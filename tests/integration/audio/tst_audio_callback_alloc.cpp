// The mixer callback never allocates: every allocation of this process is
// counted while a callback runs (malloc and its kin are replaced here, in
// this test alone), through starts, fades, stops, loops, ends and files at
// other rates.
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/audio/WaveOut.h"
#include "support/audio/TestSoundServer.h"
#include "support/audio/ToneFiles.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SONO_COUNT_ALLOCATIONS 0  // the sanitizers bring their own allocator
#else
#define SONO_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> callbacks{0};
std::atomic<long> allocationsInCallback{0};
thread_local bool inCallback = false;
}  // namespace

// Called by the mixer around every callback (see DeviceStream.h).
extern "C" void sonoAudioCallbackProbe(int entering) {
  inCallback = entering != 0;
  // The flag is set on entry and cleared on exit, and it is thread-local, so only allocations made
  // on the thread running the callback are counted; the test thread's own allocations never are.
  if (entering) callbacks.fetch_add(1, std::memory_order_relaxed);
}

#if SONO_COUNT_ALLOCATIONS
extern "C" {
// glibc's internal allocator entry points; forwarding to them keeps the replacements below from
// calling themselves.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

// Counted before forwarding, free included, so even releasing memory inside a callback makes the
// test fail.
static void count() {
  if (inCallback) allocationsInCallback.fetch_add(1, std::memory_order_relaxed);
}
void* malloc(size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  count();
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  count();
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  count();
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
  count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** p, size_t a, size_t n) {
  count();
  *p = __libc_memalign(a, n);
  return *p ? 0 : 12;  // ENOMEM
}
void free(void* p) {
  count();
  __libc_free(p);
}
}
#endif

using namespace sono::test;

class TestAudioCallbackAlloc : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    if (!SONO_COUNT_ALLOCATIONS) QSKIP("sanitizer build: allocations are not counted");
    const QString problem = useTestSoundServer();
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(path("a.wav"), ToneKind::Wav, 440, 0.5, 0.1));
    QVERIFY(writeTone(path("b.mp3"), ToneKind::Mp3Cbr, 550, 0.7, 0.1));
    // A 22050 Hz mono file, so the mixer also has to convert rate and channels inside the
    // callback.
    QVERIFY(writeTone(path("c22k.wav"), ToneKind::Wav, 660, 0.4, 0.1, 22050, 1));
    QVERIFY(writeTone(path("loop.wav"), ToneKind::Wav, 440, 0.1, 0.1));
  }

  // Each Player's QObject owns its reader and output as children, so resetting a Player destroys
  // both mid-sound.
  void callbackNeverAllocates() {
    struct Player {
      QObject owner;
      TMMAudioFile* reader = new TMMAudioFile(&owner);
      TMMWaveOut* output = new TMMWaveOut(&owner);
      Player() {
        output->setDeviceID(-1);
        reader->setOutput(output);
      }
    };
    const QStringList files{path("a.wav"), path("b.mp3"), path("c22k.wav"), path("loop.wav")};
    std::vector<std::unique_ptr<Player>> players;
    // Reset here so that allocations counted before this test do not make it fail.
    allocationsInCallback = 0;
    const long before = callbacks.load();
    for (int round = 0; round < 40; ++round) {
      auto p = std::make_unique<Player>();
      // Every fourth round loops: rounds 3, 7, 11 and so on.
      p->output->setLooping(round % 4 == 3);
      p->reader->setFileName(files[round % files.size()]);
      p->output->start();
      players.push_back(std::move(p));
      QTest::qWait(25);
      // Fade some, stop some, destroy some while they sound.
      if (round % 5 == 1) players[size_t(round) - 1]->reader->fadeOut(100);
      if (round % 7 == 2) players[size_t(round) - 2]->output->stop();
      if (round % 6 == 5) players[size_t(round) - 3].reset();
    }
    // The looping players are still sounding here, so the clear below destroys voices while they
    // play.
    QTest::qWait(800);
    players.clear();
    QTest::qWait(200);
    // Without enough callbacks, a zero allocation count would prove nothing.
    QVERIFY2(callbacks.load() - before > 100, "the callback did not run");
    QCOMPARE(allocationsInCallback.load(), 0L);
  }
};

QTEST_GUILESS_MAIN(TestAudioCallbackAlloc)
#include "tst_audio_callback_alloc.moc"
