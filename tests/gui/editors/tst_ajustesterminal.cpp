// "Ajustes deste terminal": reached from the options window, filled from
// what this computer keeps, stored in its own settings file and put into
// effect at once (the stop-all key, the last seconds, the as-run folder,
// the pre-listen device); a folder that cannot be written stores nothing;
// the texts in English.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QLabel>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "aovivo/AoVivo.h"
#include "app/JanelaPrincipal.h"
#include "board/IdiomaInicial.h"
#include "board/U_Sonopaine.h"
#include "editors/U_AjustesTerminal.h"
#include "editors/U_Opcoes.h"
#include "i18n/LcUnit.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/HotKeyEdit.h"
#include "platform/widgets/PngButton.h"
#include "playback/MedidorLoudness.h"
#include "playback/TocarBotoes.h"
#include "remoto/ControleRemoto.h"
#include "support/audio/TestSoundServer.h"

using namespace sono;

namespace {

// A board with one profile, "Vinhetas", holding two buttons; the main window is shown and events
// are processed before the child named "AoVivo" is looked up.
struct Terminal {
  Terminal() {
    f.addProfile("Vinhetas", 120, test::botoes(2));
    TDM& dm = f.start();
    w = app::criarJanelaPrincipal(dm, f.path());
    w->show();
    QCoreApplication::processEvents();
    aoVivo = w->findChild<aovivo::TAoVivo*>(QStringLiteral("AoVivo"));
  }
  // The window is destroyed first, before the fixture it was built on is stopped.
  ~Terminal() {
    w.reset();
    f.stop();
  }
  test::BoardFixture f;
  std::unique_ptr<TFrmSonopaine> w;
  aovivo::TAoVivo* aoVivo = nullptr;
};

}  // namespace

