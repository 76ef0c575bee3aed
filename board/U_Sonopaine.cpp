/*
 * The main window of the button board. It builds a top bar with the profile list, the window
 * buttons, "Parar tudo" and the sequence controls, then the panel the board fills, a hidden panel
 * of message texts and the buttons' pop-up menu, and finally the TQuadroBotoes that lives on that
 * panel. After construction, FormCreate applies the skin and language, the first show builds the
 * board, each resize re-flows it, and closing quits the application. Playback is attached later
 * with setTocador, and its state is copied into MinutoPendente, SequenciaTocando and QtdSequencia
 * whenever it changes.
 */
#include "board/U_Sonopaine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "board/IdiomaInicial.h"
#include "data/Campos.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaConfiguracao.h"
#include "platform/skin/SkinData.h"
#include "platform/text/FileLookup.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Pictures.h"

using sono::board::TQuadroBotoes;
using sono::widgets::TPNGButton;
using sono::widgets::TRSpeedButton;

namespace {

// With rebaixado set, the frame gets a sunken styled border 2 pixels wide; otherwise it stays
// flat. Children are placed by fixed geometry, not by a layout.
QFrame* painel(QWidget* parent, const char* nome, bool rebaixado) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(nome));
  if (rebaixado) {
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    f->setLineWidth(2);
  }
  return f;
}

// The button sits at a fixed place in its parent, and only compactarBarra moves it afterwards.
TPNGButton* botaoImagem(QWidget* parent, const char* nome, const QString& texto, const QPixmap& imagem,
                        const QRect& geometria) {
  auto* b = new TPNGButton(parent);
  b->setObjectName(QLatin1String(nome));
  b->setText(texto);
  b->setImageNormal(imagem);
  b->setGeometry(geometria);
  return b;
}

}  // namespace

// An empty pastaPrograma falls back to the data module's folder. That folder is where the board
// looks for IconList.dll and where FormCreate looks for the skins folder.
TFrmSonopaine::TFrmSonopaine(TDM& dm, const QString& pastaPrograma, QWidget* parent)
    : QMainWindow(parent), dm_(dm), pasta_(!pastaPrograma.isEmpty() ? pastaPrograma : dm.folder()), sd1_(dm.sd1) {
  setObjectName(QStringLiteral("FrmSonopaine"));
  setWindowTitle(QStringLiteral("Kyrel Sonopaine 2015"));
  resize(800, 500);
  // The later families stand in where MS Sans Serif is not installed.
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(11);
  setFont(f);
  // The widgets must exist before FormCreate, because its language step translates this window's
  // texts.
  montarJanela();
  FormCreate();
}

TFrmSonopaine::~TFrmSonopaine() {
  // Fechando is set first so that a resize arriving during teardown does not re-flow a board that
  // is being destroyed.
  Fechando = true;
  // Playback first, so no output of the board calls back into it; then the
  // board before the panels it lives on.
  delete tocador_.data();
  delete quadro_;
}

// The top bar keeps its fixed height, and PanelSonopaine (stretch 1) takes the rest of the height.
void TFrmSonopaine::montarJanela() {
  auto* centro = new QWidget(this);
  centro->setObjectName(QStringLiteral("Centro"));
  auto* v = new QVBoxLayout(centro);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  // montarBarraSuperior creates PPaiPerfil, so it must run before PPaiPerfil is added to the
  // layout.
  montarBarraSuperior();
  v->addWidget(PPaiPerfil);
  PanelSonopaine = painel(centro, "PanelSonopaine", true);
  v->addWidget(PanelSonopaine, 1);
  setCentralWidget(centro);

  montarPainelOculto();
  montarMenu();

  // The board is created only once PanelSonopaine exists, because it fills that panel. The board
  // must also exist before setTeclaPararTudo, which hands it the reserved key.
  quadro_ = new TQuadroBotoes(dm_, PanelSonopaine, pasta_, this);
  quadro_->setObjectName(QStringLiteral("Quadro"));
  quadro_->setSkin(sd1_);
  // The hint reads the label's text at the moment it is asked for, so a language change reaches
  // later hints without setting the callback again. For example, a non-audio file "x.txt" gives "O
  // arquivo não é de áudio: x.txt".
  quadro_->setTextoFalta([this](sono::board::TProblemaArquivo problema, const QString& alvo) {
    const QLabel* l =
        problema == sono::board::TProblemaArquivo::NaoAudio ? lblArquivoNaoEAudio : lblArquivoNaoEncontrado;
    return l->text() + QLatin1Char(' ') + alvo;
  });
  setTeclaPararTudo(QKeyCombination(Qt::Key_Escape));
  // The items are enabled for what lies under the cursor before the menu opens at the global
  // position.
  connect(quadro_, &TQuadroBotoes::popupSolicitado, this, [this](TRSpeedButton* b, QPoint global) {
    PopupMenu1Popup(b);
    PopupMenu1->popup(global);
  });
}

