/*
 * Runs the button properties dialog over the current row of dm_.Q_Sonopaine, through data-aware
 * widgets bound to DS_Sonopaine. On first activation it either appends a row (Modo "Inserir") or
 * puts the current one into edit (Modo "Alterar"), and loads the icon and hotkey. Saving goes
 * through BGravar's post action: BGravarBeforeAction writes the fields no widget binds and refuses
 * a bad hotkey or path by throwing EAbort, and BGravarAfterAction either reopens the row for
 * correction, settles a conflicting edit from another terminal, or closes and rebuilds the board.
 * A loudness meter, when set, reports on the chosen file. Closing by any path cancels unsaved
 * changes once.
 */
#include "editors/U_Botao.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "data/NovoBotao.h"
#include "data/TextoArmazenavel.h"
#include "editors/ConflitoEdicao.h"
#include "i18n/LcTranslate.h"
#include "platform/audio/AudioFileTypes.h"
#include "platform/files/NetworkPath.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbStatement.h"
#include "platform/pe/IconFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/FileLookup.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/SilentAbort.h"
#include "playback/GanhoLoudness.h"
#include "playback/MedidorLoudness.h"

using namespace sono;
using widgets::TDBAction;

namespace {

// Where the icon is drawn on the window, inside its frame.
constexpr QPoint kPontoIcone(18, 22);

// Every label gets its rectangle; the message labels made with an empty QRect are hidden
// afterwards in montarJanela.
QLabel* rotulo(QWidget* parent, const char* nome, const QString& texto, const QRect& r) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nome));
  l->setGeometry(r);
  return l;
}

}  // namespace

TFrmBotoes::TFrmBotoes(TDM& dm, const QString& pastaPrograma, std::function<void()> montarBotoes, QWidget* parent)
    : QDialog(parent), dm_(dm), pasta_(pastaPrograma), montarBotoes_(std::move(montarBotoes)) {
  setObjectName(QStringLiteral("FrmBotoes"));
  setWindowTitle(QStringLiteral("Propriedades do Botão"));
  setModal(true);
  montarJanela();
}

