#pragma once
// The main window as the program runs it: the shell with its board, the
// button playback on that board, the pop-up commands and the windows the
// top bar opens, wired together over the data module.

#include <QString>
#include <memory>

class TDM;
class TFrmSonopaine;

namespace sono::app {

// `pasta` is the installation folder (the executable's). The playback and
// the commands belong to the window and go with it.
std::unique_ptr<TFrmSonopaine> criarJanelaPrincipal(TDM& dm, const QString& pasta);

}  // namespace sono::app
