// The button editor over a real database: what a new button takes, the
// description from the file, the hotkey kept unique in its profile, saves
// refused and corrected, closing without saving, the default icon, the
// sibling product's copy, the file's loudness and gain, and one end-to-end
// run from the board's menu.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QtTest>

#include "../board/BoardFixture.h"
#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "data/NovoBotao.h"
#include "editors/U_Botao.h"
#include "i18n/LcUnit.h"
#include "platform/text/CodePage.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"
#include "playback/GanhoLoudness.h"
#include "playback/MedidorLoudness.h"
#include "support/audio/ToneFiles.h"
#include "support/IconLibraries.h"

using namespace sono;
using test::BotaoDemo;

namespace {

// The editor as the board's command makes it, shown.
struct Editor {
  // The third argument is a callback the editor calls back into; counting its calls lets the tests
  // check that a successful save triggers exactly one call, while closing or a refused save
  // triggers none. Processing events after show lets the window finish setting up before a test
  // reads its widgets.
  Editor(TDM& dm, const QString& pasta, const QString& modo) : w(dm, pasta, [this] { ++montagens; }) {
    w.Modo = modo;
    w.show();
    QCoreApplication::processEvents();
  }
  TFrmBotoes w;
  int montagens = 0;
};

// Writes only the four bytes "RIFF", so the file exists and has a name the editor can take,
// without being a playable sound. Opening and writing are not checked, and QFile closes the file
// when it goes out of scope.
QByteArray arquivoVazio(const QString& caminho) {
  QFile f(caminho);
  f.open(QIODevice::WriteOnly);
  f.write("RIFF");
  return caminho.toLocal8Bit();
}

// Opens its own connection to the fixture's database file and counts rows in TB_SONOPAINE; an
// empty filter adds no WHERE clause, and any other text is appended as it is.
int contar(test::BoardFixture& f, const QByteArray& where = {}) {
  test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
  return int(peer.scalar("SELECT COUNT(*) FROM TB_SONOPAINE" + (where.isEmpty() ? QByteArray() : " WHERE " + where))
                 .toInteger());
}

}  // namespace