void TFrmBotoes::montarJanela() {
  setFixedSize(353, 295);
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(8, 12, 50, 50);
  BAlteraIcone = new QPushButton(QStringLiteral("Alterar ícone"), this);
  BAlteraIcone->setObjectName(QStringLiteral("BAlteraIcone"));
  BAlteraIcone->setGeometry(66, 24, 100, 25);
  DBCheckBox1 = new widgets::TDBCheckBox(this);
  DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
  DBCheckBox1->setText(QStringLiteral("Ativar repetição"));
  DBCheckBox1->setGeometry(186, 28, 150, 17);
  // The check box stores "S" or "N" in BT_LOOP.
  DBCheckBox1->setValueChecked(QStringLiteral("S"));
  DBCheckBox1->setValueUnchecked(QStringLiteral("N"));

  Label3 = rotulo(this, "Label3", QStringLiteral("Arquivo de áudio: "), QRect(8, 72, 330, 14));
  DBEdit2 = new widgets::TDBEdit(this);
  DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
  DBEdit2->setGeometry(8, 88, 304, 22);
  BitBtn1 = new QPushButton(QStringLiteral("..."), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(316, 87, 29, 24);
  Label1 = rotulo(this, "Label1", QStringLiteral("Descrição do botão: "), QRect(8, 120, 330, 14));
  DBEdit1 = new widgets::TDBEdit(this);
  DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  DBEdit1->setGeometry(8, 136, 337, 22);
  Label4 = rotulo(this, "Label4", QStringLiteral("Tecla de Atalho: "), QRect(8, 168, 330, 14));
  EdHotKey = new widgets::THotKeyEdit(this);
  EdHotKey->setObjectName(QStringLiteral("EdHotKey"));
  EdHotKey->setGeometry(8, 184, 160, 22);

  BNovo = new widgets::TDBBitBtn(TDBAction::Append, this);
  BNovo->setObjectName(QStringLiteral("BNovo"));
  BNovo->setText(QStringLiteral("&Novo"));
  BNovo->setGeometry(105, 256, 75, 27);
  BGravar = new widgets::TDBBitBtn(TDBAction::Post, this);
  BGravar->setObjectName(QStringLiteral("BGravar"));
  BGravar->setText(QStringLiteral("&Gravar"));
  BGravar->setGeometry(186, 256, 75, 27);
  BFechar = new QPushButton(QStringLiteral("&Fechar"), this);
  BFechar->setObjectName(QStringLiteral("BFechar"));
  BFechar->setGeometry(267, 256, 75, 27);
  // None of these buttons becomes the default when it gets focus, so Enter in a field does not
  // press one.
  for (QPushButton* b : {static_cast<QPushButton*>(BNovo), static_cast<QPushButton*>(BGravar), BFechar})
    b->setAutoDefault(false);

  lblATeclaAtalho = rotulo(this, "lblATeclaAtalho", QStringLiteral("A tecla de atalho"), QRect());
  lblJaEstaSendoUtilizadaNestePerfil = rotulo(this, "lblJaEstaSendoUtilizadaNestePerfil",
                                              QStringLiteral("já está sendo utilizada neste perfil!"), QRect());
  lblCaminhoLongoDemais =
      rotulo(this, "lblCaminhoLongoDemais",
             QStringLiteral("O caminho do arquivo tem %1 caracteres, e um botão guarda no máximo %2. Escolha um "
                            "arquivo de caminho mais curto (numa pasta mais perto da raiz):"),
             QRect());
  lblCaminhoComCaracteresInvalidos =
      rotulo(this, "lblCaminhoComCaracteresInvalidos",
             QStringLiteral("O caminho do arquivo tem caracteres que a base de dados não guarda (%1). Renomeie o "
                            "arquivo ou a pasta sem eles:"),
             QRect());
  lblTeclaPararTudoNaoPodeSerAtalho =
      rotulo(this, "lblTeclaPararTudoNaoPodeSerAtalho",
             QStringLiteral("A tecla \"%1\" é a tecla de parar tudo deste terminal e não pode ser a tecla de atalho "
                            "de um botão."),
             QRect());
  RotulosConflito = editors::CriarRotulosConflito(this);
  // Two lines at most: a long gain note wraps.
  LLoudness = rotulo(this, "LLoudness", QString(), QRect(8, 212, 337, 32));
  LLoudness->setWordWrap(true);
  LLoudness->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LLoudness->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblLoudnessMedida = rotulo(this, "lblLoudnessMedida",
                             QStringLiteral("Loudness: %1 · pico real: %2 · ganho: %3"), QRect());
  lblLoudnessSemAlvo = rotulo(this, "lblLoudnessSemAlvo",
                              QStringLiteral("Loudness: %1 · pico real: %2 · sem alvo (ganho 0 dB)"), QRect());
  lblLoudnessLimitado = rotulo(this, "lblLoudnessLimitado", QStringLiteral("%1 (limitado pelo pico)"), QRect());
  lblLoudnessMedindo = rotulo(this, "lblLoudnessMedindo", QStringLiteral("Loudness: medindo…"), QRect());
  lblLoudnessFalhou =
      rotulo(this, "lblLoudnessFalhou", QStringLiteral("Loudness: o arquivo não pôde ser medido"), QRect());
  lblLoudnessSilencio = rotulo(this, "lblLoudnessSilencio", QStringLiteral("Loudness: silêncio"), QRect());
  // Message labels only carry texts that translation can replace; they are never shown.
  for (QLabel* l : {lblATeclaAtalho, lblJaEstaSendoUtilizadaNestePerfil, lblCaminhoLongoDemais,
                    lblCaminhoComCaracteresInvalidos, lblTeclaPararTudoNaoPodeSerAtalho, lblLoudnessMedida,
                    lblLoudnessSemAlvo, lblLoudnessLimitado, lblLoudnessMedindo, lblLoudnessFalhou,
                    lblLoudnessSilencio})
    l->hide();
  // Each text change restarts a 300 ms single-shot timer, so a typed path is looked up only once
  // the text has been still for 300 ms, not at each key.
  esperaLoudness_ = new QTimer(this);
  esperaLoudness_->setSingleShot(true);
  esperaLoudness_->setInterval(300);
  connect(esperaLoudness_, &QTimer::timeout, this, &TFrmBotoes::MostrarLoudness);
  connect(DBEdit2, &QLineEdit::textChanged, this, [this] { esperaLoudness_->start(); });

  fb::FbDataSource* ds = dm_.DS_Sonopaine;
  DBCheckBox1->setDataSource(ds, data::campos::BT_LOOP);
  DBEdit2->setDataSource(ds, data::campos::BT_ARQUIVO);
  DBEdit1->setDataSource(ds, data::campos::BT_DESCRICAO);
  BNovo->db().setDataSource(ds);
  BGravar->db().setDataSource(ds);
  BNovo->db().afterAction = [this](bool& erro) { BNovoAfterAction(erro); };
  BGravar->db().beforeAction = [this](bool& feito) { BGravarBeforeAction(feito); };
  BGravar->db().afterAction = [this](bool& erro) { BGravarAfterAction(erro); };
  connect(BitBtn1, &QPushButton::clicked, this, &TFrmBotoes::BitBtn1Click);
  // textEdited fires only for the operator's typing, not for text set by code, so arquivoDigitado_
  // holds only what was typed; BitBtn1Click sets it back to null.
  connect(DBEdit2, &QLineEdit::textEdited, this, [this](const QString& t) { arquivoDigitado_ = t; });
  connect(BAlteraIcone, &QPushButton::clicked, this, &TFrmBotoes::BAlteraIconeClick);
  connect(BFechar, &QPushButton::clicked, this, &QDialog::reject);
  setTabOrder(DBEdit2, BitBtn1);
  setTabOrder(BitBtn1, DBEdit1);
  setTabOrder(DBEdit1, EdHotKey);
  setTabOrder(EdHotKey, DBCheckBox1);
}

void TFrmBotoes::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
  // Translation runs at every show, activation only at the first: a row is appended or put into
  // edit once per window.
  if (ativada_) return;
  ativada_ = true;
  // Activation: once the window is up, as the operator sees it.
  FormActivate();
}

