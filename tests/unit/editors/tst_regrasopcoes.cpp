// The options window's rules without the window: the skins of a folder,
// the skin list with "Nenhum", the sound card entry a stored device selects,
// the buffer slider and label, the skin files of an installation; and the
// shipped skins' preview pictures.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "editors/RegrasOpcoes.h"
#include "editors/U_Funcoes.h"

// Registers FbValue so it can be a data column and be read with QFETCH.
Q_DECLARE_METATYPE(sono::fb::FbValue)

using namespace sono;
using namespace sono::editors;

namespace {

// Makes the parent folders, then writes; on a failed open, QVERIFY records the failure and returns
// from this helper only, so the caller goes on.
void escrever(const QString& caminho, const QByteArray& bytes = "QWidget { }\n") {
  QDir().mkpath(QFileInfo(caminho).path());
  QFile f(caminho);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A default-constructed FbValue, used in the rows named null.
fb::FbValue nulo() { return {}; }

}  // namespace

class TestRegrasOpcoes : public QObject {
  Q_OBJECT
 private slots:
  // ListarSkins keeps regular files whose extension is .skn in any case, drops the extension and
  // sorts without regard to case.
  void listarSkins_data() {
    QTest::addColumn<QStringList>("arquivos");  // files made in the folder; "dir:" makes a folder
    QTest::addColumn<QStringList>("skins");
    QTest::newRow("two skins") << QStringList{"Preto.skn", "Azul.skn"} << QStringList{"Azul", "Preto"};
    QTest::newRow("sorted without regard to case")
        << QStringList{"preto.skn", "Azul.skn", "azul escuro.skn"} << QStringList{"Azul", "azul escuro", "preto"};
    QTest::newRow("extension in any case") << QStringList{"Verde.SKN", "Rosa.Skn"} << QStringList{"Rosa", "Verde"};
    QTest::newRow("other files left out")
        << QStringList{"Azul.skn", "Azul.jpg", "leia.txt", "semponto", "Azul.sknx", "Azul.skn.bak"}
        << QStringList{"Azul"};
    // A leading dot does not hide a skin, while ".skn" alone would leave an empty name and is left
    // out.
    QTest::newRow("hidden file") << QStringList{".Oculta.skn"} << QStringList{".Oculta"};
    QTest::newRow("a file named .skn alone") << QStringList{".skn", "Azul.skn"} << QStringList{"Azul"};
    QTest::newRow("a folder is not a skin") << QStringList{"dir:Pasta.skn", "Azul.skn"} << QStringList{"Azul"};
    // Contents are never checked: an empty file and one of garbage are both listed.
    QTest::newRow("0-byte and garbage files are listed")
        << QStringList{"Vazia.skn", "Lixo.skn"} << QStringList{"Lixo", "Vazia"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
  }
  void listarSkins() {
    QFETCH(QStringList, arquivos);
    QFETCH(QStringList, skins);
    QTemporaryDir dir;
    // "dir:" makes a folder named by the rest of the entry; files starting with Vazia stay empty,
    // the others get bytes that are no style sheet.
    for (const QString& a : arquivos) {
      if (a.startsWith("dir:"))
        QVERIFY(QDir(dir.path()).mkdir(a.mid(4)));
      else
        escrever(dir.filePath(a), a.startsWith("Vazia") ? QByteArray() : QByteArray("\x01\xff garbage {{{"));
    }
    QCOMPARE(ListarSkins(dir.path()), skins);
  }

  // A missing folder and an empty path both give an empty list rather than an error.
  void listarSkinsSemPasta() {
    QTemporaryDir dir;
    QCOMPARE(ListarSkins(dir.filePath("naoexiste")), QStringList());
    QCOMPARE(ListarSkins(QString()), QStringList());
  }

  // ItensSkin adds "Nenhum" and sorts without regard to case, so areia, Nenhum, ouro, Zinco; a
  // skin already called Nenhum leaves a single entry.
  void itensSkin_data() {
    QTest::addColumn<QStringList>("skins");
    QTest::addColumn<QStringList>("itens");
    QTest::newRow("Azul and Preto") << QStringList{"Azul", "Preto"} << QStringList{"Azul", "Nenhum", "Preto"};
    QTest::newRow("no skins") << QStringList{} << QStringList{"Nenhum"};
    QTest::newRow("lower case sorts with the rest")
        << QStringList{"areia", "Zinco", "ouro"} << QStringList{"areia", "Nenhum", "ouro", "Zinco"};
    QTest::newRow("a skin called Nenhum is not offered twice")
        << QStringList{"Azul", "Nenhum"} << QStringList{"Azul", "Nenhum"};
  }
  void itensSkin() {
    QFETCH(QStringList, skins);
    QFETCH(QStringList, itens);
    QCOMPARE(ItensSkin(skins), itens);
  }

  // SkinArmazenada turns an empty setting into "Nenhum" and passes names through.
  void skinArmazenada_data() {
    QTest::addColumn<QString>("cfg");
    QTest::addColumn<QString>("skin");
    QTest::newRow("named") << "Azul"
                           << "Azul";
    QTest::newRow("empty or null") << ""
                                   << "Nenhum";
    QTest::newRow("Nenhum") << "Nenhum"
                            << "Nenhum";
  }
  void skinArmazenada() {
    QFETCH(QString, cfg);
    QFETCH(QString, skin);
    QCOMPARE(SkinArmazenada(cfg), skin);
  }

  // Entry 0 is the system default (stored -1), and device n is entry n + 1; a null setting uses
  // padrao, so device 0 is entry 1, and with one entry it has none and gives -1.
  void entradaPlaca_data() {
    QTest::addColumn<fb::FbValue>("cfg");
    QTest::addColumn<int>("padrao");  // the output component's device
    QTest::addColumn<int>("entradas");
    QTest::addColumn<int>("entrada");
    QTest::newRow("null: the component's device 0, the first real device") << nulo() << 0 << 4 << 1;
    QTest::newRow("null without any device") << nulo() << 0 << 1 << -1;
    QTest::newRow("-1: the system default") << fb::FbValue(-1) << 0 << 4 << 0;
    QTest::newRow("device 2") << fb::FbValue(2) << 0 << 4 << 3;
    // With four entries, entry 3 is the last, so device 2 is the last device.
    QTest::newRow("last device") << fb::FbValue(2) << 0 << 4 << 3;
    QTest::newRow("beyond the list") << fb::FbValue(3) << 0 << 4 << -1;
    // 2^40 does not fit in an int; cut to 32 bits it would be 0, selecting entry 1, but the row
    // expects -1.
    QTest::newRow("far beyond") << fb::FbValue(std::int64_t(1) << 40) << 0 << 4 << -1;
    QTest::newRow("below -1") << fb::FbValue(-2) << 0 << 4 << -1;
  }
  void entradaPlaca() {
    QFETCH(fb::FbValue, cfg);
    QFETCH(int, padrao);
    QFETCH(int, entradas);
    QFETCH(int, entrada);
    QCOMPARE(EntradaPlaca(cfg, padrao, entradas), entrada);
  }

  // The stored count is brought into the slider's range 1..200, and the label shows 2048 bytes per
  // position in whole Kb: 100 gives 204800 bytes, 200 Kb.
  void buffers_data() {
    QTest::addColumn<fb::FbValue>("cfg");
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QString>("rotulo");  // the label at that position with 2048-byte buffers
    QTest::newRow("100") << fb::FbValue(100) << 100 << "200 Kb";
    QTest::newRow("150") << fb::FbValue(150) << 150 << "300 Kb";
    // Null reads as 0, which like 0 and negatives is raised to position 1.
    QTest::newRow("null reads 0: position 1") << nulo() << 1 << "2 Kb";
    QTest::newRow("0") << fb::FbValue(0) << 1 << "2 Kb";
    QTest::newRow("negative") << fb::FbValue(-5) << 1 << "2 Kb";
    QTest::newRow("200") << fb::FbValue(200) << 200 << "400 Kb";
    QTest::newRow("above the slider") << fb::FbValue(5000) << 200 << "400 Kb";
  }
  void buffers() {
    QFETCH(fb::FbValue, cfg);
    QFETCH(int, posicao);
    QFETCH(QString, rotulo);
    QCOMPARE(PosicaoBuffers(cfg, 1, 200), posicao);
    QCOMPARE(RotuloBuffer(2048 * posicao), rotulo);
  }

  // The label divides by 1024 and rounds down: 1023 gives 0 Kb, 3071 gives 2 Kb.
  void rotuloBuffer_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("rotulo");
    QTest::newRow("whole kilobytes only") << 1023 << "0 Kb";
    QTest::newRow("one") << 1024 << "1 Kb";
    QTest::newRow("rounds down") << 3071 << "2 Kb";
  }
  void rotuloBuffer() {
    QFETCH(int, bytes);
    QFETCH(QString, rotulo);
    QCOMPARE(RotuloBuffer(bytes), rotulo);
  }

