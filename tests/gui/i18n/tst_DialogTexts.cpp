// The real standard boxes show the built-in strings of the current language.

#include "i18n/DialogTexts.h"
#include "i18n/LcUnit.h"
#include "platform/widgets/Dialogs.h"
#include "support/LanguageFiles.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace sono;

namespace {

// Runs `act` on the modal box once it is up.
void whenModal(std::function<void(QWidget*)> act) {
  // The zero-delay timer fires only once an event loop runs, which is the modal box's own loop
  // started by the caller. If no modal widget is active yet, the call re-arms itself, so it keeps
  // polling until the box appears.
  QTimer::singleShot(0, [act] {
    if (QWidget* w = QApplication::activeModalWidget()) act(w);
    else whenModal(act);
  });
}

QStringList buttonTexts(QWidget* w) {
  QStringList out;
  for (QPushButton* b : w->findChildren<QPushButton*>()) out << b->text();
  // Sorting makes the result independent of the order findChildren returns the buttons in, so the
  // expected lists in boxes_data are written in sorted order.
  out.sort();
  return out;
}

}  // namespace

class TestDialogTexts : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    // Installed before any language is current. standardTexts calls it again after clearing the
    // standard-text provider, and cleanupTestCase resets both providers at the end.
    i18n::useBuiltinStringsForDialogs();
    const auto es = testing::source(
        "language 3082\n[strings]\n1005 = &S\\u00ED\n1006 = &No\n1007 = Aceptar\n1008 = Cancelar\n"
        "1004 = Confirmar\n1020 = \\u00BFEliminar registro?\n");
    const QString path = testing::writeFile(QDir(dir_.path()), "es.lcf", lcfc::buildLanguageFile({es}));
    // LcSetLanguage reports success as 1; anything else stops the whole case here.
    QCOMPARE(i18n::LcSetLanguage(path, 3082), 1);
  }
  void cleanupTestCase() {
    i18n::LcReleaseLanguage();
    dialogs::setButtonTextProvider({});
    dialogs::setStandardTextProvider({});
  }

  void boxes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    // Sorted like buttonTexts' output, so the two lines compare in this order.
    QTest::newRow("question") << int(dialogs::Kind::Confirmation) << int(dialogs::Yes | dialogs::No)
                              << QStringList{"&No", QString::fromUtf8("&S\xC3\xAD")};
    QTest::newRow("message") << int(dialogs::Kind::Message) << int(dialogs::Ok) << QStringList{"Aceptar"};
    QTest::newRow("input") << int(dialogs::Kind::Input) << int(dialogs::Ok | dialogs::Cancel)
                           << QStringList{"Aceptar", "Cancelar"};
  }
  void boxes() {
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QStringList shown;
    // Armed before ask, because ask blocks in the modal loop until the box closes. `shown` is
    // captured by reference and stays alive, since ask only returns after the reject below.
    whenModal([&](QWidget* w) {
      shown = buttonTexts(w);
      // Rejecting closes the box and lets ask return, whichever buttons it had.
      qobject_cast<QDialog*>(w)->reject();
    });
    dialogs::ask({dialogs::Kind(kind), "t", "?", buttons, {}, {}});
    QCOMPARE(shown, texts);
  }

  // The data grid's delete question and its title; without the language
  // layer's texts, the built-in English ones.
  void standardTexts() {
    QCOMPARE(dialogs::standardText(dialogs::StandardText::DeleteRecordQuestion),
             QString::fromUtf8("\xC2\xBF" "Eliminar registro?"));
    QCOMPARE(dialogs::standardText(dialogs::StandardText::ConfirmCaption), QStringLiteral("Confirmar"));
    // Releasing the language alone already brings back the English delete question. The caption is
    // checked only after its provider is also cleared.
    i18n::LcReleaseLanguage();
    QCOMPARE(dialogs::standardText(dialogs::StandardText::DeleteRecordQuestion), QStringLiteral("Delete record?"));
    dialogs::setStandardTextProvider({});
    QCOMPARE(dialogs::standardText(dialogs::StandardText::ConfirmCaption), QStringLiteral("Confirm"));
    // Restores the provider so cleanupTestCase sees the same state the other cases leave.
    i18n::useBuiltinStringsForDialogs();
  }
};

QTEST_MAIN(TestDialogTexts)
#include "tst_DialogTexts.moc"
