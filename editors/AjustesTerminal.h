#pragma once
// What this terminal (this studio computer) keeps for itself rather than
// in the shared database: the stop-all key, how many last seconds a
// sounding button signals, whether the board's hotkeys work from other
// programs, where the as-run log goes, which device pre-listens, the web
// remote and the loudness target.

#include <QString>
#include <optional>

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

  // The web remote: off unless switched on; on this computer alone until
  // another address (the studio network's) is chosen.
  static constexpr int kPortaRemotoPadrao = 8765;
  bool controleRemoto = false;
  QString enderecoRemoto = QStringLiteral("127.0.0.1");
  int portaRemoto = kPortaRemotoPadrao;
  QString codigoRemoto;  // the access code; empty: none made yet

  // The loudness every button, the time announcement and pre-listen play
  // at, in LUFS; none: off (each file at its own level).
  std::optional<double> alvoLoudness;

  bool operator==(const TAjustesTerminal&) const = default;
};

// Read from `s`; what is missing or unreadable keeps its default, numbers
// are kept within their range.
TAjustesTerminal LerAjustes(QSettings& s);
void GravarAjustes(QSettings& s, const TAjustesTerminal& a);

// A new access code for the web remote: 12 letters and digits that cannot
// be taken for one another, from the system's random source.
QString NovoCodigoAcesso();

// The address a tablet opens for the web remote listening on `endereco`
// and `porta`, with the code in its fragment (which a browser never sends
// to the listener). A listener on every address is reached by this
// computer's first address on the network.
QString EnderecoPagina(const QString& endereco, int porta, const QString& codigo);

// Where this terminal's settings are kept: the user's configuration folder
// (~/.config/Kyrel/Sonopaine.conf).
QString ArquivoAjustes();

}  // namespace sono::editors
