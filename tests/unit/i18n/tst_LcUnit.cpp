// The language file and the current language: results and release rules of
// LcSetLanguage, columns and code pages, the built-in string redirect, and
// a file that changes while its language is current.

#include "i18n/BuiltinStrings.h"
#include "i18n/DialogTexts.h"
#include "i18n/LcClassResource.h"
#include "i18n/LcUnit.h"
#include "platform/text/CodePage.h"
#include "platform/widgets/Dialogs.h"
#include "support/LanguageFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace sono;
using namespace sono::i18n;
using testing::le32;
using testing::source;

namespace {

// Collects the ids the enumeration callback is given; -1 in stopAfter never stops it.
struct EnumLog {
  QList<qint32> ids;
  int stopAfter = -1;  // return 0 once this many ids were seen
};

// A callback for LcSetLanguage whose context is an EnumLog; 0 asks to stop, 1 to go on, so with
// stopAfter 1 it returns 0 on the first id.
qint32 logIds(qint32 id, void* context) {
  auto* log = static_cast<EnumLog*>(context);
  log->ids.append(id);
  return log->stopAfter >= 0 && log->ids.size() >= log->stopAfter ? 0 : 1;
}

// Both sources hold 1005 and 1020, whose English texts differ from the built-in ones, so a test
// can tell which supplied a string; English also holds an empty 1006.
const char* kPortuguese =
    "language 1046\n[strings]\n1005 = &Sim\n1020 = Excluir registro?\n";
const char* kEnglish =
    "language 1033\n[strings]\n1005 = &Yes please\n1020 = Remove the record?\n1006 =\n";

// The bytes LcLoadResString gives for a built-in record, in the current language's code page.
QByteArray loaded(BuiltinStringId id) {
  QByteArray text;
  LcLoadResString(builtinRecord(id), text);
  return text;
}

}  // namespace

