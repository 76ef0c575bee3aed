#include "board/QuadroBotoes.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>

#include "board/ArquivosSoltos.h"
#include "board/BoardLayout.h"
#include "data/DM_Sonopaine.h"
#include "data/LinhaPerfil.h"
#include "platform/firebird/FbError.h"
#include "platform/skin/SkinData.h"
#include "platform/text/FileLookup.h"
#include "platform/text/ShortCut.h"
#include "platform/widgets/Dialogs.h"

namespace sono::board {

using fb::DatasetState;
using widgets::TRSpeedButton;

namespace {

const char kIndiceProperty[] = "indiceQuadro";
// The rebuild (or re-read) put off until the database is free.
const QString kRetomar = QStringLiteral("retomar");
// A board button dragged within its board: its board index.
const char kMimeBotao[] = "application/x-sonopaine-botao";
// The image lists' background: the colour the icons were designed on.
const QColor kFundoIcones(0xD8, 0xE9, 0xEC);

widgets::TImageList* novaListaIcones(QObject* parent) {
  auto* l = new widgets::TImageList(QSize(32, 32), parent);
  l->setBkColor(kFundoIcones);
  l->setDrawTransparent(true);
  return l;
}

}  // namespace

TQuadroBotoes::TQuadroBotoes(TDM& dm, QWidget* painel, const QString& pastaPrograma, QObject* parent)
    : QObject(parent),
      PanelSonopaine(painel),
      ImageBotoes(novaListaIcones(this)),
      ImageSeq(novaListaIcones(this)),
      AL(new widgets::TActionList(painel, this)),
      dm_(dm),
      painel_(painel),
      pastaPrograma_(pastaPrograma),
      verificacao_(new TVerificacaoArquivos(this)),
      semLugar_(new QObject(this)) {
  ImageBotoes->setObjectName(QStringLiteral("ImageBotoes"));
  ImageSeq->setObjectName(QStringLiteral("ImageSeq"));
  AL->setObjectName(QStringLiteral("AL"));
  connect(AL, &widgets::TActionList::executed, this, &TQuadroBotoes::acaoExecutada);
  connect(verificacao_, &TVerificacaoArquivos::falta, this, &TQuadroBotoes::marcarFalta);
  connect(verificacao_, &TVerificacaoArquivos::concluida, this, &TQuadroBotoes::arquivosVerificados);
  painel->installEventFilter(this);
  criarQuadro();
  // A rebuild put off while a button row was being edited runs when the
  // edit ends. Queued: the dataset reports the end of an edit before its
  // post has been applied, and the rebuild closes it.
  connect(dm_.Q_Sonopaine, &fb::FbDataset::stateChanged, this, &TQuadroBotoes::retomar, Qt::QueuedConnection);
}

void TQuadroBotoes::retomar() {
  const DatasetState s = dm_.Q_Sonopaine->state();
  if (s == DatasetState::Edit || s == DatasetState::Insert) return;
  if (pendente_)
    MontarBotoes();
  else if (relerPendente_)
    Reler();
}

TQuadroBotoes::~TQuadroBotoes() {
  if (painel_) painel_->removeEventFilter(this);
  // The actions go before the buttons they click.
  AL->clear();
  if (painel_) destruirQuadro();
}

bool TQuadroBotoes::eventFilter(QObject* watched, QEvent* e) {
  if (watched == PanelSonopaine && e->type() == QEvent::Resize) ajustarAoPainel();
  switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (tratarArraste(watched, e)) return true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

void TQuadroBotoes::iniciarArraste(TRSpeedButton* botao) {
  const int i = indiceDe(botao);
  if (i < 0) return;
  auto* dados = new QMimeData;
  dados->setData(QLatin1String(kMimeBotao), QByteArray::number(i));
  auto* drag = new QDrag(botao);
  drag->setMimeData(dados);
  drag->setPixmap(botao->grab().scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  drag->exec(Qt::MoveAction);
}

bool TQuadroBotoes::tratarArraste(QObject* alvo, QEvent* e) {
  auto* d = static_cast<QDropEvent*>(e);
  const QMimeData* m = d->mimeData();
  if (!m) return false;
  QStringList arquivos;
  if (m->hasUrls()) {
    // By name alone while dragging: whether each is a file is asked off the
    // UI thread at the drop (the file may be on a share that hangs).
    for (const QUrl& u : m->urls())
      if (u.isLocalFile() && !u.toLocalFile().isEmpty()) arquivos << u.toLocalFile();
  }
  const int para = qobject_cast<TRSpeedButton*>(alvo) ? indiceDe(alvo) : -1;
  bool ok = false;
  const int de = m->hasFormat(QLatin1String(kMimeBotao)) ? m->data(QLatin1String(kMimeBotao)).toInt(&ok) : -1;
  const bool movendo = ok && de >= 0 && de < Botoes.size() && para >= 0 && para != de;
  if (arquivos.isEmpty() && !movendo) {
    e->ignore();
    return e->type() != QEvent::Drop;
  }
  d->setDropAction(movendo ? Qt::MoveAction : Qt::CopyAction);
  d->accept();
  if (e->type() != QEvent::Drop) return true;
  // Handled from the event loop: both end in a rebuild, which destroys the
  // button the drop landed on.
  if (movendo)
    QMetaObject::invokeMethod(
        this, [this, de, para] { emit botaoSolto(de, para); }, Qt::QueuedConnection);
  else
    soltarArquivos(arquivos);
  return true;
}

void TQuadroBotoes::soltarArquivos(const QStringList& candidatos) {
  auto* soltos = new TArquivosSoltos(candidatos, this);
  if (soltos->esperar(TArquivosSoltos::kEsperaMs)) {
    const QStringList arquivos = soltos->arquivos();
    delete soltos;
    if (!arquivos.isEmpty())
      QMetaObject::invokeMethod(
          this, [this, arquivos] { emit arquivosSoltos(arquivos); }, Qt::QueuedConnection);
    return;
  }
  // Told from the event loop, as above.
  connect(soltos, &TArquivosSoltos::pronto, this, [this, soltos] {
    const QStringList arquivos = soltos->arquivos();
    soltos->deleteLater();
    if (!arquivos.isEmpty()) emit arquivosSoltos(arquivos);
  });
}

void TQuadroBotoes::ajustarAoPainel() {
  if (Sonopaine) Sonopaine->setGeometry(PanelSonopaine->contentsRect());
}

void TQuadroBotoes::destruirQuadro() {
  // Deleting the scroll box takes every button with it, and with each
  // button its gauge, player and timer: sound stops at once, and no stop
  // notification follows, because the outputs die with their owners.
  delete Sonopaine.data();
  delete PFundo.data();
  conteudo_ = nullptr;
}

void TQuadroBotoes::criarQuadro() {
  auto* sb = new QScrollArea(PanelSonopaine);
  sb->setObjectName(QStringLiteral("Sonopaine"));
  sb->setFrameShape(QFrame::NoFrame);
  sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sb->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sb->setWidgetResizable(false);
  sb->setContextMenuPolicy(Qt::CustomContextMenu);
  sb->setFocusPolicy(Qt::StrongFocus);
  conteudo_ = new QWidget;
  conteudo_->setObjectName(QStringLiteral("SonopaineConteudo"));
  conteudo_->setContextMenuPolicy(Qt::CustomContextMenu);
  sb->setWidget(conteudo_);
  // Audio files dropped anywhere on the board become buttons.
  for (QWidget* w : {static_cast<QWidget*>(conteudo_), sb->viewport()}) {
    w->setAcceptDrops(true);
    w->installEventFilter(this);
  }
  auto emptyPopup = [this, sb](const QPoint& pos) {
    QWidget* from = qobject_cast<QWidget*>(sender());
    emit popupSolicitado(nullptr, (from ? from : sb)->mapToGlobal(pos));
  };
  connect(sb, &QWidget::customContextMenuRequested, this, emptyPopup);
  connect(conteudo_, &QWidget::customContextMenuRequested, this, emptyPopup);
  Sonopaine = sb;
  sb->setGeometry(PanelSonopaine->contentsRect());
  sb->show();

  auto* fundo = new QWidget(PanelSonopaine);
  fundo->setObjectName(QStringLiteral("PFundo"));
  fundo->hide();
  PFundo = fundo;
}

int TQuadroBotoes::larguraQuadro() const { return Sonopaine ? Sonopaine->width() : 0; }

int TQuadroBotoes::tamanhoPerfil() const { return data::lerLinhaPerfil(*dm_.Q_PerfilBotoes).tamanho.value_or(0); }

int TQuadroBotoes::colunasAtuais() const { return colunasDoQuadro(larguraQuadro(), tamanhoPerfil()); }

void TQuadroBotoes::PrepararTabelasBotoes(int n) {
  Botoes.clear();
  Posicoes.clear();
  Linhas.clear();
  atalhosUsados_.clear();
  if (text::isShortCut(atalhoReservado_)) atalhosUsados_.insert(atalhoReservado_.toCombined());
  AL->clear();
  Botoes.resize(n);
  Posicoes.resize(n);
  Linhas.resize(n);
  for (int i = 0; i < n; ++i) AL->add(QStringLiteral("Action%1").arg(i + 1));
}

void TQuadroBotoes::CarregarIconesSequencia() {
  const QString lib = text::findCaseInsensitive(pastaPrograma_, QStringLiteral("IconList.dll"));
  if (!QFileInfo(lib).isFile()) return;
  for (int i = 0; i < 20; ++i) ImageSeq->add(icones_.icon(lib, i));
}

int TQuadroBotoes::AdicionarIcone(const QString& arquivo, int indice, widgets::TImageList* lista) {
  if (indice < 0) return -1;
  return lista->add(icones_.icon(arquivo, indice));
}

void TQuadroBotoes::MontarBotoes() { montar(false); }

void TQuadroBotoes::Reler() { montar(true); }

QString TQuadroBotoes::assinaturaAtual() {
  QString a = perfil_ + QLatin1Char('\n') + QString::number(tamanhoPerfil()) + QLatin1Char('\n');
  fb::FbDataset* q = dm_.Q_Sonopaine;
  if (!dm_.Q_PerfilBotoes->active() || !q->active()) return a;
  for (int r = 0; r < q->recordCount(); ++r) {
    for (int c = 0; c < q->fieldCount(); ++c) {
      const fb::FbValue v = q->rowValue(r, c);
      a += v.isNull() ? QStringLiteral("\x01") : QString::fromLatin1(v.toBytes());
      a += QLatin1Char('\x02');
    }
    a += QLatin1Char('\n');
  }
  return a;
}

QList<TQuadroBotoes::TSomGuardado> TQuadroBotoes::guardarSom() {
  QList<TSomGuardado> guardados;
  marcas_.clear();
  for (int i = 0; i < Botoes.size(); ++i)
    if (const TRSpeedButton* b = Botoes[i]; b && b->tag() > 0 && i < Linhas.size())
      marcas_.append({b->tag(), Linhas[i].codigo});
  std::sort(marcas_.begin(), marcas_.end());
  for (int i = 0; i < Posicoes.size(); ++i) {
    playback::TPosicaoTocavel& p = Posicoes[i];
    if (!p.ativa()) continue;
    if (p.abrindo()) {
      // Its file has not answered yet and the answer is awaited at this
      // place: the press is withdrawn, as a second press would.
      p.liberar();
      continue;
    }
    TSomGuardado g;
    g.codigo = i < Linhas.size() && i < Botoes.size() ? Linhas[i].codigo : 0;
    g.barraVisivel = p.barra && !p.barra->isHidden();
    for (QObject* o : std::initializer_list<QObject*>{p.arquivo, p.saida, p.temporizador})
      if (o) o->setParent(semLugar_);
    if (p.barra) {
      p.barra->hide();
      p.barra->setParent(PanelSonopaine);
    }
    g.posicao = p;
    p = playback::TPosicaoTocavel();
    guardados.append(g);
  }
  return guardados;
}

void TQuadroBotoes::devolverSom(QList<TSomGuardado>& guardados) {
  for (TSomGuardado& g : guardados) {
    int j = -1;
    for (int k = 0; g.codigo && k < Linhas.size() && j < 0; ++k)
      if (Linhas[k].codigo == g.codigo && Botoes.value(k)) j = k;
    playback::TPosicaoTocavel& p = g.posicao;
    if (j >= 0) {
      TRSpeedButton* b = Botoes[j];
      for (QObject* o : std::initializer_list<QObject*>{p.arquivo, p.saida, p.temporizador})
        if (o) o->setParent(b);
      if (widgets::TGauge* barra = p.barra) {
        barra->setParent(b);
        barra->setGeometry(widgets::gaugeGeometry(QRect(QPoint(0, 0), b->size())));
        barra->setVisible(g.barraVisivel);
        barra->raise();
      }
      Posicoes[j] = p;
      continue;
    }
    // Gone from the profile: it plays out where nobody can press it, and a
    // loop ends with the pass it is in.
    if (p.saida) p.saida->setLooping(false);
    if (p.barra) {
      p.barra->deleteLater();
      p.barra = nullptr;
    }
    Posicoes.append(p);
  }
  // The marks, on the buttons still there, numbered again from 1.
  int lugar = 0;
  for (const QPair<int, int>& m : marcas_) {
    for (int k = 0; k < Linhas.size(); ++k) {
      TRSpeedButton* b = Botoes.value(k);
      if (!b || Linhas[k].codigo != m.second) continue;
      ++lugar;
      b->setTag(lugar);
      b->setImages(ImageSeq, lugar - 1);
      b->setTransparent(true);
      break;
    }
  }
  marcas_.clear();
}

void TQuadroBotoes::montar(bool preservar) {
  if (montando_) {
    if (preservar) relerPendente_ = true;
    return;
  }
  fb::FbDataset* q = dm_.Q_Sonopaine;
  // Asked for while a button row is being edited, or while the database is
  // still answering another request: it runs once that is over (one
  // rebuild, however often it was asked for meanwhile).
  TEsperaBanco& espera = dm_.espera();
  if (q->state() == DatasetState::Edit || q->state() == DatasetState::Insert || espera.ocupado()) {
    (preservar ? relerPendente_ : pendente_) = true;
    if (espera.ocupado()) espera.quandoLivre(this, kRetomar, [this] { retomar(); });
    return;
  }
  // A whole rebuild reads everything a re-read would.
  if (!preservar) pendente_ = false;
  relerPendente_ = false;
  montando_ = true;

  // The rows first. While the database is asked the board stays as it is
  // and keeps playing; if it cannot answer, the board, the button list and
  // whatever sounds are left as they were, and the error is told.
  QString perfil;
  try {
    // Without an open profile list (no INI file, no connection) there is
    // no current profile, and so no buttons: the board is made empty.
    const bool lido = espera.executarOuAdiar(
        this, kRetomar,
        [&] {
          perfil.clear();
          if (dm_.Q_PerfilBotoes->active()) {
            perfil = data::lerLinhaPerfil(*dm_.Q_PerfilBotoes).descricao;
            q->reopen();
            q->fetchAll();
            q->first();
          }
        },
        [this] { retomar(); });
    if (!lido) {
      montando_ = false;
      (preservar ? relerPendente_ : pendente_) = true;
      return;
    }
  } catch (const fb::FbError& e) {
    montando_ = false;
    // Another terminal's change is not this operator's error: the next
    // change (or reconnection) reads again.
    if (!preservar) dialogs::showMessage(e.message());
    return;
  }

  const QString anterior = std::exchange(perfil_, perfil);
  const QString assinatura = assinaturaAtual();
  if (preservar && assinatura == assinatura_) {
    // Nothing this board shows has changed.
    montando_ = false;
    return;
  }
  perfil_ = anterior;
  QList<TSomGuardado> guardados;
  if (preservar) guardados = guardarSom();
  preservando_ = preservar;

  emit montando();
  perfil_ = perfil;
  verificacao_->Cancelar();
  AL->clear();
  destruirQuadro();
  criarQuadro();
  ImageBotoes->clear();
  ImageSeq->clear();
  CarregarIconesSequencia();

  // The buttons are made from one reading of the profile's rows.
  const std::vector<TLinhaBotao> botoes =
      dm_.Q_PerfilBotoes->active() && q->active() ? data::lerBotoes(*q) : std::vector<TLinhaBotao>();
  const int linhas = static_cast<int>(botoes.size());
  try {
    PrepararTabelasBotoes(linhas);
    if (linhas > 0) {
      // Built hidden: every button shown on a visible board would have its
      // neighbours' areas worked out again.
      conteudo_->hide();
      const int colunas = colunasAtuais();
      for (int i = 0; i < linhas; ++i) CriarBotao(i, botoes[static_cast<size_t>(i)], colunas);
      PosicionarBotoes(colunas);
      conteudo_->show();
    }
  } catch (const fb::FbError& e) {
    // The board is what could be built; the error is told as it is.
    PosicionarBotoes(colunasAtuais());
    conteudo_->show();
    dialogs::showMessage(e.message());
  }
  if (preservar) devolverSom(guardados);
  // What still sounded off the board goes with a board rebuilt whole.
  if (!preservar) qDeleteAll(semLugar_->children());
  assinatura_ = assinatura;
  if (sd1_) sd1_->skinForm(PFundo);
  montando_ = false;
  if (verificarArquivos_) verificarArquivos();
  emit montado();
  preservando_ = false;
  if (relerPendente_) QMetaObject::invokeMethod(this, &TQuadroBotoes::Reler, Qt::QueuedConnection);
}

void TQuadroBotoes::verificarArquivos() {
  QList<TArquivoBotao> arquivos;
  arquivos.reserve(Botoes.size());
  for (int i = 0; i < Botoes.size(); ++i)
    if (const TRSpeedButton* b = Botoes[i]; b && b->hint() != kHoraCerta) arquivos.append({i, b->hint()});
  verificacao_->Verificar(arquivos);
}

void TQuadroBotoes::marcarFalta(const TFaltaArquivo& f) {
  TRSpeedButton* b = botao(f.indice);
  // Only what was looked at for this very button.
  if (!b || b->hint() != f.alvo) return;
  b->setCornerMark(true);
  if (textoFalta_) {
    b->setToolTip(textoFalta_(f.problema, f.alvo));
  } else {
    b->setToolTip((f.problema == TProblemaArquivo::NaoAudio ? QStringLiteral("O arquivo não é de áudio: ")
                                                            : QStringLiteral("Arquivo não encontrado: ")) +
                  f.alvo);
  }
}

void TQuadroBotoes::setAtalhoReservado(QKeyCombination k) {
  atalhoReservado_ = k;
  if (!text::isShortCut(k)) return;
  const QKeySequence tecla(k);
  for (int i = 0; i < AL->count(); ++i)
    if (QAction* a = AL->action(i); a && a->shortcut() == tecla) {
      a->setShortcut({});
      atalhosUsados_.remove(k.toCombined());
    }
  atalhosUsados_.insert(k.toCombined());
}

void TQuadroBotoes::CriarBotao(int i, const TLinhaBotao& linha, int colunas) {
  auto* b = new TRSpeedButton(conteudo_);
  b->setObjectName(QStringLiteral("Botao%1").arg(i + 1));
  b->setProperty(kIndiceProperty, i);
  b->setFontColor(Qt::black);
  QFont f = b->font();
  f.setBold(false);
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(false);
  b->setFont(f);
  Botoes[i] = b;

  const QString& descricao = linha.descricao;
  b->setCaption(QuebrarLegenda(descricao, tamanhoDoBotao(larguraQuadro(), colunas) / kPixelsPorCaractere));
  const bool modoIrmao = dm_.ConectaKyrelPlay == QLatin1String("S");
  b->setHint(alvoDoBotao(linha.arquivo, descricao, modoIrmao, dm_.ServidorKyrelPlay));
  b->setTag(0);
  b->setClickOnPress(true);
  b->setAcceptDrops(true);
  b->installEventFilter(this);
  connect(b, &QAbstractButton::clicked, this, [this, b] { emit botaoClicado(b); });
  connect(b, &TRSpeedButton::dragRequested, this, [this, b] { iniciarArraste(b); });
  connect(b, &QWidget::customContextMenuRequested, this,
          [this, b](const QPoint& pos) { emit popupSolicitado(b, b->mapToGlobal(pos)); });

  Linhas[i] = linha;

  if (!linha.arquivoIcone.isEmpty()) {
    // Found whatever its letter case, and a library named by another
    // system's path (C:\Kyrel\...\Icones.dll) is taken from the installation.
    const QString arquivo = text::resolveInstallationPath(linha.arquivoIcone, pastaPrograma_);
    if (QFileInfo(arquivo).isFile()) {
      const int icone = AdicionarIcone(arquivo, linha.indiceIcone.value_or(0), ImageBotoes);
      if (icone >= 0) {
        b->setImages(ImageBotoes, icone);
        b->setTransparent(true);
      }
    }
  }

  if (QAction* a = AL->action(i)) {
    const QString& atalho = linha.atalho;
    const QKeyCombination k = atalho.isEmpty() ? QKeyCombination() : text::textToShortCut(atalho);
    // Two buttons naming the same key ("Ctrl+A" and "^a", or an old
    // database's two "F5") would make the key ambiguous and both dead: the
    // first in board order takes it.
    if (text::isShortCut(k) && !atalhosUsados_.contains(k.toCombined())) {
      atalhosUsados_.insert(k.toCombined());
      a->setShortcut(QKeySequence(k));
    }
  }
  b->show();
}

void TQuadroBotoes::PosicionarBotoes(int colunas) {
  if (!Sonopaine || !conteudo_) return;
  const int c = qMax(1, colunas);
  const int tamanho = tamanhoDoBotao(larguraQuadro(), c);
  const int n = static_cast<int>(Botoes.size());
  for (int i = 0; i < n; ++i) {
    TRSpeedButton* b = Botoes[i];
    if (!b) continue;
    b->setGeometry(QRect(posicaoDoBotao(i, c, tamanho), QSize(tamanho, tamanho)));
    if (widgets::TGauge* g = Posicoes[i].barra) {
      // A gauge may sit on the button itself or beside it on the board.
      const QRect base = g->parentWidget() == b ? QRect(QPoint(0, 0), b->size()) : b->geometry();
      g->setGeometry(widgets::gaugeGeometry(base));
      QFont f = g->font();
      f.setPointSize(8);
      g->setFont(f);
      g->raise();
    }
  }
  const int linhas = (n + c - 1) / c;
  conteudo_->resize(qMax(c * tamanho, 1), qMax(linhas * tamanho, 1));
}

int TQuadroBotoes::indiceDe(const QObject* o) const {
  if (!o) return -1;
  if (const auto* a = qobject_cast<const QAction*>(o)) return AL->indexOf(a);
  for (const QObject* p = o; p; p = p->parent()) {
    const QVariant v = p->property(kIndiceProperty);
    if (v.isValid()) {
      const int i = v.toInt();
      if (i >= 0 && i < Botoes.size() && Botoes[i] == p) return i;
    }
  }
  for (int i = 0; i < Posicoes.size(); ++i) {
    const playback::TPosicaoTocavel& p = Posicoes[i];
    if (p.barra == o || (i >= Botoes.size() && (p.saida == o || p.arquivo == o || p.temporizador == o)))
      return i;
  }
  return -1;
}

TRSpeedButton* TQuadroBotoes::botao(int i) const { return i >= 0 && i < Botoes.size() ? Botoes[i].data() : nullptr; }

playback::TPosicaoTocavel* TQuadroBotoes::posicao(int i) {
  return i >= 0 && i < Posicoes.size() ? &Posicoes[i] : nullptr;
}

QString TQuadroBotoes::loop(int i) const { return i >= 0 && i < Linhas.size() ? Linhas[i].loop : QString(); }

QString TQuadroBotoes::descricao(int i) const { return i >= 0 && i < Linhas.size() ? Linhas[i].descricao : QString(); }

}  // namespace sono::board
