// The profile editor over a real database and the real main window: the
// delete question and Ctrl+Del, the buttons' enabling, the grid moving the
// current profile, saving a new profile, the board following a save, a
// delete and the window's closing, a change pending at closing, and the
// database going away while the window is open.

#include <QProcess>
#include <QTimer>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "editors/U_PerfilBotao.h"
#include "i18n/LcUnit.h"
#include "platform/widgets/Dialogs.h"

// Drives the button-profile editor over a fixture database and the real main window, and checks
// each behavior through the widgets, the recorded dialog questions and row counts read from a
// separate connection. Each test fills a BoardFixture with profiles and wraps it in a Bancada,
// which starts the data module and shows the window. The test then opens the editor with abrir().
// A ScopedResponder is installed before the action that asks a question; it answers that question
// and records its text, caption, kind and buttons for checking. The rebuild callback counts board
// rebuilds in montagens, so a test can tell whether the board was rebuilt. The metatype
// declaration lets FbValue be used as a data-driven column.
Q_DECLARE_METATYPE(sono::fb::FbValue)

using namespace sono;
using fb::DatasetState;

namespace {

// The exact delete-question text, including the two carriage returns between its sentences; layout
// and deleteQuestion compare against it, so any change to the editor's wording must be made here
// too.
const QString kPergunta = QString::fromUtf8(
    "Todos os botões pertencentes a este perfil serão excluidos!\r\rDeseja realmente excluir este Perfil?");

// The main window as the program makes it, shown, and the profile editor
// over it, made as the top bar's factory makes it but shown without
// blocking, so a test can drive it.
struct Bancada {
  // dm is a reference, so whatever f.start() returns must outlive this Bancada; each test declares
  // the fixture before the Bancada, and locals are destroyed in reverse order.
  explicit Bancada(test::BoardFixture& f) : dm(f.start()) {
    w = app::criarJanelaPrincipal(dm, dm.folder());
    w->resize(1200, 700);
    w->show();
    // Lets the show and layout events run before a test clicks or measures anything.
    QCoreApplication::processEvents();
  }
  // Only hides the editor. Members are destroyed in reverse declaration order, so the editor,
  // declared after w, is deleted first and leaves its parent's children before the window goes.
  ~Bancada() {
    if (editor) editor->hide();
  }
  // Each call builds a fresh editor as a child of the window, and replacing the editor deletes any
  // earlier one. Its rebuild callback counts in montagens, then rebuilds the board's buttons.
  // show() does not block, unlike the top bar's modal opening, so the test can keep acting on it.
  TFrmPerfilBotao& abrir() {
    editor = std::make_unique<TFrmPerfilBotao>(
        dm,
        [this] {
          ++montagens;
          w->quadro()->MontarBotoes();
        },
        w.get());
    editor->show();
    return *editor;
  }
  int botoesNoQuadro() const { return int(w->quadro()->Botoes.size()); }
  // Reads the current row of the profiles dataset, which the grid tests treat as the program's
  // current profile.
  QString perfilAtual() const { return dm.Q_PerfilBotoes->fieldByName("PBO_DESCRICAO").asString(); }
  // Clicks the centre of row i's first cell in the grid viewport; the tests expect this to make
  // that row the dataset's current row.
  void linha(int i) {
    QTest::mouseClick(editor->DBGrid1->viewport(), Qt::LeftButton, {},
                      editor->DBGrid1->visualRect(editor->DBGrid1->model()->index(i, 0)).center());
  }

  TDM& dm;
  std::unique_ptr<TFrmSonopaine> w;
  std::unique_ptr<TFrmPerfilBotao> editor;
  int montagens = 0;
};

// Answers every question with the given button; the Answer's other fields are left empty and -1.
dialogs::Responder responder(int resposta) {
  return [resposta](const dialogs::Request&) { return dialogs::Answer{resposta, {}, -1}; };
}

// Reads through a separate test::Peer connection on the fixture's database file, not through the
// program's datasets.
qint64 contar(test::BoardFixture& f, const QByteArray& sql) {
  return test::Peer(f.databasePath(), test::kEmbeddedOnly).scalar(sql).toInteger();
}

}  // namespace

