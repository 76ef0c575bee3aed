#include "app/Application.h"

#include <QScreen>

#include "app/JanelaPrincipal.h"
#include "board/IdiomaInicial.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaConfiguracao.h"
#include "editors/U_Opcoes.h"
#include "i18n/DialogTexts.h"
#include "platform/audio/AudioSystem.h"

namespace sono::app {

Application::Application(const QString& folder) {
  // Standard boxes take their button texts from the built-in strings, so
  // they follow the current language.
  i18n::useBuiltinStringsForDialogs();
  dm_ = std::make_unique<TDM>(folder);
  dm_->DataModuleCreate();
  // The audio system comes up meanwhile, off this thread, on the device the
  // configuration names, so the first press is as fast as any other.
  int placa = 0;
  fb::FbDataset* cfg = dm_->TB_Configuracao;
  if (cfg->active() && !cfg->isEmpty()) placa = data::lerLinhaConfiguracao(*cfg).placa.value_or(0);
  audio::warmUp(placa);
  main_ = criarJanelaPrincipal(*dm_, folder);
  // The start-up instance of the options window is never shown; the options
  // command opens a fresh one each time.
  options_ = std::make_unique<TFrmOpcoes>(*dm_, main_->pastaPrograma(), board::arquivoIdioma(main_->pastaPrograma()),
                                          main_->CBIdiomas);
}

Application::~Application() {
  options_.reset();
  main_.reset();
  dm_.reset();
}

void Application::show() {
  // Without a window manager a maximise request is not honoured; the
  // window then fills the screen by itself.
  if (const QScreen* screen = main_->screen()) main_->setGeometry(screen->availableGeometry());
  main_->showMaximized();
}

}  // namespace sono::app