  // The installation's names do not tell case apart; this file system
  // does, and an installation holds "skins" with the skin files and
  // "Skins/Images" with their pictures.
  void arquivosDaInstalacao() {
    // The folder is written as skins, Skins and SKINS, and Images in two cases, to show names are
    // matched without case.
    QTemporaryDir pasta;
    escrever(pasta.filePath("skins/Azul.skn"));
    escrever(pasta.filePath("Skins/Images/Azul.jpg"));
    escrever(pasta.filePath("Skins/Preto.SKN"));
    escrever(pasta.filePath("SKINS/images/preto.JPG"));
    // .skn files from every case of the skins folder are listed; the .jpg pictures are not.
    QCOMPARE(SkinsInstaladas(pasta.path()), (QStringList{"Azul", "Preto"}));
    // The path returned keeps the case found on disk, as Skins/Preto.SKN shows.
    QCOMPARE(ArquivoSkin(pasta.path(), "Azul"), pasta.filePath("skins/Azul.skn"));
    QCOMPARE(ArquivoSkin(pasta.path(), "Preto"), pasta.filePath("Skins/Preto.SKN"));
    // Folder, file name and extension of the picture are all matched without case: Preto's is
    // SKINS/images/preto.JPG.
    QCOMPARE(ArquivoPrevia(pasta.path(), "Azul"), pasta.filePath("Skins/Images/Azul.jpg"));
    QCOMPARE(ArquivoPrevia(pasta.path(), "Preto"), pasta.filePath("SKINS/images/preto.JPG"));
    // A skin without a picture gives a path that names no existing file.
    QVERIFY(!QFileInfo(ArquivoPrevia(pasta.path(), "Verde")).exists());
    QCOMPARE(SkinsInstaladas(pasta.filePath("naoexiste")), QStringList());
  }

