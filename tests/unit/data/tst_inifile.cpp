// BaseKyrel.ini reading: what the Windows profile functions would return.

#include "platform/ini/IniFile.h"
#include "platform/text/CodePage.h"

#include <QtTest>

using sono::ini::IniFile;

// Every lookup in values() reads section BANCO; text() decodes CAMINHO by the file's byte-order
// mark; hasSection tests a header; load of an absent path gives an empty optional.
class TstIniFile : public QObject {
  Q_OBJECT
 private slots:
  // An empty expected QByteArray means the key is not found.
  void values_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    // A CRLF file with two keys, reused by the rows for exact key, key case and a missing key.
    const QByteArray std = "[BANCO]\r\nCAMINHO=srv:/db/SONOPAINEDB.FDB\r\nCONECTA_KYREL_PLAY=S\r\n";
    QTest::newRow("plain") << std << QByteArray("CAMINHO") << QByteArray("srv:/db/SONOPAINEDB.FDB");
    QTest::newRow("key case") << std << QByteArray("conecta_kyrel_play") << QByteArray("S");
    // Section and key compare without case and with spaces trimmed, and the surrounding double
    // quotes and padding are dropped while the inner space stays: the value read is /a b/x.fdb.
    QTest::newRow("section case, spaces, quotes")
        << QByteArray("[ banco ]\nCAMINHO =  \"/a b/x.fdb\"  \n") << QByteArray("CAMINHO") << QByteArray("/a b/x.fdb");
    QTest::newRow("missing key") << std << QByteArray("CAMINHO_KYREL_PLAY") << QByteArray();
    QTest::newRow("first of a repeated key wins")
        << QByteArray("[BANCO]\nCAMINHO=/first.fdb\nCAMINHO=/second.fdb\n") << QByteArray("CAMINHO")
        << QByteArray("/first.fdb");
    // Only the first [BANCO] is searched: it holds just A=1, so CAMINHO=/late in the later BANCO
    // is never reached and the result is empty.
    QTest::newRow("only the first section of the name")
        << QByteArray("[BANCO]\nA=1\n[OUTRO]\nCAMINHO=/other\n[BANCO]\nCAMINHO=/late\n") << QByteArray("CAMINHO")
        << QByteArray();
    QTest::newRow("other section") << QByteArray("[OUTRO]\nCAMINHO=/x\n") << QByteArray("CAMINHO") << QByteArray();
    QTest::newRow("comment") << QByteArray("[BANCO]\n;CAMINHO=/x\n") << QByteArray("CAMINHO") << QByteArray();
    QTest::newRow("no line end") << QByteArray("[BANCO]\nCAMINHO=/x") << QByteArray("CAMINHO") << QByteArray("/x");
    // The explicit length 9 keeps the zero bytes; bytes without a bracketed section give no value.
    QTest::newRow("binary") << QByteArray("\x00\xff[\x01\x02=\x00\n\xfe", 9) << QByteArray("CAMINHO") << QByteArray();
    // Only the first '=' splits the key from the value, so the value keeps a=b.
    QTest::newRow("equals in value") << QByteArray("[BANCO]\nCAMINHO=a=b\n") << QByteArray("CAMINHO")
                                     << QByteArray("a=b");
  }
  void values() {
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    QCOMPARE(IniFile(contents).value("BANCO", key), expected);
  }

  // value() gives raw bytes, and fromAnsi decodes them as code page 1252, turning \xe1 and \xc1
  // into the accented letters of the expected string.
  void accentedPathIsCodePage1252() {
    // The literal is split after \xe1 because d is a hex digit and would otherwise extend the
    // escape.
    const IniFile ini(QByteArray("[BANCO]\nCAMINHO=/r\xe1" "dio/\xc1udio.fdb\n"));
    QCOMPARE(sono::text::fromAnsi(ini.value("BANCO", "CAMINHO")), QString::fromUtf8("/rádio/Áudio.fdb"));
  }

  // The text of CAMINHO as the file is written: a byte-order mark says
  // UTF-8 (or UTF-16); without one the file is code page 1252.
  void encodings_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expected");
    const QString radio = QString::fromUtf8("/rádio/Áudio €.fdb");
    const QByteArray utf8 = "[BANCO]\r\nCAMINHO=" + radio.toUtf8() + "\r\n";
    // The same path written in 1252 bytes, with \x80 standing for the euro sign, gives the same
    // QString as the UTF-8 rows.
    QTest::newRow("1252, no mark") << QByteArray("[BANCO]\r\nCAMINHO=/r\xe1" "dio/\xc1udio \x80.fdb\r\n") << radio;
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + utf8 << radio;
    QTest::newRow("UTF-8 with mark, server path")
        << QByteArray("\xEF\xBB\xBF[BANCO]\nCAMINHO=srv:/db/SONOPAINEDB.FDB\n") << QStringLiteral("srv:/db/SONOPAINEDB.FDB");
    // Without a mark each byte is one 1252 character, so the two UTF-8 bytes of á come back as two
    // characters, Ã¡.
    QTest::newRow("UTF-8 without mark is 1252")
        << QByteArray("[BANCO]\nCAMINHO=/r\xC3\xA1" "dio.fdb\n") << QString::fromUtf8("/rÃ¡dio.fdb");
    // Each UTF-16 unit of this text is written as two bytes after the mark: low byte first after
    // FF FE, high byte first after FE FF.
    QString utf16Text = QStringLiteral("[BANCO]\r\nCAMINHO=") + radio + QStringLiteral("\r\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : std::as_const(utf16Text)) {
      le += char(c.unicode() & 0xff);
      le += char(c.unicode() >> 8);
      be += char(c.unicode() >> 8);
      be += char(c.unicode() & 0xff);
    }
    QTest::newRow("UTF-16 LE with mark") << le << radio;
    QTest::newRow("UTF-16 BE with mark") << be << radio;
    // A mark with nothing after it holds no section, so text() is empty.
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QString();
    // The mark counts only at the start of the file; inside a value its three bytes are three 1252
    // characters.
    QTest::newRow("mark inside a line is a byte") << QByteArray("[BANCO]\nCAMINHO=\xEF\xBB\xBFx\n")
                                                  << QString::fromUtf8("ï»¿x");
  }
  void encodings() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    QCOMPARE(IniFile(contents).text("BANCO", "CAMINHO"), expected);
  }

  void sectionPresence() {
    // A header matches without case; a name on a line without brackets is not a section.
    QVERIFY(IniFile("[banco]\n").hasSection("BANCO"));
    QVERIFY(!IniFile("BANCO\nCAMINHO=x").hasSection("BANCO"));
    // A path that does not exist gives no value at all rather than an empty file.
    QVERIFY(!IniFile::load(QStringLiteral("/nonexistent/BaseKyrel.ini")).has_value());
  }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
