// Update packages: the safe extraction (folder names, overwrite, created
// folders, names in code page 437 and UTF-8) and every unsafe or broken
// archive refused with nothing written outside the target; signatures;
// the package maker.

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/crypto/Signature.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipWriter.h"
#include "support/update/Fixtures.h"
#include "tools/sonopack/PackageBuilder.h"

using namespace sono;

namespace {

QByteArray ler(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escrever(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Every file and folder under `dir`, relative, sorted.
QStringList arvore(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  out.sort();
  return out;
}

}  // namespace

class TstZip : public QObject {
  Q_OBJECT
 private slots:
  void extractsWithFolderNames() {
    QTemporaryDir dir;
    const QString pacote = dir.filePath("p.zip");
    {
      zip::ZipWriter w(pacote);
      QVERIFY(w.addData("Ajuda.txt", "nova ajuda"));
      QVERIFY(w.addFolder("Horas/"));
      QVERIFY(w.addData("Horas/HRS01.wav", QByteArray(5000, 'h')));
      QVERIFY(w.addData("Sub\\Dentro\\x.txt", "barras invertidas"));
      QVERIFY(w.addData("Sonopaine", "#!/bin/sh\necho v2\n", 0755));
      QVERIFY(w.addData(QString::fromUtf8("Atualização/Notas é.txt"), "utf8"));
      QVERIFY(w.addDataRawName("Relat\x82rio.txt", "cp437"));
      QVERIFY(w.addData("vazio.dat", QByteArray()));
      QVERIFY(w.addData("windows.txt", "sem atributos", -1));
      QVERIFY2(w.close(), qPrintable(w.errorString()));
    }
    const QString alvo = dir.filePath("novo/Atualizacoes");  // missing: created
    escrever(alvo + "/Ajuda.txt", "velha");
    const zip::Result r = zip::extractAll(pacote, alvo);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(arvore(alvo),
             (QStringList{QString::fromUtf8("Ajuda.txt"), "Atualização", QString::fromUtf8("Atualização/Notas é.txt"),
                          "Horas", "Horas/HRS01.wav", QString::fromUtf8("Relatério.txt"), "Sonopaine", "Sub",
                          "Sub/Dentro", "Sub/Dentro/x.txt", "vazio.dat", "windows.txt"}));
    QCOMPARE(ler(alvo + "/Ajuda.txt"), QByteArray("nova ajuda"));
    QCOMPARE(ler(alvo + "/Horas/HRS01.wav"), QByteArray(5000, 'h'));
    QCOMPARE(ler(alvo + QString::fromUtf8("/Relatério.txt")), QByteArray("cp437"));
    QCOMPARE(QFileInfo(alvo + "/vazio.dat").size(), 0);
    QVERIFY(QFileInfo(alvo + "/Sonopaine").permissions() & QFile::ExeOwner);
    QVERIFY(!(QFileInfo(alvo + "/Ajuda.txt").permissions() & QFile::ExeOwner));
    QVERIFY(QFileInfo(alvo + "/windows.txt").permissions() & QFile::WriteOwner);
  }

  // Each archive is refused before anything is written; nothing appears
  // beside or above the target either.
  void refusesUnsafeArchives_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("problema");
    QTest::newRow("../../etc/x") << "slip1" << int(zip::Problem::UnsafeName);
    QTest::newRow("/abs") << "slip2" << int(zip::Problem::UnsafeName);
    QTest::newRow("a/../../b") << "slip3" << int(zip::Problem::UnsafeName);
    QTest::newRow("a\\..\\..\\b") << "slip4" << int(zip::Problem::UnsafeName);
    QTest::newRow("symbolic link") << "link" << int(zip::Problem::SymbolicLink);
    QTest::newRow("truncated archive") << "truncated" << int(zip::Problem::NotAnArchive);
    QTest::newRow("not an archive") << "text" << int(zip::Problem::NotAnArchive);
    QTest::newRow("1 GiB entry in a 1 KiB archive") << "bomb" << int(zip::Problem::TooLarge);
    QTest::newRow("missing file") << "missing" << int(zip::Problem::CannotOpen);
  }
  void refusesUnsafeArchives() {
    QFETCH(QString, caso);
    QFETCH(int, problema);
    QTemporaryDir dir;
    const QString pacote = dir.filePath("inst/Atualizacoes/atualizacao.zip");
    QDir().mkpath(QFileInfo(pacote).path());
    if (caso.startsWith("slip") || caso == "link" || caso == "truncated") {
      zip::ZipWriter w(pacote);
      QVERIFY(w.addData("primeiro.txt", "inofensivo"));
      if (caso == "slip1") QVERIFY(w.addData("../../etc/x", "fora"));
      if (caso == "slip2") QVERIFY(w.addData("/abs", "fora"));
      if (caso == "slip3") QVERIFY(w.addData("a/../../b", "fora"));
      if (caso == "slip4") QVERIFY(w.addDataRawName("a\\..\\..\\b", "fora"));
      if (caso == "link") QVERIFY(w.addSymlink("etc", "/etc"));
      if (caso == "truncated")
        QVERIFY(w.addData("grande.bin", QByteArray(100000, 'x'), 0644, zip::ZipWriter::Method::Store));
      QVERIFY(w.close());
      if (caso == "truncated") {
        QByteArray b = ler(pacote);
        escrever(pacote, b.left(b.size() / 2));
      }
    } else if (caso == "text") {
      escrever(pacote, "isto não é um arquivo zip");
    } else if (caso == "bomb") {
      QVERIFY(QFile::copy(test::fixture("bomba-1gib.zip"), pacote));
      QVERIFY(QFileInfo(pacote).size() < 1024);
    }
    const QStringList antes = arvore(dir.path());
    const zip::Result r = zip::extractAll(pacote, QFileInfo(pacote).path());
    QCOMPARE(int(r.problem), problema);
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(arvore(dir.path()), antes);
  }

  // A damaged entry is found by its CRC; the installation then stops
  // before replacing anything (the extraction only writes inside its own
  // folder, and never a half-written file).
  void corruptDataIsFound() {
    QTemporaryDir dir;
    const QString pacote = dir.filePath("p.zip");
    const QByteArray conteudo = QByteArray("conteudo-marcado-") + QByteArray(4000, 'z');
    {
      zip::ZipWriter w(pacote);
      QVERIFY(w.addData("a.txt", "bom"));
      QVERIFY(w.addData("b.bin", conteudo, 0644, zip::ZipWriter::Method::Store));
      QVERIFY(w.close());
    }
    QByteArray b = ler(pacote);
    const qsizetype at = b.indexOf("conteudo-marcado-");
    QVERIFY(at > 0);
    b[at + 3] = 'X';
    escrever(pacote, b);
    QCOMPARE(int(zip::verifyBuffer(b).problem), int(zip::Problem::DataError));
    const QString alvo = dir.filePath("alvo");
    const zip::Result r = zip::extractAll(pacote, alvo);
    QCOMPARE(int(r.problem), int(zip::Problem::DataError));
    QCOMPARE(r.entry, QString("b.bin"));
    QVERIFY(!QFile::exists(alvo + "/b.bin"));
  }

  void boundsAreTheCallers() {
    QTemporaryDir dir;
    const QString pacote = dir.filePath("p.zip");
    zip::ZipWriter w(pacote);
    QVERIFY(w.addData("a", QByteArray(3000, 'a')));
    QVERIFY(w.addData("b", QByteArray(3000, 'b')));
    QVERIFY(w.close());
    zip::Limits l;
    l.maxTotalBytes = 5000;
    QCOMPARE(int(zip::inspect(pacote, l).problem), int(zip::Problem::TooLarge));
    l = {};
    l.maxEntries = 1;
    QCOMPARE(int(zip::inspect(pacote, l).problem), int(zip::Problem::TooLarge));
    QVERIFY(zip::inspect(pacote).ok());
  }

  void signatures() {
    QTemporaryDir dir;
    const QString pacote = dir.filePath("p.zip");
    escrever(pacote, QByteArray(200000, 'p'));
    QString erro;
    QVERIFY2(pack::generateKeys(dir.filePath("Atualizacao.pub"), dir.filePath("chave.key"), &erro), qPrintable(erro));
    QCOMPARE(QFileInfo(dir.filePath("chave.key")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QVERIFY2(pack::signPackage(pacote, dir.filePath("chave.key"), &erro), qPrintable(erro));
    QVERIFY2(pack::verifyPackage(pacote, pacote + ".sig", dir.filePath("Atualizacao.pub"), &erro), qPrintable(erro));

    const auto pub = crypto::fromText(ler(dir.filePath("Atualizacao.pub")), crypto::kPublicKeyBytes);
    const auto sig = crypto::fromText(ler(pacote + ".sig"), crypto::kSignatureBytes);
    QVERIFY(pub && sig);
    QVERIFY(crypto::verifyFile(pacote, *sig, *pub));
    // One byte changed in the package, in the signature, or another key.
    QByteArray b = ler(pacote);
    b[100000] = 'q';
    escrever(dir.filePath("adulterado.zip"), b);
    QVERIFY(!crypto::verifyFile(dir.filePath("adulterado.zip"), *sig, *pub));
    QByteArray s2 = *sig;
    s2[10] = char(s2[10] ^ 1);
    QVERIFY(!crypto::verifyFile(pacote, s2, *pub));
    QVERIFY(!crypto::verifyFile(pacote, *sig, crypto::generateKeyPair().publicKey));
    QVERIFY(!crypto::verifyFile(pacote, QByteArray(), *pub));
    QVERIFY(!crypto::verifyFile(dir.filePath("nenhum.zip"), *sig, *pub));
    QVERIFY(!crypto::fromText("não é base64", crypto::kPublicKeyBytes));
    QVERIFY(!crypto::fromText(QByteArray(31, 'A').toBase64(), crypto::kPublicKeyBytes));
  }

  void packageMaker() {
    QTemporaryDir dir;
    const QString origem = dir.filePath("origem");
    escrever(origem + "/Ajuda.txt", "ajuda");
    escrever(origem + "/Horas/HRS01.wav", "hora");
    escrever(origem + "/.oculto", "oculto");
    escrever(origem + "/Vazia/.keep", "");
    escrever(dir.filePath("script.sql"), "COMMIT;");
    QFile::setPermissions(origem + "/Ajuda.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString erro;
    pack::PackageStats stats;
    QVERIFY2(pack::buildPackage(origem, dir.filePath("script.sql"), dir.filePath("p.zip"), &erro, &stats),
             qPrintable(erro));
    QCOMPARE(stats.files, 5);
    const zip::Result r = zip::inspect(dir.filePath("p.zip"));
    QVERIFY(r.ok());
    QStringList nomes;
    for (const zip::Entry& e : r.entries) nomes << e.name;
    QCOMPARE(nomes, (QStringList{".oculto", "Ajuda.txt", "Horas/", "Horas/HRS01.wav", "Vazia/", "Vazia/.keep",
                                 "AtualizaSonopaine.sql"}));
    QCOMPARE(r.entries[1].unixMode, 0700);
    // A folder given relative to the working folder makes the same names.
    const QString antes = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY2(pack::buildPackage("origem", {}, "relativo.zip", &erro), qPrintable(erro));
    QDir::setCurrent(antes);
    const zip::Result rel = zip::inspect(dir.filePath("relativo.zip"));
    QVERIFY(rel.ok());
    QCOMPARE(rel.entries[1].name, QString("Ajuda.txt"));
    // A link in the folder is refused, and no half-made package is left.
    QVERIFY(QFile::link("/etc/hostname", origem + "/link"));
    QVERIFY(!pack::buildPackage(origem, {}, dir.filePath("q.zip"), &erro));
    QVERIFY(erro.contains("link"));
    QVERIFY(!QFile::exists(dir.filePath("q.zip")));
    QVERIFY(!QFile::exists(dir.filePath("q.zip.part")));
  }
};

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