// Passes the sequence widgets and the pressed and hover pictures of BPlaySeq to playback. The
// widgets themselves stay owned by this window.
sono::playback::TControlesSequencia TFrmSonopaine::controlesSequencia() const {
  sono::playback::TControlesSequencia c;
  c.CbSequencia = CbSequencia;
  c.BPlaySeq = BPlaySeq;
  c.BLimpaSeq = BLimpaSeq;
  c.lblTocarSequencia = lblTocarSequencia;
  c.lblPararSequencia = lblPararSequencia;
  c.imagemPressionada = imagemPlaySeqPressionada;
  c.imagemSobre = imagemPlaySeqSobre;
  return c;
}

// Only the old player's connections to this window are dropped. observarTocador runs at once so
// the copied state matches the new player before its first estadoMudou. A null player leaves the
// copied fields as they were.
void TFrmSonopaine::setTocador(sono::playback::TTocadorBotoes* tocador) {
  if (tocador_) disconnect(tocador_, nullptr, this, nullptr);
  tocador_ = tocador;
  if (!tocador) return;
  connect(tocador, &sono::playback::TTocadorBotoes::estadoMudou, this, &TFrmSonopaine::observarTocador);
  observarTocador();
}

void TFrmSonopaine::observarTocador() {
  if (!tocador_) return;
  MinutoPendente = tocador_->MinutoPendente();
  SequenciaTocando = tocador_->SequenciaTocando();
  QtdSequencia = tocador_->QtdSequencia();
}

// A null factory disables the Options button again.
void TFrmSonopaine::setJanelaOpcoes(FabricaJanela f) {
  fabricaOpcoes_ = std::move(f);
  BOpcoes->setEnabled(bool(fabricaOpcoes_));
}

void TFrmSonopaine::setJanelaPerfil(FabricaJanela f) {
  fabricaPerfil_ = std::move(f);
  BEditarPerfil->setEnabled(bool(fabricaPerfil_));
}

