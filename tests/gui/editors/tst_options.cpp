// The options window over a real database, the real main window, the
// shipped language file and the test sound server's devices: the skin list
// and preview, the buffer slider, spin and label, the sound card entry and
// what is stored, a language picked translating every window at once, the
// skin put on or off when saved, and the bad days (no database, the
// database gone, broken skins and previews).

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "app/Application.h"
#include "app/JanelaPrincipal.h"
#include "board/IdiomaInicial.h"
#include "board/U_Sonopaine.h"
#include "editors/U_Opcoes.h"
#include "i18n/LanguageNames.h"
#include "i18n/LcUnit.h"
#include "platform/audio/PortAudioHost.h"
#include "platform/skin/SkinData.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/PngButton.h"
#include "support/audio/TestDevices.h"
#include "support/audio/TestSoundServer.h"

using namespace sono;
using fb::DatasetState;

namespace {

// Writes the bytes to a file, creating its folder first; a failed open fails the current test, and
// QVERIFY returns only from this helper.
void escrever(const QString& caminho, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(caminho).path());
  QFile f(caminho);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Writes a solid-colour JPEG of the given size, used as a skin's preview picture.
void previa(const QString& caminho, QSize tamanho) {
  QDir().mkpath(QFileInfo(caminho).path());
  QImage img(tamanho, QImage::Format_RGB32);
  img.fill(QColor(40, 90, 160));
  QVERIFY(img.save(caminho, "JPEG"));
}

// The shipped language file comes from the folder named by SONO_BUILD_DIR; initTestCase requires
// it to exist.
QString arquivoIdiomaEntregue() { return qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf"); }

// An installation: a database, skins "Azul" (with a preview) and "Preto"
// (without), the shipped language file when asked for, the main window as
// the program makes it, and the options window over them.
struct Instalacao {
  // The assignment text is appended to "UPDATE TB_CONFIGURACAO SET", so callers pass things like
  // "CFG_SKIN = 'Preto'"; all of this runs before the database is started.
  explicit Instalacao(const QByteArray& configuracao = {}, bool idiomas = false) {
    f.addProfile("Vinhetas", 120, test::botoes(2));
    if (!configuracao.isEmpty())
      test::Peer(f.databasePath(), test::kEmbeddedOnly).exec("UPDATE TB_CONFIGURACAO SET " + configuracao);
    // Azul sets the window colour #123456, which savingPutsTheSkinOnOrOff then looks for in the
    // style sheet and in the palettes.
    escrever(f.folder.file("skins/Azul.skn"), "@Window #123456\nQWidget#Panel5 { background: #123456; }\n");
    escrever(f.folder.file("skins/Preto.skn"), "@Window #000000\n");
    // Only Azul has a preview, and at 100 by 60 it is shown unscaled in preview().
    previa(f.folder.file("Skins/Images/Azul.jpg"), QSize(100, 60));
    if (idiomas) QVERIFY(QFile::copy(arquivoIdiomaEntregue(), board::arquivoIdioma(f.path())));
  }
  // The options window is destroyed first, then the main window it is parented to, and the fixture
  // is stopped only after both.
  ~Instalacao() {
    o.reset();
    w.reset();
    f.stop();
  }
  // Starts the database and creates the main window as the program does, sized and shown, and
  // processes pending events so it is fully set up before an options window opens.
  TDM& iniciar() {
    TDM& dm = f.start();
    w = app::criarJanelaPrincipal(dm, f.path());
    w->resize(1000, 600);
    w->show();
    QCoreApplication::processEvents();
    return dm;
  }
  // Starts the installation if needed, then makes a new options window that shares the main
  // window's language list and has the main window as parent; each call replaces the window made
  // before.
  TFrmOpcoes& abrir() {
    if (!w) iniciar();
    o = std::make_unique<TFrmOpcoes>(f.dm(), f.path(), board::arquivoIdioma(f.path()), w->CBIdiomas, w.get());
    o->show();
    return *o;
  }
  // Reads one value of the configuration through a separate connection, so only committed values
  // are seen; callers also pass expressions such as COUNT(*).
  fb::FbValue gravado(const QByteArray& coluna) {
    return test::Peer(f.databasePath(), test::kEmbeddedOnly).scalar("SELECT " + coluna + " FROM TB_CONFIGURACAO");
  }
  QStringList itens(QComboBox* c) const {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Saved as the operator saves: committed by the save itself, seen at once
  // by any other connection.
  void gravar() { o->SBSalvar->click(); }

  test::BoardFixture f;
  std::unique_ptr<TFrmSonopaine> w;
  std::unique_ptr<TFrmOpcoes> o;
};

}  // namespace

class TestOptions : public QObject {
  Q_OBJECT

  QString semSom_;
  test::TestDevices placas_;

 private slots:
  void initTestCase() {
    // Before PortAudio's first use: the test sound server's devices.
    semSom_ = test::useTestSoundServer();
    if (semSom_.isEmpty()) semSom_ = placas_.setUp();
    QVERIFY(QFileInfo::exists(arquivoIdiomaEntregue()));
  }
  // Releases the loaded language after each test so that a language picked in one test does not
  // translate the next.
  void cleanup() { i18n::LcReleaseLanguage(); }

  void layout() {
    Instalacao inst;
    TFrmOpcoes& o = inst.abrir();
    QCOMPARE(o.windowTitle(), QString::fromUtf8("Opções"));
    // Fixed size: the minimum and maximum both equal 408 by 249.
    QCOMPARE(o.size(), QSize(408, 249));
    QCOMPARE(o.minimumSize(), o.maximumSize());
    QCOMPARE(o.SBSalvar->text(), QStringLiteral("&Gravar"));
    QCOMPARE(o.SBSalvar->toolTip(), QStringLiteral("Salva"));
    QCOMPARE(o.SBCancelar->text(), QStringLiteral("&Cancelar"));
    QCOMPARE(o.SBCancelar->toolTip(), QStringLiteral("Cancela"));
    QCOMPARE(o.SBSair->text(), QStringLiteral("Fechar"));
    QCOMPARE(o.GroupBox1->title(), QString::fromUtf8("Configurações: "));
    QCOMPARE(o.Label2->text(), QStringLiteral("Placa de Som para Sonopaine"));
    QCOMPARE(o.btnVerificarAtualizacoes->text(), QString::fromUtf8("Verificar Atualizações"));
    QVERIFY(o.btnVerificarAtualizacoes->font().bold());
    QVERIFY(!o.btnVerificarAtualizacoes->imageNormal().isNull());
    QCOMPARE(o.sliderBufferSizeSonopaine->minimum(), 1);
    QCOMPARE(o.sliderBufferSizeSonopaine->maximum(), 200);
    QCOMPARE(o.spinBufferSizeSonopaine->minimum(), 1);
    QCOMPARE(o.spinBufferSizeSonopaine->maximum(), 200);
    QCOMPARE(o.ImageSkin->pos(), QPoint(272, 20));
    QVERIFY(!o.lblPadraoDoSistema->isVisible());
    // None of the three lists accepts typed text.
    for (QComboBox* c : {o.cbSkin, o.CBIdiomas, o.SonopaineCombo}) QVERIFY(!c->isEditable());
  }

  // The drop-down lists wear the window's font and palette, with a skin
  // and without: drawn, a list is as light as the spin box beside it.
  void listsLookLikeTheWindow_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("no skin") << "Nenhum";
    QTest::newRow("skin") << "Azul";
  }
  void listsLookLikeTheWindow() {
    QFETCH(QString, skin);
    // The skin name is stored before the start; for Azul the skin is also put on by hand before
    // the window opens.
    Instalacao inst(("CFG_SKIN = '" + skin + "'").toUtf8());
    TDM& dm = inst.iniciar();
    if (skin != "Nenhum") {
      dm.sd1->setSkinFile(inst.f.folder.file("skins/" + skin + ".skn"));
      dm.sd1->setActive(true);
    }
    TFrmOpcoes& o = inst.abrir();
    o.show();
    QVERIFY(QTest::qWaitForWindowExposed(&o));
    // Average grey level of a widget's painted pixels, from 0 to 255; qMax keeps an empty grab
    // from dividing by zero.
    const auto claridade = [](QWidget* w) {
      const QImage img = w->grab().toImage();
      qint64 soma = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) soma += qGray(img.pixel(x, y));
      return int(soma / qMax(1, img.width() * img.height()));
    };
    const int spin = claridade(o.spinBufferSizeSonopaine);
    for (QComboBox* c : {o.cbSkin, o.CBIdiomas, o.SonopaineCombo}) {
      QVERIFY(c->styleSheet().isEmpty());
      QCOMPARE(QFontInfo(c->font()).family(), QFontInfo(o.font()).family());
      QCOMPARE(c->font().pixelSize(), o.font().pixelSize());
      QVERIFY(!QFontInfo(c->font()).fixedPitch());
      for (QPalette::ColorRole r : {QPalette::Button, QPalette::ButtonText, QPalette::Base, QPalette::Text})
        QCOMPARE(c->palette().color(r), o.palette().color(r));
      QCOMPARE(c->view()->palette().color(QPalette::Base), o.palette().color(QPalette::Base));
      const int lista = claridade(c);
      // Each list must stay within 60 grey levels of the spin box: a list averaging 230 beside a
      // spin box of 200 passes, one of 130 does not.
      QVERIFY2(qAbs(lista - spin) < 60, qPrintable(QStringLiteral("%1: list %2, spin box %3")
                                                        .arg(c->objectName())
                                                        .arg(lista)
                                                        .arg(spin)));
    }
  }

