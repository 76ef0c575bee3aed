// The dialog service: the real boxes are shown and answered like an
// operator would, and a responder takes their place in other tests.

#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace sono::dialogs;

namespace {

// Acts on the modal box once it is up.
void whenModal(std::function<void(QWidget*)> act) {
  // The zero-delay timer re-posts itself until a modal box is active, so act runs inside the loop
  // of the blocking dialog call that follows whenModal.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) {
      whenModal(act);
      return;
    }
    act(w);
  });
}

// The text must match in full, including the "&" mnemonic marker; nullptr is returned when no
// button has that text.
QPushButton* buttonWithText(QWidget* box, const QString& text) {
  for (QPushButton* b : box->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace

class TstDialogs : public QObject {
  Q_OBJECT
 private slots:
  void realQuestionBox() {
    QString shown;
    QStringList buttons;
    whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      shown = box->text();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      buttonWithText(box, "&No")->click();
    });
    // The "\r\r" in the text reaches the box unchanged, as the comparison of shown shows.
    const int answer = messageDlg(QString::fromUtf8("Excluir o botão?\r\rNão há volta."), Kind::Confirmation, Yes | No);
    QCOMPARE(answer, int(No));
    QCOMPARE(shown, QString::fromUtf8("Excluir o botão?\r\rNão há volta."));
    QVERIFY(buttons.contains("&Yes") && buttons.contains("&No"));
  }

  void defaultButtonAsAsked() {
    QString padrao;
    whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      QVERIFY(box);
      // The Cancel asked for through Request.defaultButton is the box's default, and clicking it
      // makes ask return Cancel.
      padrao = box->defaultButton() ? box->defaultButton()->text() : QString();
      box->defaultButton()->click();
    });
    Request r;
    r.kind = Kind::Confirmation;
    r.text = QStringLiteral("?");
    r.buttons = Retry | Cancel;
    r.defaultButton = Cancel;
    QCOMPARE(ask(r).button, int(Cancel));
    QCOMPARE(padrao, QString("Cancel"));
  }

  void buttonTextsFollowTheProvider() {
    // The provider names only Yes; for every other button it returns an empty string, and that
    // button keeps its standard text.
    setButtonTextProvider([](Button b) { return b == Yes ? QStringLiteral("&Sim") : QString(); });
    QStringList buttons;
    whenModal([&](QWidget* w) {
      for (QPushButton* b : w->findChildren<QPushButton*>()) buttons << b->text();
      buttonWithText(w, "&Sim")->click();
    });
    QCOMPARE(messageDlg("?", Kind::Confirmation, Yes | No), int(Yes));
    // An empty provider restores the standard texts for the tests that follow.
    setButtonTextProvider({});
    QVERIFY(buttons.contains("&Sim"));
    QVERIFY(buttons.contains("&No"));  // no text from the provider: the default
  }

  void realInputBox() {
    whenModal([](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>();
      QVERIFY(edit);
      QCOMPARE(edit->text(), QStringLiteral("antigo"));
      edit->setText(QStringLiteral("novo"));
      qobject_cast<QDialog*>(w)->accept();
    });
    QString value = QStringLiteral("antigo");
    QVERIFY(inputQuery("Identificador", "Cliente:", value));
    QCOMPARE(value, QStringLiteral("novo"));

    // A rejected input box makes inputQuery return false and leaves value as it was ("novo").
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QVERIFY(!inputQuery("Identificador", "Cliente:", value));
    QCOMPARE(value, QStringLiteral("novo"));
  }

  void responderAnswersAndRecords() {
    ScopedResponder outer;
    {
      // Input requests get Ok and all others get No, each with the value "x"; texts records the
      // message text of a box and the prompt of an input box ("p", not the caption "c").
      ScopedResponder inner([](const Request& r) { return Answer{r.kind == Kind::Input ? int(Ok) : int(No), "x"}; });
      QCOMPARE(messageDlg("a", Kind::Warning, Yes | No), int(No));
      QString v;
      QVERIFY(inputQuery("c", "p", v));
      QCOMPARE(v, QStringLiteral("x"));
      QCOMPARE(inner.texts(), (QStringList{"a", "p"}));
    }
    // Without an answer function the first button offered is pressed.
    showMessage("b");
    QCOMPARE(messageDlg("c", Kind::Confirmation, Yes | No | Cancel), int(Yes));
    QCOMPARE(outer.texts(), (QStringList{"b", "c"}));
    QCOMPARE(outer.asked().first().kind, Kind::Message);
  }
};

QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
