// Update packages: the safe extraction (folder names, overwrite, created
// folders, names in code page 437 and UTF-8) and every unsafe or broken
// archive refused with nothing written outside the target; signatures;
// the package maker.

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/crypto/PackageManifest.h"
#include "platform/crypto/Signature.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/ZipWriter.h"
#include "support/update/Fixtures.h"
#include "tools/sonopack/PackageBuilder.h"

using namespace sono;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray ler(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escrever(const QString& path, const QByteArray& data) {
  // Creates the parent folders first, so a caller can write into a folder that does not exist yet;
  // a failed QVERIFY here leaves only this helper, and the test is still marked failed.
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Every file and folder under `dir`, relative, sorted.
QStringList arvore(const QString& dir) {
  QStringList out;
  // Hidden and system entries are listed too, so a dot file or a stray link written by mistake
  // still shows up in the comparison.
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
      // Backslashes in a stored name must become folder separators; the expected tree below has
      // Sub/Dentro/x.txt.
      QVERIFY(w.addData("Sub\\Dentro\\x.txt", "barras invertidas"));
      // Mode 0755 must give the extracted file the owner's execute bit.
      QVERIFY(w.addData("Sonopaine", "#!/bin/sh\necho v2\n", 0755));
      QVERIFY(w.addData(QString::fromUtf8("Atualização/Notas é.txt"), "utf8"));
      // The name is stored as raw bytes without the UTF-8 flag, so it is read as code page 437; it
      // must come out under the UTF-8 name expected in the tree below.
      QVERIFY(w.addDataRawName("Relat\x82rio.txt", "cp437"));
      QVERIFY(w.addData("vazio.dat", QByteArray()));
      // With mode -1 no Unix attributes are stored; the extracted file must still be writable by
      // its owner.
      QVERIFY(w.addData("windows.txt", "sem atributos", -1));
      QVERIFY2(w.close(), qPrintable(w.errorString()));
    }
    const QString alvo = dir.filePath("novo/Atualizacoes");  // missing: created
    // A stale file of the same name checks that extraction overwrites it rather than failing or
    // keeping the old content.
    escrever(alvo + "/Ajuda.txt", "velha");
    const zip::Result r = zip::extractAll(pacote, alvo);
    QVERIFY2(r.ok(), qPrintable(r.message));
    // Folders only implied by file names (Atualização, Sub, Sub/Dentro) must be created and listed
    // alongside the explicit Horas folder.
    QCOMPARE(arvore(alvo),
             (QStringList{QString::fromUtf8("Ajuda.txt"), "Atualização", QString::fromUtf8("Atualização/Notas é.txt"),
                          "Horas", "Horas/HRS01.wav", QString::fromUtf8("Relatério.txt"), "Sonopaine", "Sub",
                          "Sub/Dentro", "Sub/Dentro/x.txt", "vazio.dat", "windows.txt"}));
    QCOMPARE(ler(alvo + "/Ajuda.txt"), QByteArray("nova ajuda"));
    QCOMPARE(ler(alvo + "/Horas/HRS01.wav"), QByteArray(5000, 'h'));
    QCOMPARE(ler(alvo + QString::fromUtf8("/Relatério.txt")), QByteArray("cp437"));
    QCOMPARE(QFileInfo(alvo + "/vazio.dat").size(), 0);
    QVERIFY(QFileInfo(alvo + "/Sonopaine").permissions() & QFile::ExeOwner);
    // The overwritten file takes the plain mode of its entry, without an execute bit.
    QVERIFY(!(QFileInfo(alvo + "/Ajuda.txt").permissions() & QFile::ExeOwner));
    QVERIFY(QFileInfo(alvo + "/windows.txt").permissions() & QFile::WriteOwner);
  }

  // Each archive is refused before anything is written; nothing appears
  // beside or above the target either.
  void refusesUnsafeArchives_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<int>("problema");
    // The row name shows the entry's name; the first column only selects how the archive is built
    // below.
    QTest::newRow("../../etc/x") << "slip1" << int(zip::Problem::UnsafeName);
    QTest::newRow("/abs") << "slip2" << int(zip::Problem::UnsafeName);
    QTest::newRow("a/../../b") << "slip3" << int(zip::Problem::UnsafeName);
    QTest::newRow("a\\..\\..\\b") << "slip4" << int(zip::Problem::UnsafeName);
    QTest::newRow("symbolic link") << "link" << int(zip::Problem::SymbolicLink);
    QTest::newRow("Ajuda.txt and AJUDA.TXT") << "slip-case" << int(zip::Problem::NameCollision);
    QTest::newRow("a file and a folder of one name") << "slip-case-folder" << int(zip::Problem::NameCollision);
    QTest::newRow("truncated archive") << "truncated" << int(zip::Problem::NotAnArchive);
    QTest::newRow("not an archive") << "text" << int(zip::Problem::NotAnArchive);
    QTest::newRow("1 GiB entry in a 1 KiB archive") << "bomb" << int(zip::Problem::TooLarge);
    // No branch below writes anything for this case, so the package path does not exist and
    // opening must fail.
    QTest::newRow("missing file") << "missing" << int(zip::Problem::CannotOpen);
  }
  void refusesUnsafeArchives() {
    QFETCH(QString, caso);
    QFETCH(int, problema);
    QTemporaryDir dir;
    const QString pacote = dir.filePath("inst/Atualizacoes/atualizacao.zip");
    // The folder exists in every case, including missing, so only the package file itself can be
    // absent.
    QDir().mkpath(QFileInfo(pacote).path());
    if (caso.startsWith("slip") || caso == "link" || caso == "truncated") {
      zip::ZipWriter w(pacote);
      QVERIFY(w.addData("primeiro.txt", "inofensivo"));
      if (caso == "slip1") QVERIFY(w.addData("../../etc/x", "fora"));
      if (caso == "slip2") QVERIFY(w.addData("/abs", "fora"));
      if (caso == "slip3") QVERIFY(w.addData("a/../../b", "fora"));
      if (caso == "slip4") QVERIFY(w.addDataRawName("a\\..\\..\\b", "fora"));
      if (caso == "slip-case") QVERIFY(w.addData("Ajuda.txt", "1") && w.addData("AJUDA.TXT", "2"));
      // Three names that differ only in case, one a file and two folders, must collide on a
      // case-insensitive file system.
      if (caso == "slip-case-folder") QVERIFY(w.addData("Horas", "1") && w.addData("horas/H1.wav", "2") && w.addFolder("HORAS/"));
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
      // A tiny file declaring a 1 GiB entry: the size in the headers must be refused before
      // anything is inflated.
      QVERIFY(QFileInfo(pacote).size() < 1024);
    }
    // The package is extracted into its own folder, so any entry escaping upward would still land
    // under dir and change this listing.
    const QStringList antes = arvore(dir.path());
    const zip::Result r = zip::extractAll(pacote, QFileInfo(pacote).path());
    QCOMPARE(int(r.problem), problema);
    QVERIFY(!r.message.isEmpty());
    // Equal listings mean no file or folder was added or removed anywhere under the temporary
    // folder, not even the harmless first entry.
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
      // Stored, not compressed, so the marked bytes appear verbatim in the archive and can be
      // found and changed.
      QVERIFY(w.addData("b.bin", conteudo, 0644, zip::ZipWriter::Method::Store));
      QVERIFY(w.close());
    }
    QByteArray b = ler(pacote);
    // The marker follows the local header, so it is found at an offset above zero.
    const qsizetype at = b.indexOf("conteudo-marcado-");
    QVERIFY(at > 0);
    // Changing one byte inside the data keeps every size intact, so only the CRC check can catch
    // it.
    b[at + 3] = 'X';
    escrever(pacote, b);
    // The in-memory check must find the same fault as extraction from disk.
    QCOMPARE(int(zip::verifyBuffer(b).problem), int(zip::Problem::DataError));
    const QString alvo = dir.filePath("alvo");
    const zip::Result r = zip::extractAll(pacote, alvo);
    QCOMPARE(int(r.problem), int(zip::Problem::DataError));
    // The result names the damaged entry; its file must not appear, even partly written.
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
    // The two entries total 6000 bytes, over a 5000-byte limit.
    l.maxTotalBytes = 5000;
    QCOMPARE(int(zip::inspect(pacote, l).problem), int(zip::Problem::TooLarge));
    // Reset to defaults so that only the entry count is bounded next; two entries exceed a limit
    // of one.
    l = {};
    l.maxEntries = 1;
    QCOMPARE(int(zip::inspect(pacote, l).problem), int(zip::Problem::TooLarge));
    // With the default limits the same archive passes.
    QVERIFY(zip::inspect(pacote).ok());
  }

  void signatures() {
    QTemporaryDir dir;
    const QString pacote = dir.filePath("p.zip");
    escrever(pacote, QByteArray(200000, 'p'));
    QString erro;
    QVERIFY2(pack::generateKeys(dir.filePath("Atualizacao.pub"), dir.filePath("chave.key"), &erro), qPrintable(erro));
    // The secret key is its owner's only, and never overwritten.
    QCOMPARE(int(QFileInfo(dir.filePath("chave.key")).permissions() & 0x0777), 0x0600);
    const QByteArray chave = ler(dir.filePath("chave.key"));
    // A second key generation onto an existing secret key must fail and leave its bytes unchanged.
    QVERIFY(!pack::generateKeys(dir.filePath("outra.pub"), dir.filePath("chave.key"), &erro));
    QCOMPARE(ler(dir.filePath("chave.key")), chave);
    // A version with letters is refused at signing, as the manifest reader refuses it below.
    QVERIFY(!pack::signPackage(pacote, dir.filePath("chave.key"), "2.x", &erro));
    QVERIFY2(pack::signPackage(pacote, dir.filePath("chave.key"), "2.0", &erro), qPrintable(erro));
    crypto::PackageManifest m;
    QCOMPARE(int(pack::verifyPackage(pacote, pacote + ".sig", dir.filePath("Atualizacao.pub"), &erro, &m)),
             int(pack::Verification::Good));
    QCOMPARE(m.name, QStringLiteral("p.zip"));
    QCOMPARE(m.version, QStringLiteral("2.0"));

    // Parses the text form of the public key and checks its decoded length against
    // kPublicKeyBytes.
    const auto pub = crypto::fromText(ler(dir.filePath("Atualizacao.pub")), crypto::kPublicKeyBytes);
    QVERIFY(pub);
    const crypto::SignatureFile sig = crypto::readSignatureFile(ler(pacote + ".sig"));
    QCOMPARE(int(sig.format), int(crypto::SignatureFormat::Manifest));
    QVERIFY(crypto::verifyManifest(sig, *pub));
    // The manifest carries the SHA-512 of the package file itself.
    QCOMPARE(sig.manifest.sha512, *crypto::sha512File(pacote));
    // Another version, name or digest in the manifest: not what was signed.
    for (int campo = 0; campo < 3; ++campo) {
      crypto::SignatureFile outro = sig;
      if (campo == 0) outro.manifest.version = "3.0";
      if (campo == 1) outro.manifest.name = "q.zip";
      // Flipping the lowest bit of the first digest byte is enough to break the signature.
      if (campo == 2) outro.manifest.sha512[0] = char(outro.manifest.sha512[0] ^ 1);
      QVERIFY(!crypto::verifyManifest(outro, *pub));
    }
    // A key from a fresh, unrelated pair must not verify the manifest.
    QVERIFY(!crypto::verifyManifest(sig, crypto::generateKeyPair().publicKey));
    // One byte changed in the package: the signature holds, the digest not.
    QByteArray b = ler(pacote);
    // The manifest and its signature stay valid, but the file's digest no longer matches the
    // signed one.
    b[100000] = 'q';
    escrever(dir.filePath("adulterado.zip"), b);
    QVERIFY(QFile::copy(pacote + ".sig", dir.filePath("adulterado.zip.sig")));
    QCOMPARE(int(pack::verifyPackage(dir.filePath("adulterado.zip"), dir.filePath("adulterado.zip.sig"),
                                 dir.filePath("Atualizacao.pub"), &erro)),
             int(pack::Verification::Bad));
    // Renamed: the signed name is not the file's.
    QVERIFY(QFile::copy(pacote, dir.filePath("renomeado.zip")));
    QCOMPARE(int(pack::verifyPackage(dir.filePath("renomeado.zip"), pacote + ".sig", dir.filePath("Atualizacao.pub"),
                                 &erro)),
             int(pack::Verification::Bad));
    // The message names the file name that was signed.
    QVERIFY(erro.contains("p.zip"));

    // The former format: still checked, answered as old.
    const auto secreta = crypto::fromText(chave, crypto::kSecretKeyBytes);
    QVERIFY(secreta);
    // An old-format signature is made over the whole file and written as text, with no manifest.
    escrever(dir.filePath("antiga.sig"), crypto::toText(*crypto::signFile(pacote, *secreta)));
    QCOMPARE(int(pack::verifyPackage(pacote, dir.filePath("antiga.sig"), dir.filePath("Atualizacao.pub"), &erro)),
             int(pack::Verification::OldFormat));
    QVERIFY(erro.contains("old format"));
    QCOMPARE(int(crypto::readSignatureFile(ler(dir.filePath("antiga.sig"))).format),
             int(crypto::SignatureFormat::OldFormat));
    QVERIFY(!crypto::fromText("não é base64", crypto::kPublicKeyBytes));
    // A base64 text decoding to 31 bytes is refused as a public key.
    QVERIFY(!crypto::fromText(QByteArray(31, 'A').toBase64(), crypto::kPublicKeyBytes));
  }

  // The manifest reader takes only what the signer writes.
  void manifestReader_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<int>("formato");
    // 128 lowercase hex characters, the length of a SHA-512 digest written in hex.
    const QByteArray sha = QByteArray(128, 'a');
    const QByteArray sig = QByteArray(64, 's').toBase64();
    // The exact form the signer writes: a header line, then name, digest, version and signature in
    // that order, each ending with a line feed.
    const QByteArray bom = "sonopaine-manifesto 1\nnome: p.zip\nsha512: " + sha + "\nversao: 2.0\nassinatura: " + sig + "\n";
    auto M = int(crypto::SignatureFormat::Manifest);
    auto I = int(crypto::SignatureFormat::Invalid);
    QTest::newRow("as written") << bom << M;
    QTest::newRow("no final line break") << bom.chopped(1) << I;
    QTest::newRow("an extra line") << bom + "x: y\n" << I;
    QTest::newRow("CR LF") << QByteArray(bom).replace("\n", "\r\n") << I;
    QTest::newRow("upper-case digest") << QByteArray(bom).replace(sha, sha.toUpper()) << I;
    QTest::newRow("short digest") << QByteArray(bom).replace(sha, sha.left(126)) << I;
    QTest::newRow("version with letters") << QByteArray(bom).replace("versao: 2.0", "versao: 2.0b") << I;
    QTest::newRow("empty version part") << QByteArray(bom).replace("versao: 2.0", "versao: 2..0") << I;
    QTest::newRow("name with a folder") << QByteArray(bom).replace("nome: p.zip", "nome: a/p.zip") << I;
    QTest::newRow("empty name") << QByteArray(bom).replace("nome: p.zip", "nome: ") << I;
    QTest::newRow("short signature") << QByteArray(bom).replace(sig, QByteArray(63, 's').toBase64()) << I;
    // Swapping the name and digest lines breaks the fixed order.
    QTest::newRow("other order") << QByteArray(bom).replace("nome: p.zip\nsha512: " + sha, "sha512: " + sha + "\nnome: p.zip") << I;
    // Trailing padding beyond the expected lines is refused.
    QTest::newRow("huge") << bom + QByteArray(5000, ' ') << I;
    // A bare base64 signature line is read as the old format.
    QTest::newRow("old format") << sig + "\n" << int(crypto::SignatureFormat::OldFormat);
  }
  void manifestReader() {
    QFETCH(QByteArray, texto);
    QFETCH(int, formato);
    QCOMPARE(int(crypto::readSignatureFile(texto).format), formato);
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
    // Four files from the folder plus the SQL script; the two folder entries are not counted.
    QCOMPARE(stats.files, 5);
    const zip::Result r = zip::inspect(dir.filePath("p.zip"));
    QVERIFY(r.ok());
    QStringList nomes;
    for (const zip::Entry& e : r.entries) nomes << e.name;
    // Hidden files are included, folders get their own entries with a trailing slash, and the
    // script is added last under a fixed name.
    QCOMPARE(nomes, (QStringList{".oculto", "Ajuda.txt", "Horas/", "Horas/HRS01.wav", "Vazia/", "Vazia/.keep",
                                 "AtualizaSonopaine.sql"}));
    // entries[1] is Ajuda.txt, whose owner read, write and execute bits become Unix mode 0700.
    QCOMPARE(r.entries[1].unixMode, 0700);
    // A folder given relative to the working folder makes the same names.
    const QString antes = QDir::currentPath();
    // The working folder is process-wide, so it is restored right after the build.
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
    // Neither the package nor a .part file beside it may remain after the failure.
    QVERIFY(!QFile::exists(dir.filePath("q.zip.part")));
  }
};

// A main without a GUI application object, which is enough for these file-only tests.
QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
