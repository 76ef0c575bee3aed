#include "editors/U_Opcoes.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <stdexcept>

#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "editors/ConflitoEdicao.h"
#include "editors/PlacasSom.h"
#include "editors/RegrasOpcoes.h"
#include "i18n/LanguageNames.h"
#include "i18n/LcTranslate.h"
#include "i18n/LcUnit.h"
#include "platform/audio/WaveOut.h"
#include "platform/firebird/FbError.h"
#include "platform/skin/SkinData.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/PngButton.h"
#include "platform/widgets/SilentAbort.h"

using namespace sono;
using namespace sono::editors;
using fb::DatasetState;
using widgets::TDBAction;

namespace {

constexpr int kBuffersMinimo = 1;
constexpr int kBuffersMaximo = 200;
constexpr int kBuffersInicial = 100;
// Where the skin preview sits in the group box (below the frame's top
// line, which this style draws under the title), and the room it has.
constexpr QPoint kPontoPrevia(272, 20);
constexpr QSize kEspacoPrevia(116, 76);
// A preview bigger than this on either side is not a preview.
constexpr int kLadoMaximoPrevia = 4096;

QLabel* rotulo(QWidget* parent, const char* nome, const QString& texto, const QRect& r) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nome));
  l->setGeometry(r);
  return l;
}

QComboBox* lista(QWidget* parent, const char* nome, const QRect& r) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(nome));
  c->setGeometry(r);
  // The lists wear the window's font and palette, and the skin's when one
  // is worn, like every other control here.
  return c;
}

bool editando(const fb::FbDataset* t) { return t->state() == DatasetState::Edit || t->state() == DatasetState::Insert; }

// A column of the configuration row; null when there is no row.
fb::FbValue configuracao(TDM& dm, const QString& campo) {
  fb::FbTable* t = dm.TB_Configuracao;
  if (!t->active() || t->isEmpty() || t->fieldIndex(campo) < 0) return {};
  return t->fieldByName(campo).value();
}

QString textoConfiguracao(TDM& dm, const QString& campo) {
  fb::FbTable* t = dm.TB_Configuracao;
  if (!t->active() || t->isEmpty() || t->fieldIndex(campo) < 0) return {};
  return t->fieldByName(campo).asString();
}

}  // namespace

