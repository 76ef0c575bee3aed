#pragma once
// "Ajustes deste terminal": the settings this studio computer keeps for
// itself (TAjustesTerminal), reached from the options window. "Gravar"
// stores them and puts them into effect at once; "Cancelar" leaves
// everything as it was.

#include <QDialog>
#include <QList>
#include <QPair>
#include <functional>

#include "editors/AjustesTerminal.h"
#include "platform/hotkeys/GlobalHotkeys.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sono::widgets {
class THotKeyEdit;
}

class TFrmAjustesTerminal : public QDialog {
  Q_OBJECT
 public:
  // An output device as the list shows it: its number (−1 the system
  // default) and its name.
  using Placa = QPair<int, QString>;
  using AoGravar = std::function<void(const sono::editors::TAjustesTerminal&)>;

  // The window over the settings `atuais`. `pastaPadrao` is where the
  // as-run log goes when no folder is named; `placas` the output devices;
  // `atalhos` whether this desktop can have global hotkeys; `aoGravar`
  // stores and applies what "Gravar" confirms.
  TFrmAjustesTerminal(const sono::editors::TAjustesTerminal& atuais, const QString& pastaPadrao,
                      const QList<Placa>& placas, sono::hotkeys::Disponibilidade atalhos, AoGravar aoGravar,
                      QWidget* parent = nullptr);

  // The settings as the window shows them now.
  sono::editors::TAjustesTerminal ajustes() const;

  void BGravarClick();
  void BCancelarClick();
  void BNovoCodigoClick();

  QGroupBox* GroupBox1;
  QLabel* Label1;
  sono::widgets::THotKeyEdit* EdTeclaPararTudo;
  QLabel* Label2;
  QSpinBox* SpSegundosFinais;
  QCheckBox* CbAtalhosGlobais;
  QLabel* LEstadoAtalhos;
  QLabel* Label3;
  QLineEdit* EdPastaExibicao;
  QLabel* Label4;
  QComboBox* CBPlacaPreEscuta;
  QLabel* Label8;
  QComboBox* CBAlvoLoudness;
  QDoubleSpinBox* SpAlvoLoudness;
  QGroupBox* GroupBox2;
  QCheckBox* CbControleRemoto;
  QLabel* Label5;
  QComboBox* CBEnderecoRemoto;
  QLabel* Label6;
  QSpinBox* SpPortaRemoto;
  QLabel* Label7;
  QLineEdit* EdCodigoRemoto;
  QPushButton* BNovoCodigo;
  QLabel* LEnderecoRemoto;
  QLabel* LQRCodigo;
  QPushButton* BGravar;
  QPushButton* BCancelar;
  // Message labels.
  QLabel* lblNenhuma;
  QLabel* lblPadraoDoSistema;
  QLabel* lblSemAreaDeTrabalho;
  QLabel* lblWaylandSemAtalhosGlobais;
  QLabel* lblNaoEPossivelGravarNaPasta;
  QLabel* lblEnderecoInvalido;
  QLabel* lblDesligado;
  QLabel* lblOutroValor;

 private:
  void montarJanela();
  void preencher();
  // The page's address and its QR code, for what the window shows now.
  void mostrarEndereco();
  // The custom value is edited only when it is the choice.
  void mostrarAlvo();

  sono::editors::TAjustesTerminal atuais_;
  QString pastaPadrao_;
  QList<Placa> placas_;
  sono::hotkeys::Disponibilidade atalhos_;
  AoGravar aoGravar_;
};