// From left to right: PPerfil stretches, then come the late-log mark, Panel2 (209 wide),
// PPararTudo (104) and Panel5 (359). The widths are fixed so that compactarBarra can shrink each
// one to a known compact width.
void TFrmSonopaine::montarBarraSuperior() {
  PPaiPerfil = painel(this, "PPaiPerfil", false);
  PPaiPerfil->setFixedHeight(34);
  // The bar's fixed panels do not hold the window wider than the board
  // asks: on a narrow window they give way to their pictures (see
  // compactarBarra), and only past that is the right end of the bar cut.
  PPaiPerfil->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* h = new QHBoxLayout(PPaiPerfil);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);

  PPerfil = painel(PPaiPerfil, "PPerfil", true);
  LPerfil = new QLabel(QStringLiteral("Perfil: "), PPerfil);
  LPerfil->setObjectName(QStringLiteral("Label1"));
  LPerfil->setGeometry(6, 10, 38, 14);
  CBPerfil = new sono::widgets::TDBLookupComboBox(PPerfil);
  CBPerfil->setObjectName(QStringLiteral("CBPerfil"));
  CBPerfil->setGeometry(42, 5, 200, 22);
  // The combo lists DS_PerfilBotoes by PBO_CODIGO and shows PBO_DESCRICAO. A click on it rebuilds
  // the board through CBPerfilClick.
  CBPerfil->setListSource(dm_.DS_PerfilBotoes, sono::data::campos::PBO_CODIGO, sono::data::campos::PBO_DESCRICAO);
  connect(CBPerfil, &sono::widgets::TDBLookupComboBox::clicked, this, &TFrmSonopaine::CBPerfilClick);
  // The filter lets ajustarPerfil follow every change in PPerfil's width.
  PPerfil->installEventFilter(this);
  h->addWidget(PPerfil, 1);
  PRegistroAtrasado = new sono::board::TMarcaRegistroAtrasado(PPaiPerfil);
  h->addWidget(PRegistroAtrasado);

  Panel2 = painel(PPaiPerfil, "Panel2", false);
  Panel2->setFixedWidth(209);
  QFrame* p3 = painel(Panel2, "Panel3", true);
  p3->setGeometry(0, 0, 106, 34);
  QFrame* p4 = painel(Panel2, "Panel4", true);
  p4->setGeometry(106, 0, 103, 34);
  BEditarPerfil = botaoImagem(p3, "BEditarPerfil", QStringLiteral("Editar Perfil"), sono::widgets::imagemEditarPerfil(),
                              QRect(6, 4, 94, 25));
  BOpcoes = botaoImagem(p4, "BOpcoes", QStringLiteral("Opções"), sono::widgets::imagemOpcoes(), QRect(4, 4, 94, 25));
  connect(BEditarPerfil, &QAbstractButton::clicked, this, &TFrmSonopaine::BEditarPerfilClick);
  connect(BOpcoes, &QAbstractButton::clicked, this, &TFrmSonopaine::BOpcoesClick);
  // Until a window is given for them, the two buttons open nothing.
  BEditarPerfil->setEnabled(false);
  BOpcoes->setEnabled(false);
  h->addWidget(Panel2);

  PPararTudo = painel(PPaiPerfil, "PPararTudo", true);
  PPararTudo->setFixedWidth(104);
  BPararTudo = botaoImagem(PPararTudo, "BPararTudo", QStringLiteral("Parar tudo"), sono::widgets::imagemPararTudo(),
                           QRect(5, 4, 94, 25));
  BPararTudo->setCursor(Qt::PointingHandCursor);
  h->addWidget(PPararTudo);
  // The action is added to the window with WindowShortcut context, so its key works while this
  // window is active even though it sits in no menu.
  PararTudo1 = new QAction(this);
  PararTudo1->setObjectName(QStringLiteral("PararTudo1"));
  PararTudo1->setShortcutContext(Qt::WindowShortcut);
  // Held down, the key would stop at once what its first press faded.
  PararTudo1->setAutoRepeat(false);
  addAction(PararTudo1);

  Panel5 = painel(PPaiPerfil, "Panel5", true);
  Panel5->setFixedWidth(359);
  CbSequencia = new QCheckBox(QStringLiteral("Marcar sequência"), Panel5);
  CbSequencia->setObjectName(QStringLiteral("CbSequencia"));
  CbSequencia->setGeometry(6, 8, 108, 17);
  imagemPlaySeqNormal = sono::widgets::imagemTocar();
  imagemPlaySeqPressionada = sono::widgets::imagemPausar();
  // The hover picture is the normal one, so hovering over BPlaySeq shows no change.
  imagemPlaySeqSobre = imagemPlaySeqNormal;
  BPlaySeq =
      botaoImagem(Panel5, "BPlaySeq", QStringLiteral("Tocar sequência"), imagemPlaySeqNormal, QRect(116, 7, 120, 19));
  BPlaySeq->setImageDown(imagemPlaySeqPressionada);
  BPlaySeq->setImageOver(imagemPlaySeqSobre);
  BLimpaSeq = botaoImagem(Panel5, "BLimpaSeq", QStringLiteral("Limpar sequência"), sono::widgets::imagemBorracha(),
                          QRect(236, 5, 120, 22));
  for (TPNGButton* b : {BPlaySeq, BLimpaSeq}) {
    b->setEnabled(false);
    b->setCursor(Qt::PointingHandCursor);
  }
  h->addWidget(Panel5);
  // This must follow the geometries set above, because compactarBarra captures them as the full
  // layouts to restore.
  compactarBarra();
}