TFrmOpcoes::TFrmOpcoes(TDM& dm, const QString& pastaPrograma, const QString& arquivoIdioma, QComboBox* idiomasPrincipal,
                       QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      pasta_(pastaPrograma),
      arquivoIdioma_(arquivoIdioma),
      idiomasPrincipal_(idiomasPrincipal) {
  setObjectName(QStringLiteral("FrmOpcoes"));
  setWindowTitle(QStringLiteral("Opções"));
  setModal(true);
  montarJanela();
  FormCreate();
}

void TFrmOpcoes::montarJanela() {
  setFixedSize(408, 249);
  auto* barra = new QFrame(this);
  barra->setObjectName(QStringLiteral("Panel1"));
  barra->setFrameShape(QFrame::StyledPanel);
  barra->setFrameShadow(QFrame::Raised);
  barra->setGeometry(0, 0, 408, 33);
  SBSalvar = new widgets::TDBSpeedButton(TDBAction::Post, barra);
  SBSalvar->setObjectName(QStringLiteral("SBSalvar"));
  SBSalvar->setText(QStringLiteral("&Gravar"));
  SBSalvar->setToolTip(QStringLiteral("Salva"));
  SBSalvar->setGeometry(4, 4, 75, 25);
  SBCancelar = new widgets::TDBSpeedButton(TDBAction::Cancel, barra);
  SBCancelar->setObjectName(QStringLiteral("SBCancelar"));
  SBCancelar->setText(QStringLiteral("&Cancelar"));
  SBCancelar->setToolTip(QStringLiteral("Cancela"));
  SBCancelar->setGeometry(79, 4, 75, 25);
  SBSair = new QToolButton(barra);
  SBSair->setObjectName(QStringLiteral("SBSair"));
  SBSair->setText(QStringLiteral("Fechar"));
  SBSair->setAutoRaise(true);
  SBSair->setGeometry(329, 4, 75, 25);
  QFont arial = SBSair->font();
  arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  SBSair->setFont(arial);

  GroupBox1 = new QGroupBox(QStringLiteral("Configurações: "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(6, 38, 396, 172);
  Label54 = rotulo(GroupBox1, "Label54", QStringLiteral("Skin:"), QRect(10, 18, 180, 15));
  cbSkin = lista(GroupBox1, "cbSkin", QRect(10, 34, 180, 22));
  ImageSkin = new QLabel(GroupBox1);
  ImageSkin->setObjectName(QStringLiteral("ImageSkin"));
  ImageSkin->move(kPontoPrevia);
  ImageSkin->resize(0, 0);
  Label1 = rotulo(GroupBox1, "Label1", QStringLiteral("Idioma:"), QRect(10, 62, 180, 15));
  CBIdiomas = lista(GroupBox1, "CBIdiomas", QRect(10, 78, 180, 22));
  Label2 = rotulo(GroupBox1, "Label2", QStringLiteral("Placa de Som para Sonopaine"), QRect(10, 106, 250, 15));
  SonopaineCombo = lista(GroupBox1, "SonopaineCombo", QRect(10, 122, 376, 22));
  Label3 = rotulo(GroupBox1, "Label3", QStringLiteral("Buffers: "), QRect(10, 151, 50, 15));
  sliderBufferSizeSonopaine = new QSlider(Qt::Horizontal, GroupBox1);
  sliderBufferSizeSonopaine->setObjectName(QStringLiteral("sliderBufferSizeSonopaine"));
  sliderBufferSizeSonopaine->setGeometry(60, 148, 214, 22);
  sliderBufferSizeSonopaine->setRange(kBuffersMinimo, kBuffersMaximo);
  sliderBufferSizeSonopaine->setValue(kBuffersInicial);
  spinBufferSizeSonopaine = new QSpinBox(GroupBox1);
  spinBufferSizeSonopaine->setObjectName(QStringLiteral("spinBufferSizeSonopaine"));
  spinBufferSizeSonopaine->setGeometry(280, 148, 52, 22);
  spinBufferSizeSonopaine->setRange(kBuffersMinimo, kBuffersMaximo);
  spinBufferSizeSonopaine->setValue(kBuffersInicial);
  labelBufferSizeSonopaine =
      rotulo(GroupBox1, "labelBufferSizeSonopaine", QStringLiteral("0 Kb"), QRect(338, 151, 56, 15));

  btnVerificarAtualizacoes = new widgets::TPNGButton(this);
  btnVerificarAtualizacoes->setObjectName(QStringLiteral("btnVerificarAtualizacoes"));
  btnVerificarAtualizacoes->setText(QStringLiteral("Verificar Atualizações"));
  btnVerificarAtualizacoes->setImageNormal(widgets::imagemAtualizacao());
  QFont verdana(QStringLiteral("Verdana"));
  verdana.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
  verdana.setBold(true);
  verdana.setPixelSize(11);
  btnVerificarAtualizacoes->setFont(verdana);
  btnVerificarAtualizacoes->setCursor(Qt::PointingHandCursor);
  btnVerificarAtualizacoes->setGeometry(6, 216, 230, 26);
  // Until the update window is given, the button opens nothing.
  btnVerificarAtualizacoes->setEnabled(false);
  // This terminal's own settings, beside it; until their window is given
  // the button opens nothing.
  btnAjustesTerminal = new widgets::TPNGButton(this);
  btnAjustesTerminal->setObjectName(QStringLiteral("btnAjustesTerminal"));
  btnAjustesTerminal->setText(QStringLiteral("Ajustes deste terminal"));
  btnAjustesTerminal->setCursor(Qt::PointingHandCursor);
  btnAjustesTerminal->setGeometry(242, 216, 160, 26);
  btnAjustesTerminal->setEnabled(false);

  lblPadraoDoSistema = rotulo(this, "lblPadraoDoSistema", QStringLiteral("Padrão do sistema"), QRect());
  lblPadraoDoSistema->hide();
  lblOpcoesEmUsoPorOutroTerminal =
      rotulo(this, "lblOpcoesEmUsoPorOutroTerminal",
             QStringLiteral("As opções estão sendo gravadas por outro terminal neste momento. Nada do que foi "
                            "escolhido se perdeu: clique em Gravar de novo."),
             QRect());
  RotulosConflito = editors::CriarRotulosConflito(this);
  lblOpcoesEmUsoPorOutroTerminal->hide();

  // Used for its queries only (the buffer size); never opened here.
  WaveOutSonopaine = new TMMWaveOut(this);
  WaveOutSonopaine->setObjectName(QStringLiteral("WaveOutSonopaine"));
  WaveOutSonopaine->setNumBuffers(20);
  WaveOutSonopaine->setCallBackMode(cmThread);
  WaveOutSonopaine->setTimeFormat(tfMillisecond);

  fb::FbDataSource* ds = dm_.DS_Configuracao;
  SBSalvar->db().setDataSource(ds);
  SBCancelar->db().setDataSource(ds);
  SBSalvar->db().onClick = [this] { SBSalvarClick(); };
  SBCancelar->db().onClick = [this] { SBCancelarClick(); };
  connect(SBSair, &QToolButton::clicked, this, &TFrmOpcoes::SBSairClick);
  connect(cbSkin, &QComboBox::activated, this, &TFrmOpcoes::cbSkinSelect);
  connect(CBIdiomas, &QComboBox::activated, this, &TFrmOpcoes::CBIdiomasSelect);
  connect(sliderBufferSizeSonopaine, &QSlider::valueChanged, this,
          [this] { sliderBufferSizeSonopaineChange(sliderBufferSizeSonopaine); });
  connect(spinBufferSizeSonopaine, &QSpinBox::valueChanged, this,
          [this] { sliderBufferSizeSonopaineChange(spinBufferSizeSonopaine); });
  connect(btnVerificarAtualizacoes, &QAbstractButton::clicked, this, &TFrmOpcoes::btnVerificarAtualizacoesClick);
  connect(btnAjustesTerminal, &QAbstractButton::clicked, this, &TFrmOpcoes::btnAjustesTerminalClick);
}

void TFrmOpcoes::rotularPadrao() {
  // The default's own name may be a device's too ("default"): it is told
  // apart, in the current language.
  if (SonopaineCombo->count() == 0) return;
  const QString rotulo = lblPadraoDoSistema->text();
  SonopaineCombo->setItemText(
      0, nomePadrao_.isEmpty() ? rotulo : rotulo + QStringLiteral(" (") + nomePadrao_ + QLatin1Char(')'));
}

void TFrmOpcoes::setJanelaAtualizacao(FabricaJanela f) {
  fabricaAtualizacao_ = std::move(f);
  btnVerificarAtualizacoes->setEnabled(bool(fabricaAtualizacao_));
}

void TFrmOpcoes::setJanelaAjustesTerminal(FabricaJanela f) {
  fabricaAjustesTerminal_ = std::move(f);
  btnAjustesTerminal->setEnabled(bool(fabricaAjustesTerminal_));
}

void TFrmOpcoes::btnAjustesTerminalClick() {
  if (!fabricaAjustesTerminal_) return;
  if (std::unique_ptr<QDialog> janela = fabricaAjustesTerminal_(this)) janela->exec();
}

void TFrmOpcoes::FormCreate() {
  // Translated first, so the texts the lists take from the window's labels
  // are in the current language.
  try {
    i18n::LcTranslateComponent(this);
  } catch (const std::exception& e) {
    // A broken entry of the language file leaves the rest of the window as
    // designed.
    qWarning("Translating the options window: %s", e.what());
  }

  // The stored values as they are now: another terminal, or an update,
  // may have saved since this one read them.
  dm_.RelerConfiguracao();

  // Sound cards: listed when the window is first shown (ListarPlacas).

  // Buffers: the spin and the label follow the slider from the start.
  sliderBufferSizeSonopaine->setValue(
      PosicaoBuffers(configuracao(dm_, data::campos::CFG_BUFFERSSONOPAINE), kBuffersMinimo, kBuffersMaximo));
  sliderBufferSizeSonopaineChange(sliderBufferSizeSonopaine);

  // Skins.
  const QString selecionar = SkinArmazenada(textoConfiguracao(dm_, data::campos::CFG_SKIN));
  cbSkin->clear();
  cbSkin->addItems(ItensSkin(SkinsInstaladas(pasta_)));
  cbSkin->setCurrentIndex(cbSkin->findText(selecionar, Qt::MatchExactly | Qt::MatchCaseSensitive));

  // Languages: the main window's list, on the same entry.
  CBIdiomas->clear();
  if (idiomasPrincipal_) {
    for (int i = 0; i < idiomasPrincipal_->count(); ++i)
      CBIdiomas->addItem(idiomasPrincipal_->itemText(i), idiomasPrincipal_->itemData(i));
    CBIdiomas->setCurrentIndex(idiomasPrincipal_->currentIndex());
  }

  if (cbSkin->currentIndex() >= 0) mostrarPrevia(cbSkin->currentText());
}

void TFrmOpcoes::ListarPlacas() {
  // The system default, then every output device, as the system has them
  // now. Reading the devices again starts the sound system over, so it is
  // not done for a window that is never shown (the one made at start-up,
  // when the sound system is coming up off the UI thread).
  const QStringList placas = ListarPlacasSom();
  nomePadrao_ = placas.value(0);
  SonopaineCombo->clear();
  SonopaineCombo->addItems(placas);
  rotularPadrao();
  SonopaineCombo->setCurrentIndex(EntradaPlaca(configuracao(dm_, data::campos::CFG_PLACASONOPAINE),
                                               WaveOutSonopaine->deviceID(), SonopaineCombo->count()));
}

void TFrmOpcoes::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!placasListadas_) {
    placasListadas_ = true;
    ListarPlacas();
  }
  FormShow();
}

void TFrmOpcoes::FormShow() {
  fb::FbTable* t = dm_.TB_Configuracao;
  // Without a database there is no row to edit: saving stays disabled.
  if (!t->active()) return;
  try {
    if (!editando(t)) {
      if (t->isEmpty())
        t->append();
      else
        t->edit();
    }
    fb::FbField codigo = t->fieldByName(data::campos::CFG_CODIGO);
    if (codigo.isNull() || codigo.asInteger() != 1) codigo.setInteger(1);
  } catch (const std::exception& e) {
    dialogs::showException(e, this);
  }
}

void TFrmOpcoes::mostrarPrevia(const QString& skin) {
  const QString arquivo = ArquivoPrevia(pasta_, skin);
  if (!QFileInfo(arquivo).isFile()) return;
  // Only a JPEG is a preview; anything else leaves the picture shown.
  QImageReader leitor(arquivo, "jpeg");
  leitor.setAutoDetectImageFormat(false);
  const QSize tamanho = leitor.size();
  if (!tamanho.isValid() || tamanho.width() > kLadoMaximoPrevia || tamanho.height() > kLadoMaximoPrevia) return;
  QImage imagem = leitor.read();
  if (imagem.isNull()) return;
  // The picture takes its own size, within the room it has in the group.
  if (imagem.width() > kEspacoPrevia.width() || imagem.height() > kEspacoPrevia.height())
    imagem = imagem.scaled(kEspacoPrevia, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ImageSkin->setPixmap(QPixmap::fromImage(imagem));
  ImageSkin->resize(imagem.size());
}

void TFrmOpcoes::cbSkinSelect(int index) {
  if (index >= 0) mostrarPrevia(cbSkin->itemText(index));
}

void TFrmOpcoes::CBIdiomasSelect(int index) {
  if (index < 0) return;
  const qint32 idioma = CBIdiomas->itemData(index).toInt();
  i18n::LcSetLanguage(arquivoIdioma_, idioma);
  if (idiomasPrincipal_) idiomasPrincipal_->setCurrentIndex(idiomasPrincipal_->findData(idioma));
  traduzirJanelas();
  rotularPadrao();
}

void TFrmOpcoes::traduzirJanelas() {
  // Every window made so far, shown or not, this one and the main window
  // among them.
  QString falha;
  for (QWidget* janela : QApplication::topLevelWidgets()) {
    if (!qobject_cast<QDialog*>(janela) && !qobject_cast<QMainWindow*>(janela)) continue;
    try {
      i18n::LcTranslateComponent(janela);
    } catch (const std::exception& e) {
      if (falha.isEmpty()) falha = QString::fromUtf8(e.what());
    }
  }
  if (!falha.isEmpty()) dialogs::showException(std::runtime_error(falha.toStdString()), this);
}

void TFrmOpcoes::sliderBufferSizeSonopaineChange(QObject* sender) {
  if (sender == spinBufferSizeSonopaine) {
    if (sliderBufferSizeSonopaine->value() != spinBufferSizeSonopaine->value())
      sliderBufferSizeSonopaine->setValue(spinBufferSizeSonopaine->value());
  } else if (spinBufferSizeSonopaine->value() != sliderBufferSizeSonopaine->value()) {
    spinBufferSizeSonopaine->setValue(sliderBufferSizeSonopaine->value());
  }
  TamanhoTotal = WaveOutSonopaine->bufferSize() * sliderBufferSizeSonopaine->value();
  AtualizarRotuloBuffer();
}

void TFrmOpcoes::AtualizarRotuloBuffer() { labelBufferSizeSonopaine->setText(RotuloBuffer(TamanhoTotal)); }

void TFrmOpcoes::SBSalvarClick() {
  fb::FbTable* t = dm_.TB_Configuracao;
  t->fieldByName(data::campos::CFG_SKIN).setString(cbSkin->currentIndex() >= 0 ? cbSkin->currentText() : QString());
  t->fieldByName(data::campos::CFG_IDIOMA)
      .setString(CBIdiomas->currentIndex() >= 0 ? CBIdiomas->currentText() : QString());
  t->fieldByName(data::campos::CFG_BUFFERSSONOPAINE).setInteger(sliderBufferSizeSonopaine->value());
  if (SonopaineCombo->currentIndex() >= 0)
    t->fieldByName(data::campos::CFG_PLACASONOPAINE).setInteger(SonopaineCombo->currentIndex() - 1);
  try {
    dm_.GravarConfiguracao();
  } catch (const fb::FbConflict&) {
    if (!AlteradoEmOutroTerminal()) throw EAbort();
  } catch (const std::exception& e) {
    // Another terminal saving the options at this very moment is no fault
    // of the database: the operator is told so, and saves again. What was
    // picked stays in the window and in the row.
    if (!TDM::ConfiguracaoEmUso(e)) throw;
    dialogs::showMessage(lblOpcoesEmUsoPorOutroTerminal->text());
    throw EAbort();
  }
  aplicarSkin();
}

bool TFrmOpcoes::AlteradoEmOutroTerminal() {
  fb::FbTable* t = dm_.TB_Configuracao;
  const editors::TTextosConflito textos = RotulosConflito.textos();
  for (;;) {
    fb::FbRow outro;
    try {
      outro = t->currentRowInDatabase();
      // Read; nothing stays open on the row.
      dm_.Trans_Configuracao->commit();
    } catch (const std::exception& e) {
      dialogs::showException(e, this);
      return false;
    }
    const QList<editors::TCampoConflito> campos{
        editors::CampoConflito(*t, outro, data::campos::CFG_SKIN, Label54->text()),
        editors::CampoConflito(*t, outro, data::campos::CFG_IDIOMA, Label1->text()),
        editors::CampoConflito(*t, outro, data::campos::CFG_PLACASONOPAINE, Label2->text()),
        editors::CampoConflito(*t, outro, data::campos::CFG_BUFFERSSONOPAINE, Label3->text()),
    };
    if (!editors::ManterMeusValores(textos, campos, outro.isEmpty(), this)) {
      // The other terminal's options stand: this terminal takes them and
      // the window closes, as after a save.
      t->cancel();
      dm_.RelerConfiguracao();
      aplicarSkin();
      reject();
      return false;
    }
    t->takeAsRead(outro);
    try {
      dm_.GravarConfiguracao();
      return true;
    } catch (const fb::FbConflict&) {
      continue;  // saved once more meanwhile: asked again
    }
  }
}

void TFrmOpcoes::aplicarSkin() {
  skin::TSkinData* sd1 = dm_.sd1;
  const QString nome = SkinArmazenada(textoConfiguracao(dm_, data::campos::CFG_SKIN));
  if (nome != kSkinNenhum) {
    sd1->setSkinFile(ArquivoSkin(pasta_, nome));
    if (!sd1->active()) sd1->setActive(true);
  } else {
    sd1->setActive(false);
  }
}

void TFrmOpcoes::SBCancelarClick() {
  fb::FbTable* t = dm_.TB_Configuracao;
  // The changes go first, so the lists show what is stored also after a
  // save the database refused.
  t->cancel();
  const QString skin = SkinArmazenada(textoConfiguracao(dm_, data::campos::CFG_SKIN));
  cbSkin->setCurrentIndex(cbSkin->findText(skin, Qt::MatchExactly | Qt::MatchCaseSensitive));
  if (cbSkin->currentIndex() >= 0) mostrarPrevia(skin);
  QList<qint32> ids;
  QStringList nomes;
  for (int i = 0; i < CBIdiomas->count(); ++i) {
    ids << CBIdiomas->itemData(i).toInt();
    nomes << CBIdiomas->itemText(i);
  }
  const QString idioma = textoConfiguracao(dm_, data::campos::CFG_IDIOMA);
  CBIdiomas->setCurrentIndex(idioma.isEmpty() ? -1 : i18n::LcFindLanguageByName(idioma, ids, nomes));
}

void TFrmOpcoes::SBSairClick() { close(); }

void TFrmOpcoes::btnVerificarAtualizacoesClick() {
  if (!fabricaAtualizacao_) return;
  std::unique_ptr<QDialog> janela = fabricaAtualizacao_(this);
  if (janela) janela->exec();
}