void TFrmBotoes::FormShow() { i18n::LcTranslateComponent(this); }

void TFrmBotoes::FormActivate() {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  if (Modo == QLatin1String("Inserir")) {
    // Clicking runs the append action, after which BNovoAfterAction fills the new row's defaults.
    BNovo->click();
  } else if (Modo == QLatin1String("Alterar")) {
    try {
      q->edit();
      MostrarIcone(q->fieldByName(data::campos::BT_ARQUIVOICONE).asString(),
                   q->fieldByName(data::campos::BT_INDEXICONE).asInteger());
    } catch (const std::exception& e) {
      dialogs::showException(e, this);
    }
  }
  // An empty stored hotkey leaves the hotkey field as it was.
  if (q->active() && q->fieldIndex(data::campos::BT_ATALHO) >= 0) {
    const QString atalho = q->fieldByName(data::campos::BT_ATALHO).asString();
    if (!atalho.isEmpty()) EdHotKey->setHotKeyText(atalho);
  }
}

void TFrmBotoes::BNovoAfterAction(bool& erro) {
  // A row that could not be started has nothing to fill.
  if (erro) return;
  // A new button starts without repetition.
  dm_.Q_Sonopaine->fieldByName(data::campos::BT_LOOP).setString(QStringLiteral("N"));
  // Qt::Key_unknown leaves the hotkey field without a key.
  EdHotKey->setHotKey(QKeyCombination(Qt::Key_unknown));
  MostrarIcone(data::arquivoIconePadrao(pasta_), data::kIndiceIconePadrao);
  BitBtn1->setFocus();
}

void TFrmBotoes::setMedidor(playback::TMedidorLoudness* medidor) {
  // Signals from the previous meter no longer reach this window.
  if (medidor_) disconnect(medidor_, nullptr, this, nullptr);
  medidor_ = medidor;
  if (medidor) {
    connect(medidor, &playback::TMedidorLoudness::medido, this, [this](const QString& arquivo) {
      // Results for other files are ignored; only the file the window names now is redrawn.
      if (arquivo == arquivoLoudness_) MostrarLoudness();
    });
    connect(medidor, &playback::TMedidorLoudness::alvoMudou, this, &TFrmBotoes::MostrarLoudness);
    // When the meter is destroyed the pointer is cleared, and MostrarLoudness then clears the
    // text.
    connect(medidor, &QObject::destroyed, this, [this] { medidor_ = nullptr; });
  }
  // Redrawn at once, for the file already in the field.
  MostrarLoudness();
}

QString TFrmBotoes::arquivoLocal() const {
  const QString texto = DBEdit2->text().trimmed();
  return texto.isEmpty() ? QString() : files::localPath(texto);
}