void TFrmSonopaine::compactarBarra() {
  using sono::board::TBarraCompacta;
  barraCompacta_ = new TBarraCompacta(PPaiPerfil, PPerfil);
  // The sequence controls give way first, then the window buttons; "Parar
  // tudo", the one an operator reaches for on air, keeps its caption longest.
  const QList<QPair<QWidget*, QRect>> sequencia{{CbSequencia, CbSequencia->geometry()},
                                               {BPlaySeq, BPlaySeq->geometry()},
                                               {BLimpaSeq, BLimpaSeq->geometry()}};
  // The compact widths are the outer edge of the last child plus a margin. For Panel5, BLimpaSeq
  // ends at 60+28=88, giving 92.
  barraCompacta_->adicionar(Panel5, 92, [this, sequencia](bool compacto) {
    // The check box narrowed to its box; the buttons to their pictures.
    CbSequencia->setGeometry(compacto ? QRect(8, 8, 18, 17) : sequencia[0].second);
    BPlaySeq->setGeometry(compacto ? QRect(30, 5, 28, 22) : sequencia[1].second);
    BLimpaSeq->setGeometry(compacto ? QRect(60, 5, 28, 22) : sequencia[2].second);
    TBarraCompacta::dicaDoTexto(CbSequencia, compacto);
    BPlaySeq->setImageOnly(compacto);
    BLimpaSeq->setImageOnly(compacto);
  });
  QWidget* p3 = BEditarPerfil->parentWidget();
  QWidget* p4 = BOpcoes->parentWidget();
  // Panel2's compact width of 72 is its two 36-wide frames side by side.
  barraCompacta_->adicionar(Panel2, 72, [=, this](bool compacto) {
    p3->setGeometry(compacto ? QRect(0, 0, 36, 34) : QRect(0, 0, 106, 34));
    p4->setGeometry(compacto ? QRect(36, 0, 36, 34) : QRect(106, 0, 103, 34));
    BEditarPerfil->setGeometry(compacto ? QRect(4, 4, 28, 25) : QRect(6, 4, 94, 25));
    BOpcoes->setGeometry(compacto ? QRect(4, 4, 28, 25) : QRect(4, 4, 94, 25));
    BEditarPerfil->setImageOnly(compacto);
    BOpcoes->setImageOnly(compacto);
  });
  // The compact width of 38 is the 30-wide button with a 4-pixel margin on each side.
  barraCompacta_->adicionar(PPararTudo, 38, [this](bool compacto) {
    BPararTudo->setGeometry(compacto ? QRect(4, 4, 30, 25) : QRect(5, 4, 94, 25));
    BPararTudo->setImageOnly(compacto);
  });
  // The late-log mark, when shown, keeps its picture; its text goes last.
  barraCompacta_->adicionarVariavel(
      PRegistroAtrasado, [this](bool compacto) { return PRegistroAtrasado->largura(compacto); },
      [this](bool compacto) { PRegistroAtrasado->setCompacta(compacto); });
}

// The label is parented to the hidden Panel6 and never shown; only its text is read.
QLabel* TFrmSonopaine::rotulo(const char* nome, const QString& texto) {
  auto* l = new QLabel(texto, Panel6);
  l->setObjectName(QLatin1String(nome));
  l->hide();
  return l;
}

