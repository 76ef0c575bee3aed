#include "editors/U_Opcoes.h"

#include "platform/widgets/PngButton.h"

TFrmOpcoes::TFrmOpcoes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmOpcoes"));
  setWindowTitle(QStringLiteral("Opções"));

  // --- This terminal's own settings: beside "Verificar Atualizações" ---
  btnAjustesTerminal = new sono::widgets::TPNGButton(this);
  btnAjustesTerminal->setObjectName(QStringLiteral("btnAjustesTerminal"));
  btnAjustesTerminal->setText(QStringLiteral("Ajustes deste terminal"));
  btnAjustesTerminal->setCursor(Qt::PointingHandCursor);
  btnAjustesTerminal->setGeometry(242, 216, 160, 26);
  btnAjustesTerminal->setEnabled(false);
  connect(btnAjustesTerminal, &QAbstractButton::clicked, this, &TFrmOpcoes::btnAjustesTerminalClick);
  // --- end ---
}

// --- This terminal's own settings ---
void TFrmOpcoes::setJanelaAjustesTerminal(FabricaJanela f) {
  fabricaAjustesTerminal_ = std::move(f);
  btnAjustesTerminal->setEnabled(bool(fabricaAjustesTerminal_));
}

void TFrmOpcoes::btnAjustesTerminalClick() {
  if (!fabricaAjustesTerminal_) return;
  if (std::unique_ptr<QDialog> janela = fabricaAjustesTerminal_(this)) janela->exec();
}
// --- end ---