  // Every shipped skin has its preview: a JPEG that fits where the options
  // window shows it.
  void previasEntregues() {
    // SONO_SOURCE_DIR must name the source tree; the test fails when it is unset.
    const QString fonte = qEnvironmentVariable("SONO_SOURCE_DIR");
    QVERIFY(!fonte.isEmpty());
    const QString assets = QDir(fonte).filePath("assets");
    const QStringList skins = ListarSkins(QDir(assets).filePath("skins"));
    QVERIFY(!skins.isEmpty());
    for (const QString& s : skins) {
      const QString previa = ArquivoPrevia(assets, s);
      QImageReader leitor(previa, "jpeg");
      // With detection off, only the JPEG reader may read the file, so a picture in another format
      // fails.
      leitor.setAutoDetectImageFormat(false);
      const QImage imagem = leitor.read();
      QVERIFY2(!imagem.isNull(), qPrintable(previa + ": " + leitor.errorString()));
      // It may be at most 116 by 76 pixels and must be at least 64 wide.
      QVERIFY2(imagem.width() <= 116 && imagem.height() <= 76, qPrintable(previa));
      QVERIFY2(imagem.width() >= 64, qPrintable(previa));
    }
  }
};

QTEST_GUILESS_MAIN(TestRegrasOpcoes)
#include "tst_regrasopcoes.moc"