  void skins_data() {
    QTest::addColumn<QByteArray>("configuracao");
    QTest::addColumn<QString>("selecionada");  // empty: none
    QTest::newRow("stored Preto") << QByteArray("CFG_SKIN = 'Preto'") << "Preto";
    QTest::newRow("stored Nenhum") << QByteArray("CFG_SKIN = 'Nenhum'") << "Nenhum";
    // An empty name and NULL both select Nenhum.
    QTest::newRow("stored empty") << QByteArray("CFG_SKIN = ''") << "Nenhum";
    QTest::newRow("stored null") << QByteArray("CFG_SKIN = NULL") << "Nenhum";
    // A stored skin that has no file selects nothing, while the list still offers the three
    // choices.
    QTest::newRow("stored skin gone") << QByteArray("CFG_SKIN = 'Verde'") << "";
  }
  void skins() {
    QFETCH(QByteArray, configuracao);
    QFETCH(QString, selecionada);
    Instalacao inst(configuracao);
    TFrmOpcoes& o = inst.abrir();
    // Listed in name order, with Nenhum placed among the skins.
    QCOMPARE(inst.itens(o.cbSkin), (QStringList{"Azul", "Nenhum", "Preto"}));
    QCOMPARE(o.cbSkin->currentText(), selecionada);
    if (selecionada.isEmpty()) {
      // Saved so, the skin name is stored empty and skinning goes off.
      dialogs::ScopedResponder r;
      inst.gravar();
      // Saving with nothing selected stores NULL as the skin, leaves sd1 inactive and asks no
      // question.
      QVERIFY(inst.gravado("CFG_SKIN").isNull());
      QVERIFY(!inst.f.dm().sd1->active());
      QVERIFY(r.asked().isEmpty());
    }
  }