class TestProfileEditor : public QObject {
  Q_OBJECT
 private slots:
  // The fixture's one profile has size 120, so it is the current row and both the edit and the
  // non-editable list of seven sizes show it.
  void layout() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    QCOMPARE(e.windowTitle(), QString::fromUtf8("Perfil de Botões"));
    QCOMPARE(e.size(), QSize(396, 255));
    QCOMPARE(e.Panel2->height(), 33);
    QStringList textos, dicas;
    for (QAbstractButton* x : {static_cast<QAbstractButton*>(e.SBNovo), static_cast<QAbstractButton*>(e.SBSalvar),
                               static_cast<QAbstractButton*>(e.SBCancelar), static_cast<QAbstractButton*>(e.SBExcluir),
                               static_cast<QAbstractButton*>(e.SBSair)}) {
      textos << x->text();
      dicas << x->toolTip();
    }
    QCOMPARE(textos, (QStringList{"&Novo", "&Gravar", "&Cancelar", "&Excluir", "Fechar"}));
    QCOMPARE(dicas, (QStringList{"Insere", "Salva", "Cancela", "Exclui", ""}));
    QStringList tamanhos;
    for (int i = 0; i < e.DBComboBox1->count(); ++i) tamanhos << e.DBComboBox1->itemText(i);
    QCOMPARE(tamanhos, (QStringList{"80", "100", "120", "140", "160", "180", "200"}));
    QVERIFY(!e.DBComboBox1->isEditable());
    QCOMPARE(e.DBGrid1->columnWidth(0), 258);
    QCOMPARE(e.DBGrid1->columnWidth(1), 66);
    QCOMPARE(e.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Descrição"));
    QCOMPARE(e.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tamanho"));
    QCOMPARE(e.DBEdit1->text(), QStringLiteral("Vinhetas"));
    QCOMPARE(e.DBComboBox1->currentText(), QStringLiteral("120"));
    QCOMPARE(e.lblConfirmacao->text(), QString::fromUtf8("Confirmação"));
    for (QLabel* l : {e.lblConfirmacao, e.lblDesejaRealmenteExcluirEstePerfil,
                      e.lblTodosBotoesPertencentesEstePerfilSeraoExcluidos, e.lblDesejaGravarAsAlteracoesDestePerfil})
      QVERIFY(!l->isVisible());
    QCOMPARE(e.perguntaExclusao(), kPergunta);
  }

  // "Editar Perfil" opens the editor, modally, a new one each time.
  void opensFromTheTopBar() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    Bancada b(f);
    QVERIFY(b.w->BEditarPerfil->isEnabled());
    QList<QPointer<TFrmPerfilBotao>> abertos;
    for (int i = 0; i < 2; ++i) {
      // The timer fires once the modal editor's event loop has started inside the click. It
      // records the active modal widget and closes it; both QPointers being null afterward shows
      // each editor was deleted on closing.
      QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<TFrmPerfilBotao*>(QApplication::activeModalWidget());
        abertos << e;
        if (e) e->SBSair->click();
      });
      QTest::mouseClick(b.w->BEditarPerfil, Qt::LeftButton);
    }
    QCOMPARE(abertos.size(), 2);
    QVERIFY(abertos[0].isNull() && abertos[1].isNull());
  }

  // Two profiles with 2 and 3 buttons give 5 buttons. Yes on row 0 leaves 1 profile and 3 buttons,
  // and the board, which showed row 0, is rebuilt once with the 3 remaining. Yes on row 1 leaves 2
  // buttons and the board alone.
  void deleteQuestion_data() {
    QTest::addColumn<int>("resposta");
    QTest::addColumn<int>("linha");  // the profile deleted: 0 is on the board
    QTest::addColumn<int>("perfis");
    QTest::addColumn<int>("botoes");    // buttons left in the database
    QTest::addColumn<int>("noQuadro");  // buttons on the board afterwards
    QTest::addColumn<int>("montagens");
    QTest::newRow("No: nothing deleted") << int(dialogs::No) << 0 << 2 << 5 << 2 << 0;
    // NoButton is the question closed without an answer; like No, it must delete nothing.
    QTest::newRow("closed: nothing deleted") << int(dialogs::NoButton) << 0 << 2 << 5 << 2 << 0;
    QTest::newRow("Yes, the board's profile: rebuilt") << int(dialogs::Yes) << 0 << 1 << 3 << 3 << 1;
    QTest::newRow("Yes, another profile: board left alone") << int(dialogs::Yes) << 1 << 1 << 2 << 2 << 0;
  }
  void deleteQuestion() {
    QFETCH(int, resposta);
    QFETCH(int, linha);
    QFETCH(int, perfis);
    QFETCH(int, botoes);
    QFETCH(int, noQuadro);
    QFETCH(int, montagens);
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    f.addProfile("Efeitos", 100, test::botoes(3));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r(responder(resposta));
    // Picking row 1 makes Efeitos current, but the board keeps its 2 buttons until a rebuild, as
    // the next check confirms.
    b.linha(linha);
    QCOMPARE(b.botoesNoQuadro(), 2);
    e.SBExcluir->click();
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].text, kPergunta);
    QCOMPARE(r.asked()[0].caption, QString::fromUtf8("Confirmação"));
    QCOMPARE(r.asked()[0].kind, dialogs::Kind::Confirmation);
    QCOMPARE(r.asked()[0].buttons, dialogs::Yes | dialogs::No);
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_PERFILBOTOES"), perfis);
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_SONOPAINE"), botoes);
    QCOMPARE(b.montagens, montagens);
    QCOMPARE(b.botoesNoQuadro(), noQuadro);
    QCOMPARE(b.w->CBPerfil->count(), perfis);
  }

  // The grid asks its own standard question, not the window's.
  void ctrlDelInTheGrid() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    f.addProfile("Efeitos", 100, test::botoes(3));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r(responder(dialogs::Ok));
    // No row was clicked, so Ctrl+Del answered with Ok deletes the board's own profile.
    QTest::keyClick(e.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(r.texts(), QStringList{"Delete record?"});
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_PERFILBOTOES"), 1);
    // The board's profile went: the board now shows the one left.
    QCOMPARE(b.perfilAtual(), QStringLiteral("Efeitos"));
    QCOMPARE(b.botoesNoQuadro(), 3);
  }

  // Deleting the only profile also removes its 4 buttons. Excluir is then disabled because nothing
  // is left to delete, while Novo stays enabled for a new profile.
  void deletingTheLastProfile() {
    test::BoardFixture f;
    f.addProfile("Único", 120, test::botoes(4));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r(responder(dialogs::Yes));
    e.SBExcluir->click();
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_PERFILBOTOES"), 0);
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_SONOPAINE"), 0);
    QCOMPARE(b.botoesNoQuadro(), 0);
    QCOMPARE(b.w->CBPerfil->count(), 0);
    QVERIFY(!e.SBExcluir->isEnabled());
    QVERIFY(e.SBNovo->isEnabled());
    QCOMPARE(e.DBEdit1->text(), QString());
    // Closing with no profile left must ask nothing more: the one recorded question is still the
    // delete question.
    e.SBSair->click();
    QVERIFY(!e.isVisible());
    QCOMPARE(r.asked().size(), 1);
  }

  // Each row gives the state reached and the expected enabled flags of Novo, Gravar, Cancelar and
  // Excluir; Fechar is checked enabled in every row.
  void enabling_data() {
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QList<bool>>("habilitados");  // Novo, Gravar, Cancelar, Excluir
    QTest::newRow("browsing") << "rows" << QList<bool>{true, false, false, true};
    QTest::newRow("editing") << "editing" << QList<bool>{false, true, true, false};
    QTest::newRow("new row") << "new" << QList<bool>{false, true, true, false};
    QTest::newRow("no profiles") << "empty" << QList<bool>{true, false, false, false};
    QTest::newRow("no database") << "closed" << QList<bool>{false, false, false, false};
  }
  void enabling() {
    QFETCH(QString, estado);
    QFETCH(QList<bool>, habilitados);
    test::BoardFixture f;
    if (estado != "empty") f.addProfile("Vinhetas", 120, {});
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    // Typing one character into the bound edit is how the editing state is reached.
    if (estado == "editing") QTest::keyClicks(e.DBEdit1, "x");
    if (estado == "new") e.SBNovo->click();
    // Closing the profiles dataset under the open editor is the closed state, in which all four
    // buttons are expected disabled.
    if (estado == "closed") b.dm.Q_PerfilBotoes->close();
    QCOMPARE((QList<bool>{e.SBNovo->isEnabled(), e.SBSalvar->isEnabled(), e.SBCancelar->isEnabled(),
                          e.SBExcluir->isEnabled()}),
             habilitados);
    QVERIFY(e.SBSair->isEnabled());
  }

  // The row picked in the grid is the program's current profile at once;
  // the board follows it when the window closes.
  void gridSelectionMovesTheBoardProfile() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    f.addProfile("Efeitos", 100, test::botoes(5));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    // Installed only to record questions; the end of the test expects none.
    dialogs::ScopedResponder r;
    b.linha(1);
    QCOMPARE(b.perfilAtual(), QStringLiteral("Efeitos"));
    QCOMPARE(b.w->CBPerfil->currentText(), QStringLiteral("Efeitos"));
    QCOMPARE(b.dm.Q_Sonopaine->recordCount(), 5);
    QCOMPARE(e.DBEdit1->text(), QStringLiteral("Efeitos"));
    QCOMPARE(e.DBComboBox1->currentText(), QStringLiteral("100"));
    QCOMPARE(b.montagens, 0);
    e.SBSair->click();
    // Moving the row changes the dataset at once, but the board is rebuilt only when the editor
    // closes: montagens goes from 0 to 1 and the board then holds Efeitos' 5 buttons.
    QCOMPARE(b.montagens, 1);
    QCOMPARE(b.botoesNoQuadro(), 5);
    QVERIFY(r.asked().isEmpty());
  }

  // Closing on the profile the board shows leaves the board (and what it
  // plays) alone.
  void closingOnTheSameProfileBuildsNothing() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    f.addProfile("Efeitos", 100, test::botoes(5));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    // The guarded pointer becomes null if a rebuild deletes the board's buttons. It is still set
    // after moving to row 1 and back to row 0, which shows nothing was rebuilt.
    QPointer<widgets::TRSpeedButton> botao = b.w->quadro()->Botoes[0];
    b.linha(1);
    b.linha(0);
    e.SBSair->click();
    QCOMPARE(b.montagens, 0);
    QVERIFY(!botao.isNull());
  }

  // Index 4 of the list 80, 100, ..., 200 is 160; with no pick, the size column is saved as null.
  void newProfile_data() {
    QTest::addColumn<int>("tamanho");  // index picked in the size list; -1: none
    QTest::addColumn<fb::FbValue>("gravado");
    QTest::newRow("size 160") << 4 << fb::FbValue(160);
    QTest::newRow("no size: stays null") << -1 << fb::FbValue();
  }
  void newProfile() {
    QFETCH(int, tamanho);
    QFETCH(fb::FbValue, gravado);
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r;
    e.SBNovo->click();
    QCOMPARE(e.focusWidget(), e.DBEdit1);
    QCOMPARE(e.DBEdit1->text(), QString());
    QCOMPARE(e.DBComboBox1->currentIndex(), -1);
    QTest::keyClicks(e.DBEdit1, "Tarde esportiva");
    // Emitting activated directly stands in for the user's pick in the list.
    if (tamanho >= 0) emit e.DBComboBox1->activated(tamanho);
    e.SBSalvar->click();
    QVERIFY(r.asked().isEmpty());
    QCOMPARE(b.dm.Q_PerfilBotoes->state(), DatasetState::Browse);
    test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
    const auto linhas = peer.rows("SELECT PBO_TAMANHO FROM TB_PERFILBOTOES WHERE PBO_DESCRICAO = 'Tarde esportiva'");
    QCOMPARE(linhas.size(), 1);
    QCOMPARE(linhas[0].value(0), gravado);
    // The board is rebuilt for the profile now current: the new one.
    QCOMPARE(b.montagens, 1);
    // The new profile has no buttons, so the rebuild leaves 0 on the board, and the profile list
    // grows from 1 to 2.
    QCOMPARE(b.botoesNoQuadro(), 0);
    QCOMPARE(b.w->CBPerfil->currentText(), QStringLiteral("Tarde esportiva"));
    QCOMPARE(b.w->CBPerfil->count(), 2);
    e.SBSair->click();
    // Closing after the save rebuilds nothing more: the count stays at 1 because the board already
    // shows the new current profile.
    QCOMPARE(b.montagens, 1);
  }

  void nameOfMoreThan45Characters() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, {});
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r;
    e.SBNovo->click();
    // The edit is expected to take only 45 characters, so the 46th, 'b', is dropped and the stored
    // description is 45 long.
    const QString nome46 = QString(45, QChar('a')) + QChar('b');
    QTest::keyClicks(e.DBEdit1, nome46);
    QCOMPARE(e.DBEdit1->text(), QString(45, QChar('a')));
    e.SBSalvar->click();
    QVERIFY(r.asked().isEmpty());
    QCOMPARE(test::Peer(f.databasePath(), test::kEmbeddedOnly)
                 .scalar("SELECT MAX(CHAR_LENGTH(PBO_DESCRICAO)) FROM TB_PERFILBOTOES")
                 .toInteger(),
             45);
  }

  // "untouched new" is a new row with nothing typed, which closes without a question. Cancel keeps
  // the window open and leaves the dataset out of browse state.
  void pendingChangeAtClosing_data() {
    QTest::addColumn<QString>("mudanca");  // "edit", "new" (typed) or "untouched new"
    QTest::addColumn<int>("resposta");     // to the question; NoButton: none expected
    QTest::addColumn<bool>("fechou");
    QTest::addColumn<QString>("gravado");  // the first profile's name in the database afterwards
    QTest::addColumn<int>("perfis");
    QTest::newRow("edit, Yes: saved") << "edit" << int(dialogs::Yes) << true << "Vinhetas 2" << 1;
    QTest::newRow("edit, No: dropped") << "edit" << int(dialogs::No) << true << "Vinhetas" << 1;
    QTest::newRow("edit, Cancel: kept, window open") << "edit" << int(dialogs::Cancel) << false << "Vinhetas" << 1;
    QTest::newRow("new, Yes: saved") << "new" << int(dialogs::Yes) << true << "Vinhetas" << 2;
    QTest::newRow("new, No: dropped") << "new" << int(dialogs::No) << true << "Vinhetas" << 1;
    QTest::newRow("untouched new: dropped unasked")
        << "untouched new" << int(dialogs::NoButton) << true << "Vinhetas" << 1;
  }
  void pendingChangeAtClosing() {
    QFETCH(QString, mudanca);
    QFETCH(int, resposta);
    QFETCH(bool, fechou);
    QFETCH(QString, gravado);
    QFETCH(int, perfis);
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    Bancada b(f);
    TFrmPerfilBotao& e = b.abrir();
    dialogs::ScopedResponder r(responder(resposta));
    if (mudanca == "edit") {
      // Moves the cursor to the end so that " 2" is appended, giving "Vinhetas 2".
      e.DBEdit1->end(false);
      QTest::keyClicks(e.DBEdit1, " 2");
    } else {
      e.SBNovo->click();
      if (mudanca == "new") QTest::keyClicks(e.DBEdit1, "Nova");
    }
    // close() goes through the editor's close handling, which is where the save question is asked.
    e.close();
    if (resposta == dialogs::NoButton) {
      QVERIFY(r.asked().isEmpty());
    } else {
      QCOMPARE(r.asked().size(), 1);
      QCOMPARE(r.asked()[0].text, QString::fromUtf8("Deseja gravar as alterações deste perfil?"));
      QCOMPARE(r.asked()[0].caption, QString::fromUtf8("Confirmação"));
      QCOMPARE(r.asked()[0].buttons, dialogs::Yes | dialogs::No | dialogs::Cancel);
    }
    QCOMPARE(e.isVisible(), !fechou);
    QCOMPARE(b.dm.Q_PerfilBotoes->state() == DatasetState::Browse, fechou);
    QCOMPARE(contar(f, "SELECT COUNT(*) FROM TB_PERFILBOTOES"), perfis);
    const QList<fb::FbRow> linhas = test::Peer(f.databasePath(), test::kEmbeddedOnly)
                                        .rows("SELECT PBO_DESCRICAO FROM TB_PERFILBOTOES ORDER BY PBO_CODIGO");
    // The first profile by code is the fixture's; its name shows whether the edit was saved. Its
    // bytes are read as Latin-1.
    QCOMPARE(QString::fromLatin1(linhas[0].value(0).toBytes()), gravado);
    if (fechou) {
      // The board and the profile list agree with the current profile.
      QCOMPARE(b.w->CBPerfil->count(), perfis);
      QCOMPARE(b.w->CBPerfil->currentText(), b.perfilAtual());
      // Only the fixture's profile has buttons (2). After "edit, Yes" the current name is
      // "Vinhetas 2", so it still counts 2; a saved new profile has 0.
      QCOMPARE(b.botoesNoQuadro(), b.perfilAtual().startsWith("Vinhetas") ? 2 : 0);
    } else {
      // What was typed is still there to be saved.
      QCOMPARE(e.DBEdit1->text(), QStringLiteral("Vinhetas 2"));
      QVERIFY(e.SBSalvar->isEnabled());
    }
  }

  // The window is translated each time it is shown; the delete question
  // comes in the current language.
  void translated() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, {});
    Bancada b(f);
    // The language file is in the build directory named by SONO_BUILD_DIR, and a return of 1 is
    // expected for a loaded language. The checks that follow expect English texts.
    const QString lcf = qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf");
    QCOMPARE(i18n::LcSetLanguage(lcf, 1033), 1);
    // The editor is opened only after the language is set, because it is translated when shown.
    TFrmPerfilBotao& e = b.abrir();
    QCOMPARE(e.windowTitle(), QStringLiteral("Button Profiles"));
    QCOMPARE(e.SBNovo->text(), QStringLiteral("&New"));
    QCOMPARE(e.SBExcluir->toolTip(), QStringLiteral("Deletes"));
    QCOMPARE(e.Label2->text(), QStringLiteral("Size:"));
    QCOMPARE(e.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Description"));
    QCOMPARE(e.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    // The column width is the same as in the untranslated layout.
    QCOMPARE(e.DBGrid1->columnWidth(0), 258);
    dialogs::ScopedResponder r(responder(dialogs::No));
    e.SBExcluir->click();
    QCOMPARE(r.asked()[0].caption, QStringLiteral("Confirmation"));
    QCOMPARE(r.asked()[0].text, QStringLiteral("All the buttons of this profile will be deleted!\r\rDo you really want "
                                               "to delete this profile?"));
    // Releases the language loaded above.
    i18n::LcReleaseLanguage();
  }

  // The database goes offline under the open window (forced shutdown on
  // the server): the save is refused with the database's own message,
  // nothing crashes, and the typed change is not dropped unasked.
  void databaseGoneWhileOpen() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, test::botoes(2));
    // The database is reached through a server name, and CAMINHO in the ini points the program at
    // it. This lets the server shut the database down while the program holds a connection.
    const QString servidor = test::serverName(f.databasePath());
    f.folder.writeIni("[BANCO]\r\nCAMINHO=" + servidor.toLocal8Bit() + "\r\n");
    Bancada b(f);
    QVERIFY(b.dm.DB_Audio->connected());
    TFrmPerfilBotao& e = b.abrir();
    // Runs the gfix tool on the server path in the given mode and returns its exit code; 0 means
    // success.
    const auto gfix = [&](const QStringList& modo) {
      return QProcess::execute(QStringLiteral("gfix"), modo + QStringList{"-user", "SYSDBA", "-password",
                                                                          QStringLiteral("bluefinch"), servidor});
    };
    // Forces a full shutdown with no wait, which cuts the program's open connection.
    QCOMPARE(gfix({"-shut", "full", "-force", "0"}), 0);
    dialogs::ScopedResponder r(responder(dialogs::No));
    e.DBEdit1->end(false);
    QTest::keyClicks(e.DBEdit1, " 2");
    QPointer<widgets::TRSpeedButton> botao = b.w->quadro()->Botoes[0];
    // The save fails. Exactly one error dialog is recorded, the editor stays open, the board is
    // not rebuilt and the typed text is kept.
    e.SBSalvar->click();
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].kind, dialogs::Kind::Error);
    QVERIFY(e.isVisible());
    // The board that works is not torn down for a rebuild that cannot be
    // read.
    QVERIFY(!botao.isNull());
    QCOMPARE(b.montagens, 0);
    QCOMPARE(e.DBEdit1->text(), QStringLiteral("Vinhetas 2"));
    // Closing asks about the change the database did not take.
    r.clear();
    e.close();
    QVERIFY(r.texts().contains(QString::fromUtf8("Deseja gravar as alterações deste perfil?")));
    QVERIFY(!e.isVisible());
    // Brings the database back online; a nonzero exit code fails the test.
    QCOMPARE(gfix({"-online"}), 0);
  }
};

// Creates the QApplication the widgets need and runs every private slot, with each _data slot
// feeding rows to the test of the same name.
QTEST_MAIN(TestProfileEditor)
#include "tst_profileeditor.moc"
