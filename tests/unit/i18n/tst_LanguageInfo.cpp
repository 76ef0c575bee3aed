// Language ids: their locales, display names and default ANSI code pages,
// and the language a saved name selects.

#include "i18n/LanguageNames.h"
#include "platform/text/LanguageInfo.h"

#include <QTest>

using namespace sono::text;

// Checks defaultAnsiCodePage, locale and display names of ids, and the index a saved language name
// selects.
class TestLanguageInfo : public QObject {
  Q_OBJECT

 private slots:
  // An id with no ANSI code page, such as Hindi, and any id the function does not know, including
  // 0 and negatives, give 0.
  void codePages_data() {
    QTest::addColumn<int>("lcid");
    QTest::addColumn<int>("codePage");
    QTest::newRow("Portuguese (Brazil)") << 1046 << 1252;
    QTest::newRow("English (US)") << 1033 << 1252;
    QTest::newRow("Spanish (Spain)") << 3082 << 1252;
    QTest::newRow("Japanese") << 1041 << 932;
    QTest::newRow("Korean") << 1042 << 949;
    QTest::newRow("Chinese (PRC)") << 2052 << 936;
    QTest::newRow("Chinese (Taiwan)") << 1028 << 950;
    QTest::newRow("Russian") << 1049 << 1251;
    QTest::newRow("Polish") << 1045 << 1250;
    QTest::newRow("Greek") << 1032 << 1253;
    QTest::newRow("Turkish") << 1055 << 1254;
    QTest::newRow("Hebrew") << 1037 << 1255;
    QTest::newRow("Arabic (Saudi Arabia)") << 1025 << 1256;
    QTest::newRow("Lithuanian") << 1063 << 1257;
    QTest::newRow("Vietnamese") << 1066 << 1258;
    QTest::newRow("Thai") << 1054 << 874;
    // One language in two scripts takes two code pages: the Latin id 1250, the Cyrillic id 1251.
    QTest::newRow("Serbian Latin") << 2074 << 1250;
    QTest::newRow("Serbian Cyrillic") << 3098 << 1251;
    QTest::newRow("Hindi: Unicode only") << 1081 << 0;
    QTest::newRow("unknown id") << 0x7777 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -1 << 0;
  }
  void codePages() {
    QFETCH(int, lcid);
    QFETCH(int, codePage);
    QCOMPARE(defaultAnsiCodePage(lcid), codePage);
  }

  // languageDisplayName's second argument is the locale the name is written in: "en" or "pt_BR".
  void names_data() {
    QTest::addColumn<int>("lcid");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("inEnglish");
    QTest::addColumn<QString>("inPortuguese");
    QTest::newRow("1046") << 1046 << "pt_BR" << "Portuguese (Brazil)" << QString::fromUtf8("Português (Brasil)");
    QTest::newRow("1033") << 1033 << "en_US" << "English (United States)" << QString::fromUtf8("Inglês (Estados Unidos)");
    QTest::newRow("3082") << 3082 << "es_ES" << "Spanish (Spain)" << "Espanhol (Espanha)";
  }
  void names() {
    QFETCH(int, lcid);
    QFETCH(QString, locale);
    QFETCH(QString, inEnglish);
    QFETCH(QString, inPortuguese);
    QCOMPARE(localeNameOfLcid(lcid), locale);
    QCOMPARE(languageDisplayName(lcid, "en"), inEnglish);
    QCOMPARE(languageDisplayName(lcid, "pt_BR"), inPortuguese);
  }

  // CFG_IDIOMA holds the name the saving session offered, in whatever
  // interface language it had.
  void savedNameSelectsItsLanguage_data() {
    // The result is an index into ids, or -1 when nothing matches.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::addColumn<QStringList>("listed");  // the names offered now
    QTest::addColumn<int>("index");
    // The ids in the language file's order.
    const QList<qint32> file{1046, 1033, 3082};
    const QStringList english{"Portuguese (Brazil)", "English (United States)", "Spanish (Spain)"};
    const QStringList german{"Portugiesisch (Brasilien)", "Englisch (Vereinigte Staaten)", "Spanisch (Spanien)"};
    // A Portuguese name is found while English names are offered, so matching is not limited to
    // the listed names.
    QTest::newRow("named in Portuguese") << QString::fromUtf8("Inglês (Estados Unidos)") << file << english << 1;
    QTest::newRow("named in English") << "English (United States)" << file << german << 1;
    QTest::newRow("named in its own language") << QString::fromUtf8("Español (España)") << file << english << 2;
    QTest::newRow("Spanish named in Portuguese") << "Espanhol (Espanha)" << file << german << 2;
    QTest::newRow("Portuguese by its own name") << QString::fromUtf8("Português (Brasil)") << file << english << 0;
    // Comparison ignores case, accented capitals included.
    QTest::newRow("other letter case") << QString::fromUtf8("INGLÊS (ESTADOS UNIDOS)") << file << english << 1;
    // A name matches when it is one of the listed names, even in a language the file does not
    // hold.
    QTest::newRow("as offered now, in a language the file lacks")
        << "Englisch (Vereinigte Staaten)" << file << german << 1;
    // The same German name with English names listed and no German in the file gives -1.
    QTest::newRow("in a language neither offered now nor in the file")
        << "Englisch (Vereinigte Staaten)" << file << english << -1;
    // With 1031 in the file, the German name of 1033 matches with English names listed.
    QTest::newRow("in another language of the file")
        << "Englisch (Vereinigte Staaten)" << QList<qint32>{1046, 1033, 1031} << english << 1;
    QTest::newRow("a language the file does not hold") << "Japanese (Japan)" << file << english << -1;
    QTest::newRow("no language at all") << "Klingon" << file << english << -1;
    QTest::newRow("empty") << QString() << file << english << -1;
    // For an id with no known name, the listed placeholder matches at its position.
    QTest::newRow("an id the system does not know, as offered")
        << "<unknown>" << QList<qint32>{1046, 0x7777} << QStringList{"Portuguese (Brazil)", "<unknown>"} << 1;
    // With equal ids the first index wins, and the listed names need not match.
    QTest::newRow("first of two equal ids")
        << "English (United States)" << QList<qint32>{1033, 1033} << QStringList{"x", "y"} << 0;
  }
  void savedNameSelectsItsLanguage() {
    QFETCH(QString, saved);
    QFETCH(QList<qint32>, ids);
    QFETCH(QStringList, listed);
    QFETCH(int, index);
    QCOMPARE(sono::i18n::LcFindLanguageByName(saved, ids, listed), index);
  }

  void unknownIdIsTheBuiltinUnknownText() {
    // languageDisplayName gives an empty string for an unknown id, and LcLanguageName puts
    // "<unknown>" in its place.
    QVERIFY(languageDisplayName(0x7777, "en").isEmpty());
    QCOMPARE(sono::i18n::LcLanguageName(0x7777, "en"), QStringLiteral("<unknown>"));
    QCOMPARE(sono::i18n::LcLanguageName(1033, "en"), QStringLiteral("English (United States)"));
  }
};

QTEST_GUILESS_MAIN(TestLanguageInfo)
#include "tst_LanguageInfo.moc"
