#pragma once
// Where the station finds which file failed to play: one line per failure
// (time, profile, button, file, reason) in Sonopaine-falhas.csv, beside
// the database when it is an embedded one, else in the user's data folder
// (the same folder when the database's folder cannot be written).

#include <QString>

class TDM;
class TFrmSonopaine;

namespace sono::aovivo {

// The folder of the station's logs for the data module's database.
QString pastaDosRegistros(const TDM& dm);

// Has the failures of `janela`'s playback written there.
void registrarFalhas(TDM& dm, TFrmSonopaine& janela);

}  // namespace sono::aovivo
