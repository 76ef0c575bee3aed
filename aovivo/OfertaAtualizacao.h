#pragma once
// The start-up update offer: once the main window is first shown, the
// update server is asked in the background whether a package waits for
// this installation; if so the operator is asked whether to update now
// (only once no button sounds and no other window waits for an answer;
// No is the default), and Yes opens the update window with its run
// already started. The board is never held up and every failure of the
// check stays silent.

#include <QString>

class TDM;
class TFrmSonopaine;

namespace sono::aovivo {

// How often a question held back by a sounding button looks again.
inline constexpr int kEsperaSilencioMs = 1000;

void oferecerAtualizacao(TDM& dm, TFrmSonopaine& janela, const QString& pastaPrograma);

}  // namespace sono::aovivo
