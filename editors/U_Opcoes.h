#pragma once
// The options window (skin, language, output device, buffers).

#include <QDialog>
#include <functional>
#include <memory>

namespace sono::widgets {
class TPNGButton;
}

class TFrmOpcoes : public QDialog {
  Q_OBJECT
 public:
  // A window this one opens modally, made anew for each opening.
  using FabricaJanela = std::function<std::unique_ptr<QDialog>(QWidget* parent)>;

  explicit TFrmOpcoes(QWidget* parent = nullptr);

  // --- This terminal's own settings ---
  // "Ajustes deste terminal" opens the window `f` makes; until one is
  // given the button is disabled.
  void setJanelaAjustesTerminal(FabricaJanela f);
  void btnAjustesTerminalClick();
  sono::widgets::TPNGButton* btnAjustesTerminal;

 private:
  FabricaJanela fabricaAjustesTerminal_;
  // --- end ---
};
