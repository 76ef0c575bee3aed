#pragma once

#include <QString>
#include <QStringList>

namespace sono::audio {

// The file types the reader plays, as an open-file filter: all of them
// first, then one entry per kind. Names on disk tell case apart, so each
// pattern comes in lower case, upper case and capitalised.
QString audioFileFilter();
// The name extensions (lower case, without the dot) of those types.
QStringList audioFileExtensions();

}  // namespace sono::audio
