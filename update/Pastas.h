#pragma once
// The package folder's housekeeping: emptying a folder tree without ever
// following a link out of it.

#include <QString>
#include <QStringList>

namespace sono::update {

// Appends the names of `pasta`'s sub-folders, "." and ".." included, to
// `lista`; links to folders are not sub-folders.
void listarPastas(const QString& pasta, QStringList& lista);

// Empties the folder tree `pasta` (ending in a separator), the folder
// itself kept; links are removed as links, a folder that is a link is
// left alone, and what cannot be removed stays.
void limparPasta(const QString& pasta);

// Whether the package folder may be used: a link there would have the
// folder it points to emptied after the run.
bool pastaPacoteSegura(const QString& pasta);

}  // namespace sono::update
