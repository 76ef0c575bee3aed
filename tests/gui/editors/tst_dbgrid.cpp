// The data grid over the real profile dataset: titles, row indicator,
// whole-row selection shown also without the focus, no editing in place,
// moving the dataset, Ctrl+Del with the standard question, and what becomes
// of a new row when the grid is left.

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Dialogs.h"

using namespace sono;
using fb::DatasetState;
using widgets::TDBGrid;

namespace {

// A window with the grid over the profiles, an edit of the profile name and
// a control that has nothing to do with the rows.
struct Janela {
  // Builds and shows the window, then waits until it is active so that focus changes, keys and
  // clicks in the tests reach the widgets; the grid takes the focus last, and leavingANewRow
  // checks that before moving the focus away.
  explicit Janela(TDM& dm) {
    auto* v = new QVBoxLayout(&w);
    grade = new TDBGrid(&w);
    // Each column gives a field, a title, a width in pixels and two alignments; showsTheRows reads
    // back the widths 200 and 66, and a centred title and centred cells for the second column.
    grade->setColumns({{"PBO_DESCRICAO", "Descrição", 200, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter},
                       {"PBO_TAMANHO", "Tamanho", 66, Qt::AlignCenter, Qt::AlignCenter}});
    grade->setDataSource(dm.DS_PerfilBotoes);
    nome = new widgets::TDBEdit(&w);
    // The edit shares the grid's data source, so giving it the focus does not take the operator
    // away from the rows; leavingANewRow relies on this to tell "its name field" apart from
    // "another control".
    nome->setDataSource(dm.DS_PerfilBotoes, "PBO_DESCRICAO");
    // This edit is bound to no data, so moving the focus to it counts as leaving the rows.
    outro = new QLineEdit(&w);
    v->addWidget(grade);
    v->addWidget(nome);
    v->addWidget(outro);
    w.resize(400, 300);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    grade->setFocus();
  }
  // Reads the display text from the grid's model rather than from the dataset, so the check sees
  // what the grid would draw.
  QString texto(int linha, int coluna) const { return grade->model()->index(linha, coluna).data().toString(); }
  // The vertical header carries the row indicator: kAtual on the current row while browsing, "I"
  // while editing, "*" on an appended row, and empty on every other row.
  QString indicador(int linha) const { return grade->model()->headerData(linha, Qt::Vertical).toString(); }
  // Centre of a cell in viewport coordinates, which is where mouse events must be sent.
  QPoint centro(int linha, int coluna) const {
    return grade->visualRect(grade->model()->index(linha, coluna)).center();
  }

  QWidget w;
  TDBGrid* grade;
  widgets::TDBEdit* nome;
  QLineEdit* outro;
};

// The current-row indicator while browsing, as a one-character string so it can be compared with
// the vertical header text.
const QString kAtual = QString(QChar(widgets::TDBGridModel::kIndicatorBrowse));

}  // namespace

