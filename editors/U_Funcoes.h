#pragma once
// Routines the editor windows share.

#include <QString>
#include <QStringList>

namespace sono::editors {

// The skins in `pasta`: the names, without their ".skn", of the files there
// whose names end in ".skn" (in any letter case, hidden ones too), sorted
// without regard to case. Folders, and a file named ".skn" alone, are not
// skins. A folder that is missing or unreadable lists none.
QStringList ListarSkins(const QString& pasta);

}  // namespace sono::editors
