#include "board/IndicadorSaida.h"

#include "platform/audio/AudioSystem.h"

namespace sono::board {

TIndicadorSaida::TIndicadorSaida(std::function<int()> placa, QWidget* parent)
    : QLabel(kTexto, parent), placa_(std::move(placa)) {
  setObjectName(QStringLiteral("IndicadorSaida"));
  setAlignment(Qt::AlignCenter);
  setContentsMargins(8, 0, 8, 0);
  setStyleSheet(QStringLiteral("QLabel { color: white; background: #c01010; font-weight: bold; }"));
  // Told on the UI thread whenever an output goes away or comes back.
  audio::onOutputChange(this, [this] { atualizar(); });
  atualizar();
}

void TIndicadorSaida::atualizar() {
  setVisible(!audio::outputAvailable(placa_ ? placa_() : -1));
}

}  // namespace sono::board
