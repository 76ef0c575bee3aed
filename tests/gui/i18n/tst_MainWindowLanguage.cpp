// The main window's language at creation, against a real database and the
// shipped language file: the languages listed into CBIdiomas, the saved
// CFG_IDIOMA chosen without regard to case and whatever interface language
// saved it, the window translated, and every failure leaving the designed
// Portuguese texts.

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "app/Application.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "i18n/BuiltinStrings.h"
#include "i18n/LanguageNames.h"
#include "i18n/LcUnit.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/LanguageFiles.h"
#include "support/data/TestDatabase.h"

using namespace sono;

namespace {

// Every designed text of the main window, by component.
QStringList textos(const TFrmSonopaine& w) {
  // The order must match kPortugues and kIngles: 18 fixed texts, then each popup menu action.
  QStringList t{w.windowTitle(),
                w.LPerfil->text(),
                w.BEditarPerfil->text(),
                w.BOpcoes->text(),
                w.CbSequencia->text(),
                w.BPlaySeq->text(),
                w.BLimpaSeq->text(),
                w.BPararTudo->text(),
                w.lblTocarSequencia->text(),
                w.lblPararSequencia->text(),
                w.lblDesejaRealmenteExcluirEsteBotao->text(),
                w.lblConfirmacao->text(),
                w.lblDigiteNovaPosicaoBotao->text(),
                w.lblPosicaoInformadaInvalida->text(),
                w.lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora->text(),
                w.lblArquivoNaoEncontrado->text(),
                w.lblArquivoNaoEAudio->text(),
                w.PRegistroAtrasado->LRegistroAtrasado->text()};
  // Separators have no text and are left out, leaving five menu entries.
  for (QAction* a : w.PopupMenu1->actions())
    if (!a->isSeparator()) t << a->text();
  return t;
}

// The first 18 entries follow textos' fixed list and the last five are the menu. The title is
// identical in both lists because it stays untranslated.
const QStringList kPortugues{"Kyrel Sonopaine 2015",
                             "Perfil: ",
                             "Editar Perfil",
                             "Opções",
                             "Marcar sequência",
                             "Tocar sequência",
                             "Limpar sequência",
                             "Parar tudo",
                             "Tocar sequência",
                             "Parar sequência",
                             "Deseja realmente excluir este botão?",
                             "Confirmação",
                             "Digite a nova posição do botão",
                             "Posição informada inválida",
                             "Há uma nova atualização disponível. Deseja atualizar o sistema agora?",
                             "Arquivo não encontrado:",
                             "O arquivo não é de áudio:",
                             "registro de exibição atrasado",
                             "Pré-escuta",
                             "Excluir Botão",
                             "Alterar Botão",
                             "Alterar Posição",
                             "Adicionar Botão"};

const QStringList kIngles{"Kyrel Sonopaine 2015",
                          "Profile: ",
                          "Edit Profile",
                          "Options",
                          "Mark sequence",
                          "Play sequence",
                          "Clear sequence",
                          "Stop all",
                          "Play sequence",
                          "Stop sequence",
                          "Do you really want to delete this button?",
                          "Confirmation",
                          "Type the button's new position",
                          "The position entered is not valid",
                          "A new update is available. Do you want to update the system now?",
                          "File not found:",
                          "The file is not audio:",
                          "as-run log delayed",
                          "Pre-listen",
                          "Delete Button",
                          "Edit Button",
                          "Change Position",
                          "Add Button"};

// If SONO_BUILD_DIR is unset this becomes "/Sonopaine.lcf"; initTestCase fails early when the file
// is absent.
QString shippedFile() { return qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf"); }

// The language file's name in an installation: the executable's, ".lcf".
QString nomeDoArquivo() {
  // Uses the name of the running executable, so the window looks for exactly the file written
  // here.
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".lcf");
}

}  // namespace

class TestMainWindowLanguage : public QObject {
  Q_OBJECT

  // An installation with a database whose configuration row names
  // `idioma`, and `arquivo` (bytes) as its language file under `nome`.
  struct Instalacao {
    test::TestFolder folder;
    std::unique_ptr<TDM> dm;

