// The data-aware controls over a real database: the buttons' click order,
// error flag and enabling, the edit, check box and list writing into the
// row, and the hotkey edit's rules.

#include <QtTest>

#include "../board/BoardFixture.h"
#include "platform/firebird/FbError.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/DBButton.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/HotKeyEdit.h"
#include "platform/widgets/SilentAbort.h"

using namespace sono;
using widgets::TDBAction;
using widgets::TDBBitBtn;

class TestDBWidgets : public QObject {
  Q_OBJECT
 private slots:
  void clickOrder_data() {
    QTest::addColumn<QString>("antes");     // what the before-action handler does
    QTest::addColumn<bool>("limpaErro");    // the after-action handler clears the flag
    QTest::addColumn<QString>("ordem");     // the handlers and the action, as run
    QTest::addColumn<bool>("inserindo");    // the append took place
    QTest::addColumn<QString>("mensagem");  // what the operator is told
    // ordem lists the events in the order they were recorded: onClick, then beforeAction, then the
    // dataset's afterInsert if the append runs, then afterAction with its error flag written as 0
    // or 1.
    QTest::newRow("plain") << "" << false << "click before append after(0)" << true << "";
    // Setting the done flag in beforeAction makes the button skip its own append, while
    // afterAction still runs with no error.
    QTest::newRow("done flag skips the action") << "feito" << false << "click before after(0)" << false << "";
    // EAbort thrown from beforeAction reaches afterAction as an error (flag 1) but shows no
    // message.
    QTest::newRow("silent abort") << "abort" << false << "click before after(1)" << false << "";
    // Any other exception also reaches afterAction with the flag set, and its text is shown to the
    // operator unless afterAction clears the flag, as the next row does.
    QTest::newRow("error goes on after the handler") << "erro" << false << "click before after(1)" << false << "falhou";
    QTest::newRow("handler clears the flag") << "erro" << true << "click before after(1)" << false << "";
  }
  void clickOrder() {
    QFETCH(QString, antes);
    QFETCH(bool, limpaErro);
    QFETCH(QString, ordem);
    QFETCH(bool, inserindo);
    QFETCH(QString, mensagem);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    TDM& dm = f.start();
    // The button is built for the Append action; its data-aware part, reached through db(), holds
    // the data source and the three handlers.
    TDBBitBtn b(TDBAction::Append);
    b.db().setDataSource(dm.DS_PerfilBotoes);
    QStringList feitos;
    b.db().onClick = [&] { feitos << "click"; };
    b.db().beforeAction = [&](bool& feito) {
      feitos << "before";
      if (antes == "feito") feito = true;
      if (antes == "abort") throw EAbort();
      if (antes == "erro") throw fb::FbError(QStringLiteral("falhou"));
    };
    // afterInsert fires only when the append really takes place, so "append" in the list proves
    // that it ran.
    dm.Q_PerfilBotoes->afterInsert = [&](fb::FbDataset&) { feitos << "append"; };
    b.db().afterAction = [&](bool& erro) {
      feitos << QStringLiteral("after(%1)").arg(int(erro));
      if (limpaErro) erro = false;
    };
    // Catches any message so the test does not block; texts() returns what was shown, joined here
    // with "|".
    dialogs::ScopedResponder r;
    QVERIFY(b.isEnabled());
    b.click();
    QCOMPARE(feitos.join(' '), ordem);
    QCOMPARE(dm.Q_PerfilBotoes->state() == fb::DatasetState::Insert, inserindo);
    QCOMPARE(r.texts().join('|'), mensagem);
  }

  void enabling_data() {
    QTest::addColumn<int>("acao");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("habilitado");
    const QList<QPair<TDBAction, QString>> acoes{{TDBAction::Append, QStringLiteral("append")},
                                                 {TDBAction::Post, QStringLiteral("post")},
                                                 {TDBAction::Cancel, QStringLiteral("cancel")},
                                                 {TDBAction::Delete, QStringLiteral("delete")}};
    // closed, browsing an empty list, browsing rows, editing
    const QMap<TDBAction, QList<bool>> esperado{{TDBAction::Append, {false, true, true, false}},
                                                {TDBAction::Post, {false, false, false, true}},
                                                {TDBAction::Cancel, {false, false, false, true}},
                                                {TDBAction::Delete, {false, false, true, false}}};
    // The states in the same order as each expected list: closed, open with no rows, open with
    // rows, and in edit.
    const QStringList estados{"closed", "empty", "rows", "editing"};
    // One data row per action and state, named like "post editing", 4 by 4 for 16 rows.
    for (const auto& par : acoes)
      for (int i = 0; i < estados.size(); ++i)
        QTest::addRow("%s %s", qPrintable(par.second), qPrintable(estados[i]))
            << int(par.first) << estados[i] << esperado[par.first][i];
  }
  void enabling() {
    QFETCH(int, acao);
    QFETCH(QString, estado);
    QFETCH(bool, habilitado);
    test::BoardFixture f;
    // Only the "empty" state starts with no profile; every other state has one row.
    if (estado != "empty") f.addProfile("Perfil", 100, {});
    TDM& dm = f.start();
    TDBBitBtn b{TDBAction(acao)};
    b.db().setDataSource(dm.DS_PerfilBotoes);
    // Closing and editing happen after the data source is set, so the button must follow changes
    // of state, not just the state it started in.
    if (estado == "closed") dm.Q_PerfilBotoes->close();
    if (estado == "editing") dm.Q_PerfilBotoes->edit();
    QCOMPARE(b.isEnabled(), habilitado);
  }

