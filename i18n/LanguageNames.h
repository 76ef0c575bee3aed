#pragma once
// The names under which the languages of the language file are offered and
// stored (CFG_IDIOMA): the system's display name of each language id in
// the user's interface language, or the built-in "<unknown>".

#include <QList>
#include <QString>
#include <QStringList>

namespace sono::i18n {

QString LcLanguageName(qint32 langId, const QString& displayLocale = {});

// The language a stored name (CFG_IDIOMA) selects among the file's
// languages `langIds` (file order), offered now under the names `listed`.
// The name was written under whatever interface language the saving
// session had, so it is compared, without regard to case, with the names
// offered now, then with each language's name in English, then in each
// language the file offers (the language's own name among them). Returns
// the index of the first language it names, -1 when it names none.
int LcFindLanguageByName(const QString& savedName, const QList<qint32>& langIds, const QStringList& listed);

}  // namespace sono::i18n