  // Missing, empty and broken skins folders: "Nenhum" always; a broken
  // skin file is listed and putting it on breaks nothing.
  void skinsFolder_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("itens");
    QTest::newRow("no folder") << "none" << QStringList{"Nenhum"};
    QTest::newRow("empty folder") << "empty" << QStringList{"Nenhum"};
    QTest::newRow("0-byte and garbage files") << "broken" << QStringList{"Lixo", "Nenhum", "Vazia"};
  }
  void skinsFolder() {
    QFETCH(QString, caso);
    QFETCH(QStringList, itens);
    test::BoardFixture f;
    if (caso == "empty") QVERIFY(QDir(f.path()).mkpath("skins"));
    if (caso == "broken") {
      escrever(f.folder.file("skins/Vazia.skn"), {});
      // Written with sizeof minus 1, which drops only the terminating zero, so zero bytes inside
      // the data are kept.
      static const char lixo[] = "\x00\xff\xfe{{{ not a skin";
      escrever(f.folder.file("skins/Lixo.skn"), QByteArray(lixo, sizeof lixo - 1));
    }
    TDM& dm = f.start();
    dialogs::ScopedResponder r;
    {
      auto w = app::criarJanelaPrincipal(dm, f.path());
      TFrmOpcoes o(dm, f.path(), board::arquivoIdioma(f.path()), w->CBIdiomas, w.get());
      o.show();
      // The 0-byte and garbage files are listed under their names just like skins that load.
      QCOMPARE(inst_itens(o.cbSkin), itens);
      // Picks and saves every entry in turn; sd1 must be active exactly when the pick is not
      // Nenhum, even for the broken files.
      for (int i = 0; i < o.cbSkin->count(); ++i) {
        o.cbSkin->setCurrentIndex(i);
        emit o.cbSkin->activated(i);
        o.SBSalvar->click();
        QCoreApplication::processEvents();
        QCOMPARE(dm.sd1->active(), o.cbSkin->currentText() != "Nenhum");
      }
      // None of these skins has a preview, so the picture stays empty throughout.
      QVERIFY(o.ImageSkin->pixmap().isNull());
    }
    QVERIFY(r.asked().isEmpty());
    f.stop();
  }

  void preview() {
    Instalacao inst("CFG_SKIN = 'Azul'");
    // A preview that is not a JPEG, and one far too big to be one.
    QImage png(40, 40, QImage::Format_RGB32);
    png.fill(Qt::red);
    // A PNG written under a .jpg name.
    QVERIFY(png.save(inst.f.folder.file("Skins/Images/Preto.jpg"), "PNG"));
    escrever(inst.f.folder.file("skins/Grande.skn"), "@Window #ffffff\n");
    // 5000 by 8 pixels, far wider than any preview room.
    previa(inst.f.folder.file("Skins/Images/Grande.jpg"), QSize(5000, 8));
    TFrmOpcoes& o = inst.abrir();
    // Azul's 100 by 60 picture is shown at its own size, and the label takes that size.
    QCOMPARE(o.ImageSkin->pixmap().size(), QSize(100, 60));
    QCOMPARE(o.ImageSkin->size(), QSize(100, 60));
    const QImage azul = o.ImageSkin->pixmap().toImage();
    // Picking a skin whose preview is missing, not a JPEG, or too big keeps Azul's picture rather
    // than clearing it.
    for (const QString& outra : {QStringLiteral("Preto"), QStringLiteral("Nenhum"), QStringLiteral("Grande")}) {
      const int i = o.cbSkin->findText(outra);
      QVERIFY(i >= 0);
      o.cbSkin->setCurrentIndex(i);
      emit o.cbSkin->activated(i);
      QCOMPARE(o.ImageSkin->pixmap().toImage(), azul);
    }
    // A bigger picture is made to fit the room it has.
    previa(inst.f.folder.file("Skins/Images/Preto.jpg"), QSize(400, 200));
    const int preto = o.cbSkin->findText("Preto");
    emit o.cbSkin->activated(preto);
    // The 400 by 200 picture shrinks with its 2:1 ratio kept, to 116 by 58.
    QCOMPARE(o.ImageSkin->pixmap().size(), QSize(116, 58));
  }

  void buffers_data() {
    QTest::addColumn<QByteArray>("configuracao");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QString>("rotulo");
    // Each step is 2 Kb (2048 bytes): 100 gives "200 Kb" and a TamanhoTotal of 204800.
    QTest::newRow("100 buffers") << QByteArray("CFG_BUFFERSSONOPAINE = 100") << 100 << "200 Kb";
    // NULL falls back to the minimum of 1, shown as "2 Kb".
    QTest::newRow("null buffers") << QByteArray("CFG_BUFFERSSONOPAINE = NULL") << 1 << "2 Kb";
    // 900 is clamped to the maximum of 200, and saving stores 200.
    QTest::newRow("beyond the slider") << QByteArray("CFG_BUFFERSSONOPAINE = 900") << 200 << "400 Kb";
  }
  void buffers() {
    QFETCH(QByteArray, configuracao);
    QFETCH(int, posicao);
    QFETCH(QString, rotulo);
    Instalacao inst(configuracao);
    TFrmOpcoes& o = inst.abrir();
    QCOMPARE(o.sliderBufferSizeSonopaine->value(), posicao);
    QCOMPARE(o.spinBufferSizeSonopaine->value(), posicao);
    QCOMPARE(o.labelBufferSizeSonopaine->text(), rotulo);
    QCOMPARE(o.TamanhoTotal, 2048 * posicao);
    dialogs::ScopedResponder r;
    inst.gravar();
    QCOMPARE(inst.gravado("CFG_BUFFERSSONOPAINE").toInteger(), posicao);
  }

  void sliderAndSpinStayEqual() {
    Instalacao inst("CFG_BUFFERSSONOPAINE = 100");
    TFrmOpcoes& o = inst.abrir();
    o.sliderBufferSizeSonopaine->setValue(150);
    QCOMPARE(o.spinBufferSizeSonopaine->value(), 150);
    QCOMPARE(o.labelBufferSizeSonopaine->text(), QStringLiteral("300 Kb"));
    // A key press steps the spin box by 1, and the slider and label follow: 150 to 149, "298 Kb".
    QTest::keyClick(o.spinBufferSizeSonopaine, Qt::Key_Down);
    QCOMPARE(o.sliderBufferSizeSonopaine->value(), 149);
    QCOMPARE(o.labelBufferSizeSonopaine->text(), QStringLiteral("298 Kb"));
    o.spinBufferSizeSonopaine->setValue(20);
    QCOMPARE(o.sliderBufferSizeSonopaine->value(), 20);
    QCOMPARE(o.labelBufferSizeSonopaine->text(), QStringLiteral("40 Kb"));
    // Only stored when saved.
    QCOMPARE(inst.gravado("CFG_BUFFERSSONOPAINE").toInteger(), 100);
    dialogs::ScopedResponder r;
    inst.gravar();
    QCOMPARE(inst.gravado("CFG_BUFFERSSONOPAINE").toInteger(), 20);
  }

  void soundCards_data() {
    QTest::addColumn<QByteArray>("configuracao");
    QTest::addColumn<int>("entrada");    // selected at opening; -1 none
    QTest::addColumn<int>("escolhida");  // picked before saving; -2 none
    QTest::addColumn<qint64>("gravado");
    // The list entry is the stored device plus 1, since entry 0 is the system default: NULL opens
    // on entry 1 and saves 0, and -1 opens on entry 0.
    QTest::newRow("null: the first real device, stored 0") << QByteArray("CFG_PLACASONOPAINE = NULL") << 1 << -2 << 0LL;
    QTest::newRow("-1: the system default") << QByteArray("CFG_PLACASONOPAINE = -1") << 0 << -2 << -1LL;
    QTest::newRow("device 1") << QByteArray("CFG_PLACASONOPAINE = 1") << 2 << -2 << 1LL;
    // 99 matches no entry, so nothing is selected and saving keeps 99 rather than overwriting it.
    QTest::newRow("beyond the list: kept") << QByteArray("CFG_PLACASONOPAINE = 99") << -1 << -2 << 99LL;
    // Picking entry 0 stores -1, whatever was stored before.
    QTest::newRow("first entry picked: -1") << QByteArray("CFG_PLACASONOPAINE = 1") << 2 << 0 << -1LL;
  }
  void soundCards() {
    QFETCH(QByteArray, configuracao);
    QFETCH(int, entrada);
    QFETCH(int, escolhida);
    QFETCH(qint64, gravado);
    if (!semSom_.isEmpty()) QSKIP(qPrintable(semSom_));
    // At least two devices, so that stored device 1 has an entry.
    QVERIFY(audio::outputDeviceCount() >= 2);
    Instalacao inst(configuracao);
    TFrmOpcoes& o = inst.abrir();
    // The system default first, told apart; then every output device.
    QStringList esperado{QStringLiteral("Padrão do sistema (%1)").arg(audio::outputDeviceName(-1))};
    for (int i = 0; i < audio::outputDeviceCount(); ++i) esperado << audio::outputDeviceName(i);
    QCOMPARE(inst.itens(o.SonopaineCombo), esperado);
    QVERIFY(esperado.contains(QString::fromLatin1(test::kSecondSink)));
    QCOMPARE(o.SonopaineCombo->currentIndex(), entrada);
    // -2 keeps the selection made at opening.
    if (escolhida >= -1) o.SonopaineCombo->setCurrentIndex(escolhida);
    dialogs::ScopedResponder r;
    inst.gravar();
    QCOMPARE(inst.gravado("CFG_PLACASONOPAINE").toInteger(), gravado);
    QVERIFY(r.asked().isEmpty());
  }

  // A card plugged in while the program runs is offered the next time the
  // window opens.
  void aCardPluggedInIsListedNextTime() {
    if (!semSom_.isEmpty()) QSKIP(qPrintable(semSom_));
    Instalacao inst;
    // Each abrir() makes a new window, which reads the device list again.
    QVERIFY(!inst.itens(inst.abrir().SonopaineCombo).contains("sono_plugged"));
    inst.o->SBSair->click();
    QVERIFY(placas_.addDevice("sono_plugged"));
    QVERIFY(inst.itens(inst.abrir().SonopaineCombo).contains("sono_plugged"));
  }

  // Showing the window puts the configuration row into edit (a new one
  // when there is none); cancelling and saving leave it in edit.
  void configurationRowInEdit_data() {
    QTest::addColumn<bool>("linha");
    QTest::newRow("row") << true;
    QTest::newRow("no row") << false;
  }
  void configurationRowInEdit() {
    QFETCH(bool, linha);
    Instalacao inst;
    // With the row deleted, showing the window starts an insert.
    if (!linha) test::Peer(inst.f.databasePath(), test::kEmbeddedOnly).exec("DELETE FROM TB_CONFIGURACAO");
    TFrmOpcoes& o = inst.abrir();
    fb::FbTable* t = inst.f.dm().TB_Configuracao;
    QCOMPARE(t->state(), linha ? DatasetState::Edit : DatasetState::Insert);
    // The code is 1 both for the existing row and for the new one.
    QCOMPARE(t->fieldByName("CFG_CODIGO").asInteger(), 1);
    QVERIFY(o.SBSalvar->isEnabled());
    QVERIFY(o.SBCancelar->isEnabled());
    // Cancel keeps the row in edit or insert rather than returning it to browse, so the same
    // window can still save.
    o.SBCancelar->click();
    QCOMPARE(t->fieldByName("CFG_CODIGO").asInteger(), 1);
    QVERIFY(t->state() != DatasetState::Browse);
    dialogs::ScopedResponder r;
    inst.gravar();
    // After the save the row is in Edit again, even when it started as an insert, and exactly one
    // row with code 1 is stored.
    QCOMPARE(t->state(), DatasetState::Edit);
    QCOMPARE(inst.gravado("COUNT(*)").toInteger(), 1);
    QCOMPARE(inst.gravado("CFG_CODIGO").toInteger(), 1);
    o.SBSair->click();
    QVERIFY(!o.isVisible());
    QVERIFY(r.asked().isEmpty());
  }

  // A language picked translates every window at once, the hidden start-up
  // instance of this one included; it stays in effect after a cancel,
  // while what is stored does not change until a save.
  void languagePick() {
    Instalacao inst({}, true);
    inst.iniciar();
    QCOMPARE(inst.w->BOpcoes->text(), QString::fromUtf8("Opções"));
    // A hidden options window, as the start sequence makes, sharing the main window's language
    // list; it must be translated as well.
    TFrmOpcoes inicial(inst.f.dm(), inst.f.path(), board::arquivoIdioma(inst.f.path()), inst.w->CBIdiomas);
    TFrmOpcoes& o = inst.abrir();
    QCOMPARE(inst.itens(o.CBIdiomas), inst.itens(inst.w->CBIdiomas));
    // The list's item data holds numeric ids; the entry for 1046 is current at the start.
    QCOMPARE(o.CBIdiomas->currentText(), i18n::LcLanguageName(1046));
    const int ingles = o.CBIdiomas->findData(1033);
    QVERIFY(ingles >= 0);
    o.CBIdiomas->setCurrentIndex(ingles);
    // The pick translates at once, before any save: the main window, this window and the hidden
    // one.
    emit o.CBIdiomas->activated(ingles);
    QCOMPARE(inst.w->BOpcoes->text(), QStringLiteral("Options"));
    QCOMPARE(inst.w->CBIdiomas->currentData().toInt(), 1033);
    QCOMPARE(o.windowTitle(), QStringLiteral("Options"));
    QCOMPARE(o.Label1->text(), QStringLiteral("Language:"));
    QCOMPARE(o.btnVerificarAtualizacoes->text(), QStringLiteral("Check for Updates"));
    // Checked only when any device is listed.
    if (o.SonopaineCombo->count() > 0) QVERIFY(o.SonopaineCombo->itemText(0).startsWith("System default"));
    QCOMPARE(inicial.windowTitle(), QStringLiteral("Options"));
    QVERIFY(!inicial.isVisible());
    QVERIFY(inst.gravado("CFG_IDIOMA").isNull());

    // Cancel clears the pick but keeps the translation in effect, and nothing is stored.
    o.SBCancelar->click();
    QCOMPARE(o.CBIdiomas->currentIndex(), -1);
    QCOMPARE(inst.w->BOpcoes->text(), QStringLiteral("Options"));
    QCOMPARE(o.windowTitle(), QStringLiteral("Options"));
    QVERIFY(inst.gravado("CFG_IDIOMA").isNull());

    // Picked again and saved, it is stored by its name.
    emit o.CBIdiomas->activated(ingles);
    o.CBIdiomas->setCurrentIndex(ingles);
    dialogs::ScopedResponder r;
    inst.gravar();
    // Stored as the language's name, not as its numeric id.
    QCOMPARE(QString::fromLatin1(inst.gravado("CFG_IDIOMA").toBytes()), i18n::LcLanguageName(1033));
    QVERIFY(r.asked().isEmpty());
  }

  // With no language file copied, the list is empty, the title stays in the built-in text, and
  // saving leaves CFG_IDIOMA NULL.
  void noLanguageFile() {
    Instalacao inst;
    TFrmOpcoes& o = inst.abrir();
    QCOMPARE(o.CBIdiomas->count(), 0);
    QCOMPARE(o.windowTitle(), QString::fromUtf8("Opções"));
    dialogs::ScopedResponder r;
    inst.gravar();
    QVERIFY(inst.gravado("CFG_IDIOMA").isNull());
    QVERIFY(r.asked().isEmpty());
  }

  void savingPutsTheSkinOnOrOff_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("ativa");
    QTest::newRow("Azul") << "Azul" << true;
    QTest::newRow("Nenhum") << "Nenhum" << false;
  }
  void savingPutsTheSkinOnOrOff() {
    QFETCH(QString, skin);
    QFETCH(bool, ativa);
    // The application style sheet is recorded so the test can check that it is restored once the
    // installation is destroyed.
    const QString antes = qApp->styleSheet();
    {
      // Starts from the opposite state: Nenhum stored when Azul is picked; Preto stored and put on
      // by hand when Nenhum is picked.
      Instalacao inst(skin == "Azul" ? "CFG_SKIN = 'Nenhum'" : "CFG_SKIN = 'Preto'");
      TDM& dm = inst.iniciar();
      if (skin == "Nenhum") {
        dm.sd1->setSkinFile(inst.f.folder.file("skins/Preto.skn"));
        dm.sd1->setActive(true);
      }
      TFrmOpcoes& o = inst.abrir();
      const int i = o.cbSkin->findText(skin);
      o.cbSkin->setCurrentIndex(i);
      emit o.cbSkin->activated(i);
      dialogs::ScopedResponder r;
      inst.gravar();
      QCOMPARE(QString::fromLatin1(inst.gravado("CFG_SKIN").toBytes()), skin);
      QCOMPARE(dm.sd1->active(), ativa);
      QCOMPARE(dm.sd1->skinLoaded(), ativa);
      if (ativa) QCOMPARE(dm.sd1->skinFile(), inst.f.folder.file("skins/Azul.skn"));
      // Azul's colour #123456 shows in the application style sheet and in both windows' palettes
      // only when the skin is on.
      QCOMPARE(qApp->styleSheet().contains("#123456"), ativa);
      QCOMPARE(inst.w->palette().color(QPalette::Window) == QColor(0x12, 0x34, 0x56), ativa);
      QCOMPARE(o.palette().color(QPalette::Window) == QColor(0x12, 0x34, 0x56), ativa);
      QVERIFY(r.asked().isEmpty());
    }
    QCOMPARE(qApp->styleSheet(), antes);
  }

  void updateButton() {
    Instalacao inst;
    TFrmOpcoes& o = inst.abrir();
    // The button stays disabled until a way of opening the update window is set.
    QVERIFY(!o.btnVerificarAtualizacoes->isEnabled());
    int aberturas = 0;
    // The factory counts its calls and returns a dialog that rejects itself on the next pass of
    // the event loop, so the click returns without waiting for an operator.
    o.setJanelaAtualizacao([&aberturas](QWidget* parent) {
      ++aberturas;
      auto d = std::make_unique<QDialog>(parent);
      QTimer::singleShot(0, d.get(), &QDialog::reject);
      return d;
    });
    QVERIFY(o.btnVerificarAtualizacoes->isEnabled());
    QTest::mouseClick(o.btnVerificarAtualizacoes, Qt::LeftButton);
    QCOMPARE(aberturas, 1);
  }

  // "Opções" opens this window, modally, made anew and freed each time.
  void opensFromTheTopBar() {
    Instalacao inst;
    inst.iniciar();
    QList<QPointer<TFrmOpcoes>> abertas;
    for (int i = 0; i < 2; ++i) {
      // Queued before the click so that it runs inside the modal window's event loop, where it
      // records the active modal window and closes it.
      QTimer::singleShot(0, [&] {
        auto* o = qobject_cast<TFrmOpcoes*>(QApplication::activeModalWidget());
        abertas << o;
        if (o) o->SBSair->click();
      });
      QTest::mouseClick(inst.w->BOpcoes, Qt::LeftButton);
    }
    QCOMPARE(abertas.size(), 2);
    // QPointer becomes null once its object is deleted, so both windows were freed after closing.
    QVERIFY(abertas[0].isNull() && abertas[1].isNull());
  }

  // The start sequence makes one options window that is never shown.
  void startUpInstance() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, {});
    dialogs::ScopedResponder r;
    {
      app::Application a(f.path());
      QList<TFrmOpcoes*> ocultas;
      // Collects the hidden top-level options windows that exist after the start.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* o = qobject_cast<TFrmOpcoes*>(w); o && !o->isVisible()) ocultas << o;
      QCOMPARE(ocultas.size(), 1);
      // It does not hold the start on the sound system: its device list is
      // read only if it is ever shown.
      QCOMPARE(ocultas[0]->SonopaineCombo->count(), 0);
      // The hidden instance leaves the configuration row in Browse; only showing the window puts
      // the row into edit.
      QCOMPARE(a.dataModule().TB_Configuracao->state(), DatasetState::Browse);
    }
    QVERIFY(r.asked().isEmpty());
  }

  // Another terminal's save of the options has the row at this moment (a
  // connection wrote it and has not committed): the save says so in the
  // system's words, nothing typed is lost, and Gravar works again once the
  // row is free.
  void saveHeldUpByAnotherTerminal() {
    Instalacao inst;
    const QString servidor = test::serverName(inst.f.databasePath());
    // Points the installation at the database through the server, so that a second connection can
    // hold the row at the same time.
    inst.f.folder.writeIni("[BANCO]\r\nCAMINHO=" + servidor.toLocal8Bit() + "\r\n");
    TFrmOpcoes& o = inst.abrir();
    test::Peer outro(servidor);
    {
      // The other connection updates the row in its transaction and does not commit, which holds
      // the row until the rollback below.
      fb::FbStatement u(outro.db, outro.tra, "UPDATE TB_CONFIGURACAO SET CFG_SKIN = 'Outro'");
      u.execute();
    }
    o.sliderBufferSizeSonopaine->setValue(150);
    o.cbSkin->setCurrentIndex(o.cbSkin->findText("Azul"));
    dialogs::ScopedResponder r;
    o.SBSalvar->click();
    // Exactly one message is shown, and it is the text of lblOpcoesEmUsoPorOutroTerminal.
    QCOMPARE(r.texts(), QStringList{o.lblOpcoesEmUsoPorOutroTerminal->text()});
    QVERIFY(o.lblOpcoesEmUsoPorOutroTerminal->text().startsWith(QString::fromUtf8("As opções estão sendo gravadas")));
    QVERIFY(o.isVisible());
    QCOMPARE(o.sliderBufferSizeSonopaine->value(), 150);
    QCOMPARE(o.cbSkin->currentText(), QStringLiteral("Azul"));
    QVERIFY(o.SBSalvar->isEnabled());
    // The skin is not put on while the save has not gone through.
    QVERIFY(!inst.f.dm().sd1->skinLoaded());
    // The rollback frees the row; the same window then saves the values set before.
    outro.tra.rollback();
    r.clear();
    inst.gravar();
    QVERIFY(r.asked().isEmpty());
    // Read back through the server: Azul and 150 were committed.
    const auto linha = test::Peer(servidor).rows("SELECT CFG_SKIN, CFG_BUFFERSSONOPAINE FROM TB_CONFIGURACAO");
    QCOMPARE(linha[0][0].toBytes(), QByteArray("Azul"));
    QCOMPARE(linha[0][1].toInteger(), 150);
    QVERIFY(inst.f.dm().sd1->skinLoaded());
  }

  void withoutDatabase() {
    test::TestFolder pasta;
    TDM dm(pasta.path());
    dialogs::ScopedResponder r;
    // An empty folder with no database: the window must still open without asking anything.
    dm.DataModuleCreate();
    {
      auto w = app::criarJanelaPrincipal(dm, pasta.path());
      TFrmOpcoes o(dm, pasta.path(), board::arquivoIdioma(pasta.path()), w->CBIdiomas, w.get());
      o.show();
      // Saving and cancelling are disabled, and the fields show their defaults: Nenhum, and 1 on
      // the slider.
      QVERIFY(!o.SBSalvar->isEnabled());
      QVERIFY(!o.SBCancelar->isEnabled());
      QCOMPARE(o.cbSkin->currentText(), QStringLiteral("Nenhum"));
      QCOMPARE(o.sliderBufferSizeSonopaine->value(), 1);
      o.SBSair->click();
    }
    QVERIFY(r.asked().isEmpty());
  }

  // The database goes offline under the open window (forced shutdown on
  // the server): the save is refused with the database's own message and
  // nothing crashes; the window and its choices stay.
  void databaseGoneWhileOpen() {
    Instalacao inst;
    const QString servidor = test::serverName(inst.f.databasePath());
    inst.f.folder.writeIni("[BANCO]\r\nCAMINHO=" + servidor.toLocal8Bit() + "\r\n");
    TDM& dm = inst.iniciar();
    QVERIFY(dm.DB_Audio->connected());
    TFrmOpcoes& o = inst.abrir();
    // Runs the server's gfix tool on the database through the server in the given mode and returns
    // its exit code.
    const auto gfix = [&](const QStringList& modo) {
      return QProcess::execute(QStringLiteral("gfix"),
                               modo + QStringList{"-user", "SYSDBA", "-password", "bluefinch", servidor});
    };
    // A forced full shutdown with no wait takes the database offline under every connection.
    QCOMPARE(gfix({"-shut", "full", "-force", "0"}), 0);
    o.sliderBufferSizeSonopaine->setValue(150);
    const int azul = o.cbSkin->findText("Azul");
    o.cbSkin->setCurrentIndex(azul);
    dialogs::ScopedResponder r;
    o.SBSalvar->click();
    // The save ends in an error dialog as its last request.
    QVERIFY(!r.asked().isEmpty());
    QCOMPARE(r.asked().last().kind, dialogs::Kind::Error);
    QVERIFY(o.isVisible());
    QCOMPARE(o.sliderBufferSizeSonopaine->value(), 150);
    QCOMPARE(o.cbSkin->currentText(), QStringLiteral("Azul"));
    o.SBSair->click();
    // Brings the database back online so that the fixture's cleanup can use it.
    QCOMPARE(gfix({"-online"}), 0);
  }

 private:
  // The same listing as Instalacao::itens, for skinsFolder, which builds no Instalacao.
  static QStringList inst_itens(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