// Texts that are used only in messages and hints are kept as hidden labels, so they are found and
// changed like any other widget's text. lblArquivoNaoEncontrado and lblArquivoNaoEAudio feed the
// board's hints.
void TFrmSonopaine::montarPainelOculto() {
  Panel6 = painel(this, "Panel6", false);
  Panel6->hide();
  lblTocarSequencia = rotulo("lblTocarSequencia", QStringLiteral("Tocar sequência"));
  lblPararSequencia = rotulo("lblPararSequencia", QStringLiteral("Parar sequência"));
  lblDesejaRealmenteExcluirEsteBotao =
      rotulo("lblDesejaRealmenteExcluirEsteBotao", QStringLiteral("Deseja realmente excluir este botão?"));
  lblConfirmacao = rotulo("lblConfirmacao", QStringLiteral("Confirmação"));
  lblDigiteNovaPosicaoBotao = rotulo("lblDigiteNovaPosicaoBotao", QStringLiteral("Digite a nova posição do botão"));
  lblPosicaoInformadaInvalida = rotulo("lblPosicaoInformadaInvalida", QStringLiteral("Posição informada inválida"));
  lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora =
      rotulo("lblHaNovaAtualizacaoDisponivelDesejaAtualizarAgora",
             QStringLiteral("Há uma nova atualização disponível. Deseja atualizar o sistema agora?"));
  lblArquivoNaoEncontrado = rotulo("lblArquivoNaoEncontrado", QStringLiteral("Arquivo não encontrado:"));
  lblArquivoNaoEAudio = rotulo("lblArquivoNaoEAudio", QStringLiteral("O arquivo não é de áudio:"));
  lblAtalhosEmUsoPorOutroPrograma =
      rotulo("lblAtalhosEmUsoPorOutroPrograma",
             QStringLiteral("Estas teclas de atalho são usadas por outro programa e só funcionam com o Sonopaine "
                            "em primeiro plano:"));
  CBIdiomas = new QComboBox(Panel6);
  CBIdiomas->setObjectName(QStringLiteral("CBIdiomas"));
  CBIdiomas->hide();
}

void TFrmSonopaine::montarMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Each item gets an object name as well as its text, like every other widget here.
  auto item = [this](const char* nome, const QString& texto) {
    QAction* a = PopupMenu1->addAction(texto);
    a->setObjectName(QLatin1String(nome));
    return a;
  };
  PreEscuta1 = item("PreEscuta1", QStringLiteral("Pré-escuta"));
  PreEscuta1->setCheckable(true);
  PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
  ExcluirBoto1 = item("ExcluirBoto1", QStringLiteral("Excluir Botão"));
  AlterarBoto1 = item("AlterarBoto1", QStringLiteral("Alterar Botão"));
  AlterarPosio1 = item("AlterarPosio1", QStringLiteral("Alterar Posição"));
  PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
  AdicionarBoto1 = item("AdicionarBoto1", QStringLiteral("Adicionar Botão"));
}

void TFrmSonopaine::FormCreate() {
  Fechando = false;
  // Skin: a start-up step that may fail; any failure leaves the window
  // unskinned.
  try {
    // A skin name that is empty or equal to "Nenhum" leaves the window unskinned. Any other name
    // loads <name>.skn from the skins folder, with the name matched without regard to case. The
    // skin step runs only when the folder exists and the configuration row has been read.
    const QString skins = sono::text::findCaseInsensitive(pasta_, QStringLiteral("skins"));
    if (sd1_ && QFileInfo(skins).isDir() && dm_.TB_Configuracao->active() && !dm_.TB_Configuracao->isEmpty()) {
      QString nome = sono::data::lerLinhaConfiguracao(*dm_.TB_Configuracao).skin;
      if (nome.isEmpty()) nome = QStringLiteral("Nenhum");
      if (nome != QLatin1String("Nenhum")) {
        sd1_->setSkinFile(sono::text::findCaseInsensitive(skins, nome + QStringLiteral(".skn")));
        sd1_->setActive(true);
      }
    }
  } catch (const std::exception& e) {
    qWarning("Skin at start-up: %s", e.what());
  }
  // Language: the saved one made current and this window translated; a
  // failure leaves the built-in texts.
  sono::board::IdiomaInicial(*this, dm_);
}

// This runs once, on the first show. The combo is set to the query's current profile first, so the
// board is built for the profile the combo shows.
void TFrmSonopaine::FormShow() {
  if (dm_.Q_PerfilBotoes->active() && !dm_.Q_PerfilBotoes->isEmpty())
    CBPerfil->setKeyValue(dm_.Q_PerfilBotoes->field(0).asString());
  quadro_->MontarBotoes();
  ajustarPerfil();
  // With no player attached, the flag is cleared directly instead of through the player.
  if (tocador_)
    tocador_->esquecerMinuto();
  else
    MinutoPendente = false;
  // PFundo is made anew by every rebuild, so the skin must be applied after MontarBotoes.
  if (sd1_) sd1_->skinForm(quadro_->PFundo);
  // Never holds the window: the check answers later, if at all.
  if (verificacaoAtualizacao_) verificacaoAtualizacao_();
}