    Instalacao(const QString& idioma, const QByteArray& arquivo, const QString& nome) {
      const QString db = folder.newDatabase();
      folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(db) + "\r\n");
      // A null array writes no file at all, while a non-null one such as "MZ not really" is
      // written as given.
      if (!arquivo.isNull()) testing::writeFile(QDir(folder.path()), nome, arquivo);
      dm = std::make_unique<TDM>(folder.path());
      // The data module is created before the configuration row is edited, then posted so the
      // window reads the saved language.
      dm->DataModuleCreate();
      dm->TB_Configuracao->edit();
      dm->TB_Configuracao->fieldByName(QStringLiteral("CFG_IDIOMA")).setString(idioma);
      dm->TB_Configuracao->post();
    }
  };

  static QByteArray readShipped() {
    QFile f(shippedFile());
    // An unreadable file gives a null array, which Instalacao treats as "no language file".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private slots:
  void initTestCase() { QVERIFY2(QFileInfo::exists(shippedFile()), qPrintable(shippedFile())); }
  void cleanup() { i18n::LcReleaseLanguage(); }

  void languageAtCreation_data() {
    QTest::addColumn<QString>("idioma");        // CFG_IDIOMA
    QTest::addColumn<QByteArray>("arquivo");    // the language file; null: none
    QTest::addColumn<QString>("nome");          // its name in the installation
    QTest::addColumn<qint32>("escolhido");      // id of the selected entry; 0: none
    QTest::addColumn<QStringList>("esperado");  // the window's texts
    // Read once and shared by every row.
    const QByteArray shipped = readShipped();
    const QString ingles = i18n::LcLanguageName(1033);
    QTest::addRow("English by its name") << ingles << shipped << nomeDoArquivo() << 1033 << kIngles;
    QTest::addRow("English in other letter case") << ingles.toUpper() << shipped << nomeDoArquivo() << 1033 << kIngles;
    QTest::addRow("file name in other letter case")
        << ingles << shipped << nomeDoArquivo().toUpper() << 1033 << kIngles;
    // An empty CFG_IDIOMA selects Portuguese (1046) and leaves the designed texts.
    QTest::addRow("no saved language: Portuguese") << QString() << shipped << nomeDoArquivo() << 1046 << kPortugues;
    QTest::addRow("language the file does not offer")
        << QStringLiteral("Klingon") << shipped << nomeDoArquivo() << 0 << kPortugues;
    QTest::addRow("no language file") << ingles << QByteArray() << nomeDoArquivo() << 0 << kPortugues;
    // A file that is not a language file lists nothing selected and keeps Portuguese.
    QTest::addRow("not a language file") << ingles << QByteArray("MZ not really") << nomeDoArquivo() << 0 << kPortugues;
  }
  void languageAtCreation() {
    QFETCH(QString, idioma);
    QFETCH(QByteArray, arquivo);
    QFETCH(QString, nome);
    QFETCH(qint32, escolhido);
    QFETCH(QStringList, esperado);
    dialogs::ScopedResponder answers;
    Instalacao inst(idioma, arquivo, nome);
    TFrmSonopaine w(*inst.dm, inst.folder.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(textos(w), esperado);
    const int atual = w.CBIdiomas->currentIndex();
    // currentIndex is -1 when nothing is selected; it is mapped to 0 to match the "none" rows.
    QCOMPARE(atual < 0 ? 0 : w.CBIdiomas->itemData(atual).toInt(), escolhido);
    // The message labels and the language list stay hidden.
    QVERIFY(!w.lblConfirmacao->isVisible());
    QVERIFY(!w.CBIdiomas->isVisible());
    // No failure row may raise a question or message.
    QVERIFY(answers.asked().isEmpty());
  }

  // A database from an existing installation names its language as the
  // saving session offered it: in Portuguese, in English or in the
  // language itself, whatever the interface language here.
  void savedNameInAnyForm_data() {
    QTest::addColumn<QString>("idioma");
    QTest::addColumn<qint32>("escolhido");
    QTest::addColumn<QString>("opcoes");  // BOpcoes
    QTest::addRow("English, named in Portuguese") << QString::fromUtf8("Inglês (Estados Unidos)") << 1033 << "Options";
    QTest::addRow("English, named in English and by itself") << "English (United States)" << 1033 << "Options";
    QTest::addRow("Spanish, named by itself") << QString::fromUtf8("Español (España)") << 3082 << "Opciones";
    QTest::addRow("Spanish, named in English") << "Spanish (Spain)" << 3082 << "Opciones";
  }
  void savedNameInAnyForm() {
    QFETCH(QString, idioma);
    QFETCH(qint32, escolhido);
    QFETCH(QString, opcoes);
    dialogs::ScopedResponder answers;
    Instalacao inst(idioma, readShipped(), nomeDoArquivo());
    TFrmSonopaine w(*inst.dm, inst.folder.path());
    // No show() here: the texts and selection are already set when construction returns.
    QVERIFY(w.CBIdiomas->currentIndex() >= 0);
    QCOMPARE(w.CBIdiomas->currentData().toInt(), escolhido);
    QCOMPARE(w.BOpcoes->text(), opcoes);
    // What is listed stays the names offered here.
    QCOMPARE(w.CBIdiomas->currentText(), i18n::LcLanguageName(escolhido));
  }

  void listsTheFileLanguagesByName() {
    dialogs::ScopedResponder answers;
    Instalacao inst(i18n::LcLanguageName(3082), readShipped(), nomeDoArquivo());
    TFrmSonopaine w(*inst.dm, inst.folder.path());
    QStringList nomes;
    QList<qint32> ids;
    for (int i = 0; i < w.CBIdiomas->count(); ++i) {
      nomes << w.CBIdiomas->itemText(i);
      ids << w.CBIdiomas->itemData(i).toInt();
    }
    // Languages are listed in the file's order, so Spanish (3082) is at index 2.
    QCOMPARE(ids, (QList<qint32>{1046, 1033, 3082}));
    QCOMPARE(nomes, (QStringList{i18n::LcLanguageName(1046), i18n::LcLanguageName(1033), i18n::LcLanguageName(3082)}));
    QCOMPARE(w.CBIdiomas->currentIndex(), 2);
    // The Spanish capitalisation differs from the English "Edit Profile", so this shows Spanish
    // was applied.
    QCOMPARE(w.BEditarPerfil->text(), QStringLiteral("Editar perfil"));
    QCOMPARE(w.lblConfirmacao->text(), QStringLiteral("Confirmación"));
    // The language stays current for the built-in strings and later windows.
    QCOMPARE(i18n::builtinString(i18n::SMsgDlgYes), QStringLiteral("&Sí"));
  }

  void startSequenceGivesTheBoxesTheLanguage() {
    test::TestFolder folder;
    const QString db = folder.newDatabase();
    folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(db) + "\r\n");
    testing::writeFile(QDir(folder.path()), nomeDoArquivo(), readShipped());
    {
      // Writes CFG_IDIOMA straight into the database, with the connection closed by the end of the
      // scope before the application opens it.
      test::Peer peer(db, test::kEmbeddedOnly);
      peer.exec("UPDATE TB_CONFIGURACAO SET CFG_IDIOMA = '" + text::toAnsi(i18n::LcLanguageName(3082)) + "'");
    }
    dialogs::ScopedResponder answers;
    {
      // The application lives only in this scope, so it is destroyed before the provider reset
      // below.
      app::Application application(folder.path());
      QCOMPARE(application.mainWindow().BOpcoes->text(), QStringLiteral("Opciones"));
      QCOMPARE(dialogs::buttonText(dialogs::Yes), QStringLiteral("&Sí"));
      QCOMPARE(dialogs::buttonText(dialogs::Cancel), QStringLiteral("Cancelar"));
    }
    // Resets the button text provider so the Spanish captions do not reach the cases that follow.
    dialogs::setButtonTextProvider({});
  }

  void translationErrorIsSwallowed() {
    // The English entries apply from the last one written: BEditarPerfil,
    // then the broken entry, which ends the translation before BOpcoes.
    const auto pt = testing::source(QStringLiteral("language 1046\n"));
    // The Name<i> entry on the combo's string list is an error, as in tst_LcTranslate's
    // errorsEndTheTranslation.
    const auto en = testing::source(
        QStringLiteral("language 1033\n[TFrmSonopaine]\nBOpcoes-Caption = Options\nCBIdiomas-Items<0>.Caption = x\n"
                       "BEditarPerfil-Caption = Edit Profile\n"));
    dialogs::ScopedResponder answers;
    Instalacao inst(i18n::LcLanguageName(1033), lcfc::buildLanguageFile({pt, en}), nomeDoArquivo());
    TFrmSonopaine w(*inst.dm, inst.folder.path());
    QCOMPARE(w.BEditarPerfil->text(), QStringLiteral("Edit Profile"));
    QCOMPARE(w.BOpcoes->text(), QStringLiteral("Opções"));
    // The translation error raises no dialog, and the window keeps what was applied before it.
    QVERIFY(answers.asked().isEmpty());
  }
};

QTEST_MAIN(TestMainWindowLanguage)
#include "tst_MainWindowLanguage.moc"
