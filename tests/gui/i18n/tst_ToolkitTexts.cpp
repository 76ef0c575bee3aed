// The toolkit's own texts follow the current language, beside the built-in
// strings: the buttons of the file dialog, standard buttons the built-in
// strings do not cover, the context menu of an edit. With no language
// current they are the toolkit's English again.

#include "i18n/DialogTexts.h"
#include "i18n/LcUnit.h"
#include "i18n/ToolkitTexts.h"
#include "platform/widgets/Dialogs.h"
#include "support/LanguageFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace sono;

namespace {

// Runs `act` on the modal box once it is up.
void whenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* w = QApplication::activeModalWidget()) act(w);
    else whenModal(act);
  });
}

QStringList texts(const QList<QAbstractButton*>& buttons) {
  QStringList out;
  for (QAbstractButton* b : buttons) out << b->text();
  out.sort();
  return out;
}

QStringList buttonTexts(QWidget* w) {
  QList<QAbstractButton*> buttons;
  for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>()) buttons += box->buttons();
  return texts(buttons);
}

// What the operator sees in the open-file choice, which the system shows
// through the dialog service.
QStringList fileDialogButtons() {
  QStringList shown;
  whenModal([&](QWidget* w) {
    shown = buttonTexts(w);
    qobject_cast<QDialog*>(w)->reject();
  });
  dialogs::openFileName(QStringLiteral("t"), QStringLiteral("*.wav"), QDir::tempPath());
  return shown;
}

QStringList editMenu() {
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList out;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) out << a->text().section(QLatin1Char('\t'), 0, 0);  // without the shortcut
  return out;
}

QStringList standardButtons() {
  QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Close | QDialogButtonBox::Apply);
  return texts(box.buttons());
}

}  // namespace

class TestToolkitTexts : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString file_;  // Portuguese, English, Spanish, without texts of their own

 private slots:
  void initTestCase() {
    file_ = testing::writeFile(
        QDir(dir_.path()), "langs.lcf",
        lcfc::buildLanguageFile({testing::source("language 1046\n"), testing::source("language 1033\n"),
                                 testing::source("language 3082\n")}));
    QVERIFY(!file_.isEmpty());
  }
  void cleanup() { i18n::LcReleaseLanguage(); }

  void fileDialog_data() {
    QTest::addColumn<qint32>("langId");  // 0: no language current
    QTest::addColumn<QStringList>("buttons");
    QTest::addRow("Portuguese") << 1046 << QStringList{"&Abrir", "Cancelar"};
    QTest::addRow("Spanish") << 3082 << QStringList{"&Abrir", "Cancelar"};
    QTest::addRow("English") << 1033 << QStringList{"&Open", "Cancel"};
    QTest::addRow("no language") << 0 << QStringList{"&Open", "Cancel"};
  }
  void fileDialog() {
    QFETCH(qint32, langId);
    QFETCH(QStringList, buttons);
    if (langId) QCOMPARE(i18n::LcSetLanguage(file_, langId), 1);
    QCOMPARE(fileDialogButtons(), buttons);
  }

  void followTheCurrentLanguage() {
    const QStringList english{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
    const QStringList portuguese{"&Desfazer", "&Refazer", "Recor&tar", "&Copiar",
                                 "C&olar", "Excluir", "Selecionar tudo"};
    QCOMPARE(editMenu(), english);
    QCOMPARE(i18n::LcSetLanguage(file_, 1046), 1);
    QCOMPARE(editMenu(), portuguese);
    QCOMPARE(standardButtons(), (QStringList{"Aplicar", "Fechar", "Salvar"}));
    QCOMPARE(i18n::LcSetLanguage(file_, 3082), 1);
    QCOMPARE(editMenu(),
             (QStringList{"&Deshacer", "&Rehacer", "Cor&tar", "&Copiar", "&Pegar", "Borrar", "Seleccionar todo"}));
    QCOMPARE(i18n::LcSetLanguage(file_, 1033), 1);
    QCOMPARE(editMenu(), english);
    // A language the file lacks, or no usable file: no language is
    // current, and the toolkit speaks English again.
    QCOMPARE(i18n::LcSetLanguage(file_, 1046), 1);
    QCOMPARE(i18n::LcSetLanguage(file_, 1041), 0);
    QCOMPARE(editMenu(), english);
    QCOMPARE(i18n::LcSetLanguage(file_, 1046), 1);
    QCOMPARE(i18n::LcSetLanguage(dir_.filePath("absent.lcf"), 1046), -1);
    QCOMPARE(editMenu(), english);
    QCOMPARE(i18n::LcSetLanguage(file_, 1046), 1);
    i18n::LcReleaseLanguage();
    QCOMPARE(editMenu(), english);
  }

  // Without the toolkit's catalogs (package not installed, a locale they
  // do not cover, an id no locale has) the toolkit stays in English.
  void withoutCatalogsEnglish_data() {
    QTest::addColumn<qint32>("langId");
    QTest::addColumn<bool>("emptyFolder");
    QTest::addRow("no catalogs where they are looked for") << 1046 << true;
    QTest::addRow("an id of no locale") << 0x7777 << false;
  }
  void withoutCatalogsEnglish() {
    QFETCH(qint32, langId);
    QFETCH(bool, emptyFolder);
    QTemporaryDir empty;
    i18n::TLcToolkitTexts toolkit(langId, emptyFolder ? empty.path() : QString());
    QVERIFY(!toolkit.installed());
    QCOMPARE(editMenu().value(0), QStringLiteral("&Undo"));
  }

  // The built-in strings keep the texts they cover; the toolkit's
  // translation has the texts they do not.
  void builtinStringsComeFirst() {
    i18n::useBuiltinStringsForDialogs();
    const QString path =
        testing::writeFile(QDir(dir_.path()), "own.lcf",
                           lcfc::buildLanguageFile({testing::source("language 1046\n[strings]\n1007 = Pode ser\n")}));
    QCOMPARE(i18n::LcSetLanguage(path, 1046), 1);
    QStringList shown;
    whenModal([&](QWidget* w) {
      shown = buttonTexts(w);
      qobject_cast<QDialog*>(w)->reject();
    });
    dialogs::messageDlg(QStringLiteral("?"), dialogs::Kind::Confirmation, dialogs::Ok | dialogs::Cancel);
    dialogs::setButtonTextProvider({});
    // OK is the file's; Cancel, which the file lacks, is the built-in
    // table's own text, as with no toolkit translation at all.
    QCOMPARE(shown, (QStringList{"Cancel", "Pode ser"}));
    QCOMPARE(fileDialogButtons(), (QStringList{"&Abrir", "Cancelar"}));
  }
};

QTEST_MAIN(TestToolkitTexts)
#include "tst_ToolkitTexts.moc"
