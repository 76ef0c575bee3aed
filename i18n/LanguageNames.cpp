#include "i18n/LanguageNames.h"

#include "i18n/BuiltinStrings.h"
#include "platform/text/LanguageInfo.h"

namespace sono::i18n {
namespace {

bool sameName(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QString LcLanguageName(qint32 langId, const QString& displayLocale) {
  const QString name = text::languageDisplayName(langId, displayLocale);
  return name.isEmpty() ? builtinString(SUnknown) : name;
}

int LcFindLanguageByName(const QString& savedName, const QList<qint32>& langIds, const QStringList& listed) {
  if (savedName.isEmpty()) return -1;
  for (qsizetype i = 0; i < listed.size() && i < langIds.size(); ++i)
    if (sameName(listed[i], savedName)) return int(i);

  // Interface languages in a fixed order, so that a name two languages
  // share in different interface languages always picks the same one.
  QStringList locales{QStringLiteral("en")};
  for (qint32 id : langIds) {
    const QString locale = text::localeNameOfLcid(id);
    if (!locale.isEmpty() && !locales.contains(locale)) locales << locale;
  }
  for (const QString& locale : locales) {
    for (qsizetype i = 0; i < langIds.size(); ++i)
      if (sameName(text::languageDisplayName(langIds[i], locale), savedName)) return int(i);
  }
  return -1;
}

}  // namespace sono::i18n