class TestAjustesTerminal : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Test mode moves the standard locations, the settings file among them, into a test area.
    QStandardPaths::setTestModeEnabled(true);
    // The name ends in the process id, so two test processes running at once use different names.
    qputenv("SONO_SERVIDOR_COMANDOS",
            QByteArray("sono-teste-ajustes-") + QByteArray::number(QCoreApplication::applicationPid()));
    // No desktop to take global hotkeys from, whatever runs the test.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    test::useTestSoundServer();
  }
  // Each test starts with no settings file, so every window opens with the defaults; cleanup drops
  // the language a test may have loaded.
  void init() { QFile::remove(editors::ArquivoAjustes()); }
  void cleanup() { i18n::LcReleaseLanguage(); }

  void reachedFromTheOptionsWindow() {
    Terminal t;
    // With no opener set, the options window has nothing to open, and its button starts disabled.
    TFrmOpcoes solta(t.f.dm(), t.f.path(), board::arquivoIdioma(t.f.path()), nullptr);
    QVERIFY(!solta.btnAjustesTerminal->isEnabled());  // nothing to open
    QVERIFY(solta.btnAjustesTerminal->isVisible() || !solta.isVisible());
    bool aberta = false;
    // The opener records the call, builds the real window and schedules its rejection for the next
    // event-loop pass, so the click returns at once.
    solta.setJanelaAjustesTerminal([&aberta, &t](QWidget* parent) {
      aberta = true;
      auto j = t.aoVivo->janelaAjustes(parent);
      QTimer::singleShot(0, j.get(), &QDialog::reject);
      return j;
    });
    QVERIFY(solta.btnAjustesTerminal->isEnabled());
    solta.btnAjustesTerminal->click();
    QVERIFY(aberta);
    const QRect r = solta.btnAjustesTerminal->geometry();
    // The button must fit inside the options window and must not overlap the update-check button.
    QVERIFY(QRect(QPoint(0, 0), solta.size()).contains(r));
    QVERIFY(!r.intersects(solta.btnVerificarAtualizacoes->geometry()));
  }

  void defaultsStoredAndPutIntoEffect() {
    Terminal t;
    QVERIFY(t.aoVivo);
    // Before any settings exist, Esc is the stop-all key.
    QCOMPARE(t.w->PararTudo1->shortcut(), QKeySequence(Qt::Key_Escape));
    auto janela = t.aoVivo->janelaAjustes(nullptr);
    auto* j = qobject_cast<TFrmAjustesTerminal*>(janela.get());
    QVERIFY(j);
    QCOMPARE(j->EdTeclaPararTudo->hotKeyText(), QStringLiteral("Esc"));
    QCOMPARE(j->SpSegundosFinais->value(), 5);
    QVERIFY(!j->CbAtalhosGlobais->isChecked());
    // Without a desktop the option cannot be switched on, and says why.
    QVERIFY(!j->CbAtalhosGlobais->isEnabled());
    QCOMPARE(j->LEstadoAtalhos->text(), QStringLiteral("Indisponível: não há área de trabalho X11 nem Wayland."));
    QCOMPARE(j->EdPastaExibicao->text(), QString());
    // An empty as-run folder shows the board's own folder as its placeholder, in native
    // separators.
    QCOMPARE(j->EdPastaExibicao->placeholderText(), QDir::toNativeSeparators(t.f.path()));
    QCOMPARE(j->CBPlacaPreEscuta->currentText(), QStringLiteral("Nenhuma"));

    const QString pasta = QDir(t.f.path()).filePath(QStringLiteral("exibicao"));
    j->EdTeclaPararTudo->setHotKeyText(QStringLiteral("F12"));
    j->SpSegundosFinais->setValue(3);
    j->EdPastaExibicao->setText(pasta);
    // A negative number means no second sink was found, and the device part is skipped; when one
    // exists its item comes after "Nenhuma" at index 0, so it is above 0.
    const int segundo = test::deviceNumberNamed(test::kSecondSink);
    const int item = j->CBPlacaPreEscuta->findData(segundo);
    if (segundo >= 0) {
      QVERIFY(item > 0);
      j->CBPlacaPreEscuta->setCurrentIndex(item);
    }
    j->BGravarClick();
    QCOMPARE(j->result(), int(QDialog::Accepted));
    // In effect at once.
    QCOMPARE(t.w->PararTudo1->shortcut(), QKeySequence(Qt::Key_F12));
    QCOMPARE(t.w->tocador()->segundosFinais(), 3);
    QCOMPARE(t.aoVivo->registroExibicao()->pasta(), pasta);
    QVERIFY(QFileInfo(pasta).isDir());
    if (segundo >= 0) QCOMPARE(t.aoVivo->preEscuta()->placa(), segundo);
    // Kept on this computer, for the next start.
    QSettings s(editors::ArquivoAjustes(), QSettings::IniFormat);
    QCOMPARE(s.value("AoVivo/TeclaPararTudo").toString(), QStringLiteral("F12"));
    QCOMPARE(s.value("AoVivo/SegundosFinais").toInt(), 3);
    QCOMPARE(s.value("AoVivo/PastaRegistroExibicao").toString(), pasta);
    // A second terminal reads the same file at start, so the values stored here reach the next
    // start.
    Terminal outra;
    QCOMPARE(outra.w->PararTudo1->shortcut(), QKeySequence(Qt::Key_F12));
    QCOMPARE(outra.w->tocador()->segundosFinais(), 3);
  }

  void theRemoteControlIsSwitchedOnHere() {
    Terminal t;
    auto janela = t.aoVivo->janelaAjustes(nullptr);
    auto* j = qobject_cast<TFrmAjustesTerminal*>(janela.get());
    QVERIFY(j);
    // Off, on this computer alone, with a code the program made.
    QVERIFY(!j->CbControleRemoto->isChecked());
    QCOMPARE(j->CBEnderecoRemoto->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(j->SpPortaRemoto->value(), editors::TAjustesTerminal::kPortaRemotoPadrao);
    const QString codigo = j->EdCodigoRemoto->text();
    QCOMPARE(codigo.size(), 12);
    QVERIFY(j->LQRCodigo->pixmap().isNull());
    QVERIFY(!t.aoVivo->controleRemoto()->ligado());

    // Listening on port 0 makes the system choose a free port; closing it leaves that number for
    // the remote control to bind.
    QTcpServer livre;
    QVERIFY(livre.listen(QHostAddress::LocalHost));
    const int porta = livre.serverPort();
    livre.close();
    j->CbControleRemoto->setChecked(true);
    j->SpPortaRemoto->setValue(porta);
    QCOMPARE(j->LEnderecoRemoto->text(), QStringLiteral("http://127.0.0.1:%1/#codigo=%2").arg(porta).arg(codigo));
    QVERIFY(!j->LQRCodigo->pixmap().isNull());
    // A new code differs from the old one, keeps 12 characters and updates the end of the address.
    j->BNovoCodigo->click();
    const QString novo = j->EdCodigoRemoto->text();
    QVERIFY(novo != codigo && novo.size() == 12);
    QVERIFY(j->LEnderecoRemoto->text().endsWith(novo));
    j->BGravarClick();
    QCOMPARE(j->result(), int(QDialog::Accepted));
    QVERIFY(t.aoVivo->controleRemoto()->ligado());
    QCOMPARE(int(t.aoVivo->controleRemoto()->porta()), porta);
    QSettings s(editors::ArquivoAjustes(), QSettings::IniFormat);
    QCOMPARE(s.value("AoVivo/ControleRemoto").toBool(), true);
    QCOMPARE(s.value("AoVivo/ControleRemotoEndereco").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.value("AoVivo/ControleRemotoPorta").toInt(), porta);
    QCOMPARE(s.value("AoVivo/ControleRemotoCodigo").toString(), novo);
    // The listener is switched off, so it does not stay open after the test.
    t.aoVivo->controleRemoto()->desligar();
  }

  // The loudness target: off by default; the offered values and a value
  // of the operator's own, stored as a number in LUFS under AlvoLoudness
  // and put into effect on the board's measures at once.
  void loudnessTarget_data() {
    QTest::addColumn<int>("escolha");  // index in the list; the last is "Outro valor"
    QTest::addColumn<double>("proprio");
    QTest::addColumn<QString>("guardado");
    // Index 1 stores "-23" and index 3 stores "-16"; index 4 takes the spin box value, so -20.5 is
    // stored as "-20.5".
    QTest::newRow("EBU R 128") << 1 << 0.0 << "-23";
    QTest::newRow("-16 for imaging") << 3 << 0.0 << "-16";
    QTest::newRow("a value of its own") << 4 << -20.5 << "-20.5";
  }
  void loudnessTarget() {
    QFETCH(int, escolha);
    QFETCH(double, proprio);
    QFETCH(QString, guardado);
    Terminal t;
    auto janela = t.aoVivo->janelaAjustes(nullptr);
    auto* j = qobject_cast<TFrmAjustesTerminal*>(janela.get());
    QVERIFY(j);
    QCOMPARE(j->CBAlvoLoudness->count(), 5);
    QCOMPARE(j->CBAlvoLoudness->currentText(), QStringLiteral("Desligado"));
    QCOMPARE(j->CBAlvoLoudness->itemText(1), QStringLiteral("\u221223 LUFS (EBU R 128)"));
    QVERIFY(!j->SpAlvoLoudness->isEnabled());
    j->CBAlvoLoudness->setCurrentIndex(escolha);
    // The spin box is enabled only for the last item, the one for a value of the operator's own.
    QCOMPARE(j->SpAlvoLoudness->isEnabled(), escolha == 4);
    if (escolha == 4) j->SpAlvoLoudness->setValue(proprio);
    j->BGravarClick();
    QCOMPARE(j->result(), int(QDialog::Accepted));
    // The measure takes the stored text as a number, so "-23" becomes -23.0, and the change
    // applies without a restart.
    QCOMPARE(t.w->tocador()->medidor()->alvo(), std::optional<double>(guardado.toDouble()));
    QSettings s(editors::ArquivoAjustes(), QSettings::IniFormat);
    QCOMPARE(s.value("AoVivo/AlvoLoudness").toString(), guardado);
    // Shown again as chosen; switched off, the key is left empty.
    auto outra = t.aoVivo->janelaAjustes(nullptr);
    auto* k = qobject_cast<TFrmAjustesTerminal*>(outra.get());
    QCOMPARE(k->CBAlvoLoudness->currentIndex(), escolha);
    if (escolha == 4) QCOMPARE(k->SpAlvoLoudness->value(), proprio);
    k->CBAlvoLoudness->setCurrentIndex(0);
    k->BGravarClick();
    QCOMPARE(t.w->tocador()->medidor()->alvo(), std::nullopt);
    QSettings depois(editors::ArquivoAjustes(), QSettings::IniFormat);
    QCOMPARE(depois.value("AoVivo/AlvoLoudness").toString(), QString());
  }

  void aFolderThatCannotBeWrittenStoresNothing() {
    Terminal t;
    auto janela = t.aoVivo->janelaAjustes(nullptr);
    auto* j = qobject_cast<TFrmAjustesTerminal*>(janela.get());
    QFile arquivo(QDir(t.f.path()).filePath(QStringLiteral("um-arquivo")));
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // The path runs through a regular file, so the folder cannot be made; the message names the
    // path exactly as it was typed.
    j->EdPastaExibicao->setText(arquivo.fileName() + QStringLiteral("/dentro"));
    j->SpSegundosFinais->setValue(9);
    dialogs::ScopedResponder r;
    j->BGravarClick();
    QCOMPARE(r.texts(), QStringList{QStringLiteral("Não é possível gravar na pasta \"") + arquivo.fileName() +
                                    QStringLiteral("/dentro\".")});
    QCOMPARE(j->result(), int(QDialog::Rejected));
    // The 9 seconds typed alongside the bad folder are not applied, and no settings file is
    // created.
    QCOMPARE(t.w->tocador()->segundosFinais(), 5);
    QVERIFY(!QFileInfo::exists(editors::ArquivoAjustes()));
  }

  void unreadableSettingsKeepTheirDefaults() {
    {
      // The QSettings is destroyed when the block ends, so these values are on disk before the
      // terminal starts.
      QDir().mkpath(QFileInfo(editors::ArquivoAjustes()).path());
      QSettings s(editors::ArquivoAjustes(), QSettings::IniFormat);
      s.setValue("AoVivo/SegundosFinais", "muitos");
      s.setValue("AoVivo/PlacaPreEscuta", -40);
      s.setValue("AoVivo/TeclaPararTudo", "");
      s.setValue("AoVivo/AlvoLoudness", "alto");
    }
    Terminal t;
    // "muitos" is not a number and gives the default 5; -40 gives kSemPlaca; "alto" switches the
    // loudness target off.
    QCOMPARE(t.aoVivo->ajustes().segundosFinais, 5);
    QCOMPARE(t.aoVivo->ajustes().placaPreEscuta, editors::TAjustesTerminal::kSemPlaca);
    QCOMPARE(t.aoVivo->ajustes().alvoLoudness, std::nullopt);  // not a number: off
    // No key: the button alone stops all.
    QVERIFY(t.w->PararTudo1->shortcut().isEmpty());
  }

  void englishTexts() {
    Terminal t;
    // The language file is copied from the build folder under the name the board looks for;
    // LcSetLanguage returns 1 for it here.
    QVERIFY(QFile::copy(qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf"),
                        board::arquivoIdioma(t.f.path())));
    QCOMPARE(i18n::LcSetLanguage(board::arquivoIdioma(t.f.path()), 1033), 1);
    auto janela = t.aoVivo->janelaAjustes(nullptr);
    auto* j = qobject_cast<TFrmAjustesTerminal*>(janela.get());
    // Window title, labels, buttons and list items all come from the loaded language, including
    // the status text for global hotkeys.
    QCOMPARE(j->windowTitle(), QStringLiteral("This terminal's settings"));
    QCOMPARE(j->Label1->text(), QStringLiteral("Stop-all key:"));
    QCOMPARE(j->BGravar->text(), QStringLiteral("&Save"));
    QCOMPARE(j->CBPlacaPreEscuta->itemText(0), QStringLiteral("None"));
    QCOMPARE(j->LEstadoAtalhos->text(), QStringLiteral("Unavailable: there is no X11 or Wayland desktop."));
    QCOMPARE(j->GroupBox2->title(), QStringLiteral("Remote control: "));
    QCOMPARE(j->BNovoCodigo->text(), QStringLiteral("New code"));
    QCOMPARE(j->Label8->text(), QStringLiteral("Loudness target:"));
    QCOMPARE(j->CBAlvoLoudness->itemText(0), QStringLiteral("Off"));
  }
};

QTEST_MAIN(TestAjustesTerminal)
#include "tst_ajustesterminal.moc"
