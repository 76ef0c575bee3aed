// The board against a real database: grid, captions, play targets,
// icons, hotkeys, tables and rebuilds.

#include <QFrame>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include "BoardFixture.h"
#include "board/BoardLayout.h"
#include "board/QuadroBotoes.h"
#include "platform/pe/PeWriter.h"
#include "platform/widgets/Dialogs.h"

using namespace sono;
using board::TQuadroBotoes;
using test::BotaoDemo;

namespace {

// A carriage return, which captions use to break lines (see the expected caption in
// gridFollowsWidth).
const QString CR = QString(QChar(13));

// A 32 × 32 picture that tells its number by colour.
QImage numbered(int n) {
  QImage img(32, 32, QImage::Format_ARGB32);
  // The hue steps by 37 degrees, and 37 shares no factor with 360, so numbers below 360 never
  // share a hue. For example 5 gives hue 185, 100 gives 100, 102 gives 174 and 200 gives 200, and
  // tests tell images apart by their centre pixel.
  img.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
  return img;
}

// A board on a plain panel of a known width, as the main window hosts it.
struct Host {
  Host(TDM& dm, const QString& folder, int largura = 1021) : board(dm, &panel, folder) {
    panel.resize(largura, 600);
    panel.show();
  }
  // The panel is declared before the board, so it exists when the board is given it as parent and
  // outlives the board on destruction.
  QFrame panel;
  TQuadroBotoes board;
};

}  // namespace

class TestBoard : public QObject {
  Q_OBJECT
 private slots:
  void gridFollowsWidth_data() {
    QTest::addColumn<int>("largura");
    QTest::addColumn<int>("tamanho");
    // Both widths expect ten columns (see the i % 10 check below), with the button side growing
    // from 100 to 107.
    QTest::newRow("1021 pixels") << 1021 << 100;
    QTest::newRow("1100 pixels") << 1100 << 107;
  }
  void gridFollowsWidth() {
    QFETCH(int, largura);
    QFETCH(int, tamanho);
    test::BoardFixture f;
    QList<BotaoDemo> bs = test::botoes(12);
    // A description too long for one line, used to check how the caption is wrapped.
    bs[0].descricao = "VINHETA DE ABERTURA DO PROGRAMA";
    f.addProfile("Perfil", 100, bs);
    TDM& dm = f.start();
    Host h(dm, f.path(), largura);
    h.board.MontarBotoes();
    QCOMPARE(h.board.Sonopaine->width(), largura);
    QCOMPARE(h.board.Botoes.size(), 12);
    for (int i = 0; i < 12; ++i) {
      // Row-major placement; at 1021 pixels button 11 lands at (100, 100) with side 100.
      QCOMPARE(h.board.Botoes[i]->geometry(), QRect((i % 10) * tamanho, (i / 10) * tamanho, tamanho, tamanho));
      QCOMPARE(h.board.Botoes[i]->parentWidget(), h.board.Sonopaine->widget());
    }
    // Eleven characters per line at either width.
    QCOMPARE(h.board.Botoes[0]->caption(), QString("VINHETA DE..." + CR + "DO PROGRAMA..." + CR));
    QCOMPARE(h.board.Botoes[1]->caption(), QStringLiteral("Botao 2"));
    QCOMPARE(h.board.Sonopaine->verticalScrollBar()->value(), 0);
  }

