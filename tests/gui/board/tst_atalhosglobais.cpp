// The board's hotkeys from any program: on a virtual X display of the
// test's own, a second client holds the keyboard focus and the keys are
// typed through XTEST; the board's button must sound all the same. A key
// another client has grabbed is reported, not fatal.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "../playback/PlaybackFixture.h"
#include "aovivo/AtalhosGlobaisQuadro.h"
#include "platform/hotkeys/X11Hotkeys.h"
#include "platform/widgets/Dialogs.h"
#include "support/audio/ToneFiles.h"

using namespace sono;
using namespace sono::test;

namespace {

constexpr quint32 kControlL = 0xffe3;

// Another X client: a small window of its own that holds the focus, and
// the typing.
class OutroCliente {
 public:
  explicit OutroCliente(const QByteArray& display) {
    c_ = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    raiz_ = tela->root;
    janela_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, janela_, raiz_, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      tela->root_visual, 0, nullptr);
    xcb_map_window(c_, janela_);
    xcb_flush(c_);
    simbolos_ = xcb_key_symbols_alloc(c_);
  }
  ~OutroCliente() {
    if (simbolos_) xcb_key_symbols_free(simbolos_);
    xcb_disconnect(c_);
  }
  bool ok() const { return !xcb_connection_has_error(c_) && simbolos_; }

  // Takes the keyboard focus and says whether the server agrees.
  bool focar() {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, janela_, XCB_CURRENT_TIME);
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
    const bool meu = r && r->focus == janela_;
    std::free(r);
    return meu;
  }

  xcb_keycode_t codigo(quint32 keysym) {
    xcb_keycode_t* cs = xcb_key_symbols_get_keycode(simbolos_, keysym);
    const xcb_keycode_t k = cs ? cs[0] : 0;
    std::free(cs);
    return k;
  }

  // Ctrl + the key of `keysym`, pressed and released.
  void digitarCtrl(quint32 keysym) {
    const xcb_keycode_t ctrl = codigo(kControlL), k = codigo(keysym);
    for (auto [tipo, codigo] : {std::pair{XCB_KEY_PRESS, ctrl}, std::pair{XCB_KEY_PRESS, k},
                                std::pair{XCB_KEY_RELEASE, k}, std::pair{XCB_KEY_RELEASE, ctrl}})
      xcb_test_fake_input(c_, tipo, codigo, XCB_CURRENT_TIME, raiz_, 0, 0, 0);
    xcb_flush(c_);
  }

  // Grabs Ctrl + the key of `keysym` on the root window, as a program that
  // got there first.
  bool agarrarCtrl(quint32 keysym) {
    xcb_generic_error_t* e =
        xcb_request_check(c_, xcb_grab_key_checked(c_, 1, raiz_, XCB_MOD_MASK_CONTROL, codigo(keysym),
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(e);
    return e == nullptr;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t raiz_ = 0;
  xcb_window_t janela_ = 0;
  xcb_key_symbols_t* simbolos_ = nullptr;
};

}  // namespace

class TestAtalhosGlobais : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir dir_;
  QProcess xvfb_;
  QByteArray display_;
  int dispositivo_ = -1;

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("SONO_SERVIDOR_COMANDOS",
            QByteArray("sono-teste-atalhos-") + QByteArray::number(QCoreApplication::applicationPid()));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) QFAIL("Xvfb is not installed (scripts/install-deps test)");
    // A display number nobody uses.
    for (int n = 100 + int(QCoreApplication::applicationPid() % 400); display_.isEmpty() && n < 1000; ++n)
      if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
          !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        display_ = ":" + QByteArray::number(n);
    xvfb_.start(xvfb, {QString::fromLatin1(display_), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("320x240x24")});
    QVERIFY(xvfb_.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    bool pronto = false;
    while (!pronto && t.elapsed() < 10000 && xvfb_.state() == QProcess::Running) {
      xcb_connection_t* c = xcb_connect(display_.constData(), nullptr);
      pronto = !xcb_connection_has_error(c);
      xcb_disconnect(c);
      if (!pronto) QTest::qWait(50);
    }
    QVERIFY2(pronto, "the virtual display did not come up");

    const QString problem = useRecordedSink(dispositivo_);
    if (!problem.isEmpty()) QFAIL(qPrintable(problem));
    QVERIFY(dir_.isValid());
    QVERIFY(writeTone(dir_.filePath("longo440.wav"), ToneKind::Wav, 440, 4.0));
  }
  void cleanupTestCase() {
    xvfb_.terminate();
    xvfb_.waitForFinished(3000);
  }

  void aKeyTypedIntoAnotherProgramPressesTheButton() {
    Estudio e({botao("Um", dir_.filePath("longo440.wav"), "N", "Ctrl+F")}, dispositivo_);
    aovivo::TAtalhosGlobaisQuadro atalhos(*e.w->quadro(), std::make_unique<hotkeys::X11Hotkeys>(display_), nullptr);
    atalhos.setLigado(true);
    OutroCliente outro(display_);
    QVERIFY(outro.ok());
    QVERIFY(outro.focar());

    QElapsedTimer t;
    t.start();
    outro.digitarCtrl('f');
    QTRY_VERIFY_WITH_TIMEOUT(e.tocando(0), 3000);
    qInfo("global hotkey delivered to the board in %lld ms", static_cast<long long>(t.elapsed()));
    QVERIFY(outro.focar());  // the other program kept the focus
    // Again: the sounding button fades, as a click would.
    outro.digitarCtrl('f');
    QTRY_VERIFY_WITH_TIMEOUT(!e.barra(0) || !e.barra(0)->isVisible(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
    // Switched off, the key is the other program's again.
    atalhos.setLigado(false);
    outro.digitarCtrl('f');
    QTest::qWait(300);
    QVERIFY(e.ocioso());
  }

  void aKeyAnotherProgramHoldsIsReportedOnce() {
    OutroCliente outro(display_);
    QVERIFY(outro.ok());
    QVERIFY(outro.agarrarCtrl('g'));
    Estudio e({botao("Um", dir_.filePath("longo440.wav"), "N", "Ctrl+G"),
               botao("Dois", dir_.filePath("longo440.wav"), "N", "Ctrl+H")},
              dispositivo_);
    dialogs::ScopedResponder r;
    aovivo::TAtalhosGlobaisQuadro atalhos(*e.w->quadro(), std::make_unique<hotkeys::X11Hotkeys>(display_),
                                       e.w->lblAtalhosEmUsoPorOutroPrograma);
    atalhos.setLigado(true);
    QTRY_COMPARE(r.texts().size(), 1);
    QCOMPARE(r.texts().first(), e.w->lblAtalhosEmUsoPorOutroPrograma->text() + QStringLiteral(" Ctrl+G"));
    // The rebuild takes the keys again; what was told is not told again.
    e.q().MontarBotoes();
    QTest::qWait(200);
    QCOMPARE(r.texts().size(), 1);
    // The other key works.
    QVERIFY(outro.focar());
    outro.digitarCtrl('h');
    QTRY_VERIFY_WITH_TIMEOUT(e.tocando(1), 3000);
    clicar(e);
  }

 private:
  static void clicar(Estudio& e) {
    e.w->BPararTudo->click();
    QTRY_VERIFY_WITH_TIMEOUT(e.ocioso(), 3000);
  }
};

QTEST_MAIN(TestAtalhosGlobais)
#include "tst_atalhosglobais.moc"