void TFrmBotoes::MostrarLoudness() {
  const QString arquivo = arquivoLocal();
  // With no meter or no file, the text is cleared and the remembered file is forgotten, so the
  // next file is measured anew.
  if (!medidor_ || arquivo.isEmpty()) {
    arquivoLoudness_.clear();
    LLoudness->clear();
    return;
  }
  const bool outro = arquivo != arquivoLoudness_;
  arquivoLoudness_ = arquivo;
  // Looked at again when the window names it: a file changed on disk since
  // is measured anew.
  if (outro) medidor_->MedirPrimeiro(arquivo);
  const std::optional<audio::Loudness> m = medidor_->medida(arquivo);
  if (!m) {
    // "could not be measured" only when the meter has a failure for this file and is idle;
    // otherwise, no result yet or meter busy, "measuring".
    LLoudness->setText(!medidor_->falha(arquivo).isEmpty() && !medidor_->ocupado() ? lblLoudnessFalhou->text()
                                                                                     : lblLoudnessMedindo->text());
    return;
  }
  if (m->silent) {
    LLoudness->setText(lblLoudnessSilencio->text());
    return;
  }
  const QString lufs = playback::TextoDecibeis(m->lufs, QStringLiteral("LUFS"));
  const QString pico = playback::TextoDecibeis(m->truePeakDbtp, QStringLiteral("dBTP"));
  const std::optional<double> alvo = medidor_->alvo();
  if (!alvo) {
    LLoudness->setText(lblLoudnessSemAlvo->text().arg(lufs, pico));
    return;
  }
  const double ganho = *medidor_->ganhoDb(arquivo);
  QString g = playback::TextoDecibeis(ganho, QStringLiteral("dB"), true);
  // A gain short of target minus loudness means the peak limited it; 0.05 dB absorbs rounding.
  // Target −16, file −20 LUFS asks +4 dB; a gain of +2.5 is below 3.95 and is marked limited.
  if (ganho < *alvo - m->lufs - 0.05) g = lblLoudnessLimitado->text().arg(g);
  LLoudness->setText(lblLoudnessMedida->text().arg(lufs, pico, g));
}

QString TFrmBotoes::pastaEfeitos() const {
  // The "Efeitos" folder is found in any letter case; without it the dialog opens in the program
  // folder.
  const QString efeitos = text::findCaseInsensitive(pasta_, QStringLiteral("Efeitos"));
  return QFileInfo(efeitos).isDir() ? efeitos : pasta_;
}

void TFrmBotoes::BitBtn1Click() {
  // File names tell case apart here: the filter takes every spelling.
  const QString arquivo = dialogs::openFileName(QString(), audio::audioFileFilter(), pastaEfeitos());
  if (arquivo.isEmpty()) return;
  // A path the button cannot keep is refused here, before it is chosen.
  if (!CaminhoArmazenavel(QDir::toNativeSeparators(arquivo))) return;
  // Null, not empty: the next save checks the row's value instead of a typed text.
  arquivoDigitado_ = QString();
  fb::FbDataset* q = dm_.Q_Sonopaine;
  q->edit();
  q->fieldByName(data::campos::BT_ARQUIVO).setString(QDir::toNativeSeparators(arquivo));
  // The description is filled from the chosen file, replacing what was there.
  q->fieldByName(data::campos::BT_DESCRICAO).setString(data::descricaoDoArquivo(arquivo));
}

namespace {

// A path too long to read whole in a box keeps its start and its end.
QString abreviado(const QString& caminho) {
  constexpr qsizetype kPonta = 80;
  // Paths up to 161 characters are shown whole; a longer one shows 80 characters, an ellipsis and
  // the last 80.
  if (caminho.size() <= 2 * kPonta + 1) return caminho;
  return caminho.left(kPonta) + QChar(0x2026) + caminho.right(kPonta);
}

}  // namespace

bool TFrmBotoes::CaminhoArmazenavel(const QString& caminho) {
  QStringList caminhos{caminho};
  // In sibling mode the button keeps the copy's path.
  if (dm_.ConectaKyrelPlay == QLatin1String("S")) {
    const QString destino = data::destinoKyrelPlay(dm_, caminho);
    // When the copy's path differs from the chosen one, both are checked.
    if (!destino.isEmpty() && destino != caminho) caminhos << destino;
  }
  for (const QString& c : caminhos) {
    const data::AnaliseTexto a = data::analisarCaminho(dm_, c);
    QString texto;
    // Only the first path with a problem is reported; a path with none moves on to the next.
    if (a.problema == data::ProblemaTexto::Caracteres)
      texto = lblCaminhoComCaracteresInvalidos->text().arg(a.invalidos);
    else if (a.problema == data::ProblemaTexto::Longo)
      texto = lblCaminhoLongoDemais->text().arg(a.tamanho).arg(a.maximo);
    else
      continue;
    dialogs::showMessage(texto + QStringLiteral("\n\n") + abreviado(c));
    return false;
  }
  return true;
}