  void playTargets_data() {
    QTest::addColumn<QString>("conecta");
    QTest::addColumn<QByteArray>("arquivo");
    QTest::addColumn<QByteArray>("descricao");
    QTest::addColumn<QString>("alvo");
    // Only an upper-case drive letter with mode exactly "S" is rewritten to the sibling server's
    // share; a lower-case drive or mode "s" leaves the path as stored.
    QTest::newRow("own database") << "N" << QByteArray(R"(C:\Audio\a.mp3)") << QByteArray("A") << R"(C:\Audio\a.mp3)";
    QTest::newRow("sibling mode") << "S" << QByteArray(R"(C:\Audio\a.mp3)") << QByteArray("A")
                                  << R"(\\SRV\c\Audio\a.mp3)";
    QTest::newRow("sibling, lower-case drive")
        << "S" << QByteArray(R"(c:\Audio\a.mp3)") << QByteArray("A") << R"(c:\Audio\a.mp3)";
    QTest::newRow("sibling mode is exactly S")
        << "s" << QByteArray(R"(C:\Audio\a.mp3)") << QByteArray("A") << R"(C:\Audio\a.mp3)";
    // A "Hora Certa" description plays the time announcement, so the target is "HORA CERTA" rather
    // than the file.
    QTest::newRow("time announcement") << "N" << QByteArray("/x/a.wav") << QByteArray("Hora Certa") << "HORA CERTA";
  }
  void playTargets() {
    QFETCH(QString, conecta);
    QFETCH(QByteArray, arquivo);
    QFETCH(QByteArray, descricao);
    QFETCH(QString, alvo);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{descricao, arquivo}});
    TDM& dm = f.start();
    // What the INI file and the sibling connection would have set.
    dm.ConectaKyrelPlay = conecta;
    // The server name only matters in sibling mode, where it becomes the \\SRV prefix.
    dm.ServidorKyrelPlay = QStringLiteral("SRV");
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QCOMPARE(h.board.Botoes.size(), 1);
    QCOMPARE(h.board.Botoes[0]->hint(), alvo);
    // The play target is carried in the hint, and the tooltip stays empty.
    QVERIFY(h.board.Botoes[0]->toolTip().isEmpty());
  }

  void iconsFromFiles() {
    test::BoardFixture f;
    // The sequence places: twenty icons in IconList.dll.
    pe::PeWriter lib;
    // Twenty groups with ids 1 to 20 holding numbered(0) to numbered(19), so ImageSeq slot 5
    // should match numbered(5).
    for (int i = 0; i < 20; ++i) lib.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {numbered(i)});
    QVERIFY(lib.write(f.folder.file(QStringLiteral("IconList.dll"))));
    pe::PeWriter icones;
    // The button library: three groups holding numbered(100) to numbered(102), addressed by
    // zero-based index from the buttons.
    for (int i = 0; i < 3; ++i) icones.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {numbered(100 + i)});
    const QString dll = f.folder.file(QStringLiteral("Icones.dll"));
    QVERIFY(icones.write(dll));
    const QString ico = f.folder.file(QStringLiteral("um.ico"));
    {
      QFile out(ico);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(pe::buildIcoFile({numbered(200)}));
    }
    const QByteArray d = dll.toLocal8Bit();
    // Expected glyphs per row: index 2 gives numbered(102), the .ico file gives numbered(200),
    // index 7 is past the three groups, the missing file and the database file are not icons, and
    // index 0 gives numbered(100).
    f.addProfile("Perfil", 100,
                 {
                     BotaoDemo{"sem icone"},
                     BotaoDemo{"biblioteca", "a.wav", {}, d, 2},
                     BotaoDemo{"arquivo ico", "a.wav", {}, ico.toLocal8Bit(), 0},
                     BotaoDemo{"indice ausente", "a.wav", {}, d, 7},
                     BotaoDemo{"arquivo ausente", "a.wav", {}, f.folder.file("nada.dll").toLocal8Bit(), 0},
                     BotaoDemo{"nao e icone", "a.wav", {}, f.databasePath().toLocal8Bit(), 0},
                     BotaoDemo{"primeiro", "a.wav", {}, d, 0},
                 });
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QCOMPARE(h.board.ImageSeq->count(), 20);
    QCOMPARE(h.board.ImageSeq->image(5).pixelColor(16, 16), numbered(5).pixelColor(16, 16));
    QCOMPARE(h.board.ImageBotoes->count(), 3);
    // ImageBotoes holds only the icons that actually loaded, in button order, so the three valid
    // buttons take slots 0, 1 and 2 and the others (-1) have no glyph.
    const QList<int> esperado = {-1, 0, 1, -1, -1, -1, 2};
    for (int i = 0; i < esperado.size(); ++i) {
      widgets::TRSpeedButton* b = h.board.Botoes[i];
      QCOMPARE(b->hasGlyph(), esperado[i] >= 0);
      if (esperado[i] >= 0) {
        QCOMPARE(b->images(), h.board.ImageBotoes);
        QCOMPARE(b->imageIndex(), esperado[i]);
        QVERIFY(b->transparent());
      }
    }
    QCOMPARE(h.board.ImageBotoes->image(0).pixelColor(16, 16), numbered(102).pixelColor(16, 16));
    QCOMPARE(h.board.ImageBotoes->image(1).pixelColor(16, 16), numbered(200).pixelColor(16, 16));
    QCOMPARE(h.board.ImageBotoes->image(2).pixelColor(16, 16), numbered(100).pixelColor(16, 16));
  }

  void iconLibraryAsAnotherInstallationNamesIt_data() {
    QTest::addColumn<QString>("guardado");  // BT_ARQUIVOICONE; %1 stands for the installation folder
    QTest::addColumn<bool>("icone");
    // Any stored path whose file name matches Icones.dll, ignoring letter case and folder,
    // resolves to this installation's library; only a different file name gives no glyph.
    QTest::newRow("as it is here") << "%1/Icones.dll" << true;
    QTest::newRow("other letter case") << "%1/icones.dll" << true;
    QTest::newRow("Windows path") << "C:\\Kyrel\\Kyrel Sonopaine\\ICONES.DLL" << true;
    QTest::newRow("the sibling's Windows path") << "D:\\Kyrel\\Kyrel Play\\Icones.dll" << true;
    QTest::newRow("a folder that is gone") << "/opt/antiga/Icones.dll" << true;
    QTest::newRow("a library the installation lacks") << "C:\\Kyrel\\Outros.dll" << false;
  }
  void iconLibraryAsAnotherInstallationNamesIt() {
    QFETCH(QString, guardado);
    QFETCH(bool, icone);
    test::BoardFixture f;
    pe::PeWriter lib;
    for (int i = 0; i < 3; ++i) lib.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {numbered(i)});
    QVERIFY(lib.write(f.folder.file(QStringLiteral("Icones.dll"))));
    f.addProfile("Perfil", 100, {BotaoDemo{"Um", "a.wav", {}, guardado.arg(f.path()).toLocal8Bit(), 2}});
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QCOMPARE(h.board.Botoes[0]->hasGlyph(), icone);
    // Group index 2 holds numbered(2), and as the only loaded icon it takes slot 0.
    if (icone) QCOMPARE(h.board.ImageBotoes->image(0).pixelColor(16, 16), numbered(2).pixelColor(16, 16));
  }

  void changedIconFileIsReadAgain() {
    test::BoardFixture f;
    const QString dll = f.folder.file(QStringLiteral("Icones.dll"));
    // Each call overwrites the same file with count groups holding numbered(base) upward.
    auto writeLibrary = [&](int base, int count) {
      pe::PeWriter w;
      for (int i = 0; i < count; ++i) w.addIconGroup(pe::ResourceName::fromId(quint16(i + 1)), {numbered(base + i)});
      return w.write(dll);
    };
    QVERIFY(writeLibrary(10, 2));
    f.addProfile("Perfil", 100, {BotaoDemo{"a", "a.wav", {}, dll.toLocal8Bit(), 1}});
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    // Stored index 1 in the first library holds numbered(11).
    QCOMPARE(h.board.ImageBotoes->image(0).pixelColor(3, 3), numbered(11).pixelColor(3, 3));
    // The library is replaced between two rebuilds (as an update would).
    QVERIFY(writeLibrary(50, 3));
    h.board.MontarBotoes();
    // The rebuild reads the file again rather than reusing what it loaded before: still one slot,
    // now showing index 1 of the new library, numbered(51).
    QCOMPARE(h.board.ImageBotoes->count(), 1);
    QCOMPARE(h.board.ImageBotoes->image(0).pixelColor(3, 3), numbered(51).pixelColor(3, 3));
  }

  // No IconList.dll is written here, so the sequence list stays empty and the rebuild must not ask
  // anything through the dialog responder.
  void missingIconLibraryGivesNoPlaces() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    TDM& dm = f.start();
    Host h(dm, f.path());
    dialogs::ScopedResponder r;
    h.board.MontarBotoes();
    QCOMPARE(h.board.ImageSeq->count(), 0);
    QCOMPARE(h.board.Botoes.size(), 2);
    QVERIFY(r.asked().isEmpty());
  }

  void hotkeys_data() {
    QTest::addColumn<QByteArray>("atalho");
    QTest::addColumn<QKeySequence>("sequencia");
    QTest::newRow("function key") << QByteArray("F1") << QKeySequence(Qt::Key_F1);
    QTest::newRow("with modifiers") << QByteArray("Shift+Ctrl+A") << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A);
    // An unknown key name gives an empty shortcut instead of a partial one; the null row stores
    // BT_ATALHO as NULL.
    QTest::newRow("no key named") << QByteArray("Ctrl+Nada") << QKeySequence();
    QTest::newRow("none") << QByteArray() << QKeySequence();
  }
  void hotkeys() {
    QFETCH(QByteArray, atalho);
    QFETCH(QKeySequence, sequencia);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{"a"}, BotaoDemo{"b", "b.wav", atalho}});
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    // Every button gets an action named from 1 upward, whether or not it has a shortcut.
    QCOMPARE(h.board.AL->count(), 2);
    QCOMPARE(h.board.AL->action(0)->objectName(), QStringLiteral("Action1"));
    QCOMPARE(h.board.AL->action(1)->objectName(), QStringLiteral("Action2"));
    QCOMPARE(h.board.AL->action(1)->shortcut(), sequencia);
    QVERIFY(h.board.AL->action(0)->shortcut().isEmpty());
    // The action reaches the board with its index.
    QSignalSpy spy(&h.board, &TQuadroBotoes::acaoExecutada);
    h.board.AL->action(1)->trigger();
    QCOMPARE(spy.size(), 1);
    // indiceDe maps the triggered action back to its zero-based button index.
    QCOMPARE(h.board.indiceDe(spy[0][0].value<QAction*>()), 1);
  }

  void clicksReachTheBoard() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(3));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QSignalSpy spy(&h.board, &TQuadroBotoes::botaoClicado);
    QTest::mouseClick(h.board.Botoes[2], Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // The clicked widget maps back to index 2, the third button.
    QCOMPARE(h.board.indiceDe(spy[0][0].value<widgets::TRSpeedButton*>()), 2);
    QCOMPARE(h.board.Botoes[2]->cursor().shape(), Qt::PointingHandCursor);
  }

  void profileSwitchResizesTables() {
    test::BoardFixture f;
    f.addProfile("Doze", 100, test::botoes(12));
    // The second profile is not current at start; the locate below makes it current before the
    // next rebuild.
    const int cinco = f.addProfile("Cinco", 80, test::botoes(5));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QCOMPARE(h.board.Botoes.size(), 12);
    QPointer<widgets::TRSpeedButton> antigo = h.board.Botoes[11];
    QVERIFY(dm.Q_PerfilBotoes->locate(QStringLiteral("PBO_CODIGO"), fb::FbValue(cinco)));
    h.board.MontarBotoes();
    // The old buttons are destroyed by the rebuild, not just hidden; the child count below checks
    // the same on the scroll widget.
    QVERIFY(antigo.isNull());
    QCOMPARE(h.board.Botoes.size(), 5);
    // Posicoes, Linhas and the action list are all resized to the new profile's five buttons.
    QCOMPARE(h.board.Posicoes.size(), 5);
    QCOMPARE(h.board.Linhas.size(), 5);
    QCOMPARE(h.board.AL->count(), 5);
    QCOMPARE(h.board.Sonopaine->widget()->findChildren<widgets::TRSpeedButton*>().size(), 5);
    // 80-pixel profile on 1021 pixels: 12 columns of 83.
    QCOMPARE(h.board.Botoes[4]->geometry(), QRect(4 * 83, 0, 83, 83));
  }

  void resizeKeepsButtonsAndGauges() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(12));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QList<widgets::TRSpeedButton*> antes;
    for (auto& b : h.board.Botoes) antes << b.data();
    // A sounding button's gauge, as playback places it.
    auto* g = new widgets::TGauge(h.board.Sonopaine->widget());
    h.board.Posicoes[11].barra = g;
    const QString legenda = h.board.Botoes[0]->caption();
    // At 521 pixels with side 100 the grid has five columns, so button 11 sits in row 2, column 1
    // at (100, 200), and twelve buttons need three rows, a content height of 300.
    h.panel.resize(521, 600);
    h.board.PosicionarBotoes(h.board.colunasAtuais());
    QCOMPARE(h.board.colunasAtuais(), 5);
    // A resize only moves the existing widgets; the same button objects must remain.
    for (int i = 0; i < 12; ++i) QCOMPARE(h.board.Botoes[i].data(), antes[i]);
    QCOMPARE(h.board.Botoes[11]->geometry(), QRect(100, 200, 100, 100));
    // The gauge follows its button: inset 4 pixels on the left, right and bottom and 13 high, so y
    // = 200 + 100 − 4 − 13 = 283 and width = 100 − 8 = 92.
    QCOMPARE(g->geometry(), QRect(104, 283, 92, 13));
    QCOMPARE(g->font().pointSize(), 8);
    QCOMPARE(h.board.Botoes[0]->caption(), legenda);
    QCOMPARE(h.board.Sonopaine->widget()->height(), 300);
  }

  void rebuildSilencesAndClearsMarks() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(3));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    widgets::TRSpeedButton* b = h.board.Botoes[1];
    // A playing, marked button: gauge on the board, timer and player owned
    // by the button.
    h.board.Posicoes[1].barra = new widgets::TGauge(h.board.Sonopaine->widget());
    h.board.Posicoes[1].temporizador = new QTimer(b);
    h.board.Posicoes[1].saida = new TMMWaveOut(b);
    h.board.Posicoes[1].arquivo = new TMMAudioFile(b);
    b->setTag(1);
    // QPointer turns null when its object is deleted, so it shows whether the rebuild disposed of
    // these objects, either directly or along with the old button that owns the timer and player.
    QPointer<QTimer> timer = h.board.Posicoes[1].temporizador.data();
    QPointer<widgets::TGauge> gauge = h.board.Posicoes[1].barra.data();
    QPointer<TMMWaveOut> saida = h.board.Posicoes[1].saida.data();
    QSignalSpy start(&h.board, &TQuadroBotoes::montando);
    h.board.MontarBotoes();
    // montando is emitted exactly once per rebuild.
    QCOMPARE(start.size(), 1);
    QVERIFY(timer.isNull());
    QVERIFY(gauge.isNull());
    QVERIFY(saida.isNull());
    for (int i = 0; i < 3; ++i) {
      QVERIFY(h.board.Posicoes[i].barra.isNull());
      QVERIFY(h.board.Posicoes[i].temporizador.isNull());
      QVERIFY(h.board.Posicoes[i].saida.isNull());
      // The rebuild clears each playback slot and resets every button's tag mark to 0.
      QCOMPARE(h.board.Botoes[i]->tag(), 0);
    }
  }

  void emptyProfile() {
    test::BoardFixture f;
    f.addProfile("Vazio", 100, {});
    TDM& dm = f.start();
    Host h(dm, f.path());
    dialogs::ScopedResponder r;
    h.board.MontarBotoes();
    QVERIFY(h.board.Botoes.isEmpty());
    QCOMPARE(h.board.AL->count(), 0);
    QVERIFY(h.board.Sonopaine->widget()->findChildren<widgets::TRSpeedButton*>().isEmpty());
    // An empty profile yields no buttons, no actions and no questions.
    QVERIFY(r.asked().isEmpty());
  }

  void profileWithoutSizeUsesOneColumn() {
    test::BoardFixture f;
    f.addProfile("Sem tamanho", 0, test::botoes(3));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QCOMPARE(h.board.Botoes.size(), 3);
    // With size 0 the expectation is one column of 1000-pixel buttons, so the third one starts at
    // y 2000.
    QCOMPARE(h.board.Botoes[2]->geometry(), QRect(0, 2000, 1000, 1000));
  }

  void rebuildWaitsForAnEditToEnd() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(3));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    dm.Q_Sonopaine->first();
    dm.Q_Sonopaine->edit();
    dm.Q_Sonopaine->fieldByName(QStringLiteral("BT_DESCRICAO")).setString(QStringLiteral("Editado"));
    QPointer<widgets::TRSpeedButton> antigo = h.board.Botoes[0];
    // While Q_Sonopaine is being edited the rebuild is deferred: montagemPendente is set, the old
    // buttons survive and the unposted value is left alone.
    h.board.MontarBotoes();
    QVERIFY(h.board.montagemPendente());
    QVERIFY(!antigo.isNull());
    QCOMPARE(dm.Q_Sonopaine->fieldByName(QStringLiteral("BT_DESCRICAO")).asString(), QStringLiteral("Editado"));
    dm.Q_Sonopaine->post();
    // Posting ends the edit; the deferred rebuild runs once the posted events are delivered.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!h.board.montagemPendente());
    QVERIFY(antigo.isNull());
    QCOMPARE(h.board.Botoes[0]->caption(), QStringLiteral("Editado"));
    // A separate connection must see the edited description, so the post reached the database.
    test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
    QCOMPARE(peer.scalar("SELECT BT_DESCRICAO FROM TB_SONOPAINE WHERE BT_ORDEM = 1").toBytes(), QByteArray("Editado"));
  }

  void popupOverButtonAndEmptyBoard() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    TDM& dm = f.start();
    Host h(dm, f.path());
    h.board.MontarBotoes();
    QSignalSpy spy(&h.board, &TQuadroBotoes::popupSolicitado);
    QContextMenuEvent sobre(QContextMenuEvent::Mouse, QPoint(5, 5), h.board.Botoes[1]->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(h.board.Botoes[1], &sobre);
    QContextMenuEvent vazio(QContextMenuEvent::Mouse, QPoint(500, 500), QPoint(500, 500));
    // A right-click on empty board space reports a null button, while one on a button reports that
    // button.
    QApplication::sendEvent(h.board.Sonopaine->widget(), &vazio);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy[0][0].value<widgets::TRSpeedButton*>(), h.board.Botoes[1].data());
    QCOMPARE(spy[1][0].value<widgets::TRSpeedButton*>(), nullptr);
  }
};

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