  void controlsWriteTheRow() {
    test::BoardFixture f;
    // One profile with one button described "Um", which the edit over BT_DESCRICAO shows at first.
    f.addProfile("Perfil", 100, {test::BotaoDemo{"Um"}});
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    widgets::TDBEdit edit;
    edit.setDataSource(dm.DS_Sonopaine, QStringLiteral("BT_DESCRICAO"));
    widgets::TDBCheckBox loop;
    // The field receives "S" when the box is checked and "N" when it is unchecked.
    loop.setValueChecked(QStringLiteral("S"));
    loop.setValueUnchecked(QStringLiteral("N"));
    loop.setDataSource(dm.DS_Sonopaine, QStringLiteral("BT_LOOP"));
    widgets::TDBComboBox tamanho;
    tamanho.addItems({"80", "100", "160"});
    tamanho.setDataSource(dm.DS_PerfilBotoes, QStringLiteral("PBO_TAMANHO"));
    QCOMPARE(edit.text(), QStringLiteral("Um"));
    // The edit takes its maximum length from the field, 45 here.
    QCOMPARE(edit.maxLength(), 45);
    QVERIFY(!loop.isChecked());
    QCOMPARE(tamanho.currentText(), QStringLiteral("100"));

    QTest::keyClicks(&edit, "zz");
    // A non-ASCII character sent with Key_unknown: the edit must write the event's text, since the
    // key code carries nothing.
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
    // Typing puts the detail dataset into Edit and writes each keystroke into the field at once,
    // before any post.
    QCOMPARE(dm.Q_Sonopaine->state(), fb::DatasetState::Edit);
    QCOMPARE(dm.Q_Sonopaine->fieldByName("BT_DESCRICAO").asString(), QStringLiteral("Umzzç"));
    loop.click();
    QCOMPARE(dm.Q_Sonopaine->fieldByName("BT_LOOP").asString(), QStringLiteral("S"));
    loop.click();
    QCOMPARE(dm.Q_Sonopaine->fieldByName("BT_LOOP").asString(), QStringLiteral("N"));
    // Emitting activated(2) acts as the operator's pick of "160", which is written into the
    // integer field as 160.
    tamanho.activated(2);
    QCOMPARE(dm.Q_PerfilBotoes->fieldByName("PBO_TAMANHO").asInteger(), 160);
    // Cancelled, the controls show the row as stored.
    dm.Q_Sonopaine->cancel();
    QCOMPARE(edit.text(), QStringLiteral("Um"));
    dm.Q_Sonopaine->close();
    // With the dataset closed, the edit turns read-only and the check box is disabled.
    QVERIFY(edit.isReadOnly());
    QVERIFY(!loop.isEnabled());
  }

  void hotKeyRules_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("texto");
    QTest::newRow("no modifier") << int(Qt::Key_A) << int(Qt::NoModifier) << "A";
    // Shift as the only modifier is dropped, on letters and function keys alike; it is kept only
    // beside Ctrl, as in "Shift+Ctrl+V".
    QTest::newRow("Shift alone: the plain key") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A";
    QTest::newRow("Shift on a function key") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "F5";
    QTest::newRow("Ctrl") << int(Qt::Key_A) << int(Qt::ControlModifier) << "Ctrl+A";
    QTest::newRow("Alt") << int(Qt::Key_F2) << int(Qt::AltModifier) << "Alt+F2";
    QTest::newRow("Shift with Ctrl kept")
        << int(Qt::Key_V) << int(Qt::ShiftModifier | Qt::ControlModifier) << "Shift+Ctrl+V";
    // The keypad modifier is not shown: keypad 5 reads "5".
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5";
  }
  void hotKeyRules() {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, texto);
    widgets::THotKeyEdit e;
    QCOMPARE(e.hotKeyText(), QString());
    QTest::keyClick(&e, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(e.hotKeyText(), texto);
    QCOMPARE(e.text(), texto);
    // What the edit writes, the board reads back as the same combination.
    QCOMPARE(text::shortCutToText(text::textToShortCut(e.hotKeyText())), texto);
    // Backspace clears the combination instead of being taken as a key.
    QTest::keyClick(&e, Qt::Key_Backspace);
    QCOMPARE(e.hotKeyText(), QString());
  }
};

QTEST_MAIN(TestDBWidgets)
#include "tst_dbwidgets.moc"
