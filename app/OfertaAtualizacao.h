#pragma once
// The start-up update offer: once the main window is first shown, the
// update server is asked in the background whether a package waits for
// this installation; if so the operator is asked whether to update now,
// and Yes opens the update window with its run already started. The board
// is never held up and every failure of the check stays silent.

#include <QString>

class TDM;
class TFrmSonopaine;

namespace sono::app {

void oferecerAtualizacao(TDM& dm, TFrmSonopaine& janela, const QString& pastaPrograma);

}  // namespace sono::app