void TFrmBotoes::BAlteraIconeClick() {
  // The icon library is looked up in the program folder in any letter case.
  QString arquivo = text::findCaseInsensitive(pasta_, QStringLiteral("Icones.dll"));
  int indice = indiceIcone_;
  if (!dialogs::chooseIcon(arquivo, indice, this)) return;
  // An index of −1 means no icon was chosen, and the current one stays.
  if (indice != -1) MostrarIcone(arquivo, indice);
}

void TFrmBotoes::MostrarIcone(const QString& arquivo, int indice) {
  arquivoIcone_ = arquivo;
  indiceIcone_ = indice;
  const QImage img = arquivo.isEmpty()
                         ? QImage()
                         : pe::extractIcon(text::resolveInstallationPath(arquivo, pasta_), indice, pe::kLargeIconSize);
  // A null image leaves the last icon drawn, while the file and index just given are what "Gravar"
  // stores.
  if (img.isNull()) return;
  imagem_ = img;
  // Painted at once instead of waiting for the next paint event.
  repaint();
}

void TFrmBotoes::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  if (imagem_.isNull()) return;
  QPainter p(this);
  p.drawImage(kPontoIcone, imagem_);
}

void TFrmBotoes::BGravarBeforeAction(bool&) {
  // Cleared at each save, so a refusal from an earlier try does not mark this one.
  conflito_ = false;
  fb::FbDataset* q = dm_.Q_Sonopaine;
  q->edit();
  q->fieldByName(data::campos::BT_TIPO).setString(QStringLiteral("E"));
  // An unchecked box writes "N" even over an empty field.
  if (!DBCheckBox1->isChecked()) q->fieldByName(data::campos::BT_LOOP).setString(QStringLiteral("N"));
  q->fieldByName(data::campos::BT_ARQUIVOICONE).setString(arquivoIcone_);
  q->fieldByName(data::campos::BT_INDEXICONE).setInteger(indiceIcone_);
  // The button is saved into the profile that is current now.
  q->fieldByName(data::campos::PBO_CODIGO).setValue(dm_.Q_PerfilBotoes->fieldByName(data::campos::PBO_CODIGO).value());
  const QString atalho = EdHotKey->hotKeyText();
  q->fieldByName(data::campos::BT_ATALHO).setString(atalho);
  // The stop-all key stops everything before any button could take it.
  if (!atalho.isEmpty() && text::isShortCut(teclaPararTudo_) && text::textToShortCut(atalho) == teclaPararTudo_) {
    dialogs::showMessage(lblTeclaPararTudoNaoPodeSerAtalho->text().arg(atalho));
    conflito_ = true;
    corrigir_ = EdHotKey;
    // EAbort stops the post; BGravarAfterAction then finds conflito_ set and reopens the row.
    throw EAbort();
  }
  // A path typed by hand is held to what the choice is held to: as typed,
  // since the row already holds it as it would be stored (with "?").
  const QString arquivo =
      arquivoDigitado_.isNull() ? q->fieldByName(data::campos::BT_ARQUIVO).asString() : arquivoDigitado_;
  if (!CaminhoArmazenavel(arquivo)) {
    conflito_ = true;
    corrigir_ = DBEdit2;
    throw EAbort();
  }
  if (dm_.ConectaKyrelPlay == QLatin1String("S")) {
    fb::FbField arquivo = q->fieldByName(data::campos::BT_ARQUIVO);
    // The row then keeps the copy's path instead of the chosen one.
    arquivo.setString(data::copiarParaKyrelPlay(dm_, arquivo.asString()));
  }
  if (AtalhoEmUso(atalho)) {
    dialogs::showMessage(lblATeclaAtalho->text() + QStringLiteral(" \"") + atalho + QStringLiteral("\" ") +
                         lblJaEstaSendoUtilizadaNestePerfil->text());
    conflito_ = true;
    corrigir_ = EdHotKey;
    throw EAbort();
  }
}