class TestDBGrid : public QObject {
  Q_OBJECT
 private slots:
  void showsTheRows() {
    test::BoardFixture f;
    f.addProfile("Vinhetas", 120, {});
    f.addProfile("Efeitos", 100, {});
    TDM& dm = f.start();
    Janela j(dm);
    QAbstractItemModel* m = j.grade->model();
    // The two profiles added before the start give two rows.
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Descrição"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tamanho"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(j.grade->columnWidth(0), 200);
    QCOMPARE(j.grade->columnWidth(1), 66);
    QCOMPARE(j.texto(0, 0), QStringLiteral("Vinhetas"));
    QCOMPARE(j.texto(1, 1), QStringLiteral("100"));
    QCOMPARE(m->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(j.indicador(0), kAtual);
    QCOMPARE(j.indicador(1), QString());
    // Never edited in place.
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    // A double click on the second row must neither open an editor nor put the dataset into edit;
    // the dataset must stay in Browse.
    QTest::mouseDClick(j.grade->viewport(), Qt::LeftButton, {}, j.centro(1, 0));
    QCOMPARE(dm.Q_PerfilBotoes->state(), DatasetState::Browse);

    // The indicator tells an edit and a new row; the row shows what is typed.
    dm.Q_PerfilBotoes->edit();
    // The double click made the second row current, so that row's indicator turns to "I" and its
    // cell shows the typed value before anything is posted.
    dm.Q_PerfilBotoes->fieldByName("PBO_DESCRICAO").setString("Editada");
    QCOMPARE(j.indicador(1), QStringLiteral("I"));
    QCOMPARE(j.texto(1, 0), QStringLiteral("Editada"));
    dm.Q_PerfilBotoes->cancel();
    QCOMPARE(j.texto(1, 0), QStringLiteral("Efeitos"));
    // The append adds a third row at the end marked "*", and the row that was current loses its
    // indicator.
    dm.Q_PerfilBotoes->append();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(j.indicador(2), QStringLiteral("*"));
    QCOMPARE(j.indicador(1), QString());
    // Cancelling the append removes the new row again, taking the count from 3 back to 2.
    dm.Q_PerfilBotoes->cancel();
    QCOMPARE(m->rowCount(), 2);
    // Widths stay as rows come and go.
    QCOMPARE(j.grade->columnWidth(0), 200);
    // Closing the dataset empties the model to zero rows.
    dm.Q_PerfilBotoes->close();
    QCOMPARE(m->rowCount(), 0);
  }

  void selectionFollowsTheDatasetAndBack() {
    test::BoardFixture f;
    // Profile "Um" gets one button and "Dois" gets three, so the detail count shows which profile
    // is current: 3 after the click on "Dois", 1 after the move back up.
    f.addProfile("Um", 100, test::botoes(1));
    f.addProfile("Dois", 100, test::botoes(3));
    f.addProfile("Tres", 100, {});
    TDM& dm = f.start();
    Janela j(dm);
    // recNo counts from 1 and grid rows from 0, so record 3 is row 2.
    dm.Q_PerfilBotoes->setRecNo(3);
    QCOMPARE(j.grade->currentIndex().row(), 2);
    QVERIFY(j.grade->selectionModel()->isRowSelected(2, {}));
    QCOMPARE(j.indicador(2), kAtual);
    // A click moves the dataset, and its details with it.
    dm.Q_Sonopaine->open();
    QTest::mouseClick(j.grade->viewport(), Qt::LeftButton, {}, j.centro(1, 1));
    QCOMPARE(dm.Q_PerfilBotoes->recNo(), 2);
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 3);
    QVERIFY(j.grade->selectionModel()->isRowSelected(1, {}));
    // So do the arrow keys.
    QTest::keyClick(j.grade, Qt::Key_Up);
    QCOMPARE(dm.Q_PerfilBotoes->recNo(), 1);
    QCOMPARE(dm.Q_Sonopaine->recordCount(), 1);
    // A click below the rows changes nothing.
    QTest::mouseClick(j.grade->viewport(), Qt::LeftButton, {}, QPoint(20, j.grade->viewport()->height() - 3));
    QCOMPARE(dm.Q_PerfilBotoes->recNo(), 1);
    QVERIFY(j.grade->selectionModel()->isRowSelected(0, {}));
  }