// Each slot builds its own BoardFixture and database, so no slot depends on rows or files another
// slot left behind.
class TestBotao : public QObject {
  Q_OBJECT
 private slots:
  // Together the rows pin the rule: take the name after the last separator, either / or \, and
  // drop its last four characters. "abertura.flac" loses only "flac", "a.mp3" keeps "a", and
  // "x.wa" has four characters, so nothing is left.
  void descriptionFromFile_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("descricao");
    QTest::newRow("three-letter extension") << "/audio/vinheta.mp3"
                                            << "vinheta";
    QTest::newRow("four-letter extension keeps the dot") << "/audio/abertura.flac"
                                                         << "abertura.";
    QTest::newRow("five characters") << "/audio/a.mp3"
                                     << "a";
    QTest::newRow("four characters or fewer") << "/audio/x.wa"
                                              << "";
    QTest::newRow("Windows path") << "C:\\Kyrel\\Efeitos\\Sino.WAV"
                                  << "Sino";
  }
  void descriptionFromFile() {
    QFETCH(QString, arquivo);
    QFETCH(QString, descricao);
    QCOMPARE(data::descricaoDoArquivo(arquivo), descricao);
  }

  // Inserting through the file dialog: the responder answers every dialog with Ok and the long
  // path, so choosing the file needs no user.
  void newButtonFromTheFileDialog() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    // With 106 icons in the library, the default index 105 is still inside it, so an icon can
    // actually be drawn.
    QVERIFY(test::escreverBibliotecaIcones(f.folder.file("Icones.dll"), 106));
    QDir(f.path()).mkdir("EFEITOS");
    // The name has 60 characters, more than the 45 the description column holds, so the cut at the
    // description is visible.
    const QString longo = f.folder.file("EFEITOS/" + QString(60, 'v') + ".mp3");
    arquivoVazio(longo);
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    dialogs::ScopedResponder r([&](const dialogs::Request&) {
      dialogs::Answer a;
      a.button = dialogs::Ok;
      a.value = longo;
      return a;
    });
    Editor e(dm, f.path(), "Inserir");
    // Inserir mode alone puts the dataset into Insert state before anything is typed.
    QCOMPARE(dm.Q_Sonopaine->state(), fb::DatasetState::Insert);
    QVERIFY(!e.w.BNovo->isEnabled());
    QVERIFY(e.w.BGravar->isEnabled());
    // The default icon: installation folder + "icones.dll", 105; drawn
    // although the file is spelt Icones.dll.
    QCOMPARE(e.w.arquivoIcone(), QDir(f.path()).filePath("icones.dll"));
    QCOMPARE(e.w.indiceIcone(), 105);
    QVERIFY(!e.w.icone().isNull());
    // The unchecked loop box is what ends up stored as BT_LOOP 'N' below.
    QVERIFY(!e.w.DBCheckBox1->isChecked());
    e.w.BitBtn1->click();
    // The dialog starts in the installation's effects folder, whatever its letter case.
    QCOMPARE(r.asked().size(), 1);
    QCOMPARE(r.asked()[0].value, f.folder.file("EFEITOS"));
    QCOMPARE(e.w.DBEdit2->text(), longo);
    QCOMPARE(e.w.DBEdit1->text(), QString(45, 'v'));  // cut to its column
    e.w.BGravar->click();
    QVERIFY(!e.w.isVisible());
    QCOMPARE(e.montagens, 1);
    test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
    const auto rows = peer.rows(
        "SELECT BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE, BT_ATALHO FROM "
        "TB_SONOPAINE");
    QCOMPARE(rows.size(), 1);
    // Paths are stored in the ANSI code-page form, so the expected bytes go through the same
    // conversion.
    QCOMPARE(rows[0][0].toBytes(), text::toAnsi(longo));
    QCOMPARE(rows[0][1].toBytes(), QByteArray(45, 'v'));
    QCOMPARE(rows[0][2].toBytes(), QByteArray("N"));
    QCOMPARE(rows[0][3].toBytes(), QByteArray("E"));
    QCOMPARE(rows[0][4].toBytes(), text::toAnsi(QDir(f.path()).filePath("icones.dll")));
    QCOMPARE(rows[0][5].toInteger(), 105);
    // Nothing was typed into the hotkey editor, so the column is NULL, not an empty string.
    QVERIFY(rows[0][6].isNull());
  }

  // The chosen file's loudness, true peak and the gain it will play at
  // under the terminal's target; measured when the window names it.
  // SONO_CAPTURA names a PNG file to keep a picture of the window in.
  void loudnessOfTheChosenFile() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    const QString arquivo = f.folder.file("vinheta.wav");
    QVERIFY(test::writeTone(arquivo, test::ToneKind::Wav, 440, 3.0, 0.5));
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    // The meter is attached before any file is chosen, so the label starts out empty and only
    // fills once the choice names a file.
    playback::TMedidorLoudness medidor{QString()};
    dialogs::ScopedResponder r([&](const dialogs::Request&) {
      dialogs::Answer a;
      a.button = dialogs::Ok;
      a.value = arquivo;
      return a;
    });
    Editor e(dm, f.path(), "Inserir");
    e.w.setMedidor(&medidor);
    QVERIFY(e.w.LLoudness->text().isEmpty());  // no file yet
    e.w.BitBtn1->click();
    // The filter offers every kind the board plays.
    QVERIFY(r.asked()[0].filter.contains(QStringLiteral("*.flac")));
    QVERIFY(r.asked()[0].filter.contains(QStringLiteral("*.m4a")));
    // QTRY polls, because the measurement may finish only after the click has returned.
    QTRY_VERIFY(medidor.medida(arquivo).has_value());
    const audio::Loudness m = *medidor.medida(arquivo);
    QTRY_VERIFY(e.w.LLoudness->text().contains(QStringLiteral("sem alvo")));
    const QString lufs = playback::TextoDecibeis(m.lufs, "LUFS"), pico = playback::TextoDecibeis(m.truePeakDbtp, "dBTP");
    // The expected text is built from the window's own hidden format labels, so the check still
    // holds when those labels are translated.
    QCOMPARE(e.w.LLoudness->text(), e.w.lblLoudnessSemAlvo->text().arg(lufs, pico));
    // Once a target is set the label changes with no waiting, and the gain is the target minus the
    // measured loudness: a file measured at −17 LUFS would play at −6 dB under −23.
    medidor.setAlvo(-23.0);
    const QString ganho = playback::TextoDecibeis(-23.0 - m.lufs, "dB", true);
    QCOMPARE(e.w.LLoudness->text(), e.w.lblLoudnessMedida->text().arg(lufs, pico, ganho));
    // U+2212 is the typographic minus, so this checks that a negative loudness is printed with
    // that sign and not with a hyphen.
    QVERIFY2(e.w.LLoudness->text().startsWith(QStringLiteral("Loudness: \u2212")), qPrintable(e.w.LLoudness->text()));
    if (const QString captura = qEnvironmentVariable("SONO_CAPTURA"); !captura.isEmpty()) {
      e.w.repaint();
      QVERIFY(e.w.grab().save(captura));
    }
    // A file that is not audio cannot be measured; the line says so.
    const QString texto = f.folder.file("texto.wav");
    QVERIFY(test::writeFile(texto, "not a sound\n"));
    // Setting the path text directly, with no dialog, is enough to start a new measurement of the
    // new file.
    e.w.DBEdit2->setText(texto);
    QTRY_COMPARE(e.w.LLoudness->text(), e.w.lblLoudnessFalhou->text());
  }

  void hotkeyUniqueInItsProfile_data() {
    QTest::addColumn<QString>("modo");      // Inserir: a new button; Alterar: the first one
    QTest::addColumn<QByteArray>("outro");  // the other button's hotkey
    QTest::addColumn<bool>("outroPerfil");  // the other button is in another profile
    QTest::addColumn<QString>("atalho");    // the hotkey saved
    QTest::addColumn<bool>("recusado");
    QTest::newRow("in use in the profile") << "Inserir" << QByteArray("F5") << false << "F5" << true;
    // "^a" and "Ctrl+A" are the same keys written two ways, and the row expects them not to clash,
    // so the comparison is on the stored text.
    QTest::newRow("in use, written otherwise") << "Inserir" << QByteArray("^a") << false << "Ctrl+A" << false;
    QTest::newRow("in another profile") << "Inserir" << QByteArray("F5") << true << "F5" << false;
    // Alterar opens the first button, which already holds F6; saving it with F6 must not count as
    // clashing with itself.
    QTest::newRow("its own hotkey") << "Alterar" << QByteArray() << false << "F6" << false;
    QTest::newRow("two without hotkey") << "Inserir" << QByteArray() << false << "" << false;
  }
  void hotkeyUniqueInItsProfile() {
    QFETCH(QString, modo);
    QFETCH(QByteArray, outro);
    QFETCH(bool, outroPerfil);
    QFETCH(QString, atalho);
    QFETCH(bool, recusado);
    test::BoardFixture f;
    // This button is added first so that Alterar opens it; in every row it holds F6, which no row
    // types.
    BotaoDemo proprio{"Proprio"};
    proprio.atalho = "F6";
    BotaoDemo o{"Outro"};
    o.atalho = outro;
    if (outroPerfil) {
      f.addProfile("Perfil", 100, {proprio});
      f.addProfile("Outro", 100, {o});
    } else {
      f.addProfile("Perfil", 100, {proprio, o});
    }
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    dialogs::ScopedResponder r;
    Editor e(dm, f.path(), modo);
    if (modo == "Alterar") QCOMPARE(e.w.EdHotKey->hotKeyText(), QStringLiteral("F6"));
    // Setting the file on the dataset directly gives the save a file without opening the dialog.
    dm.Q_Sonopaine->fieldByName("BT_ARQUIVO").setString("x.wav");
    e.w.EdHotKey->setHotKeyText(atalho);
    // The count is taken just before the save, so Alterar rows, which add no row, expect it
    // unchanged.
    const int antes = contar(f);
    e.w.BGravar->click();
    QCOMPARE(e.w.isVisible(), recusado);
    QCOMPARE(e.w.conflito(), recusado);
    if (recusado) {
      QCOMPARE(r.texts(), QStringList{"A tecla de atalho \"F5\" já está sendo utilizada neste perfil!"});
      QCOMPARE(contar(f), antes);
      QCOMPARE(dm.Q_Sonopaine->state(), fb::DatasetState::Insert);
      // Allows for no focused widget at all, as happens when the test window is never activated.
      QVERIFY(e.w.EdHotKey->hasFocus() || !QApplication::focusWidget());
      // Corrected, the same window saves and closes.
      e.w.EdHotKey->setHotKeyText("F7");
      e.w.BGravar->click();
      QVERIFY(!e.w.isVisible());
      QCOMPARE(contar(f, "BT_ATALHO = 'F7'"), 1);
    } else {
      QVERIFY(r.asked().isEmpty());
      QCOMPARE(contar(f), modo == "Inserir" ? antes + 1 : antes);
    }
    // Also holds for refused rows: the refusal does not call the callback, and only the corrected
    // save does.
    QCOMPARE(e.montagens, 1);
  }

  // What the button cannot keep as it is is refused with a message naming
  // the problem, and nothing is stored: a file path too long for its column
  // or with characters code page 1252 lacks (chosen: the file stays
  // unchosen; typed: the save is refused), and this terminal's stop-all key
  // as a hotkey.
  void refusals_data() {
    QTest::addColumn<QString>("como");     // escolhido, digitado or atalho
    QTest::addColumn<QString>("valor");    // the path, or the hotkey
    QTest::addColumn<QString>("parar");    // the stop-all key
    QTest::addColumn<QString>("mensagem");  // how the message starts; empty: accepted
    // "/sons/" plus 3884 letters plus ".wav" is 3894 characters; cheio is 6 + 240 + 4 = 250,
    // exactly the limit, and inserting 'x' makes 251.
    const QString longo = "/sons/" + QString(3884, 'p') + ".wav";
    const QString cheio = "/sons/" + QString(240, 'p') + ".wav";
    // Of the letters in "Zażółć", ó is in code page 1252 but ż, ł and ć are not, which is why the
    // message lists exactly "żłć".
    const QString polones = QString::fromUtf8("/sons/Zażółć jingiel.wav");
    const QString longoDemais = QString::fromUtf8("O caminho do arquivo tem %1 caracteres, e um botão guarda no máximo 250.");
    const QString caracteres =
        QString::fromUtf8("O caminho do arquivo tem caracteres que a base de dados não guarda (żłć).");
    const QString pararTudo = QString::fromUtf8("A tecla \"%1\" é a tecla de parar tudo deste terminal");
    QTest::newRow("chosen, 3,894 characters") << "escolhido" << longo << "Esc" << longoDemais.arg(3894);
    QTest::newRow("chosen, 251 characters") << "escolhido" << QString(cheio).insert(1, 'x') << "Esc" << longoDemais.arg(251);
    QTest::newRow("chosen, 250 characters") << "escolhido" << cheio << "Esc" << "";
    QTest::newRow("chosen, Polish letters") << "escolhido" << polones << "Esc" << caracteres;
    QTest::newRow("chosen, Portuguese letters") << "escolhido" << QString::fromUtf8("/sons/Ação é já.wav") << "Esc"
                                                << "";
    QTest::newRow("typed, Polish letters") << "digitado" << polones << "Esc" << caracteres;
    QTest::newRow("hotkey Esc, stop-all Esc") << "atalho" << "Esc" << "Esc" << pararTudo.arg("Esc");
    QTest::newRow("hotkey F5, stop-all F5") << "atalho" << "F5" << "F5" << pararTudo.arg("F5");
    QTest::newRow("hotkey Esc, stop-all F5") << "atalho" << "Esc" << "F5" << "";
    // Ctrl+Esc is accepted next to a stop-all Esc, so the clash is only with the key and modifiers
    // exactly as given.
    QTest::newRow("hotkey Ctrl+Esc, stop-all Esc") << "atalho" << "Ctrl+Esc" << "Esc" << "";
  }
  void refusals() {
    QFETCH(QString, como);
    QFETCH(QString, valor);
    QFETCH(QString, parar);
    QFETCH(QString, mensagem);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    // In hotkey rows the file is a plain path that raises no refusal of its own, so any message
    // comes from the hotkey.
    const QString arquivo = como == "atalho" ? QStringLiteral("/sons/vinheta.wav") : valor;
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      dialogs::Answer a;
      a.button = dialogs::Ok;
      // Only the open-file dialog gets the path; message boxes are just acknowledged with Ok.
      if (q.kind == dialogs::Kind::OpenFile) a.value = arquivo;
      return a;
    });
    Editor e(dm, f.path(), "Inserir");
    // The stop-all key is set after construction and before anything is chosen or saved, so every
    // check in the row sees it.
    e.w.setTeclaPararTudo(text::textToShortCut(parar));
    if (como == "digitado") {
      // Typed as a keyboard of those letters types them: through the input
      // method, which is how they reach the edit.
      e.w.DBEdit2->setFocus();
      QInputMethodEvent digitacao;
      digitacao.setCommitString(valor);
      QCoreApplication::sendEvent(e.w.DBEdit2, &digitacao);
      QCOMPARE(e.w.DBEdit2->text(), valor);
    } else {
      e.w.BitBtn1->click();
    }
    if (como == "atalho") e.w.EdHotKey->setHotKeyText(valor);
    // Only a chosen file is refused at the moment of choice; a typed path or a hotkey is refused
    // when Save is clicked.
    const bool recusadoNaEscolha = como == "escolhido" && !mensagem.isEmpty();
    if (recusadoNaEscolha) {
      // The file stays unchosen.
      QVERIFY(dm.Q_Sonopaine->fieldByName("BT_ARQUIVO").isNull());
      QVERIFY(e.w.DBEdit2->text().isEmpty());
      QVERIFY(e.w.DBEdit1->text().isEmpty());
    }
    e.w.BGravar->click();
    // Every case except the typed one first opens the file dialog, whose request is recorded
    // first, so that entry is dropped before the messages are counted.
    QStringList mensagens = r.texts().mid(como == "digitado" ? 0 : 1);
    if (mensagem.isEmpty()) {
      QVERIFY2(mensagens.isEmpty(), qPrintable(mensagens.join('|')));
      QVERIFY(!e.w.isVisible());
      // An accepted row must leave exactly one stored row holding the path's ANSI form.
      QCOMPARE(contar(f, "BT_ARQUIVO = '" + text::toAnsi(arquivo) + "'"), 1);
      return;
    }
    QCOMPARE(mensagens.size(), 1);
    const QString dita = mensagens.value(0);
    QVERIFY2(dita.startsWith(mensagem), qPrintable(dita));
    // Path messages quote the path; checking its last 20 characters works for both the long and
    // the Polish paths.
    if (como != "atalho") QVERIFY(dita.contains(valor.right(20)));
    // Refused at the choice the row has no file, and the save stores
    // nothing either; refused at the save the window stays with it all.
    if (!recusadoNaEscolha) {
      QVERIFY(e.w.isVisible());
      QCOMPARE(contar(f), 0);
      QCOMPARE(dm.Q_Sonopaine->state(), fb::DatasetState::Insert);
    }
  }

  void conflictMessageInTheLanguage_data() {
    QTest::addColumn<qint32>("idioma");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("English") << 1033 << "The hotkey \"F5\" is already used in this profile!";
    QTest::newRow("Spanish") << 3082 << "La tecla de acceso \"F5\" ya se usa en este perfil!";
  }
  void conflictMessageInTheLanguage() {
    QFETCH(qint32, idioma);
    QFETCH(QString, mensagem);
    // The language file is read from the build folder named by SONO_BUILD_DIR, and a negative
    // result means it could not be loaded.
    const QString lcf = qEnvironmentVariable("SONO_BUILD_DIR") + QStringLiteral("/Sonopaine.lcf");
    QVERIFY(i18n::LcSetLanguage(lcf, idioma) >= 0);
    test::BoardFixture f;
    BotaoDemo b{"Um"};
    b.atalho = "F5";
    f.addProfile("Perfil", 100, {b});
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    dialogs::ScopedResponder r;
    {
      // The editor sits in its own block, so it is destroyed before the language is released.
      Editor e(dm, f.path(), "Inserir");
      // Checks that the window's texts follow the chosen language before the message itself is
      // checked.
      QCOMPARE(e.w.BGravar->text(), idioma == 1033 ? QStringLiteral("&Save") : QStringLiteral("&Guardar"));
      e.w.EdHotKey->setHotKeyText("F5");
      e.w.BGravar->click();
      QCOMPARE(r.texts(), QStringList{mensagem});
    }
    // Releasing the language keeps it from leaking into the slots that run after this one.
    i18n::LcReleaseLanguage();
  }

  void closedWithoutSaving_data() {
    QTest::addColumn<QString>("modo");
    QTest::newRow("Inserir") << "Inserir";
    QTest::newRow("Alterar") << "Alterar";
  }
  void closedWithoutSaving() {
    QFETCH(QString, modo);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{"Um"}});
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    {
      // In both modes the change goes straight to the dataset field, so closing must cancel an
      // edit the row already holds.
      Editor e(dm, f.path(), modo);
      dm.Q_Sonopaine->fieldByName("BT_DESCRICAO").setString("Mudado");
      e.w.BFechar->click();
      QCOMPARE(e.montagens, 0);
    }
    // Back in Browse with the one original row and its old description: the pending insert or edit
    // was discarded, not posted.
    QCOMPARE(dm.Q_Sonopaine->state(), fb::DatasetState::Browse);
    QCOMPARE(contar(f), 1);
    QCOMPARE(contar(f, "BT_DESCRICAO = 'Um'"), 1);
  }

  // The demo button has no icon file, and saving it in Alterar mode must not apply the default
  // icon the way Inserir does.
  void alterWithoutIcon() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{"Um"}});
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    Editor e(dm, f.path(), "Alterar");
    QVERIFY(e.w.icone().isNull());
    e.w.BGravar->click();
    QCOMPARE(contar(f, "BT_ARQUIVOICONE IS NULL AND BT_TIPO = 'E'"), 1);
  }

  void chosenIcon() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{"Um"}});
    QVERIFY(test::escreverBibliotecaIcones(f.folder.file("Icones.dll"), 8));
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    // Starting at −2 tells "no request came" apart from a request carrying index 0.
    int pedido = -2;
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      pedido = q.index;
      dialogs::Answer a;
      a.button = dialogs::Ok;
      // Echoes the library the window offered and picks icon 6, which the library of 8 icons
      // contains.
      a.value = q.value;
      a.index = 6;
      return a;
    });
    Editor e(dm, f.path(), "Alterar");
    e.w.BAlteraIcone->click();
    QCOMPARE(pedido, 0);  // the window's icon index so far (none: 0)
    // Only the centre pixel is compared, which is enough to tell the numbered test icons apart.
    QCOMPARE(e.w.icone().pixelColor(16, 16), test::iconeNumerado(6).pixelColor(16, 16));
    // The row is untouched until the save.
    QVERIFY(dm.Q_Sonopaine->fieldByName("BT_ARQUIVOICONE").isNull());
    e.w.BGravar->click();
    // LIKE allows for whatever folder the stored path has; the library file keeps the case it was
    // written with.
    QCOMPARE(contar(f, "BT_INDEXICONE = 6 AND BT_ARQUIVOICONE LIKE '%Icones.dll'"), 1);
  }

  void saveRefusedByTheDatabaseKeepsEverything_data() {
    QTest::addColumn<bool>("corrigir");
    QTest::newRow("corrected and saved") << true;
    QTest::newRow("closed without saving") << false;
  }
  void saveRefusedByTheDatabaseKeepsEverything() {
    QFETCH(bool, corrigir);
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    {
      // The constraint is added over a separate connection that is closed at the end of the block,
      // before the application opens the database.
      test::Peer peer(f.databasePath(), test::kEmbeddedOnly);
      peer.exec("ALTER TABLE TB_SONOPAINE ADD CONSTRAINT CK_PROIBIDO CHECK (BT_DESCRICAO <> 'PROIBIDO')");
    }
    TDM& dm = f.start();
    dm.Q_Sonopaine->open();
    dialogs::ScopedResponder r;
    {
      Editor e(dm, f.path(), "Inserir");
      dm.Q_Sonopaine->fieldByName("BT_ARQUIVO").setString("x.wav");
      // Typing the text through the widget checks that what was typed is still shown after the
      // refusal.
      QTest::keyClicks(e.w.DBEdit1, "PROIBIDO");
      QTest::keyClick(e.w.EdHotKey, Qt::Key_F8);
      e.w.BGravar->click();
      // The database's own text, and the window open with all that was typed.
      QCOMPARE(r.asked().size(), 1);
      // A single error dialog carries the database's own text, naming the constraint that refused
      // the row.
      QCOMPARE(r.asked()[0].kind, dialogs::Kind::Error);
      QVERIFY2(r.asked()[0].text.contains("CK_PROIBIDO"), qPrintable(r.asked()[0].text));
      QVERIFY(e.w.isVisible());
      QCOMPARE(e.w.DBEdit1->text(), QStringLiteral("PROIBIDO"));
      QCOMPARE(e.w.DBEdit2->text(), QStringLiteral("x.wav"));
      QCOMPARE(e.w.EdHotKey->hotKeyText(), QStringLiteral("F8"));
      QVERIFY(e.w.BGravar->isEnabled());
      QCOMPARE(e.montagens, 0);
      if (corrigir) {
        e.w.DBEdit1->clear();
        QTest::keyClicks(e.w.DBEdit1, "Permitido");
        e.w.BGravar->click();
        QVERIFY(!e.w.isVisible());
      } else {
        e.w.BFechar->click();
      }
    }
    // Either the corrected row is stored or nothing is, and in both branches no refused change is
    // left queued.
    QCOMPARE(contar(f), corrigir ? 1 : 0);
    // Nothing refused is left waiting to be written by a later save.
    QVERIFY(!dm.Q_Sonopaine->updatesPending());
  }

  void siblingModeCopiesTheFile() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {});
    // The buttons folder ends in a separator, so the copy's path is the folder joined directly
    // with the file name.
    const QString pasta = f.folder.file("kyrelplay/");
    QDir().mkpath(pasta);
    const QString origem = f.folder.file("Sino.wav");
    QVERIFY(test::escreverBibliotecaIcones(origem, 1));  // any content will do
    // The sibling connection is switched on but pointed at a database that cannot be opened, while
    // the buttons folder is real.
    f.folder.writeIni("[BANCO]\r\nCAMINHO=" + text::toAnsi(f.databasePath()) +
                      "\r\nCONECTA_KYREL_PLAY=S\r\nCAMINHO_KYREL_PLAY=nenhum:/nada.fdb\r\nCAMINHO_BOTOES_KYREL_PLAY=" +
                      text::toAnsi(pasta) + "\r\n");
    // The responder is set before start, so the failed sibling connection's message is captured
    // rather than shown.
    dialogs::ScopedResponder r;
    TDM& dm = f.start();
    // The sibling database is not there: said once, and the sibling mode holds.
    QCOMPARE(r.texts(), QStringList{"Não foi possível Conectar com a Base de Dados do Kyrel Play"});
    dm.Q_Sonopaine->open();
    {
      Editor e(dm, f.path(), "Inserir");
      dm.Q_Sonopaine->fieldByName("BT_ARQUIVO").setString(origem);
      // Saving in sibling mode copies the file into the buttons folder and stores the copy's path
      // instead of the original's.
      e.w.BGravar->click();
    }
    const QString copia = pasta + "Sino.wav";
    QVERIFY(QFile::exists(copia));
    QCOMPARE(contar(f, "BT_ARQUIVO = '" + text::toAnsi(copia) + "'"), 1);
    const qint64 tamanho = QFileInfo(copia).size();
    QVERIFY(tamanho > 0);
    // Saved again, it keeps the copy, which stays whole.
    {
      // Alterar opens the row that now points at the copy, so saving it again must neither copy
      // the file onto itself nor change its size.
      Editor e(dm, f.path(), "Alterar");
      e.w.BGravar->click();
    }
    QCOMPARE(contar(f, "BT_ARQUIVO = '" + text::toAnsi(copia) + "'"), 1);
    QCOMPARE(QFileInfo(copia).size(), tamanho);
  }

  void endToEndFromTheBoard() {
    test::BoardFixture f;
    f.addProfile("Perfil", 100, {BotaoDemo{"Um"}});
    QVERIFY(test::escreverBibliotecaIcones(f.folder.file("Icones.dll"), 106));
    const QString som = f.folder.file("Chamada.wav");
    arquivoVazio(som);
    TDM& dm = f.start();
    // The open-file dialog gets the sound file; the icon dialog gets its own library back with
    // index 12, which the 106 icons contain.
    dialogs::ScopedResponder r([&](const dialogs::Request& q) {
      dialogs::Answer a;
      a.button = dialogs::Ok;
      a.value = q.kind == dialogs::Kind::OpenFile ? som : q.value;
      a.index = 12;
      return a;
    });
    // Drives the real main window, so the editor is opened from the board's own menu command.
    auto w = app::criarJanelaPrincipal(dm, dm.folder());
    w->resize(1000, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    bool dirigido = false;
    // The editor is modal: it is driven once it is up.
    QTimer::singleShot(0, [&] {
      auto* e = qobject_cast<TFrmBotoes*>(QApplication::activeModalWidget());
      QVERIFY(e);
      QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
      e->EdHotKey->setFocus();
      QTest::keyClick(e->EdHotKey, Qt::Key_F9, Qt::ControlModifier);
      QTest::mouseClick(e->BAlteraIcone, Qt::LeftButton);
      QTest::mouseClick(e->BGravar, Qt::LeftButton);
      dirigido = true;
    });
    // Running the popup handler first updates the menu items' state, so the add item is checked as
    // it would be when the menu opens.
    w->PopupMenu1Popup(nullptr);
    QVERIFY(w->AdicionarBoto1->isEnabled());
    w->AdicionarBoto1->trigger();
    QVERIFY(dirigido);
    // The board shows the demo button and the new one; the new one is second, at index 1.
    QCOMPARE(w->quadro()->Botoes.size(), 2);
    widgets::TRSpeedButton* novo = w->quadro()->Botoes[1];
    // "Chamada.wav" loses its last four characters, so the caption is "Chamada".
    QCOMPARE(novo->caption(), QStringLiteral("Chamada"));
    QCOMPARE(novo->hint(), som);
    QVERIFY(novo->hasGlyph());
    QCOMPARE(w->quadro()->ImageBotoes->image(novo->imageIndex()).pixelColor(16, 16),
             test::iconeNumerado(12).pixelColor(16, 16));
    // The hotkey typed as Ctrl+F9 becomes the shortcut of the new button's action, which sits at
    // the same position as the button.
    QCOMPARE(w->quadro()->AL->action(1)->shortcut(), QKeySequence(Qt::ControlModifier | Qt::Key_F9));
  }
};

QTEST_MAIN(TestBotao)
#include "tst_botao.moc"