void TFrmBotoes::BGravarAfterAction(bool& erro) {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  // An error without conflito_ came from the database; it is thrown again to learn its type.
  if (erro && !conflito_) {
    try {
      if (const std::exception_ptr f = BGravar->db().failure()) std::rethrow_exception(f);
    } catch (const fb::FbConflict&) {
      // Handled here, with its own message.
      erro = false;
      AlteradoEmOutroTerminal();
      return;
    } catch (...) {
    }
  }
  if (conflito_ || erro) {
    // Refused (the hotkey, or the database): the row goes back into edit
    // with everything typed, and the operator corrects it here.
    try {
      if (q->active()) q->edit();
    } catch (const std::exception&) {
      // The database is gone; its own message follows.
    }
    if (conflito_ && corrigir_) corrigir_->setFocus();
    return;
  }
  // The window closes before the board is rebuilt from the saved rows.
  accept();
  if (montarBotoes_) montarBotoes_();
}

void TFrmBotoes::AlteradoEmOutroTerminal() {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  const editors::TTextosConflito textos = RotulosConflito.textos();
  auto voltarAEditar = [q] {
    try {
      if (q->active()) q->edit();
    } catch (const std::exception&) {
    }
  };
  // Repeats while each new save meets yet another change from elsewhere.
  for (;;) {
    fb::FbRow outro;
    try {
      outro = q->currentRowInDatabase();
    } catch (const std::exception& e) {
      voltarAEditar();
      dialogs::showException(e, this);
      return;
    }
    // An empty row means the other terminal deleted the button.
    const bool apagado = outro.isEmpty();
    // Each field is labelled with the window's own caption; the icon file and index share the icon
    // button's caption.
    const QList<editors::TCampoConflito> campos{
        editors::CampoConflito(*q, outro, data::campos::BT_ARQUIVO, Label3->text()),
        editors::CampoConflito(*q, outro, data::campos::BT_DESCRICAO, Label1->text()),
        editors::CampoConflito(*q, outro, data::campos::BT_LOOP, DBCheckBox1->text()),
        editors::CampoConflito(*q, outro, data::campos::BT_ATALHO, Label4->text()),
        editors::CampoConflito(*q, outro, data::campos::BT_ARQUIVOICONE, BAlteraIcone->text()),
        editors::CampoConflito(*q, outro, data::campos::BT_INDEXICONE, BAlteraIcone->text()),
    };
    if (!editors::ManterMeusValores(textos, campos, apagado, this)) {
      // The other terminal's button stands: this change is dropped and the
      // board shows the button as the database holds it.
      try {
        q->cancelUpdates();
      } catch (const std::exception& e) {
        qWarning("Dropping the refused change: %s", e.what());
      }
      accept();
      if (montarBotoes_) montarBotoes_();
      return;
    }
    // Saved again, this time over what the other terminal saved.
    q->takeAsRead(outro);
    try {
      // The row is posted again through the data module's after-post handling, now over the other
      // terminal's values.
      dm_.Q_SonopaineAfterPost(*q);
    } catch (const fb::FbConflict&) {
      continue;  // changed once more meanwhile: asked again
    } catch (const std::exception& e) {
      voltarAEditar();
      dialogs::showException(e, this);
      return;
    }
    accept();
    if (montarBotoes_) montarBotoes_();
    return;
  }
}

bool TFrmBotoes::AtalhoEmUso(const QString& atalho) {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  // Passes the current profile and this button's own code along with the key.
  return data::atalhoEmUso(*q, atalho, dm_.Q_PerfilBotoes->fieldByName(data::campos::PBO_CODIGO).value(),
                           q->fieldByName(data::campos::BT_CODIGO).asInteger());
}

void TFrmBotoes::FormClose() {
  fb::FbDataset* q = dm_.Q_Sonopaine;
  if (!q->active()) return;
  try {
    // Drops the edit in progress before any pending update is dropped.
    q->cancel();
    // A save the database refused leaves its change waiting in the
    // dataset; closing without saving drops it too.
    if (q->updatesPending()) q->cancelUpdates();
  } catch (const std::exception& e) {
    qWarning("Closing the button editor: %s", e.what());
  }
}

void TFrmBotoes::done(int r) {
  if (!fechando_) {
    // FormClose runs once, even when done is called again.
    fechando_ = true;
    FormClose();
  }
  QDialog::done(r);
}