  // The selected row is drawn in the focused colours also when the focus
  // is elsewhere.
  void selectionShownWithoutFocus() {
    test::BoardFixture f;
    f.addProfile("Um", 100, {});
    f.addProfile("Dois", 100, {});
    TDM& dm = f.start();
    Janela j(dm);
    // Moving the focus away makes the grid paint in its inactive state.
    j.outro->setFocus();
    QVERIFY(!j.grade->hasFocus());
    QPalette p = j.grade->palette();
    // The active and inactive highlights get clearly different colours, so the sampled pixel shows
    // which colour group painted the row.
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(200, 10, 10));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 200, 10));
    j.grade->setPalette(p);
    // grab() paints the viewport into a pixmap, which is then sampled as an image.
    const QImage imagem = j.grade->viewport()->grab().toImage();
    const QRect linha = j.grade->visualRect(j.grade->model()->index(0, 0));
    // The sample is taken 3 pixels inside the right edge of row 0's first cell at mid-height, away
    // from the border and the text; it must be the active colour even though the grid has no
    // focus.
    QCOMPARE(imagem.pixelColor(linha.right() - 3, linha.center().y()), QColor(200, 10, 10));
  }

  void ctrlDel_data() {
    QTest::addColumn<bool>("pergunta");  // the grid asks first
    QTest::addColumn<int>("resposta");
    QTest::addColumn<bool>("excluido");
    // Each row gives whether the grid asks first, the answer the responder returns, and whether
    // the record is deleted.
    QTest::newRow("OK") << true << int(dialogs::Ok) << true;
    QTest::newRow("Cancel") << true << int(dialogs::Cancel) << false;
    // NoButton stands for the question closed without a choice, and it must act like Cancel.
    QTest::newRow("closed with no answer") << true << int(dialogs::NoButton) << false;
    // With the question switched off, the answer is never used and the record goes at once.
    QTest::newRow("question switched off") << false << int(dialogs::NoButton) << true;
  }
  void ctrlDel() {
    QFETCH(bool, pergunta);
    QFETCH(int, resposta);
    QFETCH(bool, excluido);
    test::BoardFixture f;
    f.addProfile("Um", 100, test::botoes(2));
    // addProfile returns the new profile's code, used below to count that profile's buttons in
    // TB_SONOPAINE.
    const int dois = f.addProfile("Dois", 100, test::botoes(2));
    TDM& dm = f.start();
    Janela j(dm);
    j.grade->setConfirmDelete(pergunta);
    // Record 2, "Dois", is the one Ctrl+Del acts on.
    dm.Q_PerfilBotoes->setRecNo(2);
    // The spy counts recordDeleted emissions; the signal may come only when a deletion actually
    // happens.
    QSignalSpy apagado(j.grade, &TDBGrid::recordDeleted);
    // Every dialog request gets the row's button as its answer and is recorded for the checks
    // below, so no real dialog stops the test.
    dialogs::ScopedResponder r([resposta](const dialogs::Request&) { return dialogs::Answer{resposta, {}, -1}; });
    QTest::keyClick(j.grade, Qt::Key_Delete, Qt::ControlModifier);
    if (pergunta) {
      QCOMPARE(r.asked().size(), 1);
      QCOMPARE(r.asked()[0].text, QStringLiteral("Delete record?"));
      QCOMPARE(r.asked()[0].caption, QStringLiteral("Confirm"));
      QCOMPARE(r.asked()[0].kind, dialogs::Kind::Confirmation);
      QCOMPARE(r.asked()[0].buttons, dialogs::Ok | dialogs::Cancel);
    } else {
      QVERIFY(r.asked().isEmpty());
    }
    QCOMPARE(apagado.size(), excluido ? 1 : 0);
    QCOMPARE(j.grade->model()->rowCount(), excluido ? 1 : 2);
    // A separate connection to the database file counts the rows, so the check sees what was
    // committed and not the rows cached by the grid.
    test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
    QCOMPARE(peer.scalar("SELECT COUNT(*) FROM TB_PERFILBOTOES").toInteger(), excluido ? 1 : 2);
    // The profile's buttons go with it.
    QCOMPARE(
        peer.scalar("SELECT COUNT(*) FROM TB_SONOPAINE WHERE PBO_CODIGO = " + QByteArray::number(dois)).toInteger(),
        excluido ? 0 : 2);
  }

  // With no rows, neither Ctrl+Del nor a plain Delete may ask anything or change the record count
  // of zero.
  void ctrlDelOnNothing() {
    test::BoardFixture f;
    TDM& dm = f.start();
    Janela j(dm);
    dialogs::ScopedResponder r;
    QTest::keyClick(j.grade, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(j.grade, Qt::Key_Delete);
    QVERIFY(r.asked().isEmpty());
    QCOMPARE(dm.Q_PerfilBotoes->recordCount(), 0);
  }

  void leavingANewRow_data() {
    QTest::addColumn<bool>("digitado");    // a name was typed into the new row
    QTest::addColumn<QString>("destino");  // where the operator goes
    QTest::addColumn<int>("estado");       // the dataset's state afterwards
    QTest::addColumn<int>("linhas");       // profiles in the database afterwards
    QTest::addColumn<int>("atual");        // the current row afterwards (1-based)
    // Untouched and left for an unrelated control, the new row is dropped; the second of the two
    // stored profiles becomes current again.
    QTest::newRow("untouched, to another control: dropped") << false << "outro" << int(DatasetState::Browse) << 2 << 2;
    // The name edit shares the data source, so focusing it keeps the insert going: the state stays
    // Insert, recNo is 3 and nothing is stored yet.
    QTest::newRow("untouched, to its name field: kept") << false << "nome" << int(DatasetState::Insert) << 2 << 3;
    // Once a name is typed, leaving for an unrelated control keeps the insert open and unposted.
    QTest::newRow("typed, to another control: kept") << true << "outro" << int(DatasetState::Insert) << 2 << 3;
    // Clicking another row leaves the new row: untouched, it is dropped and record 1 becomes
    // current; typed, it is posted, giving 3 profiles.
    QTest::newRow("untouched, to another row: dropped") << false << "linha" << int(DatasetState::Browse) << 2 << 1;
    QTest::newRow("typed, to another row: saved") << true << "linha" << int(DatasetState::Browse) << 3 << 1;
  }
  void leavingANewRow() {
    QFETCH(bool, digitado);
    QFETCH(QString, destino);
    QFETCH(int, estado);
    QFETCH(int, linhas);
    QFETCH(int, atual);
    test::BoardFixture f;
    f.addProfile("Um", 100, {});
    f.addProfile("Dois", 100, {});
    TDM& dm = f.start();
    Janela j(dm);
    // A responder with no answer catches any dialog; the final check requires that none was asked
    // in any case.
    dialogs::ScopedResponder r;
    dm.Q_PerfilBotoes->append();
    if (digitado) dm.Q_PerfilBotoes->fieldByName("PBO_DESCRICAO").setString("Novo");
    QVERIFY(j.grade->hasFocus());
    if (destino == "outro") j.outro->setFocus(Qt::TabFocusReason);
    if (destino == "nome") j.nome->setFocus(Qt::TabFocusReason);
    // The click lands in row 0's first cell, away from the new row at index 2.
    if (destino == "linha") QTest::mouseClick(j.grade->viewport(), Qt::LeftButton, {}, j.centro(0, 0));
    QCOMPARE(int(dm.Q_PerfilBotoes->state()), estado);
    QCOMPARE(dm.Q_PerfilBotoes->recNo(), atual);
    QCOMPARE(
        test::Peer(f.databasePath(), test::kEmbeddedOnly).scalar("SELECT COUNT(*) FROM TB_PERFILBOTOES").toInteger(),
        linhas);
    QVERIFY(r.asked().isEmpty());
  }
};

QTEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
