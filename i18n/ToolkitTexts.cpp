/*
 * Installs a translator for a language's locale on construction and removes it on destruction, so
 * the object's lifetime is how long the toolkit shows that language; any failed step leaves
 * translator_ empty and installed() false.
 */
#include "i18n/ToolkitTexts.h"

#include "platform/text/LanguageInfo.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sono::i18n {

TLcToolkitTexts::TLcToolkitTexts(qint32 langId, const QString& folder) {
  if (!QCoreApplication::instance()) return;
  const QString locale = text::localeNameOfLcid(langId);
  if (locale.isEmpty()) return;
  auto translator = std::make_unique<QTranslator>();
  const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  // "qt_pt_BR" first, then "qt_pt": a regional variant without catalogs of
  // its own gets its language's.
  if (!translator->load(QLocale(locale), QStringLiteral("qt"), QStringLiteral("_"), from)) return;
  if (!QCoreApplication::installTranslator(translator.get())) return;
  // Kept only once installed, so the destructor removes just a translator the application actually
  // holds.
  translator_ = std::move(translator);
}

TLcToolkitTexts::~TLcToolkitTexts() {
  if (translator_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace sono::i18n
