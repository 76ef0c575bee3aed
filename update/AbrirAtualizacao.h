#pragma once
// Opening the update window, the two ways the system does it: by hand from
// the options window (the operator starts the run with the window's start
// button), or after the start-up question (the run is started before the
// window is shown, so a probe that fails shows its messages first and the
// window then opens with every step failed).

#include <QString>
#include <memory>

class QWidget;
class TDM;
class TFrmAtualizacao;

namespace sono::update {

// A new update window; with `iniciar`, its run already started (as its
// start button starts it). The caller shows it modally and frees it.
std::unique_ptr<TFrmAtualizacao> criarJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent,
                                                        bool iniciar);

// Creates the window, shows it modally (starting its run as soon as it
// shows, with `iniciar`) and frees it.
void abrirJanelaAtualizacao(TDM& dm, const QString& pastaPrograma, QWidget* parent, bool iniciar);

}  // namespace sono::update