class TestLcUnit : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Compiles the sources into a language file in dir_ and returns its path.
  QString compiled(const QString& name, const QList<lcfc::LanguageSource>& langs, lcfc::BuildOptions o = {}) {
    return testing::writeFile(QDir(dir_.path()), name, lcfc::buildLanguageFile(langs, o));
  }
  // Portuguese then English; header kind and extraPair go into the name, so each variant has its
  // own file.
  QString twoLanguages(lcfc::HeaderKind header = lcfc::HeaderKind::LcHeader, bool extraPair = false) {
    lcfc::BuildOptions o;
    o.header = header;
    o.extraPair = extraPair;
    return compiled(QStringLiteral("two-%1-%2.lcf").arg(int(header)).arg(extraPair),
                    {source(kPortuguese), source(kEnglish)}, o);
  }

 private slots:
  // Runs after each test and releases the current language so none carries into the next.
  void cleanup() { LcReleaseLanguage(); }

  // Each module is broken in one way and must give -1 before any id is enumerated.
  void unusableFileGivesMinusOneWithoutEnumeration_data() {
    QTest::addColumn<QByteArray>("bytes");
    // A valid header listing 1046 and 1033, from which the broken rows are made.
    const QByteArray good = testing::headerBytes(0, {1046, 1033});
    QTest::newRow("not a module") << QByteArray("plain text, not a module");
    QTest::newRow("no header resource") << testing::rcdataModule({{"1005", QByteArray(8, '\0')}});
    QTest::newRow("15-byte header") << testing::rcdataModule({{"LCHEADER", good.first(15)}});
    // The first eight bytes are replaced with a magic differing in its last letter.
    QTest::newRow("wrong magic") << testing::rcdataModule({{"LCHEADER", QByteArray("LCHEADEX") + good.mid(8)}});
    // Giving the content the resource's own name as its magic is still refused.
    QTest::newRow("wrong magic under LCHEADE2")
        << testing::rcdataModule({{"LCHEADE2", QByteArray("LCHEADE2") + good.mid(8)}});
    QByteArray cut = testing::rcdataModule({{"LCHEADER", good}});
    cut.truncate(0x200 + 16);  // the resource tree is cut off inside its directory
    QTest::newRow("resource tree past the end") << cut;
  }
  void unusableFileGivesMinusOneWithoutEnumeration() {
    QFETCH(QByteArray, bytes);
    // A language is made current first, so the test shows a failed load also drops it and the
    // built-in &Yes returns.
    QVERIFY(LcSetLanguage(twoLanguages(), 1033) == 1);  // a language current before
    const QString path = testing::writeFile(QDir(dir_.path()), "broken.lcf", bytes);
    EnumLog log;
    QCOMPARE(LcSetLanguage(path, 1033, logIds, &log), -1);
    QVERIFY(log.ids.isEmpty());
    QVERIFY(LcCurrentLanguage() == nullptr);
    QCOMPARE(builtinString(SMsgDlgYes), QStringLiteral("&Yes"));
  }

  void missingFileGivesMinusOne() {
    EnumLog log;
    QCOMPARE(LcSetLanguage(dir_.filePath("absent.lcf"), 1046, logIds, &log), -1);
    QVERIFY(log.ids.isEmpty());
  }

  // A file without the asked id enumerates every id, returns 0, releases the previous language and
  // installs no TProc, so built-in texts return.
  void languageNotInFileGivesZeroAndNothingCurrent() {
    QCOMPARE(LcSetLanguage(twoLanguages(), 1033), 1);
    QCOMPARE(builtinString(SDeleteRecordQuestion), QStringLiteral("Remove the record?"));
    EnumLog log;
    QCOMPARE(LcSetLanguage(twoLanguages(), 1041, logIds, &log), 0);
    QCOMPARE(log.ids, (QList<qint32>{1046, 1033}));
    QVERIFY(LcCurrentLanguage() == nullptr);
    QVERIFY(TProc::installed() == nullptr);
    QCOMPARE(builtinString(SDeleteRecordQuestion), QStringLiteral("Delete record?"));
  }

  // StringColumn is English's place among the columns, 1, or 2 with the extra pair; EntryColumn
  // stays 1, and 1033 gets code page 1252 under either header.
  void columnsAndCodePages_data() {
    QTest::addColumn<int>("header");
    QTest::addColumn<bool>("extraPair");
    QTest::addColumn<int>("stringColumn");
    QTest::addRow("LCHEADER") << int(lcfc::HeaderKind::LcHeader) << false << 1;
    QTest::addRow("LCHEADER, flag") << int(lcfc::HeaderKind::LcHeader) << true << 2;
    QTest::addRow("LCHEADE2") << int(lcfc::HeaderKind::LcHeade2) << false << 1;
    QTest::addRow("LCHEADE2, flag") << int(lcfc::HeaderKind::LcHeade2) << true << 2;
  }
  void columnsAndCodePages() {
    QFETCH(int, header);
    QFETCH(bool, extraPair);
    QFETCH(int, stringColumn);
    QCOMPARE(LcSetLanguage(twoLanguages(lcfc::HeaderKind(header), extraPair), 1033), 1);
    const TLcf* lcf = LcCurrentLanguage();
    QVERIFY(lcf);
    QCOMPARE(lcf->StringColumn, stringColumn);
    QCOMPARE(lcf->EntryColumn, 1);
    QCOMPARE(lcf->CodePage, 1252);
    QCOMPARE(loaded(SMsgDlgYes), QByteArray("&Yes please"));
    QCOMPARE(builtinString(SMsgDlgYes), QStringLiteral("&Yes please"));
  }

  // Under LCHEADER the codepage line is ignored and the id's default, 932 for 1041, is used.
  void codePageComesFromTheHeaderUnderLcheade2() {
    // Under LCHEADE2 the file's table wins over the language's default.
    auto jp = source("language 1041\ncodepage 1252\n[strings]\n1005 = Yes\n");
    lcfc::BuildOptions o;
    o.header = lcfc::HeaderKind::LcHeade2;
    QCOMPARE(LcSetLanguage(compiled("cp2.lcf", {jp}, o), 1041), 1);
    QCOMPARE(LcCurrentLanguage()->CodePage, 1252);
    o.header = lcfc::HeaderKind::LcHeader;
    QCOMPARE(LcSetLanguage(compiled("cp1.lcf", {jp}, o), 1041), 1);
    QCOMPARE(LcCurrentLanguage()->CodePage, 932);
  }

  // Stopping the enumeration after 1046 does not stop the selection: English is still found at
  // column 1.
  void enumerationStopsButLanguageIsStillSelected() {
    EnumLog log;
    log.stopAfter = 1;
    QCOMPARE(LcSetLanguage(twoLanguages(), 1033, logIds, &log), 1);
    QCOMPARE(log.ids, QList<qint32>{1046});
    QCOMPARE(LcCurrentLanguage()->EntryColumn, 1);
  }

  // With two sources of the same id the first, at column 0, is used.
  void firstOfTwoEqualIdsIsUsed() {
    auto first = source("language 1033\n[strings]\n1005 = first\n");
    auto second = source("language 1033\n[strings]\n1005 = second\n");
    QCOMPARE(LcSetLanguage(compiled("dup.lcf", {first, second}), 1033), 1);
    QCOMPARE(LcCurrentLanguage()->StringColumn, 0);
    QCOMPARE(loaded(SMsgDlgYes), QByteArray("first"));
  }

  // In these rows English has no text for the id, a length of -1 for its column, or a stored empty
  // text; only the first two fall back to the built-in text.
  void builtinTextWhenTheFileHasNone_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("expected");
    QTest::addRow("no string resource") << int(SMsgDlgCancel) << QByteArray("Cancel");
    QTest::addRow("length -1 for the column") << int(SMsgDlgAbort) << QByteArray("&Abort");
    QTest::addRow("zero length: empty text") << int(SMsgDlgNo) << QByteArray();
  }
  void builtinTextWhenTheFileHasNone() {
    QFETCH(int, id);
    QFETCH(QByteArray, expected);
    // 1009 exists, but only for Portuguese.
    auto pt = source("language 1046\n[strings]\n1009 = &Anular\n");
    auto en = source("language 1033\n[strings]\n1006 =\n");
    QCOMPARE(LcSetLanguage(compiled("gaps.lcf", {pt, en}), 1033), 1);
    QCOMPARE(loaded(BuiltinStringId(id)), expected);
  }

  // Each pair is an offset and a length as little-endian 32-bit ints, one pair per language,
  // followed by "Hi" in UTF-16; any damaged pair must give the built-in text.
  void damagedStringResourceFallsBackToBuiltin_data() {
    QTest::addColumn<QByteArray>("pairs");
    const QByteArray text = testing::utf16le("Hi");
    QTest::addRow("offset past the end") << (le32(9999) + le32(4) + le32(9999) + le32(4) + text);
    // Offset 16 is where the text starts after two 8-byte pairs; in the last row one pair ends at
    // 8, so English has no pair.
    QTest::addRow("length past the end") << (le32(16) + le32(400) + le32(16) + le32(400) + text);
    QTest::addRow("negative offset") << (le32(-8) + le32(4) + le32(-8) + le32(4) + text);
    QTest::addRow("negative length") << (le32(16) + le32(-4) + le32(16) + le32(-4) + text);
    // 3 bytes are not a whole number of UTF-16 units.
    QTest::addRow("odd length") << (le32(16) + le32(3) + le32(16) + le32(3) + text);
    QTest::addRow("pair for the column missing") << (le32(8) + le32(4) + text);
  }
  void damagedStringResourceFallsBackToBuiltin() {
    QFETCH(QByteArray, pairs);
    const QString path = testing::writeFile(
        QDir(dir_.path()), "pairs.lcf",
        testing::rcdataModule({{"LCHEADER", testing::headerBytes(0, {1046, 1033})}, {"1007", pairs}}));
    QCOMPARE(LcSetLanguage(path, 1033), 1);
    QCOMPARE(loaded(SMsgDlgOK), QByteArray("OK"));
  }

  // The count is the le32 at bytes 12 to 15 of the header.
  void damagedHeaderCounts_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QList<qint32>>("enumerated");
    QTest::addColumn<int>("result");
    QByteArray longCount = testing::headerBytes(0, {1046, 1033});
    longCount.replace(12, 4, le32(1000));
    QByteArray negative = testing::headerBytes(0, {1046, 1033});
    negative.replace(12, 4, le32(-5));
    // A count past the data still enumerates both ids and selects English; a negative count
    // enumerates none and gives 0.
    QTest::addRow("count beyond the data") << longCount << QList<qint32>{1046, 1033} << 1;
    QTest::addRow("negative count") << negative << QList<qint32>{} << 0;
    // The header bytes have no code page table yet are read under LCHEADE2, which leaves CodePage
    // at 0.
    QTest::addRow("LCHEADE2 without its code pages")
        << testing::headerBytes(0, {1046, 1033}) << QList<qint32>{1046, 1033} << 1;
  }
  void damagedHeaderCounts() {
    QFETCH(QByteArray, header);
    QFETCH(QList<qint32>, enumerated);
    QFETCH(int, result);
    // The data tag decides under which resource name the header is stored.
    const bool second = QByteArray(QTest::currentDataTag()).startsWith("LCHEADE2");
    const QString path = testing::writeFile(QDir(dir_.path()), "counts.lcf",
                                            testing::rcdataModule({{second ? "LCHEADE2" : "LCHEADER", header}}));
    EnumLog log;
    QCOMPARE(LcSetLanguage(path, 1033, logIds, &log), result);
    QCOMPARE(log.ids, enumerated);
    if (second) QCOMPARE(LcCurrentLanguage()->CodePage, 0);  // system default
  }

  void multiByteCodePageConvertedInFull() {
    // Shift-JIS writes each of these characters in two bytes.
    auto jp = source("language 1041\n[strings]\n1005 = \\u65E5\\u672C\\u8A9E OK\n");
    QCOMPARE(LcSetLanguage(compiled("jp.lcf", {jp}), 1041), 1);
    QCOMPARE(LcCurrentLanguage()->CodePage, 932);
    const QByteArray expected("\x93\xFA\x96\x7B\x8C\xEA OK");
    QCOMPARE(loaded(SMsgDlgYes), expected);
    QCOMPARE(loaded(SMsgDlgYes).size(), 9);  // 6 UTF-16 units became 9 bytes
    QCOMPARE(builtinString(SMsgDlgYes), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E OK"));
  }

  // Code page 1252 lacks the character, so it becomes '?' while '!' is kept.
  void charactersTheCodePageLacksBecomeQuestionMarks() {
    auto en = source("language 1033\n[strings]\n1005 = \\u65E5!\n");
    QCOMPARE(LcSetLanguage(compiled("lossy.lcf", {en}), 1033), 1);
    QCOMPARE(loaded(SMsgDlgYes), QByteArray("?!"));
  }

  // A record whose second field points to text gives that text back without looking it up.
  void recordCarryingItsTextIsReturnedAsIs() {
    QCOMPARE(LcSetLanguage(twoLanguages(), 1033), 1);
    static const char inlineText[] = "carried text";
    QByteArray text;
    LcLoadResString({builtinModule(), reinterpret_cast<quintptr>(inlineText)}, text);
    QCOMPARE(text, QByteArray("carried text"));
  }

  // The dialogs take their button texts from the built-in strings: Yes and Cancel follow the
  // Spanish file, No falls back, and a failed load brings back &Yes.
  void dialogButtonsFollowTheLanguage() {
    useBuiltinStringsForDialogs();
    auto es = source("language 3082\n[strings]\n1005 = &S\\u00ED\n1008 = Cancelar\n");
    QCOMPARE(LcSetLanguage(compiled("es.lcf", {es}), 3082), 1);
    QCOMPARE(dialogs::buttonText(dialogs::Yes), QString::fromUtf8("&S\xC3\xAD"));
    QCOMPARE(dialogs::buttonText(dialogs::Cancel), QStringLiteral("Cancelar"));
    QCOMPARE(dialogs::buttonText(dialogs::No), QStringLiteral("&No"));
    QCOMPARE(LcSetLanguage(dir_.filePath("absent.lcf"), 3082), -1);
    QCOMPARE(dialogs::buttonText(dialogs::Yes), QStringLiteral("&Yes"));
    // Clears the provider so later tests see the dialogs' own texts.
    dialogs::setButtonTextProvider({});
  }

  // A language file replaced or cut short while its language is current
  // (an update, a copy over the network) must not take the program down:
  // the language goes on as it was read.
  void fileChangedWhileCurrent_data() {
    // 0 empties the file, 0x240 cuts it inside its resources.
    QTest::addColumn<int>("keep");  // bytes left in place; -1: overwritten with another file
    QTest::newRow("truncated to nothing") << 0;
    QTest::newRow("cut inside its resources") << 0x240;
    QTest::newRow("overwritten in place by another file") << -1;
  }
  void fileChangedWhileCurrent() {
    QFETCH(int, keep);
    auto en = source(
        "language 1033\n[strings]\n1005 = &Yes please\n1020 = Remove the record?\n"
        "[TFrmTeste]\nlblMensagem-Caption = Message\n");
    const QString path = compiled("changing.lcf", {source(kPortuguese), en});
    QCOMPARE(LcSetLanguage(path, 1033), 1);
    QFile file(path);
    if (keep >= 0) {
      QVERIFY(file.resize(keep));
    } else {
      auto other = source("language 1033\n[strings]\n1005 = Other\n");
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QVERIFY(file.write(lcfc::buildLanguageFile({other})) > 0);
      file.close();
    }
    QCOMPARE(builtinString(SMsgDlgYes), QStringLiteral("&Yes please"));
    QCOMPARE(builtinString(SDeleteRecordQuestion), QStringLiteral("Remove the record?"));
    // Class entries of the current language are checked as well as strings.
    const auto entries = LcClassEntries(*LcCurrentLanguage(), QStringLiteral("TFrmTeste"));
    QVERIFY(entries);
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->first().Text, QStringLiteral("Message"));
    // Read again, the file gives what it holds now.
    QCOMPARE(LcSetLanguage(path, 1033), keep >= 0 ? -1 : 1);
  }

  // A file one byte over 64 MiB is refused before any id is enumerated; at exactly 64 MiB the same
  // module is read, so the limit includes 64 MiB.
  void fileFarLargerThanALanguageFileIsRefused() {
    const QString path = compiled("huge.lcf", {source(kPortuguese), source(kEnglish)});
    QFile file(path);
    QVERIFY(file.resize(qint64(64) * 1024 * 1024 + 1));  // sparse: a valid module followed by zeros
    EnumLog log;
    QCOMPARE(LcSetLanguage(path, 1033, logIds, &log), -1);
    QVERIFY(log.ids.isEmpty());
    QVERIFY(file.resize(qint64(64) * 1024 * 1024));
    QCOMPARE(LcSetLanguage(path, 1033), 1);
  }

  void shippedLanguageFileOffersItsLanguages() {
    // SONO_BUILD_DIR must hold the built Sonopaine.lcf.
    const QString shipped = qEnvironmentVariable("SONO_BUILD_DIR") + "/Sonopaine.lcf";
    EnumLog log;
    QCOMPARE(LcSetLanguage(shipped, 3082, logIds, &log), 1);
    QCOMPARE(log.ids, (QList<qint32>{1046, 1033, 3082}));
    // The literal is split because E is a hex digit and would otherwise extend the escape.
    QCOMPARE(builtinString(SDeleteRecordQuestion), QString::fromUtf8("\xC2\xBF" "Eliminar registro?"));
    QCOMPARE(LcSetLanguage(shipped, 1033), 1);
    QCOMPARE(builtinString(SMsgDlgOK), QStringLiteral("OK"));
  }
};

QTEST_GUILESS_MAIN(TestLcUnit)
#include "tst_LcUnit.moc"
