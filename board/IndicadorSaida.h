#pragma once
// The top bar's mark of a board without sound: shown while the board's
// sound device (or the sound server behind it) is away, hidden otherwise.
// A widget of its own, so that the bar only has to place it.

#include <QLabel>
#include <functional>

namespace sono::board {

class TIndicadorSaida : public QLabel {
  Q_OBJECT
 public:
  static inline const QString kTexto = QStringLiteral("Sem saída de áudio");

  // `placa` gives the board's device number (it may change with the
  // configuration) each time the mark is brought up to date.
  explicit TIndicadorSaida(std::function<int()> placa, QWidget* parent = nullptr);

  // Shows or hides the mark as the device is now.
  void atualizar();

 private:
  std::function<int()> placa_;
};

}  // namespace sono::board
