#pragma once
// What this terminal (this studio computer) keeps for itself rather than
// in the shared database: the stop-all key, how many last seconds a
// sounding button signals, whether the board's hotkeys work from other
// programs, where the as-run log goes and which device pre-listens.

#include <QString>

class QSettings;

namespace sono::editors {

struct TAjustesTerminal {
  static constexpr int kSemPlaca = -2;  // no pre-listen device chosen
  static constexpr int kSegundosMaximo = 60;

  QString teclaPararTudo = QStringLiteral("Esc");  // shortcut text; empty: none
  int segundosFinais = 5;                          // 0: not signalled
  bool atalhosGlobais = false;
  QString pastaExibicao;  // empty: the folder of the station's logs
  int placaPreEscuta = kSemPlaca;
  QString nomePlacaPreEscuta;  // as listed when it was chosen

  bool operator==(const TAjustesTerminal&) const = default;
};

// Read from `s`; what is missing or unreadable keeps its default, numbers
// are kept within their range.
TAjustesTerminal LerAjustes(QSettings& s);
void GravarAjustes(QSettings& s, const TAjustesTerminal& a);

// Where this terminal's settings are kept: the user's configuration folder
// (~/.config/Kyrel/Sonopaine.conf).
QString ArquivoAjustes();

}  // namespace sono::editors
