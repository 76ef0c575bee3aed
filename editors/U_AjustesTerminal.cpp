/*
 * Builds the terminal settings dialog and turns its widgets back into settings. The constructor
 * lays out the widgets in montarJanela, translates them, then fills them in preencher; that order
 * matters because preencher copies texts from the hidden lbl* labels, which must already be
 * translated. Signals keep the loudness spin box and the remote-control address and QR code in
 * step with the choices. "Gravar" reads everything back through ajustes, which starts from the
 * settings it was given so fields the window does not show pass through unchanged, checks the log
 * folder and the listen address, and hands the result to the callback before closing.
 */
#include "editors/U_AjustesTerminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "i18n/LcTranslate.h"
#include "platform/qr/CodigoQR.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/HotKeyEdit.h"

using sono::editors::TAjustesTerminal;
using sono::hotkeys::Disponibilidade;

namespace {

// Without a rectangle the label is hidden: such labels only carry a text that translation can
// replace and the code copies from.
QLabel* rotulo(QWidget* parent, const char* nome, const QString& texto, const QRect& r = {}) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nome));
  if (r.isValid())
    l->setGeometry(r);
  else
    l->hide();
  return l;
}

// Whether the as-run log can be written into `pasta` (made when missing).
bool pastaGravavel(const QString& pasta) {
  // mkpath also succeeds when the folder already exists, so an existing folder goes on to the
  // directory and writability tests.
  if (!QDir().mkpath(pasta)) return false;
  const QFileInfo info(pasta);
  return info.isDir() && info.isWritable();
}

}  // namespace

TFrmAjustesTerminal::TFrmAjustesTerminal(const TAjustesTerminal& atuais, const QString& pastaPadrao,
                                         const QList<Placa>& placas, Disponibilidade atalhos, AoGravar aoGravar,
                                         QWidget* parent)
    : QDialog(parent),
      atuais_(atuais),
      pastaPadrao_(pastaPadrao),
      placas_(placas),
      atalhos_(atalhos),
      aoGravar_(std::move(aoGravar)) {
  setObjectName(QStringLiteral("FrmAjustesTerminal"));
  setWindowTitle(QStringLiteral("Ajustes deste terminal"));
  setModal(true);
  montarJanela();
  sono::i18n::LcTranslateComponent(this);
  preencher();
}

