// The main window as a shell around the board: layout, start-up, profile
// choice, resize, pop-up menu, skin and the windows of the top bar.

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QtTest>

#include "BoardFixture.h"
#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "platform/skin/SkinData.h"
#include "platform/widgets/Dialogs.h"

using namespace sono;
using test::BotaoDemo;

namespace {

// The window as the start sequence makes it, shown.
std::unique_ptr<TFrmSonopaine> mainWindow(TDM& dm) {
  // The window is shown at 1200 by 700, and the events are processed so layout is done before any
  // check.
  auto w = app::criarJanelaPrincipal(dm, dm.folder());
  w->resize(1200, 700);
  w->show();
  QCoreApplication::processEvents();
  return w;
}

// extra is whatever the window has besides the board. For a 1200-wide window with a 1000-wide
// board, extra is 200, and a board of 1021 asks for a window of 1221. This assumes that difference
// stays the same at every width.
void resizeBoardTo(TFrmSonopaine& w, int largura) {
  const int extra = w.width() - w.quadro()->Sonopaine->width();
  w.resize(largura + extra, w.height());
  QCoreApplication::processEvents();
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  // Fixed sizes, captions and pictures of the window as built, before any resize.
  void layout() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 100, test::botoes(3));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kyrel Sonopaine 2015"));
    QCOMPARE(w->PPaiPerfil->height(), 34);
    QCOMPARE(w->Panel2->width(), 209);
    QCOMPARE(w->Panel5->width(), 359);
    QCOMPARE(w->BEditarPerfil->text(), QStringLiteral("Editar Perfil"));
    QCOMPARE(w->BOpcoes->text(), QStringLiteral("Opções"));
    QCOMPARE(w->CbSequencia->text(), QStringLiteral("Marcar sequência"));
    QCOMPARE(w->BPlaySeq->text(), QStringLiteral("Tocar sequência"));
    QCOMPARE(w->BLimpaSeq->text(), QStringLiteral("Limpar sequência"));
    QVERIFY(!w->BPlaySeq->isEnabled());
    QVERIFY(!w->BLimpaSeq->isEnabled());
    QCOMPARE(w->BPlaySeq->cursor().shape(), Qt::PointingHandCursor);
    for (widgets::TPNGButton* b : {w->BEditarPerfil, w->BOpcoes, w->BPlaySeq, w->BLimpaSeq})
      QVERIFY(!b->imageNormal().isNull());
    QCOMPARE(w->BOpcoes->imageNormal().size(), QSize(14, 18));
    // Only the pressed picture differs. Hovering shows the normal one.
    QVERIFY(w->BPlaySeq->imageDown().toImage() != w->BPlaySeq->imageNormal().toImage());
    QCOMPARE(w->BPlaySeq->imageOver().toImage(), w->BPlaySeq->imageNormal().toImage());
    QVERIFY(!w->Panel6->isVisible());
    QVERIFY(!w->CBIdiomas->isVisible());
    QCOMPARE(w->lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora->text(),
             QStringLiteral("Há uma nova atualização disponível. Deseja atualizar o sistema agora?"));
    QCOMPARE(w->lblDesejaRealmenteExcluirEsteBotao->text(), QStringLiteral("Deseja realmente excluir este botão?"));
    QStringList itens;
    for (QAction* a : w->PopupMenu1->actions()) itens << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(itens, (QStringList{"Pré-escuta", "-", "Excluir Botão", "Alterar Botão", "Alterar Posição", "-",
                                 "Adicionar Botão"}));
    // The profile list is always 45 pixels narrower than its panel.
    QCOMPARE(w->CBPerfil->width(), w->PPerfil->width() - 45);
    QCOMPARE(w->font().pixelSize(), 11);
  }

  // On a narrow window (a studio's small touch screen) the profile list
  // keeps a usable width and nothing of the bar is cut: the other panels
  // give way to their pictures, the sequence controls first, "Parar tudo"
  // last. The late-log mark, when shown, takes its room from them first.
  void topBarKeepsTheProfileList_data() {
    // compactos counts the panels that have given way to their picture. -1 means the test reads
    // the count instead of expecting one.
    QTest::addColumn<int>("largura");
    QTest::addColumn<bool>("marca");
    QTest::addColumn<int>("compactos");  // -1: as many as the mark's text needs
    QTest::newRow("1280") << 1280 << false << 0;
    QTest::newRow("1024") << 1024 << false << 0;
    QTest::newRow("800") << 800 << false << 1;
    QTest::newRow("640") << 640 << false << 2;
    QTest::newRow("800 with the late-log mark") << 800 << true << -1;
    QTest::newRow("640 with the late-log mark") << 640 << true << -1;
  }
  void topBarKeepsTheProfileList() {
    QFETCH(int, largura);
    QFETCH(bool, marca);
    QFETCH(int, compactos);
    test::BoardFixture f;
    f.addProfile("Vinhetas da manhã", 100, test::botoes(3));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    w->resize(largura, 480);
    if (marca) w->PRegistroAtrasado->show();
    QCoreApplication::processEvents();
    QCOMPARE(w->width(), largura);
    if (compactos >= 0)
      QCOMPARE(w->barraCompacta()->compactos(), compactos);
    else
      compactos = w->barraCompacta()->compactos();
    // The mark takes its room from the others, never from the list.
    if (marca) QVERIFY(compactos >= (largura <= 640 ? 2 : 1));
    QVERIFY(w->CBPerfil->isVisible());
    // With the mark's text beside it the list keeps less (what is left
    // once every other panel has given way).
    const int minimo = marca ? 140 : 200;
    QVERIFY2(w->CBPerfil->width() >= minimo, qPrintable(QString::number(w->CBPerfil->width())));
    QCOMPARE(w->CBPerfil->width(), w->PPerfil->width() - 45);
    // Every panel of the bar whole inside it.
    const int barra = w->PPaiPerfil->width();
    // Each panel must be visible and end before the bar's right edge.
    for (QWidget* p : std::initializer_list<QWidget*>{w->PPerfil, w->Panel2, w->PPararTudo, w->Panel5}) {
      QVERIFY2(p->isVisible() && p->geometry().right() < barra,
               qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(p->objectName()).arg(p->geometry().right()).arg(barra)));
    }
    for (widgets::TPNGButton* b : {w->BEditarPerfil, w->BOpcoes, w->BPararTudo, w->BPlaySeq, w->BLimpaSeq}) {
      const QRect r(b->mapTo(w->PPaiPerfil, QPoint(0, 0)), b->size());
      QVERIFY2(w->PPaiPerfil->rect().contains(r), qPrintable(b->objectName()));
      // A button is never narrower than its picture, so no picture is cut.
      QVERIFY(b->width() >= b->imageNormal().width());
    }
    if (marca) QVERIFY(w->PRegistroAtrasado->geometry().right() < barra);
    // The order of giving way: 1 is the sequence button, 2 is Opções, 3 is Parar tudo, and 4 hides
    // the mark's label. At 640 without the mark, compactos is 2, so Parar tudo keeps its caption.
    QCOMPARE(w->BPlaySeq->imageOnly(), compactos >= 1);
    QCOMPARE(w->BOpcoes->imageOnly(), compactos >= 2);
    QCOMPARE(w->BPararTudo->imageOnly(), compactos >= 3);
    if (marca) QCOMPARE(w->PRegistroAtrasado->LRegistroAtrasado->isVisible(), compactos < 4);
    // The captions are still the controls' texts (translated, and shown as tooltips).
    QCOMPARE(w->BOpcoes->text(), QStringLiteral("Opções"));
    // Wide again, the captions come back.
    w->PRegistroAtrasado->hide();
    w->resize(1280, 480);
    QCoreApplication::processEvents();
    // Wide again with the mark hidden, nothing is compacted and the panels are back to their
    // layout() widths.
    QCOMPARE(w->barraCompacta()->compactos(), 0);
    QCOMPARE(w->Panel2->width(), 209);
    QCOMPARE(w->Panel5->width(), 359);
    QVERIFY(!w->BOpcoes->imageOnly());
  }

  // A window that has only been constructed has an empty board. The first show picks the first
  // profile, builds its three buttons and clears MinutoPendente.
  void firstShowBuildsTheFirstProfile() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 100, test::botoes(3));
    f.addProfile("Efeitos", 100, test::botoes(7));
    TDM& dm = f.start();
    dialogs::ScopedResponder r;
    TFrmSonopaine w(dm, dm.folder());
    w.MinutoPendente = true;
    QVERIFY(w.quadro()->Botoes.isEmpty());
    w.show();
    QCOMPARE(w.CBPerfil->currentText(), QStringLiteral("Vinhetas"));
    QCOMPARE(w.CBPerfil->count(), 2);
    QCOMPARE(w.quadro()->Botoes.size(), 3);
    QVERIFY(!w.MinutoPendente);
    // A second show builds nothing anew.
    QPointer<widgets::TRSpeedButton> b = w.quadro()->Botoes[0];
    w.hide();
    w.show();
    QVERIFY(!b.isNull());
    QVERIFY(r.asked().isEmpty());
  }

  void choosingAProfileRebuilds() {
    test::BoardFixture f;
    f.addProfile("Doze", 100, test::botoes(12));
    f.addProfile("Cinco", 100, test::botoes(5));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    QCOMPARE(w->quadro()->Botoes.size(), 12);
    const int cinco = w->CBPerfil->findText(QStringLiteral("Cinco"));
    QVERIFY(cinco >= 0);
    w->CBPerfil->setCurrentIndex(cinco);
    // setCurrentIndex does not emit activated, so the test emits it as an operator's choice would.
    emit w->CBPerfil->activated(cinco);
    QCOMPARE(dm.Q_PerfilBotoes->fieldByName(QStringLiteral("PBO_DESCRICAO")).asString(), QStringLiteral("Cinco"));
    QCOMPARE(w->quadro()->Botoes.size(), 5);
    // AL holds one action per button, so it shrinks with the board.
    QCOMPARE(w->quadro()->AL->count(), 5);
    QCOMPARE(w->CBPerfil->currentText(), QStringLiteral("Cinco"));
  }

  void resizeReflowsTheSameButtons() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(12));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    resizeBoardTo(*w, 1021);
    QCOMPARE(w->quadro()->Sonopaine->width(), 1021);
    QList<widgets::TRSpeedButton*> antes;
    for (auto& b : w->quadro()->Botoes) antes << b.data();
    // This fits 100-pixel cells: ten to a row at 1021 puts index 11 second in row two.
    QCOMPARE(antes[11]->geometry(), QRect(100, 100, 100, 100));
    QCOMPARE(w->CBPerfil->width(), w->PPerfil->width() - 45);
    resizeBoardTo(*w, 621);
    // The same widgets come back, so a resize moves the buttons and builds none.
    for (int i = 0; i < 12; ++i) QCOMPARE(w->quadro()->Botoes[i].data(), antes[i]);
    // At 621 there are six to a row, so index 11 is sixth in row two.
    QCOMPARE(antes[11]->geometry(), QRect(500, 100, 100, 100));
    // On a window this narrow the top bar's fixed panels leave the profile
    // list no room: it shrinks to nothing rather than below it.
    QCOMPARE(w->CBPerfil->width(), qMax(0, w->PPerfil->width() - 45));
    // While closing, a resize leaves the board alone.
    w->Fechando = true;
    // With Fechando set, the resize leaves index 11 where 621 put it.
    resizeBoardTo(*w, 1021);
    QCOMPARE(antes[11]->geometry(), QRect(500, 100, 100, 100));
  }

  void hotkeyReachesTheBoard() {
    test::BoardFixture f;
    QList<BotaoDemo> bs = test::botoes(3);
    bs[2].atalho = "Ctrl+F";
    f.addProfile("Perfil", 100, bs);
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Each triggered hotkey emits acaoExecutada with its action, and indiceDe maps that action
    // back to the button's place.
    QSignalSpy spy(w->quadro(), &board::TQuadroBotoes::acaoExecutada);
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(w->quadro()->indiceDe(spy[0][0].value<QAction*>()), 2);
    // A modal window over the board keeps its hotkeys to itself.
    QDialog modal(w.get());
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowActive(&modal));
    QTest::keyClick(&modal, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(spy.size(), 1);
  }

  void popupEnabling_data() {
    QTest::addColumn<bool>("sobreBotao");
    QTest::newRow("over a button") << true;
    QTest::newRow("over the empty board") << false;
  }
  void popupEnabling() {
    QFETCH(bool, sobreBotao);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    QWidget* alvo =
        sobreBotao ? static_cast<QWidget*>(w->quadro()->Botoes[1].data()) : w->quadro()->Sonopaine->widget();
    // A point near the bottom-right corner of the empty board, away from the two buttons.
    const QPoint at = sobreBotao ? QPoint(5, 5) : QPoint(alvo->width() - 5, alvo->height() - 5);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, alvo->mapToGlobal(at));
    QApplication::sendEvent(alvo, &e);
    QVERIFY(w->PopupMenu1->isVisible());
    QCOMPARE(w->AlterarBoto1->isEnabled(), sobreBotao);
    QCOMPARE(w->ExcluirBoto1->isEnabled(), sobreBotao);
    QCOMPARE(w->AlterarPosio1->isEnabled(), sobreBotao);
    QVERIFY(w->AdicionarBoto1->isEnabled());
    // The menu remembers the button it opened over, or null on the empty board.
    QCOMPARE(w->botaoDoMenu(), sobreBotao ? w->quadro()->Botoes[1].data() : nullptr);
    // The menu is hidden so it does not stay open after this test.
    w->PopupMenu1->hide();
  }

  void rebuildResetsSequenceControls() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    // These lines set every sequence control as if a sequence were playing, so the rebuild has
    // something to reset.
    w->BPlaySeq->setEnabled(true);
    w->BLimpaSeq->setEnabled(true);
    w->BPlaySeq->setText(w->lblPararSequencia->text());
    w->BPlaySeq->setImageNormal(w->imagemPlaySeqPressionada);
    // The label is changed so the test can tell that the caption is read from lblTocarSequencia
    // again at the rebuild.
    w->lblTocarSequencia->setText(QStringLiteral("Play sequence"));
    w->SequenciaTocando = true;
    w->QtdSequencia = 2;
    w->CbSequencia->setChecked(true);
    w->quadro()->MontarBotoes();
    QVERIFY(!w->BPlaySeq->isEnabled());
    QVERIFY(!w->BLimpaSeq->isEnabled());
    QCOMPARE(w->BPlaySeq->text(), QStringLiteral("Play sequence"));
    QCOMPARE(w->BPlaySeq->imageNormal().toImage(), w->imagemPlaySeqSobre.toImage());
    QVERIFY(!w->SequenciaTocando);
    QCOMPARE(w->QtdSequencia, 0);
    // The rebuild resets the sequence state but leaves the mark checkbox as it was.
    QVERIFY(w->CbSequencia->isChecked());
  }

  void startWithoutIni() {
    test::TestFolder pasta;
    TDM dm(pasta.path());
    dialogs::ScopedResponder r;
    // Without an ini there are no profiles, and the start must still ask nothing.
    dm.DataModuleCreate();
    {
      auto w = mainWindow(dm);
      QVERIFY(w->quadro()->Botoes.isEmpty());
      QCOMPARE(w->CBPerfil->count(), 0);
      QVERIFY(w->quadro()->Sonopaine->isVisible());
      // The inner scope destroys the window before the check that no box was shown.
      resizeBoardTo(*w, 500);
    }
    QVERIFY(r.asked().isEmpty());
  }

  // Only a named skin whose file is found in an existing skins folder is applied. An empty name, a
  // null name, "Nenhum", a missing file or a missing folder all leave the look unchanged without a
  // box.
  void skinAtStart_data() {
    QTest::addColumn<bool>("pastaSkins");
    QTest::addColumn<QByteArray>("nome");
    QTest::addColumn<bool>("aplicada");
    QTest::newRow("named skin") << true << QByteArray("Teste") << true;
    QTest::newRow("empty name") << true << QByteArray("") << false;
    QTest::newRow("null name") << true << QByteArray() << false;
    QTest::newRow("Nenhum") << true << QByteArray("Nenhum") << false;
    QTest::newRow("file missing") << true << QByteArray("Ausente") << false;
    QTest::newRow("no skins folder") << false << QByteArray("Teste") << false;
  }
  void skinAtStart() {
    QFETCH(bool, pastaSkins);
    QFETCH(QByteArray, nome);
    QFETCH(bool, aplicada);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    f.setSkin(nome);
    if (pastaSkins) {
      QVERIFY(QDir(f.path()).mkdir(QStringLiteral("skins")));
      QFile skn(f.folder.file(QStringLiteral("skins/Teste.skn")));
      QVERIFY(skn.open(QIODevice::WriteOnly));
      // Both parts are checked: the @Window colour in the palette, and the style rule in the
      // application's style sheet.
      skn.write("@Window #203040\nQWidget#Panel5 { background: #203040; }\n");
    }
    const QString antes = qApp->styleSheet();
    {
      TDM& dm = f.start();
      dialogs::ScopedResponder r;
      auto w = mainWindow(dm);
      QCOMPARE(dm.sd1->skinLoaded(), aplicada);
      QCOMPARE(qApp->styleSheet().contains(QLatin1String("#203040")), aplicada);
      QCOMPARE(w->palette().color(QPalette::Window) == QColor(0x20, 0x30, 0x40), aplicada);
      QVERIFY(r.asked().isEmpty());
      // The window goes before the data module stops, and stopping it restores the style sheet
      // saved in antes.
      w.reset();
      f.stop();
    }
    // Switched off with its data module, the windows look as before.
    QCOMPARE(qApp->styleSheet(), antes);
  }

  void optionsWindowIsNewEachTime() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(1));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    QList<QPointer<QDialog>> abertas;
    // Each click asks the factory for a new dialog. The dialog rejects itself once its event loop
    // runs.
    w->setJanelaOpcoes([&abertas](QWidget* parent) {
      auto d = std::make_unique<QDialog>(parent);
      abertas << d.get();
      // Closed as the operator would, once it is up.
      QTimer::singleShot(0, d.get(), &QDialog::reject);
      return d;
    });
    QTest::mouseClick(w->BOpcoes, Qt::LeftButton);
    QTest::mouseClick(w->BOpcoes, Qt::LeftButton);
    QCOMPARE(abertas.size(), 2);
    // Both pointers are null, so neither dialog is kept once it closes.
    QVERIFY(abertas[0].isNull());
    QVERIFY(abertas[1].isNull());
  }

  void closingEndsTheApplication() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, test::botoes(2));
    TDM& dm = f.start();
    auto w = mainWindow(dm);
    w->close();
    // Closing sets Fechando but leaves the board's buttons in place.
    QVERIFY(w->Fechando);
    QCOMPARE(w->quadro()->Botoes.size(), 2);
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