// A resize only re-flows the existing buttons into the column count for the new width; it never
// rebuilds the board from the database.
void TFrmSonopaine::FormResize() {
  if (Fechando) return;
  quadro_->PosicionarBotoes(quadro_->colunasAtuais());
  ajustarPerfil();
  if (sd1_) sd1_->skinForm(quadro_->PFundo);
}

// The skin is applied again on every paint of the window.
void TFrmSonopaine::FormPaint() {
  if (sd1_) sd1_->skinForm(quadro_->PFundo);
}

void TFrmSonopaine::FormClose() {
  Fechando = true;
  QCoreApplication::quit();
}

void TFrmSonopaine::CBPerfilClick() { quadro_->MontarBotoes(); }

// The dialog is modal, and unique_ptr frees it when this method returns.
void TFrmSonopaine::BEditarPerfilClick() {
  if (!fabricaPerfil_) return;
  // The profile editor rebuilds the board itself when a profile is saved.
  std::unique_ptr<QDialog> janela = fabricaPerfil_(this);
  if (janela) janela->exec();
}

void TFrmSonopaine::BOpcoesClick() {
  if (!fabricaOpcoes_) return;
  std::unique_ptr<QDialog> janela = fabricaOpcoes_(this);
  if (!janela) return;
  janela->exec();
  // The window is freed inside the try so that a failure while freeing it does not leave this
  // click handler with an exception.
  try {
    janela.reset();
  } catch (...) {
    // Freeing the window may fail; the window is gone either way.
  }
}

// botaoDoMenu_ records which button the chosen item acts on. A null value means the menu is over
// the empty board, where only "Adicionar Botão" is enabled.
void TFrmSonopaine::PopupMenu1Popup(TRSpeedButton* botao) {
  botaoDoMenu_ = botao;
  const bool sobreBotao = botao != nullptr;
  AlterarBoto1->setEnabled(sobreBotao);
  ExcluirBoto1->setEnabled(sobreBotao);
  AlterarPosio1->setEnabled(sobreBotao);
  AdicionarBoto1->setEnabled(true);
  PreEscuta1->setEnabled(sobreBotao);
}

void TFrmSonopaine::setTeclaPararTudo(QKeyCombination k) {
  // A key that is not a shortcut leaves the action with no key at all. The board still reserves
  // that key, whichever it is.
  PararTudo1->setShortcut(sono::text::isShortCut(k) ? QKeySequence(k) : QKeySequence());
  // No board button takes the key from the command.
  quadro_->setAtalhoReservado(k);
}

// The 45 pixels leave room for the label at the left. For example, a PPerfil 300 wide gives a
// combo 255 wide starting at 42, so it ends at 297. qMax keeps a very narrow panel from producing
// a negative width.
void TFrmSonopaine::ajustarPerfil() { CBPerfil->resize(qMax(0, PPerfil->width() - 45), CBPerfil->height()); }

void TFrmSonopaine::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // mostrada_ keeps later shows, such as restoring a minimized window, from rebuilding the board
  // again.
  if (mostrada_) return;
  mostrada_ = true;
  FormShow();
}

void TFrmSonopaine::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FormResize();
}

void TFrmSonopaine::paintEvent(QPaintEvent* e) {
  QMainWindow::paintEvent(e);
  FormPaint();
}

void TFrmSonopaine::closeEvent(QCloseEvent* e) {
  // Closing is always accepted and ends the whole application.
  FormClose();
  e->accept();
}

bool TFrmSonopaine::eventFilter(QObject* watched, QEvent* e) {
  if (watched == PPerfil && e->type() == QEvent::Resize) ajustarPerfil();
  return QMainWindow::eventFilter(watched, e);
}