void TFrmAjustesTerminal::montarJanela() {
  // The widgets are placed at fixed coordinates, so the window does not resize.
  setFixedSize(440, 522);
  GroupBox1 = new QGroupBox(QStringLiteral("No ar: "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(6, 6, 428, 274);

  Label1 = rotulo(GroupBox1, "Label1", QStringLiteral("Tecla de parar tudo:"), QRect(10, 24, 250, 15));
  EdTeclaPararTudo = new sono::widgets::THotKeyEdit(GroupBox1);
  EdTeclaPararTudo->setObjectName(QStringLiteral("EdTeclaPararTudo"));
  EdTeclaPararTudo->setGeometry(268, 20, 150, 22);

  Label2 =
      rotulo(GroupBox1, "Label2", QStringLiteral("Segundos finais em destaque (0: nenhum):"), QRect(10, 54, 250, 15));
  SpSegundosFinais = new QSpinBox(GroupBox1);
  SpSegundosFinais->setObjectName(QStringLiteral("SpSegundosFinais"));
  // The spin box clamps on setValue, so a stored count above the maximum shows as the maximum and
  // is saved that way.
  SpSegundosFinais->setRange(0, TAjustesTerminal::kSegundosMaximo);
  SpSegundosFinais->setGeometry(268, 50, 60, 22);

  CbAtalhosGlobais =
      new QCheckBox(QStringLiteral("As teclas de atalho do quadro funcionam com outro programa em foco"), GroupBox1);
  CbAtalhosGlobais->setObjectName(QStringLiteral("CbAtalhosGlobais"));
  CbAtalhosGlobais->setGeometry(10, 82, 410, 18);
  // Kept visible; preencher leaves it empty when global hotkeys are available and puts the reason
  // in it otherwise.
  LEstadoAtalhos = rotulo(GroupBox1, "LEstadoAtalhos", QString(), QRect(28, 102, 392, 15));
  LEstadoAtalhos->setStyleSheet(QStringLiteral("color: #b00000;"));

  Label3 = rotulo(GroupBox1, "Label3", QStringLiteral("Pasta do registro de exibição:"), QRect(10, 130, 410, 15));
  EdPastaExibicao = new QLineEdit(GroupBox1);
  EdPastaExibicao->setObjectName(QStringLiteral("EdPastaExibicao"));
  EdPastaExibicao->setGeometry(10, 148, 408, 22);

  Label4 = rotulo(GroupBox1, "Label4", QStringLiteral("Placa de som da pré-escuta:"), QRect(10, 182, 410, 15));
  CBPlacaPreEscuta = new QComboBox(GroupBox1);
  CBPlacaPreEscuta->setObjectName(QStringLiteral("CBPlacaPreEscuta"));
  CBPlacaPreEscuta->setGeometry(10, 200, 408, 22);

  Label8 = rotulo(GroupBox1, "Label8", QStringLiteral("Alvo de loudness:"), QRect(10, 238, 130, 15));
  CBAlvoLoudness = new QComboBox(GroupBox1);
  CBAlvoLoudness->setObjectName(QStringLiteral("CBAlvoLoudness"));
  CBAlvoLoudness->setGeometry(140, 234, 170, 22);
  SpAlvoLoudness = new QDoubleSpinBox(GroupBox1);
  SpAlvoLoudness->setObjectName(QStringLiteral("SpAlvoLoudness"));
  SpAlvoLoudness->setGeometry(318, 234, 100, 22);
  SpAlvoLoudness->setRange(-40.0, -5.0);
  SpAlvoLoudness->setDecimals(1);
  SpAlvoLoudness->setSingleStep(0.5);
  SpAlvoLoudness->setSuffix(QStringLiteral(" LUFS"));
  // The value shown when no target is stored; preencher overwrites it only when one is.
  SpAlvoLoudness->setValue(-23.0);
  // Connected before preencher fills the combo, so clearing and refilling it already calls
  // mostrarAlvo; preencher calls it again because setting an index equal to the current one emits
  // nothing.
  connect(CBAlvoLoudness, &QComboBox::currentIndexChanged, this, &TFrmAjustesTerminal::mostrarAlvo);

  BGravar = new QPushButton(QStringLiteral("&Gravar"), this);
  BGravar->setObjectName(QStringLiteral("BGravar"));
  GroupBox2 = new QGroupBox(QStringLiteral("Controle remoto: "), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(6, 286, 428, 194);
  CbControleRemoto = new QCheckBox(QStringLiteral("Comandar o quadro pela rede (navegador, API HTTP)"), GroupBox2);
  CbControleRemoto->setObjectName(QStringLiteral("CbControleRemoto"));
  CbControleRemoto->setGeometry(10, 22, 410, 18);
  Label5 = rotulo(GroupBox2, "Label5", QStringLiteral("Endereço de escuta:"), QRect(10, 50, 120, 15));
  CBEnderecoRemoto = new QComboBox(GroupBox2);
  CBEnderecoRemoto->setObjectName(QStringLiteral("CBEnderecoRemoto"));
  // Editable, so any address can be typed besides the ones listed; "Gravar" rejects text that does
  // not parse as an address.
  CBEnderecoRemoto->setEditable(true);
  CBEnderecoRemoto->setGeometry(130, 46, 130, 22);
  // This computer alone, every address, and each of its own on a network.
  CBEnderecoRemoto->addItem(QStringLiteral("127.0.0.1"));
  CBEnderecoRemoto->addItem(QStringLiteral("0.0.0.0"));
  for (const QHostAddress& a : QNetworkInterface::allAddresses())
    if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) CBEnderecoRemoto->addItem(a.toString());
  Label6 = rotulo(GroupBox2, "Label6", QStringLiteral("Porta:"), QRect(10, 80, 120, 15));
  SpPortaRemoto = new QSpinBox(GroupBox2);
  SpPortaRemoto->setObjectName(QStringLiteral("SpPortaRemoto"));
  SpPortaRemoto->setRange(1, 65535);
  SpPortaRemoto->setGeometry(130, 76, 80, 22);
  Label7 = rotulo(GroupBox2, "Label7", QStringLiteral("Código de acesso:"), QRect(10, 110, 120, 15));
  EdCodigoRemoto = new QLineEdit(GroupBox2);
  EdCodigoRemoto->setObjectName(QStringLiteral("EdCodigoRemoto"));
  // Only BNovoCodigoClick changes the code, and it redraws the address itself, so this field needs
  // no signal.
  EdCodigoRemoto->setReadOnly(true);
  EdCodigoRemoto->setGeometry(130, 106, 130, 22);
  BNovoCodigo = new QPushButton(QStringLiteral("Novo código"), GroupBox2);
  BNovoCodigo->setObjectName(QStringLiteral("BNovoCodigo"));
  BNovoCodigo->setGeometry(130, 132, 130, 24);
  LEnderecoRemoto = rotulo(GroupBox2, "LEnderecoRemoto", QString(), QRect(10, 162, 260, 28));
  LEnderecoRemoto->setWordWrap(true);
  LEnderecoRemoto->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LQRCodigo = rotulo(GroupBox2, "LQRCodigo", QString(), QRect(272, 18, 150, 150));
  LQRCodigo->setAlignment(Qt::AlignCenter);
  connect(BNovoCodigo, &QPushButton::clicked, this, &TFrmAjustesTerminal::BNovoCodigoClick);
  // Any change to the switch, the address or the port redraws the address text and the QR code.
  connect(CbControleRemoto, &QCheckBox::toggled, this, &TFrmAjustesTerminal::mostrarEndereco);
  connect(CBEnderecoRemoto, &QComboBox::currentTextChanged, this, &TFrmAjustesTerminal::mostrarEndereco);
  connect(SpPortaRemoto, &QSpinBox::valueChanged, this, &TFrmAjustesTerminal::mostrarEndereco);

  BGravar->setGeometry(268, 488, 80, 26);
  // Enter anywhere in the window presses "Gravar".
  BGravar->setDefault(true);
  BCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BCancelar->setObjectName(QStringLiteral("BCancelar"));
  BCancelar->setGeometry(354, 488, 80, 26);
  connect(BGravar, &QPushButton::clicked, this, &TFrmAjustesTerminal::BGravarClick);
  connect(BCancelar, &QPushButton::clicked, this, &TFrmAjustesTerminal::BCancelarClick);

  // These labels have no rectangle and stay hidden; they only carry texts for the list entries and
  // the messages.
  lblNenhuma = rotulo(this, "lblNenhuma", QStringLiteral("Nenhuma"));
  lblPadraoDoSistema = rotulo(this, "lblPadraoDoSistema", QStringLiteral("Padrão do sistema"));
  lblSemAreaDeTrabalho =
      rotulo(this, "lblSemAreaDeTrabalho", QStringLiteral("Indisponível: não há área de trabalho X11 nem Wayland."));
  lblWaylandSemAtalhosGlobais =
      rotulo(this, "lblWaylandSemAtalhosGlobais",
             QStringLiteral("Indisponível: esta área de trabalho Wayland não oferece atalhos globais."));
  lblNaoEPossivelGravarNaPasta =
      rotulo(this, "lblNaoEPossivelGravarNaPasta", QStringLiteral("Não é possível gravar na pasta"));
  lblEnderecoInvalido = rotulo(this, "lblEnderecoInvalido", QStringLiteral("Endereço de escuta inválido:"));
  lblDesligado = rotulo(this, "lblDesligado", QStringLiteral("Desligado"));
  lblOutroValor = rotulo(this, "lblOutroValor", QStringLiteral("Outro valor"));
}

namespace {

// The targets offered; the custom one is the last entry.
constexpr double kAlvosOferecidos[] = {-23.0, -18.0, -16.0};

QString textoAlvo(double lufs) {
  // The number is negated and given the Unicode minus sign: −23.0 gives "−23 LUFS (EBU R 128)",
  // −18.0 gives "−18 LUFS".
  return QString::number(-lufs).prepend(QChar(0x2212)) + QStringLiteral(" LUFS") +
         (lufs == -23.0 ? QStringLiteral(" (EBU R 128)") : QString());
}

}  // namespace

void TFrmAjustesTerminal::mostrarAlvo() {
  // Entry 0 (off) and the fixed targets disable the spin box; only the last entry enables it.
  SpAlvoLoudness->setEnabled(CBAlvoLoudness->currentIndex() == CBAlvoLoudness->count() - 1);
}

void TFrmAjustesTerminal::preencher() {
  EdTeclaPararTudo->setHotKeyText(atuais_.teclaPararTudo);
  SpSegundosFinais->setValue(atuais_.segundosFinais);
  CbAtalhosGlobais->setChecked(atuais_.atalhosGlobais);
  switch (atalhos_) {
    case Disponibilidade::Disponivel:
      LEstadoAtalhos->clear();
      break;
    case Disponibilidade::SemDesktop:
      // The message is taken from a hidden label, so the text shown is the translated one.
      LEstadoAtalhos->setText(lblSemAreaDeTrabalho->text());
      break;
    case Disponibilidade::WaylandSemPortal:
      LEstadoAtalhos->setText(lblWaylandSemAtalhosGlobais->text());
      break;
  }
  // Unavailable, the option is shown as kept, and cannot be changed here.
  CbAtalhosGlobais->setEnabled(atalhos_ == Disponibilidade::Disponivel);
  EdPastaExibicao->setText(atuais_.pastaExibicao);
  EdPastaExibicao->setPlaceholderText(QDir::toNativeSeparators(pastaPadrao_));

  CBPlacaPreEscuta->clear();
  // "Nenhuma" carries kSemPlaca as its data, so choosing it saves no device.
  CBPlacaPreEscuta->addItem(lblNenhuma->text(), TAjustesTerminal::kSemPlaca);
  bool achou = atuais_.placaPreEscuta == TAjustesTerminal::kSemPlaca;
  for (const auto& [numero, nome] : std::as_const(placas_)) {
    // The system default, any negative number, shows the translated label instead of the device's
    // name.
    CBPlacaPreEscuta->addItem(numero < 0 ? lblPadraoDoSistema->text() : nome, numero);
    achou = achou || numero == atuais_.placaPreEscuta;
  }
  // A device chosen before and not present now stays chosen, by its name.
  if (!achou) CBPlacaPreEscuta->addItem(atuais_.nomePlacaPreEscuta, atuais_.placaPreEscuta);
  // Every branch above adds an entry whose data is the stored number, so findData always finds
  // one; with duplicates, the first is chosen.
  CBPlacaPreEscuta->setCurrentIndex(CBPlacaPreEscuta->findData(atuais_.placaPreEscuta));

  CBAlvoLoudness->clear();
  CBAlvoLoudness->addItem(lblDesligado->text());
  // Only the fixed targets carry their value as data; "Desligado" and "Outro valor" carry none.
  for (double a : kAlvosOferecidos) CBAlvoLoudness->addItem(textoAlvo(a), a);
  CBAlvoLoudness->addItem(lblOutroValor->text());
  // With no stored target the choice stays at entry 0. A stored target selects the fixed entry of
  // equal value, or else the custom one: −18.0 selects entry 2, −20.0 selects "Outro valor" with
  // −20.0 in the spin box.
  int alvo = 0;
  if (atuais_.alvoLoudness) {
    alvo = CBAlvoLoudness->count() - 1;
    for (int i = 1; i < CBAlvoLoudness->count() - 1; ++i)
      if (CBAlvoLoudness->itemData(i).toDouble() == *atuais_.alvoLoudness) alvo = i;
    // The stored value goes into the spin box in every stored case, clamped to −40 … −5 by the
    // spin box.
    SpAlvoLoudness->setValue(*atuais_.alvoLoudness);
  }
  CBAlvoLoudness->setCurrentIndex(alvo);
  mostrarAlvo();

  CbControleRemoto->setChecked(atuais_.controleRemoto);
  CBEnderecoRemoto->setEditText(atuais_.enderecoRemoto);
  // A port of zero or below means none was stored, and the default port is offered.
  SpPortaRemoto->setValue(atuais_.portaRemoto > 0 ? atuais_.portaRemoto : TAjustesTerminal::kPortaRemotoPadrao);
  // The program makes the code; the operator only asks for a new one.
  EdCodigoRemoto->setText(atuais_.codigoRemoto.isEmpty() ? sono::editors::NovoCodigoAcesso() : atuais_.codigoRemoto);
  mostrarEndereco();
}

void TFrmAjustesTerminal::mostrarEndereco() {
  const bool ligado = CbControleRemoto->isChecked();
  // Address, port, code and new-code button are editable only while remote control is on.
  for (QWidget* w : {static_cast<QWidget*>(CBEnderecoRemoto), static_cast<QWidget*>(SpPortaRemoto),
                     static_cast<QWidget*>(EdCodigoRemoto), static_cast<QWidget*>(BNovoCodigo)})
    w->setEnabled(ligado);
  // The address is built even when remote control is off, but it and its QR code are shown only
  // when it is on.
  const QString url = sono::editors::EnderecoPagina(CBEnderecoRemoto->currentText().trimmed(), SpPortaRemoto->value(),
                                                    EdCodigoRemoto->text());
  LEnderecoRemoto->setText(ligado ? url : QString());
  const QImage qr = ligado ? sono::qr::imagemQR(url, 3) : QImage();
  // A null image, remote control off or no code made, clears the picture.
  LQRCodigo->setPixmap(qr.isNull() ? QPixmap() : QPixmap::fromImage(qr));
}

void TFrmAjustesTerminal::BNovoCodigoClick() {
  EdCodigoRemoto->setText(sono::editors::NovoCodigoAcesso());
  mostrarEndereco();
}

TAjustesTerminal TFrmAjustesTerminal::ajustes() const {
  // Fields the window does not show are carried over unchanged from the settings it was given.
  TAjustesTerminal a = atuais_;
  a.teclaPararTudo = EdTeclaPararTudo->hotKeyText();
  a.segundosFinais = SpSegundosFinais->value();
  a.atalhosGlobais = CbAtalhosGlobais->isChecked();
  a.pastaExibicao = EdPastaExibicao->text().trimmed();
  const QVariant placa = CBPlacaPreEscuta->currentData();
  // With no current entry, or one without data, no device is saved.
  a.placaPreEscuta = placa.isValid() ? placa.toInt() : TAjustesTerminal::kSemPlaca;
  // The device's name is kept along with its number, so preencher can show it by name when the
  // device is not present.
  a.nomePlacaPreEscuta = a.placaPreEscuta == TAjustesTerminal::kSemPlaca ? QString() : CBPlacaPreEscuta->currentText();
  a.controleRemoto = CbControleRemoto->isChecked();
  a.enderecoRemoto = CBEnderecoRemoto->currentText().trimmed();
  a.portaRemoto = SpPortaRemoto->value();
  a.codigoRemoto = EdCodigoRemoto->text();
  const int alvo = CBAlvoLoudness->currentIndex();
  // Index 0 (off) or no entry stores no target; the last entry takes the spin box's value; any
  // other takes the fixed value it carries.
  if (alvo <= 0)
    a.alvoLoudness.reset();
  else if (alvo == CBAlvoLoudness->count() - 1)
    a.alvoLoudness = SpAlvoLoudness->value();
  else
    a.alvoLoudness = CBAlvoLoudness->itemData(alvo).toDouble();
  return a;
}

void TFrmAjustesTerminal::BGravarClick() {
  const TAjustesTerminal a = ajustes();
  // An empty folder is not checked: the log then goes to the default folder.
  if (!a.pastaExibicao.isEmpty() && !pastaGravavel(a.pastaExibicao)) {
    // Nothing is stored: the operator corrects the folder or cancels.
    sono::dialogs::showMessage(lblNaoEPossivelGravarNaPasta->text() + QStringLiteral(" \"") + a.pastaExibicao +
                               QStringLiteral("\"."));
    EdPastaExibicao->setFocus();
    return;
  }
  // QHostAddress parses only numeric addresses, so a host name such as "localhost" is refused; the
  // address is checked only when remote control is on.
  if (a.controleRemoto && QHostAddress(a.enderecoRemoto).isNull()) {
    sono::dialogs::showMessage(lblEnderecoInvalido->text() + QStringLiteral(" \"") + a.enderecoRemoto +
                               QStringLiteral("\"."));
    CBEnderecoRemoto->setFocus();
    return;
  }
  // The callback runs before accept, so the settings are stored and applied before the dialog
  // returns.
  if (aoGravar_) aoGravar_(a);
  accept();
}

void TFrmAjustesTerminal::BCancelarClick() { reject(); }
